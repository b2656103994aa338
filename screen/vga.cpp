/*
 * Draws straight into screen memory, one byte a pixel at y * SCREENWIDTH + x, and sets colour
 * registers through BIOS calls or through the ports. Pixels, rows and bitmaps are clipped, so
 * shapes may hang over the screen's edges. Saving and restoring share one walk for lines and one
 * for outlines, which gives a pixel the same place in the buffer both times; a restore therefore
 * needs the coordinates of its save. The scrolls shift the whole screen and fill the strip laid
 * bare from the caller's bitmap.
 */
#include "screen/vga.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/pc.h"

namespace {

unsigned char* screen() { return pc::video_memory(); }

bool on_screen(int x, int y) { return x >= 0 && x < SCREENWIDTH && y >= 0 && y < SCREENHEIGHT; }

// The columns of a row span [x, x + length) that lie on the screen.
struct span {
  // May itself lie off the screen when count is 0, so count has to be checked before first is
  // used.
  int first;
  int count;
};

// x = -5 with length 10 gives first 0, count 5; x = 400 gives an end left of first, which the max
// turns into count 0.
span clip_span(int x, int length) {
  const int first = std::max(x, 0);
  const int end = std::min(x + length, SCREENWIDTH);
  return {first, std::max(end - first, 0)};
}

void fill_row(int x, int y, int length, unsigned char color) {
  if (y < 0 || y >= SCREENHEIGHT) return;
  span s = clip_span(x, length);
  if (s.count) std::memset(screen() + y * SCREENWIDTH + s.first, color, s.count);
}

// Visits the pixels of a line in drawing order: visit(x, y, step).
template <class Visit>
void walk_line(int x1, int y1, int x2, int y2, Visit visit) {
  // Steps along the longer axis and moves on the other when the error term passes the longer
  // difference. Both ends are visited, so a single point is one visit. (0,0)-(4,1) starts with
  // error 2 and visits (0,0), (1,0), (2,1), (3,1), (4,1).
  const int xdiff = std::abs(x2 - x1);
  const int ydiff = std::abs(y2 - y1);
  const int xdir = x1 > x2 ? -1 : 1;
  const int ydir = y1 > y2 ? -1 : 1;
  int curx = x1;
  int cury = y1;
  if (xdiff > ydiff) {
    // The error grows before the first visit, so a half start suits only shallow lines:
    // (0,0)-(4,3) would begin at (0,1) with it, and begins at (0,0) with 0.
    int errorterm = (2 * ydiff <= xdiff) ? xdiff / 2 : 0;
    for (int step = 0; step <= xdiff; ++step) {
      errorterm += ydiff;
      if (errorterm > xdiff) {
        cury += ydir;
        errorterm -= xdiff;
      }
      visit(curx, cury, step);
      curx += xdir;
    }
  } else {
    int errorterm = (2 * xdiff <= ydiff) ? ydiff / 2 : 0;
    for (int step = 0; step <= ydiff; ++step) {
      errorterm += xdiff;
      if (errorterm > ydiff) {
        curx += xdir;
        errorterm -= ydiff;
      }
      visit(curx, cury, step);
      cury += ydir;
    }
  }
}

// Visits the frame pixels of a rectangle in outline-buffer order:
// visit(x, y, index).
template <class Visit>
void walk_outline(int x, int y, int xlength, int ylength, Visit visit) {
  // The buffer needs 2 * (xlength + ylength) bytes, 10 for a 3 x 2 frame, because the corners are
  // visited twice. That does no harm: a save reads the same pixel again and a restore writes the
  // same colour again.
  const int bottom = y + std::max(0, ylength - 1);
  const int right = x + std::max(0, xlength - 1);
  int index = 0;
  for (int i = 0; i < xlength; ++i) visit(x + i, y, index++);
  for (int i = 0; i < xlength; ++i) visit(x + i, bottom, index++);
  for (int row = 0; row < ylength; ++row) {
    visit(x, y + row, index++);
    visit(right, y + row, index++);
  }
}

// Rows that span the whole screen lie back to back in both the bitmap and
// the screen, so they go in one copy.
bool whole_rows_on_screen(int xpos, int ypos, int xlength, int ylength) {
  return xpos == 0 && xlength == SCREENWIDTH && ypos >= 0 && ypos + ylength <= SCREENHEIGHT;
}

}  // namespace

char getvideomode() { return static_cast<char>(pc::video_mode()); }

void initvga() { pc::set_video_mode(VIDEO_MODE_13H); }

void closevga() { pc::set_video_mode(VIDEO_MODE_TEXT); }

void clrscreen() { std::memset(screen(), 0, SCREENMEMORYSIZE); }

void setpixel(int x, int y, unsigned char color) {
  if (on_screen(x, y)) screen()[y * SCREENWIDTH + x] = color;
}

