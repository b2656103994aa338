/*
 * Runs the VGA drawing, bitmap, palette and scroll functions on an emulated machine and checks the
 * screen bytes and colour registers they leave behind. The fixture enters graphics mode before
 * each test, so every test starts from a clear screen and the default colours. Pixels are checked
 * one by one where position matters and counted over the whole screen where nothing else may be
 * touched. Save and restore pairs are checked by comparing whole-screen copies taken before and
 * after.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "screen/vga.h"
#include "support/harness.h"

namespace {

using testing_support::machine_test;

class vga_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    initvga();
  }
  // Rows lie end to end with no range check here, so x = SCREENWIDTH would read the first pixel of
  // the next row.
  unsigned char at(int x, int y) const { return machine.screen()[y * SCREENWIDTH + x]; }
  // Fills the screen with a pattern that differs from pixel to pixel.
  void fill_pattern() {
    // One pixel to the right adds 7 and one row down adds 2241, which is 193 modulo 256, so data
    // put back one pixel or one row off does not match.
    for (int i = 0; i < SCREENMEMORYSIZE; ++i)
      machine.screen()[i] = static_cast<unsigned char>(i * 7 + i / 320);
  }
  std::vector<unsigned char> snapshot() const {
    return {machine.screen(), machine.screen() + SCREENMEMORYSIZE};
  }
};

TEST_F(vga_test, setting_mode_13h_clears_the_screen_and_loads_the_default_colours) {
  // SetUp has already called initvga, so a pixel and a register are spoiled first to give the
  // second call something to reset.
  machine.screen()[100] = 9;
  machine.set_register(1, 5, 5, 5);
  initvga();
  EXPECT_EQ(getvideomode(), VIDEO_MODE_13H);
  EXPECT_EQ(count_colour(0), SCREENMEMORYSIZE);
  struct expected {
    int reg, red, green, blue;
  } table[] = {{0, 0, 0, 0},   {1, 0, 0, 42},    {4, 42, 0, 0},    {7, 42, 42, 42}, {15, 63, 63, 63},
               {16, 0, 0, 0},  {23, 24, 24, 24}, {31, 63, 63, 63}, {32, 0, 0, 63},  {40, 63, 0, 0},
               {48, 0, 63, 0}, {56, 31, 31, 63}, {104, 0, 0, 28},  {176, 0, 0, 16}, {247, 11, 12, 16},
               {248, 0, 0, 0}, {255, 0, 0, 0}};
  for (const expected& e : table) {
    char r, g, b;
    getpalreg(r, g, b, e.reg);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({e.red, e.green, e.blue}))
        << "register " << e.reg;
  }
  // Starts at 17 because each register is compared with the one before it, and the ramp begins at
  // 16.
  for (int reg = 17; reg < 32; ++reg) {
    char r0, g0, b0, r1, g1, b1;
    getpalreg(r0, g0, b0, reg - 1);
    getpalreg(r1, g1, b1, reg);
    EXPECT_LT(r0, r1) << "the grey ramp rises at " << reg;
  }
  closevga();
  EXPECT_EQ(getvideomode(), VIDEO_MODE_TEXT);
}

TEST_F(vga_test, boxes_cover_exactly_their_frame_and_fill) {
  // A frame at least two pixels each way has 2w + 2h - 4 border pixels, as the corners are shared:
  // 30 x 20 gives 96, with 28 x 18 inside.
  struct box_case {
    int x, y, w, h, fill;
    int border_pixels, fill_pixels;
  } cases[] = {
      {10, 10, 1, 5, 9, 5, 0},  // one pixel wide: a plain line in the border colour
      {0, 0, 4, 4, 0, 12, 0},   // hollow: the inside keeps its colour
      {0, 0, 4, 4, 9, 12, 4},   // filled
      {50, 60, 7, 0, 9, 7, 0},  // no height: only the top row
      {50, 60, 0, 6, 9, 6, 0},  // no width: both sides on one column
      {100, 100, 30, 20, 9, 96, 28 * 18},
  };
  for (const box_case& c : cases) {
    clrscreen();
    drawbox(c.x, c.y, c.w, c.h, 4, static_cast<unsigned char>(c.fill));
    EXPECT_EQ(count_colour(4), c.border_pixels) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    EXPECT_EQ(count_colour(9), c.fill_pixels) << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
  clrscreen();
  // The counts above do not show where the pixels fell, so the one-pixel-wide box is also checked
  // by position.
  drawbox(10, 10, 1, 5, 4, 9);
  for (int y = 10; y < 15; ++y) EXPECT_EQ(at(10, y), 4);
}

TEST_F(vga_test, drawing_off_the_screen_is_clipped) {
  drawbox(-10, -10, 400, 300, 4, 9);  // frame entirely off the screen
  EXPECT_EQ(count_colour(9), SCREENMEMORYSIZE);
  clrscreen();
  // Only 10 x 10 pixels of this box are on the screen: a top row of 10 and a left column of 10
  // sharing one corner, then 9 x 9 of fill.
  drawbox(310, 190, 20, 20, 4, 9);
  EXPECT_EQ(count_colour(4), 10 + 10 - 1);
  EXPECT_EQ(count_colour(9), 9 * 9);
  clrscreen();
  drawline(-50, -50, 250, 250, 4);
  drawline(300, 180, 400, 280, 4);
  drawline(1000, 1000, 2000, -3000, 4);
  setpixel(320, 0, 4);
  setpixel(-1, 5, 4);
  EXPECT_EQ(at(0, 0), 4);
  EXPECT_EQ(at(319, 199), 4);
  std::vector<unsigned char> block(50 * 50, 6);
  // The block covers rows -20 to 29, so row 29 is the last one written and row 30 keeps colour 0.
  writebitmap(300, -20, 50, 50, block.data());
  EXPECT_EQ(at(319, 29), 6);
  EXPECT_EQ(at(300, 30), 0);
  // The block still holds 6 everywhere, so a 0 in its first byte shows that off-screen pixels are
  // stored and not skipped.
  storebitmap(-25, 190, 50, 50, block.data());
  EXPECT_EQ(block[0], 0) << "off-screen pixels read as colour 0";
  std::vector<unsigned char> outline(2 * 100 + 2 * 100);
  saveoutline(-50, -50, 100, 100, outline.data());
  restoreoutline(-50, -50, 100, 100, outline.data());
  std::vector<unsigned char> line(linemem(-5, -5, 500, 500));
  saveline(-5, -5, 500, 500, line.data());
  restoreline(-5, -5, 500, 500, line.data());
}

TEST_F(vga_test, lines_follow_the_integer_walk) {
  // The shorter axis is rounded with halves going up: x = 1 gives 0.5 and so y = 1, x = 3 gives
  // 1.5 and so y = 2.
  drawline(0, 0, 10, 5, 4);
  const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3},
                                                     {6, 3}, {7, 4}, {8, 4}, {9, 5}, {10, 5}};
  for (auto [x, y] : expected) EXPECT_EQ(at(x, y), 4) << x << "," << y;
  EXPECT_EQ(count_colour(4), 11);

  clrscreen();
  drawline(5, 5, 5, 5, 4);
  EXPECT_EQ(count_colour(4), 1);
  EXPECT_EQ(at(5, 5), 4);

  clrscreen();
  drawline(10, 0, 0, 0, 4);
  EXPECT_EQ(count_colour(4), 11);
  for (int x = 0; x <= 10; ++x) EXPECT_EQ(at(x, 0), 4);
  // The buffer needs one byte per plotted pixel, the longer of the two distances plus one: 10 + 1
  // here, 9 + 1 below.
  EXPECT_EQ(linemem(10, 0, 0, 0), 11);
  EXPECT_EQ(linemem(0, 0, 3, 9), 10);

  clrscreen();
  drawline(20, 20, 25, 25, 4);  // 45 degrees: both coordinates step every pixel
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(at(20 + i, 20 + i), 4);
  EXPECT_EQ(count_colour(4), 6);
}

TEST_F(vga_test, saved_lines_and_outlines_restore_what_was_drawn_over) {
  fill_pattern();
  const auto before = snapshot();
  // The four axes, the four diagonals and one slope in each of the eight sectors between them, all
  // ending on the screen.
  const int ends[][2] = {{40, 0},   {40, 13},  {40, 40},  {13, 40},   {0, 40},    {-13, 40},
                         {-40, 40}, {-40, 13}, {-40, 0},  {-40, -13}, {-40, -40}, {-13, -40},
                         {0, -40},  {13, -40}, {40, -40}, {40, -13}};
  for (const auto& end : ends) {
    const int x2 = 160 + end[0], y2 = 100 + end[1];
    std::vector<unsigned char> saved(linemem(160, 100, x2, y2));
    saveline(160, 100, x2, y2, saved.data());
    drawline(160, 100, x2, y2, 255);
    // Without this, a drawline that did nothing would let the restore check pass.
    EXPECT_NE(snapshot(), before);
    EXPECT_EQ(at(x2, y2), 255) << "the last pixel is the end point";
    restoreline(160, 100, x2, y2, saved.data());
    EXPECT_EQ(snapshot(), before) << "towards " << end[0] << "," << end[1];
  }
  for (auto [w, h] : {std::pair{30, 20}, {1, 9}, {9, 1}, {1, 1}}) {
    std::vector<unsigned char> frame(2 * w + 2 * h);
    saveoutline(50, 50, w, h, frame.data());
    // Fill 0 must leave the inside alone, because the frame buffer holds only the outline and
    // could not bring the inside back.
    drawbox(50, 50, w, h, 255, 0);
    restoreoutline(50, 50, w, h, frame.data());
    EXPECT_EQ(snapshot(), before) << w << "x" << h;
  }
}

TEST_F(vga_test, outline_buffer_holds_top_bottom_then_side_pairs) {
  drawbox(0, 0, 3, 3, 0, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) setpixel(x, y, static_cast<unsigned char>(10 * y + x + 1));
  unsigned char frame[12];
  saveoutline(0, 0, 3, 3, frame);
  // Each side pair is the left then the right pixel of one row, from the top down. The corners are
  // stored twice, which is why the size is 2w + 2h, and the middle pixel, 12, is absent.
  const unsigned char expected[12] = {1, 2, 3, 21, 22, 23, 1, 3, 11, 13, 21, 23};
  EXPECT_EQ(0, std::memcmp(frame, expected, sizeof frame));
}

TEST_F(vga_test, bitmaps_copy_rows_without_gaps) {
  unsigned char picture[3 * 2] = {1, 2, 3, 4, 5, 6};
  writebitmap(100, 50, 3, 2, picture);
  EXPECT_EQ(at(100, 50), 1);
  EXPECT_EQ(at(102, 50), 3);
  EXPECT_EQ(at(100, 51), 4);
  EXPECT_EQ(at(102, 51), 6);
  unsigned char back[6] = {};
  storebitmap(100, 50, 3, 2, back);
  EXPECT_EQ(0, std::memcmp(picture, back, 6));
  unsigned char zeros[4] = {};
  writebitmap(100, 50, 2, 2, zeros);
  EXPECT_EQ(at(100, 50), 0) << "colour 0 is written too";
}

TEST_F(vga_test, palette_registers_round_trip_through_bios_and_ports) {
  setpalreg(63, 0, 0, 5);
  char r, g, b;
  getpalreg(r, g, b, 5);
  EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({63, 0, 0}));

  // The register comes first in this pair of functions but last in setpalreg and getpalreg.
  set_palette_register(200, 1, 2, 3);
  get_palette_register(200, r, g, b);
  EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({1, 2, 3}));
  getpalreg(r, g, b, 200);
  EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({1, 2, 3})) << "one set of registers";

  const unsigned char block[6] = {10, 20, 30, 40, 50, 60};
  setpalette(64, 2, block);
  unsigned char back[6] = {};
  storepalette(64, 2, back);
  EXPECT_EQ(0, std::memcmp(block, back, 6));

  // Only the low 6 bits stay: 64 becomes 0, 70 becomes 6 and 127 becomes 63.
  setpalreg(64, 70, 127, 7);  // components keep their 6 bits, as the DAC does
  getpalreg(r, g, b, 7);
  EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({0, 6, 63}));
}

TEST_F(vga_test, cycling_moves_each_register_up_and_the_last_to_the_first) {
  for (int reg = 16; reg <= 19; ++reg) setpalreg(static_cast<char>(reg), 0, 0, reg);
  // The 3 is the distance to the last register, not a count: 16 to 19 take part, and 19's colour
  // wraps round to 16.
  cycle_palette(16, 3);
  const int expected_red[] = {19, 16, 17, 18};
  for (int reg = 16; reg <= 19; ++reg) {
    char r, g, b;
    getpalreg(r, g, b, reg);
    EXPECT_EQ(r, expected_red[reg - 16]) << "register " << reg;
  }
  char r, g, b;
  getpalreg(r, g, b, 20);
  EXPECT_EQ(r, 14) << "register 20 keeps its grey";
}

TEST_F(vga_test, scrolls_move_the_picture_and_fill_from_the_bitmap) {
  // The picture moves against the function's name: scroll_up by 3 takes row 10 to row 13 and opens
  // rows 0 to 2 at the top.
  struct scroll_case {
    void (*scroll)(unsigned, const unsigned char*);
    int from_x, from_y, to_x, to_y;  // where a marked pixel goes
    int new_x, new_y;                // a pixel that now comes from the bitmap
  } cases[] = {
      {scroll_up, 10, 10, 10, 13, 5, 2},
      {scroll_down, 10, 10, 10, 7, 5, 197},
      {scroll_left, 10, 10, 13, 10, 2, 50},
      {scroll_right, 10, 10, 7, 10, 317, 50},
  };
  // Sized for the larger strip, 3 rows of 320 against 3 columns of 200, so one buffer serves all
  // four directions.
  std::vector<unsigned char> fresh(3 * 320 > 3 * 200 ? 3 * 320 : 3 * 200, 8);
  for (const scroll_case& c : cases) {
    clrscreen();
    setpixel(c.from_x, c.from_y, 4);
    c.scroll(3, fresh.data());
    EXPECT_EQ(at(c.to_x, c.to_y), 4);
    EXPECT_EQ(count_colour(4), 1);
    EXPECT_EQ(at(c.new_x, c.new_y), 8);
    // The rows 2 and 197 mark the vertical cases, which bring in 960 new pixels; the sideways ones
    // bring in 600.
    EXPECT_EQ(count_colour(8), 3 * (c.new_y == 2 || c.new_y == 197 ? 320 : 200));
  }
}

}  // namespace
