#include "gui/font.h"

#include <cstring>
#include <new>

#include "files/binio.h"
#include "platform/dosfs.h"
#include "screen/vga.h"

namespace {

struct closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_handle = std::unique_ptr<std::FILE, closer>;

}  // namespace

const fontblock* font::glyph(char ascii) const {
  const int k = static_cast<signed char>(ascii) - FIRST_CODE;
  if (k < 0 || k >= numofchrs || !fblock) return nullptr;
  return &fblock[k];
}

void font::printchar(char ascii, int x, int y, unsigned char color) const {
  const fontblock* g = glyph(ascii);
  if (!g || !g->bitmap) return;
  const unsigned char* ink = g->bitmap.get();
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < g->charwidth; ++column)
      if (ink[row * g->charwidth + column]) setpixel(x + column, y + row, color);
}

void font::printstring(const char* string, int x, int y, unsigned char color) const {
  for (const char* c = string; *c; ++c) {
    if (!glyph(*c)) continue;
    printchar(*c, x, y, color);
    x += getwidth(*c) + hspacing;
  }
}

int font::getwidth(char ascii) const {
  const fontblock* g = glyph(ascii);
  return g ? g->charwidth : 0;
}

int font::getwidth(const char* string) const {
  int width = 0;
  for (const char* c = string; *c; ++c)
    if (glyph(*c)) width += getwidth(*c) + hspacing;
  return width;
}

namespace {

// Reads one glyph record; a record whose size disagrees with its width
// and the font's height is refused, so drawing never reads past it.
int read_record(binreader& in, int height, fontblock& record) {
  record.charwidth = in.s8();
  record.bmpsize = in.s16();
  if (in.failed()) return FILE_READ_ERROR;
  if (record.charwidth < 0 || record.bmpsize != record.charwidth * height)
    return INVALID_FORMAT_ERROR;
  if (record.bmpsize == 0) return NO_ERROR;
  record.bitmap.reset(new (std::nothrow) unsigned char[record.bmpsize]);
  if (!record.bitmap) return MEMORY_ERROR;
  in.bytes(record.bitmap.get(), record.bmpsize);
  return in.failed() ? FILE_READ_ERROR : NO_ERROR;
}

}  // namespace

// The font is read into a fresh object and taken over only when the
// whole file was good, so a failed load leaves the font as it was.
int font::load(const char* filename) {
  file_handle file(dos::fopen(filename, "rb"));
  if (!file) return FILE_OPEN_ERROR;
  binreader in(file.get());
  font loaded;
  in.bytes(loaded.sig, 3);
  loaded.format = in.s8();
  loaded.height = in.s8();
  loaded.cset = in.s8();
  loaded.numofchrs = in.s16();
  loaded.maxwidth = in.s8();
  loaded.hspacing = in.s8();
  in.bytes(loaded.reserved, sizeof loaded.reserved);
  if (in.failed()) return FILE_READ_ERROR;
  if (loaded.numofchrs < 0 || loaded.height < 0) return INVALID_FORMAT_ERROR;
  loaded.fblock.reset(new (std::nothrow) fontblock[loaded.numofchrs]);
  if (!loaded.fblock && loaded.numofchrs > 0) return MEMORY_ERROR;
  for (int k = 0; k < loaded.numofchrs; ++k) {
    const int result = read_record(in, loaded.height, loaded.fblock[k]);
    if (result != NO_ERROR) return result;
  }
  *this = std::move(loaded);
  return NO_ERROR;
}

// Written beside the old file, which is replaced only once the whole new
// file is on the disk.
int font::save(const char* filename) const {
  dos::replacement file(filename);
  if (!file.file()) return FILE_OPEN_ERROR;
  binwriter out(file.file());
  out.bytes(sig, 3);
  out.u8(static_cast<std::uint8_t>(format));
  out.u8(static_cast<std::uint8_t>(height));
  out.u8(static_cast<std::uint8_t>(cset));
  out.u16(static_cast<std::uint16_t>(numofchrs));
  out.u8(static_cast<std::uint8_t>(maxwidth));
  out.u8(static_cast<std::uint8_t>(hspacing));
  out.bytes(reserved, sizeof reserved);
  for (int k = 0; k < numofchrs; ++k) {
    const fontblock& record = fblock[k];
    out.u8(static_cast<std::uint8_t>(record.charwidth));
    out.u16(static_cast<std::uint16_t>(record.bmpsize));
    if (record.bmpsize > 0) out.bytes(record.bitmap.get(), record.bmpsize);
  }
  if (out.failed() || !file.commit()) return FILE_WRITE_ERROR;
  return NO_ERROR;
}

int font::setglyphs(int glyph_height, int spacing, int count, const signed char* widths,
                    const unsigned char* const* bitmaps) {
  font built;
  std::memcpy(built.sig, "FFF", 3);
  built.height = static_cast<signed char>(glyph_height);
  built.hspacing = static_cast<signed char>(spacing);
  built.numofchrs = static_cast<std::int16_t>(count);
  built.fblock.reset(new (std::nothrow) fontblock[count]);
  if (!built.fblock) return MEMORY_ERROR;
  for (int k = 0; k < count; ++k) {
    fontblock& record = built.fblock[k];
    record.charwidth = widths[k];
    record.bmpsize = static_cast<std::int16_t>(widths[k] * glyph_height);
    if (widths[k] > built.maxwidth) built.maxwidth = widths[k];
    if (record.bmpsize == 0) continue;
    record.bitmap.reset(new (std::nothrow) unsigned char[record.bmpsize]);
    if (!record.bitmap) return MEMORY_ERROR;
    std::memcpy(record.bitmap.get(), bitmaps[k], record.bmpsize);
  }
  *this = std::move(built);
  return NO_ERROR;
}
