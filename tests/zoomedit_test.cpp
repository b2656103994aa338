#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editors/pixel/zoomedit.h"
#include "gui/toolkit.h"
#include "model/map/mwv.h"
#include "platform/keys.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"
#include "support/tileblocks.h"

namespace {

using pc::mouse_button;
using testing_support::font_glyphs;
using testing_support::machine_test;

// Screen pixels per block pixel and cells across, by zoom level.
constexpr int MAGNIFICATION[6] = {0, 1, 2, 3, 4, 8};
constexpr int CELLS[6] = {0, 8, 4, 3, 2, 1};

// Where the view draws things at one zoom level, with or without the grid.
struct view {
  int level = 3;
  int grid = 0;
  int mag() const { return MAGNIFICATION[level]; }
  // The middle of the screen area of image pixel (x, y).
  int sx(int x) const { return IMAGEPOSX + x * mag() + (x / TWVBLOCKWIDTH) * grid + mag() / 2; }
  int sy(int y) const { return IMAGEPOSY + y * mag() + (y / TWVBLOCKHEIGHT) * grid + mag() / 2; }
  // The top-left screen pixel of block pixel (x, y) of cell bnum.
  int cellx(int bnum, int x) const {
    return IMAGEPOSX + (bnum % CELLS[level]) * (TWVBLOCKWIDTH * mag() + grid) + x * mag();
  }
  int celly(int bnum, int y) const {
    return IMAGEPOSY + (bnum / CELLS[level]) * (TWVBLOCKHEIGHT * mag() + grid) + y * mag();
  }
};

// The panel's buttons, at their middles.
struct spot {
  int x;
  int y;
};
constexpr spot GRID_BUTTON = {13, 69};
constexpr spot UNDO_BUTTON = {13, 91};

// A map of 64 x 64 cells with two tile sets (of 210 and 10 blocks) and a
// third one the map does not count. Block b of set t is one colour,
// 100 + 20 * t + b % 20, so no block starts in the editor's colours 64
// and 80.
class zoom_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    testing_support::make_system_font(textfont());
    initvga();
    initmouse();
    ASSERT_EQ(map.resizecells(64, 64), NO_ERROR);
    map.header.num_of_tileweaves = 2;
    const int counts[3] = {210, 10, 5};
    for (int t = 0; t < 3; ++t) {
      ASSERT_EQ(map.tilesets[t].resizeblocks(counts[t]), NO_ERROR);
      for (int b = 0; b < counts[t]; ++b)
        paint_block(t, b, static_cast<unsigned char>(100 + 20 * t + b % 20));
    }
  }
  void paint_block(int set, int block, unsigned char colour) {
    std::memset(picture(set, block), colour, TWVBITMAPSIZE);
  }
  unsigned char* picture(int set, int block) { return map.tilesets[set].getblocks()[block].bitmap; }
  int pixel_of(int set, int block, int x, int y) { return picture(set, block)[y * TWVBLOCKWIDTH + x]; }
  void set_cell(int x, int y, int block, int set) {
    map.getblock_data()[y * map.getwidth() + x] = static_cast<unsigned char>(block);
    map.gettileweave_data()[y * map.getwidth() + x] = static_cast<unsigned char>(set);
  }
  // Every picture of every tile set, for seeing that nothing changed.
  std::vector<unsigned char> all_pictures() {
    std::vector<unsigned char> all;
    for (const tileweave& set : map.tilesets)
      for (int b = 0; b < set.getnumofblocks(); ++b)
        all.insert(all.end(), set.getblocks()[b].bitmap, set.getblocks()[b].bitmap + TWVBITMAPSIZE);
    return all;
  }
  int count_in(int left, int top, int width, int height, int colour) const {
    int n = 0;
    for (int y = top; y < top + height; ++y)
      for (int x = left; x < left + width; ++x) n += machine.pixel(x, y) == colour;
    return n;
  }
  void open_block(zoomeditor& z, int block) {
    z.settileweave(&map.tilesets[0]);
    z.setblocknum(block);
  }
  void open_region(zoomeditor& z, int x, int y) {
    z.settileweave(&map.tilesets[0]);
    z.setmapweave(&map);
    z.setmwvposx(x);
    z.setmwvposy(y);
  }
  // Keys that bring the view from level 3 to another.
  void go_to_level(int level) {
    for (int l = 3; l > level; --l) machine.key('-');
    for (int l = 3; l < level; ++l) machine.key('+');
  }
  void drag(const view& v, int x1, int y1, int x2, int y2, mouse_button b = mouse_button::left) {
    machine.move(v.sx(x1), v.sy(y1)).press(b).move(v.sx(x2), v.sy(y2)).release(b);
  }
  void click(const view& v, int x, int y, mouse_button b = mouse_button::left) {
    machine.click(v.sx(x), v.sy(y), b);
  }
  // Ends the script with Esc and runs the editor through it. The pause
  // lets a dialog that drops the keys typed at it close first.
  void run(zoomeditor& z) {
    machine.wait_polls(5).key(keys::ESC);
    z.edit();
    EXPECT_EQ(machine.steps_left(), 0u);
  }

  mapweave map;
  font_glyphs glyphs;
};

TEST_F(zoom_test, the_view_has_the_size_of_its_level_and_grid) {
  struct size_case {
    int level;
    int grid;
    int width;
    int height;
  };
  const size_case cases[] = {{1, 0, 192, 160}, {1, 1, 200, 168}, {2, 0, 192, 160}, {2, 1, 196, 164},
                             {3, 0, 216, 180}, {3, 1, 219, 183}, {4, 0, 192, 160}, {4, 1, 194, 162},
                             {5, 0, 192, 160}, {5, 1, 193, 161}};
  for (const size_case& c : cases) {
    zoomeditor z{session};
    open_block(z, 0);
    go_to_level(c.level);
    if (c.grid) machine.key('g');
    machine.call([&] {
      const phantom_host& box = z.getimage_box();
      EXPECT_EQ(z.getzoomlevel(), c.level);
      EXPECT_EQ(box.getx(), 100);
      EXPECT_EQ(box.gety(), 12);
      EXPECT_EQ(box.getlengthx(), c.width) << "level " << c.level << " grid " << c.grid;
      EXPECT_EQ(box.getlengthy(), c.height) << "level " << c.level << " grid " << c.grid;
      const view v{c.level, c.grid};
      const int last = CELLS[c.level] * CELLS[c.level] - 1;
      EXPECT_EQ(machine.pixel(v.cellx(last, 23), v.celly(last, 19)), 100) << "the last pixel is drawn";
      if (c.grid) {
        EXPECT_EQ(machine.pixel(100 + c.width - 1, 12 + c.height - 1), 0) << "gaps stay clear";
      }
    });
    run(z);
  }
}

