#include "model/files/fontfile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "model/files/binio.h"
#include "model/files/bmp.h"
#include "platform/dosfs.h"

const fontblock* font::glyph(char ascii) const {
  const int k = static_cast<signed char>(ascii) - FIRST_CODE;
  if (k < 0 || k >= numofchrs || !fblock) return nullptr;
  return &fblock[k];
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

// Passes over count bytes of the file.
bool skipbytes(binreader& in, int count) {
  constexpr int SCRATCH_SIZE = 256;
  unsigned char scratch[SCRATCH_SIZE];
  while (count > 0 && !in.failed()) {
    const int part = std::min(count, SCRATCH_SIZE);
    in.bytes(scratch, static_cast<std::size_t>(part));
    count -= part;
  }
  return !in.failed();
}

// Reads one glyph record. Its first width x height bytes are the glyph
// and any more are passed over; a record with fewer is refused, since
// drawing would read past its end.
int read_record(binreader& in, int height, fontblock& record) {
  record.charwidth = in.s8();
  const int stored = in.s16();
  if (in.failed()) return FILE_READ_ERROR;
  const int glyphsize = record.charwidth * height;
  if (record.charwidth < 0 || stored < glyphsize) return INVALID_FORMAT_ERROR;
  record.bmpsize = static_cast<std::int16_t>(glyphsize);
  if (glyphsize > 0) {
    record.bitmap.reset(new (std::nothrow) unsigned char[glyphsize]);
    if (!record.bitmap) return MEMORY_ERROR;
    in.bytes(record.bitmap.get(), glyphsize);
  }
  return skipbytes(in, stored - glyphsize) ? NO_ERROR : FILE_READ_ERROR;
}

}  // namespace

const char* font_refusal(int result) {
  return result == FILE_OPEN_ERROR ? "cannot be opened" : "is no font the editor can read";
}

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

// Import of a font from a BMP strip.

namespace {

constexpr unsigned char INK_INDEX = 0;
constexpr unsigned char START_MARKER = 1;
constexpr unsigned char END_MARKER = 2;
constexpr unsigned char STOP_MARKER = 5;
// Glyph widths and the font's height are kept in signed chars.
constexpr int LARGEST_GLYPH_SIDE = 127;

// The column of the first end marker in the top row from x on, or the
// picture's width when there is none.
int findendmarker(const unsigned char* toprow, int x, int width) {
  while (x < width && toprow[x] != END_MARKER) ++x;
  return x;
}

// Cuts columns first .. end - 1 over the picture's full height: 1 where
// the picture has ink, 0 for every other index.
int cutglyph(const bmp& picture, int first, int end, fontblock& record, const char*& why) {
  const int width = end - first;
  const int height = picture.getheight();
  if (width > LARGEST_GLYPH_SIDE)
    return refusedread("Font glyphs wider than 127 pixels are not supported", INVALID_FORMAT_ERROR, why);
  record.charwidth = static_cast<signed char>(width);
  record.bmpsize = static_cast<std::int16_t>(width * height);
  if (record.bmpsize == 0) return NO_ERROR;
  record.bitmap.reset(new (std::nothrow) unsigned char[record.bmpsize]);
  if (!record.bitmap) return refusedread("Unable to allocate memory for font bitmap!\n", MEMORY_ERROR, why);
  const unsigned char* pixels = picture.getbitmap();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      record.bitmap[y * width + x] = pixels[y * picture.getwidth() + first + x] == INK_INDEX;
  return NO_ERROR;
}

// Scans the top row for glyphs. After a glyph the scan goes on from its
// second column; start markers beyond the last record are passed over.
int cutglyphs(const bmp& picture, fontblock* records, const char*& why) {
  const unsigned char* toprow = picture.getbitmap();
  const int width = picture.getwidth();
  int curblock = 0;
  for (int x = 0; x < width; ++x) {
    if (toprow[x] == START_MARKER && curblock < font::IMPORTED_RECORDS) {
      ++x;
      const int result = cutglyph(picture, x, findendmarker(toprow, x, width), records[curblock++], why);
      if (result != NO_ERROR) return result;
    }
    if (x < width && toprow[x] == STOP_MARKER) break;
  }
  return NO_ERROR;
}

}  // namespace

// Records the strip does not reach stay width 0 without a bitmap.
int font::cutfrom(const bmp& picture, const char*& why) {
  if (!picture.getbitmap()) return GENERIC_ERROR;
  if (picture.getheight() > LARGEST_GLYPH_SIDE)
    return refusedread("Font bitmaps taller than 127 pixels are not supported", INVALID_FORMAT_ERROR, why);
  font built;
  std::memcpy(built.sig, "FFF", 3);
  built.height = static_cast<signed char>(picture.getheight());
  built.numofchrs = IMPORTED_RECORDS;
  built.hspacing = 1;
  built.fblock.reset(new (std::nothrow) fontblock[IMPORTED_RECORDS]);
  if (!built.fblock) return refusedread("Unable to allocate memory for font blocks!\n", MEMORY_ERROR, why);
  const int result = cutglyphs(picture, built.fblock.get(), why);
  if (result != NO_ERROR) return result;
  for (int k = 0; k < IMPORTED_RECORDS; ++k)
    if (built.fblock[k].charwidth > built.maxwidth) built.maxwidth = built.fblock[k].charwidth;
  *this = std::move(built);
  return NO_ERROR;
}
