// Static text, the line editor and the text entries, driven through the
// scripted machine's keyboard and mouse.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/gui.h"
#include "gui/str.h"
#include "gui/toolkit.h"
#include "model/files/errors.h"
#include "platform/keys.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"

namespace {

using testing_support::font_glyphs;
using testing_support::ink_of;
using testing_support::machine_test;
using testing_support::make_block_font;

// Extended keys in a key list: 0 then the scan code.
constexpr int ext(int scan) { return 0x100 + scan; }
// Adding 0x100 keeps extended keys clear of the plain codes, which the key lists use up to 255, so
// one int can carry either kind and script() can tell them apart.
constexpr int UP_KEY = ext(keys::SCAN_UP);
constexpr int DOWN_KEY = ext(keys::SCAN_DOWN);
constexpr int LEFT_KEY = ext(keys::SCAN_LEFT);
constexpr int RIGHT_KEY = ext(keys::SCAN_RIGHT);
constexpr int HOME_KEY = ext(keys::SCAN_HOME);
constexpr int END_KEY = ext(keys::SCAN_END);
constexpr int PAGEUP_KEY = ext(keys::SCAN_PGUP);
constexpr int F1_KEY = ext(keys::SCAN_F1);
constexpr int INS_KEY = ext(keys::SCAN_INSERT);
constexpr int DEL_KEY = ext(keys::SCAN_DELETE);
using keys::BACKSPACE;
using keys::ENTER;
using keys::ESC;

// Shared ground for the tests here: the scripted machine of machine_test plus two fonts of known
// widths, so that the expected columns can be worked out by hand. Tests queue mouse and key steps
// first and then call activate, which uses them up.
class gui_text_test : public machine_test {
 protected:
  // textfont() is filled as well as the two members because widgets with no font of their own are
  // measured with it.
  void SetUp() override {
    machine_test::SetUp();
    testing_support::make_test_font(small);
    make_block_font(block, 8, 5, 5);
    testing_support::make_system_font(textfont());
    initvga();
  }

  // Only queues the keys; nothing is edited until a test calls activate. Values from 0x100 up lose
  // that offset again and go in as extended keys, the rest as plain ones, so 200 or 255 in a list
  // is still a plain code.
  void script(const std::vector<int>& keys) {
    for (int k : keys) {
      if (k >= 0x100)
        machine.extended_key(k - 0x100);
      else
        machine.key(k);
    }
  }

  // Moves the pointer to (x, y) and holds the left button down, as a
  // screen's loop has seen it before it calls its host's activate.
  void press_at(int x, int y) {
    // The loop polls until the queued press shows in the mouse status, and the function returns
    // with the button still down. A test that presses again must first queue a release and poll
    // until the button is up, or the next call would return at once on the old press.
    machine.move(x, y).press();
    while (!getmousestatus()) {
    }
  }

  // Columns of row y with colour c between left and right (exclusive).
  std::vector<int> columns_with(int y, int c, int left, int right) const {
    // Columns are collected in ascending order, so the result can be compared directly with run().
    // An empty result means the colour is nowhere in that stretch of the row.
    std::vector<int> seen;
    for (int x = left; x < right; ++x)
      if (machine.pixel(x, y) == c) seen.push_back(x);
    return seen;
  }

  // The expected counterpart of columns_with: run(23, 2) is {23, 24}. Comparing whole lists
  // catches gaps and stray pixels as well as a wrong start or width.
  static std::vector<int> run(int first, int count) {
    std::vector<int> columns;
    for (int i = 0; i < count; ++i) columns.push_back(first + i);
    return columns;
  }

