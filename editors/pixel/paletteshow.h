// Showing a palette document on the screen: its run goes into the colour
// registers, and from then on each colour it takes shows at once.
#ifndef EDITORS_PIXEL_PALETTESHOW_H
#define EDITORS_PIXEL_PALETTESHOW_H

#include "model/palette/hwv.h"

// The palette goes up on the screen the session draws on.
void showpalette(palette_screen& screen, hueweave& palette);

#endif