// Off the screen the answer is 0, which a caller cannot tell from a pixel of colour 0.
unsigned char getpixel(int x, int y) { return on_screen(x, y) ? screen()[y * SCREENWIDTH + x] : 0; }

void setpalette(int startreg, int num_of_regs, const unsigned char* regs) {
  pc::bios_set_registers(startreg, num_of_regs, regs);
}

void storepalette(int startreg, int num_of_regs, unsigned char* regs) {
  pc::bios_get_registers(startreg, num_of_regs, regs);
}

void setpalreg(char red, char green, char blue, int regnum) {
  pc::bios_set_register(regnum, static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                        static_cast<unsigned char>(blue));
}

void getpalreg(char& red, char& green, char& blue, int regnum) {
  unsigned char r, g, b;
  pc::bios_get_register(regnum, r, g, b);
  red = static_cast<char>(r);
  green = static_cast<char>(g);
  blue = static_cast<char>(b);
}

void set_palette_register(int reg, char red, char green, char blue) {
  // A mask of 0xFF lets every bit of a pixel's value through to the colour registers. The register
  // number must come before the data, and the three data bytes go in the order red, green, blue.
  pc::outp(PALETTE_MASK_PORT, 0xFF);
  pc::outp(PALETTE_WRITE_PORT, static_cast<unsigned char>(reg));
  pc::outp(PALETTE_DATA_PORT, static_cast<unsigned char>(red));
  pc::outp(PALETTE_DATA_PORT, static_cast<unsigned char>(green));
  pc::outp(PALETTE_DATA_PORT, static_cast<unsigned char>(blue));
}

void get_palette_register(int reg, char& red, char& green, char& blue) {
  pc::outp(PALETTE_MASK_PORT, 0xFF);
  pc::outp(PALETTE_READ_PORT, static_cast<unsigned char>(reg));
  red = static_cast<char>(pc::inp(PALETTE_DATA_PORT));
  green = static_cast<char>(pc::inp(PALETTE_DATA_PORT));
  blue = static_cast<char>(pc::inp(PALETTE_DATA_PORT));
}

void cycle_palette(int startreg, int num_of_regs) {
  // This register takes part too: cycle_palette(1, 3) turns registers 1 to 4, and the colour of 4
  // ends up in 1.
  const int last = startreg + num_of_regs;
  char red, green, blue;
  getpalreg(red, green, blue, last);
  // Runs from the top down so that each colour is read before its register is overwritten;
  // upwards, the first colour would spread over all of them.
  for (int reg = last - 1; reg >= startreg; --reg) {
    char r, g, b;
    getpalreg(r, g, b, reg);
    setpalreg(r, g, b, reg + 1);
  }
  setpalreg(red, green, blue, startreg);
}

void drawbox(int x, int y, int xlength, int ylength, unsigned char border_color, unsigned char fill_color) {
  fill_row(x, y, xlength, border_color);
  fill_row(x, y + std::max(0, ylength - 1), xlength, border_color);
  const int right = x + std::max(0, xlength - 1);
  for (int row = y; row < y + ylength; ++row) {
    setpixel(x, row, border_color);
    setpixel(right, row, border_color);
  }
  // Fill colour 0 means a frame only: what was inside the box stays on the screen.
  if (fill_color == 0) return;
  // The fill keeps off the border: a 5 x 4 box at (10, 20) fills columns 11 to 13 of rows 21 and
  // 22.
  for (int row = y + 1; row <= y + ylength - 2; ++row)
    fill_row(x + 1, row, std::max(0, xlength - 2), fill_color);
}

void storebitmap(int xpos, int ypos, int xlength, int ylength, unsigned char* storage) {
  if (xlength <= 0 || ylength <= 0) return;
  if (whole_rows_on_screen(xpos, ypos, xlength, ylength)) {
    std::memcpy(storage, screen() + ypos * SCREENWIDTH, static_cast<std::size_t>(ylength) * xlength);
    return;
  }
  // Columns are clipped once for all rows, while the buffer keeps its full row length. With xpos =
  // -5 the first screen byte goes to offset 5 of its buffer row.
  const span s = clip_span(xpos, xlength);
  const unsigned char* video = screen();  // once: each call asks the machine
  for (int row = 0; row < ylength; ++row) {
    unsigned char* out = storage + row * xlength;
    const int y = ypos + row;
    std::memset(out, 0, xlength);  // what lies off the screen reads as colour 0
    if (y < 0 || y >= SCREENHEIGHT || s.count == 0) continue;
    std::memcpy(out + (s.first - xpos), video + y * SCREENWIDTH + s.first, s.count);
  }
}

