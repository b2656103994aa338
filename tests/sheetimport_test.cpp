// Sheets of blocks read back into a tile set: PNG files read and written
// as indexed pictures, colours matched to registers, and the tiles that
// become blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "model/export/picture.h"
#include "model/export/sheetimport.h"
#include "platform/machine.h"
#include "platform/png_reader.h"
#include "platform/png_writer.h"
#include "support/files.h"
#include "support/harness.h"

namespace {

using testing_support::bytes;

struct closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using temporary = std::unique_ptr<std::FILE, closer>;

temporary file_of(const std::string& content) {
  temporary file(std::tmpfile());
  std::fwrite(content.data(), 1, content.size(), file.get());
  std::rewind(file.get());
  return file;
}

constexpr int SIDE = 16384;
constexpr long PIXELS = 16000000;

TEST(png_files_test, an_indexed_picture_comes_back_with_its_registers_and_all_256_colours) {
  const int width = 5;
  const int height = 3;
  std::uint8_t pixels[width * height];
  std::uint8_t palette[3 * 256];
  for (int k = 0; k < width * height; ++k) pixels[k] = static_cast<std::uint8_t>(k * 17);
  for (int k = 0; k < 3 * 256; ++k) palette[k] = static_cast<std::uint8_t>(255 - k % 251);
  const temporary file = file_of(pc::encode_png_indexed(width, height, pixels, palette));
  pc::png_picture read;
  ASSERT_EQ(pc::read_png(file.get(), SIDE, PIXELS, read), "");
  EXPECT_TRUE(read.indexed);
  EXPECT_EQ(read.width, width);
  EXPECT_EQ(read.height, height);
  EXPECT_EQ(read.samples, std::vector<std::uint8_t>(pixels, pixels + width * height));
  EXPECT_EQ(read.palette_size, 256);
  EXPECT_EQ(std::memcmp(read.palette, palette, sizeof palette), 0);
}

// Pictures drawn a band at a time come back whole whatever their shape:
// parts compressed apart (pictures of more than a megabyte), each with the
// bytes before it as its dictionary, bands of one row, a last band
// shorter than the others, one column. The pixels repeat along rows and
// down them every few rows (within the 32 KiB a part's dictionary holds)
// and differ by position, so that a wrong dictionary, row above or band
// order shows.
TEST(png_files_test, a_picture_drawn_in_bands_comes_back_pixel_for_pixel) {
  struct shape {
    int width, height, band_rows;
  } shapes[] = {{3000, 1200, 20}, {6120, 700, 160}, {4096, 600, 1}, {1, 97, 20}, {37, 45, 7}, {500, 1, 20}};
  std::uint8_t palette[3 * 256];
  for (int k = 0; k < 3 * 256; ++k) palette[k] = static_cast<std::uint8_t>(k * 7);
  for (const shape& c : shapes) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(c.width) * c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        pixels[static_cast<std::size_t>(y) * c.width + x] =
            static_cast<std::uint8_t>((x % 24) * 3 + (y % 4) * 11 + (x / 24 + y / 20) % 5 + y / 300);
    pc::indexed_bands bands;
    bands.width = c.width;
    bands.height = c.height;
    bands.band_rows = c.band_rows;
    bands.palette = palette;
    bands.draw_band = [&](int band, std::uint8_t* out) {
      const int first = band * c.band_rows;
      const int rows = std::min(c.band_rows, c.height - first);
      ASSERT_GT(rows, 0) << "band " << band << " is past the picture";
      std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(first) * c.width,
                  static_cast<std::size_t>(rows) * c.width, out);
    };
    const temporary file = file_of(pc::encode_png_indexed(bands));
    pc::png_picture read;
    ASSERT_EQ(pc::read_png(file.get(), SIDE, PIXELS, read), "") << c.width << " x " << c.height;
    EXPECT_EQ(read.width, c.width);
    EXPECT_EQ(read.height, c.height);
    EXPECT_TRUE(read.samples == pixels) << c.width << " x " << c.height << " in bands of " << c.band_rows;
    EXPECT_EQ(std::memcmp(read.palette, palette, sizeof palette), 0);
  }
}

TEST(png_files_test, a_picture_of_colours_reads_as_opaque_rgba) {
  testing_support::world_folder folder;
  const std::uint32_t argb[2] = {0xff102030, 0x00fedcba};  // the RGB writer drops alpha
  const std::string path = (folder / "rgb.png").string();
  ASSERT_TRUE(pc::write_png_argb(path, 2, 1, argb));
  const temporary file(std::fopen(path.c_str(), "rb"));
  pc::png_picture read;
  ASSERT_EQ(pc::read_png(file.get(), SIDE, PIXELS, read), "");
  EXPECT_FALSE(read.indexed);
  EXPECT_EQ(read.samples, (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 255, 0xfe, 0xdc, 0xba, 255}));
}

