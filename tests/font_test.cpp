/*
 * Checks how a font measures, draws, saves and loads its glyphs. Drawing is judged by reading
 * single pixels and counting those of one colour, and the file format by looking at saved bytes or
 * changing them before a load. The expected numbers rest on the test font built in the fixture:
 * codes 32 to 127, 3 rows high, each code % 4 + 1 columns wide. A change to that font changes the
 * counts, offsets and sizes throughout.
 */
#include <gtest/gtest.h>

#include "gui/font.h"
#include "screen/vga.h"
#include "support/harness.h"

namespace {

using testing_support::machine_test;
using testing_support::read_bytes;
using testing_support::world_folder;
using testing_support::write_bytes;

class font_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    initvga();
    testing_support::make_test_font(f);
  }
  font f;
  world_folder world;
};

TEST_F(font_test, strings_advance_by_width_and_spacing) {
  // In the test font 'A' (65) is 2 wide and 'B' (66) 3 wide.
  EXPECT_EQ(f.getwidth('A'), 2);
  EXPECT_EQ(f.getwidth('B'), 3);
  // The spacing is counted after every glyph, the last one included: 2 + 3 + 2 x 1 = 7.
  EXPECT_EQ(f.getwidth("AB"), 2 + 3 + 2 * f.gethspacing());
  EXPECT_EQ(f.getwidth(""), 0);
  EXPECT_EQ(f.getheight(), 3);
  EXPECT_EQ(f.getmaxwidth(), 4);

  printstring(f, "", 10, 10, 4);
  EXPECT_EQ(count_colour(4), 0);
  printstring(f, "AB", 10, 10, 4);
  // 'A': a diagonal of 2 and a bottom row of 2 (one shared); 'B' starts
  // after A's width and the spacing.
  EXPECT_EQ(machine.pixel(10, 10), 4);
  EXPECT_EQ(machine.pixel(11, 10), 0);
  EXPECT_EQ(machine.pixel(13, 10), 4);
  EXPECT_EQ(machine.pixel(12, 12), 0) << "the spacing column stays clear";
  EXPECT_EQ(count_colour(4), 4 + 5);
}

// The second print must cover exactly the 9 ink pixels of the first, so none of colour 4 is left,
// and the other 391 of the 40 x 10 box keep colour 7.
TEST_F(font_test, background_pixels_keep_what_was_under_them) {
  drawbox(0, 0, 40, 10, 7, 7);
  printstring(f, "AB", 5, 3, 4);
  printstring(f, "AB", 5, 3, 9);
  EXPECT_EQ(count_colour(4), 0);
  EXPECT_EQ(count_colour(9), 9);
  EXPECT_EQ(count_colour(7), 400 - 9);
}

TEST_F(font_test, codes_outside_the_font_are_skipped) {
  EXPECT_EQ(f.getwidth('\n'), 0);
  EXPECT_EQ(f.getwidth(static_cast<char>(200)), 0);
  // A skipped code adds neither width nor spacing, so the line break between the letters leaves
  // the total unchanged.
  EXPECT_EQ(f.getwidth("A\nB"), f.getwidth("AB"));
  printstring(f, "\x01\xff", 10, 10, 4);
  EXPECT_EQ(count_colour(4), 0);
}

TEST_F(font_test, text_past_the_screen_edge_is_clipped) {
  // Glyphs are 3 rows high, so from 198 the last row would fall on 200, and the second letter
  // already spans columns 318 to 320. The text thus crosses both edges.
  printstring(f, "ABCDABCD", 315, 198, 4);
  EXPECT_GT(count_colour(4), 0);
}

TEST_F(font_test, a_saved_font_has_the_file_layout_and_loads_back) {
  ASSERT_EQ(f.save("TEST.FFF"), NO_ERROR);
  const auto bytes = read_bytes(world / "TEST.FFF");
  ASSERT_GE(bytes.size(), 20u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "FFF");
  EXPECT_EQ(bytes[4], 3) << "height";
  EXPECT_EQ(bytes[6] | (bytes[7] << 8), 96) << "record count";
  EXPECT_EQ(bytes[8], 4) << "widest glyph";
  EXPECT_EQ(bytes[9], 1) << "spacing";
  // The first record, the space (32 % 4 + 1 = 1 wide): width, size, 3 bytes.
  EXPECT_EQ(bytes[20], 1);
  EXPECT_EQ(bytes[21] | (bytes[22] << 8), 3);
  std::size_t expected_size = 20;
  // The widths run 1, 2, 3, 4 and repeat, so four records take 4 x 3 + 10 x 3 = 42 bytes. The 96
  // records make 24 such groups, 1008 bytes, and 1028 with the header.
  for (int code = 32; code < 128; ++code) expected_size += 3 + (code % 4 + 1) * 3;
  EXPECT_EQ(bytes.size(), expected_size);

  font loaded;
  ASSERT_EQ(loaded.load("test.fff"), NO_ERROR) << "names are found whatever their case";
  EXPECT_EQ(loaded.getwidth("Hello, world"), f.getwidth("Hello, world"));
  printstring(loaded, "AB", 50, 50, 4);
  printstring(f, "AB", 50, 60, 9);
  for (int x = 50; x < 60; ++x)
    for (int y = 0; y < 3; ++y) EXPECT_EQ(machine.pixel(x, 50 + y) == 4, machine.pixel(x, 60 + y) == 9);
}

