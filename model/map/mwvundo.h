// What the history keeps of a map: a rectangle of cells changed by the
// map editor, and the whole map (size, header, tile sets, palette, cells)
// changed by the map settings. Each is taken before the change and
// committed after it; a commit that finds nothing changed records nothing.
#ifndef MAP_MWVUNDO_H
#define MAP_MWVUNDO_H

#include <memory>

#include "model/map/mwv.h"

class cells_change {
 public:
  // The rectangle is clipped to the map.
  cells_change(mapweave& map, int x, int y, int width, int height);
  void commit(const char* what);

 private:
  mapweave& map;
  int x;
  int y;
  int width;
  int height;
  std::unique_ptr<unsigned char[]> before;
};

// Everything the map file holds, as one copy.
struct mapweave_layout {
  mwvheader header;
  unsigned char serials[MAXTWVS] = {};
  std::unique_ptr<unsigned char[]> cells;  // the block numbers, then the tile set indices
};

class map_change {
 public:
  explicit map_change(mapweave& map);
  void commit(const char* what);

 private:
  mapweave& map;
  mapweave_layout before;
  bool taken;
};

// How a map's tile sets and palette follow the serial numbers a layout
// put back names: first those it no longer names are let go (false when
// that was called off: the layout is not put), then those it names are
// read. The editor's flows do both, with their questions; until they are
// given, nothing is let go or read.
struct parts_follower {
  bool (*release)(mapweave& map, const mapweave_parts& next) = nullptr;
  void (*settle)(mapweave& map) = nullptr;
};
void followpartswith(const parts_follower& follower);

// The map as a layout, and back; false (nothing changed) without memory
// or, for put, when letting go of the tile sets it no longer names is
// called off.
bool takelayout(mapweave& map, mapweave_layout& layout);
bool putlayout(mapweave& map, const mapweave_layout& layout);

#endif
