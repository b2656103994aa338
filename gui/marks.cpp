/*
 * Paints marks and conflict frames pixel by pixel and works out where a mark goes in its cell. The
 * patterns are indexed by attribute_mark, so their order must follow the enum's.
 */
#include "gui/marks.h"

#include "screen/vga.h"

namespace {

// '#' ink, '.' rim, ' ' the picture below.
const char* const SHAPES[ATTRIBUTE_MARKS][MARK_SIZE] = {
    // impassable: a cross
    {"..   ..", ".#. .#.", " .#.#. ", "  .#.  ", " .#.#. ", ".#. .#.", "..   .."},
    // local jump: an arrow up
    {"   .   ", "  .#.  ", " .###. ", ".#####.", "..###..", "  .#.  ", "  ...  "},
    // far jump: a ring
    {" ..... ", ".#####.", ".#...#.", ".#. .#.", ".#...#.", ".#####.", " ..... "},
    // monster: a solid square
    {".......", ".#####.", ".#####.", ".#####.", ".#####.", ".#####.", "......."},
    // event: an exclamation mark
    {"  ...  ", "  .#.  ", "  .#.  ", "  .#.  ", "  ...  ", "  .#.  ", "  ...  "},
};

}  // namespace

void drawmark(attribute_mark m, int x, int y) {
  // conflict_mark equals ATTRIBUTE_MARKS, one past the last pattern, so it has to leave before the
  // lookup.
  if (m == conflict_mark) return drawconflictframe(x, y, MARK_SIZE, MARK_SIZE);
  for (int row = 0; row < MARK_SIZE; ++row)
    for (int column = 0; column < MARK_SIZE; ++column) {
      const char c = SHAPES[m][row][column];
      if (c == '#') setpixel(x + column, y + row, MARK_INK_COLOR);
      if (c == '.') setpixel(x + column, y + row, MARK_RIM_COLOR);
    }
}

void drawconflictframe(int x, int y, int width, int height) {
  constexpr int RING = 2;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const bool ring = row < RING || column < RING || row >= height - RING || column >= width - RING;
      if (!ring) continue;
      // Squares are counted from the frame's own corner: in row 0 columns 0 and 1 are ink, 2 and 3
      // rim, and row 2 starts with rim.
      const bool ink = (row / RING + column / RING) % 2 == 0;
      setpixel(x + column, y + row, ink ? MARK_INK_COLOR : MARK_RIM_COLOR);
    }
}

// The four corners, one pixel in, and the middle for events.
void markplace(attribute_mark m, int cellwidth, int cellheight, int& x, int& y) {
  // In a cell 24 wide this is 16: the mark covers columns 16 to 22 and leaves column 23 free.
  const int right = cellwidth - 1 - MARK_SIZE;
  const int bottom = cellheight - 1 - MARK_SIZE;
  switch (m) {
    case impassable_mark: x = 1, y = 1; return;
    case localjump_mark: x = right, y = 1; return;
    case farjump_mark: x = right, y = bottom; return;
    case monster_mark: x = 1, y = bottom; return;
    // Halves round down: a cell 24 wide puts the mark at column 8.
    default: x = (cellwidth - MARK_SIZE) / 2, y = (cellheight - MARK_SIZE) / 2; return;
  }
}
