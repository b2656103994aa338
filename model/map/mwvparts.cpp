/*
 * Resolves the serial numbers stored in a map to files and loads them, reporting failures under
 * names the user can recognise. read_map_parts reads a table first, because entry_path can only
 * answer from a loaded one; each serial then passes through named_file to a path and through
 * read_as to the document's own loader. maps_after_entry works the other way: it loads the listed
 * maps to find which depend on a table entry, and expects the tables to be loaded already.
 */
#include "model/map/mwvparts.h"

#include <algorithm>

#include "platform/dosfs.h"

std::string shown_name(const std::string& world, const std::string& dos_path) {
  std::string name = dos_path;
  // With world "w", C:\MAPS\A.MWV loses its drive, has its slashes turned and the leading one
  // dropped, and comes out as w/MAPS/A.MWV.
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

bool world_file_exists(const std::string& dos_path) {
  return !dos::existing_host_path(dos_path.c_str()).empty();
}

bool read_as(report& told, io_file& document, const std::string& dos_path, const std::string& shown) {
  const outcome read = document.load(dos_path.c_str());
  // A failure with an empty reason is returned without a message, so false does not imply that
  // something was reported.
  if (!read.ok() && read.reason[0] != '\0') told.error(shown, read.reason);
  return read.ok();
}

bool read_table(report& told, serial_table& table, const char* file, const std::string& world) {
  const std::string name = shown_name(world, file);
  if (!world_file_exists(file)) {
    told.error(name, "no such file");
    return false;
  }
  return read_as(told, table, file, name);
}

std::string entry_path(const serial_table& table, int serial) {
  char path[MAX_PATH_LENGTH];
  // path is uninitialised until getpath succeeds, so it is read only on 0.
  return table.getpath(serial, path) == 0 ? std::string(path) : std::string();
}

namespace {

// The lowest number at or after serial that the map names in the table
// (its tile sets' or its palette's), or -1.
int lowest_at_or_after(const mapweave& map, bool tilesets, int serial) {
  if (!tilesets) return map.header.palette_serial_num >= serial ? map.header.palette_serial_num : -1;
  int lowest = -1;
  for (int k = 0; k < std::min<int>(map.getnum_of_tileweaves(), MAXTWVS); ++k) {
    const int n = map.tileweave_serial_num[k];
    if (n >= serial && (lowest < 0 || n < lowest)) lowest = n;
  }
  return lowest;
}

}  // namespace

serial_users maps_after_entry(const world_tables& tables, const serial_table& table, int serial) {
  serial_users users;
  const bool tilesets = &table == &tables.sets;
  if (!tilesets && &table != &tables.palettes) return users;
  for (int m = 0; m < tables.maps.getnum_of_entries(); ++m) {
    const std::string path = entry_path(tables.maps, m);
    mapweave map;
    if (path.empty() || !map.load(path.c_str()).ok()) continue;
    const int lowest = lowest_at_or_after(map, tilesets, serial);
    // lowest is the map's smallest number from serial up, so when it lies past the table's end no
    // other can name a moved entry. With 4 entries and serial 1, a map naming 1 and 3 goes to
    // naming, one naming only 2 to after, and one naming only 0 or 7 to neither.
    if (lowest < 0 || lowest >= table.getnum_of_entries()) continue;
    char name[MAX_MASK_LENGTH];
    (lowest == serial ? users.naming : users.after).push_back(tables.maps.getentry(m).getfilename(name));
  }
  return users;
}

namespace {

// The file a serial number of the map stands for, reported when there
// is none: an empty string then.
std::string named_file(report& told, const serial_table& table, const char* table_file, int serial,
                       const std::string& what, const std::string& map_name) {
  const std::string path = entry_path(table, serial);
  if (path.empty()) {
    told.error(map_name, what + " serial " + std::to_string(serial) + " is not in " + table_file +
                             ", which has " + counted(table.getnum_of_entries(), "entry", "entries"));
    return "";
  }
  if (!world_file_exists(path)) {
    told.error(map_name,
               what + " serial " + std::to_string(serial) + " names " + path + ", which does not exist");
    return "";
  }
  return path;
}

}  // namespace

bool read_map_parts(report& told, mapweave& map, world_tables& tables, const std::string& map_name,
                    const std::string& world) {
  bool good = read_table(told, tables.sets, "TWV.TBL", world);
  if (good) {
    const int slots = std::min(map.getnum_of_tileweaves(), MAXTWVS);
    // A tile set that fails does not end the loop, so one call reports on the remaining slots too.
    for (int k = 0; k < slots; ++k) {
      const std::string path =
          named_file(told, tables.sets, "TWV.TBL", map.tileweave_serial_num[k], "tile set", map_name);
      if (path.empty() || !read_as(told, map.tilesets[k], path, shown_name(world, path))) good = false;
    }
  }
  if (!read_table(told, tables.palettes, "HWV.TBL", world)) return false;
  const std::string palette =
      named_file(told, tables.palettes, "HWV.TBL", map.header.palette_serial_num, "palette", map_name);
  // good comes last, so the palette is still read after a tile set has failed.
  return !palette.empty() && read_as(told, map.palette, palette, shown_name(world, palette)) && good;
}
