// Tile set blocks on the screen, 24 x 20 pixels a cell.
#ifndef EDITORS_TILESET_BLOCKDRAW_H
#define EDITORS_TILESET_BLOCKDRAW_H

#include "model/tileset/twv.h"

// Copies block blocknum of twv to the screen cell (posx, posy). A block
// the set does not have is drawn as the missing block pattern.
void write_tileweaveblock(const tileweave* twv, int blocknum, int posx, int posy);
// The missing block pattern in a screen cell.
void write_missingblock(int posx, int posy);
// Clears a screen cell that shows nothing, so that it keeps no old picture.
void write_emptyblock(int posx, int posy);

#endif