  font small;  // the harness's font: code c is (c % 4) + 1 wide, height 3
  font block;  // 8 high, every character 5 wide
};

// Static text.

TEST_F(gui_text_test, guitext_measures_its_text_in_its_font_and_keeps_a_terminator) {
  guitext t;
  // Lengths are read through the base class too, so a length that only guitext itself knew about
  // would show up as a difference.
  guiobject& widget = t;
  t.setfont(&small);
  t.setstring("abc");
  EXPECT_EQ(widget.getlengthx(), (2 + 1) + (3 + 1) + (4 + 1)) << "trailing gap included";
  EXPECT_EQ(widget.getlengthy(), 3);

  // The text is not set again here: changing the font alone has to bring the lengths up to date,
  // from 12 by 3 to 18 by 8.
  t.setfont(&block);
  EXPECT_EQ(t.getlengthx(), 3 * 6) << "measured again in the new font";
  EXPECT_EQ(t.getlengthy(), 8);
  EXPECT_EQ(widget.getlengthx(), 18);

  t.settext("xy");
  EXPECT_STREQ(t.getstring(), "xy");
  EXPECT_EQ(widget.getlengthx(), 12);

  guitext plain;  // no font set: the system font
  plain.setstring("Hello");
  EXPECT_EQ(plain.getlengthx(), textfont().getwidth("Hello"));
  EXPECT_EQ(plain.getlengthy(), textfont().getheight());

  // 150 characters go in and 99 are kept, the first ones, with the terminator after them. The
  // prompt further down is cut in the same way, from 60 characters to 49.
  const std::string long_text(150, 'q');
  t.setstring(long_text.c_str());
  EXPECT_EQ(std::strlen(t.getstring()), 99u);
  EXPECT_EQ(std::string(t.getstring()), long_text.substr(0, 99));

  textinputbox entry;
  const std::string long_prompt(60, 'p');
  EXPECT_EQ(std::strlen(entry.setpromptstring(long_prompt.c_str())), 49u);
}

TEST_F(gui_text_test, guitext_draws_only_its_glyphs_and_hide_erases_its_rectangle) {
  // A screen filled with colour 2 makes everything drawn afterwards countable: each pixel of the
  // 64000 (320 x 200) that is no longer 2 was painted by the widget.
  drawbox(0, 0, 320, 200, 2, 2);
  phantom_host host;
  host.setx(40);
  host.sety(50);
  guitext t(&host);
  t.setfont(&block);
  t.setx(5);
  t.sety(7);
  t.setstring("Hi");
  host.show();

  auto at = machine.find_text(font_glyphs(block), "Hi");
  ASSERT_TRUE(at.has_value());
  // Widget positions are relative to the host: 40 + 5 across and 50 + 7 down.
  EXPECT_EQ(at->x, 45);
  EXPECT_EQ(at->y, 57);
  EXPECT_EQ(at->colour, 31);
  EXPECT_EQ(count_colour(2), 64000 - ink_of(block, "Hi")) << "nothing painted behind the glyphs";

  // The point is one pixel inside the text's corner at (45, 57). The release is queued before
  // activate, so the button can come up while the host is handling the click.
  press_at(46, 58);
  machine.release();
  EXPECT_EQ(host.activate(), 0);
  EXPECT_EQ(t.getwasclicked(), 1);

  t.hide();
  // Hiding paints the measured rectangle in colour 23 and does not bring back the 2 that was
  // there. It is 12 wide, two characters of 5 and a gap of 1 after each, and 8 high.
  EXPECT_EQ(count_colour(23), 12 * 8);
  EXPECT_EQ(count_colour(31), 0);
  for (int y = 57; y < 65; ++y) EXPECT_EQ(columns_with(y, 23, 0, 320), run(45, 12)) << "row " << y;
}

TEST_F(gui_text_test, text_and_entries_near_the_screen_edges_stay_on_the_screen) {
  guitext t;
  t.setfont(&block);
  // From (310, 195) only 10 columns and 5 rows are left on the screen, while the 27 characters
  // would need 162 columns and 8 rows. The erased area must be the clipped 10 x 5; pixels carried
  // over to another row would raise the count.
  t.setx(310);
  t.sety(195);
  t.setstring("Far too long for the corner");
  t.show();
  t.hide();
  EXPECT_EQ(count_colour(23), 10 * 5);
  EXPECT_EQ(machine.pixel(319, 199), 23);

  phantom_host host;
  host.setx(250);
  host.sety(190);
  char buffer[30] = "edge";
  textinputbox entry(&host);
  entry.setx(0);
  entry.sety(0);
  entry.setpromptstring("Name");
  entry.setpromptfont(&block);
  entry.setinputfont(&block);
  entry.setinputstring(buffer);
  entry.setmaxlength(sizeof buffer);
  // The entry starts at column 250, so with a length of 150 it reaches past column 319. Typing is
  // limited by the box's own width and not by the screen: all of "edgewise" is accepted although
  // its end cannot be seen.
  entry.setlengthx(150);
  host.show();
  entry.getinputbox().setstrpos(4);
  machine.type("wise").key(ENTER);
  entry.activate();
  EXPECT_STREQ(buffer, "edgewise");
  EXPECT_EQ(machine.pixel(319, 190), 31) << "the top of the box runs off the right edge";
}

// The line editor.

struct edit_case {
  // One run of the line editor: the state it starts from, the keys it gets, and the text, cursor
  // and mode it must leave behind.
  const char* name;
  const char* start;
  // Counts the terminator: 7 leaves room for six characters, and 0 for none.
  int maxlength;
  // May lie beyond the text, as 9 does for "ab"; the editor then has to bring it back to the
  // terminator.
  int strpos;
  // Nonzero inserts, 0 overwrites. The result is compared only as zero or nonzero.
  int insertmode;
  std::vector<int> keys;  // the last one ends the editing
  const char* text;
  int pos;
  int insertmode_after;
};

TEST_F(gui_text_test, line_editor_applies_its_keys) {
  const std::vector<int> g_to_a = {'a', 'b', 'c', 'd', 'e', 'f', 'g', ENTER};
  const edit_case cases[] = {
      {"insert at the end", "abc", 40, 3, 1, {'d', ENTER}, "abcd", 4, 1},
      {"insert at the start", "abc", 40, 0, 1, {'x', ENTER}, "xabc", 1, 1},
      {"insert in the middle", "abc", 40, 1, 1, {'x', 'y', ENTER}, "axybc", 3, 1},
      {"maxlength 7 takes six characters", "", 7, 0, 1, g_to_a, "abcdef", 6, 1},
      {"a full buffer refuses an insert in the middle", "abcdef", 7, 2, 1, {'x', ENTER}, "abcdef", 2, 1},
      {"nothing is typed with maxlength 0", "", 0, 0, 1, {'a', ENTER}, "", 0, 1},
      {"overwrite at the end appends", "abc", 40, 3, 0, {'d', ENTER}, "abcd", 4, 0},
      {"overwrite in the middle", "abc", 40, 1, 0, {'x', ENTER}, "axc", 2, 0},
      {"overwrite runs on past the end", "abc", 40, 1, 0, {'x', 'y', 'z', ENTER}, "axyz", 4, 0},
      {"overwrite cannot append to a full buffer", "abc", 4, 3, 0, {'d', ENTER}, "abc", 3, 0},
      {"overwrite of the last character of a full buffer", "abc", 4, 2, 0, {'z', ENTER}, "abz", 3, 0},
      {"backspace at the start", "abc", 40, 0, 1, {BACKSPACE, ENTER}, "abc", 0, 1},
      {"backspace in the middle", "abc", 40, 2, 1, {BACKSPACE, ENTER}, "ac", 1, 1},
      {"backspace at the end", "abc", 40, 3, 1, {BACKSPACE, BACKSPACE, ENTER}, "a", 1, 1},
      {"delete on the terminator", "abc", 40, 3, 1, {DEL_KEY, ENTER}, "abc", 3, 1},
      {"delete under the cursor", "abc", 40, 1, 1, {DEL_KEY, ENTER}, "ac", 1, 1},
      {"delete the last character, then nothing", "abc", 40, 2, 1, {DEL_KEY, DEL_KEY, ENTER}, "ab", 2, 1},
      {"left stops at 0", "abc", 40, 1, 1, {LEFT_KEY, LEFT_KEY, LEFT_KEY, 'x', ENTER}, "xabc", 1, 1},
      {"right stops on the terminator",
       "abc",
       40,
       1,
       1,
       {RIGHT_KEY, RIGHT_KEY, RIGHT_KEY, RIGHT_KEY, 'x', ENTER},
       "abcx",
       4,
       1},
      {"insert key switches to overwrite", "abc", 40, 0, 1, {INS_KEY, 'x', ENTER}, "xbc", 1, 0},
      {"insert key switches back", "abc", 40, 0, 0, {INS_KEY, 'x', INS_KEY, 'y', ENTER}, "xybc", 2, 0},
      {"esc keeps the edits", "abc", 40, 3, 1, {'d', BACKSPACE, 'e', ESC}, "abce", 4, 1},
      {"up arrow ends like enter", "ab", 40, 2, 1, {'c', UP_KEY}, "abc", 3, 1},
      {"down arrow ends", "ab", 40, 2, 1, {'c', DOWN_KEY}, "abc", 3, 1},
      {"home ends", "ab", 40, 2, 1, {'c', HOME_KEY}, "abc", 3, 1},
      {"end ends", "ab", 40, 0, 1, {'c', END_KEY}, "cab", 1, 1},
      {"page up ends", "ab", 40, 2, 1, {'c', PAGEUP_KEY}, "abc", 3, 1},
      {"a function key ends", "ab", 40, 2, 1, {'c', F1_KEY}, "abc", 3, 1},
      {"codes the font cannot draw are ignored",
       "ab",
       40,
       2,
       1,
       {9, 1, 31, 128, 200, 255, 'c', ENTER},
       "abc",
       3,
       1},
      {"a cursor past a shorter text comes back to its end", "ab", 40, 9, 1, {'c', ENTER}, "abc", 3, 1},
      {"and moves left from there", "ab", 40, 9, 1, {LEFT_KEY, 'x', ENTER}, "axb", 2, 1},
  };
  for (const edit_case& c : cases) {
    char buffer[48];
    // The box edits the caller's buffer in place, and activate returns that same pointer, so each
    // case needs a fresh writable copy of its starting text.
    std::strcpy(buffer, c.start);
    // A new box for each case, because cursor and insert mode outlive an edit and would otherwise
    // leak into the next case.
    stringbox box;
    box.setfont(&small);
    box.setboxx(10);
    box.setboxy(10);
    // Wide enough that the width rule never refuses a key here: a character of the small font
    // takes at most 4 + 1 columns and the longest text has six. Only maxlength can limit these
    // cases.
    box.setboxwidth(300);
    box.setmaxlength(c.maxlength);
    box.setstring(buffer);
    box.setstrpos(c.strpos);
    box.setinsertmode(c.insertmode);
    script(c.keys);
    // If the last key does not end the editing, the editor goes on asking and the script runs out,
    // which arrives here as an exception. Catching it for each case lets the remaining ones still
    // run.
    try {
      EXPECT_EQ(box.activate(), buffer) << c.name;
    } catch (const pc::script_ended& e) {
      ADD_FAILURE() << c.name << ": the editing did not end: " << e.what();
      continue;
    }
    EXPECT_STREQ(buffer, c.text) << c.name;
    EXPECT_EQ(box.getstrpos(), c.pos) << c.name;
    EXPECT_EQ(box.getinsertmode() != 0, c.insertmode_after != 0) << c.name;
    // Keys left over would mean that the editing ended too early, and they would be fed to the
    // next case.
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
  }
}

TEST_F(gui_text_test, line_editor_keeps_cursor_and_mode_between_edits) {
  char buffer[20] = "";
  stringbox box;
  box.setfont(&small);
  box.setboxwidth(200);
  box.setmaxlength(sizeof buffer);
  box.setstring(buffer);
  script({'a', 'b', 'c', INS_KEY, ENTER});
  box.activate();
  // Left moves from 3 to 2 and x replaces the c. Had the mode gone back to inserting, the text
  // would be "abxc"; had the cursor gone back to 0, it would be "xbc".
  script({LEFT_KEY, 'x', ENTER});
  box.activate();
  EXPECT_STREQ(buffer, "abx") << "second edit starts at 3 and overwrites";
  EXPECT_EQ(box.getstrpos(), 3);
}

struct width_case {
  int spacewidth;
  int boxwidth;
  std::size_t characters;  // how many 5-wide characters the box takes
};

TEST_F(gui_text_test, line_editor_takes_characters_only_while_they_fit_the_box) {
  // A character is taken while strwidth + 5 + space width + 3 < box width,
  // strwidth being 6 per character already typed.
  const width_case cases[] = {{5, 60, 8}, {5, 61, 8}, {5, 62, 9}, {2, 60, 9}, {5, 54, 7}};
  // With a space of 5 and a box of 60, seven typed characters give 42 + 13 = 55, so an eighth is
  // taken; then 48 + 13 = 61 stops the ninth. A box of 61 still stops there, since the comparison
  // is strict, and 62 lets one more in.
  for (const width_case& c : cases) {
    font f;
    make_block_font(f, 8, 5, c.spacewidth);
    char buffer[40] = "";
    stringbox box;
    box.setfont(&f);
    box.setboxwidth(c.boxwidth);
    box.setmaxlength(sizeof buffer);
    box.setstring(buffer);
    // Twelve characters are more than any of the boxes takes, and the buffer of 40 would hold them
    // all, so the width alone decides how many stay.
    machine.type("aaaaaaaaaaaa").key(ENTER);
    box.activate();
    EXPECT_EQ(std::strlen(buffer), c.characters) << "box " << c.boxwidth << ", space " << c.spacewidth;
  }

  // A full box refuses even a character that would only replace another.
  char full[40] = "aaaaaaaa";
  stringbox box;
  // The eight characters already there give 48 + 5 + 5 + 3 = 61, which is not below 60, so the b
  // is refused even though overwriting would not make the text longer.
  box.setfont(&block);
  box.setboxwidth(60);
  box.setmaxlength(sizeof full);
  box.setstring(full);
  box.setinsertmode(0);
  machine.type("b").key(ENTER);
  box.activate();
  EXPECT_STREQ(full, "aaaaaaaa");
}

TEST_F(gui_text_test, line_editor_underlines_the_character_under_the_cursor_and_erases_it) {
  drawbox(0, 0, 320, 200, 2, 2);
  char buffer[20] = "abc";
  stringbox box;
  box.setfont(&small);
  box.setboxx(20);
  box.setboxy(30);
  box.setboxwidth(100);
  box.setmaxlength(sizeof buffer);
  box.setstring(buffer);
  box.setcursorcolor(4);
  // Three rows above and three below the text; the text starts 3 in from the box's corner in both
  // directions.
  EXPECT_EQ(box.getboxheight(), 3 + 6);
  EXPECT_EQ(box.getstringx(), 23);
  EXPECT_EQ(box.getstringy(), 33);

  // Small font: a is 2 wide, b 3, c 4, space 1; hspacing 1. The underline
  // is on row 33 + 3, inside the box.
  std::vector<std::vector<int>> seen;
  // Runs as a script step in the middle of activate, because the underline exists only while the
  // editing goes on. The four looks see the cursor at 0, 1, 3 and 4.
  auto look = [&] { seen.push_back(columns_with(36, 4, 0, 320)); };
  machine.call(look).extended_key(keys::SCAN_RIGHT).call(look);
  machine.extended_key(keys::SCAN_RIGHT).extended_key(keys::SCAN_RIGHT).call(look);
  machine.type("d").call(look).key(ENTER);
  box.activate();

  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], run(23, 2)) << "under a";
  EXPECT_EQ(seen[1], run(23 + 3, 3)) << "under b";
  EXPECT_EQ(seen[2], run(23 + 12, 1)) << "after c: a space wide";
  EXPECT_EQ(seen[3], run(23 + 12 + 1 + 1, 1)) << "after the typed d (1 wide)";
  EXPECT_TRUE(columns_with(36, 4, 0, 320).empty()) << "erased on leaving";
  // Columns 23 and 37 carried the first and the last underline. They must be back to 16, the
  // inside of the box, not merely free of colour 4.
  EXPECT_EQ(machine.pixel(23, 36), 16);
  EXPECT_EQ(machine.pixel(37, 36), 16);
  auto text = machine.find_text(font_glyphs(small), "abcd");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->x, 23);
  EXPECT_EQ(text->y, 33);

  // Characters 5 wide and a space 3 wide: the two cursor widths differ.
  font spaced;
  make_block_font(spaced, 8, 5, 3);
  char two[10] = "ab";
  stringbox wide;
  wide.setfont(&spaced);
  wide.setboxx(20);
  wide.setboxy(100);
  wide.setboxwidth(100);
  wide.setmaxlength(sizeof two);
  wide.setstring(two);
  wide.setcursorcolor(4);
  std::vector<int> under_b;
  std::vector<int> at_end;
  // Text row 103 plus the font's height of 8: the underline lies just below the characters.
  const int underline = 100 + 3 + 8;
  machine.extended_key(keys::SCAN_RIGHT).call([&] { under_b = columns_with(underline, 4, 0, 320); });
  machine.extended_key(keys::SCAN_RIGHT).call([&] { at_end = columns_with(underline, 4, 0, 320); });
  machine.key(ENTER);
  wide.activate();
  EXPECT_EQ(under_b, run(23 + 6, 5));
  EXPECT_EQ(at_end, run(23 + 12, 3));
}

