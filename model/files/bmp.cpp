/*
 * Reads an uncompressed 8-bit BMP into a top-down array of palette indices and a 256-entry VGA
 * palette. read() drives the steps in file order: headers, palette, then pixel rows, with a local
 * picturefile carrying the results from one step to the next. The order matters, because the
 * header step bounds the colour count and the picture size that the later steps use as loop limits
 * and for the allocation. Headers and palette come through one sequential reader, while the rows
 * are found by seeking. load() only adds the opening of the file and puts its path into a failed
 * outcome.
 */
#include "model/files/bmp.h"

#include <new>

#include "model/files/binio.h"
#include "platform/dosfs.h"
#include "platform/pc.h"

namespace {

constexpr int OLD_PALETTE_ENTRY_SIZE = 3;  // blue, green, red
constexpr int PALETTE_ENTRY_SIZE = 4;      // blue, green, red, unused
constexpr int ROW_ALIGNMENT = 4;

// Everything a load reads; the picture takes it over only when all of it
// was good, so a refused file leaves the previous picture in place.
struct picturefile {
  bmpfileheader fileheader;
  bmpinfo info;
  // Entries in the file's colour table, 1 to 256 once checkinfo() has passed. Palette entries from
  // this index on keep their initial black.
  int colorcount = 0;
  int entrysize = 0;
  rgbcolor palette[bmp::PALETTE_ENTRIES] = {};
  std::unique_ptr<unsigned char[]> bitmap;
};

// The order of the calls is the layout of the file. A failed reader hands out zeros, so the fields
// are read without a check between them and readheaders() asks failed() once afterwards.
void readfileheader(binreader& in, bmpfileheader& header) {
  header.type1 = static_cast<char>(in.u8());
  header.type2 = static_cast<char>(in.u8());
  header.size = in.s32();
  header.reserved1 = in.s16();
  header.reserved2 = in.s16();
  header.offset = in.s32();
}

// The 40-byte header after its size field.
void readinfo(binreader& in, bmpinfo& info) {
  info.width = in.s32();
  info.height = in.s32();
  info.planes = in.s16();
  info.bitcount = in.s16();
  info.compression = in.s32();
  info.sizeimage = in.s32();
  info.xPelsPerMeter = in.s32();
  info.yPelsPerMeter = in.s32();
  info.colorsused = in.s32();
  info.colorsimportant = in.s32();
}

// The 12-byte header after its size field: 16-bit width, height, planes
// and bit count.
void readoldinfo(binreader& in, bmpinfo& info) {
  // Unsigned, so that a width of 40000 stays 40000 instead of turning into -25536. The fields this
  // header lacks keep their zeros, which checkinfo() takes as uncompressed and as no colour count
  // given.
  info.width = in.u16();
  info.height = in.u16();
  info.planes = in.s16();
  info.bitcount = in.s16();
}

int checkinfo(const bmpinfo& info, const char*& why) {
  if (info.bitcount != 8) return refusedread("Only 8 bits/pixel supported", INVALID_FORMAT_ERROR, why);
  if (info.compression != 0)
    return refusedread("Compressed bitmaps are not supported", INVALID_FORMAT_ERROR, why);
  // Has to come before the pixel count: two negative sides would multiply to a positive product
  // and pass the limit below.
  if (info.width <= 0 || info.height <= 0)
    return refusedread("Bitmap width and height must be positive", INVALID_FORMAT_ERROR, why);
  // The product is formed in 64 bits, since 100000 x 100000 would overflow a 32-bit int before it
  // could be compared.
  if (static_cast<long long>(info.width) * info.height > bmp::MAX_PIXELS)
    return refusedread("Bitmaps above 16 million pixels are not supported", INVALID_FORMAT_ERROR, why);
  // As an unsigned number a negative count becomes huge (-1 is 4294967295), so this one comparison
  // refuses both ends and keeps readpalette() inside its 256-entry array.
  if (static_cast<std::uint32_t>(info.colorsused) > bmp::PALETTE_ENTRIES)
    return refusedread("Bitmap palette has more than 256 colors", INVALID_FORMAT_ERROR, why);
  return NO_ERROR;
}

int readheaders(binreader& in, picturefile& picture, const char*& why) {
  readfileheader(in, picture.fileheader);
  // The size field alone tells the two header variants apart, so it is read and checked for
  // failure before either layout is chosen.
  picture.info.size = in.s32();
  if (in.failed()) return refusedread("Error reading file", FILE_READ_ERROR, why);
  if (picture.info.size == bmp::INFO_SIZE) {
    readinfo(in, picture.info);
    // A count of zero stands for the full table of 256 colours.
    picture.colorcount = picture.info.colorsused ? picture.info.colorsused : bmp::PALETTE_ENTRIES;
    picture.entrysize = PALETTE_ENTRY_SIZE;
  } else if (picture.info.size == bmp::OLD_INFO_SIZE) {
    readoldinfo(in, picture.info);
    picture.colorcount = bmp::PALETTE_ENTRIES;
    picture.entrysize = OLD_PALETTE_ENTRY_SIZE;
  } else {
    return refusedread("Error: unrecognized bitmap type", INVALID_FORMAT_ERROR, why);
  }
  // Asked before checkinfo(), because a header cut short leaves zeros behind and would otherwise
  // be reported as a wrong bit depth.
  if (in.failed()) return refusedread("Error reading file", FILE_READ_ERROR, why);
  return checkinfo(picture.info, why);
}

// 8-bit intensities (0..255) become VGA intensities (0..63).
int readpalette(binreader& in, picturefile& picture, const char*& why) {
  for (int i = 0; i < picture.colorcount; ++i) {
    const std::uint8_t blue = in.u8();
    const std::uint8_t green = in.u8();
    const std::uint8_t red = in.u8();
    // The fourth byte is read only to move on to the next entry.
    if (picture.entrysize == PALETTE_ENTRY_SIZE) in.u8();
    // Dividing by 4 maps 255 to 63 and 3 to 0. The file gives blue first, the colour takes red
    // first.
    picture.palette[i] = rgbcolor{static_cast<unsigned char>(red / 4), static_cast<unsigned char>(green / 4),
                                  static_cast<unsigned char>(blue / 4)};
  }
  if (in.failed()) return refusedread("Error reading bitmap palette", FILE_READ_ERROR, why);
  return NO_ERROR;
}

// Measures by seeking to the end and then puts the position back, so the caller's place in the
// file is kept. A failed seek gives -1.
long filesize(std::FILE* file) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  return std::fseek(file, here, SEEK_SET) == 0 ? size : -1;
}

