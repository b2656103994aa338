/*
 * Builds the index of a command's run over a world's maps as JSON text, and the name of its file.
 */
#include "model/export/world_index.h"

#include <nlohmann/json.hpp>

#include "model/files/bytetext.h"

std::string world_index_name(const std::string& command) { return command + "-index.json"; }

std::string world_index_text(const world_index& index) {
  nlohmann::ordered_json maps = nlohmann::ordered_json::array();
  for (const world_index_map& m : index.maps) {
    // The conversion to UTF-8 is needed because the dump below throws on text that is not valid
    // UTF-8.
    nlohmann::ordered_json entry = {{"serial", m.serial}, {"file", bytes_as_utf8(m.file)}};
    if (m.output.empty())
      entry["failed"] = true;
    else
      entry["output"] = bytes_as_utf8(m.output);
    maps.push_back(entry);
  }
  nlohmann::ordered_json root = {{"command", index.command}, {"maps", maps}};
  // An export gets the "tilesets" member even when its list is empty; for another command
  // index.tilesets is ignored.
  if (index.command == "export") {
    nlohmann::ordered_json sets = nlohmann::ordered_json::array();
    for (const world_index_set& t : index.tilesets)
      sets.push_back({{"serial", t.serial},
                      {"file", bytes_as_utf8(t.file)},
                      {"palette", t.palette},
                      {"output", bytes_as_utf8(t.output)},
                      {"picture", bytes_as_utf8(t.picture)}});
    root["tilesets"] = sets;
  }
  return root.dump(2) + "\n";
}