// The literal is split before its last c because a hex escape takes in every hex digit that
// follows: written as one piece, \x01c would be the single code 0x1c.
TEST_F(gui_text_test, line_editor_cursor_skips_codes_the_font_lacks_as_the_drawing_does) {
  // Tab and code 1 have no glyph in the small font: a, tab, b, 1, c is
  // drawn as "abc" (a 2 wide, b 3, c 4, spacing 1) and the cursor goes
  // under the same columns; on a lacking code it is a space (1) wide.
  char buffer[20] =
      "a\tb\x01"
      "c";
  stringbox box;
  box.setfont(&small);
  box.setboxx(20);
  box.setboxy(30);
  box.setboxwidth(100);
  box.setmaxlength(sizeof buffer);
  box.setstring(buffer);
  box.show();
  auto text = machine.find_text(font_glyphs(small), "abc");
  ASSERT_TRUE(text.has_value());
  ASSERT_EQ(text->x, 23);
  struct cursor_case {
    int strpos;
    std::vector<int> columns;
  } cases[] = {{0, run(23, 2)}, {1, run(26, 1)}, {2, run(26, 3)},
               {3, run(30, 1)}, {4, run(30, 4)}, {5, run(35, 1)}};
  // Tab at index 1 and b at index 2 both start at column 26, since the tab takes no room in the
  // drawing; code 1 and c share column 30 in the same way.
  for (const cursor_case& c : cases) {
    box.setstrpos(c.strpos);
    box.drawcursor(4);
    EXPECT_EQ(columns_with(36, 4, 0, 320), c.columns) << "at " << c.strpos;
    // Drawing the cursor again in the box's inside colour erases it, so the next look finds one
    // underline only.
    box.drawcursor(16);
  }
}