// Away from the user zooms in, towards the user out, a level a step.
TEST_F(zoom_test, the_wheel_zooms_as_plus_and_minus_do_and_stops_at_the_ends) {
  struct wheel_case {
    int steps;
    int level;
  } cases[] = {{-1, 4}, {-5, 5}, {2, 3}, {9, 1}};
  zoomeditor z{session};
  open_block(z, 0);
  for (const wheel_case& c : cases)
    machine.wheel(c.steps).wait_polls(3).call([&] {
      EXPECT_EQ(z.getzoomlevel(), c.level) << c.steps;
      const view v{c.level, 0};
      const int last = CELLS[c.level] * CELLS[c.level] - 1;
      EXPECT_EQ(machine.pixel(v.cellx(last, 23), v.celly(last, 19)), 100)
          << c.steps << ": drawn at the level";
    });
  run(z);
}

TEST_F(zoom_test, one_pixel_painted_in_block_mode_shows_in_all_64_copies) {
  zoomeditor z{session};
  open_block(z, 5);
  const view v{1, 0};
  go_to_level(1);
  click(v, 24 * 3 + 7, 20 * 2 + 4);  // cell 19, block pixel (7, 4)
  machine.call([&] {
    for (int bnum = 0; bnum < 64; ++bnum) {
      EXPECT_EQ(machine.pixel(v.cellx(bnum, 7), v.celly(bnum, 4)), 64) << "copy " << bnum;
      EXPECT_EQ(machine.pixel(v.cellx(bnum, 8), v.celly(bnum, 4)), 105) << "copy " << bnum;
    }
  });
  run(z);
  EXPECT_EQ(pixel_of(0, 5, 7, 4), 64);
  EXPECT_EQ(pixel_of(0, 5, 8, 4), 105);
}

TEST_F(zoom_test, a_block_shown_twice_in_a_region_changes_in_both_places) {
  set_cell(10, 10, 200, 0);
  set_cell(12, 11, 200, 0);
  zoomeditor z{session};
  open_region(z, 10, 10);
  const view v;
  click(v, 3, 2, mouse_button::right);  // cell 0, in colour 2
  machine.call([&] {
    EXPECT_EQ(machine.pixel(v.cellx(0, 3), v.celly(0, 2)), 80);
    EXPECT_EQ(machine.pixel(v.cellx(5, 3) + 2, v.celly(5, 2) + 2), 80) << "cell 5 shows the same block";
    EXPECT_EQ(machine.pixel(v.cellx(1, 3), v.celly(1, 2)), 100) << "block 0 elsewhere is untouched";
  });
  run(z);
  EXPECT_EQ(pixel_of(0, 200, 3, 2), 80) << "block 200 is painted like any other";
}

TEST_F(zoom_test, scrolling_reaches_the_last_row_and_column_and_no_further) {
  zoomeditor z{session};
  open_region(z, 0, 0);
  for (int i = 0; i < 70; ++i) machine.extended_key(keys::SCAN_RIGHT);
  for (int i = 0; i < 70; ++i) machine.extended_key(keys::SCAN_DOWN);
  set_cell(63, 63, 7, 1);
  const view v;
  machine.call([&] {
    EXPECT_EQ(z.getmwvposx(), 61);
    EXPECT_EQ(z.getmwvposy(), 61);
    EXPECT_EQ(machine.pixel(v.cellx(8, 0), v.celly(8, 0)), 127) << "map cell (63, 63) in the last cell";
  });
  for (int i = 0; i < 70; ++i) machine.extended_key(keys::SCAN_LEFT);
  machine.extended_key(keys::SCAN_UP);
  machine.call([&] {
    EXPECT_EQ(z.getmwvposx(), 0);
    EXPECT_EQ(z.getmwvposy(), 60);
  });
  run(z);
}

// At level 1 the cells are drawn whole rather than pixel by pixel; the
// empty ones stay empty there too.
TEST_F(zoom_test, a_view_opened_at_the_corner_shows_one_cell_and_the_rest_empty) {
  set_cell(63, 63, 7, 1);
  for (int level : {3, 1}) {
    zoomeditor z{session};
    open_region(z, 63, 63);
    go_to_level(level);
    machine.extended_key(keys::SCAN_RIGHT);
    const view v{level, 0};
    const int side = CELLS[level] * 24 * v.mag();
    machine.call([&] {
      EXPECT_EQ(z.getmwvposx(), 63) << "scrolling right from past the bound stays";
      EXPECT_EQ(count_in(100, 12, side, side * 20 / 24, 127), 480 * v.mag() * v.mag()) << "level " << level;
      for (int bnum = 1; bnum < CELLS[level] * CELLS[level]; ++bnum) {
        EXPECT_EQ(z.getblocknum(bnum), -1);
        EXPECT_EQ(machine.pixel(v.cellx(bnum, 10), v.celly(bnum, 10)), 0)
            << "level " << level << " cell " << bnum;
      }
    });
    run(z);
  }
}

TEST_F(zoom_test, block_mode_arrows_step_through_the_blocks_of_the_set) {
  zoomeditor z{session};
  open_block(z, 208);
  machine.extended_key(keys::SCAN_RIGHT).extended_key(keys::SCAN_DOWN);
  machine.call([&] { EXPECT_EQ(z.getblocknum(8), 209) << "the set's last block"; });
  for (int i = 0; i < 212; ++i) machine.extended_key(keys::SCAN_LEFT);
  machine.call([&] { EXPECT_EQ(z.getblocknum(0), 0); });
  run(z);
}

// Tools on a grid gap, at level 1 with the grid in block mode: the pixel
// tool and the picker leave it alone; the others take the first pixel of
// the next cell, and the gap after the last cell as the last pixel.
TEST_F(zoom_test, grid_gaps_are_skipped_by_the_pixel_tool_and_moved_on_by_the_others) {
  struct gap_case {
    const char* name;
    char tool;
    int x;  // screen column clicked, on a gap
    int changed_x;
    int colour;  // -1: nothing changes
  };
  const int between = 100 + 24;           // the gap after cell 0
  const int trailing = 100 + 8 * 25 - 1;  // the gap after cell 7
  const gap_case cases[] = {
      {"pixel", 'p', between, 0, -1},
      {"picker", 'c', between, 0, -1},
      {"line", 'l', between, 0, 64},
      {"solid box", 's', between, 0, 64},
      {"hollow box", 'h', between, 0, 64},
      {"line at the end", 'l', trailing, 23, 64},
      {"solid box at the end", 's', trailing, 23, 64},
      {"hollow box at the end", 'h', trailing, 23, 64},
  };
  for (const gap_case& c : cases) {
    paint_block(0, 0, 100);
    const std::vector<unsigned char> before = all_pictures();
    zoomeditor z{session};
    open_block(z, 0);
    go_to_level(1);
    machine.key('g').key(c.tool).click(c.x, 12 + 5);
    run(z);
    EXPECT_EQ(z.getcolor1(), 64) << c.name << ": no colour is taken from a gap";
    if (c.colour < 0) {
      EXPECT_EQ(all_pictures(), before) << c.name;
      continue;
    }
    EXPECT_EQ(pixel_of(0, 0, c.changed_x, 5), c.colour) << c.name;
    picture(0, 0)[5 * TWVBLOCKWIDTH + c.changed_x] = 100;
    EXPECT_EQ(all_pictures(), before) << c.name << ": one pixel only";
  }
}

