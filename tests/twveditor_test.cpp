// The tile set editor on the scripted machine: the cursor rules, the copy
// buffer, the picture and count commands, New's question, scrolling
// through sets of more than 100 blocks, a set without blocks, and the
// panel and loop that turn clicks and keys into commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editors/tileset/twvedit.h"
#include "gui/status.h"
#include "gui/toolkit.h"
#include "platform/keys.h"
#include "platform/pc.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"
#include "support/tileblocks.h"

namespace {

using testing_support::bytes;
using testing_support::encode;
using testing_support::font_glyphs;
using testing_support::machine_test;
using testing_support::MESSAGE_OK_X;
using testing_support::MESSAGE_OK_Y;
using testing_support::sampleblock;
using testing_support::world_folder;
using cmd = tileweave_command;

// Block i of a set the fixture fills: sampleblock(i)'s attributes and
// reserved bytes, and a picture all of colour i + 1.
tileweaveblock fixtureblock(int i) {
  tileweaveblock b = sampleblock(i);
  // Block 0 is colour 1 and block 254 colour 255, so one pixel tells which block is shown, and
  // none looks like colour 0, which the tests expect where no block is drawn. The value fits a
  // byte up to i = 254.
  std::memset(b.bitmap, i + 1, sizeof b.bitmap);
  return b;
}

// The middle of a screen cell, and the top-left of the panel's buttons.
int cell_x(int column) { return column * 24 + 12; }
int cell_y(int row) { return row * 20 + 10; }
// Ten columns of 24 pixels fill x 0 to 239, and the panel takes the rest of the 320.
constexpr int PANEL_X = 240;

class twv_editor_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    testing_support::make_system_font(textfont());
    initvga();
    showmouse();
    fill(32);
    editor.set_tileweave(&set);
  }
  void fill(int count) {
    ASSERT_EQ(set.resizeblocks(count), NO_ERROR);
    for (int i = 0; i < count; ++i) set.getblocks()[i] = fixtureblock(i);
  }
  cmd key(int ascii) {
    machine.key(ascii);
    return typed();
  }
  cmd extended(int scan) {
    machine.extended_key(scan);
    return typed();
  }
  // The machine hands out a key at the poll after the one that saw the
  // key before it taken; the editor's loop asks kbhit until then, and so
  // does this, once, before the editor's own question.
  cmd typed() {
    pc::kbhit();
    return editor.runcommand(editor.parse_keyboard());
  }
  // A left click as the editor's loop sees it before parse_mouse.
  cmd click(int x, int y) {
    mousestatus() = mouseinfo{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 1, 0, 0, 0, 0};
    return editor.runcommand(editor.parse_mouse());
  }
  // The cursor onto block n, which must be among the rows shown.
  void moveto(int n) {
    click(cell_x(n % 10), cell_y(n / 10 - editor.getfirstblock() / 10));
    ASSERT_EQ(editor.geteditnum(), n);
  }
  // For the tests whose commands open dialogs: a click waits until the
  // screen has answered the step before it.
  void settle() { machine.set_settling_polls(4); }
  bytes block(int n) const { return encode(set.getblocks()[n]); }
  // Every block of the set as the fixture made it, first to last.
  bool untouched(int count) const {
    for (int i = 0; i < count; ++i)
      if (block(i) != encode(fixtureblock(i))) return false;
    return true;
  }

  tileweave set;
  tileweave_editor editor{session};
  font_glyphs glyphs;
};

