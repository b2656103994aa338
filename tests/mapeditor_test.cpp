#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <filesystem>

#include "app/main.h"
#include "editors/files/docflow.h"
#include "editors/map/mwvedit.h"
#include "gui/marks.h"
#include "gui/toolkit.h"
#include "model/files/serial.h"
#include "platform/keys.h"
#include "platform/pc.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"
#include "tools/world.h"

namespace {

using testing_support::font_glyphs;
using testing_support::machine_test;
using cmd = mapweave_command;

// The panel's tile set number box on the screen.
constexpr int NUMBER_X = 240 + 23, NUMBER_Y = 113;

// A map of its own in memory: w x h cells, two tile sets of 200 and 10
// blocks whose pictures are one colour each (block b of set t in colour
// 64 + t * 40 + b % 40), cells cleared.
class map_editor_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    testing_support::make_system_font(textfont());
    initvga();
    make_map(64, 64);
    editor.setmwvdata(&map);
  }
  void make_map(int w, int h) {
    map.header.num_of_tileweaves = 2;
    ASSERT_EQ(map.resizecells(w, h), NO_ERROR);
    const int counts[2] = {200, 10};
    for (int t = 0; t < 2; ++t) {
      ASSERT_EQ(map.tilesets[t].resizeblocks(counts[t]), NO_ERROR);
      for (int b = 0; b < counts[t]; ++b)
        for (unsigned char& pixel : map.tilesets[t].getblocks()[b].bitmap)
          pixel = static_cast<unsigned char>(64 + t * 40 + b % 40);
    }
  }
  int cell(int x, int y) const { return y * map.getwidth() + x; }
  void set_cell(int x, int y, int block, int set) {
    map.getblock_data()[cell(x, y)] = static_cast<unsigned char>(block);
    map.gettileweave_data()[cell(x, y)] = static_cast<unsigned char>(set);
  }
  std::pair<int, int> cell_at(int x, int y) const {
    return {map.getblock_data(cell(x, y)), map.gettileweave_data(cell(x, y))};
  }
  // Every cell of the map, block and tile set, row by row.
  std::vector<std::pair<int, int>> all_cells() const {
    std::vector<std::pair<int, int>> cells;
    for (int y = 0; y < map.getheight(); ++y)
      for (int x = 0; x < map.getwidth(); ++x) cells.push_back(cell_at(x, y));
    return cells;
  }
  // The cells, as (x, y), that differ from a copy taken before.
  std::vector<std::pair<int, int>> changed_since(const std::vector<std::pair<int, int>>& before) const {
    std::vector<std::pair<int, int>> changed;
    const std::vector<std::pair<int, int>> now = all_cells();
    for (std::size_t i = 0; i < now.size(); ++i)
      if (now[i] != before[i])
        changed.emplace_back(static_cast<int>(i) % map.getwidth(), static_cast<int>(i) / map.getwidth());
    return changed;
  }
  // A mouse state as the editor's loop leaves it before parse_mouse.
  mapweave_command mouse(int x, int y, int button1, int button2) {
    mousestatus() = mouseinfo{static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y),
                            static_cast<std::int16_t>(button1),
                            static_cast<std::int16_t>(button2),
                            0,
                            0,
                            0};
    return editor.runcommand(editor.parse_mouse());
  }
  mapweave_command key(int ascii, int shift = 0) {
    machine.key(ascii, shift);
    return editor.runcommand(editor.parse_keyboard());
  }
  mapweave_command extended(int scan, int shift = 0) {
    machine.extended_key(scan, shift);
    return editor.runcommand(editor.parse_keyboard());
  }
  void repeat_extended(int times, int scan, int shift = 0) {
    for (int i = 0; i < times; ++i) extended(scan, shift);
  }
  mapweave map;
  mapweave_editor editor{session};
};