// Area fill, block mode: an outline closes the region, and the block's
// edge ends it even where the next cell shows the same block.
TEST_F(zoom_test, a_fill_in_block_mode_stays_inside_its_outline_and_its_block) {
  paint_block(0, 0, 100);
  unsigned char* p = picture(0, 0);
  for (int x = 2; x <= 10; ++x) p[2 * TWVBLOCKWIDTH + x] = p[8 * TWVBLOCKWIDTH + x] = 90;
  for (int y = 2; y <= 8; ++y) p[y * TWVBLOCKWIDTH + 2] = p[y * TWVBLOCKWIDTH + 10] = 90;
  for (int y = 0; y < TWVBLOCKHEIGHT; ++y) p[y * TWVBLOCKWIDTH + 16] = 90;  // a wall down the block
  zoomeditor z{session};
  open_block(z, 0);
  const view v;
  machine.key('a');
  click(v, 24 + 5, 5);                              // inside the outline, in the second cell
  click(v, 24 + 12, 20 + 12, mouse_button::right);  // left of the wall, in the middle cell
  run(z);
  int inside = 0, left_of_wall = 0, right_of_wall = 0;
  for (int y = 0; y < TWVBLOCKHEIGHT; ++y)
    for (int x = 0; x < TWVBLOCKWIDTH; ++x) {
      const int colour = pixel_of(0, 0, x, y);
      if (colour == 64) ++inside;
      if (colour == 80 && x < 16) ++left_of_wall;
      if (colour == 80 && x > 16) ++right_of_wall;
    }
  EXPECT_EQ(inside, 7 * 5) << "the outline's inside, and nothing else";
  EXPECT_EQ(left_of_wall, 16 * 20 - 9 * 7) << "around the outline, up to the wall";
  EXPECT_EQ(right_of_wall, 0) << "the same block in the next cell is not a way round the wall";
  EXPECT_EQ(pixel_of(0, 0, 2, 2), 90);
}

// Walls across the block at x = 16 and y = 10 cut it into four regions,
// each against two of the block's edges; a fill in the middle cell, whose
// neighbours show the same block, stops at each edge.
TEST_F(zoom_test, a_fill_in_block_mode_stops_at_every_edge_of_the_block) {
  const struct {
    int x, y;                      // the pixel pressed
    int left, top, right, bottom;  // its region, edges included
  } cases[] = {{5, 5, 0, 0, 15, 9}, {20, 5, 17, 0, 23, 9}, {5, 15, 0, 11, 15, 19}, {20, 15, 17, 11, 23, 19}};
  for (const auto& c : cases) {
    paint_block(0, 0, 100);
    unsigned char* p = picture(0, 0);
    for (int y = 0; y < TWVBLOCKHEIGHT; ++y) p[y * TWVBLOCKWIDTH + 16] = 90;
    for (int x = 0; x < TWVBLOCKWIDTH; ++x) p[10 * TWVBLOCKWIDTH + x] = 90;
    zoomeditor z{session};
    open_block(z, 0);
    machine.key('a');
    click(view{}, TWVBLOCKWIDTH + c.x, TWVBLOCKHEIGHT + c.y);
    run(z);
    int inside = 0, outside = 0;
    for (int y = 0; y < TWVBLOCKHEIGHT; ++y)
      for (int x = 0; x < TWVBLOCKWIDTH; ++x) {
        if (pixel_of(0, 0, x, y) != 64) continue;
        const bool in = c.left <= x && x <= c.right && c.top <= y && y <= c.bottom;
        ++(in ? inside : outside);
      }
    EXPECT_EQ(inside, (c.right - c.left + 1) * (c.bottom - c.top + 1)) << "from " << c.x << ", " << c.y;
    EXPECT_EQ(outside, 0) << "from " << c.x << ", " << c.y;
  }
}

// Area fill on a map: the region crosses into the next cell's block,
// every copy of a changed block shows it, a cell without a picture ends
// the region, and the fill is one step of the session.history.
TEST_F(zoom_test, a_fill_on_the_map_crosses_cells_stops_at_missing_ones_and_undoes_as_one) {
  // Row 0: blocks 3, 4, 3; row 1: nothing, 5, 5; row 2: block 6. Blocks
  // 3, 4 and 6 have the missing pattern's colour 13, so a fill that read
  // the cell with no picture would run through it into row 2.
  const int cells[3][3] = {{3, 4, 3}, {-1, 5, 5}, {6, 6, 6}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) cells[y][x] < 0 ? set_cell(x, y, 0, 7) : set_cell(x, y, cells[y][x], 0);
  for (int b : {3, 4, 6}) paint_block(0, b, 13);
  zoomeditor z{session};
  open_region(z, 0, 0);
  const view v;
  int copy_on_screen = -1;
  std::vector<int> after_fill, after_undo;
  const auto colours = [this] {
    return std::vector<int>{pixel_of(0, 3, 5, 5), pixel_of(0, 4, 5, 5), pixel_of(0, 5, 5, 5),
                            pixel_of(0, 6, 5, 5)};
  };
  machine.key('a');
  click(v, 5, 5);
  machine.call([&] {
    copy_on_screen = machine.pixel(v.cellx(2, 5), v.celly(2, 5));
    after_fill = colours();
  });
  machine.key(keys::CTRL_Z).wait_polls(3).call([&] { after_undo = colours(); });
  run(z);
  EXPECT_EQ(after_fill, (std::vector<int>{64, 64, 105, 13})) << "blocks 3 and 4 filled, 5 and 6 not";
  EXPECT_EQ(copy_on_screen, 64) << "the copy of block 3 in the third cell is redrawn";
  EXPECT_EQ(after_undo, (std::vector<int>{13, 13, 105, 13})) << "one Ctrl+Z takes back the whole fill";
}

