/*
 * Decodes a PNG through libpng into a png_picture: the header is read and checked against the
 * limits, then the sample layout is chosen, the row size confirmed and the pixels read. An error
 * inside libpng jumps back into read_into, while a refusal found here returns false; either way
 * the reason stands in the shared reading, and read_png returns it. The caller's picture is
 * replaced only after a complete read.
 */
#include "platform/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <utility>

namespace pc {

namespace {

// Everything libpng may leave behind when it jumps out of a read: kept
// outside the function that jumps, so that nothing there needs a
// destructor.
struct reading {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_bytep> rows;
  char message[160] = {};
  // Also right after a failed creation, since libpng ignores a null png; info is passed only if it
  // was made.
  ~reading() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// libpng requires that this handler never return: it keeps the text, cut to fit message, and jumps
// to the setjmp in read_into.
void on_error(png_structp png, png_const_charp message) {
  reading* r = static_cast<reading*>(png_get_error_ptr(png));
  std::snprintf(r->message, sizeof r->message, "is no PNG that can be read (%s)", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// The header's sizes and kind; false (with the message) for a picture
// refused before its pixels are read.
bool acceptable(reading& r, int max_side, long max_pixels, png_picture& picture) {
  const png_uint_32 width = png_get_image_width(r.png, r.info);
  const png_uint_32 height = png_get_image_height(r.png, r.info);
  // The product is taken in 64 bits: in 32 bits, 65536 x 65536 would wrap to 0 and pass.
  if (width > static_cast<png_uint_32>(max_side) || height > static_cast<png_uint_32>(max_side) ||
      static_cast<unsigned long long>(width) * height > static_cast<unsigned long long>(max_pixels)) {
    std::snprintf(r.message, sizeof r.message, "is %lu x %lu pixels, more than %d a side or %ld in all",
                  static_cast<unsigned long>(width), static_cast<unsigned long>(height), max_side,
                  max_pixels);
    return false;
  }
  if (png_get_bit_depth(r.png, r.info) > 8) {
    std::snprintf(r.message, sizeof r.message, "has 16 bits a sample; only 8 or fewer are read");
    return false;
  }
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  return true;
}

// Every kind of picture becomes one byte a pixel (indexed) or four.
void choose_samples(reading& r, png_picture& picture) {
  const int kind = png_get_color_type(r.png, r.info);
  picture.indexed = kind == PNG_COLOR_TYPE_PALETTE;
  if (picture.indexed) {
    // Indices of 1, 2 or 4 bits are spread to a byte each, which makes a row width bytes long.
    png_set_packing(r.png);
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(r.png, r.info, &entries, &count) && count > 0 && count <= 256) {
      for (int k = 0; k < count; ++k) {
        picture.palette[3 * k] = entries[k].red;
        picture.palette[3 * k + 1] = entries[k].green;
        picture.palette[3 * k + 2] = entries[k].blue;
      }
      picture.palette_size = count;
    }
    return;
  }
  if (!(kind & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(r.png);
  png_set_expand(r.png);  // grey below 8 bits, and tRNS as alpha
  // Opaque alpha is added only where neither the colour type nor a tRNS chunk supplies one, so
  // each of these kinds ends at four bytes a pixel.
  if (!(kind & PNG_COLOR_MASK_ALPHA) && !png_get_valid(r.png, r.info, PNG_INFO_tRNS))
    png_set_add_alpha(r.png, 0xff, PNG_FILLER_AFTER);
}

void read_texts(reading& r, png_picture& picture) {
  png_textp texts = nullptr;
  const int count = png_get_text(r.png, r.info, &texts, nullptr);
  for (int k = 0; k < count; ++k)
    picture.texts.emplace_back(texts[k].key ? texts[k].key : "",
                               texts[k].text ? std::string(texts[k].text, texts[k].text_length) : "");
}

bool read_into(reading& r, std::FILE* file, int max_side, long max_pixels, png_picture& picture) {
  // A libpng error below returns here a second time, with a nonzero value. The jump skips
  // destructors, so the buffers belong to r and picture, which outlive this call.
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_init_io(r.png, file);
  png_read_info(r.png, r.info);
  if (!acceptable(r, max_side, max_pixels, picture)) return false;
  read_texts(r, picture);
  choose_samples(r, picture);
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  const std::size_t stride = static_cast<std::size_t>(picture.width) * (picture.indexed ? 1 : 4);
  // The row pointers are set stride bytes apart, so a longer row would run over the next one or
  // past the buffer. An RGB picture 10 pixels wide must give 40.
  if (png_get_rowbytes(r.png, r.info) != stride) {
    std::snprintf(r.message, sizeof r.message, "is a kind of PNG that is not read");
    return false;
  }
  picture.samples.assign(stride * picture.height, 0);
  r.rows.resize(picture.height);
  for (int y = 0; y < picture.height; ++y) r.rows[y] = picture.samples.data() + stride * y;
  png_read_image(r.png, r.rows.data());
  // With no info to fill, text chunks after the pixels are checked but not kept.
  png_read_end(r.png, nullptr);
  return true;
}

}  // namespace

std::string read_png(std::FILE* file, int max_side, long max_pixels, png_picture& picture) {
  reading r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, on_error, on_warning);
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.png || !r.info) return "cannot be read: no memory";
  png_picture read;
  if (!read_into(r, file, max_side, max_pixels, read)) return r.message;
  picture = std::move(read);
  return "";
}

}  // namespace pc
