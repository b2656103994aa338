// Writing pictures as PNG files.
#ifndef PLATFORM_PNG_WRITER_H
#define PLATFORM_PNG_WRITER_H

#include <cstdint>
#include <string>

namespace pc {

// Writes width x height pixels of 0xAARRGGBB as an 8-bit RGB PNG (the
// scripted machine's pictures of its screen).
bool write_png_argb(const std::string& path, int width, int height, const std::uint32_t* argb);

// The same with the alpha kept: an 8-bit RGBA PNG (for icons).
bool write_png_argb_with_alpha(const std::string& path, int width, int height, const std::uint32_t* argb);

// The bytes of an 8-bit indexed-colour PNG of width x height pixels, one
// palette index a pixel, top row first, whose palette is the 256 colours
// of palette (r, g, b each); empty when it could not be made.
std::string encode_png_indexed(int width, int height, const std::uint8_t* pixels,
                               const std::uint8_t* palette);

}  // namespace pc

#endif
