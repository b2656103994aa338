/*
 * Draws text pixel by pixel: printstring skips characters without a glyph, hands the others to
 * printchar and moves right by their width plus the font's spacing. Uninked pixels are left alone,
 * so the background shows through.
 */
#include "gui/font.h"

#include "screen/vga.h"

void printchar(const font& f, char ascii, int x, int y, unsigned char color) {
  const fontblock* g = f.glyph(ascii);
  if (!g || !g->bitmap) return;
  const unsigned char* ink = g->bitmap.get();
  for (int row = 0; row < f.getheight(); ++row)
    for (int column = 0; column < g->charwidth; ++column)
      if (ink[row * g->charwidth + column]) setpixel(x + column, y + row, color);
}

void printstring(const font& f, const char* string, int x, int y, unsigned char color) {
  for (const char* c = string; *c; ++c) {
    if (!f.glyph(*c)) continue;
    printchar(f, *c, x, y, color);
    x += f.getwidth(*c) + f.gethspacing();
  }
}