TEST_F(map_editor_test, a_right_click_stamps_the_buffer_under_the_cursor_size) {
  // Pick up a 2 x 2 pattern at (0, 0) with Enter.
  set_cell(0, 0, 5, 0);
  set_cell(1, 0, 6, 1);
  set_cell(0, 1, 7, 0);
  set_cell(1, 1, 8, 1);
  extended(keys::SCAN_RIGHT, pc::SHIFT_LEFT);
  extended(keys::SCAN_DOWN, pc::SHIFT_RIGHT);
  key(keys::ENTER);
  // Right click on map cell (4, 3): pixel (4 * 24 + 5, 3 * 20 + 5).
  EXPECT_EQ(mouse(4 * 24 + 5, 3 * 20 + 5, 0, 2), cmd::setdata);
  EXPECT_EQ(cell_at(4, 3), std::make_pair(5, 0));
  EXPECT_EQ(cell_at(5, 3), std::make_pair(6, 1));
  EXPECT_EQ(cell_at(4, 4), std::make_pair(7, 0));
  EXPECT_EQ(cell_at(5, 4), std::make_pair(8, 1));
  EXPECT_EQ(cell_at(6, 3), std::make_pair(0, 0)) << "cmd::nothing beyond the cursor size";
  EXPECT_EQ(editor.getxpos(), 4);
  EXPECT_EQ(editor.getypos(), 3);
}

TEST_F(map_editor_test, a_stamp_at_the_right_edge_writes_only_inside_the_map) {
  set_cell(0, 0, 1, 0);
  set_cell(1, 0, 2, 0);
  set_cell(2, 0, 3, 0);
  repeat_extended(2, keys::SCAN_RIGHT, pc::SHIFT_LEFT);
  key(keys::ENTER);
  // Scroll the window to the map's right edge, then right-click its last column.
  repeat_extended(60, keys::SCAN_CTRL_RIGHT);
  ASSERT_EQ(editor.getxcorner(), 54);
  const std::vector<std::pair<int, int>> before = all_cells();
  mouse(9 * 24 + 5, 5, 0, 2);
  EXPECT_EQ(cell_at(63, 0), std::make_pair(1, 0));
  // The rest of the 3-wide buffer lies past the edge; a cell written there
  // would land at the start of the next row.
  EXPECT_EQ(changed_since(before), (std::vector<std::pair<int, int>>{{63, 0}}));
  EXPECT_EQ(editor.getxpos(), 61) << "the 3-wide cursor is kept inside the map";
}

TEST_F(map_editor_test, a_right_click_on_the_control_panel_stamps_nothing) {
  set_cell(0, 0, 5, 1);
  key(keys::ENTER);
  const std::vector<std::pair<int, int>> before = all_cells();
  struct point {
    int x, y;
  } points[] = {
      {240, 100},                // the panel's left border column
      {240 + 42 + 16, 18 + 10},  // the Save button
      {240 + 23 + 10, 113 + 6},  // the tile set number box
      {318, 198},                // the panel's bottom right, inside the screen edges
  };
  for (const point& p : points) {
    EXPECT_EQ(mouse(p.x, p.y, 0, 2), cmd::nothing) << p.x << "," << p.y;
    EXPECT_EQ(changed_since(before), (std::vector<std::pair<int, int>>{})) << p.x << "," << p.y;
    EXPECT_EQ(std::make_pair(editor.getxpos(), editor.getypos()), std::make_pair(0, 0)) << p.x << "," << p.y;
  }
}

TEST_F(map_editor_test, enter_picks_up_and_space_puts_down_a_3_by_3_area) {
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) set_cell(10 + x, 10 + y, 20 + y * 3 + x, (x + y) % 2);
  mouse(10 * 24 + 1, 10 * 20 + 1, 1, 0);
  ASSERT_EQ(editor.getxpos(), 10) << "a left click moves the cursor";
  repeat_extended(2, keys::SCAN_RIGHT, pc::SHIFT_LEFT);
  repeat_extended(2, keys::SCAN_DOWN, pc::SHIFT_LEFT);
  key(keys::ENTER);
  mouse(30 * 24, 30 * 20, 0, 0);  // no button, no edge: cmd::nothing
  mouse(2 * 24 + 3, 2 * 20 + 3, 1, 0);
  key(' ');
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(cell_at(editor.getxpos() + x, editor.getypos() + y),
                std::make_pair(20 + y * 3 + x, (x + y) % 2));
}

