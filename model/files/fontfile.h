// The system's bitmap font as a file: a proportional font of one height,
// kept in "FFF" files. Record k is the glyph of character code 32 + k.
// Drawing with it is in gui/font.h, its import from a BMP strip the user
// names in editors/files/fontimport.h.
#ifndef FILES_FONTFILE_H
#define FILES_FONTFILE_H

#include <cstdint>
#include <memory>

#include "model/files/errors.h"

class bmp;

// The font of the world folder, which the editor cannot start without.
constexpr char FONT_FILE[] = "basefont.fff";
// What the commands say of a font that load() refused with `result`.
const char* font_refusal(int result);

struct fontblock {
  signed char charwidth = 0;
  std::int16_t bmpsize = 0;
  std::unique_ptr<unsigned char[]> bitmap;  // height rows of charwidth bytes
};

class font {
 public:
  static constexpr int FIRST_CODE = 32;
  static constexpr int HEADER_SIZE = 20;
  static constexpr int IMPORTED_RECORDS = 96;

  int load(const char* filename);
  int save(const char* filename) const;
  // Cuts the 96 glyphs of codes 32..127 out of an 8-bit BMP strip: in the
  // top row, index 1 stands before a glyph, 2 after it and 5 ends the
  // strip; inside a glyph index 0 is ink. The font is replaced only when
  // the whole import succeeds; else an error code, with why set to what
  // tells the user.
  int cutfrom(const bmp& picture, const char*& why);

  int getwidth(char ascii) const;
  int getwidth(const char* string) const;
  int getheight() const { return height; }
  int gethspacing() const { return hspacing; }
  int getmaxwidth() const { return maxwidth; }

  // The glyph of a code, or null for a code the font does not cover.
  const fontblock* glyph(char ascii) const;
  int getnumofchrs() const { return numofchrs; }

  // Builds a font from glyphs in memory (the font tools use this).
  int setglyphs(int glyph_height, int spacing, int count, const signed char* widths,
                const unsigned char* const* bitmaps);

 private:
  char sig[3] = {0, 0, 0};
  signed char format = 0;
  signed char height = 0;
  signed char cset = 0;
  std::int16_t numofchrs = 0;
  signed char maxwidth = 0;
  signed char hspacing = 0;
  char reserved[10] = {};
  std::unique_ptr<fontblock[]> fblock;
};

#endif