// The cursor moves as a number: Down and Up by 10, Right and Left by 1, and a move whose target is
// not a block leaves it where it was. From 22, Down would be 32, which a set of 32 blocks does not
// have.
TEST_F(twv_editor_test, the_cursor_moves_only_onto_blocks_the_set_has) {
  struct move_case {
    const char* name;
    int count, from, scan, to;
  } cases[] = {
      {"Down from 21 to 31", 32, 21, keys::SCAN_DOWN, 31},
      {"Down from 22 stays: there is no block 32", 32, 22, keys::SCAN_DOWN, 22},
      {"Up from 25 to 15", 32, 25, keys::SCAN_UP, 15},
      {"Up in row 0 stays", 32, 5, keys::SCAN_UP, 5},
      {"Right at column 9 of the last full row stays", 30, 29, keys::SCAN_RIGHT, 29},
      {"Right at column 9 wraps to the next row", 32, 29, keys::SCAN_RIGHT, 30},
      {"Right at the last block stays", 32, 31, keys::SCAN_RIGHT, 31},
      {"Left at block 0 stays", 32, 0, keys::SCAN_LEFT, 0},
      {"Left at column 0 of row 3 goes to 29", 32, 30, keys::SCAN_LEFT, 29},
  };
  for (const move_case& c : cases) {
    fill(c.count);
    moveto(c.from);
    // The command is reported even when the cursor cannot move, so it is checked separately from
    // the position.
    EXPECT_EQ(extended(c.scan), c.scan == keys::SCAN_DOWN   ? cmd::cursor_down
                                : c.scan == keys::SCAN_UP   ? cmd::cursor_up
                                : c.scan == keys::SCAN_LEFT ? cmd::cursor_left
                                                            : cmd::cursor_right)
        << c.name;
    EXPECT_EQ(editor.geteditnum(), c.to) << c.name;
    // The row and column must agree with the number: block 31 is row 3, column 1.
    EXPECT_EQ(editor.getypos() * 10 + editor.getxpos(), c.to) << c.name;
  }
}

TEST_F(twv_editor_test, a_click_picks_the_block_under_it_and_the_panel_column_is_no_block) {
  EXPECT_EQ(click(cell_x(7), cell_y(1)), cmd::setpos);
  EXPECT_EQ(editor.geteditnum(), 17);
  // The cell at row 6, column 5 would be block 65, far beyond the last block, 31.
  click(cell_x(5), cell_y(6));
  EXPECT_EQ(editor.geteditnum(), 31) << "a click below the last block puts the cursor on it";
  moveto(4);
  EXPECT_EQ(click(PANEL_X, cell_y(0)), cmd::nothing) << "x 240 is the panel's frame";
  EXPECT_EQ(editor.geteditnum(), 4);
}

TEST_F(twv_editor_test, each_key_gives_its_command_in_either_case) {
  struct key_case {
    int code;
    cmd expected;
  } cases[] = {
      {keys::ENTER, cmd::store_block},
      {' ', cmd::write_block},
      {'b', cmd::import_bitmap},
      {'S', cmd::save_tileweave},
      {'l', cmd::load_tileweave},
      {'C', cmd::clear_block},
      {'e', cmd::edit_image},
      {'T', cmd::edit_block_attributes},
      {'m', cmd::mirror_block},
      {'F', cmd::flip_block},
      {'v', cmd::show_bmp},
      {'A', cmd::show_about},
      {keys::ESC, cmd::quit},
      {'n', cmd::nothing},
      {'W', cmd::nothing},
  };
  // The keys are only parsed here, not run, so none of the commands opens a dialog or changes a
  // block.
  for (const key_case& c : cases) {
    machine.key(c.code);
    pc::kbhit();
    EXPECT_EQ(editor.parse_keyboard(), c.expected) << c.code;
  }
  // With no key waiting the parser returns at once instead of blocking, which the editor's loop
  // relies on to keep looking at the mouse as well.
  EXPECT_EQ(editor.parse_keyboard(), cmd::nothing) << "no key waiting";
}

// P hands the block under the cursor to whoever opened the editor to pick
// one, and leaves; opened only to edit, the editor stays.
TEST_F(twv_editor_test, p_picks_the_block_only_in_an_editor_opened_to_pick) {
  const struct {
    bool picking;
    cmd expected;
    int picked;
  } cases[] = {{false, cmd::nothing, -1}, {true, cmd::quit, 3}};
  for (const auto& c : cases) {
    tileweave_editor e{session};
    e.set_tileweave(&set);
    e.setpicking(c.picking);
    for (int i = 0; i < 3; ++i) e.runcommand(cmd::cursor_right);
    machine.key('p');
    pc::kbhit();
    EXPECT_EQ(e.runcommand(e.parse_keyboard()), c.expected) << c.picking;
    EXPECT_EQ(e.getpicked(), c.picked) << c.picking;
  }
}