// Text entries.

class gui_text_entry_test : public gui_text_test {
 protected:
  // Colour 2 goes over the whole screen after the base has set it up, so untouched pixels around
  // an entry can be told from its borders (31) and its inside (16).
  void SetUp() override {
    gui_text_test::SetUp();
    drawbox(0, 0, 320, 200, 2, 2);
    host.setx(30);
    host.sety(40);
  }
  // Puts the entry at (10, 20) within the host, with the block font for prompt and input. Tests
  // that need another font set it after this call, which would otherwise overwrite it.
  void place(textinputbox& e, int lengthx) {
    e.setparent(&host);
    e.setx(10);
    e.sety(20);
    e.setpromptfont(&block);
    e.setinputfont(&block);
    e.setlengthx(lengthx);
  }
  // The host's 30 + 10 across, and 40 + 20 down for Y. Both have to follow if SetUp or place
  // changes.
  static constexpr int X = 40;  // the entry's corner on the screen
  static constexpr int Y = 60;
  // A member, so it outlives the entries that the tests create as locals and attach to it.
  phantom_host host;
};

TEST_F(gui_text_entry_test, entry_puts_the_prompt_before_a_box_one_font_height_plus_six_high) {
  char buffer[20] = "Bob";
  textinputbox e;
  place(e, 150);
  e.setpromptstring("Name");
  e.setinputstring(buffer);
  e.setmaxlength(sizeof buffer);
  EXPECT_EQ(e.getlengthy(), 14);
  EXPECT_EQ(e.getinputbox().getboxx(), X) << "placed with the host's corner";
  EXPECT_EQ(e.getinputbox().getboxy(), Y);

  host.show();
  // Prompt "Name" is 24 wide: the box runs from X + 26 to X + 150 + 1.
  const int left = X + 24 + 2;
  // The last column of the box, not one past it: the borders cover columns 66 to 191, which makes
  // 126 = 150 - 24.
  const int right = X + 150 + 1;
  EXPECT_EQ(e.getinputbox().getboxwidth(), 150 - 24);
  EXPECT_EQ(columns_with(Y, 31, 0, 320), run(left, right - left + 1)) << "top border";
  EXPECT_EQ(columns_with(Y + 13, 31, 0, 320), run(left, right - left + 1)) << "bottom border";
  // One row above and one below the box are still background, which fixes its height at 14 rows, Y
  // to Y + 13.
  EXPECT_EQ(machine.pixel(left, Y - 1), 2);
  EXPECT_EQ(machine.pixel(left, Y + 14), 2);
  EXPECT_EQ(machine.pixel(left + 1, Y + 1), 16);
  EXPECT_EQ(machine.pixel(right - 1, Y + 12), 16);

  const font_glyphs glyphs(block);
  auto prompt = machine.find_text(glyphs, "Name");
  ASSERT_TRUE(prompt.has_value());
  EXPECT_EQ(prompt->x, X);
  EXPECT_EQ(prompt->y, Y + 3) << "level with the input text";
  EXPECT_EQ(prompt->colour, 31);
  auto text = machine.find_text(glyphs, "Bob");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->x, left + 3);
  EXPECT_EQ(text->y, Y + 3);

  // The box is placed by the prompt's width in the system font and sized
  // by its width in the prompt font.
  textinputbox mixed;
  place(mixed, 150);
  mixed.setpromptfont(&small);
  mixed.setpromptstring("Name");
  mixed.setinputstring(buffer);
  mixed.show();
  EXPECT_EQ(mixed.getinputbox().getboxx(), X + textfont().getwidth("Name") + 2);
  EXPECT_EQ(mixed.getinputbox().getboxwidth(), 150 - small.getwidth("Name"));
}

