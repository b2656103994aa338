// 8-bit BMP pictures, read only: the way pictures from paint programs come
// into the editor (block pictures, font glyphs, palette colours). The
// full-screen viewer is in editors/files/bmpview.h.
#ifndef FILES_BMP_H
#define FILES_BMP_H

#include <cstdint>
#include <memory>

#include "model/files/fileio.h"
#include "model/files/rgbcolor.h"

// The first 14 bytes of a BMP file.
struct bmpfileheader {
  char type1 = 0;
  char type2 = 0;
  std::int32_t size = 0;
  std::int16_t reserved1 = 0;
  std::int16_t reserved2 = 0;
  std::int32_t offset = 0;  // where the pixel rows begin
};

// The picture header after it: 40 bytes, or 12 in the older variant,
// which gives only the size, width, height, planes and bit count.
struct bmpinfo {
  std::int32_t size = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int16_t planes = 0;
  std::int16_t bitcount = 0;
  std::int32_t compression = 0;
  std::int32_t sizeimage = 0;
  std::int32_t xPelsPerMeter = 0;
  std::int32_t yPelsPerMeter = 0;
  std::int32_t colorsused = 0;
  std::int32_t colorsimportant = 0;
};

class bmp : public io_file {
 public:
  static constexpr int FILEHEADER_SIZE = 14;
  static constexpr int INFO_SIZE = 40;
  static constexpr int OLD_INFO_SIZE = 12;
  static constexpr int PALETTE_ENTRIES = 256;
  static constexpr long MAX_PIXELS = 16000000;

  bmp();

  // Changes nothing: a picture cannot be made here.
  outcome create() override;
  // Refuses: pictures are only read.
  outcome save(const char* path) override;
  outcome load(const char* path) override;
  // The same from a file already open at its start, wherever it is; the
  // outcome names no file.
  outcome read(std::FILE* file);

  int getwidth() const { return info.width; }
  int getheight() const { return info.height; }
  // width x height palette indices, top row first; null until a picture
  // is loaded.
  const unsigned char* getbitmap() const { return bitmap.get(); }
  // Entry i of the picture's colours in VGA intensities; entries the file
  // does not give are black, and so is any i outside the 256.
  rgbcolor getpalette(int i) const;
  const bmpfileheader& getfileheader() const { return fileheader; }
  const bmpinfo& getinfo() const { return info; }

  // The picture's 256 colours as the colour registers take them: red,
  // green and blue of each, 768 bytes.
  void getregisters(unsigned char* registers) const;

 private:
  bmpfileheader fileheader;
  bmpinfo info;
  std::unique_ptr<unsigned char[]> bitmap;
  rgbcolor palette[PALETTE_ENTRIES] = {};
};

#endif
