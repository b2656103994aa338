// Reading PNG pictures as paint programs write them, every size checked
// before anything is allocated for it.
#ifndef PLATFORM_PNG_READER_H
#define PLATFORM_PNG_READER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace pc {

struct png_picture {
  int width = 0;
  int height = 0;
  // An indexed picture has one palette index a pixel (of any bit depth,
  // one byte each here); every other kind (grey, RGB, with alpha or
  // without) r, g, b, a a pixel, alpha 255 where the file has none.
  bool indexed = false;
  std::vector<std::uint8_t> samples;  // top row first
  // An indexed picture's palette, r, g, b an entry; palette_size entries.
  std::uint8_t palette[3 * 256] = {};
  int palette_size = 0;
  // The text chunks before the pixels, in the file's order.
  std::vector<std::pair<std::string, std::string>> texts;
};

// Reads a PNG from the start of file: "" or why it cannot be read. A
// picture wider or higher than max_side, or of more than max_pixels
// pixels, and one of 16 bits a sample are refused from its header.
std::string read_png(std::FILE* file, int max_side, long max_pixels, png_picture& picture);

}  // namespace pc

#endif