TEST_F(gui_text_entry_test, entry_edits_on_a_click_only_when_editable_is_true) {
  struct editable_case {
    // Editing needs exactly TRUE, which is a value other than 1: with 1 the click is noted but the
    // text stays as it was.
    int editable;
    const char* after;
  } cases[] = {{TRUE, "abx"}, {0, "ab"}, {1, "ab"}};
  for (const editable_case& c : cases) {
    phantom_host h;
    h.setx(30);
    h.sety(40);
    char buffer[20] = "ab";
    textinputbox e(&h);
    e.setx(10);
    e.sety(20);
    e.setpromptstring("Tag");
    e.setpromptfont(&block);
    e.setinputfont(&block);
    e.setinputstring(buffer);
    e.setmaxlength(sizeof buffer);
    e.setlengthx(100);
    e.seteditable(c.editable);
    h.show();
    press_at(X + 60, Y + 5);
    // Keys are queued only where an edit will read them; elsewhere they would stay in the script
    // and fail the check for leftover steps. The two rights put the cursor at the end of "ab"
    // wherever the click left it.
    if (c.editable == TRUE)
      machine.extended_key(keys::SCAN_RIGHT).extended_key(keys::SCAN_RIGHT).type("x").key(ENTER);
    // No valid slot, so if activate throws, the comparison with 0 fails too.
    int slot = -2;
    EXPECT_NO_THROW(slot = h.activate()) << "editable " << c.editable;
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(e.getwasclicked(), 1);
    EXPECT_STREQ(buffer, c.after) << "editable " << c.editable;
    EXPECT_EQ(machine.steps_left(), 0u);
    // The button is still down from press_at. It has to be seen up before the next round, or that
    // round's press could not be told from this one.
    machine.release();
    while (getmousestatus()) {
    }
  }
}