// The largest view, 192 x 160 pixels of one colour, fills whole.
TEST_F(zoom_test, a_fill_of_the_whole_largest_view_fills_every_cell) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) set_cell(x, y, x + 8 * y, 0);
  for (int b = 0; b < 64; ++b) paint_block(0, b, 100);
  zoomeditor z{session};
  open_region(z, 0, 0);
  go_to_level(1);
  machine.key('a');
  click(view{1, 0}, 100, 80);
  run(z);
  for (int b = 0; b < 64; ++b)
    EXPECT_EQ(std::count(picture(0, b), picture(0, b) + TWVBITMAPSIZE, 64), TWVBITMAPSIZE) << "block " << b;
}

// Two pointer reports, one at each corner of the block: the stroke joins
// them with the line tool's stepping, one pixel in every column.
TEST_F(zoom_test, a_fast_drag_leaves_a_connected_stroke_with_either_button) {
  const struct {
    mouse_button button;
    int colour;
  } cases[] = {{mouse_button::left, 64}, {mouse_button::right, 80}};
  for (const auto& c : cases) {
    paint_block(0, 0, 100);
    zoomeditor z{session};
    open_block(z, 0);
    const view v;
    drag(v, 0, 0, 23, 19, c.button);
    run(z);
    EXPECT_EQ(std::count(picture(0, 0), picture(0, 0) + TWVBITMAPSIZE, c.colour), 24) << c.colour;
    int lasty = 0;
    for (int x = 0; x < TWVBLOCKWIDTH; ++x) {
      int found = -1;
      for (int y = 0; y < TWVBLOCKHEIGHT; ++y)
        if (pixel_of(0, 0, x, y) == c.colour) found = y;
      ASSERT_GE(found, 0) << "column " << x << " of colour " << c.colour;
      EXPECT_LE(found - lasty, 1) << "column " << x << ": the stroke has no gap";
      lasty = found;
    }
    EXPECT_EQ(lasty, 19);
  }
}

TEST_F(zoom_test, a_pixel_drag_over_a_gap_paints_on_both_sides_only) {
  paint_block(0, 0, 100);
  zoomeditor z{session};
  open_block(z, 0);
  go_to_level(2);
  machine.key('g')
      .move(100 + 46, 20)
      .press()
      .move(100 + 47, 20)
      .move(100 + 48, 20)
      .move(100 + 49, 20)
      .release();
  run(z);
  EXPECT_EQ(pixel_of(0, 0, 23, 4), 64);
  EXPECT_EQ(pixel_of(0, 0, 0, 4), 64);
  EXPECT_EQ(std::count(picture(0, 0), picture(0, 0) + TWVBITMAPSIZE, 64), 2);
}

// A drag that goes out of the view and comes back in elsewhere paints
// where it was in the view, and nothing on the way it went outside.
TEST_F(zoom_test, a_pixel_drag_that_leaves_the_view_starts_again_where_it_comes_back) {
  paint_block(0, 0, 100);
  zoomeditor z{session};
  open_block(z, 0);
  const view v;
  machine.move(v.sx(2), v.sy(2)).press().move(50, v.sy(8)).move(v.sx(2), v.sy(15)).release();
  run(z);
  EXPECT_EQ(pixel_of(0, 0, 2, 2), 64);
  EXPECT_EQ(pixel_of(0, 0, 2, 15), 64);
  EXPECT_EQ(std::count(picture(0, 0), picture(0, 0) + TWVBITMAPSIZE, 64), 2);
}

TEST_F(zoom_test, lines_plot_the_stepped_pixels_between_both_ends) {
  struct line_case {
    int x1, y1, x2, y2;
    std::vector<std::pair<int, int>> plotted;
  };
  const line_case cases[] = {
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {0, 0, 4, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}}},
      {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
      {2, 5, 2, 5, {{2, 5}}},
      {1, 0, 2, 4, {{1, 0}, {1, 1}, {2, 2}, {2, 3}, {2, 4}}},
  };
  for (const line_case& c : cases) {
    paint_block(0, 0, 100);
    zoomeditor z{session};
    open_block(z, 0);
    z.updatezoom();
    z.changeline(c.x1, c.y1, c.x2, c.y2, 64);
    std::vector<std::pair<int, int>> plotted;
    for (int y = 0; y < TWVBLOCKHEIGHT; ++y)
      for (int x = 0; x < TWVBLOCKWIDTH; ++x)
        if (pixel_of(0, 0, x, y) == 64) plotted.emplace_back(x, y);
    std::sort(plotted.begin(), plotted.end(),
              [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    std::vector<std::pair<int, int>> expected = c.plotted;
    std::sort(expected.begin(), expected.end(),
              [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    EXPECT_EQ(plotted, expected) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

TEST_F(zoom_test, a_line_across_cells_paints_both_blocks_in_the_buttons_colour) {
  set_cell(0, 0, 1, 0);
  set_cell(1, 0, 2, 1);
  zoomeditor z{session};
  open_region(z, 0, 0);
  const view v;
  machine.key('l');
  drag(v, 20, 3, 27, 3, mouse_button::right);
  run(z);
  for (int x = 20; x < 24; ++x) EXPECT_EQ(pixel_of(0, 1, x, 3), 80);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel_of(1, 2, x, 3), 80);
  EXPECT_EQ(pixel_of(1, 2, 4, 3), 122);
}

// The band follows the pointer up to its last position, and what is
// painted ends where the button came up.
TEST_F(zoom_test, the_rubber_band_ends_where_the_button_is_let_go) {
  paint_block(0, 0, 100);
  zoomeditor z{session};
  open_block(z, 0);
  const view v;
  machine.key('l').move(v.sx(0), v.sy(0)).press().move(v.sx(4), v.sy(0)).move(v.sx(8), v.sy(0));
  machine.call([&] {
    EXPECT_EQ(machine.pixel(v.sx(8), v.sy(0)), 31) << "the band reaches the pointer";
    EXPECT_EQ(pixel_of(0, 0, 8, 0), 100) << "nothing is painted while dragging";
  });
  machine.release();
  run(z);
  for (int x = 0; x <= 8; ++x) EXPECT_EQ(pixel_of(0, 0, x, 0), 64) << x;
  EXPECT_EQ(pixel_of(0, 0, 9, 0), 100);
}

// The line's band covers, at the zoom's size, exactly the image pixels
// the line will paint: (0, 0) to (4, 1) steps through (1, 0), (2, 1) and
// (3, 1), and the screen under the band comes back when it moves.
TEST_F(zoom_test, the_line_band_covers_the_pixels_the_line_paints) {
  paint_block(0, 0, 100);
  zoomeditor z{session};
  open_block(z, 0);
  const view v;
  const std::set<std::pair<int, int>> line = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}};
  std::vector<std::pair<int, int>> banded, wrong;
  machine.key('l').move(v.sx(0), v.sy(0)).press().move(v.sx(6), v.sy(3)).move(v.sx(4), v.sy(1));
  machine.call([&] {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        int inked = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) inked += machine.pixel(v.sx(x) + dx, v.sy(y) + dy) == 31;
        const bool in_line = line.count({x, y}) != 0;
        if (inked == 9) banded.emplace_back(x, y);
        if (inked != (in_line ? 9 : 0)) wrong.emplace_back(x, y);
      }
  });
  machine.release();
  run(z);
  EXPECT_EQ(banded.size(), line.size());
  EXPECT_TRUE(wrong.empty()) << "first wrong pixel: " << wrong.front().first << ", " << wrong.front().second;
  for (const auto& p : line) EXPECT_EQ(pixel_of(0, 0, p.first, p.second), 64) << p.first << ", " << p.second;
}

