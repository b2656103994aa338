/*
 * Tests the parser that turns glyph drawings written as text into a fontart, and buildfont, which
 * makes a font of the result. One group of tests parses the tool's own base font art afresh and
 * measures where the ink of its glyphs falls. The other feeds in short texts written on the spot
 * and looks for telling pieces of the error message. An empty message means success, so a refused
 * text is recognised by what its message contains.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/font.h"
#include "model/files/errors.h"
#include "tools/basefont_art.h"
#include "tools/fontart.h"

namespace {

// Rows count from 0 at the top, so a capital covers rows 1 to 7.
constexpr int BASELINE = 7;  // the last row capitals and digits reach

// Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function
// that returns one. After a failed parse the caller therefore goes on with whatever art holds.
fontart parsedbasefont() {
  fontart art;
  const std::string error = parsefontart(basefont_art, font::FIRST_CODE, font::IMPORTED_RECORDS, art);
  EXPECT_EQ(error, "");
  return art;
}

// Relies on the glyphs lying in code order from FIRST_CODE. The reference points into art, so art
// has to outlive it; at() throws for a character outside the set.
const artglyph& glyphof(const fontart& art, char c) { return art.glyphs.at(c - font::FIRST_CODE); }

// The bits lie row after row with the glyph's own width as the stride, so the same index means
// another place in a glyph of another width.
bool rowhasink(const artglyph& glyph, int row) {
  for (int column = 0; column < glyph.width; ++column)
    if (glyph.bits[row * glyph.width + column]) return true;
  return false;
}

// Gives -1 for a glyph without ink, which is how the ink test tells a blank glyph from an inked
// one.
int firstinkrow(const artglyph& glyph) {
  for (int row = 0; row < glyph.rows; ++row)
    if (rowhasink(glyph, row)) return row;
  return -1;
}

int lastinkrow(const artglyph& glyph) {
  for (int row = glyph.rows - 1; row >= 0; --row)
    if (rowhasink(glyph, row)) return row;
  return -1;
}

// Fixes the first code at 65 and drops the art, for tests that look at the message alone.
std::string errorfor(const std::string& text, int count) {
  fontart art;
  return parsefontart(text, 65, count, art);
}

TEST(fontart_test, base_font_has_all_glyphs_of_one_height) {
  const fontart art = parsedbasefont();
  ASSERT_EQ(art.glyphs.size(), static_cast<std::size_t>(font::IMPORTED_RECORDS));
  for (std::size_t k = 0; k < art.glyphs.size(); ++k) {
    const artglyph& glyph = art.glyphs[k];
    EXPECT_EQ(glyph.code, font::FIRST_CODE + static_cast<int>(k));
    EXPECT_EQ(glyph.rows, art.height);
    EXPECT_EQ(glyph.bits.size(), static_cast<std::size_t>(glyph.width * art.height));
  }
}

TEST(fontart_test, glyph_widths_are_sane) {
  const fontart art = parsedbasefont();
  for (const artglyph& glyph : art.glyphs) {
    EXPECT_GE(glyph.width, 1) << "code " << glyph.code;
    EXPECT_LE(glyph.width, 7) << "code " << glyph.code;
  }
  EXPECT_EQ(glyphof(art, ' ').width, 3);
  EXPECT_LT(glyphof(art, 'i').width, glyphof(art, 'n').width);
  EXPECT_GT(glyphof(art, 'M').width, glyphof(art, 'N').width);
}

TEST(fontart_test, every_printable_character_has_ink_but_space) {
  const fontart art = parsedbasefont();
  for (const artglyph& glyph : art.glyphs) {
    const bool inked = firstinkrow(glyph) >= 0;
    // Comparing the two booleans checks both directions: the space must be blank and the others
    // must not be.
    EXPECT_EQ(inked, glyph.code != ' ') << "code " << glyph.code;
  }
}

TEST(fontart_test, capitals_and_digits_stand_seven_rows_on_the_baseline) {
  const fontart art = parsedbasefont();
  for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
    // First row 7 - 6 = 1 and last row 7 make seven rows, both ends included.
    EXPECT_EQ(firstinkrow(glyphof(art, c)), BASELINE - 6) << c;
    EXPECT_EQ(lastinkrow(glyphof(art, c)), BASELINE) << c;
  }
}

TEST(fontart_test, only_descenders_go_below_the_baseline) {
  const fontart art = parsedbasefont();
  for (char c = 'a'; c <= 'z'; ++c) {
    const bool descends = std::string("gjpqy").find(c) != std::string::npos;
    // A letter that should stay on the baseline fails here just as one that should drop below it
    // and does not.
    EXPECT_EQ(lastinkrow(glyphof(art, c)) > BASELINE, descends) << c;
  }
  EXPECT_GT(lastinkrow(glyphof(art, ',')), BASELINE);
  EXPECT_GT(lastinkrow(glyphof(art, ';')), BASELINE);
}

TEST(fontart_test, builds_a_font_with_the_arts_widths_and_ink) {
  const fontart art = parsedbasefont();
  font built;
  ASSERT_EQ(buildfont(art, 1, built), NO_ERROR);
  EXPECT_EQ(built.getheight(), art.height);
  EXPECT_EQ(built.gethspacing(), 1);
  const artglyph& source = glyphof(art, 'W');
  const fontblock* glyph = built.glyph('W');
  ASSERT_NE(glyph, nullptr);
  // Has to hold before the loop, which walks the built bitmap by the size of the source's bits.
  ASSERT_EQ(glyph->charwidth, source.width);
  for (std::size_t k = 0; k < source.bits.size(); ++k) EXPECT_EQ(glyph->bitmap[k], source.bits[k]) << k;
}

TEST(fontart_test, accepts_well_formed_art) {
  fontart art;
  // The quoted character after a code may be left out, and a blank line may stand between glyphs.
  EXPECT_EQ(parsefontart("height 2\ncode 65 'A'\n#.#\n.#.\n\ncode 66\n#\n#\n", 65, 2, art), "");
  ASSERT_EQ(art.glyphs.size(), 2u);
  EXPECT_EQ(art.glyphs[0].width, 3);
  // "#.#" gives 1, 0, 1 and ".#." gives 0, 1, 0.
  EXPECT_EQ(art.glyphs[0].bits, (std::vector<unsigned char>{1, 0, 1, 0, 1, 0}));
}

TEST(fontart_test, refuses_a_row_of_the_wrong_width_naming_glyph_and_line) {
  // The first row sets the width to 3; "##" on the fourth line is one short.
  const std::string error = errorfor("height 2\ncode 65 'A'\n#.#\n##\n", 1);
  EXPECT_NE(error.find("glyph 65"), std::string::npos) << error;
  EXPECT_NE(error.find("line 4"), std::string::npos) << error;
}

TEST(fontart_test, counts_lines_from_where_the_text_sits) {
  fontart art;
  const std::string error = parsefontart("height 1\ncode 65\n##\n#\n", 65, 1, art, 20);
  EXPECT_NE(error.find("line 23"), std::string::npos) << error;
}

TEST(fontart_test, refuses_a_glyph_with_too_few_or_too_many_rows) {
  EXPECT_NE(errorfor("height 3\ncode 65\n#\n#\n", 1).find("2 rows"), std::string::npos);
  EXPECT_NE(errorfor("height 1\ncode 65\n#\n#\n", 1).find("line 4"), std::string::npos);
}

TEST(fontart_test, refuses_the_wrong_number_of_glyphs) {
  EXPECT_NE(errorfor("height 1\ncode 65\n#\n", 2).find("1 glyphs, expected 2"), std::string::npos);
}

TEST(fontart_test, refuses_codes_out_of_order_and_stray_characters) {
  // The message names the code that was due, 65, not the 66 that was found.
  EXPECT_NE(errorfor("height 1\ncode 66\n#\n", 1).find("code 65"), std::string::npos);
  EXPECT_NE(errorfor("height 1\ncode 65\n#x\n", 1).find("only '#' and '.'"), std::string::npos);
  EXPECT_NE(errorfor("code 65\n#\n", 1).find("height"), std::string::npos);
}

TEST(fontart_test, leaves_the_art_alone_when_refused) {
  fontart art;
  // A value the text cannot produce: it says height 2 and fails later for its missing row, so a 2
  // here would show a half-done parse leaking out.
  art.height = 42;
  EXPECT_NE(parsefontart("height 2\ncode 65\n#\n", 65, 1, art), "");
  EXPECT_EQ(art.height, 42);
  EXPECT_TRUE(art.glyphs.empty());
}

}  // namespace