TEST_F(gui_text_entry_test, a_click_puts_the_cursor_on_the_clicked_character) {
  // Small font: a is 2 wide, b 3, c 4, d 1, each followed by a 1-column
  // gap, so the characters of "abcd" take columns 0-2, 3-6, 7-11 and
  // 12-13 from the text's start; a click past them is the end.
  struct click_case {
    int column;  // from the text's first column; -15 is on the prompt
    int strpos;
    const char* after;  // once x is typed there
  } cases[] = {{-15, 0, "xabcd"}, {0, 0, "xabcd"},  {2, 0, "xabcd"},  {3, 1, "axbcd"},
               {6, 1, "axbcd"},   {7, 2, "abxcd"},  {11, 2, "abxcd"}, {12, 3, "abcxd"},
               {13, 3, "abcxd"},  {14, 4, "abcdx"}, {60, 4, "abcdx"}};
  char buffer[20];
  textinputbox e;
  place(e, 100);
  e.setpromptfont(&small);
  e.setinputfont(&small);
  e.setpromptstring("Tag");
  e.setinputstring(buffer);
  e.setmaxlength(sizeof buffer);
  for (const click_case& c : cases) {
    // The previous round left an x in the buffer, so the text is put back before the host draws it
    // again.
    std::strcpy(buffer, "abcd");
    host.show();
    // Read after show, which is when the box is moved to its place behind the prompt.
    const int textx = e.getinputbox().getstringx();
    ASSERT_EQ(machine.find_text(font_glyphs(small), "abcd")->x, textx);
    press_at(textx + c.column, Y + 4);
    int strpos = -1;
    // The cursor is noted inside the edit, after the click has placed it and before the x moves it
    // on. For column 6, within b's 3 to 6, it is 1, and the x then gives "axbcd".
    machine.call([&] { strpos = e.getinputbox().getstrpos(); }).type("x").key(ENTER);
    host.activate();
    EXPECT_EQ(strpos, c.strpos) << "column " << c.column;
    EXPECT_STREQ(buffer, c.after) << "column " << c.column;
    machine.release();
    while (getmousestatus()) {
    }
  }
}

