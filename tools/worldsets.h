// The sample world's two tile sets: "terrain" (grounds, their blends,
// paths, flowers, rocks) and "village" (trees, the cottage, decks, walls,
// fences, a sign and a well), their blocks in a fixed order, each with
// the game attributes a cell showing it has.
#ifndef TOOLS_WORLDSETS_H
#define TOOLS_WORLDSETS_H

#include <vector>

#include "model/tileset/twv.h"
#include "tools/worldart.h"

namespace worldsets {

using worldart::corners;
using worldart::ground;

// Block numbers of the terrain set.
namespace terrain {
constexpr int GRASS = 0;  // worldart::GRASS_VARIANTS blocks, by variant
constexpr int SAND = 4;
constexpr int SHELLS = 5;
constexpr int DEEP_WATER = 6;
constexpr int SHALLOW_WATER = 7;
constexpr int PINK_FLOWERS = 8;
constexpr int YELLOW_FLOWERS = 9;
constexpr int VIOLET_FLOWERS = 10;
constexpr int BOULDER = 11;
constexpr int STONES = 12;
constexpr int SEA_ROCK = 13;
constexpr int PATHS = 14;   // 16 blocks, by exit bits
constexpr int BLENDS = 30;  // the blends of grounds, in blend order
}  // namespace terrain

// Block numbers of the village set.
namespace village {
constexpr int ROUND_TREE = 0;
constexpr int BUSH = 1;
constexpr int PINE_TOP = 2;
constexpr int PINE_FOOT = 3;
constexpr int OAK = 4;  // 4 blocks: top left, top right, bottom left, bottom right
constexpr int SIGN = 8;
constexpr int WELL = 9;
constexpr int RIDGE_LEFT = 10;
constexpr int RIDGE_MIDDLE = 11;
constexpr int RIDGE_CHIMNEY = 12;
constexpr int RIDGE_RIGHT = 13;
constexpr int EAVES_LEFT = 14;
constexpr int EAVES_MIDDLE = 15;
constexpr int EAVES_RIGHT = 16;
constexpr int WALL_LEFT = 17;
constexpr int WALL_MIDDLE = 18;
constexpr int WALL_WINDOW = 19;
constexpr int WALL_RIGHT = 20;
constexpr int DOORS = 21;  // HOUSES blocks, one a house: each leads into its own house
constexpr int HOUSES = 3;
constexpr int DECK_BANK_WEST = 24;  // grass to the west, water to the east
constexpr int DECK = 25;            // over water
constexpr int DECK_BANK_EAST = 26;
constexpr int DECK_BEACH_WEST = 27;  // sand to the west, water to the east
constexpr int DECK_BEACH_EAST = 28;
constexpr int PIER_END_EAST = 29;  // a far jump
constexpr int PIER_END_WEST = 30;  // a far jump
constexpr int STONE_WALLS = 31;    // 16 blocks, by exit bits
constexpr int FENCES = 47;         // 16 blocks, by exit bits
constexpr int COUNT = 63;
}  // namespace village

// What a cell does to a walker, as the attributes say.
constexpr int MONSTER_DOMAIN = 1;
constexpr int SIGN_EVENT = 1;

struct spot {
  int x, y;
};

// Where the doors and the pier ends take a walker: into each house, and
// across to the other map (its serial number in MWV.TBL) at a spot.
struct links {
  spot doors[village::HOUSES];
  int east_map;
  spot east_landing;
  int west_map;
  spot west_landing;
};

struct terrain_set {
  std::vector<tileweaveblock> blocks;
  // The blends after the block BLENDS, in order: every blend of two
  // grounds, then the three-ground blends asked for.
  std::vector<corners> blends;
  // The block that shows these corners, or -1 when the set has none.
  int ground_block(const corners& k) const;
};

bool same_corners(const corners& a, const corners& b);
// Whether the corners hold all three grounds.
bool three_grounds(const corners& k);
int water_corners(const corners& k);

// The terrain set, with the three-ground blends given (any that are not
// three-ground blends or come twice are passed over).
terrain_set make_terrain(const std::vector<corners>& three_ground_blends);
std::vector<tileweaveblock> make_village(const links& l);

}  // namespace worldsets

#endif