TEST_F(twv_editor_test, an_extended_key_is_read_whole_and_its_scan_code_is_no_letter) {
  // Right is 'M' (mirror), F9 'C' (clear), F8 'B' (import), Shift+F1 'T'
  // (attributes): none of them may act, nor open a box.
  struct key_case {
    int scan;
    cmd expected;
  } cases[] = {{keys::SCAN_RIGHT, cmd::cursor_right},
               {keys::SCAN_F9, cmd::nothing},
               {keys::SCAN_F8, cmd::nothing},
               {keys::SCAN_SHIFT_F1, cmd::nothing}};
  for (const key_case& c : cases) {
    EXPECT_EQ(extended(c.scan), c.expected) << c.scan;
    // An extended key arrives as a 0 followed by its scan code. If the second part were left
    // waiting, the next read would take it for a letter.
    EXPECT_FALSE(pc::kbhit()) << c.scan;
  }
  EXPECT_TRUE(untouched(32));
  // Of the four keys only Right may move the cursor, once, from 0 to 1.
  EXPECT_EQ(editor.geteditnum(), 1);
}

TEST_F(twv_editor_test, space_puts_down_only_what_enter_picked_up) {
  moveto(5);
  // The command is still reported with an empty copy buffer; it is the block that must not change.
  EXPECT_EQ(key(' '), cmd::write_block);
  EXPECT_TRUE(untouched(32)) << "before any Enter, Space leaves the block";
  moveto(3);
  EXPECT_EQ(key(keys::ENTER), cmd::store_block);
  EXPECT_EQ(encode(editor.getblockbuffer()), encode(fixtureblock(3)));
  moveto(7);
  key(' ');
  EXPECT_EQ(block(7), encode(fixtureblock(3))) << "picture, attributes and reserved bytes";
  // Picking up copies and does not move, so block 3 keeps its contents. The check on block 8
  // catches a write running past the end of block 7.
  EXPECT_EQ(block(3), encode(fixtureblock(3)));
  EXPECT_EQ(block(8), encode(fixtureblock(8)));
}

TEST_F(twv_editor_test, mirror_and_flip_move_every_pixel_and_keep_the_attributes) {
  // Each function gives the old offset for a new place. The top-left pixel comes from offset 23
  // when mirrored, the end of the same row, and from 19 * 24 = 456 when flipped, the start of the
  // bottom row.
  struct turn_case {
    int key;
    std::function<int(int, int)> from;  // the old pixel that lands at (row, column)
  } cases[] = {{'m', [](int r, int c) { return r * 24 + 23 - c; }},
               {'f', [](int r, int c) { return (19 - r) * 24 + c; }}};
  for (const turn_case& c : cases) {
    tileweaveblock original = fixtureblock(6);
    // The 480 pixels need more values than a byte has, so they repeat every 251. That is no
    // multiple of the row length of 24, so pixels next to each other, across or down, differ and a
    // misplaced row or column shows.
    for (int p = 0; p < 480; ++p) original.bitmap[p] = static_cast<std::uint8_t>(p % 251);
    set.getblocks()[6] = original;
    moveto(6);
    key(c.key);
    tileweaveblock expected = original;
    for (int r = 0; r < 20; ++r)
      for (int col = 0; col < 24; ++col) expected.bitmap[r * 24 + col] = original.bitmap[c.from(r, col)];
    EXPECT_EQ(block(6), encode(expected)) << static_cast<char>(c.key);
  }
}

TEST_F(twv_editor_test, clear_asks_first_and_keeps_the_reserved_bytes) {
  settle();
  struct clear_case {
    int answer;
    bool cleared;
  } cases[] = {{'n', false}, {'y', true}};
  for (const clear_case& c : cases) {
    moveto(9);
    // The answer is queued before the command runs, because the question holds runcommand until it
    // is answered.
    machine.key(c.answer);
    editor.runcommand(cmd::clear_block);
    EXPECT_EQ(machine.steps_left(), 0u) << "the question was asked";
    tileweaveblock expected = fixtureblock(9);
    if (c.cleared) {
      // All fields become zero except the reserved bytes, which are put back from the block as it
      // was.
      expected = tileweaveblock{};
      std::memcpy(expected.reserved, fixtureblock(9).reserved, sizeof expected.reserved);
    }
    EXPECT_EQ(block(9), encode(expected)) << static_cast<char>(c.answer);
  }
}