// With the grid the band steps over the gaps: its sides lie on the screen
// columns of the image pixels they frame, on either side of a gap.
TEST_F(zoom_test, the_box_band_frames_its_pixels_across_a_grid_gap) {
  paint_block(0, 0, 100);
  zoomeditor z{session};
  open_block(z, 0);
  go_to_level(1);
  const view v{1, 1};
  machine.key('g').key('s').move(v.sx(21), v.sy(2)).press().move(v.sx(44), v.sy(6));
  machine.call([&] {
    const int middle = v.sy(4);
    EXPECT_EQ(machine.pixel(v.sx(21), middle), 31) << "left side";
    EXPECT_EQ(machine.pixel(v.sx(21) - 1, middle), 100);
    EXPECT_EQ(machine.pixel(v.sx(22), middle), 100);
    EXPECT_EQ(machine.pixel(v.sx(44), middle), 31) << "right side";
    EXPECT_EQ(machine.pixel(v.sx(44) + 1, middle), 100);
    EXPECT_EQ(machine.pixel(v.sx(43), middle), 100);
  });
  machine.release();
  run(z);
}

TEST_F(zoom_test, a_solid_box_has_its_outline_in_colour_1_and_inside_in_colour_2) {
  paint_block(0, 0, 100);
  zoomeditor z{session};
  open_block(z, 0);
  const view v;
  machine.key('s');
  drag(v, 5, 4, 2, 2);
  run(z);
  for (int y = 0; y < TWVBLOCKHEIGHT; ++y)
    for (int x = 0; x < TWVBLOCKWIDTH; ++x) {
      const bool inbox = x >= 2 && x <= 5 && y >= 2 && y <= 4;
      const bool inside = inbox && x > 2 && x < 5 && y == 3;
      const int expected = inside ? 80 : inbox ? 64 : 100;
      ASSERT_EQ(pixel_of(0, 0, x, y), expected) << x << ", " << y;
    }
}

// At level 1 a box from image column 2 to 30 covers block columns 2 and
// 6 twice: on its sides, and inside (image columns 26 and 6). A hollow box
// leaves its inside alone, so they keep the side's colour; a solid one
// paints its inside last, so they take the inside's.
TEST_F(zoom_test, a_box_over_copies_of_its_block_ends_as_painted_last) {
  for (const char key : {'h', 's'}) {
    paint_block(0, 0, 100);
    zoomeditor z{session};
    open_block(z, 0);
    go_to_level(1);
    machine.key(key);
    drag(view{1, 0}, 2, 2, 30, 5);
    run(z);
    for (int y = 0; y < TWVBLOCKHEIGHT; ++y)
      for (int x = 0; x < TWVBLOCKWIDTH; ++x) {
        const bool side = x == 2 || x == 6;
        const int inside = key == 's' ? 80 : side ? 64 : 100;
        const int expected = y == 2 || y == 5 ? 64 : y == 3 || y == 4 ? inside : 100;
        ASSERT_EQ(pixel_of(0, 0, x, y), expected) << key << " at " << x << ", " << y;
      }
  }
}

TEST_F(zoom_test, a_hollow_box_keeps_its_inside) {
  paint_block(0, 0, 100);
  zoomeditor z{session};
  open_block(z, 0);
  const view v;
  machine.key('h');
  drag(v, 2, 2, 5, 4);
  run(z);
  EXPECT_EQ(pixel_of(0, 0, 2, 2), 64);
  EXPECT_EQ(pixel_of(0, 0, 5, 4), 64);
  EXPECT_EQ(pixel_of(0, 0, 3, 3), 100);
  EXPECT_EQ(std::count(picture(0, 0), picture(0, 0) + TWVBITMAPSIZE, 64), 10);
}

// A picture no two pixels of which are alike along a row or a column.
void paint_pattern(unsigned char* p) {
  for (int y = 0; y < TWVBLOCKHEIGHT; ++y)
    for (int x = 0; x < TWVBLOCKWIDTH; ++x)
      p[y * TWVBLOCKWIDTH + x] = static_cast<unsigned char>(150 + x + 3 * y);
}

TEST_F(zoom_test, a_captured_cell_stamped_into_the_next_cell_copies_its_picture) {
  for (int level = 1; level <= 4; ++level) {
    set_cell(0, 0, 3, 0);
    set_cell(1, 0, 4, 1);
    paint_pattern(picture(0, 3));
    paint_block(1, 4, 124);
    zoomeditor z{session};
    open_region(z, 0, 0);
    go_to_level(level);
    const view v{level, 0};
    machine.key('i');
    drag(v, 0, 0, 23, 19);
    machine.key('b');
    click(v, 24, 0);
    run(z);
    EXPECT_EQ(z.getbitmapsizex(), 24) << "level " << level;
    EXPECT_EQ(z.getbitmapsizey(), 20) << "level " << level;
    EXPECT_EQ(std::memcmp(picture(1, 4), picture(0, 3), TWVBITMAPSIZE), 0) << "level " << level;
  }
}

TEST_F(zoom_test, the_stamp_drag_puts_back_what_it_passed_over) {
  paint_pattern(picture(0, 0));
  std::vector<unsigned char> before(picture(0, 0), picture(0, 0) + TWVBITMAPSIZE);
  zoomeditor z{session};
  open_block(z, 0);
  const view v;
  machine.key('i');
  drag(v, 0, 0, 1, 1);
  machine.key('b')
      .move(v.sx(10), v.sy(10))
      .press()
      .move(v.sx(12), v.sy(11))
      .move(v.sx(15), v.sy(5))
      .release();
  run(z);
  before[5 * TWVBLOCKWIDTH + 15] = before[0];
  before[5 * TWVBLOCKWIDTH + 16] = before[1];
  before[6 * TWVBLOCKWIDTH + 15] = before[TWVBLOCKWIDTH];
  before[6 * TWVBLOCKWIDTH + 16] = before[TWVBLOCKWIDTH + 1];
  EXPECT_EQ(std::vector<unsigned char>(picture(0, 0), picture(0, 0) + TWVBITMAPSIZE), before);
}