// While the field is edited, a press inside it moves the cursor and
// editing goes on; a press outside it ends the editing, the press left for
// whoever runs the dialog.
TEST_F(gui_text_entry_test, a_press_while_editing_moves_the_cursor_or_ends_the_editing) {
  char buffer[20] = "abcd";
  textinputbox e;
  place(e, 100);
  e.setpromptfont(&small);
  e.setinputfont(&small);
  e.setinputstring(buffer);
  e.setmaxlength(sizeof buffer);
  host.show();
  const int textx = e.getinputbox().getstringx();
  press_at(textx, Y + 4);
  // Column 12 is where d starts, so the second press moves the cursor from 0 to 3 and the x lands
  // before the d.
  machine.release().move(textx + 12, Y + 4).press().release().type("x");
  // Y + 40 is well below the box, which is only a font height plus six high. No Enter is queued:
  // this press alone must end the editing, and the button stays down.
  machine.move(textx + 7, Y + 40).press();
  host.activate();
  EXPECT_STREQ(buffer, "abcxd");
  EXPECT_TRUE(takeendingpress()) << "the press outside ended it";
  EXPECT_FALSE(takeendingpress()) << "and is told once";
  EXPECT_EQ(machine.steps_left(), 0u);
}

TEST_F(gui_text_entry_test, numeric_entry_reads_and_writes_decimal_text) {
  numeric_entrybox n;
  place(n, 100);
  EXPECT_EQ(n.getnumber(), 0);
  EXPECT_STREQ(n.getinputstring(), "0");
  n.setnumber(-32768);
  EXPECT_STREQ(n.getinputstring(), "-32768");
  n.setnumber(42);
  EXPECT_STREQ(n.getinputstring(), "42");
  host.show();

  struct number_case {
    std::vector<int> keys;
    const char* text;
    int number;
  } cases[] = {
      {{RIGHT_KEY, RIGHT_KEY, BACKSPACE, BACKSPACE, '1', '2', 'a', 'b', ENTER}, "12ab", 12},
      {{BACKSPACE, BACKSPACE, BACKSPACE, BACKSPACE, 'a', 'b', ENTER}, "ab", 12},
      {{BACKSPACE, BACKSPACE, '1', '2', '3', '4', '5', '6', '7', ENTER}, "123456", 123456},
      {{BACKSPACE, BACKSPACE, BACKSPACE, BACKSPACE, BACKSPACE, BACKSPACE, '-', '7', ESC}, "-7", -7},
  };
  // The cases share one entry, so each starts from the text and cursor the last one left. "12ab"
  // gives its leading digits, 12; "ab" has none and the 12 stays. Of seven digits six are taken,
  // and "-7" shows that Esc stores the number as Enter does.
  for (const number_case& c : cases) {
    script(c.keys);
    n.activate();
    EXPECT_STREQ(n.getinputstring(), c.text);
    EXPECT_EQ(n.getnumber(), c.number) << c.text;
  }

  // The cursor stood after "-7"; a shorter number puts it back at the end.
  n.setnumber(5);
  n.show();
  script({'9', ENTER});
  n.activate();
  EXPECT_STREQ(n.getinputstring(), "59");
  EXPECT_EQ(n.getnumber(), 59);
}

}  // namespace
