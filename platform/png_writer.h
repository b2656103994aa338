// Writing pictures as PNG files.
#ifndef PLATFORM_PNG_WRITER_H
#define PLATFORM_PNG_WRITER_H

#include <cstdint>
#include <string>

namespace pc {

// Writes width x height pixels of 0xAARRGGBB as an 8-bit RGB PNG.
bool write_png_argb(const std::string& path, int width, int height, const std::uint32_t* argb);

// The same with the alpha kept: an 8-bit RGBA PNG (for icons).
bool write_png_argb_with_alpha(const std::string& path, int width, int height, const std::uint32_t* argb);
// The bytes of an 8-bit RGB PNG of width x height pixels given as r, g, b
// bytes a pixel, top row first; empty when it could not be made.
std::string encode_png_rgb(int width, int height, const std::uint8_t* rgb);

}  // namespace pc

#endif
