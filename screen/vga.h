// The 320 x 200 x 256 screen: video mode, colour registers and the drawing
// primitives everything else draws with. Primitives clip to the screen:
// whatever their arguments, nothing outside the 64000 bytes is touched.
#ifndef SCREEN_VGA_H
#define SCREEN_VGA_H

#include <cstdint>
#include <cstring>

#include "platform/pc.h"

constexpr int SCREENWIDTH = 320;
constexpr int SCREENHEIGHT = 200;
constexpr int SCREENMEMORYSIZE = 64000;

constexpr int PALETTE_MASK_PORT = 966;
constexpr int PALETTE_READ_PORT = 967;
constexpr int PALETTE_WRITE_PORT = 968;
constexpr int PALETTE_DATA_PORT = 969;

constexpr int VIDEO_MODE_TEXT = 3;
constexpr int VIDEO_MODE_13H = 19;

// Mode and screen.
char getvideomode();
void initvga();
void closevga();
void clrscreen();
void setpixel(int x, int y, unsigned char color);
unsigned char getpixel(int x, int y);  // 0 outside the screen

// Colour registers through the video BIOS.
void setpalette(int startreg, int num_of_regs, const unsigned char* regs);
void storepalette(int startreg, int num_of_regs, unsigned char* regs);
void setpalreg(char red, char green, char blue, int regnum);
void getpalreg(char& red, char& green, char& blue, int regnum);

// Colour registers through the DAC ports.
void set_palette_register(int reg, char red, char green, char blue);
void get_palette_register(int reg, char& red, char& green, char& blue);
void cycle_palette(int startreg, int num_of_regs);

// Rectangles and bitmaps (row-major, no gaps between rows).
void drawbox(int x, int y, int xlength, int ylength, unsigned char border_color, unsigned char fill_color);
void storebitmap(int xpos, int ypos, int xlength, int ylength, unsigned char* storage);
void writebitmap(int xpos, int ypos, int xlength, int ylength, const unsigned char* storage);
// writebitmap for a picture whose size is known when compiling (the
// 24 x 20 cells the editors redraw by the hundred): each row becomes a few
// moves instead of a call. A picture cut by the screen's edge is clipped.
template <int WIDTH, int HEIGHT>
void writefixedbitmap(int xpos, int ypos, const unsigned char* storage) {
  if (xpos < 0 || ypos < 0 || xpos + WIDTH > SCREENWIDTH || ypos + HEIGHT > SCREENHEIGHT)
    return writebitmap(xpos, ypos, WIDTH, HEIGHT, storage);
  unsigned char* row = pc::video_memory() + ypos * SCREENWIDTH + xpos;
  for (int r = 0; r < HEIGHT; ++r, row += SCREENWIDTH, storage += WIDTH) std::memcpy(row, storage, WIDTH);
}
void saveoutline(int x, int y, int xlength, int ylength, unsigned char* storage);
void restoreoutline(int x, int y, int xlength, int ylength, const unsigned char* storage);

// Lines, both end points included.
void drawline(int x1, int y1, int x2, int y2, unsigned char line_color);
int linemem(int x1, int y1, int x2, int y2);
void saveline(int x1, int y1, int x2, int y2, unsigned char* storage);
void restoreline(int x1, int y1, int x2, int y2, const unsigned char* storage);

// Whole-screen scrolls; bitmap supplies the newly exposed pixels.
void scroll_up(unsigned int pixels, const unsigned char* bitmap);
void scroll_down(unsigned int pixels, const unsigned char* bitmap);
void scroll_left(unsigned int pixels, const unsigned char* bitmap);
void scroll_right(unsigned int pixels, const unsigned char* bitmap);

#endif
