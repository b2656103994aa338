// The sample world's maps: an island village of 64 x 64 cells and, to
// its east, a wooded islet of 32 x 32 reached by a pier. Every cell names
// a block of the terrain set (tile set 0 of a map) or of the village set
// (tile set 1); the tile sets are made here too, since the doors and
// pier ends lead to places on the maps.
#ifndef TOOLS_WORLDMAPS_H
#define TOOLS_WORLDMAPS_H

#include <vector>

#include "model/tileset/twv.h"
#include "tools/worldsets.h"

namespace worldmaps {

// Serial numbers in MWV.TBL.
constexpr int ISLAND_SERIAL = 0;
constexpr int ISLET_SERIAL = 1;

// Tile set indices within a map.
constexpr int TERRAIN_SET = 0;
constexpr int VILLAGE_SET = 1;

struct cell {
  unsigned char set;
  unsigned char block;
};

struct world_map {
  int width = 0;
  int height = 0;
  std::vector<cell> cells;  // a row at a time
  // The serial numbers of the maps beyond each side; a side with no
  // neighbour names the map itself.
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
  const cell& at(int x, int y) const { return cells[static_cast<std::size_t>(y) * width + x]; }
};

struct world {
  worldsets::terrain_set terrain;
  std::vector<tileweaveblock> village;
  world_map island;
  world_map islet;
};

// The whole world, the same every time. Throws std::logic_error when a
// map asks for a block the tile sets do not have.
world build_world();

}  // namespace worldmaps

#endif
