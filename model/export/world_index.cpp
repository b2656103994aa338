#include "model/export/world_index.h"

#include <nlohmann/json.hpp>

namespace {

// A table path is bytes, not UTF-8: each byte past ASCII becomes the
// character of its code, so that any path can be written and read back.
std::string as_utf8(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      text += static_cast<char>(0xc0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return text;
}

}  // namespace

std::string world_index_name(const std::string& command) { return command + "-index.json"; }

std::string world_index_text(const world_index& index) {
  nlohmann::ordered_json maps = nlohmann::ordered_json::array();
  for (const world_index_map& m : index.maps) {
    nlohmann::ordered_json entry = {{"serial", m.serial}, {"file", as_utf8(m.file)}};
    if (m.output.empty())
      entry["failed"] = true;
    else
      entry["output"] = as_utf8(m.output);
    maps.push_back(entry);
  }
  nlohmann::ordered_json root = {{"command", index.command}, {"maps", maps}};
  if (index.command == "export") {
    nlohmann::ordered_json sets = nlohmann::ordered_json::array();
    for (const world_index_set& t : index.tilesets)
      sets.push_back({{"serial", t.serial},
                      {"file", as_utf8(t.file)},
                      {"palette", t.palette},
                      {"output", as_utf8(t.output)},
                      {"picture", as_utf8(t.picture)}});
    root["tilesets"] = sets;
  }
  return root.dump(2) + "\n";
}