TEST_F(map_editor_test, plus_and_minus_step_through_the_current_tile_set) {
  set_cell(0, 0, 3, 1);
  key('+');
  EXPECT_EQ(cell_at(0, 0), std::make_pair(0, 0)) << "another tile set's cell becomes block 0";
  set_cell(0, 0, 127, 0);
  key('+');
  EXPECT_EQ(cell_at(0, 0).first, 128);
  for (int i = 0; i < 100; ++i) key('+');
  EXPECT_EQ(cell_at(0, 0).first, 199) << "the last block of a 200-block set stays";
  set_cell(0, 0, 150, 0);
  key('-');
  EXPECT_EQ(cell_at(0, 0).first, 149);
  set_cell(0, 0, 0, 0);
  key('-');
  EXPECT_EQ(cell_at(0, 0).first, 0);
}

TEST_F(map_editor_test, the_cursor_grows_to_ten_and_shrinks_to_one) {
  repeat_extended(9, keys::SCAN_RIGHT, pc::SHIFT_RIGHT);
  EXPECT_EQ(editor.getblocksizex(), 10);
  extended(keys::SCAN_RIGHT, pc::SHIFT_RIGHT);
  EXPECT_EQ(editor.getblocksizex(), 10);
  repeat_extended(12, keys::SCAN_LEFT, pc::SHIFT_LEFT);
  EXPECT_EQ(editor.getblocksizex(), 1);
  repeat_extended(3, keys::SCAN_DOWN, pc::SHIFT_LEFT);
  EXPECT_EQ(editor.getblocksizey(), 4);
  EXPECT_EQ(editor.getypos(), 0) << "Shift+Down resizes instead of moving";
}

TEST_F(map_editor_test, moving_the_cursor_scrolls_and_scrolling_stops_at_the_map_edge) {
  struct move_case {
    int scan;
    int times;
    int xpos, ypos, xcorner, ycorner;
  } cases[] = {
      {keys::SCAN_RIGHT, 12, 12, 0, 3, 0},          // right past the window: it follows
      {keys::SCAN_DOWN, 70, 12, 63, 3, 54},         // down to the last row
      {keys::SCAN_CTRL_RIGHT, 70, 54, 63, 54, 54},  // Ctrl+Right to the edge: the cursor is pushed along
      {keys::SCAN_CTRL_LEFT, 3, 54, 63, 51, 54},    // Ctrl+Left scrolls back; the cursor stays in view
      {keys::SCAN_CTRL_UP, 100, 54, 9, 51, 0},      // Ctrl+Up to the top
  };
  for (const move_case& c : cases) {
    repeat_extended(c.times, c.scan);
    EXPECT_EQ(editor.getxpos(), c.xpos) << c.scan;
    EXPECT_EQ(editor.getypos(), c.ypos) << c.scan;
    EXPECT_EQ(editor.getxcorner(), c.xcorner) << c.scan;
    EXPECT_EQ(editor.getycorner(), c.ycorner) << c.scan;
  }
}

TEST_F(map_editor_test, the_pointer_on_an_edge_scrolls_with_a_pause_each_step) {
  const auto start = machine.milliseconds();
  for (int i = 0; i < 60; ++i) mouse(319, 100, 0, 0);
  EXPECT_EQ(editor.getxcorner(), 54) << "scrolling stops at the map's edge";
  EXPECT_EQ(machine.milliseconds() - start, 60u * 50u);
  mouse(0, 0, 0, 0);
  EXPECT_EQ(editor.getxcorner(), 54) << "the top-left corner scrolls up, not left";
  EXPECT_EQ(mouse(0, 199, 0, 0), cmd::scroll_down) << "a bottom corner scrolls down";
}

// The editor's own loop: a key closes the about box it opens with, the
// script runs, and Esc with Yes to "Exit to DOS" ends it.
void run_editor(pc::scripted_machine& machine, mapweave_editor& editor) {
  machine.key(keys::ESC).key('y');
  editor.edit();
  EXPECT_EQ(machine.steps_left(), 0u);
}

TEST_F(map_editor_test, the_wheel_scrolls_a_cell_a_step_and_sideways_with_shift) {
  struct wheel_case {
    int steps;
    int shift;
    int xcorner, ycorner, ypos;
  } cases[] = {
      {3, 0, 0, 3, 3},                 // towards the user: down, the cursor pushed along
      {-1, 0, 0, 2, 3},                // away: up
      {2, pc::SHIFT_LEFT, 2, 2, 3},    // with Shift: right
      {-5, pc::SHIFT_RIGHT, 0, 2, 3},  // and left, to the map's edge and no further
      {100, 0, 0, 54, 54},             // down to the last row
  };
  const auto start = machine.milliseconds();
  machine.key(keys::ESC);
  for (const wheel_case& c : cases)
    machine.wheel(c.steps, c.shift).wait_polls(4).call([&] {
      EXPECT_EQ(editor.getxcorner(), c.xcorner) << c.steps << " shift " << c.shift;
      EXPECT_EQ(editor.getycorner(), c.ycorner) << c.steps << " shift " << c.shift;
      EXPECT_EQ(editor.getypos(), c.ypos) << c.steps << " shift " << c.shift;
    });
  run_editor(machine, editor);
  EXPECT_EQ(machine.milliseconds(), start) << "the wheel scrolls without the edge's pause";
}