// A PNG signature and IHDR chunk with its CRC, and the head of an IDAT
// chunk: all a reader sees before the pixels.
std::string png_header(std::uint32_t width, std::uint32_t height, int depth, int colour_type) {
  std::string chunk = "IHDR";
  for (std::uint32_t v : {width, height})
    for (int shift : {24, 16, 8, 0}) chunk += static_cast<char>(v >> shift);
  chunk += {static_cast<char>(depth), static_cast<char>(colour_type), 0, 0, 0};
  std::uint32_t crc = 0xffffffff;
  for (unsigned char c : chunk) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xedb88320 : crc >> 1;
  }
  crc ^= 0xffffffff;
  std::string out("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12);
  out += chunk;
  for (int shift : {24, 16, 8, 0}) out += static_cast<char>(crc >> shift);
  return out + std::string("\0\0\0\0IDAT", 8);
}

TEST(png_files_test, headers_are_refused_before_anything_is_allocated_for_them) {
  const struct {
    std::string bytes;
    const char* why;
  } cases[] = {
      {png_header(100000, 100000, 8, 2),
       "is 100000 x 100000 pixels, more than 16384 a side or 16000000 in all"},
      {png_header(16385, 1, 8, 2), "is 16385 x 1 pixels, more than 16384 a side or 16000000 in all"},
      {png_header(5000, 5000, 8, 6), "is 5000 x 5000 pixels, more than 16384 a side or 16000000 in all"},
      {png_header(10, 10, 16, 2), "has 16 bits a sample; only 8 or fewer are read"},
      {png_header(10, 10, 8, 3).substr(0, 20), "is no PNG that can be read"},  // cut short
      {png_header(10, 10, 8, 3), "is no PNG that can be read"},                // no palette, no pixels
      {png_header(10, 10, 8, 2).replace(20, 1, "\x0b"), "is no PNG that can be read"},  // a wrong CRC
  };
  for (const auto& c : cases) {
    const temporary file = file_of(c.bytes);
    pc::png_picture read;
    const std::string why = pc::read_png(file.get(), SIDE, PIXELS, read);
    EXPECT_EQ(why.substr(0, std::strlen(c.why)), c.why) << why;
    EXPECT_TRUE(read.samples.empty());
  }
}

TEST(sheet_area_test, a_sheet_is_whole_tiles_and_as_wide_as_the_columns_asked_for) {
  const struct {
    int width, height, asked;
    int columns, rows;
    const char* why;
  } cases[] = {
      {240, 160, 0, 10, 8, ""},
      {24, 20, 0, 1, 1, ""},
      {250, 160, 4, 4, 8, ""},  // the columns asked for, the rest of the width not read
      {240, 160, 10, 10, 8, ""},
      {250, 160, 0, 0, 0,
       "is 250 x 160 pixels, no whole number of 24 x 20 tiles: crop or pad it to whole tiles"},
      {240, 150, 0, 0, 0,
       "is 240 x 150 pixels, no whole number of 24 x 20 tiles: crop or pad it to whole tiles"},
      {20, 20, 0, 0, 0, "is 20 x 20 pixels, no whole number of 24 x 20 tiles: crop or pad it to whole tiles"},
      {20, 20, 1, 0, 0, "is 20 x 20 pixels, no whole number of 24 x 20 tiles: crop or pad it to whole tiles"},
      {240, 160, 11, 0, 0, "is 10 tiles wide, fewer than the 11 columns asked for: ask for 10 or fewer"},
  };
  for (const auto& c : cases) {
    sheet_area area;
    EXPECT_EQ(sheet_area_of(c.width, c.height, c.asked, area), c.why) << c.width << " x " << c.height;
    EXPECT_EQ(area.columns, c.columns) << c.width;
    EXPECT_EQ(area.rows, c.rows) << c.width;
  }
}

class sheet_registers_test : public testing_support::machine_test {
 protected:
  // A palette of four registers from 64: the VGA colour of register 1,
  // twice one colour of their own, then the VGA colour of register 2.
  void SetUp() override {
    machine_test::SetUp();
    const std::uint8_t* vga = pc::default_vga_palette();
    const bytes colours = {vga[3], vga[4], vga[5], 10, 20, 30, 10, 20, 30, vga[6], vga[7], vga[8]};
    testing_support::write_bytes(world / "P.HWV", testing_support::palettefile("PFF", 1, 64, 4, colours));
    ASSERT_EQ(palette.load("P.HWV").code, NO_ERROR);
    colours8 = registers_of(&palette);
  }
  // r, g, b, a of register k's colour.
  void put(std::vector<std::uint8_t>& rgba, int pixel, int k, int alpha = 255) const {
    std::memcpy(&rgba[4 * pixel], colours8.rgb + 3 * k, 3);
    rgba[4 * pixel + 3] = static_cast<std::uint8_t>(alpha);
  }
  testing_support::world_folder world;
  hueweave palette;
  rgb_registers colours8;
};

