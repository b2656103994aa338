#include "editors/tileset/blockdraw.h"

#include <array>

#include "screen/vga.h"

namespace {

// Cells wholly off the screen are left before their pixel position is
// worked out, so no cell number can overflow it.
bool cellonscreen(int posx, int posy) {
  constexpr int columns = (SCREENWIDTH + TWVBLOCKWIDTH - 1) / TWVBLOCKWIDTH;
  constexpr int rows = (SCREENHEIGHT + TWVBLOCKHEIGHT - 1) / TWVBLOCKHEIGHT;
  return posx >= 0 && posx < columns && posy >= 0 && posy < rows;
}

// writefixedbitmap copies whole rows and clips a cell cut by the edge of the
// screen.
void writecell(int posx, int posy, const unsigned char* picture) {
  if (!cellonscreen(posx, posy)) return;
  writefixedbitmap<TWVBLOCKWIDTH, TWVBLOCKHEIGHT>(posx * TWVBLOCKWIDTH, posy * TWVBLOCKHEIGHT, picture);
}

}  // namespace

void write_tileweaveblock(const tileweave* twv, int blocknum, int posx, int posy) {
  if (!twv || !twv->hasblock(blocknum)) return write_missingblock(posx, posy);
  writecell(posx, posy, twv->getblocks()[blocknum].bitmap);
}

void write_missingblock(int posx, int posy) { writecell(posx, posy, missingblockpicture()); }

void write_emptyblock(int posx, int posy) {
  static const std::array<unsigned char, TWVBITMAPSIZE> empty{};
  writecell(posx, posy, empty.data());
}