// The pointer that leaves the window across the right edge stays on that
// edge's column, but the view stops until it comes back.
TEST_F(map_editor_test, edge_scrolling_stops_while_the_pointer_is_outside_the_window) {
  int stopped_at = -1;
  std::uint64_t stopped_ms = 0;
  machine.key(keys::ESC).move(319, 100).wait_polls(20);
  machine.leave_window().wait_polls(4).call([&] {
    stopped_at = editor.getxcorner();
    stopped_ms = machine.milliseconds();
  });
  machine.wait_polls(40).call([&] {
    EXPECT_GT(stopped_at, 0) << "the edge scrolled before";
    EXPECT_EQ(editor.getxcorner(), stopped_at);
    EXPECT_EQ(machine.milliseconds(), stopped_ms) << "no scroll and no pause ran";
  });
  machine.enter_window().wait_polls(20).call([&] { EXPECT_GT(editor.getxcorner(), stopped_at); });
  machine.move(100, 100);  // off the edge, whose scrolling would take the place of Esc
  run_editor(machine, editor);
}

TEST_F(map_editor_test, ctrl_plus_and_minus_change_the_current_tile_set_within_the_map) {
  bool shows_two = false;
  font_glyphs glyphs(textfont());
  editor.showscreen();
  extended(keys::SCAN_CTRL_KEYPAD_PLUS);
  EXPECT_EQ(editor.getcurrent_tileweave(), 1);
  shows_two = machine.find_text(glyphs, "2", 240, 113, 320, 130).has_value();
  EXPECT_TRUE(shows_two) << "the panel shows the number counted from 1";
  extended(keys::SCAN_CTRL_KEYPAD_PLUS);
  EXPECT_EQ(editor.getcurrent_tileweave(), 1);
  extended(keys::SCAN_CTRL_KEYPAD_MINUS);
  extended(keys::SCAN_CTRL_KEYPAD_MINUS);
  EXPECT_EQ(editor.getcurrent_tileweave(), 0);
}

TEST_F(map_editor_test, the_panel_gives_its_buttons_commands_and_nothing_elsewhere) {
  editor.showscreen();
  struct click_case {
    int x, y;
    mapweave_command expected;
  } cases[] = {
      {240 + 42 + 16, 18 + 10, cmd::save_mapweave},
      {240 + 6 + 16, 18 + 10, cmd::load_mapweave},
      {240 + 42 + 16, 178 + 10, cmd::show_about},
      {240 + 10, 138 + 4, cmd::nothing},       // the "Misc" caption
      {240 + 23 + 10, 113 + 6, cmd::nothing},  // the number box
      {240, 100, cmd::nothing},                // the panel's left border column
  };
  for (const click_case& c : cases) {
    machine.wait_polls(0);
    mousestatus() = mouseinfo{static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), 1, 0, 0, 0, 0};
    EXPECT_EQ(editor.getcontrol_panel().activate(), c.expected) << c.x << "," << c.y;
  }
}

TEST_F(map_editor_test, b_edits_the_current_tile_set_until_esc) {
  extended(keys::SCAN_CTRL_KEYPAD_PLUS);
  // In the tile set editor: block 0 copied onto block 1, then back to the map.
  machine.key('B').key(keys::ENTER).extended_key(keys::SCAN_RIGHT).key(' ').key(keys::ESC);
  EXPECT_EQ(editor.runcommand(editor.parse_keyboard()), cmd::edit_tileweave);
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_EQ(map.tilesets[1].getblocks()[1].bitmap[0], 64 + 40 + 0) << "the second tile set was edited";
  EXPECT_EQ(map.tilesets[0].getblocks()[1].bitmap[0], 64 + 1);
  EXPECT_EQ(machine.pixel(5, 5), 64) << "the map is drawn again";
}

