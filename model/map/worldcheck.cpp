#include "model/map/worldcheck.h"

#include <array>

#include <algorithm>
#include <memory>
#include <vector>

#include "model/files/config.h"
#include "model/files/fontfile.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "model/map/mwvparts.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"
#include "platform/dosfs.h"
#include "platform/hostfiles.h"
#include "platform/installed.h"

namespace {

struct table_state {
  table_state(serial_table& t, const char* f) : table(t), file(f) {}
  serial_table& table;
  const char* file;
  bool read = false;
  std::vector<std::string> paths;  // of entries naming an existing file; empty else
  int missing = 0;                 // entries naming a file that is not there
  std::vector<bool> used;
};

class checker {
 public:
  checker(report& told, const std::string& world) : told_(told), world_(world) {}
  world_check run();

 private:
  void problem(const std::string& file, const std::string& what) {
    told_.error(file, what);
    ++result_.problems;
  }
  void warning(const std::string& file, const std::string& what) {
    told_.warning(file, what);
    ++result_.warnings;
  }
  bool load(io_file& document, const std::string& path) {
    const bool good = read_as(told_, document, path, shown_name(world_, path));
    if (!good) ++result_.problems;
    const bool editable = dynamic_cast<mapweave*>(&document) || dynamic_cast<tileweave*>(&document);
    check_conflicts(path, editable);
    return good;
  }
  void check_conflicts(const std::string& path, bool editable);
  void warn_left_new_files(const std::string& folder, const std::string& inside);
  void read_table(table_state& t);
  void entry_trouble(table_state& t, int n, const std::string& what, bool names_file);
  void read_members();
  void check_map(const std::string& path);
  bool check_serial(table_state& t, int serial, const std::string& what, const std::string& map_name);
  void check_cells(const mapweave& map, const std::string& map_name);
  std::array<int, 256> blocks_of_slots(const mapweave& map) const;
  void check_configuration();
  void check_font();
  bool in_map_table(const std::string& path) const;
  void warn_unlisted_maps(const std::string& folder, const std::string& configured);
  void warn_unused(table_state& t);

