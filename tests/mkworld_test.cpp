// The sample world tool: the files it writes, read back through their
// documents, the links between its maps, the attributes a game relies
// on, and that it never writes over a file that is there.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/files/config.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"
#include "platform/dosfs.h"
#include "screen/vga.h"
#include "support/harness.h"

// The tool and the drawing, tile set and map code it is built from.
#include "tools/world.h"
#include "tools/worldart.h"
#include "tools/worldmaps.h"
#include "tools/worldsets.h"

namespace {

using testing_support::machine_test;
using testing_support::read_bytes;
using testing_support::world_folder;
using testing_support::write_bytes;

namespace fs = std::filesystem;
using bytes = std::vector<unsigned char>;

// The buffer starts zeroed, so it already holds an empty string when getpath is given it to fill.
std::string path_of(const serial_table& t, int n) {
  char path[MAX_PATH_LENGTH] = {};
  t.getpath(n, path);
  return path;
}

// The paths come in serial number order, so comparing the whole list with an expected one checks
// each file's number as well as its presence.
std::vector<std::string> entries(const serial_table& t) {
  std::vector<std::string> all;
  for (int n = 0; n < t.getnum_of_entries(); ++n) all.push_back(path_of(t, n));
  return all;
}

// Gives the first entry whose text matches exactly, or -1 when there is none. The number is what
// map borders and far jumps use to name a map.
int serial_of(const serial_table& t, const char* path) {
  for (int n = 0; n < t.getnum_of_entries(); ++n)
    if (path_of(t, n) == path) return n;
  return -1;
}

// The write time is kept beside the bytes so that a file rewritten with the same content still
// shows up as a difference once its time has moved.
struct file_state {
  bytes content;
  fs::file_time_type written;
  bool operator==(const file_state& o) const { return content == o.content && written == o.written; }
};

// A test calls make first, then load_tables, then load_map, since each step reads what the one
// before it left: files on disk, then the filled tables.
class mkworld_test : public machine_test {
 protected:
  // make_world returns its error as text, and an empty string means success. A failed ASSERT in
  // this helper or in load_tables ends the helper itself, not the test that called it.
  void make() { ASSERT_EQ(mkworld::make_world(world.path().string()), ""); }

  void load_tables() {
    ASSERT_EQ(maps.load(mkworld::MAP_TABLE).code, NO_ERROR);
    ASSERT_EQ(tilesets.load(mkworld::TILESET_TABLE).code, NO_ERROR);
    ASSERT_EQ(palettes.load(mkworld::PALETTE_TABLE).code, NO_ERROR);
  }

  // A map of MWV.TBL with the tile sets its serial numbers name.
  std::unique_ptr<mapweave> load_map(const char* path) {
    // The checks here are EXPECT because a fatal ASSERT needs a function returning void, and this
    // one returns the map.
    auto map = std::make_unique<mapweave>();
    EXPECT_EQ(map->load(path).code, NO_ERROR) << path;
    for (int n = 0; n < map->getnum_of_tileweaves(); ++n) {
      // Slot n of the map holds a serial number, which is an index into the tile set table. The
      // path found there is loaded into the same slot n, so the map's cells meet the set they were
      // written against.
      const int serial = map->tileweave_serial_num[n];
      EXPECT_LT(serial, tilesets.getnum_of_entries()) << path << " tile set " << n;
      EXPECT_EQ(map->tilesets[n].load(path_of(tilesets, serial).c_str()).code, NO_ERROR)
          << path << " tile set " << n;
    }
    return map;
  }

  // Cells are numbered row by row: in a map 40 wide, x 3 and y 2 give cell 2 * 40 + 3 = 83. The
  // position is not checked here, so callers must keep it inside the map, and the map's tile sets
  // must be loaded first.
  static tileweaveblock block_at(const mapweave& map, int x, int y) {
    const int cell = y * map.getwidth() + x;
    return map.tileweave_of(cell)->getblock(map.getblock_data(cell));
  }

  // Keys are paths relative to the world folder, which lets two snapshots be compared name by
  // name. Folders themselves are left out.
  std::map<std::string, file_state> files() const {
    std::map<std::string, file_state> all;
    for (const auto& entry : fs::recursive_directory_iterator(world.path()))
      if (entry.is_regular_file())
        all[fs::relative(entry.path(), world.path()).string()] = {read_bytes(entry.path()),
                                                                  entry.last_write_time()};
    return all;
  }