// E opens the pixel editor with the cursor's cell first, whichever tile
// set is current: at zoom level 3 the cells are 3 x 3, each 73 x 61
// screen pixels apart from (100, 12), block pixel (x, y) at 3x, 3y.
TEST_F(map_editor_test, e_opens_the_pixel_editor_on_the_region_at_the_cursor) {
  set_cell(3, 5, 7, 0);
  set_cell(4, 5, 2, 1);
  set_cell(3, 6, 9, 0);
  repeat_extended(3, keys::SCAN_RIGHT);
  repeat_extended(5, keys::SCAN_DOWN);
  extended(keys::SCAN_CTRL_KEYPAD_PLUS);
  std::vector<int> shown;
  machine.key('e').wait_polls(5).call([&] {
    for (int bnum : {0, 1, 3})
      shown.push_back(machine.pixel(100 + bnum % 3 * 73 + 10, 12 + bnum / 3 * 61 + 10));
  });
  machine.click(100 + 3 * 1 + 1, 12 + 3 * 1 + 1, pc::mouse_button::right).key(keys::ESC);
  EXPECT_EQ(editor.runcommand(editor.parse_keyboard()), cmd::edit_image);
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_EQ(shown, (std::vector<int>{64 + 7, 64 + 40 + 2, 64 + 9}));
  EXPECT_EQ(map.tilesets[0].getblocks()[7].bitmap[1 * 24 + 1], 80) << "painted in colour 2";
  EXPECT_EQ(map.tilesets[0].getblocks()[7].bitmap[1 * 24 + 2], 64 + 7);
  EXPECT_EQ(map.tilesets[1].getblocks()[7].bitmap[1 * 24 + 1], 64 + 40 + 7);
}

TEST_F(map_editor_test, the_view_draws_blocks_cursor_and_missing_cells) {
  set_cell(1, 0, 7, 0);
  set_cell(2, 0, 3, 1);
  set_cell(3, 0, 250, 0);  // no such block
  set_cell(4, 0, 0, 6);    // no such tile set
  editor.refresh();
  EXPECT_EQ(machine.pixel(24 + 5, 5), 64 + 7);
  EXPECT_EQ(machine.pixel(48 + 5, 5), 64 + 40 + 3);
  EXPECT_EQ(machine.pixel(0, 0), 15) << "the cursor frame";
  EXPECT_EQ(machine.pixel(23, 19), 15);
  EXPECT_NE(machine.pixel(72 + 5, 5), 64 + 250 % 40) << "a missing block is not drawn from memory";
  std::vector<unsigned char> missing_block(480), missing_set(480);
  storebitmap(72, 0, 24, 20, missing_block.data());
  storebitmap(96, 0, 24, 20, missing_set.data());
  EXPECT_EQ(missing_block, missing_set) << "both draw the missing-block pattern";
}

TEST_F(map_editor_test, a_map_smaller_than_the_window_keeps_view_and_cursor_inside) {
  ASSERT_EQ(map.resizecells(6, 4), NO_ERROR);
  repeat_extended(9, keys::SCAN_RIGHT, pc::SHIFT_LEFT);
  repeat_extended(9, keys::SCAN_DOWN, pc::SHIFT_LEFT);
  repeat_extended(5, keys::SCAN_RIGHT);
  EXPECT_EQ(editor.getxcorner(), 0);
  EXPECT_EQ(editor.getycorner(), 0);
  EXPECT_EQ(editor.getblocksizex(), 6);
  EXPECT_EQ(editor.getblocksizey(), 4);
  EXPECT_EQ(editor.getxpos(), 0);
  key(keys::ENTER);
  mouse(9 * 24 + 5, 9 * 20 + 5, 0, 2);  // right-click beyond the map's cells
  key(' ');
  editor.refresh();
  EXPECT_EQ(machine.pixel(7 * 24 + 5, 7 * 20 + 5), 0) << "window cells beyond the map are cleared";
}