  report& told_;
  std::string world_;
  world_check result_;
  // The check reads the world's tables into tables of its own.
  world_tables world_tables_;
  table_state maps_{world_tables_.maps, "MWV.TBL"};
  table_state sets_{world_tables_.sets, "TWV.TBL"};
  table_state palettes_{world_tables_.palettes, "HWV.TBL"};
  // The blocks of each tile set of TWV.TBL that could be read, -1 for one
  // that could not: all the cells need of a set, and 40 sets of 255
  // blocks held until the maps are read would be 5 MiB of fresh pages.
  std::vector<int> set_blocks_;
  std::vector<std::string> unreadable_maps_;  // canonical paths
  std::string configured_map_;                // canonical; empty when CONFIG.MED names none
  int tables_ = 0;
  int maps_read_ = 0;
  int sets_read_ = 0;
  int palettes_read_ = 0;
  // What a map uses is known only when it is read: one that is missing
  // or bad may use any tile set and palette.
  bool every_map_read_ = true;
};

// A merge that met changes on both sides of a unit leaves the list of
// such units beside the file, and the file as one side had it there.
void checker::check_conflicts(const std::string& path, bool editable) {
  const std::string host = dos::existing_host_path(path.c_str());
  if (host.empty() || !pc::exists(host + CHECK_CONFLICTS_SUFFIX)) return;
  const std::string list = shown_name(world_, path) + CHECK_CONFLICTS_SUFFIX;
  problem(shown_name(world_, path),
          "has conflicts a merge left unresolved, listed in " + list +
              (editable ? ": take theirs or keep ours for each in the editor, then save it; remove the list if "
                          "the merge was called off"
                        : ": mend the file by hand, then remove the list"));
}

void checker::read_table(table_state& t) {
  check_conflicts(t.file, false);
  t.read = ::read_table(told_, t.table, t.file, world_);
  if (!t.read) {
    ++result_.problems;
    return;
  }
  ++tables_;
  const int entries = t.table.getnum_of_entries();
  t.used.assign(entries, false);
  for (int n = 0; n < entries; ++n) {
    const std::string path = entry_path(t.table, n);
    const bool named = !path.empty() && path.find_first_not_of(' ') != std::string::npos;
    if (!named) {
      entry_trouble(t, n, "names no file", false);
    } else if (!world_file_exists(path)) {
      entry_trouble(t, n, "names " + path + ", which does not exist", true);
      ++t.missing;
    } else {
      t.paths.push_back(path);
      continue;
    }
    t.paths.emplace_back();
  }
}

// An entry that names nothing is a warning, unless a command needs it:
// sheet takes its colours from palette serial 0 when told no other, and
// refuses a serial 0 naming a file that is not there; one naming no file
// leaves it the VGA colours, and the maps may well name other palettes.
void checker::entry_trouble(table_state& t, int n, const std::string& what, bool names_file) {
  const std::string text = "entry " + std::to_string(n) + " " + what;
  if (&t != &palettes_ || n != 0)
    warning(shown_name(world_, t.file), text);
  else if (names_file)
    problem(shown_name(world_, t.file), text + ": sheet takes its colours from it");
  else
    warning(shown_name(world_, t.file), text + ": sheet draws in the VGA colours unless given --palette");
}

void checker::read_members() {
  set_blocks_.assign(sets_.paths.size(), -1);
  tileweave set;
  for (std::size_t n = 0; n < sets_.paths.size(); ++n) {
    if (sets_.paths[n].empty()) continue;
    if (load(set, sets_.paths[n])) {
      ++sets_read_;
      set_blocks_[n] = set.hasblock(0) ? set.getnumofblocks() : 0;
    }
  }
  for (const std::string& path : palettes_.paths) {
    if (path.empty()) continue;
    hueweave palette;
    if (load(palette, path)) ++palettes_read_;
  }
}

// A serial beyond its table, or naming a file that is not there, is a
// problem of the map; a file that is there but bad was told as itself.
bool checker::check_serial(table_state& t, int serial, const std::string& what, const std::string& map_name) {
  if (!t.read) return false;
  if (serial >= static_cast<int>(t.paths.size())) {
    problem(map_name, what + " serial " + std::to_string(serial) + " is not in " + t.file + ", which has " +
                          counted(static_cast<int>(t.paths.size()), "entry", "entries"));
    return false;
  }
  t.used[serial] = true;
  if (!t.paths[serial].empty()) return true;
  const std::string path = entry_path(t.table, serial);
  problem(map_name, what + " serial " + std::to_string(serial) + " names " +
                        (path.empty() ? "no file" : path) + (path.empty() ? "" : ", which does not exist"));
  return false;
}

// The blocks each tile set index's set has, for the cells to be measured
// against: none for an index past the map's slots, any for a slot whose
// set cannot be read (told already).
std::array<int, 256> checker::blocks_of_slots(const mapweave& map) const {
  std::array<int, 256> blocks{};
  for (int k = 0; k < map.getnum_of_tileweaves(); ++k) {
    const int serial = map.tileweave_serial_num[k];
    const int read = serial < static_cast<int>(set_blocks_.size()) ? set_blocks_[serial] : -1;
    blocks[k] = read < 0 ? TWVMAXBLOCKS : read;
  }
  return blocks;
}

// How many cells name a block their set does not have; loops without a
// branch, since nearly every map has none and 40 maps of 65 025 cells are
// a check's largest part.
int count_bad_cells(const mapweave& map, const std::array<int, 256>& blocks) {
  const unsigned char* indices = map.gettileweave_data();
  const unsigned char* cells = map.getblock_data();
  int bad = 0;
  for (int cell = 0; cell < map.getcellcount(); ++cell) bad += cells[cell] >= blocks[indices[cell]];
  return bad;
}

// Whether every cell names one of the map's slots and a block that its
// smallest set has: then no cell is bad. Bytes against two bounds, which
// the compiler does many at a time, where the exact count looks each
// cell's set up.
bool all_cells_within_smallest_set(const mapweave& map, const std::array<int, 256>& blocks) {
  const int slots = map.getnum_of_tileweaves();
  if (slots <= 0) return false;
  const int smallest = *std::min_element(blocks.begin(), blocks.begin() + slots);
  if (smallest <= 0) return false;
  const unsigned char last_slot = static_cast<unsigned char>(slots - 1);
  const unsigned char last_block = static_cast<unsigned char>(std::min(smallest - 1, 255));
  const unsigned char* indices = map.gettileweave_data();
  const unsigned char* cells = map.getblock_data();
  unsigned char outside = 0;
  for (int cell = 0; cell < map.getcellcount(); ++cell)
    outside |= static_cast<unsigned char>((indices[cell] > last_slot) | (cells[cell] > last_block));
  return outside == 0;
}

void checker::check_cells(const mapweave& map, const std::string& map_name) {
  const int slots = map.getnum_of_tileweaves();
  const std::array<int, 256> blocks = blocks_of_slots(map);
  if (map.getcellcount() == 0 || all_cells_within_smallest_set(map, blocks) ||
      count_bad_cells(map, blocks) == 0)
    return;
  int bad = 0;
  for (int cell = 0; cell < map.getcellcount(); ++cell) {
    const int index = map.gettileweave_data(cell);
    const int block = map.getblock_data(cell);
    if (block < blocks[index]) continue;
    std::string what;
    if (index >= slots) {
      what = "names tile set index " + std::to_string(index) + "; the map has " +
             counted(slots, "tile set", "tile sets");
    } else {
      const int serial = map.tileweave_serial_num[index];
      what = "names block " + std::to_string(block) + " of tile set index " + std::to_string(index) + " (" +
             entry_path(sets_.table, serial) + " has " + counted(blocks[index], "block", "blocks") + ")";
    }
    if (++bad <= CHECK_CELLS_SHOWN)
      problem(map_name, "cell (" + std::to_string(cell % map.getwidth()) + ", " +
                            std::to_string(cell / map.getwidth()) + ") " + what);
  }
  if (bad > CHECK_CELLS_SHOWN) {
    problem(map_name, counted(bad, "bad cell", "bad cells") + " in all, " +
                          std::to_string(CHECK_CELLS_SHOWN) + " of them shown");
  }
}

void checker::check_map(const std::string& path) {
  const std::string map_name = shown_name(world_, path);
  mapweave map;
  if (!load(map, path)) {
    every_map_read_ = false;
    unreadable_maps_.push_back(dos::canonical_path(path.c_str()));
    return;
  }
  ++maps_read_;
  if (map.getcellcount() == 0) problem(map_name, MAP_WITHOUT_CELLS);
  for (int k = 0; k < map.getnum_of_tileweaves(); ++k)
    check_serial(sets_, map.tileweave_serial_num[k], "tile set", map_name);
  check_serial(palettes_, map.header.palette_serial_num, "palette", map_name);
  check_cells(map, map_name);
}

// Whether an entry of MWV.TBL names the file, there or not, whatever the
// form of either name.
bool checker::in_map_table(const std::string& path) const {
  const std::string wanted = dos::canonical_path(path.c_str());
  if (!maps_.read || wanted.empty()) return false;
  for (int n = 0; n < maps_.table.getnum_of_entries(); ++n)
    if (dos::canonical_path(entry_path(maps_.table, n).c_str()) == wanted) return true;
  return false;
}

// The map the editor opens at start is a map of the world as much as those
// of MWV.TBL, and checked as they are when the table does not name it. A
// name without an extension is the trap of a first run: the editor makes a
// map file of that name, which no browser or table shows as a map.
void checker::check_configuration() {
  if (!world_file_exists(CONFIG_FILE)) return;  // the editor asks for one at start
  const std::string name = shown_name(world_, CONFIG_FILE);
  check_conflicts(CONFIG_FILE, false);
  config configuration;
  if (!configuration.load(CONFIG_FILE).ok()) {
    problem(name, CONFIG_REFUSED);
    return;
  }
  char text[MAX_PATH_LENGTH];
  const std::string path = configuration.getmwvfile().getpath(text);
  if (path.find_first_not_of(' ') == std::string::npos) return;  // no map: the editor asks at start
  configured_map_ = dos::canonical_path(path.c_str());
  const bool exists = world_file_exists(path);
  const bool listed = in_map_table(path);
  if (configuration.getmwvfile().getext(text)[0] == '\0') {
    warning(name,
            "names " + path + ", which has no extension: " +
                (exists ? "rename the file to " + path + ".MWV and set that name" : "set " + path + ".MWV") +
                " with W in the editor");
  } else {
    if (!exists)
      warning(name, "names " + path +
                        ", which does not exist: the editor offers to make it at start, or set another map "
                        "with W in the editor");
    if (maps_.read && !listed)
      warning(name, "names " + path +
                        ", which is not in MWV.TBL: add it there, or set a map of the table with W "
                        "in the editor");
  }
  if (!exists)
    every_map_read_ = false;
  else if (!listed)
    check_map(path);
  // The editor ends at start when the map it opens cannot be read.
  const std::string canonical = dos::canonical_path(path.c_str());
  if (exists &&
      std::find(unreadable_maps_.begin(), unreadable_maps_.end(), canonical) != unreadable_maps_.end())
    problem(name, "names " + path +
                      ", which cannot be read: the editor cannot start; mend the map, or remove " +
                      CONFIG_FILE + " to choose a map at start");
}

// Without its font the editor ends at once; one missing from the world
// is copied from the program's installed files at start, if it has one.
void checker::check_font() {
  const std::string name = shown_name(world_, FONT_FILE);
  if (!world_file_exists(FONT_FILE)) {
    if (!pc::has_installed_file(FONT_FILE))
      problem(name, "no such file, and none is installed with the program: the editor cannot start");
    return;
  }
  font loaded;
  const int result = loaded.load(FONT_FILE);
  if (result != NO_ERROR) problem(name, std::string(font_refusal(result)) + ": the editor cannot start");
}

// A map file that MWV.TBL does not name is one no map can name as its
// neighbour or far jump, and one the commands on every map leave out: most
// often a map saved under a new name and never added. The map CONFIG.MED
// names is told about as the configuration's.
void checker::warn_unlisted_maps(const std::string& folder, const std::string& configured) {
  dos::ffblk found;
  for (int more = dos::findfirst((folder + "*.MWV").c_str(), &found, 0); more == 0; more = dos::findnext(&found)) {
    const std::string path = folder + found.ff_name;
    if (!in_map_table(path) && dos::canonical_path(path.c_str()) != configured)
      warning(shown_name(world_, path), "is a map that no table names: add it to MWV.TBL, or remove it");
  }
  std::vector<std::string> inner;
  for (int more = dos::findfirst((folder + "*.*").c_str(), &found, dos::FA_DIREC); more == 0;
       more = dos::findnext(&found)) {
    const std::string name = found.ff_name;
    if ((found.ff_attrib & dos::FA_DIREC) && name != "." && name != "..") inner.push_back(folder + name + "\\");
  }
  // A DOS path has room for so many folders only, which also ends a walk
  // that a link to a folder above would make endless.
  for (const std::string& next : inner)
    if (next.size() < MAX_PATH_LENGTH - MAX_MASK_LENGTH) warn_unlisted_maps(next, configured);
}

void checker::warn_unused(table_state& t) {
  if (!t.read || !maps_.read || maps_.missing > 0 || !every_map_read_) return;
  for (std::size_t n = 0; n < t.paths.size(); ++n)
    if (!t.paths[n].empty() && !t.used[n])
      warning(shown_name(world_, t.file),
              "entry " + std::to_string(n) + " (" + t.paths[n] + ") is used by no map");
}

// A new file beside its target outlives the write only when the process
// was stopped before the rename: the target is as it was, and the next
// write of it removes the new file anyway.
void checker::warn_left_new_files(const std::string& folder, const std::string& inside) {
  const std::string suffix = pc::NEW_FILE_SUFFIX;
  for (const pc::folder_entry& entry : pc::folder_entries(folder)) {
    const std::string name = inside + entry.name;
    if (entry.folder) {
      warn_left_new_files(folder + "/" + entry.name, name + "/");
    } else if (entry.name.size() > suffix.size() &&
               entry.name.compare(entry.name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      warning(shown_name(world_, name),
              "left by a write that was stopped before it ended; the file it was to replace is as it was: "
              "remove it");
    }
  }
}

world_check checker::run() {
  read_table(maps_);
  read_table(sets_);
  read_table(palettes_);
  read_members();
  for (const std::string& path : maps_.paths)
    if (!path.empty()) check_map(path);
  check_configuration();
  if (maps_.read) warn_unlisted_maps("", configured_map_);
  check_font();
  warn_unused(sets_);
  warn_unused(palettes_);
  // The folder drive C: stands for, which the world's name need not give.
  warn_left_new_files(dos::existing_host_path("\\"), "");
  result_.summary = "checked " + counted(tables_, "table", "tables") + ", " +
                    counted(maps_read_, "map", "maps") + ", " + counted(sets_read_, "tile set", "tile sets") +
                    ", " + counted(palettes_read_, "palette", "palettes") + ": " +
                    (result_.problems == 0 ? std::string("no problems")
                                           : counted(result_.problems, "problem", "problems")) +
                    ", " + counted(result_.warnings, "warning", "warnings");
  return result_;
}

}  // namespace

world_check check_world(report& told, const std::string& world) { return checker(told, world).run(); }
