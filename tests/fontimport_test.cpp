/*
 * Tests importbmp, which cuts a font's glyphs out of a BMP picture by marker pixels in its top
 * row. The tests draw small pictures as text, write them into the test's world folder under plain
 * file names and import them from there. They then compare widths, ink, screen output and result
 * codes, and often the bytes of the saved font, which show any difference the getters miss. The
 * last test runs the font tool's own path from picture to font file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editors/files/fontimport.h"
#include "gui/font.h"
#include "screen/vga.h"
#include "support/harness.h"

// The font tool's strip drawing and BMP writing, to make pictures here
// and to run the tool's whole path.
#include "tools/fontmaker.h"

namespace {

using testing_support::errorbox;
using testing_support::machine_test;
using testing_support::read_bytes;
using testing_support::world_folder;
using testing_support::write_bytes;

using bytes = std::vector<unsigned char>;

// A picture drawn as text, one string per row: '#' is index 0 (ink), '.'
// index 15, 'x' index 255, a digit that index.
mkfont::strip drawn(const std::vector<std::string>& rows) {
  // The first row sets the width, so there must be at least one row and the others must be as
  // long; nothing here checks it.
  mkfont::strip picture;
  picture.width = static_cast<int>(rows[0].size());
  picture.height = static_cast<int>(rows.size());
  for (const std::string& row : rows)
    for (char c : row)
      picture.pixels.push_back(c == '#'   ? 0
                               : c == '.' ? 15
                               : c == 'x' ? 255
                                          : static_cast<unsigned char>(c - '0'));
  return picture;
}

// Gives 96 widths, one for each code from 32 to 127. All of these fit a signed char, so the cast
// loses nothing.
std::vector<int> widths(const font& f) {
  std::vector<int> all;
  for (int code = 32; code < 128; ++code) all.push_back(f.getwidth(static_cast<char>(code)));
  return all;
}

// A glyph's ink as text rows, as drawn() takes them ('#' and '.').
std::vector<std::string> inkof(const font& f, char code) {
  // A glyph of width 0 may have a null bitmap. The column loop then never runs, so the bitmap is
  // not touched and the rows come out as empty strings.
  const fontblock* g = f.glyph(code);
  std::vector<std::string> rows;
  for (int row = 0; row < f.getheight(); ++row) {
    std::string text;
    for (int column = 0; column < g->charwidth; ++column)
      text += g->bitmap[row * g->charwidth + column] ? '#' : '.';
    rows.push_back(text);
  }
  return rows;
}

// Gives each test its own folder and the scripted machine whose keys and output the failure cases
// use.
class fontimport_test : public machine_test {
 protected:
  // A failed ASSERT leaves this function only; the test that called it runs on.
  void put(const std::string& name, const mkfont::strip& picture) {
    ASSERT_TRUE(mkfont::writestrip(name.c_str(), picture));
  }
  // Writes over the same file at each call and returns its contents, so two fonts, or one font at
  // two moments, can be compared byte for byte.
  bytes saved(const font& f) {
    EXPECT_EQ(f.save("SAVED.FFF"), NO_ERROR);
    return read_bytes(world / "SAVED.FFF");
  }
  world_folder world;
};

TEST_F(fontimport_test, cuts_the_glyphs_between_the_markers_over_the_full_height) {
  // The first 1 and 2 enclose columns 1 to 3, the next pair columns 6 to 10, so the widths are 3
  // and 5. The 5 in column 12 ends the scan before the last pair.
  put("MARKS.BMP", drawn({"1...21.....251.2", ".#.#.#.###.#.###", "..#..#.#.#.#.#.#"}));
  font f;
  // The font starts out with other glyphs, so leftovers from before the import would show in the
  // checks below.
  testing_support::make_test_font(f);
  ASSERT_EQ(importbmp(f, "MARKS.BMP"), NO_ERROR);
  EXPECT_EQ(machine.output(), "Loading MARKS.BMP");
  std::vector<int> expected(96, 0);
  expected[0] = 3, expected[1] = 5;
  EXPECT_EQ(widths(f), expected) << "nothing after the 5 is cut";
  EXPECT_EQ(f.getnumofchrs(), 96);
  EXPECT_EQ(f.getheight(), 3);
  EXPECT_EQ(f.getmaxwidth(), 5);
  EXPECT_EQ(f.gethspacing(), 1);
  EXPECT_EQ(inkof(f, ' '), (std::vector<std::string>{"...", "#.#", ".#."}));
  EXPECT_EQ(inkof(f, '!'), (std::vector<std::string>{".....", ".###.", ".#.#."}));
  EXPECT_EQ(f.glyph('"')->bitmap, nullptr);

  const bytes file = saved(f);
  const bytes header(file.begin(), file.begin() + 20);
  // The 3, 96, 5 and 1 are the height, count, greatest width and spacing checked above.
  EXPECT_EQ(header, (bytes{'F', 'F', 'F', 0, 3, 0, 96, 0, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // 20 bytes of header, 3 for each of the 96 records, then 3 x 3 and 5 x 3 pixels: 332 in all.
  EXPECT_EQ(file.size(), 20u + 96 * 3 + 9 + 15) << "records not found are width 0 without a bitmap";
  font reloaded;
  ASSERT_EQ(reloaded.load("SAVED.FFF"), NO_ERROR);
  EXPECT_EQ(widths(reloaded), expected);
  initvga();
  std::string all;
  for (int code = 32; code < 128; ++code) all += static_cast<char>(code);
  // Printing the whole character set also walks the 94 records without a bitmap. The space has 3
  // inked pixels and the exclamation mark 5.
  printstring(reloaded, all.c_str(), 0, 0, 4);
  EXPECT_EQ(count_colour(4), 3 + 5) << "only the two glyphs' ink is drawn";
}

TEST_F(fontimport_test, index_0_is_ink_and_every_other_index_transparent) {
  // The glyph is columns 1 to 3. Its second row holds 1, 2 and 5, which are markers in the top row
  // but plain transparent pixels here.
  put("INK.BMP", drawn({"1#7.25", "#1257.", ".#x#.#"}));
  font f;
  ASSERT_EQ(importbmp(f, "INK.BMP"), NO_ERROR);
  EXPECT_EQ(inkof(f, ' '), (std::vector<std::string>{"#..", "...", "#.#"}));
}

// The scan reads the top row from left to right; after a glyph it goes on
// from the glyph's second column.
TEST_F(fontimport_test, scans_the_top_row_for_markers) {
  // A hundred glyphs of widths 1, 2, 3, 1 and so on; the changing widths would reveal a glyph that
  // was skipped or taken twice.
  std::string many;
  std::vector<int> first96;
  for (int k = 0; k < 100; ++k) {
    many += "1" + std::string(k % 3 + 1, '.') + "2";
    if (k < 96) first96.push_back(k % 3 + 1);
  }
  struct scan_case {
    const char* name;
    std::string toprow;
    // Widths in the order found. In "1.1.2" the first glyph runs over the inner 1 up to the 2,
    // width 3; the scan then meets the inner 1 and cuts a second glyph of width 1 from the same
    // columns. In "1.5.2" it meets the 5 instead and stops.
    std::vector<int> found;
  } cases[] = {
      {"no end marker: the glyph runs to the picture's edge", "1.#..", {4}},
      {"a start marker in the last column", "..1", {0}},
      {"markers side by side", "12", {0}},
      {"a stop marker first", "5..1.2", {}},
      {"a stop marker inside a glyph's top row", "1.5.2", {3}},
      {"a start marker inside a glyph's top row", "1.1.2", {3, 1}},
      {"more than 96 glyphs: the rest are passed over", many, first96},
  };
  for (const scan_case& c : cases) {
    put("SCAN.BMP", drawn({c.toprow, std::string(c.toprow.size(), '#')}));
    font f;
    ASSERT_EQ(importbmp(f, "SCAN.BMP"), NO_ERROR) << c.name;
    std::vector<int> expected = c.found;
    // Codes without a glyph have width 0, so the list is filled up to the full 96.
    expected.resize(96, 0);
    EXPECT_EQ(widths(f), expected) << c.name;
    EXPECT_EQ(f.getnumofchrs(), 96) << c.name;
  }
}

TEST_F(fontimport_test, a_picture_it_cannot_use_leaves_the_font_as_it_was) {
  put("GOOD.BMP", drawn({"1.2"}));
  bytes fourbit = read_bytes(world / "GOOD.BMP");
  // Byte 28 of a BMP file is the low byte of its bits per pixel, so the picture now claims 4 while
  // the rest stays valid.
  fourbit[28] = 4;
  write_bytes(world / "FOUR.BMP", fourbit);
  // 128 rows is one more than the limit of 127; the next picture does the same with 128 columns
  // between its markers.
  put("TALL.BMP", drawn(std::vector<std::string>(128, "1.2")));
  put("WIDE.BMP", drawn({"1" + std::string(128, '.') + "2"}));
  struct failure_case {
    const char* name;
    const char* file;
    // Puts the keys in the script before the import, which asks for them while it runs.
    std::function<void()> answer;
    std::string output;
    int result;
  } cases[] = {
      {"a picture the loader refuses", "FOUR.BMP", [&] { machine.key(' '); },
       "Loading FOUR.BMP" + errorbox("Only 8 bits/pixel supported"), GENERIC_ERROR},
      {"a missing picture, not created", "GONE.BMP", [&] { machine.key('n'); }, "", GENERIC_ERROR},
      {"a missing picture, created", "GONE.BMP", [&] { machine.key('y').key(' '); },
       "\nHAL 9000\nI'm sorry. I cannot create a bmp at this time\nPress any key to continue...\n",
       GENERIC_ERROR},
      {"taller than a font can be", "TALL.BMP", [&] { machine.key(' '); },
       "Loading TALL.BMP" + errorbox("Font bitmaps taller than 127 pixels are not supported"),
       INVALID_FORMAT_ERROR},
      {"a glyph wider than a font's can be", "WIDE.BMP", [&] { machine.key(' '); },
       "Loading WIDE.BMP" + errorbox("Font glyphs wider than 127 pixels are not supported"),
       INVALID_FORMAT_ERROR},
  };
  font f;
  testing_support::make_test_font(f);
  // The font as it was before the failures; each case must leave these bytes unchanged, and the
  // next case starts from the same font.
  const bytes before = saved(f);
  for (const failure_case& c : cases) {
    // Drops what the case before printed, as the output is compared whole.
    machine.clear_output();
    c.answer();
    EXPECT_EQ(importbmp(f, c.file), c.result) << c.name;
    EXPECT_EQ(machine.output(), c.output) << c.name;
    // No key may be left over, so the import asked exactly as often as the case expects.
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
    EXPECT_EQ(saved(f), before) << c.name;
  }
}

TEST_F(fontimport_test, the_font_tool_cuts_exactly_the_glyph_art_out_of_its_picture) {
  ASSERT_EQ(mkfont::makefont("BASEFONT.BMP", "BASEFONT.FFF"), "");
  EXPECT_TRUE(std::filesystem::exists(world / "BASEFONT.BMP")) << "the picture stays beside the font";
  font made, art;
  ASSERT_EQ(made.load("BASEFONT.FFF"), NO_ERROR);
  testing_support::make_system_font(art);
  EXPECT_EQ(widths(made), widths(art));
  EXPECT_EQ(made.getheight(), 10);
  for (int code = 32; code < 128; ++code)
    EXPECT_EQ(inkof(made, static_cast<char>(code)), inkof(art, static_cast<char>(code))) << "code " << code;
  // Also covers what widths and ink do not show, such as the spacing in the header.
  EXPECT_EQ(saved(made), saved(art)) << "header and records alike";
}

}  // namespace