TEST_F(map_editor_test, the_block_buffer_and_current_tile_set_follow_a_smaller_tile_set_list) {
  set_cell(0, 0, 9, 1);
  key(keys::ENTER);
  extended(keys::SCAN_CTRL_KEYPAD_PLUS);
  ASSERT_EQ(editor.getcurrent_tileweave(), 1);
  map.header.num_of_tileweaves = 1;  // as after deleting the second tile set
  key(' ');
  EXPECT_EQ(editor.getcurrent_tileweave(), 0);
  const font_glyphs glyphs(textfont());
  EXPECT_TRUE(machine.find_text(glyphs, "1", NUMBER_X, NUMBER_Y, NUMBER_X + 30, NUMBER_Y + 15))
      << "the panel shows the tile set now current";
  EXPECT_FALSE(machine.find_text(glyphs, "2", NUMBER_X, NUMBER_Y, NUMBER_X + 30, NUMBER_Y + 15));
  EXPECT_EQ(editor.gettileweavebuffer()[0], 0) << "the buffer names only tile sets the map has";
  EXPECT_EQ(cell_at(0, 0).second, 0);
}

}  // namespace

namespace {

TEST_F(map_editor_test, quitting_is_called_off_by_no_and_by_cancel_at_any_save_question) {
  testing_support::world_folder world;
  // The tile sets and the palette hold files of their own.
  ASSERT_EQ(docflow(map.tilesets[0]).quicksave("SET.TWV"), 0);
  ASSERT_EQ(docflow(map.tilesets[1]).quicksave("SET2.TWV"), 0);
  ASSERT_EQ(docflow(map.palette).quicksave("COLOURS.HWV"), 0);
  map.setdefault_filename("TEST.MWV");
  // Each has changes to lose, so each is asked about.
  map.markchanged();
  map.tilesets[0].markchanged();
  map.tilesets[1].markchanged();
  map.palette.markchanged();
  struct quit_case {
    const char* answers;
    cmd expected;
  } cases[] = {
      {"n", cmd::nothing},      // "Exit to DOS"? No
      {"yc", cmd::nothing},     // Cancel at the map's save question
      {"ync", cmd::nothing},    // Cancel at the first tile set's
      {"ynnnc", cmd::nothing},  // Cancel at the palette's
      {"ynnnn", cmd::quit},     // No to the map, both tile sets and the palette
  };
  for (const quit_case& c : cases) {
    machine.key(keys::ESC);
    for (const char* a = c.answers; *a; ++a) machine.key(*a);
    EXPECT_EQ(editor.runcommand(editor.parse_keyboard()), c.expected) << c.answers;
    EXPECT_EQ(machine.steps_left(), 0u) << c.answers << ": every question was asked";
  }
  EXPECT_FALSE(std::filesystem::exists(world / "TEST.MWV")) << "nothing was saved";
}

}  // namespace

namespace {

// B, the cursor two blocks on, P: back in the map editor, Space stamps
// that block of the current tile set, the cursor one cell as the buffer;
// Esc instead of P picks nothing.
TEST_F(map_editor_test, a_block_picked_in_the_tile_set_editor_is_what_space_stamps) {
  editor.runcommand(cmd::cursor_right);
  editor.runcommand(cmd::increment_blocksizex);
  editor.runcommand(cmd::increment_blocksizey);
  machine.extended_key(keys::SCAN_CTRL_KEYPAD_PLUS);  // the second tile set
  EXPECT_EQ(editor.runcommand(editor.parse_keyboard()), cmd::increment_current_tileweave);
  machine.key('b').extended_key(keys::SCAN_RIGHT).extended_key(keys::SCAN_RIGHT).key('p');
  EXPECT_EQ(editor.runcommand(editor.parse_keyboard()), cmd::edit_tileweave);
  EXPECT_EQ(editor.getblocksizex(), 1);
  EXPECT_EQ(editor.getblocksizey(), 1);
  EXPECT_EQ(editor.getblockbuffer()[0], 2);
  EXPECT_EQ(editor.gettileweavebuffer()[0], 1);
  machine.key(' ');
  editor.runcommand(editor.parse_keyboard());
  EXPECT_EQ(cell_at(1, 0), std::make_pair(2, 1));

  machine.key('b').extended_key(keys::SCAN_RIGHT).key(keys::ESC);
  editor.runcommand(editor.parse_keyboard());
  EXPECT_EQ(editor.getblockbuffer()[0], 2) << "Esc leaves the buffer as it was";
  EXPECT_EQ(machine.steps_left(), 0u);
}

}  // namespace