TEST_F(zoom_test, a_stamp_before_any_capture_says_so_and_paints_nothing) {
  const std::vector<unsigned char> before = all_pictures();
  zoomeditor z{session};
  open_block(z, 0);
  const view v;
  machine.key('b');
  click(v, 5, 5);
  machine.wait_for_text(glyphs, "No Bitmap Selected").click(160, 120);
  run(z);
  EXPECT_EQ(all_pictures(), before);
}

TEST_F(zoom_test, a_right_press_with_the_stamp_does_nothing) {
  paint_pattern(picture(0, 0));
  zoomeditor z{session};
  open_block(z, 0);
  const view v;
  machine.key('i');
  drag(v, 0, 0, 3, 3);
  const std::vector<unsigned char> before = all_pictures();
  machine.key('b');
  drag(v, 10, 10, 12, 12, mouse_button::right);
  run(z);
  EXPECT_EQ(all_pictures(), before);
}

// A clip captured at level 1 is larger than the view at level 5: it is
// held with its bottom-right corner on the view, and the pointer with it
// stays on the screen.
TEST_F(zoom_test, a_clip_larger_than_the_view_keeps_the_pointer_on_the_screen) {
  set_cell(7, 7, 9, 1);
  paint_pattern(picture(1, 9));
  zoomeditor z{session};
  open_region(z, 0, 0);
  go_to_level(1);
  machine.key('i').move(100, 12).press().move(291, 171).release();
  for (int i = 0; i < 4; ++i) machine.key('+');
  bool onscreen = true;
  machine.key('b').move(150, 100).press().move(300, 190).call([&] {
    onscreen = mousestatus().x >= 0 && mousestatus().x < 320 && mousestatus().y >= 0 && mousestatus().y < 200;
  });
  machine.move(10, 10).release();
  run(z);
  EXPECT_TRUE(onscreen);
  EXPECT_EQ(z.getbitmapsizex(), 192);
  EXPECT_EQ(std::memcmp(picture(0, 0), picture(1, 9), TWVBITMAPSIZE), 0);
}

TEST_F(zoom_test, the_picker_takes_the_colour_under_the_pointer_for_its_button) {
  set_cell(63, 0, 3, 0);
  zoomeditor z{session};
  open_region(z, 62, 0);  // cell 2 lies past the map's edge
  const view v;
  machine.key('c');
  click(v, 5, 5);
  click(v, 30, 5, mouse_button::right);
  machine.call([&] {
    EXPECT_EQ(z.getcolor1(), 100);
    EXPECT_EQ(z.getcolor2(), 103);
  });
  click(v, 60, 5);
  run(z);
  EXPECT_EQ(z.getcolor1(), 100) << "a cell past the edge changes nothing";
}

// Every pixel of the block a colour of its own, by its place: a row read
// with another stride than the block's width, or x and y traded, picks
// another pixel's colour.
TEST_F(zoom_test, the_picker_takes_the_pixel_of_its_row_and_column) {
  for (int i = 0; i < TWVBITMAPSIZE; ++i) picture(0, 0)[i] = static_cast<unsigned char>(i % 251);
  zoomeditor z{session};
  open_block(z, 0);
  const view v;
  machine.key('c');
  click(v, 5, 3);
  click(v, 2, 7, mouse_button::right);
  run(z);
  EXPECT_EQ(z.getcolor1(), pixel_of(0, 0, 5, 3));
  EXPECT_EQ(z.getcolor2(), pixel_of(0, 0, 2, 7));
}

TEST_F(zoom_test, undo_is_the_capital_u_and_restores_the_last_snapshot) {
  struct undo_case {
    const char* name;
    std::string keys;  // typed after painting
    int expected;
  };
  const undo_case cases[] = {
      {"u does nothing", "u", 64},
      {"U undoes", "U", 100},
      {"a second U writes the same again", "UU", 100},
      {"a tool chosen again takes a new snapshot", "pU", 64},
      {"a refresh takes a new snapshot", "RU", 64},
      {"the grid takes a new snapshot", "gU", 64},
      {"a zoom takes a new snapshot", "+U", 64},
  };
  for (const undo_case& c : cases) {
    paint_block(0, 0, 100);
    zoomeditor z{session};
    open_block(z, 0);
    const view v;
    click(v, 2, 2);
    machine.type(c.keys);
    run(z);
    EXPECT_EQ(pixel_of(0, 0, 2, 2), c.expected) << c.name;
  }
}

TEST_F(zoom_test, the_undo_button_undoes_too) {
  zoomeditor z{session};
  open_block(z, 0);
  const view v;
  click(v, 2, 2);
  machine.click(UNDO_BUTTON.x, UNDO_BUTTON.y);
  run(z);
  EXPECT_EQ(pixel_of(0, 0, 2, 2), 100);
}

// After a scroll the view shows other blocks: undo must not write the
// pixels of those it showed before into them.
TEST_F(zoom_test, undo_after_a_scroll_writes_nothing_into_the_blocks_now_shown) {
  set_cell(0, 0, 1, 0);
  set_cell(1, 0, 2, 0);
  const std::vector<unsigned char> untouched(picture(0, 1), picture(0, 1) + TWVBITMAPSIZE);
  zoomeditor z{session};
  open_region(z, 1, 0);
  const view v;
  click(v, 2, 2);
  machine.extended_key(keys::SCAN_LEFT).key('U');
  run(z);
  EXPECT_EQ(std::vector<unsigned char>(picture(0, 1), picture(0, 1) + TWVBITMAPSIZE), untouched);
  EXPECT_EQ(pixel_of(0, 2, 2, 2), 64) << "the painting kept";
}

// A step to another block and back is two moves, each taking a snapshot;
// an arrow that cannot move takes none.
TEST_F(zoom_test, undo_goes_back_to_the_last_move_and_an_arrow_that_stays_is_no_move) {
  struct move_case {
    const char* name;
    std::vector<int> scans;  // pressed after painting
    int expected;
  };
  const move_case cases[] = {
      {"there and back", {keys::SCAN_RIGHT, keys::SCAN_LEFT}, 64},
      {"left from block 0 stays", {keys::SCAN_LEFT}, 100},
  };
  for (const move_case& c : cases) {
    paint_block(0, 0, 100);
    zoomeditor z{session};
    open_block(z, 0);
    click(view{}, 2, 2);
    for (int scan : c.scans) machine.extended_key(scan);
    machine.key('U');
    run(z);
    EXPECT_EQ(z.getblocknum(0), 0) << c.name;
    EXPECT_EQ(pixel_of(0, 0, 2, 2), c.expected) << c.name;
  }
}

