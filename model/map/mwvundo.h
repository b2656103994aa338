// What the history keeps of a map: a rectangle of cells changed by the
// map editor, and the whole map (size, header, tile sets, palette, cells)
// changed by the map settings. Each is taken before the change and
// committed after it; a commit that finds nothing changed records nothing.
#ifndef MAP_MWVUNDO_H
#define MAP_MWVUNDO_H

#include <memory>

#include "model/files/history.h"
#include "model/map/session.h"

#include "model/map/mwv.h"

class cells_change {
 public:
  // The rectangle is clipped to the map.
  cells_change(mapweave& map, int x, int y, int width, int height);
  void commit(edit_history& history, const char* what);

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

// How a map's tile sets and palette follow the serial numbers a layout
// put back names: first those it no longer names are let go (false when
// that was called off: the layout is not put), then those it names are
// read. The editor's flows do both, with their questions; a follower
// without them lets go of nothing and reads nothing.
struct parts_follower {
  bool (*release)(model_session& session, mapweave& map, const mapweave_parts& next) = nullptr;
  void (*settle)(model_session& session, mapweave& map) = nullptr;
  model_session* session = nullptr;  // whose tables name them, whose screen shows the palette
};

class map_change {
 public:
  // Undoing or redoing the change puts the tile sets and palette in line
  // through follower.
  map_change(mapweave& map, const parts_follower& follower);
  void commit(edit_history& history, const char* what);

 private:
  mapweave& map;
  parts_follower follower;
  mapweave_layout before;
  bool taken;
};

// The map as a layout, and back; false (nothing changed) without memory
// or, for put, when letting go of the tile sets it no longer names is
// called off.
bool takelayout(mapweave& map, mapweave_layout& layout);
bool putlayout(mapweave& map, const mapweave_layout& layout, const parts_follower& follower = {});

#endif