namespace {

// A left click on a cell of the overview puts the cursor there, the view
// around it; the right button, a click beside the map and a key do not.
TEST_F(map_editor_test, a_click_in_the_overview_takes_the_cursor_to_that_cell) {
  const struct {
    const char* how;
    int x, y;
    pc::mouse_button button;
    bool moves;
  } cases[] = {{"left on the map", 30, 40, pc::mouse_button::left, true},
               {"right on the map", 10, 12, pc::mouse_button::right, false},
               {"left beside the map", 100, 12, pc::mouse_button::left, false},
               {"left just past the last column", 64, 12, pc::mouse_button::left, false},
               {"left on the first column", 0, 5, pc::mouse_button::left, true}};
  for (const auto& c : cases) {
    editor.runcommand(cmd::setpos);  // the cursor back at the click cell (0, 0)
    machine.key('m').move(c.x, c.y).press(c.button).release(c.button);
    editor.runcommand(editor.parse_keyboard());
    const int x = c.moves ? c.x : 0, y = c.moves ? c.y : 0;
    EXPECT_EQ(editor.getxpos(), x) << c.how;
    EXPECT_EQ(editor.getypos(), y) << c.how;
    EXPECT_TRUE(editor.getxcorner() <= x && x < editor.getxcorner() + MWVSCREENWIDTH) << c.how;
    EXPECT_TRUE(editor.getycorner() <= y && y < editor.getycorner() + MWVSCREENHEIGHT) << c.how;
    EXPECT_EQ(machine.steps_left(), 0u) << c.how;
  }
}

}  // namespace

namespace {

// T marks every shown cell whose block has flags, a mark in its own
// place for each flag and nothing elsewhere; the map and the blocks keep
// what they held, and T again leaves the screen as it was without them.
TEST_F(map_editor_test, t_marks_exactly_the_cells_whose_blocks_have_flags) {
  const struct {
    int block;
    int flags;
    attribute_mark marks[ATTRIBUTE_MARKS];
    int count;
  } blocks[] = {{1, 0, {}, 0},
                {2, IMPASSABLE_BIT, {impassable_mark}, 1},
                {3, LOCALJUMP_BIT | FARJUMP_BIT, {localjump_mark, farjump_mark}, 2},
                {4, MONSTER_BIT | SPECIALEVENT_BIT | 16, {monster_mark, event_mark}, 2},
                {5, 16, {}, 0}};  // a flag without a mark of its own
  for (const auto& b : blocks) {
    map.tilesets[0].getblocks()[b.block].infobyte = static_cast<std::uint8_t>(b.flags);
    set_cell(b.block, 2, b.block, 0);
  }
  set_cell(6, 2, 150, 1);  // a block its tile set lacks, whose flags are nowhere
  const std::vector<std::pair<int, int>> cells = all_cells();
  editor.refresh();
  const std::vector<unsigned char> plain(machine.screen(), machine.screen() + pc::SCREEN_BYTES);
  key('t');
  editor.refresh();
  ASSERT_TRUE(editor.getshowmarks());
  // Which of the five places of cell (column, 2) differ from the plain screen.
  const auto marked = [&](int column) {
    std::vector<attribute_mark> found;
    for (int m = 0; m < ATTRIBUTE_MARKS; ++m) {
      int x, y;
      markplace(static_cast<attribute_mark>(m), 24, 20, x, y);
      bool differs = false;
      for (int r = 0; r < MARK_SIZE; ++r)
        for (int c = 0; c < MARK_SIZE; ++c) {
          const int at = (2 * 20 + y + r) * pc::SCREEN_COLUMNS + column * 24 + x + c;
          differs = differs || machine.screen()[at] != plain[at];
        }
      if (differs) found.push_back(static_cast<attribute_mark>(m));
    }
    return found;
  };
  for (const auto& b : blocks)
    EXPECT_EQ(marked(b.block), std::vector<attribute_mark>(b.marks, b.marks + b.count))
        << "block " << b.block;
  EXPECT_EQ(marked(6), std::vector<attribute_mark>{}) << "a missing block";
  int changed = 0;
  for (int i = 0; i < pc::SCREEN_BYTES; ++i) changed += machine.screen()[i] != plain[i];
  int inked = 0;
  for (const auto& b : blocks) inked += b.count;
  EXPECT_GT(changed, 0);
  EXPECT_LE(changed, inked * MARK_SIZE * MARK_SIZE) << "nothing drawn but the marks";
  EXPECT_EQ(all_cells(), cells);
  for (unsigned char pixel : map.tilesets[0].getblocks()[2].bitmap) EXPECT_EQ(pixel, 64 + 2);
  key('t');
  editor.refresh();
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), machine.screen()));
}