TEST_F(zoom_test, a_held_right_button_on_the_grid_button_toggles_once) {
  zoomeditor z{session};
  open_block(z, 0);
  machine.move(GRID_BUTTON.x, GRID_BUTTON.y).press(mouse_button::right).wait_polls(50);
  machine.release(mouse_button::right).call([&] { EXPECT_EQ(z.getgridwidth(), 1); });
  run(z);
}

// Cells naming a tile set the map does not count or a block their set
// lacks show the missing-block pattern and are never read or written.
TEST_F(zoom_test, cells_that_refer_to_nothing_show_the_pattern_and_take_no_paint) {
  set_cell(1, 0, 50, 1);  // set 1 has 10 blocks
  set_cell(2, 0, 0, 2);   // a set the map does not count
  set_cell(0, 1, 0, 7);
  set_cell(1, 1, 255, 255);
  const std::vector<unsigned char> before = all_pictures();
  const std::pair<int, int> missing[] = {{1, 0}, {2, 0}, {0, 1}, {1, 1}};  // map cells
  for (int level : {1, 3}) {
    zoomeditor z{session};
    open_region(z, 0, 0);
    go_to_level(level);
    const view v{level, 0};
    machine.call([&] {
      for (const auto& [cx, cy] : missing) {
        const int bnum = cy * CELLS[level] + cx;
        for (int y = 0; y < TWVBLOCKHEIGHT; ++y)
          for (int x = 0; x < TWVBLOCKWIDTH; ++x)
            ASSERT_EQ(machine.pixel(v.cellx(bnum, x), v.celly(bnum, y)), missingblockpicture()[y * 24 + x])
                << "level " << level << " cell " << bnum;
      }
    });
    machine.key('c');
    click(v, 30, 5);
    machine.call([&] { EXPECT_EQ(z.getcolor1(), 64) << "the picker takes nothing from them"; });
    machine.key('i');
    drag(v, 0, 0, 47, 19);
    machine.key('p');
    click(v, 30, 5);
    machine.key('s');
    drag(v, 20, 2, 71, 15);
    run(z);
    EXPECT_EQ(z.getbitmapbuffer()[30], 0) << "a missing cell is captured as colour 0";
    EXPECT_EQ(z.getbitmapbuffer()[5], 100);
  }
  std::vector<unsigned char> after = all_pictures();
  // Only block 0 of set 0 (cell 0) took the box.
  for (int y = 2; y <= 15; ++y)
    for (int x = 20; x < TWVBLOCKWIDTH; ++x) {
      EXPECT_EQ(pixel_of(0, 0, x, y), y == 2 || y == 15 || x == 20 ? 64 : 80);
      after[y * TWVBLOCKWIDTH + x] = 100;
    }
  EXPECT_EQ(after, before);
}

TEST_F(zoom_test, a_swatch_chosen_twice_opens_set_color_preset_with_its_values) {
  setpalreg(11, 22, 33, 74);
  zoomeditor z{session};
  open_block(z, 0);
  machine.click(25, 128);  // row 1, column 2 of page 0
  machine.call([&] {
    EXPECT_EQ(z.getcolor1(), 74);
    EXPECT_EQ(machine.pixel(20, 124), 31) << "the colour-1 frame moved there";
    EXPECT_EQ(machine.pixel(0, 115), 24) << "and left colour 64";
  });
  machine.click(25, 128, mouse_button::right);
  machine.call([&] { EXPECT_FALSE(machine.find_text(glyphs, "Set Color")) << "a right click only chooses"; });
  machine.click(25, 128).wait_for_text(glyphs, "Set Color");
  machine.call([&] {
    for (const char* value : {"11", "22", "33"})
      EXPECT_TRUE(machine.find_text(glyphs, value, 20, 35, 150, 140)) << value;
  });
  machine.click(115, 125);  // Cancel
  run(z);
  EXPECT_EQ(z.getcolor2(), 74);
}

// Swatches overlap by their shared border, so they lie 10 across and 9
// down apart; the last row and column are reached on both pages.
TEST_F(zoom_test, a_click_chooses_the_swatch_under_it_on_either_page) {
  struct swatch_case {
    int x, y;
    bool second_page;
    int colour;
  };
  const swatch_case cases[] = {{75, 120, false, 71}, {5, 182, false, 120}, {75, 182, false, 127},
                               {45, 147, false, 92}, {75, 182, true, 191}, {15, 125, true, 137}};
  for (const swatch_case& c : cases) {
    zoomeditor z{session};
    open_block(z, 0);
    if (c.second_page) machine.key('w');
    machine.click(c.x, c.y);
    run(z);
    EXPECT_EQ(z.getcolor1(), c.colour) << c.x << "," << c.y << (c.second_page ? " page 2" : "");
  }
}

TEST_F(zoom_test, set_color_changes_the_register_live_and_cancel_puts_it_back) {
  struct dialog_case {
    const char* name;
    int buttonx;
    int red_after;
    int blue_after;
  };
  const dialog_case cases[] = {{"OK keeps", 55, 63, 5}, {"Cancel restores", 115, 11, 33}};
  for (const dialog_case& c : cases) {
    setpalreg(11, 22, 33, 64);
    zoomeditor z{session};
    open_block(z, 0);
    machine.click(5, 120).wait_for_text(glyphs, "Set Color");
    testing_support::retype(machine, 70, 59, "63");
    machine.wait_polls(3).call([&] {
      char r, g, b;
      getpalreg(r, g, b, 64);
      EXPECT_EQ(r, 63) << c.name << ": live";
      EXPECT_EQ(g, 22);
    });
    testing_support::retype(machine, 70, 99, "5");
    machine.wait_polls(3).call([&] {
      char r, g, b;
      getpalreg(r, g, b, 64);
      EXPECT_EQ(b, 5) << c.name << ": live";
    });
    machine.click(c.buttonx, 125);
    run(z);
    char r, g, b;
    getpalreg(r, g, b, 64);
    EXPECT_EQ(r, c.red_after) << c.name;
    EXPECT_EQ(g, 22) << c.name;
    EXPECT_EQ(b, c.blue_after) << c.name;
  }
}

TEST_F(zoom_test, the_page_switch_shows_the_other_64_colours_and_hides_marks) {
  zoomeditor z{session};
  z.setcolor2(128);
  open_block(z, 0);
  machine.key('w').call([&] {
    EXPECT_EQ(z.gettopcolor(), 128);
    EXPECT_EQ(machine.pixel(5, 120), 128);
    EXPECT_NE(machine.pixel(0, 115), 31) << "colour 64's mark is not on this page";
    EXPECT_EQ(machine.pixel(1, 116), 31) << "colour 2, 128, is marked on the page's first swatch";
  });
  machine.click(90, 150).call([&] {
    EXPECT_EQ(z.gettopcolor(), 64) << "the bar switches back";
    EXPECT_EQ(machine.pixel(0, 115), 31);
  });
  run(z);
}