TEST_F(twv_editor_test, a_count_change_clears_new_blocks_and_confirms_dropping_any) {
  settle();
  struct count_case {
    const char* name;
    int count, cursor;
    const char* entered;
    // A question is due only when blocks would be lost, and losing a single one, as from 40 to 39,
    // is enough. When the shrink goes ahead, a cursor beyond the new end moves to the last block:
    // 35 becomes 9 in a set of 10.
    int confirmation;  // 0: no question
    int newcount, newcursor;
  } cases[] = {
      {"32 to 40", 32, 20, "40", 0, 40, 20},
      {"40 to 10, confirmed", 40, 35, "10", 'y', 10, 9},
      {"40 to 10, called off", 40, 35, "10", 'n', 40, 35},
      {"40 to 39, called off", 40, 35, "39", 'n', 40, 35},
  };
  for (const count_case& c : cases) {
    fill(c.count);
    moveto(c.cursor);
    testing_support::answercount(machine, c.entered);
    // Comes after the count, the order in which the editor asks. In a case without a question
    // nothing is queued, and a box that opened anyway would find no answer in the script.
    if (c.confirmation) machine.key(c.confirmation);
    editor.runcommand(cmd::control_tileweave);
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
    EXPECT_EQ(set.getnumofblocks(), c.newcount) << c.name;
    EXPECT_EQ(editor.geteditnum(), c.newcursor) << c.name;
    EXPECT_TRUE(untouched(std::min(c.count, c.newcount))) << c.name;
    // Runs only where the set grew; from 32 to 40 it looks at blocks 32 to 39.
    for (int i = c.count; i < c.newcount; ++i)
      EXPECT_EQ(block(i), encode(tileweaveblock{})) << c.name << " " << i;
  }
}

TEST_F(twv_editor_test, new_asks_to_save_the_set_first_and_cancel_or_a_failed_save_keeps_it) {
  settle();
  world_folder world;
  struct new_case {
    const char* name;
    const char* answer;  // to the save question
    bool full_disk;
    int count;  // afterwards
  } cases[] = {
      {"Cancel", "c", false, 32},
      {"a save that fails", "y", true, 32},
      {"No", "n", false, 20},
      {"Yes", "y", false, 20},
  };
  for (const new_case& c : cases) {
    set.setdefault_filename("SET.TWV");  // a New before let the set's file go
    fill(32);
    set.markchanged();
    std::unique_ptr<testing_support::file_size_limit> limit;
    if (c.full_disk) limit = std::make_unique<testing_support::file_size_limit>(100);
    machine.type(c.answer);
    if (c.full_disk) machine.wait_polls(5).click(MESSAGE_OK_X, MESSAGE_OK_Y);
    if (c.count != 32) testing_support::answercount(machine, "20");
    EXPECT_EQ(editor.runcommand(cmd::new_tileweave), cmd::new_tileweave) << c.name;
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
    ASSERT_EQ(set.getnumofblocks(), c.count) << c.name;
    if (c.count == 32) {
      EXPECT_TRUE(untouched(32)) << c.name;
    } else {
      EXPECT_EQ(block(19), encode(tileweaveblock{})) << c.name;
    }
  }
  EXPECT_EQ(testing_support::read_bytes(world / "SET.TWV").size(), 5u + 32 * 495) << "Yes saved the old set";
}

