#include "app/outputs.h"

#include "model/files/config.h"
#include "model/files/fontfile.h"
#include "model/map/mwvparts.h"
#include "platform/dosfs.h"
#include "platform/hostfiles.h"

namespace {

// The tables every map is read through and the files the editor cannot
// start without: no command writes them, whether it reads them or not.
struct world_file {
  const char* dos_path;
  const char* what;
};
constexpr world_file WORLD_FILES[] = {{"MWV.TBL", "a table of the world"},
                                      {"TWV.TBL", "a table of the world"},
                                      {"HWV.TBL", "a table of the world"},
                                      {CONFIG_FILE, "the editor's configuration"},
                                      {FONT_FILE, "the editor's font"}};

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The path inside the world in upper case, as the world finds a file
// whatever its case; empty outside the world.
std::string world_name(const std::string& world, const std::string& path) {
  return upper(pc::world_dos_path(world, path));
}

// Whether two paths are one file of the host, or would be one file of
// the world (one of them need not be there yet).
bool same(const std::string& world, const std::string& a, const std::string& b) {
  if (pc::same_file(a, b)) return true;
  const std::string name = world_name(world, a);
  return !name.empty() && name == world_name(world, b);
}

}  // namespace

read_file world_read(const std::string& world, const std::string& dos_path) {
  return {dos::existing_host_path(dos_path.c_str()), shown_name(world, dos_path)};
}

std::string output_refusal(const std::string& world, const std::vector<read_file>& reads,
                           const std::string& replaced, const std::string& output) {
  const std::string name = world_name(world, output);
  for (const world_file& f : WORLD_FILES) {
    const read_file file = world_read(world, f.dos_path);
    if (name == upper(f.dos_path) || pc::same_file(output, file.host_path))
      return "it is " + file.shown + ", " + f.what;
  }
  for (const read_file& r : reads) {
    if (!replaced.empty() && same(world, r.host_path, replaced)) continue;
    if (same(world, output, r.host_path)) return "it is " + r.shown + ", which the command reads";
  }
  return "";
}
