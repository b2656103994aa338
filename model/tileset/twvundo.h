// What the history keeps of a tile set: a run of blocks changed by an
// editor (pictures and attributes), and the whole set when its block
// count changes. Taken before the change, committed after it; a commit
// that finds nothing changed records nothing.
#ifndef TILESET_TWVUNDO_H
#define TILESET_TWVUNDO_H

#include <memory>

#include "model/files/history.h"

#include "model/tileset/twv.h"

class blocks_change {
 public:
  // The run is clipped to the blocks the set has.
  blocks_change(tileweave& set, int first, int count);
  void commit(edit_history& history, const char* what);
  tileweave& getset() const { return set; }
  int getfirst() const { return first; }

 private:
  tileweave& set;
  int first;
  int count;
  std::unique_ptr<tileweaveblock[]> before;
};

class tileset_change {
 public:
  explicit tileset_change(tileweave& set);
  void commit(edit_history& history, const char* what);

 private:
  tileweave& set;
  int count;
  std::unique_ptr<tileweaveblock[]> before;
};

#endif
