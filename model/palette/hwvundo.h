// What the history keeps of a palette: the colours an action changed,
// taken from the palette document before the change and committed after
// it; a commit that finds nothing changed records nothing.
#ifndef PALETTE_HWVUNDO_H
#define PALETTE_HWVUNDO_H

#include "model/files/history.h"
#include "model/palette/hwv.h"

class colours_change {
 public:
  // Without a palette nothing is recorded.
  explicit colours_change(hueweave* palette);
  // Records nothing when the palette's contents were replaced since.
  void commit(edit_history& history, const char* what);

 private:
  hueweave* palette;
  long identity;
  rgbcolor before[PALETTE_REGISTERS];
};

#endif
