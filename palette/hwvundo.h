// What the history keeps of the palette: the colour registers an action
// changed (they are the palette's live copy), taken before the change
// and committed after it; a commit that finds nothing changed records
// nothing.
#ifndef PALETTE_HWVUNDO_H
#define PALETTE_HWVUNDO_H

#include "palette/hwv.h"

class colours_change {
 public:
  // On the palette the registers show; without one nothing is recorded.
  colours_change();
  void commit(const char* what);

 private:
  hueweave* palette;
  unsigned char before[3 * PALETTE_REGISTERS];
};

#endif