// New makes a set of no file: the status says so, and Save asks for a name
// in the Save browser, so the file the old set came from is never written
// with the new blocks. Esc at the block count calls the New off: the set,
// its name, the cursor and the view stay as they were, and Save, Yes writes
// the old set back as it was.
TEST_F(twv_editor_test, new_makes_a_set_of_no_file_and_esc_at_its_block_count_calls_it_off) {
  world_folder world;
  fill(120);
  set.setdefault_filename("SET.TWV");
  ASSERT_EQ(set.savefile().code, NO_ERROR);
  const bytes old = testing_support::read_bytes(world / "SET.TWV");
  for (int i = 0; i < 11; ++i) extended(keys::SCAN_DOWN);
  extended(keys::SCAN_RIGHT);
  ASSERT_EQ(editor.geteditnum(), 111);
  ASSERT_EQ(editor.getfirstblock(), 20);
  settle();

  machine.wait_polls(5).key(keys::ESC);
  editor.runcommand(cmd::new_tileweave);
  EXPECT_EQ(set.getnumofblocks(), 120);
  EXPECT_TRUE(untouched(120));
  EXPECT_EQ(set.shownname(""), "SET.TWV");
  EXPECT_EQ(editor.geteditnum(), 111) << "the cursor stays";
  EXPECT_EQ(editor.getfirstblock(), 20) << "and so does the view";
  bool asked = false;
  machine.wait_for_text(glyphs, "Save SET.TWV?").call([&] { asked = true; }).key('y');
  editor.runcommand(cmd::save_tileweave);
  EXPECT_TRUE(asked);
  EXPECT_EQ(testing_support::read_bytes(world / "SET.TWV"), old);

  testing_support::answercount(machine, "20");
  editor.runcommand(cmd::new_tileweave);
  EXPECT_EQ(set.getnumofblocks(), 20);
  EXPECT_TRUE(set.getchanged()) << "nothing holds the new set yet";
  EXPECT_EQ(editor.where().rfind("(new tile set) block 0 of 20", 0), 0u) << editor.where();
  bool browsing = false;
  machine.wait_for_text(glyphs, "Save Tileweave").call([&] {
    browsing = machine.find_text(glyphs, "Directory: ").has_value();
  });
  testing_support::choosefile(machine, "FRESH");
  editor.runcommand(cmd::save_tileweave);
  EXPECT_TRUE(browsing) << "Save went to the browser, not to a question about SET.TWV";
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_EQ(testing_support::read_bytes(world / "SET.TWV"), old) << "the old file was not written";
  EXPECT_EQ(testing_support::read_bytes(world / "FRESH.TWV").size(), 5u + 20 * 495);
  EXPECT_EQ(set.shownname(""), "FRESH.TWV");
  EXPECT_FALSE(set.getchanged());
}

TEST_F(twv_editor_test, a_set_of_255_blocks_scrolls_by_rows_to_keep_the_cursor_shown) {
  fill(255);
  // Twelve rows down from block 0 is block 120, in row 12. Ten rows fit on the screen, so the
  // first one shown must be row 12 - 9 = 3, which starts at block 30.
  for (int i = 0; i < 12; ++i) extended(keys::SCAN_DOWN);
  EXPECT_EQ(editor.geteditnum(), 120);
  EXPECT_EQ(editor.getfirstblock(), 30);
  editor.showscreen();
  EXPECT_EQ(machine.pixel(cell_x(0), cell_y(0)), 30 + 1) << "row 3 is shown first";
  EXPECT_EQ(machine.pixel(cell_x(0), cell_y(9)), 120 + 1);
  EXPECT_EQ(machine.pixel(0, 9 * 20), 15) << "the cursor's frame on the last row shown";
  click(cell_x(3), cell_y(0));
  EXPECT_EQ(editor.geteditnum(), 33) << "clicks count from the first row shown";
  // From 33 the cursor goes to 23, one row above those shown, and the view moves up by just that
  // row.
  extended(keys::SCAN_UP);
  EXPECT_EQ(editor.getfirstblock(), 20);
  // From 23 the cursor reaches 253 after 23 presses; the other seven would lead to 263 and do
  // nothing. The first Right gives 254, the second has nowhere to go. Row 25 at the bottom puts
  // row 16, block 160, at the top.
  for (int i = 0; i < 30; ++i) extended(keys::SCAN_DOWN);
  extended(keys::SCAN_RIGHT);
  extended(keys::SCAN_RIGHT);
  EXPECT_EQ(editor.geteditnum(), 254);
  EXPECT_EQ(editor.getfirstblock(), 160);
  // The cursor is drawn after the blocks, since its frame lies on the edge pixels of a cell, which
  // drawing the block would cover.
  editor.display_blocks();
  editor.showcursor();
  EXPECT_EQ(machine.pixel(cell_x(4), cell_y(9)), 254 + 1);
  EXPECT_EQ(machine.pixel(4 * 24, 9 * 20), 15);
  // Row 25 holds blocks 250 to 254 only, so its right half must be blank and not show what lies
  // beyond the array.
  for (int column = 5; column < 10; ++column)
    EXPECT_EQ(machine.pixel(cell_x(column), cell_y(9)), 0) << "no block " << 250 + column;
}