void writebitmap(int xpos, int ypos, int xlength, int ylength, const unsigned char* storage) {
  if (xlength <= 0 || ylength <= 0) return;
  if (whole_rows_on_screen(xpos, ypos, xlength, ylength)) {
    std::memcpy(screen() + ypos * SCREENWIDTH, storage, static_cast<std::size_t>(ylength) * xlength);
    return;
  }
  const span s = clip_span(xpos, xlength);
  if (s.count == 0) return;
  unsigned char* video = screen();  // once: each call asks the machine
  // Clips the rows: ypos = -3 with 10 rows writes rows 3 to 9 to screen rows 0 to 6. A bitmap
  // wholly above or below the screen gives first >= last, and the loop does not run.
  const int first = ypos < 0 ? -ypos : 0;
  const int last = ypos + ylength > SCREENHEIGHT ? SCREENHEIGHT - ypos : ylength;
  for (int row = first; row < last; ++row)
    std::memcpy(video + (ypos + row) * SCREENWIDTH + s.first, storage + row * xlength + (s.first - xpos),
                s.count);
}

void saveoutline(int x, int y, int xlength, int ylength, unsigned char* storage) {
  walk_outline(x, y, xlength, ylength,
               [storage](int px, int py, int index) { storage[index] = getpixel(px, py); });
}

void restoreoutline(int x, int y, int xlength, int ylength, const unsigned char* storage) {
  walk_outline(x, y, xlength, ylength,
               [storage](int px, int py, int index) { setpixel(px, py, storage[index]); });
}

void drawline(int x1, int y1, int x2, int y2, unsigned char line_color) {
  walk_line(x1, y1, x2, y2, [line_color](int x, int y, int) { setpixel(x, y, line_color); });
}

// One byte for each visit of walk_line, which makes one more than the longer difference: 5 for
// (0,0)-(4,1).
int linemem(int x1, int y1, int x2, int y2) {
  const int columns = std::abs(x2 - x1) + 1;
  const int rows = std::abs(y2 - y1) + 1;
  return std::max(columns, rows);
}

void saveline(int x1, int y1, int x2, int y2, unsigned char* storage) {
  walk_line(x1, y1, x2, y2, [storage](int x, int y, int step) { storage[step] = getpixel(x, y); });
}

// The ends must come in the order used for the save. Swapped, the buffer is read backwards and the
// path can differ: (4,1)-(0,0) passes through (2,0), not (2,1).
void restoreline(int x1, int y1, int x2, int y2, const unsigned char* storage) {
  walk_line(x1, y1, x2, y2, [storage](int x, int y, int step) { setpixel(x, y, storage[step]); });
}

// The picture moves down and the bitmap's rows appear at the top.
void scroll_up(unsigned int pixels, const unsigned char* bitmap) {
  // Without this limit a large count would wrap the unsigned subtraction below and copy far
  // outside the screen.
  const unsigned rows = std::min<unsigned>(pixels, SCREENHEIGHT);
  const unsigned moved = SCREENMEMORYSIZE - rows * SCREENWIDTH;
  // The two ranges overlap, hence memmove; it must come before the copy, which overwrites the top
  // rows.
  std::memmove(screen() + rows * SCREENWIDTH, screen(), moved);
  std::memcpy(screen(), bitmap, rows * SCREENWIDTH);
}

void scroll_down(unsigned int pixels, const unsigned char* bitmap) {
  const unsigned rows = std::min<unsigned>(pixels, SCREENHEIGHT);
  const unsigned moved = SCREENMEMORYSIZE - rows * SCREENWIDTH;
  std::memmove(screen(), screen() + rows * SCREENWIDTH, moved);
  // The new rows go in below the part just moved up.
  std::memcpy(screen() + moved, bitmap, rows * SCREENWIDTH);
}

void scroll_left(unsigned int pixels, const unsigned char* bitmap) {
  const unsigned columns = std::min<unsigned>(pixels, SCREENWIDTH);
  for (int row = 0; row < SCREENHEIGHT; ++row) {
    unsigned char* line = screen() + row * SCREENWIDTH;
    std::memmove(line + columns, line, SCREENWIDTH - columns);
    // Rows in the bitmap are pixels bytes apart, not columns, so a strip wider than the screen
    // still lines up. With pixels = 4, row 10 takes bytes 40 to 43 for columns 0 to 3.
    std::memcpy(line, bitmap + pixels * row, columns);
  }
}

void scroll_right(unsigned int pixels, const unsigned char* bitmap) {
  const unsigned columns = std::min<unsigned>(pixels, SCREENWIDTH);
  for (int row = 0; row < SCREENHEIGHT; ++row) {
    unsigned char* line = screen() + row * SCREENWIDTH;
    std::memmove(line, line + columns, SCREENWIDTH - columns);
    // The mirror case: the picture has moved left, and with pixels = 4 the strip lands in columns
    // 316 to 319.
    std::memcpy(line + SCREENWIDTH - columns, bitmap + pixels * row, columns);
  }
}
