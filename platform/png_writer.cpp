#include "platform/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace pc {

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void no_flush(png_structp) {}

constexpr int PALETTE_ENTRIES = 256;

// Into a file when file is given, else onto the end of memory; palette
// holds the 256 colours of an indexed picture.
bool write_rows(std::FILE* file, std::string* memory, int width, int height, std::vector<png_bytep>& rows,
                int colour_type = PNG_COLOR_TYPE_RGB, const std::uint8_t* palette = nullptr) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  if (file)
    png_init_io(png, file);
  else
    png_set_write_fn(png, memory, append_bytes, no_flush);
  png_set_IHDR(png, info, width, height, 8, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color entries[PALETTE_ENTRIES];
  if (palette) {
    for (int k = 0; k < PALETTE_ENTRIES; ++k)
      entries[k] = png_color{palette[3 * k], palette[3 * k + 1], palette[3 * k + 2]};
    png_set_PLTE(png, info, entries, PALETTE_ENTRIES);
  }
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png_argb(const std::string& path, int width, int height, const std::uint32_t* argb) {
  std::vector<png_byte> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int i = 0; i < width * height; ++i) {
    rgb[3 * i] = static_cast<png_byte>(argb[i] >> 16);
    rgb[3 * i + 1] = static_cast<png_byte>(argb[i] >> 8);
    rgb[3 * i + 2] = static_cast<png_byte>(argb[i]);
  }
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = rgb.data() + static_cast<std::size_t>(y) * width * 3;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = write_rows(file, nullptr, width, height, rows);
  return std::fclose(file) == 0 && written;
}

bool write_png_argb_with_alpha(const std::string& path, int width, int height, const std::uint32_t* argb) {
  std::vector<png_byte> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int i = 0; i < width * height; ++i) {
    rgba[4 * i] = static_cast<png_byte>(argb[i] >> 16);
    rgba[4 * i + 1] = static_cast<png_byte>(argb[i] >> 8);
    rgba[4 * i + 2] = static_cast<png_byte>(argb[i]);
    rgba[4 * i + 3] = static_cast<png_byte>(argb[i] >> 24);
  }
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = rgba.data() + static_cast<std::size_t>(y) * width * 4;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = write_rows(file, nullptr, width, height, rows, PNG_COLOR_TYPE_RGBA);
  return std::fclose(file) == 0 && written;
}

std::string encode_png_indexed(int width, int height, const std::uint8_t* pixels,
                               const std::uint8_t* palette) {
  if (width <= 0 || height <= 0) return "";
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y)
    rows[y] = const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * width);
  std::string bytes;
  if (!write_rows(nullptr, &bytes, width, height, rows, PNG_COLOR_TYPE_PALETTE, palette)) return "";
  return bytes;
}

}  // namespace pc