TEST_F(sheet_registers_test, a_shared_colour_is_the_palettes_register_and_then_the_lowest) {
  const sheet_area area{1, 1};
  std::vector<std::uint8_t> rgba(4 * TWVBITMAPSIZE);
  for (int p = 0; p < TWVBITMAPSIZE; ++p) put(rgba, p, 0);  // black: registers 0, 16, 248 ...
  put(rgba, 1, 1);                                          // register 1's colour is also register 64's
  put(rgba, 2, 66);                                         // 65 and 66 are one colour
  put(rgba, 3, 200);                                        // a VGA colour of its own
  put(rgba, 4, 67);                                         // the run's last is register 2's colour
  indexed_picture sheet;
  ASSERT_EQ(sheet_registers(rgba.data(), 4, TWVBLOCKWIDTH, area, &palette, "P.HWV", sheet), "");
  EXPECT_EQ(sheet.pixels[0], 0);
  EXPECT_EQ(sheet.pixels[1], 64);
  EXPECT_EQ(sheet.pixels[2], 65);
  EXPECT_EQ(sheet.pixels[3], 200);
  EXPECT_EQ(sheet.pixels[4], 67);
  EXPECT_EQ(std::memcmp(sheet.colours.rgb, colours8.rgb, sizeof colours8.rgb), 0);
  put(rgba, 2, 0);  // not a VGA colour
  ASSERT_EQ(sheet_registers(rgba.data(), 4, TWVBLOCKWIDTH, area, nullptr, "the VGA colours", sheet), "");
  EXPECT_EQ(sheet.pixels[1], 1) << "without a palette the VGA registers alone";
}

TEST_F(sheet_registers_test, registers_are_taken_as_they_are_from_the_columns_read) {
  const int width = 2 * TWVBLOCKWIDTH + 5;  // two tiles and a margin
  std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * TWVBLOCKHEIGHT);
  for (std::size_t k = 0; k < samples.size(); ++k) samples[k] = static_cast<std::uint8_t>(k % width);
  indexed_picture sheet;
  ASSERT_EQ(sheet_registers(samples.data(), 1, width, sheet_area{2, 1}, &palette, "P.HWV", sheet), "");
  ASSERT_EQ(sheet.width, 2 * TWVBLOCKWIDTH);
  EXPECT_EQ(sheet.pixels[2 * TWVBLOCKWIDTH + 47], 47) << "row 2, the last pixel read";
}

TEST_F(sheet_registers_test, the_first_pixel_no_register_shows_is_named) {
  const int width = 2 * TWVBLOCKWIDTH;
  const struct {
    int pixel;  // y * width + x
    const std::uint8_t rgba[4];
    const char* why;
  } cases[] = {
      {3 * width + 30,
       {1, 2, 3, 255},
       "pixel (30, 3) is #010203, which no register shows with P.HWV: paint it in one of the palette's "
       "colours, or name its palette with --palette"},
      {width - 1, {10, 20, 30, 254}, "pixel (47, 0) is not opaque (alpha 254): make it opaque"},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> rgba(4 * width * TWVBLOCKHEIGHT);
    for (int p = 0; p < width * TWVBLOCKHEIGHT; ++p) put(rgba, p, 65);
    std::memcpy(&rgba[4 * c.pixel], c.rgba, 4);
    std::memcpy(&rgba[4 * (c.pixel + width + 1)], c.rgba, 4);  // a later one is not named
    indexed_picture sheet;
    EXPECT_EQ(sheet_registers(rgba.data(), 4, width, sheet_area{2, 1}, &palette, "P.HWV", sheet), c.why);
    EXPECT_TRUE(sheet.pixels.empty());
  }
}

class import_sheet_test : public testing_support::machine_test {
 protected:
  // count blocks, each pixel of its own, with attributes of their own.
  static void fill(tileweave& set, int count, int seed) {
    ASSERT_EQ(set.resizeblocks(count), NO_ERROR);
    for (int n = 0; n < count; ++n) {
      tileweaveblock& b = set.getblocks()[n];
      b = testing_support::sampleblock(n + seed);
      for (int p = 0; p < TWVBITMAPSIZE; ++p)
        b.bitmap[p] = static_cast<std::uint8_t>(1 + (n * 7 + p + seed) % 255);
    }
  }
  static bytes attributes(const tileweaveblock& b) {
    bytes all = testing_support::encode(b);
    return bytes(all.begin(), all.end() - TWVBITMAPSIZE);
  }
  const rgb_registers colours = registers_of(nullptr);
};

