// Writing pictures as PNG files.
#ifndef PLATFORM_PNG_WRITER_H
#define PLATFORM_PNG_WRITER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pc {

// A text chunk of a PNG: a keyword (1 to 79 Latin-1 letters) and its text.
struct png_text_entry {
  std::string keyword;
  std::string text;
};

// Writes width x height pixels of 0xAARRGGBB as an 8-bit RGB PNG (the
// scripted machine's pictures of its screen).
bool write_png_argb(const std::string& path, int width, int height, const std::uint32_t* argb);

// The same with the alpha kept: an 8-bit RGBA PNG (for icons).
bool write_png_argb_with_alpha(const std::string& path, int width, int height, const std::uint32_t* argb);

// A picture of one palette index a pixel, drawn a band of rows at a time,
// so that a picture larger than memory wants to hold is never held whole.
// draw_band(n, pixels) draws band n (rows n * band_rows on, the last band
// may be shorter), width bytes a row, top row first; it is called from
// several threads at once, and for a band more than once.
struct indexed_bands {
  int width = 0;
  int height = 0;
  int band_rows = 1;
  const std::uint8_t* palette = nullptr;  // 256 colours, r, g, b each
  std::function<void(int band, std::uint8_t* pixels)> draw_band;
  std::vector<png_text_entry> texts;  // written before the pixels, for a reader to find early
};

// The bytes of an 8-bit indexed-colour PNG of the picture; empty when it
// could not be made. Rows are filtered by the row above (pixel art repeats
// down a block more than along a row), and parts of the picture are
// compressed on the cores there are, each with the last 32 KiB before it
// as its dictionary, into the one zlib stream a PNG holds.
std::string encode_png_indexed(const indexed_bands& picture);

// The same for a picture held whole: pixels holds width x height of them.
std::string encode_png_indexed(int width, int height, const std::uint8_t* pixels, const std::uint8_t* palette,
                               const std::vector<png_text_entry>& texts = {});

}  // namespace pc

#endif
