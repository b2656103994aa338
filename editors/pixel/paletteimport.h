// A palette's run of colours from a BMP the user names.
#ifndef EDITORS_PIXEL_PALETTEIMPORT_H
#define EDITORS_PIXEL_PALETTEIMPORT_H

#include "model/palette/hwv.h"

// A run that does not lie inside the registers is refused before the
// picture is read; a missing picture that the user chose to "create"
// holds no colours and counts as one that failed to load. What goes wrong
// is said in the error box.
int importbmp(hueweave& palette, const char* filename, int start, int count);

#endif
