/*
 * These tests build small maps in memory, let the overview draw them, and read the result back
 * from the emulated screen. The fixture holds the map, and its helpers size it, fill its tile sets
 * and set single cells before an overview object is pointed at it. Drawing alone goes through
 * show(), which the tests call without any input. The tests of activate() must queue their checks
 * and a closing key or button beforehand, because the call returns only once its input has come.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "editors/map/mwvmap.h"
#include "model/files/errors.h"
#include "model/map/mwv.h"
#include "platform/keys.h"
#include "platform/pc.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"

namespace {

using pc::mouse_button;
using testing_support::machine_test;

// A block picture made of runs of one colour each, in pixel order.
using runs = std::vector<std::pair<unsigned char, int>>;

// The size of the result is the sum of the counts and nothing pads it, so {{7, 240}, {3, 240}}
// gives 240 bytes of 7 followed by 240 of 3.
std::vector<std::uint8_t> picture(const runs& parts) {
  std::vector<std::uint8_t> pixels;
  for (const auto& [colour, count] : parts) pixels.insert(pixels.end(), count, colour);
  return pixels;
}

struct colour_case {
  const char* name;
  runs parts;
  int expected;
};

TEST(mwvmap_colour_test, a_block_stands_for_its_most_frequent_colour) {
  const colour_case cases[] = {
      {"one colour", {{9, 480}}, 9},
      {"a tie goes to the lower colour", {{7, 240}, {3, 240}}, 3},
      {"the larger count wins whoever comes first", {{1, 180}, {200, 300}}, 200},
      {"colour 0 can win", {{255, 239}, {0, 241}}, 0},
      {"colour 255 can win", {{0, 239}, {255, 241}}, 255},
      {"a majority of one among many", {{5, 100}, {6, 100}, {4, 101}, {7, 100}, {8, 79}}, 4},
  };
  for (const colour_case& c : cases) {
    const std::vector<std::uint8_t> pixels = picture(c.parts);
    // mostfrequentcolor gets a bare pointer and no length, so a table row whose counts do not add
    // up to a full block must stop the test here.
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(TWVBITMAPSIZE)) << c.name;
    EXPECT_EQ(mostfrequentcolor(pixels.data()), c.expected) << c.name;
  }
}

class mwvmap_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    initvga();
    initmouse();
  }

  // Gives the tile set one block for each colour: block b's picture has
  // 180 pixels of another colour first and then 300 of colours[b], so
  // only the counts say which colour stands for it.
  static void giveblocks(tileweave& set, const std::vector<unsigned char>& colours) {
    // An ASSERT in a helper leaves only the helper: the test that called it is marked as failed
    // but carries on.
    ASSERT_EQ(set.resizeblocks(static_cast<int>(colours.size())), NO_ERROR);
    for (std::size_t b = 0; b < colours.size(); ++b) {
      // Colour 255 wraps round to 0 here, so the two colours differ for every value.
      const unsigned char other = static_cast<unsigned char>(colours[b] + 1);
      const std::vector<std::uint8_t> pixels = picture({{other, 180}, {colours[b], 300}});
      std::copy(pixels.begin(), pixels.end(), set.getblocks()[b].bitmap);
    }
  }

  // Cells lie row by row: on a map 16 cells wide, (3, 2) is index 2 * 16 + 3 = 35. Nothing checks
  // the range, so resize must come first and x and y must lie on the map.
  void setcell(int x, int y, int set, int block) {
    const int i = y * map.getwidth() + x;
    map.gettileweave_data()[i] = static_cast<unsigned char>(set);
    map.getblock_data()[i] = static_cast<unsigned char>(block);
  }

  void resize(int width, int height) { ASSERT_EQ(map.resizecells(width, height), NO_ERROR); }

  // The overview as the map editor sets it up.
  mapweave_map overview(int posx = 0, int posy = 0) {
    mapweave_map m;
    m.setmwv(&map);
    m.settwv(&map.tilesets[0]);
    m.setposx(posx);
    m.setposy(posy);
    return m;
  }

  // A map whose every cell shows block 0 of tile set 0, in colour 50.
  void plainmap(int width, int height) {
    // No cell is written here, so showing block 0 of set 0 depends on what resizecells leaves in
    // the cells.
    resize(width, height);
    map.header.num_of_tileweaves = 1;
    giveblocks(map.tilesets[0], {50});
  }

  mapweave map;
};

TEST_F(mwvmap_test, each_cell_is_one_pixel_from_the_top_left) {
  resize(64, 64);
  map.header.num_of_tileweaves = 2;
  giveblocks(map.tilesets[0], {40, 41, 42, 43});
  giveblocks(map.tilesets[1], {60, 61, 62, 63});
  // Tile set by column band, block by row: a swap of x and y shows.
  const auto colour_at = [](int x, int y) { return 40 + 20 * ((x / 8) % 2) + y % 4; };
  // Cell (9, 6) gets set 1 and block 2, whose colour is 62, the same as 40 + 20 * 1 + 2 from
  // colour_at.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) setcell(x, y, (x / 8) % 2, y % 4);

  overview().show();

  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(machine.pixel(x, y), colour_at(x, y)) << x << ", " << y;
  // No block here uses colour 0, so the 4096 map pixels are exactly what is missing from the
  // 64000.
  EXPECT_EQ(count_colour(0), 64000 - 64 * 64) << "nothing beyond the map is drawn";
}

TEST_F(mwvmap_test, cells_that_refer_to_nothing_get_the_missing_colour) {
  resize(16, 16);
  map.header.num_of_tileweaves = 2;
  giveblocks(map.tilesets[0], {40, 41, 42, 43});
  giveblocks(map.tilesets[1], {60, 61});
  giveblocks(map.tilesets[2], {70, 71, 72});  // the map does not count this one
  struct cell {
    const char* what;
    int set;
    int block;
    int expected;
  };
  // Set 2 does have a block 0, of colour 70, so its row passes only if the map's count decides and
  // not the blocks present.
  const cell cells[] = {
      {"the last block of a set", 0, 3, 43},
      {"one past the last block", 0, 4, MISSINGBLOCK_OVERVIEW_COLOR},
      {"past the blocks of the second set", 1, 2, MISSINGBLOCK_OVERVIEW_COLOR},
      {"block 255", 1, 255, MISSINGBLOCK_OVERVIEW_COLOR},
      {"a tile set past the map's count", 2, 0, MISSINGBLOCK_OVERVIEW_COLOR},
      {"a tile set past the map's array", 8, 0, MISSINGBLOCK_OVERVIEW_COLOR},
      {"tile set 255", 255, 255, MISSINGBLOCK_OVERVIEW_COLOR},
  };
  // Case k sits in cell (k, 0), which limits the table to the map's 16 columns.
  for (int k = 0; k < static_cast<int>(std::size(cells)); ++k) setcell(k, 0, cells[k].set, cells[k].block);

  overview().show();

  for (int k = 0; k < static_cast<int>(std::size(cells)); ++k)
    EXPECT_EQ(machine.pixel(k, 0), cells[k].expected) << cells[k].what;
}

TEST_F(mwvmap_test, the_frame_marks_the_editors_window_while_waiting) {
  plainmap(64, 64);
  drawbox(0, 0, SCREENWIDTH, SCREENHEIGHT, 99, 99);  // what the editor showed
  bool checked = false;
  // This is queued now and runs while activate() waits, before the key that ends the wait.
  machine.call([&] {
    // Set first, so that an ASSERT below, which leaves only the lambda, cannot make it look as if
    // the check never ran.
    checked = true;
    for (int y = 25; y < 45; ++y) {
      for (int x = 15; x < 35; ++x) {
        const bool inside = x >= 20 && x <= 29 && y >= 30 && y <= 39;
        const bool border = inside && (x == 20 || x == 29 || y == 30 || y == 39);
        ASSERT_EQ(machine.pixel(x, y), border ? 31 : 50) << x << ", " << y;
      }
    }
    // A hollow square of 10 by 10 has 4 * 10 - 4 = 36 border pixels.
    EXPECT_EQ(count_colour(31), 36) << "the frame is hollow and alone";
    EXPECT_EQ(count_colour(0), 64000 - 64 * 64) << "the screen was cleared first";
  });
  machine.key('x');

  overview(20, 30).activate();

  EXPECT_TRUE(checked);
  EXPECT_EQ(count_colour(0), 64000) << "the screen is cleared on the way out";
}

TEST_F(mwvmap_test, a_tall_map_and_its_frame_stop_at_the_screens_edge) {
  plainmap(255, 255);
  for (int y = 0; y < 255; ++y)
    for (int x = 0; x < 255; ++x) setcell(x, y, 0, 0);
  machine.call([&] {
    // The frame starts at row 195, so its bottom edge would be row 204. What remains is 10 pixels
    // of top row and two sides over rows 196 to 199, 18 in all.
    EXPECT_EQ(count_colour(31), 10 + 2 * 4) << "top row and the sides down to row 199";
    EXPECT_EQ(machine.pixel(245, 195), 31);
    EXPECT_EQ(machine.pixel(254, 199), 31);
    EXPECT_EQ(count_colour(50), 255 * 200 - 18) << "200 rows of the map";
  });
  machine.key(keys::ESC);

  overview(245, 195).activate();

  EXPECT_EQ(machine.steps_left(), 0u);
}

struct input_case {
  const char* name;
  std::function<void(pc::scripted_machine&)> script;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const input_case& c, std::ostream* os) { *os << c.name; }

class mwvmap_input_test : public mwvmap_test, public ::testing::WithParamInterface<input_case> {};

TEST_P(mwvmap_input_test, any_key_or_button_returns_and_a_key_goes_no_further) {
  plainmap(16, 16);
  // The three polls come ahead of the input, so an overview that returned without waiting would
  // leave steps unused.
  GetParam().script(machine.wait_polls(3));

  overview().activate();

  EXPECT_EQ(machine.steps_left(), 0u) << "it waited for the input";
  EXPECT_FALSE(pc::kbhit()) << "nothing is left in the keyboard buffer";
}

INSTANTIATE_TEST_SUITE_P(
    inputs, mwvmap_input_test,
    ::testing::Values(input_case{"key", [](pc::scripted_machine& m) { m.key('q'); }},
                      input_case{"extended_key",
                                 [](pc::scripted_machine& m) { m.extended_key(keys::SCAN_UP); }},
                      input_case{"button_1", [](pc::scripted_machine& m) { m.press(mouse_button::left); }},
                      input_case{"button_2", [](pc::scripted_machine& m) { m.press(mouse_button::right); }}),
    [](const ::testing::TestParamInfo<input_case>& param_info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so an input_case
      // name must have no spaces.
      return std::string(param_info.param.name);
    });

}  // namespace
