// Showing a palette document on the screen: its run goes into the colour
// registers, and from then on each colour it takes shows at once.
#ifndef EDITORS_PIXEL_PALETTESHOW_H
#define EDITORS_PIXEL_PALETTESHOW_H

#include "model/palette/hwv.h"

void showpalette(hueweave& palette);

#endif