TEST_F(twv_editor_test, a_set_without_blocks_gives_the_block_commands_nothing_to_act_on) {
  set.release();
  for (int code : {int{keys::ENTER}, int{' '}, int{'m'}, int{'f'}, int{'c'}, int{'t'}, int{'b'}, int{'e'}})
    key(code);
  for (int scan : {keys::SCAN_DOWN, keys::SCAN_RIGHT, keys::SCAN_LEFT, keys::SCAN_UP}) extended(scan);
  click(cell_x(3), cell_y(2));
  EXPECT_EQ(editor.geteditnum(), 0);
  EXPECT_EQ(machine.steps_left(), 0u) << "no command opened a box";
  session.status.set("");
  editor.showscreen();
  EXPECT_EQ(session.status.get(), "(new tile set) has no blocks");
  int lit = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < PANEL_X; ++x) lit += machine.pixel(x, y) != 0;
  EXPECT_EQ(lit, 0) << "no blocks and no cursor";
}

TEST_F(twv_editor_test, load_only_says_where_tile_sets_are_loaded) {
  settle();
  bool said = false;
  // Looks while the box is up, since runcommand returns only after the click on OK has closed it.
  machine.call([&] {
    said = machine.find_text(glyphs, "Load Tileweave").has_value() &&
           machine.find_text(glyphs, "Use the Mapweave Control Panel to load tileweaves").has_value();
  });
  machine.click(MESSAGE_OK_X, MESSAGE_OK_Y);
  editor.runcommand(cmd::load_tileweave);
  EXPECT_TRUE(said);
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_TRUE(untouched(32));
}

TEST_F(twv_editor_test, a_bmp_imported_into_the_current_block_replaces_its_picture) {
  world_folder world;
  testing_support::write_bytes(world / "BLOCK.BMP", testing_support::bmpfile(24, 20));
  moveto(5);
  settle();
  testing_support::choosefile(machine, "block");
  editor.runcommand(cmd::import_bitmap);
  EXPECT_EQ(machine.steps_left(), 0u);
  // Starts from the old block and replaces the bitmap alone, so the comparison also fails if the
  // import touches the attributes or the reserved bytes.
  tileweaveblock expected = fixtureblock(5);
  const bytes picture = testing_support::picturepixels(24, 20);
  std::memcpy(expected.bitmap, picture.data(), sizeof expected.bitmap);
  EXPECT_EQ(block(5), encode(expected));
  // Covers blocks 0 to 4, those in front of the one imported into.
  EXPECT_TRUE(untouched(5));
}

TEST_F(twv_editor_test, the_panel_gives_its_buttons_commands_and_nothing_elsewhere) {
  editor.showscreen();
  struct click_case {
    int x, y;
    cmd expected;
  } cases[] = {
      {6, 18, cmd::load_tileweave},
      {42, 18, cmd::save_tileweave},
      {6, 43, cmd::new_tileweave},
      {42, 43, cmd::control_tileweave},
      {6, 88, cmd::edit_block_attributes},
      {42, 88, cmd::edit_image},
      {6, 113, cmd::import_bitmap},
      {42, 113, cmd::clear_block},
      {6, 138, cmd::mirror_block},
      {42, 138, cmd::flip_block},
      {6, 178, cmd::show_bmp},
      {42, 178, cmd::show_about},
      {10, 76, cmd::nothing},  // the "Block" caption
      {0, 100, cmd::nothing},
      {39, 100, cmd::nothing},
  };
  for (const click_case& c : cases) {
    // Inside the button, or (off the buttons) at the point itself.
    const int inset = c.expected == cmd::nothing ? 0 : 16;
    machine.wait_polls(0);
    mousestatus() = mouseinfo{static_cast<std::int16_t>(PANEL_X + c.x + inset),
                              static_cast<std::int16_t>(c.y + (inset ? 10 : 0)),
                              1,
                              0,
                              0,
                              0,
                              0};
    EXPECT_EQ(editor.parse_mouse(), c.expected) << c.x << "," << c.y;
  }
}