// The whole program on the sample world, whose view at the start holds
// grass and a tree of the village set right where the dialogs open.
class dialogs_over_the_map_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    machine.set_settling_polls(4);
    ASSERT_EQ(mkworld::make_world(world.path().string()), "");
  }
  struct rectangle {
    int x, y, width, height;
    bool holds(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  };
  // The colour the display shows at each pixel of the map view, through
  // the pixel mask and the colour registers, so that a change of the
  // picture or of its colours both count.
  std::vector<std::uint32_t> view_colours() const {
    std::vector<std::uint32_t> colours;
    for (int y = 0; y < SCREENHEIGHT; ++y)
      for (int x = 0; x < MWVSCREENWIDTH * TWVBLOCKWIDTH; ++x) {
        std::uint8_t r, g, b;
        machine.get_register(machine.pixel(x, y) & machine.pixel_mask(), r, g, b);
        colours.push_back(static_cast<std::uint32_t>(r << 16 | g << 8 | b));
      }
    return colours;
  }
  // The view's pixels outside the boxes that differ from a copy taken
  // before.
  int changed_outside(const std::vector<std::uint32_t>& before, const std::vector<rectangle>& boxes) const {
    const std::vector<std::uint32_t> now = view_colours();
    const int width = MWVSCREENWIDTH * TWVBLOCKWIDTH;
    int changed = 0;
    for (int i = 0; i < static_cast<int>(now.size()); ++i) {
      const int x = i % width;
      const int y = i / width;
      const bool covered =
          std::any_of(boxes.begin(), boxes.end(), [&](const rectangle& r) { return r.holds(x, y); });
      if (!covered && now[i] != before[i]) ++changed;
    }
    return changed;
  }
  testing_support::world_folder world;
  font_glyphs glyphs;
};

// Dragging a dialog away shows what it saved of the view under it: the
// map as it was drawn before the dialog opened, in the same colours.
TEST_F(dialogs_over_the_map_test, a_dialog_dragged_off_the_view_uncovers_the_map_as_it_was) {
  std::vector<std::uint32_t> before;
  int changed_behind_question = -1;
  int changed_behind_error = -1;
  machine.wait_for_text(glyphs, "Mapweave Editor");
  machine.key(keys::ENTER).wait_polls(5).call([&] { before = view_colours(); });

  // The save question opens at (35, 65), 250 x 70; dragged down it stops
  // at the bottom of the screen, with the grass and the tree above it.
  machine.key('s');
  machine.wait_for_text(glyphs, "Save ISLAND.MWV?");
  machine.move(60, 70).press().move(60, 100).move(60, 140).release().wait_polls(5);
  machine.call([&] { changed_behind_question = changed_outside(before, {{35, 130, 250, 70}}); });
  machine.key('c').wait_polls(5);

  // A save that cannot be written: the error box (at (85, 70), 150 x 70)
  // opens over the notice "Saving ISLAND.MWV" (at (100, 75), 120 x 50),
  // which it saves with the view under it; dragged up, it uncovers the
  // notice and the view around it.
  std::unique_ptr<testing_support::file_size_limit> full_disk;
  machine.key('s');
  machine.wait_for_text(glyphs, "Save ISLAND.MWV?");
  machine.call([&] { full_disk = std::make_unique<testing_support::file_size_limit>(200); }).key('y');
  machine.wait_for_text(glyphs, "Error writing to file");
  machine.call([&] { full_disk.reset(); });
  machine.move(100, 75).press().move(100, 40).move(100, 6).release().wait_polls(5);
  machine.call([&] {
    changed_behind_error = changed_outside(before, {{85, 1, 150, 70}, {100, 75, 120, 50}});
  });
  machine.key(keys::ESC).wait_polls(5);  // OK

  machine.key(keys::ESC);
  machine.wait_for_text(glyphs, "Exit to DOS");
  machine.key('y');
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(changed_behind_question, 0);
  EXPECT_EQ(changed_behind_error, 0);
}

}  // namespace
