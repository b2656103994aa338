// The editor's font file made from the glyph art in basefont_art.h, the
// way any font of the editor is made: the art is
// drawn into an 8-bit BMP strip, which font::importbmp cuts into glyphs.
// The strip stays beside the output as basefont.bmp, to be looked at or
// touched up in a paint program.
//
// The strip is one row of glyphs in code order, as tall as the art. Its
// top row carries the markers the import looks for: index 1 in the column
// before each glyph, 2 in the column after it, 5 after the last glyph.
// Ink is index 0, everything else index 15. A glyph's top row is the
// marker row itself; inside a glyph it holds only ink and background,
// never a marker, so the import gets back exactly the art's glyphs.
#ifndef TOOLS_FONTMAKER_H
#define TOOLS_FONTMAKER_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editors/files/fontimport.h"
#include "gui/font.h"
#include "model/files/binio.h"
#include "model/files/errors.h"
#include "platform/dosfs.h"
#include "platform/machine.h"
#include "platform/pathnames.h"
#include "platform/scripted.h"
#include "tools/basefont_art.h"
#include "tools/fontart.h"

namespace mkfont {

constexpr const char* PICTURE_NAME = "basefont.bmp";

constexpr unsigned char INK = 0;
constexpr unsigned char START_MARKER = 1;
constexpr unsigned char END_MARKER = 2;
constexpr unsigned char STOP_MARKER = 5;
constexpr unsigned char BACKGROUND = 15;

constexpr int FILEHEADER_SIZE = 14;
constexpr int INFO_SIZE = 40;
constexpr int COLORS = 256;
constexpr int PIXELS_PER_METER = 2835;  // 72 dots per inch

// A picture of palette indices, top row first.
struct strip {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
  unsigned char& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline int widthofstrip(const fontart& art) {
  int width = 1;  // the stop marker
  for (const artglyph& glyph : art.glyphs) width += glyph.width + 2;
  return width;
}

// Draws one glyph with its start marker at column x; returns the column
// after its end marker.
inline int drawglyph(const artglyph& glyph, int x, strip& picture) {
  picture.at(x++, 0) = START_MARKER;
  for (int row = 0; row < glyph.rows; ++row)
    for (int column = 0; column < glyph.width; ++column)
      if (glyph.bits[static_cast<std::size_t>(row) * glyph.width + column]) picture.at(x + column, row) = INK;
  x += glyph.width;
  picture.at(x++, 0) = END_MARKER;
  return x;
}

inline strip drawstrip(const fontart& art) {
  strip picture;
  picture.width = widthofstrip(art);
  picture.height = art.height;
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, BACKGROUND);
  int x = 0;
  for (const artglyph& glyph : art.glyphs) x = drawglyph(glyph, x, picture);
  picture.at(x, 0) = STOP_MARKER;
  return picture;
}

inline int rowstride(int width) { return (width + 3) / 4 * 4; }

inline void writeheaders(binwriter& out, const strip& picture) {
  const std::uint32_t pixelstart = FILEHEADER_SIZE + INFO_SIZE + 4 * COLORS;
  const std::uint32_t imagesize = static_cast<std::uint32_t>(rowstride(picture.width)) * picture.height;
  out.u8('B');
  out.u8('M');
  out.u32(pixelstart + imagesize);
  out.u16(0);
  out.u16(0);
  out.u32(pixelstart);
  out.u32(INFO_SIZE);
  out.u32(static_cast<std::uint32_t>(picture.width));
  out.u32(static_cast<std::uint32_t>(picture.height));
  out.u16(1);  // planes
  out.u16(8);  // bits per pixel
  out.u32(0);  // no compression
  out.u32(imagesize);
  out.u32(PIXELS_PER_METER);
  out.u32(PIXELS_PER_METER);
  out.u32(0);  // all 256 colours
  out.u32(0);
}

// The video BIOS's colours, so the strip looks in a paint program as it
// would on the editor's screen before a palette is loaded.
inline void writecolors(binwriter& out) {
  const std::uint8_t* bios = pc::default_vga_palette();
  for (int i = 0; i < COLORS; ++i) {
    const auto eightbit = [&](int component) {
      return static_cast<std::uint8_t>(bios[3 * i + component] * 255 / 63);
    };
    out.u8(eightbit(2));
    out.u8(eightbit(1));
    out.u8(eightbit(0));
    out.u8(0);
  }
}

// Bottom row first, each row padded to a multiple of 4 bytes.
inline void writerows(binwriter& out, const strip& picture) {
  const std::vector<unsigned char> padding(static_cast<std::size_t>(rowstride(picture.width) - picture.width),
                                           0);
  for (int y = picture.height - 1; y >= 0; --y) {
    out.bytes(&picture.pixels[static_cast<std::size_t>(y) * picture.width], picture.width);
    out.bytes(padding.data(), padding.size());
  }
}

inline bool writestrip(const char* name, const strip& picture) {
  dos::replacement file(name);
  if (!file.file()) return false;
  binwriter out(file.file());
  writeheaders(out, picture);
  writecolors(out);
  writerows(out, picture);
  return !out.failed() && file.commit();
}

// Draws the art into picturename and cuts fontname out of it (both on
// the mounted drive). An empty string when all went well, else what
// failed.
inline std::string makefont(const char* picturename, const char* fontname) {
  fontart art;
  const std::string error =
      parsefontart(basefont_art, font::FIRST_CODE, font::IMPORTED_RECORDS, art, basefont_art_first_line);
  if (!error.empty()) return "basefont_art.h: " + error;
  if (!writestrip(picturename, drawstrip(art))) return std::string("cannot write ") + picturename;
  font imported;
  if (importbmp(imported, picturename) != NO_ERROR)
    return std::string("cannot cut the font out of ") + picturename;
  if (imported.save(fontname) != NO_ERROR) return std::string("cannot write ") + fontname;
  return "";
}

inline int fail(const std::string& message) {
  std::fprintf(stderr, "mkfont: %s\n", message.c_str());
  return EXIT_FAILURE;
}

// The files go through the DOS drive, which only reaches below its root;
// rooting the drive at the output's folder lets any host path work.
inline std::string mountfolderof(const std::string& path) {
  dos::mount(pc::host_folder(path));
  return std::string(pc::name_without_folder(path, pc::path_rules::host));
}

}  // namespace mkfont

#endif