TEST_F(twv_editor_test, the_loop_runs_panel_buttons_and_keys_until_esc) {
  settle();
  tileweaveblock original = fixtureblock(0);
  for (int p = 0; p < 480; ++p) original.bitmap[p] = static_cast<std::uint8_t>(p % 251);
  set.getblocks()[0] = original;
  // The whole session is queued here and played back inside edit(), which returns once ESC has
  // been read. The two clicks act on block 0, before the arrow key moves to block 1.
  machine.click(PANEL_X + 6 + 16, 138 + 10);   // Mir
  machine.click(PANEL_X + 42 + 16, 138 + 10);  // Flip
  machine.extended_key(keys::SCAN_RIGHT).key('t');
  bool attributes = false;
  machine.call([&] { attributes = machine.find_text(glyphs, "Block Attributes").has_value(); });
  machine.click(60 + 110 + 20, 25 + 120 + 10);  // its Cancel
  machine.key(keys::ESC);
  editor.edit();
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_TRUE(attributes) << "T opened the dialog on block 1";
  tileweaveblock turned = original;
  // Mirroring and flipping take the pixel at (r, c) from (19 - r, 23 - c). As an offset that is
  // 479 - p, the bitmap read backwards.
  for (int p = 0; p < 480; ++p) turned.bitmap[p] = original.bitmap[479 - p];
  EXPECT_EQ(block(0), encode(turned)) << "mirrored and flipped: turned half way round";
  EXPECT_EQ(editor.geteditnum(), 1);
  EXPECT_FALSE(getmouseshown()) << "the editor leaves with the pointer hidden";
}

// E opens the pixel editor on the current block: at its zoom level 3 the
// first cell shows that block, block pixel (x, y) from screen pixel
// (100 + 3x, 12 + 3y); what is painted there is in the block on return.
TEST_F(twv_editor_test, e_paints_the_current_block_in_the_pixel_editor) {
  settle();
  machine.extended_key(keys::SCAN_RIGHT).key('e');
  // Each block pixel is 3 screen pixels wide and high here, and the extra 1 aims at the middle of
  // the square: (113, 19). The wait lets the pixel editor open before the click.
  machine.wait_polls(5).click(100 + 3 * 4 + 1, 12 + 3 * 2 + 1);  // pixel (4, 2) in colour 64
  // The first ESC leaves the pixel editor and the second ends the tile set editor; with one alone,
  // edit() would not return.
  machine.key(keys::ESC).key(keys::ESC);
  editor.edit();
  EXPECT_EQ(machine.steps_left(), 0u);
  tileweaveblock painted = fixtureblock(1);
  // Pixel (4, 2) is offset 2 * 24 + 4 = 52. The rest of block 1 is colour 2, so the painted pixel
  // stands out and a stray one would fail the comparison.
  painted.bitmap[2 * 24 + 4] = 64;
  EXPECT_EQ(block(1), encode(painted));
  EXPECT_TRUE(untouched(1)) << "block 0";
}

TEST_F(twv_editor_test, a_press_acts_once_however_long_it_is_held) {
  settle();
  // The button goes down over block 5 and is held while the pointer moves over block 27. Had the
  // press been acted on again during the 20 polls, the cursor would have ended on 27.
  machine.move(cell_x(5), cell_y(0)).press().move(cell_x(7), cell_y(2)).wait_polls(20).release();
  machine.key(keys::ESC);
  editor.edit();
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_EQ(editor.geteditnum(), 5);
}

}  // namespace