  world_folder world;
  // Empty until load_tables has run; load_map reads tilesets.
  serial_table maps, tilesets, palettes;
};

TEST_F(mkworld_test, writes_a_world_whose_files_load_back_through_their_documents) {
  make();
  font basefont_read;
  EXPECT_EQ(basefont_read.load(mkworld::FONT), NO_ERROR);
  EXPECT_TRUE(fs::exists(world / mkworld::FONT_PICTURE));

  load_tables();
  EXPECT_EQ(entries(maps), (std::vector<std::string>{mkworld::ISLAND, mkworld::ISLET}));
  EXPECT_EQ(entries(tilesets), (std::vector<std::string>{mkworld::TERRAIN, mkworld::VILLAGE}));
  EXPECT_EQ(entries(palettes), (std::vector<std::string>{mkworld::PALETTE}));

  config configured;
  ASSERT_EQ(configured.load(mkworld::CONFIGURATION).code, NO_ERROR);
  char first_map[MAX_PATH_LENGTH];
  EXPECT_STREQ(configured.getmwvfile().getpath(first_map), mkworld::ISLAND);

  hueweave daylight;
  ASSERT_EQ(daylight.load(mkworld::PALETTE).code, NO_ERROR);
  EXPECT_EQ(daylight.getfirst_color(), worldart::FIRST_REGISTER);
  // This has to be fatal, because the loop below indexes the colours up to REGISTER_COUNT.
  ASSERT_EQ(daylight.getnum_of_colors(), worldart::REGISTER_COUNT);
  const std::vector<rgbcolor> drawn = worldart::world_colors();
  for (int k = 0; k < worldart::REGISTER_COUNT; ++k) {
    const rgbcolor& c = daylight.getcolors()[k];
    // A VGA colour register takes six bits for each component, so 63 is the brightest value.
    EXPECT_TRUE(c.red <= 63 && c.green <= 63 && c.blue <= 63) << "register " << worldart::FIRST_REGISTER + k;
    // Entry k of both lists belongs to register FIRST_REGISTER + k, so the order of the drawn
    // colours matters as much as their values.
    EXPECT_TRUE(c.red == drawn[k].red && c.green == drawn[k].green && c.blue == drawn[k].blue)
        << "register " << worldart::FIRST_REGISTER + k;
  }

  for (const std::string& path : entries(maps)) {
    mapweave map;
    ASSERT_EQ(map.load(path.c_str()).code, NO_ERROR) << path;
    EXPECT_LT(map.header.palette_serial_num, palettes.getnum_of_entries()) << path;
  }
}

TEST_F(mkworld_test, every_cell_names_a_block_of_a_tile_set_its_map_names) {
  make();
  load_tables();
  for (const std::string& path : entries(maps)) {
    const auto map = load_map(path.c_str());
    std::set<int> sets_used;
    for (int cell = 0; cell < map->getcellcount(); ++cell) {
      const tileweave* set = map->tileweave_of(cell);
      // Fatal, since the next line goes through the pointer.
      ASSERT_NE(set, nullptr) << path << " cell " << cell;
      ASSERT_TRUE(set->hasblock(map->getblock_data(cell))) << path << " cell " << cell;
      sets_used.insert(map->gettileweave_data(cell));
    }
    // The set holds distinct values, so a map that names two tile sets but draws from one gives 1
    // against 2 and fails.
    EXPECT_EQ(static_cast<int>(sets_used.size()), map->getnum_of_tileweaves())
        << path << " shows every tile set it names";
  }
}

TEST_F(mkworld_test, blocks_are_drawn_in_the_colours_of_the_palette) {
  make();
  for (const char* path : {mkworld::TERRAIN, mkworld::VILLAGE}) {
    tileweave set;
    ASSERT_EQ(set.load(path).code, NO_ERROR);
    for (int b = 0; b < set.getnumofblocks(); ++b)
      for (unsigned char colour : set.getblock(b).bitmap)
        ASSERT_TRUE(colour >= worldart::FIRST_REGISTER &&
                    colour < worldart::FIRST_REGISTER + worldart::REGISTER_COUNT)
            << path << " block " << b << " colour " << int(colour);
  }
}

// Every cell on a map's edge stops a walker or takes them across, and
// the crossings lead to a cell of the neighbour the border names that
// can be stood on.
TEST_F(mkworld_test, walkers_leave_a_map_only_by_a_far_jump_to_its_neighbour) {
  make();
  load_tables();
  const auto island = load_map(mkworld::ISLAND);
  const auto islet = load_map(mkworld::ISLET);
  const int island_serial = serial_of(maps, mkworld::ISLAND);
  const int islet_serial = serial_of(maps, mkworld::ISLET);
  EXPECT_EQ(island->header.rightborder, islet_serial);
  EXPECT_EQ(islet->header.leftborder, island_serial);

  // One row for each direction, so the same loop checks the way out and the way back. The
  // references point into the maps owned by island and islet, which must outlive the table.
  struct crossing {
    const mapweave& from;
    const mapweave& to;
    int to_serial;
    int edge_column;
  } crossings[] = {{*island, *islet, islet_serial, island->getwidth() - 1},
                   {*islet, *island, island_serial, 0}};
  for (const crossing& c : crossings) {
    int jumps = 0;
    for (int y = 0; y < c.from.getheight(); ++y)
      for (int x = 0; x < c.from.getwidth(); ++x) {
        const bool edge = x == 0 || y == 0 || x == c.from.getwidth() - 1 || y == c.from.getheight() - 1;
        if (!edge) continue;
        const tileweaveblock b = block_at(c.from, x, y);
        // An edge cell without a far jump has to be impassable, or a walker could step off the map
        // there.
        if (!(b.infobyte & FARJUMP_BIT)) {
          EXPECT_TRUE(b.infobyte & IMPASSABLE_BIT) << x << ", " << y;
          continue;
        }
        ++jumps;
        EXPECT_EQ(x, c.edge_column) << "a far jump on the side its border names";
        EXPECT_EQ(b.farjmpnum, c.to_serial);
        // Both bounds are checked before block_at uses them. A column equal to the width would
        // quietly name the first cell of the next row: with width 40, x 40 and y 0 give cell 40,
        // which is x 0, y 1.
        ASSERT_LT(b.jumpx, c.to.getwidth());
        ASSERT_LT(b.jumpy, c.to.getheight());
        EXPECT_FALSE(block_at(c.to, b.jumpx, b.jumpy).infobyte & IMPASSABLE_BIT)
            << "the landing can be stood on";
      }
    // Without this a map closed on every side would pass.
    EXPECT_GT(jumps, 0);
  }
}

TEST_F(mkworld_test, water_walls_and_trees_stop_walkers_and_doors_lead_into_their_houses) {
  make();
  tileweave terrain_blocks, village_blocks;
  ASSERT_EQ(terrain_blocks.load(mkworld::TERRAIN).code, NO_ERROR);
  ASSERT_EQ(village_blocks.load(mkworld::VILLAGE).code, NO_ERROR);
  namespace terrain = worldsets::terrain;
  namespace village = worldsets::village;
  const auto stops = [](const tileweave& set, int b) {
    return (set.getblock(b).infobyte & IMPASSABLE_BIT) != 0;
  };
  EXPECT_TRUE(stops(terrain_blocks, terrain::DEEP_WATER));
  EXPECT_TRUE(stops(terrain_blocks, terrain::SHALLOW_WATER));
  EXPECT_TRUE(stops(terrain_blocks, terrain::BOULDER));
  EXPECT_FALSE(stops(terrain_blocks, terrain::SAND));
  // Each of these families takes 16 consecutive block numbers from its base, so the last wall
  // checked is STONE_WALLS + 15.
  for (int exits = 0; exits < 16; ++exits) {
    EXPECT_TRUE(stops(village_blocks, village::STONE_WALLS + exits)) << exits;
    EXPECT_TRUE(stops(village_blocks, village::FENCES + exits)) << exits;
    EXPECT_FALSE(stops(terrain_blocks, terrain::PATHS + exits)) << exits;
  }
  // The world is built again in memory for its list of blends, whose order gives the block
  // numbers: blend i is block BLENDS + i.
  const std::vector<worldart::corners> blends = worldmaps::build_world().terrain.blends;
  for (std::size_t i = 0; i < blends.size(); ++i) {
    const int water = worldsets::water_corners(blends[i]);
    const int b = terrain::BLENDS + static_cast<int>(i);
    // Three or four water corners must stop a walker and none must let them pass. Blocks with one
    // or two are left unchecked, so either choice passes here.
    if (water >= 3) {
      EXPECT_TRUE(stops(terrain_blocks, b)) << "mostly water: block " << b;
    } else if (water == 0) {
      EXPECT_FALSE(stops(terrain_blocks, b)) << "dry land: block " << b;
    }
  }
  // This range and the next rely on the order of the block numbers. A walkable block added between
  // ROUND_TREE and SIGN, or between RIDGE_LEFT and DOORS, would fail here.
  for (int b = village::ROUND_TREE; b < village::SIGN; ++b) EXPECT_TRUE(stops(village_blocks, b)) << b;
  for (int b = village::RIDGE_LEFT; b < village::DOORS; ++b) EXPECT_TRUE(stops(village_blocks, b)) << b;

  const tileweaveblock grass = terrain_blocks.getblock(terrain::GRASS);
  // The flag and the number are checked together: the bit marks the block, and a zero domain would
  // fail even with the bit set. The sign's event below follows the same rule.
  EXPECT_TRUE(grass.infobyte & MONSTER_BIT);
  EXPECT_NE(grass.monsterdomain, 0);
  const tileweaveblock sign = village_blocks.getblock(village::SIGN);
  EXPECT_TRUE(sign.infobyte & SPECIALEVENT_BIT);
  EXPECT_NE(sign.eventnum, 0);

  load_tables();
  const auto island = load_map(mkworld::ISLAND);
  // Holds block numbers, not cells, so one door block placed twice counts once and two houses
  // sharing a door come up short of HOUSES.
  std::set<int> doors_found;
  for (int y = 0; y < island->getheight(); ++y)
    for (int x = 0; x < island->getwidth(); ++x) {
      const tileweaveblock b = block_at(*island, x, y);
      if (!(b.infobyte & LOCALJUMP_BIT)) continue;
      doors_found.insert(island->getblock_data(y * island->getwidth() + x));
      EXPECT_FALSE(b.infobyte & IMPASSABLE_BIT) << "a door can be walked into";
      // Counts steps across plus steps down: from 10, 8 to 10, 7 is 1, and to 11, 7 is 2. A door
      // leading further off would not be entering its own house.
      ASSERT_LE(std::abs(b.jumpx - x) + std::abs(b.jumpy - y), 2) << "the door at " << x << ", " << y;
      const tileweaveblock inside = block_at(*island, b.jumpx, b.jumpy);
      // The landing is a cell that cannot be walked onto, so the jump is what brings the walker
      // inside.
      EXPECT_TRUE(inside.infobyte & IMPASSABLE_BIT)
          << "the door at " << x << ", " << y << " leads into its house";
    }
  EXPECT_EQ(static_cast<int>(doors_found.size()), village::HOUSES) << "each house its own door";
}

// Nothing is written over, what the user changed stays, and only what is
// missing comes back, as it was.
TEST_F(mkworld_test, a_second_run_writes_only_the_files_that_are_missing) {
  make();
  const std::map<std::string, file_state> first = files();
  const std::string edited = "TILES/VILLAGE.TWV";
  const std::vector<std::string> removed = {"MAPS/ISLET.MWV", "basefont.fff"};
  bytes changed = first.at(edited).content;
  // Flipping all eight bits guarantees a different byte while the file keeps its length.
  changed[10] ^= 0xff;
  write_bytes(world / edited, changed);
  for (const std::string& name : removed) fs::remove(world / name);
  // Taken after the edit and the removals, so it holds the edited file's new content and time and
  // lacks the two removed names.
  const std::map<std::string, file_state> before = files();

  make();
  const std::map<std::string, file_state> after = files();
  ASSERT_EQ(after.size(), first.size());
  for (const auto& [name, state] : after) {
    if (before.count(name)) {
      EXPECT_TRUE(state == before.at(name)) << name << " was written again";
    } else {
      // A file made anew has a new write time, so its content alone is compared with the first
      // run.
      EXPECT_EQ(state.content, first.at(name).content) << name << " comes back as it was made";
    }
  }
  EXPECT_EQ(after.at(edited).content, changed);
}

TEST_F(mkworld_test, a_file_where_a_folder_belongs_is_reported_and_left_alone) {
  // A plain file takes the folder's name before the tool runs, so the maps cannot be saved beneath
  // it.
  write_bytes(world / "MAPS", {1, 2, 3});
  // The key must be waiting before make_world is called, because nothing else in the test can
  // answer the box while the call runs.
  machine.key(' ');  // the save's error box
  const std::string error = mkworld::make_world(world.path().string());
  EXPECT_NE(error.find(mkworld::ISLAND), std::string::npos) << error;
  EXPECT_NE(mkworld::last_error(machine.output()), "") << "the error box's message, for the tool to pass on";
  EXPECT_EQ(read_bytes(world / "MAPS"), (bytes{1, 2, 3}));
}

}  // namespace
