#include "model/map/mwvparts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dosfs.h"
#include "platform/pc.h"

std::string shown_name(const std::string& world, const std::string& dos_path) {
  std::string name = dos_path;
  if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);
  for (char& c : name)
    if (c == '\\') c = '/';
  while (!name.empty() && name[0] == '/') name.erase(0, 1);
  if (world.empty() || world == ".") return name;
  return world + (world.back() == '/' ? "" : "/") + name;
}

const char* noun_for(int n, const char* one, const char* many) { return n == 1 ? one : many; }

std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + noun_for(n, one, many);
}

namespace {

// The machine of the command line writes each message as a line on
// standard error; any other has no one to show a box to here, so the line
// goes there directly.
void say(const std::string& file, const char* title, const std::string& what) {
  pc::message_subject(file);
  if (!pc::machine_took_message(title, what.c_str())) {
    const std::string prefix = std::string(std::strcmp(title, "Error") == 0 ? "" : title) +
                               (std::strcmp(title, "Error") == 0 ? "" : ": ");
    std::fprintf(stderr, "%s: %s%s\n", file.empty() ? "mapweave" : file.c_str(), prefix.c_str(),
                 what.c_str());
  }
  pc::message_subject("");
}

}  // namespace

void tell(const std::string& file, const std::string& what) { say(file, "Error", what); }

void warn(const std::string& file, const std::string& what) { say(file, "Warning", what); }

bool world_file_exists(const std::string& dos_path) {
  return !dos::existing_host_path(dos_path.c_str()).empty();
}

bool read_as(io_file& document, const std::string& dos_path, const std::string& shown) {
  const outcome read = document.load(dos_path.c_str());
  if (!read.ok() && read.reason[0] != '\0') tell(shown, read.reason);
  return read.ok();
}

bool read_table(serial_table& table, const char* file, const std::string& world) {
  const std::string name = shown_name(world, file);
  if (!world_file_exists(file)) {
    tell(name, "no such file");
    return false;
  }
  return read_as(table, file, name);
}

std::string entry_path(const serial_table& table, int serial) {
  char path[MAX_PATH_LENGTH];
  return table.getpath(serial, path) == 0 ? std::string(path) : std::string();
}

namespace {

// The file a serial number of the map stands for, told when there is
// none: an empty string then.
std::string named_file(const serial_table& table, const char* table_file, int serial, const std::string& what,
                       const std::string& map_name) {
  const std::string path = entry_path(table, serial);
  if (path.empty()) {
    tell(map_name, what + " serial " + std::to_string(serial) + " is not in " + table_file + ", which has " +
                       counted(table.getnum_of_entries(), "entry", "entries"));
    return "";
  }
  if (!world_file_exists(path)) {
    tell(map_name, what + " serial " + std::to_string(serial) + " names " + path + ", which does not exist");
    return "";
  }
  return path;
}

}  // namespace

bool read_map_parts(mapweave& map, world_tables& tables, const std::string& map_name,
                    const std::string& world) {
  bool good = read_table(tables.sets, "TWV.TBL", world);
  if (good) {
    const int slots = std::min(map.getnum_of_tileweaves(), MAXTWVS);
    for (int k = 0; k < slots; ++k) {
      const std::string path =
          named_file(tables.sets, "TWV.TBL", map.tileweave_serial_num[k], "tile set", map_name);
      if (path.empty() || !read_as(map.tilesets[k], path, shown_name(world, path))) good = false;
    }
  }
  if (!read_table(tables.palettes, "HWV.TBL", world)) return false;
  const std::string palette =
      named_file(tables.palettes, "HWV.TBL", map.header.palette_serial_num, "palette", map_name);
  return !palette.empty() && read_as(map.palette, palette, shown_name(world, palette)) && good;
}