// The rows begin at the header's offset when it points past the colour
// table and into the file, otherwise right after the colour table.
long pixelstart(std::FILE* file, const picturefile& picture) {
  // Counted from the start of the file: 14 + 40 + 256 * 4 = 1078 for a full table after the newer
  // header, 14 + 12 + 256 * 3 = 794 after the older one.
  const long tableend =
      bmp::FILEHEADER_SIZE + picture.info.size + static_cast<long>(picture.colorcount) * picture.entrysize;
  const long offset = picture.fileheader.offset;
  // If the size cannot be found, -1 makes the second test false and the rows are taken from the
  // end of the table.
  return offset >= tableend && offset < filesize(file) ? offset : tableend;
}

// Rows are stored bottom row first, each padded to a multiple of 4 bytes.
// The last row need not carry its padding.
int readrows(std::FILE* file, picturefile& picture, const char*& why) {
  const long width = picture.info.width;
  const long height = picture.info.height;
  // Rounds up to the next multiple of 4: a width of 5 gives 8 / 4 * 4 = 8, a width of 8 gives 11 /
  // 4 * 4 = 8.
  const long stride = (width + ROW_ALIGNMENT - 1) / ROW_ALIGNMENT * ROW_ALIGNMENT;
  const long start = pixelstart(file, picture);
  // Must stay a per-field reader: one that reads ahead would go on handing out buffered bytes
  // after the seeks below.
  binreader in(file);
  for (long row = 0; row < height; ++row) {
    // Turns the picture the right way up. With a height of 3, file row 0 lands at 2 * width and
    // file row 2 at 0.
    unsigned char* destination = picture.bitmap.get() + (height - 1 - row) * width;
    // Seeking to the start of the row steps over the padding of the one before, so only width
    // bytes are read and they fill the destination without gaps.
    if (std::fseek(file, start + row * stride, SEEK_SET) != 0 ||
        !in.bytes(destination, static_cast<std::size_t>(width)))
      return refusedread("Error reading bitmap", FILE_READ_ERROR, why);
  }
  return NO_ERROR;
}

}  // namespace

bmp::bmp() {
  setdefault_mask("*.BMP");
  setfile_type_string("Bitmap");
}

outcome bmp::create() { return outcome::success(); }

outcome bmp::save(const char* path) {
  return outcome::failure(GENERIC_ERROR, path, "Bitmaps cannot be saved");
}

outcome bmp::load(const char* path) {
  file_handle file(dos::fopen(path, "rb"));
  if (!file) return outcome::failure(FILE_OPEN_ERROR, path, "Error opening file");
  outcome result = read(file.get());
  // read() knows no path, so its failures get theirs here.
  if (!result.ok()) result.file.setpath(path);
  return result;
}

outcome bmp::read(std::FILE* file) {
  binreader in(file);
  picturefile picture;
  const char* why = "";
  int result = readheaders(in, picture, why);
  if (result == NO_ERROR) result = readpalette(in, picture, why);
  if (result != NO_ERROR) return outcome::failure(result, nullptr, why);
  const long pixels = static_cast<long>(picture.info.width) * picture.info.height;
  // The nothrow form turns a lack of memory into an outcome instead of an exception. The array
  // starts uninitialised; readrows() fills all of it or the load fails.
  picture.bitmap.reset(new (std::nothrow) unsigned char[pixels]);
  if (!picture.bitmap) return outcome::failure(MEMORY_ERROR, nullptr, "Error allocating memory for bitmap");
  result = readrows(file, picture, why);
  if (result != NO_ERROR) return outcome::failure(result, nullptr, why);
  // Nothing from here on can fail, so header, palette and pixels always belong to the same
  // picture.
  fileheader = picture.fileheader;
  info = picture.info;
  for (int i = 0; i < PALETTE_ENTRIES; ++i) palette[i] = picture.palette[i];
  // Frees the previous pixels; a pointer taken from getbitmap() before this is no longer valid.
  bitmap = std::move(picture.bitmap);
  return outcome::success();
}

rgbcolor bmp::getpalette(int i) const {
  if (i < 0 || i >= PALETTE_ENTRIES) return rgbcolor{};
  return palette[i];
}

// The caller provides room for 768 bytes; entry 2, for example, fills bytes 6, 7 and 8.
void bmp::getregisters(unsigned char* registers) const {
  for (int i = 0; i < PALETTE_ENTRIES; ++i) {
    registers[3 * i] = palette[i].red;
    registers[3 * i + 1] = palette[i].green;
    registers[3 * i + 2] = palette[i].blue;
  }
}