struct rgb {
  int r, g, b;
  bool operator==(const rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

void PrintTo(const rgb& c, std::ostream* os) { *os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

rgb reg(int c) {
  char r, g, b;
  getpalreg(r, g, b, c);
  return {r, g, b};
}

TEST_F(zoom_test, the_fade_steps_each_component_between_the_two_colours) {
  struct fade_case {
    int low;
    rgb lowvalue;
    int high;
    rgb highvalue;
    std::vector<rgb> expected;  // from low to high
  };
  const fade_case cases[] = {
      {64,
       {0, 0, 0},
       71,
       {7, 0, 0},
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}}},
      {64,
       {0, 0, 0},
       72,
       {4, 0, 0},
       {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 0, 0}, {4, 0, 0}, {4, 0, 0}}},
      {64, {0, 0, 0}, 67, {63, 0, 0}, {{9, 0, 0}, {30, 0, 0}, {51, 0, 0}, {63, 0, 0}}},
      {64, {0, 0, 0}, 68, {4, 8, 63}, {{0, 0, 7}, {1, 2, 22}, {2, 4, 38}, {3, 6, 54}, {4, 8, 63}}},
      {190, {20, 20, 20}, 191, {10, 30, 20}, {{16, 24, 20}, {10, 30, 20}}},
  };
  for (const fade_case& c : cases)
    for (bool swapped : {false, true}) {
      for (int k = c.low; k <= c.high; ++k) setpalreg(50, 50, 50, k);
      setpalreg(static_cast<char>(c.lowvalue.r), static_cast<char>(c.lowvalue.g),
                static_cast<char>(c.lowvalue.b), c.low);
      setpalreg(static_cast<char>(c.highvalue.r), static_cast<char>(c.highvalue.g),
                static_cast<char>(c.highvalue.b), c.high);
      zoomeditor z{session};
      z.setcolor1(swapped ? c.high : c.low);
      z.setcolor2(swapped ? c.low : c.high);
      z.fade_palette();
      for (int k = c.low; k <= c.high; ++k)
        EXPECT_EQ(reg(k), c.expected[k - c.low])
            << c.low << "-" << c.high << " colour " << k << (swapped ? " swapped" : "");
    }
}

TEST_F(zoom_test, the_fade_leaves_colours_outside_the_palette_box_alone) {
  const std::pair<int, int> cases[] = {{10, 70}, {100, 200}, {63, 64}, {191, 192}, {0, 255}, {80, 80}};
  for (const auto& [c1, c2] : cases) {
    for (int k = 0; k < 256; ++k) setpalreg(static_cast<char>(k % 64), 7, static_cast<char>(63 - k % 64), k);
    zoomeditor z{session};
    z.setcolor1(c1);
    z.setcolor2(c2);
    z.fade_palette();
    for (int k = 0; k < 256; ++k)
      ASSERT_EQ(reg(k), (rgb{k % 64, 7, 63 - k % 64})) << c1 << "-" << c2 << " changed colour " << k;
  }
}

// "=" with a colour the palette box does not offer says why, and fades
// nothing.
TEST_F(zoom_test, the_fade_key_with_a_colour_outside_the_box_says_why) {
  for (int k = 0; k < 256; ++k) setpalreg(static_cast<char>(k % 64), 7, static_cast<char>(63 - k % 64), k);
  zoomeditor z{session};
  open_block(z, 0);
  z.setcolor1(10);
  bool said = false;
  machine.key('=').wait_for_text(glyphs, "A gradient needs two colours from 64 to 191").call([&] {
    said = machine.find_text(glyphs, "Gradient").has_value();
  });
  machine.click(160, 120);
  run(z);
  EXPECT_TRUE(said);
  for (int k = 0; k < 256; ++k) ASSERT_EQ(reg(k), (rgb{k % 64, 7, 63 - k % 64})) << "colour " << k;
}

TEST_F(zoom_test, the_fade_button_fades_between_the_chosen_colours) {
  setpalreg(0, 0, 0, 64);
  setpalreg(63, 0, 0, 67);
  zoomeditor z{session};
  open_block(z, 0);
  machine.click(35, 115 + 5, mouse_button::right).click(35, 91);  // colour 67 for the right button, then "="
  run(z);
  EXPECT_EQ(reg(65), (rgb{30, 0, 0}));
}

TEST_F(zoom_test, the_readout_shows_the_block_pixel_under_the_pointer) {
  zoomeditor z{session};
  open_block(z, 0);
  const view v;
  machine.move(v.sx(24 + 7), v.sy(3)).wait_polls(3).call([&] {
    EXPECT_TRUE(machine.find_text(glyphs, "7, 3", 0, 0, 50, 12));
  });
  machine.move(5, 150).wait_polls(3).move(v.sx(24 + 7), v.sy(3)).wait_polls(3).call([&] {
    EXPECT_TRUE(machine.find_text(glyphs, "7, 3", 0, 0, 50, 12)) << "shown again after it was erased";
  });
  run(z);
}

TEST_F(zoom_test, a_refused_buffer_is_reported_and_the_editor_does_not_open) {
  struct refusal_case {
    int granted;
    const char* message;
  };
  for (const refusal_case& c : {refusal_case{0, "Error allocating memory for bitmap buffer"},
                                refusal_case{1, "Error allocating memory for undo buffer"}}) {
    machine.wait_for_text(glyphs, c.message).click(160, 120);
    testing_support::storage_refusal refusal(1, c.granted);
    zoomeditor z{session};
    open_block(z, 0);
    drawbox(0, 0, 320, 200, 9, 9);
    z.edit();
    EXPECT_EQ(machine.steps_left(), 0u) << c.message;
    EXPECT_EQ(count_colour(9), 64000) << "edit() returned at once";
  }
}

TEST_F(zoom_test, set_color_rows_follow_the_font_height) {
  setpalreg(1, 2, 3, 64);
  zoomeditor z{session};
  open_block(z, 0);
  machine.click(5, 120).wait_for_text(glyphs, "Set Color").call([&] {
    const auto ok = machine.find_text(glyphs, "OK", 20, 35, 150, 160);
    ASSERT_TRUE(ok);
    EXPECT_GE(ok->y, 35 + 80) << "the buttons' row with the system font";
    EXPECT_LT(ok->y, 35 + 100);
  });
  machine.click(115, 125);
  run(z);
}

}  // namespace
