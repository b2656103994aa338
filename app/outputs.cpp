#include "app/outputs.h"

#include "model/files/config.h"
#include "model/files/fontfile.h"
#include "model/files/serial.h"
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

namespace {

// What a file's first bytes say it is, for a refusal; empty for a map or
// for no file.
std::string kind_other_than_map(const std::string& path) {
  std::FILE* file = path.empty() ? nullptr : pc::open_to_read(path);
  if (!file) return "";
  char head[3] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  const std::string sig(head, got);
  if (sig == "MFF") return "";
  if (sig == "TFF") return "a tile set";
  if (sig == "PFF") return "a palette";
  if (sig == "SFF") return "a serial table";
  if (sig == "FFF") return "a font";
  if (sig.compare(0, 2, "BM") == 0) return "a picture";
  return "no file of the editor";
}

// The serial whose entry is the output, or -1.
int entry_at(const std::string& world, const serial_table& table, const std::string& output) {
  for (int serial = 0; serial < table.getnum_of_entries(); ++serial) {
    const std::string entry = entry_path(table, serial);
    if (entry.empty()) continue;
    const std::string host = dos::creatable_host_path(entry.c_str());
    if (!host.empty() && same(world, output, host)) return serial;
  }
  return -1;
}

}  // namespace

std::string map_target_refusal(const std::string& world, const world_tables& tables,
                               const std::string& output) {
  // The file the world finds under that name, in whatever case it has.
  const std::string dos_path = pc::world_dos_path(world, output);
  const std::string kind = kind_other_than_map(dos::existing_host_path(dos_path.c_str()));
  if (!kind.empty()) return "it is " + kind + ", not a map; import replaces only maps: name a map or a new file";
  const struct {
    const serial_table& table;
    const char* file;
    const char* what;
  } roles[] = {{tables.sets, "TWV.TBL", "tile set"}, {tables.palettes, "HWV.TBL", "palette"}};
  for (const auto& role : roles) {
    const int serial = entry_at(world, role.table, output);
    if (serial >= 0)
      return std::string(role.file) + " names it as a " + role.what + " (serial " + std::to_string(serial) +
             "); import writes only maps: name a file no table names as a tile set or a palette";
  }
  return "";
}
