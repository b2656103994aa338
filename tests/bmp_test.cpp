/*
 * Checks how 8-bit BMP pictures are read, refused and shown, and how the viewer started from the
 * file browser behaves. One builder writes the file and also states the pixels and colours that
 * must come out of it, so a test changes a few fields and compares both sides. Tests put such a
 * file in the world folder, load it by its bare name, and then look at the picture, the machine's
 * screen or its colour registers. The viewer tests queue their clicks and keys first and then call
 * viewbmp, which uses them up while it runs; what was on the screen in between is copied by
 * callbacks in that queue.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editors/files/bmpview.h"
#include "gui/toolkit.h"
#include "model/files/bmp.h"
#include "platform/keys.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"

namespace {

using testing_support::errorbox;
using testing_support::font_glyphs;
using testing_support::machine_test;
using testing_support::world_folder;
using testing_support::write_bytes;

// A BMP written field by field, so that a test can give any field any
// value. Pixels follow a pattern in which every row and column differs.
struct bmpbuilder {
  int width = 24;
  int height = 20;
  int bitcount = 8;
  int compression = 0;
  int infosize = 40;       // 12 writes the older header
  int colorsused = 0;      // as the header says
  int tableentries = 256;  // as many are written
  bool padrows = false;
  int gap = 0;                                      // filler bytes between the colour table and the rows
  long offset = -1;                                 // -1: where the rows really begin
  long cutafter = -1;                               // the file ends after this many bytes
  std::vector<std::array<std::uint8_t, 3>> colors;  // blue, green, red

  // The three components of an entry run differently, so a reader that swaps them is caught: entry
  // 100 is blue 100, green 155 and red 188, which is 700 cut to a byte.
  bmpbuilder() {
    for (int i = 0; i < 256; ++i)
      colors.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                        static_cast<std::uint8_t>(i * 7)});
  }
  // The sum wraps at 256: pixel(23, 19) is 69 + 209 = 278, stored as 22. Static, so the display
  // test can ask for a value without a builder.
  static unsigned char pixel(int x, int y) { return static_cast<unsigned char>(x * 3 + y * 11); }
  // Padding brings a row to a multiple of four bytes: width 5 takes 8. The default width of 24 is
  // a multiple already, so only cases with another width really test padding.
  int stride() const { return padrows ? (width + 3) / 4 * 4 : width; }
  // Header values that no picture can have must still give a file: width 0, height -20 or 5000 x
  // 3201 write a header and a table but no rows. The product is taken in long long so that large
  // fields do not overflow an int.
  bool writesrows() const {
    return width > 0 && height > 0 && static_cast<long long>(width) * height <= 1000000;
  }

  // The parts follow in file order: 14 bytes of file header, the picture header, the colour table,
  // the gap, the rows. The size fields of the file and of the picture stay 0, so a reader that
  // relied on them would fail these tests.
  std::vector<unsigned char> bytes() const {
    std::vector<unsigned char> out;
    const auto u8 = [&](unsigned value) { out.push_back(static_cast<unsigned char>(value)); };
    const auto u16 = [&](unsigned value) { u8(value & 0xFF), u8(value >> 8 & 0xFF); };
    const auto u32 = [&](std::uint32_t value) { u16(value & 0xFFFF), u16(value >> 16); };
    // The older header goes with colour entries of three bytes; the newer one has a fourth,
    // written as 0.
    const int entrysize = infosize == 12 ? 3 : 4;
    // With the defaults the rows begin at 14 + 40 + 1024 = 1078; with the older header at 14 + 12
    // + 768 = 794.
    const long rowstart = 14 + infosize + tableentries * entrysize + gap;
    u8('B'), u8('M'), u32(0), u16(0), u16(0);
    u32(static_cast<std::uint32_t>(offset < 0 ? rowstart : offset));
    u32(static_cast<std::uint32_t>(infosize));
    if (infosize == 12) {
      u16(static_cast<unsigned>(width)), u16(static_cast<unsigned>(height)), u16(1), u16(bitcount);
    } else {
      // A size other than 12 writes these 40 bytes of fields, whatever infosize claims. The casts
      // keep the bits of negative values: height -20 goes out as 0xFFFFFFEC, which in this format
      // marks rows stored top-down.
      u32(static_cast<std::uint32_t>(width)), u32(static_cast<std::uint32_t>(height));
      u16(1), u16(bitcount), u32(static_cast<std::uint32_t>(compression));
      u32(0), u32(2835), u32(2835), u32(static_cast<std::uint32_t>(colorsused)), u32(0);
    }
    for (int i = 0; i < tableentries; ++i) {
      // The index is not checked, so tableentries must stay within the size of colors. The case of
      // 257 colours therefore raises only colorsused, the number in the header.
      for (std::uint8_t component : colors[i]) u8(component);
      if (entrysize == 4) u8(0);
    }
    // Filler is 0xEE rather than 0, here and in the padding, so rows read from the wrong place do
    // not pass for blank ones.
    out.resize(out.size() + gap, 0xEE);
    // The bottom row goes first, the usual order of a BMP.
    if (writesrows())
      for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < stride(); ++x) u8(x < width ? pixel(x, y) : 0xEE);
    // The cut comes last because cutafter counts from the start of the finished file. It must not
    // exceed the full length, or resize would add zero bytes instead of cutting.
    if (cutafter >= 0) out.resize(cutafter);
    return out;
  }

  // What getbitmap must hold after a load: width * height bytes without padding, the first row at
  // the top.
  std::vector<unsigned char> top_row_first() const {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels.push_back(pixel(x, y));
    return pixels;
  }
  // Entry i as the reader gives it, in VGA intensities.
  std::array<unsigned char, 3> vga(int i) const {
    // Entries the file does not hold must read as black. With 16 written, entry 16 is expected as
    // 0, 0, 0 although colors[16] has a value.
    if (i >= tableentries) return {0, 0, 0};
    // Dividing by four takes 0 to 255 down to 0 to 63, and the order turns from blue, green, red
    // to red, green, blue.
    return {static_cast<unsigned char>(colors[i][2] / 4), static_cast<unsigned char>(colors[i][1] / 4),
            static_cast<unsigned char>(colors[i][0] / 4)};
  }
};

std::array<unsigned char, 3> entry(const bmp& picture, int i) {
  const rgbcolor c = picture.getpalette(i);
  return {c.red, c.green, c.blue};
}

// A picture without a bitmap gives an empty vector, so a comparison fails plainly instead of
// reading through a null pointer.
std::vector<unsigned char> pixelsof(const bmp& picture) {
  const unsigned char* p = picture.getbitmap();
  if (!p) return {};
  return {p, p + static_cast<std::size_t>(picture.getwidth()) * picture.getheight()};
}

class bmp_test : public machine_test {
 protected:
  // Loops over cases write the same name again and again and count on the newest bytes replacing
  // the old ones.
  void put(const std::string& name, const bmpbuilder& b) { write_bytes(world / name, b.bytes()); }
  world_folder world;
};

TEST_F(bmp_test, reads_the_rows_bottom_up_into_a_picture_top_row_first) {
  bmpbuilder b;
  put("BLOCK.BMP", b);
  const std::vector<unsigned char> file = b.bytes();
  bmp picture;
  ASSERT_EQ(picture.load("BLOCK.BMP").code, NO_ERROR);
  EXPECT_EQ(picture.getwidth(), 24);
  EXPECT_EQ(picture.getheight(), 20);
  ASSERT_EQ(pixelsof(picture).size(), 480u);
  // Byte 1078 + 19 * 24 = 1534 starts the twentieth row in the file, which is row 0 of the
  // picture.
  EXPECT_EQ(picture.getbitmap()[0], file[14 + 40 + 1024 + 19 * 24]) << "first pixel of the last file row";
  EXPECT_EQ(pixelsof(picture), b.top_row_first());
  for (int i : {0, 1, 128, 255}) EXPECT_EQ(entry(picture, i), b.vga(i)) << "entry " << i;
}

TEST_F(bmp_test, colours_become_vga_intensities) {
  bmpbuilder b;
  // The values sit on the edges of the division: 255 gives 63 and 128 gives 32, while 3 falls to
  // 0, 4 gives 1 and 252 is the lowest value that gives 63.
  b.colors[7] = {255, 128, 0};  // blue, green, red
  b.colors[8] = {3, 4, 252};
  put("COLORS.BMP", b);
  bmp picture;
  ASSERT_EQ(picture.load("COLORS.BMP").code, NO_ERROR);
  EXPECT_EQ(entry(picture, 7), (std::array<unsigned char, 3>{0, 32, 63}));
  EXPECT_EQ(entry(picture, 8), (std::array<unsigned char, 3>{63, 1, 0}));
}

// Every layout here holds the same picture; a reader that takes the wrong
// colour count, ignores the padding or the offset, or misreads the older
// header gets other pixels.
TEST_F(bmp_test, reads_the_same_picture_from_every_layout) {
  struct layout_case {
    const char* name;
    std::function<void(bmpbuilder&)> make;
  } cases[] = {
      {"256 colours, rows right after the table", [](bmpbuilder&) {}},
      {"16 colours", [](bmpbuilder& b) { b.colorsused = b.tableentries = 16; }},
      {"older 12-byte header", [](bmpbuilder& b) { b.infosize = 12; }},
      {"width 5, padded rows, a gap before them",
       [](bmpbuilder& b) { b.width = 5, b.height = 3, b.padrows = true, b.gap = 6; }},
      {"offset 0 is no place for rows: right after the table",
       [](bmpbuilder& b) { b.width = 5, b.padrows = true, b.offset = 0; }},
      {"offset past the end of the file: right after the table", [](bmpbuilder& b) { b.offset = 1 << 20; }},
      {"last row without its padding",
       [](bmpbuilder& b) {
         b.width = 5, b.height = 2, b.padrows = true;
         // bytes() runs here while cutafter is still -1, so it measures the whole file. Width 5
         // has three bytes of padding per row, so the cut removes those of the last row and no
         // pixel.
         b.cutafter = static_cast<long>(b.bytes().size()) - 3;
       }},
  };
  for (const layout_case& c : cases) {
    bmpbuilder b;
    c.make(b);
    put("LAYOUT.BMP", b);
    bmp picture;
    ASSERT_EQ(picture.load("LAYOUT.BMP").code, NO_ERROR) << c.name;
    EXPECT_EQ(picture.getwidth(), b.width) << c.name;
    EXPECT_EQ(picture.getheight(), b.height) << c.name;
    EXPECT_EQ(pixelsof(picture), b.top_row_first()) << c.name;
    // Entries 15 and 16 lie on either side of a 16-colour table: 15 must come from the file as 26,
    // 60, 3, and 16 must be black.
    for (int i : {0, 15, 16, 255}) EXPECT_EQ(entry(picture, i), b.vga(i)) << c.name << ", entry " << i;
  }
  EXPECT_EQ(machine.output(), "");
}

TEST_F(bmp_test, refuses_what_it_cannot_read_and_keeps_the_previous_picture) {
  // The cuts end inside the part they name: 10 is within the 14 bytes of the file header, 30
  // within the 54 up to the table, 22 within the 26 of the older layout, and 479 bytes of rows are
  // one short of 24 x 20. The size limit is passed narrowly, with 5000 x 3201 = 16,005,000 pixels.
  struct refusal_case {
    const char* name;
    std::function<void(bmpbuilder&)> make;
    const char* message;
    int result;
  } cases[] = {
      {"4 bits per pixel", [](bmpbuilder& b) { b.bitcount = 4; }, "Only 8 bits/pixel supported",
       INVALID_FORMAT_ERROR},
      {"4 bits, older header", [](bmpbuilder& b) { b.bitcount = 4, b.infosize = 12; },
       "Only 8 bits/pixel supported", INVALID_FORMAT_ERROR},
      {"header of 64 bytes", [](bmpbuilder& b) { b.infosize = 64; }, "Error: unrecognized bitmap type",
       INVALID_FORMAT_ERROR},
      {"compressed", [](bmpbuilder& b) { b.compression = 1; }, "Compressed bitmaps are not supported",
       INVALID_FORMAT_ERROR},
      {"width 0", [](bmpbuilder& b) { b.width = 0; }, "Bitmap width and height must be positive",
       INVALID_FORMAT_ERROR},
      {"top-down rows", [](bmpbuilder& b) { b.height = -20; }, "Bitmap width and height must be positive",
       INVALID_FORMAT_ERROR},
      {"above 16 million pixels", [](bmpbuilder& b) { b.width = 5000, b.height = 3201; },
       "Bitmaps above 16 million pixels are not supported", INVALID_FORMAT_ERROR},
      {"257 colours", [](bmpbuilder& b) { b.colorsused = 257; }, "Bitmap palette has more than 256 colors",
       INVALID_FORMAT_ERROR},
      {"negative colour count", [](bmpbuilder& b) { b.colorsused = -1; },
       "Bitmap palette has more than 256 colors", INVALID_FORMAT_ERROR},
      {"ends in the file header", [](bmpbuilder& b) { b.cutafter = 10; }, "Error reading file",
       FILE_READ_ERROR},
      {"ends in the picture header", [](bmpbuilder& b) { b.cutafter = 30; }, "Error reading file",
       FILE_READ_ERROR},
      {"ends in the older header", [](bmpbuilder& b) { b.infosize = 12, b.cutafter = 22; },
       "Error reading file", FILE_READ_ERROR},
      {"ends in the colour table", [](bmpbuilder& b) { b.cutafter = 14 + 40 + 500; },
       "Error reading bitmap palette", FILE_READ_ERROR},
      {"ends in the rows", [](bmpbuilder& b) { b.cutafter = 14 + 40 + 1024 + 479; }, "Error reading bitmap",
       FILE_READ_ERROR},
  };
  // The kept picture is 8 x 2, a size that no refused file has, so a header stored too early would
  // show.
  bmpbuilder good;
  good.width = 8, good.height = 2;
  put("GOOD.BMP", good);
  bmp picture;
  ASSERT_EQ(picture.load("GOOD.BMP").code, NO_ERROR);
  for (const refusal_case& c : cases) {
    bmpbuilder b;
    c.make(b);
    put("BAD.BMP", b);
    machine.clear_output();
    const outcome refused = picture.load("BAD.BMP");
    EXPECT_EQ(refused.code, c.result) << c.name;
    EXPECT_STREQ(refused.reason, c.message) << c.name;
    // The reason travels in the outcome alone; showing it is left to the caller.
    EXPECT_EQ(machine.output(), "") << c.name;
    EXPECT_EQ(picture.getwidth(), 8) << c.name;
    EXPECT_EQ(pixelsof(picture), good.top_row_first()) << c.name;
    // The file that ends in its rows fails after its colour table could be read, so the palette,
    // too, may be replaced only once everything has been read.
    EXPECT_EQ(entry(picture, 200), good.vga(200)) << c.name;
  }
  machine.clear_output();
  const outcome missing = picture.load("MISSING.BMP");
  EXPECT_EQ(missing.code, FILE_OPEN_ERROR);
  EXPECT_STREQ(missing.reason, "Error opening file");
  EXPECT_EQ(machine.output(), "");
}

TEST_F(bmp_test, cannot_be_saved_or_created) {
  bmp picture;
  EXPECT_STREQ(picture.getdefault_mask(), "*.BMP");
  EXPECT_STREQ(picture.getfile_type_string(), "Bitmap");
  const outcome saved = picture.save("ANY.BMP");
  EXPECT_EQ(saved.code, GENERIC_ERROR);
  EXPECT_STREQ(saved.reason, "Bitmaps cannot be saved");
  EXPECT_FALSE(std::filesystem::exists(world / "ANY.BMP"));
  // Creating succeeds but makes no picture: the bitmap is still null afterwards.
  EXPECT_EQ(picture.create().code, NO_ERROR);
  EXPECT_EQ(machine.output(), "") << "the flows say why no picture can be made";
  EXPECT_EQ(picture.getbitmap(), nullptr);
}

TEST_F(bmp_test, display_sets_all_256_colours_and_draws_at_its_place) {
  bmpbuilder b;
  // Only 16 entries are in the file, yet the loop below expects registers 16 to 255 to be set to
  // black.
  b.colorsused = b.tableentries = 16;
  put("SMALL.BMP", b);
  bmp picture;
  ASSERT_EQ(picture.load("SMALL.BMP").code, NO_ERROR);
  initvga();
  // The whole screen gets colour 9 first, so a pixel drawn outside the 24 x 20 place would be
  // seen.
  drawbox(0, 0, 320, 200, 9, 9);
  display_bmp(picture, 100, 50);
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ((std::array<unsigned char, 3>{machine.registers()[3 * i], machine.registers()[3 * i + 1],
                                            machine.registers()[3 * i + 2]}),
              b.vga(i))
        << "register " << i;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool inside = x >= 100 && x < 124 && y >= 50 && y < 70;
      ASSERT_EQ(machine.pixel(x, y), inside ? bmpbuilder::pixel(x - 100, y - 50) : 9) << x << ", " << y;
    }
}

TEST_F(bmp_test, display_refuses_a_picture_larger_than_the_screen) {
  bmpbuilder b;
  b.width = 640, b.height = 480;
  put("BIG.BMP", b);
  bmp picture;
  ASSERT_EQ(picture.load("BIG.BMP").code, NO_ERROR) << "it loads; only showing it is refused";
  const std::vector<unsigned char> registers(machine.registers(), machine.registers() + 768);
  // The key must be queued before the call, because the error box waits for one.
  machine.key(' ');
  display_bmp(picture, 0, 0);
  EXPECT_EQ(machine.output(), errorbox("Only 320x200 or smaller supported"));
  EXPECT_EQ(count_colour(0), 64000);
  // The refusal has to come before the palette is set, or the colours of the screen would be lost
  // for nothing.
  EXPECT_EQ(std::vector<unsigned char>(machine.registers(), machine.registers() + 768), registers);
}

// Screen positions in the file browser (its box stands at (30, 5)).
constexpr int NAME_FIELD_X = 200, NAME_FIELD_Y = 60;
constexpr int OK_X = 130, OK_Y = 175;

class viewbmp_test : public bmp_test {
 protected:
  // The snapshot is taken last, when font, mode, background and pointer are in place, because the
  // tests compare the screen with it after the viewer returns. Colour 2 gets a value of its own so
  // that putting the registers back can be told from leaving them alone.
  void SetUp() override {
    bmp_test::SetUp();
    testing_support::make_system_font(textfont());
    initvga();
    drawbox(0, 0, 320, 200, 2, 2);
    setpalreg(10, 20, 30, 2);
    showmouse();
    screen_before.assign(machine.screen(), machine.screen() + 64000);
  }
  std::vector<unsigned char> registers() const { return {machine.registers(), machine.registers() + 768}; }
  std::vector<unsigned char> screen() const { return {machine.screen(), machine.screen() + 64000}; }
  // Only queues the steps that pick a file in the browser; they run inside viewbmp. The machine is
  // returned so that a test can chain what follows.
  pc::scripted_machine& choose(const std::string& name) {
    return machine.click(NAME_FIELD_X, NAME_FIELD_Y).type(name).key(keys::ENTER).click(OK_X, OK_Y);
  }
  std::vector<unsigned char> screen_before;
  font_glyphs glyphs;
};

TEST_F(viewbmp_test, shows_a_screen_sized_picture_until_a_key_or_click_and_puts_the_colours_back) {
  bmpbuilder b;
  b.width = 320, b.height = 200;
  put("VIEW.BMP", b);
  struct ending_case {
    const char* name;
    std::function<void()> end;
  } cases[] = {
      {"a key", [&] { machine.key('x'); }},
      {"a left click", [&] { machine.press().release(); }},
      {"a right click", [&] { machine.press(pc::mouse_button::right).release(pc::mouse_button::right); }}};
  for (const ending_case& c : cases) {
    const std::vector<unsigned char> before = registers();
    std::vector<unsigned char> shown, shown_registers;
    // The picture holds no text to wait for.
    choose("view").wait_polls(5).call([&] {
      // The copies are made while the picture is up, since the viewer puts the registers back
      // before it returns.
      shown = screen();
      shown_registers = registers();
    });
    c.end();
    viewbmp();
    // The picture fills all 64000 pixels, so equality also means that no mouse pointer was left on
    // top of it.
    EXPECT_EQ(shown, b.top_row_first()) << c.name;
    for (int i : {0, 2, 100, 255})
      EXPECT_EQ((std::array<unsigned char, 3>{shown_registers[3 * i], shown_registers[3 * i + 1],
                                              shown_registers[3 * i + 2]}),
                b.vga(i))
          << c.name << ", register " << i;
    EXPECT_EQ(registers(), before) << c.name;
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
  }
}

// Its box is over the screen that was up, and OK goes back to that
// screen, the colours as they were.
TEST_F(viewbmp_test, a_picture_larger_than_the_screen_is_refused_over_the_screen_that_was_up) {
  bmpbuilder b;
  // Four pixels too wide and exactly high enough, so the width alone must cause the refusal.
  b.width = 324, b.height = 200;
  put("WIDE.BMP", b);
  const std::vector<unsigned char> before = registers();
  bool over_the_screen = false;
  choose("wide").wait_for_text(glyphs, "Only 320x200 or smaller supported").call([&] {
    // Two opposite corners, which the box does not cover, stand for the screen behind it; 63999 is
    // 199 * 320 + 319.
    over_the_screen =
        machine.pixel(0, 0) == screen_before[0] && machine.pixel(319, 199) == screen_before[63999];
  });
  machine.click(160, 120);
  viewbmp();
  EXPECT_TRUE(over_the_screen);
  EXPECT_EQ(machine.steps_left(), 0u) << "no key is waited for after OK";
  EXPECT_EQ(screen(), screen_before);
  EXPECT_EQ(registers(), before);
}

TEST_F(viewbmp_test, a_missing_picture_created_on_request_shows_only_the_hal_box) {
  const std::vector<unsigned char> before = registers();
  bool apologises = false;
  // The steps follow the order of the boxes: the question whether to create the file, then the
  // apology, which the click closes.
  choose("gone").wait_for_text(glyphs, "GONE.BMP doesn't exist.  Create it?").key('y');
  machine.wait_for_text(glyphs, "HAL 9000").call([&] {
    apologises = machine.find_text(glyphs, "HAL 9000").has_value() &&
                 machine.find_text(glyphs, "I'm sorry. I cannot create a bmp at this time").has_value();
  });
  machine.click(160, 120);
  viewbmp();
  EXPECT_TRUE(apologises);
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_EQ(screen(), screen_before);
  EXPECT_EQ(registers(), before);
}

}  // namespace
