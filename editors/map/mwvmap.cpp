#include "editors/map/mwvmap.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

#include "editors/map/mapkeys.h"
#include "gui/guifunc.h"
#include "model/map/mwv.h"
#include "model/tileset/twv.h"
#include "platform/pc.h"
#include "screen/mouse.h"
#include "screen/vga.h"

namespace {

constexpr int COLORS = 256;
// One colour table entry for every block number a cell can hold, so that
// a cell's block number never reaches past its tile set's entries.
constexpr int BLOCKNUMBERS = 256;

bool buttondown() { return mousestatus().button1 || mousestatus().button2; }

}  // namespace

unsigned char mostfrequentcolor(const std::uint8_t* bitmap) {
  int count[COLORS] = {};
  for (int i = 0; i < TWVBITMAPSIZE; ++i) ++count[bitmap[i]];
  int best = 0;
  // Strictly greater only: on a tie the colour met first, the lowest, stays.
  for (int color = 1; color < COLORS; ++color)
    if (count[color] > count[best]) best = color;
  return static_cast<unsigned char>(best);
}

const tileweave* mapweave_map::firsttileweave() const { return twv ? twv : mwv->tilesets; }

// The tile sets a cell may name: the map's count, but never past its array.
int mapweave_map::tileweavecount() const { return std::min(mwv->getnum_of_tileweaves(), MAXTWVS); }

void mapweave_map::filltable(unsigned char* table, int sets) const {
  const tileweave* set = firsttileweave();
  for (int t = 0; t < sets; ++t) {
    for (int b = 0; b < BLOCKNUMBERS; ++b) {
      table[t * BLOCKNUMBERS + b] =
          set[t].hasblock(b) ? mostfrequentcolor(set[t].getblocks()[b].bitmap) : MISSINGBLOCK_OVERVIEW_COLOR;
    }
  }
}

void mapweave_map::drawcells(const unsigned char* table, int sets) const {
  const unsigned char* blocks = mwv->getblock_data();
  const unsigned char* setindices = mwv->gettileweave_data();
  if (!blocks || !setindices) return;
  // The arrays' own size, which is the header's whenever the overview can
  // be reached; indexing by it can never read past the arrays.
  const int width = mwv->getarraywidth();
  const int columns = std::min(width, SCREENWIDTH);
  const int rows = std::min(mwv->getarrayheight(), SCREENHEIGHT);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      const int i = y * width + x;
      const int t = setindices[i];
      setpixel(x, y, t < sets ? table[t * BLOCKNUMBERS + blocks[i]] : MISSINGBLOCK_OVERVIEW_COLOR);
    }
  }
}

void mapweave_map::show() {
  if (!mwv) return;
  const int sets = tileweavecount();
  const std::size_t entries = static_cast<std::size_t>(std::max(sets, 1)) * BLOCKNUMBERS;
  std::unique_ptr<unsigned char[]> table(new (std::nothrow) unsigned char[entries]);
  if (!table) {
    errmsg("Error allocating memory");
    return;
  }
  filltable(table.get(), sets);
  drawcells(table.get(), sets);
}

// F1 shows the keys over the overview, which then waits on.
bool mapweave_map::waitforkeyorbutton() const {
  for (;;) {
    drawbox(posx, posy, MWVSCREENWIDTH, MWVSCREENHEIGHT, OVERVIEW_FRAME_COLOR, 0);
    getmousestatus();
    if (pc::kbhit()) {
      if (overview_keys().commandof(readkey(), overview_command::back) == overview_command::back) return true;
      overview_keys().show();
    }
    if (buttondown()) return false;
  }
}

// The pointer is shown while the overview waits, so that a cell can be
// clicked to go to.
void mapweave_map::activate() {
  clrscreen();
  show();
  clickedx = clickedy = -1;
  showmouse();
  const bool key = waitforkeyorbutton();
  hidemouse();
  if (!key && mousestatus().button1 && mwv && mousestatus().x < mwv->getwidth() &&
      mousestatus().y < mwv->getheight()) {
    clickedx = mousestatus().x;
    clickedy = mousestatus().y;
  }
  clrscreen();
}

bool mapweave_map::getclicked(int& x, int& y) const {
  if (clickedx < 0) return false;
  x = clickedx;
  y = clickedy;
  return true;
}