TEST_F(font_test, loading_refuses_bad_files_and_keeps_the_font) {
  ASSERT_EQ(f.save("GOOD.FFF"), NO_ERROR);
  const auto good = read_bytes(world / "GOOD.FFF");

  // Works on a copy, so each case differs from the good file in one byte. A size of 2 is too small
  // for the space, which needs 1 x 3; 0xFF reads as a width of -1; and 0x80 in the high byte makes
  // the 16-bit count negative.
  auto changed = [&](std::size_t at, unsigned char value) {
    auto bytes = good;
    bytes[at] = value;
    return bytes;
  };
  struct bad_file {
    const char* what;
    std::vector<unsigned char> bytes;
    int result;
  } cases[] = {
      {"cut inside a record", {good.begin(), good.end() - 2}, FILE_READ_ERROR},
      {"cut inside the header", {good.begin(), good.begin() + 12}, FILE_READ_ERROR},
      {"glyph smaller than width x height", changed(21, 2), INVALID_FORMAT_ERROR},
      {"negative glyph width", changed(20, 0xFF), INVALID_FORMAT_ERROR},
      {"negative record count", changed(7, 0x80), INVALID_FORMAT_ERROR},
  };
  font target;
  ASSERT_EQ(target.load("GOOD.FFF"), NO_ERROR);
  for (const bad_file& c : cases) {
    write_bytes(world / "BAD.FFF", c.bytes);
    EXPECT_EQ(target.load("BAD.FFF"), c.result) << c.what;
    EXPECT_EQ(target.getwidth("AB"), f.getwidth("AB")) << c.what << ": the font stays as it was";
  }
  EXPECT_EQ(target.load("MISSING.FFF"), FILE_OPEN_ERROR);

  write_bytes(world / "ODD.FFF", changed(0, 'X'));  // signature and format are not checked
  auto odd = read_bytes(world / "ODD.FFF");
  odd[3] = 7;
  write_bytes(world / "ODD.FFF", odd);
  EXPECT_EQ(target.load("ODD.FFF"), NO_ERROR);
}

TEST_F(font_test, a_record_stored_larger_than_its_glyph_loads_with_the_rest_passed_over) {
  ASSERT_EQ(f.save("GOOD.FFF"), NO_ERROR);
  const auto good = read_bytes(world / "GOOD.FFF");
  // Where record k starts: after the header and the records before it,
  // each a width byte, a size word and (code % 4 + 1) x 3 glyph bytes.
  auto record_at = [](int k) {
    // Record 0 is at 20. The 'A' is record 33: eight groups of 42 bytes and the 6 of code 64 come
    // before it, so it starts at 20 + 336 + 6 = 362.
    std::size_t at = 20;
    for (int j = 0; j < k; ++j) at += 3 + ((j + 32) % 4 + 1) * 3;
    return at;
  };
  struct grown_case {
    const char* what;
    int record;
    int extra;
  } cases[] = {{"the space, by 4", 0, 4}, {"'A', by 1000", 'A' - 32, 1000}, {"the last, by 2", 95, 2}};
  for (const grown_case& c : cases) {
    auto bytes = good;
    const std::size_t at = record_at(c.record);
    const int glyph = bytes[at + 1] | (bytes[at + 2] << 8);
    // For 'A' this is 6 + 1000 = 1006, stored low byte first as 0xEE, 0x03. It needs both bytes of
    // the size word.
    const int stored = glyph + c.extra;
    bytes[at + 1] = static_cast<unsigned char>(stored & 0xFF);
    bytes[at + 2] = static_cast<unsigned char>(stored >> 8);
    // The extra bytes are ink: any taken into a glyph would be saved back.
    bytes.insert(bytes.begin() + static_cast<long>(at + 3 + glyph), c.extra, 1);
    write_bytes(world / "BIG.FFF", bytes);
    font loaded;
    ASSERT_EQ(loaded.load("BIG.FFF"), NO_ERROR) << c.what;
    ASSERT_EQ(loaded.save("BACK.FFF"), NO_ERROR) << c.what;
    EXPECT_EQ(read_bytes(world / "BACK.FFF"), good) << c.what << ": every glyph as it was";
  }
}

}  // namespace

namespace {

TEST_F(font_test, a_save_that_cannot_be_written_leaves_the_old_file) {
  ASSERT_EQ(f.save("KEEP.FFF"), NO_ERROR);
  const auto old_bytes = read_bytes(world / "KEEP.FFF");
  font wider;
  testing_support::make_system_font(wider);
  {
    // The limit holds until the closing brace, so only the save meets it and the checks after it
    // run under normal conditions.
    testing_support::file_size_limit full_disk(100);
    EXPECT_EQ(wider.save("KEEP.FFF"), FILE_WRITE_ERROR);
  }
  EXPECT_EQ(read_bytes(world / "KEEP.FFF"), old_bytes);
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(world.path()), std::filesystem::directory_iterator()),
      1)
      << "the unfinished file was cleared away";
}

}  // namespace