TEST_F(import_sheet_test, a_sheet_of_the_set_changes_nothing_and_one_changed_pixel_one_block) {
  tileweave set;
  fill(set, 7, 0);  // four to a row: the last row has a padding cell
  const bytes before = testing_support::blockbytes(set);
  indexed_picture sheet = tileset_sheet(set, colours, 4);
  sheet_outcome outcome;
  ASSERT_EQ(import_sheet(sheet, set, outcome), "");
  EXPECT_EQ(testing_support::blockbytes(set), before);
  EXPECT_EQ(outcome.tiles, 7);
  EXPECT_EQ(outcome.changed, 0);
  sheet.pixels[(TWVBLOCKHEIGHT + 19) * sheet.width + 2 * TWVBLOCKWIDTH + 23] = 0;  // block 6, bottom right
  ASSERT_EQ(import_sheet(sheet, set, outcome), "");
  EXPECT_EQ(outcome.changed, 1);
  EXPECT_EQ(set.getblocks()[6].bitmap[TWVBITMAPSIZE - 1], 0);
  EXPECT_EQ(attributes(set.getblocks()[6]), attributes(testing_support::sampleblock(6)));
}

TEST_F(import_sheet_test, tiles_past_the_set_grow_it_and_blocks_past_the_sheet_stay) {
  const struct {
    int blocks;        // in the set
    int sheet_blocks;  // drawn on the sheet
    int blank_last;    // of them, the last ones in register 0 (16: in another black register)
    int tiles;
  } cases[] = {
      {5, 7, 0, 7},  // grows by two
      {5, 7, 2, 5},  // blank tiles past the set are padding
      {5, 7, 1, 6},  // up to the last that shows something
      {7, 7, 1, 7},  // a blank tile inside the set is a picture
      {7, 3, 0, 3},  // blocks 3 to 6 stay
      {2, 255, 0, 255},
  };
  for (const auto& c : cases) {
    tileweave set;
    tileweave drawn;
    fill(set, c.blocks, 0);
    fill(drawn, c.sheet_blocks, 100);
    for (int n = c.sheet_blocks - c.blank_last; n < c.sheet_blocks; ++n)
      std::memset(drawn.getblocks()[n].bitmap, n % 2 ? 16 : 0, TWVBITMAPSIZE);
    const bytes kept = testing_support::blockbytes(set);
    sheet_outcome outcome;
    ASSERT_EQ(import_sheet(tileset_sheet(drawn, colours, 4), set, outcome), "") << c.blocks;
    EXPECT_EQ(outcome.before, c.blocks);
    ASSERT_EQ(outcome.tiles, c.tiles) << c.blocks << " " << c.sheet_blocks;
    const int blocks = std::max(c.blocks, c.tiles);
    ASSERT_EQ(set.getnumofblocks(), blocks);
    for (int n = 0; n < blocks; ++n) {
      const tileweaveblock& b = set.getblocks()[n];
      const bytes was = n < c.blocks
                            ? bytes(kept.begin() + n * TWVBLOCKSIZE, kept.begin() + (n + 1) * TWVBLOCKSIZE)
                            : bytes(TWVBLOCKSIZE, 0);
      EXPECT_EQ(attributes(b), bytes(was.begin(), was.end() - TWVBITMAPSIZE)) << "block " << n;
      const std::uint8_t* picture =
          n < c.tiles ? drawn.getblocks()[n].bitmap : &was[TWVBLOCKSIZE - TWVBITMAPSIZE];
      EXPECT_EQ(std::memcmp(b.bitmap, picture, TWVBITMAPSIZE), 0) << "block " << n;
    }
  }
}

TEST_F(import_sheet_test, more_tiles_than_a_set_can_hold_change_nothing) {
  tileweave set;
  fill(set, 3, 0);
  const bytes before = testing_support::blockbytes(set);
  indexed_picture sheet;
  sheet.width = 16 * TWVBLOCKWIDTH;
  sheet.height = 16 * TWVBLOCKHEIGHT;
  sheet.colours = colours;
  sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * sheet.height, 0);
  sheet.pixels.back() = 1;  // tile 255 shows something
  sheet_outcome outcome;
  EXPECT_EQ(
      import_sheet(sheet, set, outcome),
      "holds 256 tiles, more than the 255 blocks a tile set can have: split the sheet in two tile sets");
  EXPECT_EQ(testing_support::blockbytes(set), before);
}

}  // namespace
