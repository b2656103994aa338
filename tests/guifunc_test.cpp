/*
 * Runs the program's standard dialog boxes on a scripted machine and checks their place on the
 * screen, their text, their answers and that the screen beneath comes back. A dialog returns once
 * it is answered, so a test queues its input first, with calls that look at the screen while the
 * box is open, and then opens the box. What those calls note goes into local variables that are
 * checked after the dialog returns. The fixtures draw a plain background and keep a copy of it to
 * compare with. One fixture uses the system font and pins positions to the pixel; the other uses a
 * font 50 rows high and clicks labels where it finds them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editors/files/docflow.h"
#include "editors/pixel/zoomedit.h"
#include "editors/tileset/blated.h"
#include "editors/tileset/twvedit.h"
#include "gui/gui.h"
#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "model/files/fileio.h"
#include "platform/keys.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"

namespace {

using testing_support::font_glyphs;
using testing_support::machine_test;

// A document with nothing in it, for its save and create questions.
class blank_document : public io_file {
 public:
  // The questions need a document that can be asked about, so these three report success and touch
  // no file.
  outcome create() override { return outcome::success(); }
  outcome save(const char*) override { return outcome::success(); }
  outcome load(const char*) override { return outcome::success(); }
};

// The columns of a box's frame (colour 15) on one row of the screen.
struct frame_columns {
  // Both stay -1 when the row holds no pixel of colour 15, which no expected column can equal, so
  // a box that was not drawn fails the test.
  int left = -1;
  int right = -1;
};

// Keeps the picture of the bare background from SetUp, so that a test can tell whether a closed
// dialog put back what it covered. A test that paints its own background has to take the picture
// again before it opens a box.
class dialog_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    testing_support::make_system_font(textfont());
    initvga();
    // The whole screen becomes colour 2, frame included, so that colour 15 on it comes from a box
    // drawn later.
    drawbox(0, 0, 320, 200, 2, 2);
    // 64000 bytes are 320 x 200 pixels at one byte each. The copy is taken after the background is
    // drawn and before a dialog can cover it.
    before.assign(machine.screen(), machine.screen() + 64000);
    showmouse();
  }
  bool screen_restored() const { return std::memcmp(before.data(), machine.screen(), before.size()) == 0; }
  // Scans the whole row and keeps the first and the last column of colour 15, so ink between the
  // two sides does not matter. For confirm("Quit") the box starts at column 110 and is 100 wide,
  // which gives 110 and 209.
  frame_columns frame_on_row(int row) const {
    frame_columns seen;
    for (int x = 0; x < 320; ++x)
      if (machine.pixel(x, row) == 15) {
        if (seen.left < 0) seen.left = x;
        seen.right = x;
      }
    return seen;
  }
  bool shows(const std::string& text) const { return machine.find_text(glyphs, text).has_value(); }
  std::vector<unsigned char> before;
  font_glyphs glyphs;
};

// The titles fall on both sides of the width limit, and the keys cover Y and N in both cases and
// Escape, which counts as No.
TEST_F(dialog_test, confirm_sizes_its_box_to_its_title_and_answers_y_and_n) {
  struct size_case {
    const char* title;
    int key;
    int answer;
  } cases[] = {{"Exit", 'Y', 1},
               {"Clear Block of the Tile Set", 'n', 0},
               {"Quit", 'y', 1},
               {"Quit", 'N', 0},
               {"Quit", keys::ESC, 0}};
  for (const size_case& c : cases) {
    const int titlewidth = textfont().getwidth(c.title);
    // A title up to 60 wide gets the standard box of 100; a wider one gets 40 columns more than
    // itself. A title 61 wide would make a box of 101, from column 160 - 50 = 110 to 110 + 101 - 1
    // = 210.
    const int width = titlewidth > 60 ? titlewidth + 40 : 100;
    frame_columns seen;
    bool asks = false;
    // Runs while confirm waits for input, so it sees the open box. It must be queued before the
    // keys, as the last of them closes the box. The variables it fills are captured by reference
    // and have to live until confirm returns.
    machine.call([&] {
      // The box starts at row 65 and is 70 high, so this is its bottom row, where the frame runs
      // from side to side and no text can be mistaken for it.
      seen = frame_on_row(65 + 69);
      asks = shows("Are you sure?") && shows(c.title);
    });
    machine.key(keys::ENTER).extended_key(keys::SCAN_F1).key(c.key);  // Enter and F1 are no answer
    EXPECT_EQ(confirm(c.title), c.answer) << c.title;
    EXPECT_TRUE(asks) << c.title;
    EXPECT_EQ(seen.left, 160 - width / 2) << c.title;
    EXPECT_EQ(seen.right, 160 - width / 2 + width - 1) << c.title;
    EXPECT_TRUE(screen_restored()) << c.title;
    EXPECT_EQ(getmouseshown(), 1) << "the pointer is shown again, as on entry";
  }
  // These two keep the cases honest: with another font both titles could land on the same side of
  // the limit, and one of the two widths would go untested.
  EXPECT_LE(textfont().getwidth("Exit"), 60) << "the short title really is short";
  EXPECT_GT(textfont().getwidth(cases[1].title), 60);
}

TEST_F(dialog_test, confirm_answers_with_its_buttons) {
  struct button_case {
    const char* label;
    int button_x;  // on the screen: box x 110 plus the button's place in the box
    int answer;
  } cases[] = {{"Yes", 110 + 50 - 35, 1}, {"No", 110 + 50 + 10, 0}};
  for (const button_case& c : cases) {
    hidemouse();  // hidden on entry: stays hidden after
    bool label_on_button = false;
    machine.call([&] {
      // The search is limited to the button's own 25 x 20 pixels, so the same letters elsewhere in
      // the box do not count. The label also has to be in colour 31.
      auto at = machine.find_text(glyphs, c.label, c.button_x, 105, c.button_x + 25, 125);
      label_on_button = at.has_value() && at->colour == 31;
    });
    // The middle of the button: it starts 40 rows below the box's top at 65 and is 20 high, so row
    // 115 is halfway down.
    machine.click(c.button_x + 12, 65 + 40 + 10);
    EXPECT_EQ(confirm("Quit"), c.answer) << c.label;
    EXPECT_TRUE(label_on_button) << c.label;
    EXPECT_EQ(getmouseshown(), 0);
    EXPECT_TRUE(screen_restored());
  }
}

// The question sits where confirm's does, over what fits of the list and
// then how many more there are; Y, N and the buttons answer it.
TEST_F(dialog_test, confirmlist_lists_what_fits_then_how_many_more_and_is_answered_as_confirm_is) {
  std::vector<std::string> files;
  for (int n = 1; n <= 12; ++n) files.push_back("MAPS\\FILE" + std::to_string(n) + ".MWV");
  // The list has room for eight lines. Two or eight names fit whole; with twelve, the last line is
  // needed for the count, so seven names are shown and 12 - 7 = 5 are left for "and 5 more".
  const struct list_case {
    std::size_t count;
    int answer_key;  // 0: a click on the button
    int answer;
    std::vector<const char*> listed;
    std::vector<const char*> unlisted;
  } cases[] = {
      {2, 'y', 1, {"MAPS\\FILE1.MWV", "MAPS\\FILE2.MWV"}, {"more"}},
      {8, 'N', 0, {"MAPS\\FILE8.MWV"}, {"more"}},
      {12, 0, 1, {"MAPS\\FILE7.MWV", "and 5 more"}, {"MAPS\\FILE8.MWV", "MAPS\\FILE12.MWV"}},
  };
  for (const list_case& c : cases) {
    const std::vector<std::string> lines(files.begin(), files.begin() + static_cast<long>(c.count));
    // Texts are collected here instead of being checked inside the call, so that a failure prints
    // which names were wrong.
    std::vector<std::string> missing, extra;
    int question_y = -1, yes_y = -1;
    machine.call([&] {
      for (const char* text : c.listed)
        if (!shows(text)) missing.push_back(text);
      for (const char* text : c.unlisted)
        if (shows(text)) extra.push_back(text);
      const auto question = machine.find_text(glyphs, "Recover unsaved changes?");
      const auto yes = machine.find_text(glyphs, "Yes");
      // The box's height depends on the list, so its top is not known beforehand. The loop goes
      // down the middle column to the first frame pixel, and rows are then measured from there.
      int top = 0;
      while (top < 199 && machine.pixel(160, top) != 15) ++top;
      // Confirm has its box at row 65 and its question at row 90, which makes the 25 expected
      // below.
      question_y = question ? question->y - top : -1;
      yes_y = yes ? yes->y - top : -1;
    });
    machine.key(keys::ENTER).key(keys::ESC);  // no answer: No would set the copies aside
    if (c.answer_key)
      machine.key(c.answer_key);
    else
      machine.call([&] {
        // This call runs after the two keys that are no answer, so finding the label again also
        // shows that the box is still open. The click is queued from inside the running script
        // because its place is not known earlier; two pixels in from the label's corner is still
        // on the button.
        const auto yes = machine.find_text(glyphs, "Yes");
        if (yes) machine.click(yes->x + 2, yes->y + 2);
      });
    const int answer = confirmlist("Recovery", "Recover unsaved changes?", lines);
    EXPECT_EQ(answer, c.answer) << c.count;
    EXPECT_EQ(missing, std::vector<std::string>{}) << c.count;
    EXPECT_EQ(extra, std::vector<std::string>{}) << c.count;
    EXPECT_EQ(question_y, 25) << "the question's row in the box is confirm's";
    // The buttons must lie below the list: with 12 names that means more than eight text lines
    // under the question, not twelve.
    EXPECT_GT(yes_y, question_y + static_cast<int>(c.count < 8 ? c.count : 8) * textfont().getheight());
    EXPECT_TRUE(screen_restored()) << c.count;
  }
}

TEST_F(dialog_test, putmessage_widens_for_long_messages_and_closes_only_with_ok) {
  struct message_case {
    const char* message;
  } cases[] = {{"Saved."}, {"The tile set TILES\\FOREST.TWV could not be read"}};
  for (const message_case& c : cases) {
    const int messagewidth = textfont().getwidth(c.message);
    // The same rule as confirm's with other numbers: a message up to 110 wide gets a box of 150, a
    // wider one gets its own width plus 40.
    const int width = messagewidth > 110 ? messagewidth + 40 : 150;
    const int x = 160 - width / 2;
    frame_columns seen;
    bool shown = false;
    machine.call([&] {
      seen = frame_on_row(70 + 69);
      shown = shows(c.message) && shows("Notice");
    });
    // For "Saved." the box starts at column 85, so the first click lands at 90, 100 on bare box
    // and the second at 160, 120 in the middle of OK. If the first closed the box, the second
    // would be left in the script and steps_left would show it.
    machine
        .click(x + 5, 70 + 30)  // inside the box but on no button
        .click(x + width / 2, 70 + 40 + 10);
    putmessage("Notice", c.message);
    EXPECT_TRUE(shown) << c.message;
    EXPECT_EQ(seen.left, x) << c.message;
    EXPECT_EQ(seen.right, x + width - 1) << c.message;
    EXPECT_EQ(machine.steps_left(), 0u) << "the first click did not close it";
    EXPECT_TRUE(screen_restored());
  }
  EXPECT_GT(textfont().getwidth(cases[1].message), 110);
}

TEST_F(dialog_test, a_title_wider_than_the_message_box_widens_it_and_leaves_no_ink_behind) {
  // One character short of the limit, and wider than the screen in this font, so the box has to
  // stop at 320 columns and the title has to be cut.
  const std::string longest(GUIBOX_MAX_TITLE_LENGTH - 1, 'W');  // wider than the screen
  const char* goodbye = "Orvik's Message (according to Dunmar)";
  struct title_case {
    const char* title;
    int width;
  } cases[] = {{goodbye, textfont().getwidth(goodbye) + 40}, {longest.c_str(), 320}};
  // The title has to need more than the standard 150 columns, or the first case would not widen
  // the box at all.
  ASSERT_GT(textfont().getwidth(goodbye) + 40, 150);
  ASSERT_GT(textfont().getwidth(longest.c_str()), 320);
  for (const title_case& c : cases) {
    // Neighbouring pixels get different colours, so a stray or badly restored pixel shows up where
    // a plain background could hide it. The values run from 40 to 129 and so keep clear of the
    // frame's 15: at x 10, y 5 it is 40 + 85 % 90 = 125.
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) setpixel(x, y, static_cast<unsigned char>(40 + (7 * x + 3 * y) % 90));
    // The picture from SetUp no longer matches the screen, so it is taken again for this
    // background.
    before.assign(machine.screen(), machine.screen() + 64000);
    const int left = 160 - c.width / 2;
    frame_columns seen;
    int changed_outside = -1;
    int frame_on_title_rows = 0;
    bool whole_title = false;
    machine.call([&] {
      seen = frame_on_row(70 + 69);
      whole_title = shows(c.title);
      // Counts the frame's left and right pixel on the rows of the title, two a row. Title ink
      // running over either side would replace frame pixels and lower the count.
      for (int y = 70; y < 70 + BOXTITLEHEIGHT; ++y)
        frame_on_title_rows += (machine.pixel(left, y) == 15) + (machine.pixel(left + c.width - 1, y) == 15);
      // Starts at -1 outside and is set to 0 here, so a call that did not run cannot pass for a
      // screen without stray ink.
      changed_outside = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
          const bool inside = x >= left && x < left + c.width && y >= 70 && y < 140;
          if (!inside && machine.pixel(x, y) != before[y * 320 + x]) ++changed_outside;
        }
    });
    machine.click(160, 70 + 40 + 10);
    putmessage(c.title, "We have a problem");
    EXPECT_EQ(seen.left, left) << c.title;
    EXPECT_EQ(seen.right, left + c.width - 1) << c.title;
    EXPECT_EQ(changed_outside, 0) << c.title;
    EXPECT_EQ(frame_on_title_rows, 2 * BOXTITLEHEIGHT) << c.title << ": the title stays inside the frame";
    // Compares pointers, not text: it picks out the first case, the one title that must be
    // readable in full.
    EXPECT_EQ(whole_title, c.title == goodbye) << "only a title too wide for the screen is cut";
    EXPECT_TRUE(screen_restored()) << c.title;
  }
}

TEST_F(dialog_test, in_the_system_font_every_box_keeps_its_layout_to_the_pixel) {
  struct rect {
    int x, y, width, height;
  };
  // One box with its expected picture: the frame, the buttons, one line of text and the framed
  // fields. The first button listed is the one clicked to close the box, so their order matters.
  struct layout_case {
    const char* name;
    std::function<void()> run;
    rect box;
    std::vector<rect> buttons;
    const char* line;  // a line of the box's text, and its top row
    int line_y;
    std::vector<rect> fields = {};  // framed in colour 31: entries and swatches
  };
  // An entry's box follows its prompt, 2 columns on, and ends a column
  // past the entry's width.
  const auto entry = [](int x, int y, const char* prompt, int width) {
    // The prompt's width cancels out at the right end. For x 110, width 100 and a prompt 40 wide,
    // the field starts at 152, is 60 wide and ends at column 211, as it would with another prompt.
    const int promptwidth = textfont().getwidth(prompt);
    return rect{x + promptwidth + 2, y, width - promptwidth, 16};
  };
  // The cases below hold references to this buffer, the document and the tile set, so these must
  // outlive the loop that runs them.
  char buffer[20] = "";
  blank_document doc;
  doc.setdefault_filename("FOREST.TWV");
  tileweave set;
  set.resizeblocks(5);
  const layout_case cases[] = {
      {"message",
       [] { putmessage("Notice", "Saved."); },
       {85, 70, 150, 70},
       {{145, 110, 30, 20}},
       "Saved.",
       90},
      {"confirm",
       [] { confirm("Quit"); },
       {110, 65, 100, 70},
       {{125, 105, 25, 20}, {170, 105, 25, 20}},
       "Are you sure?",
       90},
      {"about", [] { about(); }, {65, 35, 190, 130}, {{145, 135, 30, 20}}, "Version 0.82 Beta", 95},
      {"input",
       [&] { getstring("Name", "Name:", buffer, sizeof buffer); },
       {85, 70, 150, 80},
       {{145, 115, 30, 20}},
       "Name:",
       93},
      {"save question",
       [&] { docflow(doc).getsavechoice(); },
       {35, 65, 250, 70},
       {{45, 105, 50, 20}, {105, 105, 50, 20}, {165, 105, 50, 20}, {225, 105, 50, 20}},
       "Save FOREST.TWV?",
       85},
      {"create question",
       [&] { docflow(doc).promptcreate(); },
       {50, 65, 220, 70},
       {{120, 105, 30, 20}, {170, 105, 30, 20}},
       "FOREST.TWV doesn't exist.  Create it?",
       85},
      {"set color",
       [this] {
         zoomeditor z{session};
         z.change_palette(64);
       },
       {20, 35, 130, 105},
       {{35, 115, 40, 20}, {95, 115, 40, 20}},
       "Green",
       78,
       {entry(30, 55, "Red", 70), entry(30, 75, "Green", 70), entry(30, 95, "Blue", 70), {110, 55, 30, 55}}},
      {"block count",
       [&] { adjust_num_of_blocks(&set); },
       {100, 65, 120, 70},
       {{140, 105, 40, 20}},
       "Blocks:",
       88,
       {entry(110, 85, "Blocks:", 100)}},
  };
  // A rectangle's border in colour c with colour around in the pixels
  // just outside it, on its corners' rows and columns.
  auto outlined = [&](const rect& r, int c, int around) {
    // The last column and row that still belong to the rectangle, hence the - 1.
    const int right = r.x + r.width - 1;
    const int bottom = r.y + r.height - 1;
    // The four corners alone would accept a rectangle that is too large, since its border can
    // still pass through them. The pixels just outside the top left and bottom right corners rule
    // that out: one column too wide, and the pixel right of the bottom right corner has the
    // border's colour.
    return machine.pixel(r.x, r.y) == c && machine.pixel(right, bottom) == c &&
           machine.pixel(right, r.y) == c && machine.pixel(r.x, bottom) == c &&
           machine.pixel(r.x - 1, r.y) == around && machine.pixel(r.x, r.y - 1) == around &&
           machine.pixel(right + 1, bottom) == around && machine.pixel(right, bottom + 1) == around;
  };
  for (const layout_case& c : cases) {
    bool box_in_place = false;
    int buttons_in_place = 0;
    int fields_in_place = 0;
    int line_y = -1;
    machine.call([&] {
      // The box's frame is seen against the background's 2, while buttons and fields are seen
      // against the box's own 23.
      box_in_place = outlined(c.box, 15, 2);
      // A match adds 1, so the sum equals the number of buttons when they are all in place.
      for (const rect& b : c.buttons) buttons_in_place += outlined(b, 16, 23);
      for (const rect& f : c.fields) fields_in_place += outlined(f, 31, 23);
      const auto line = machine.find_text(glyphs, c.line);
      line_y = line ? line->y : -1;
    });
    // Each closes on a click on its first button.
    const rect& first = c.buttons.front();
    // The middle of the first button; for the message box that is 145 + 15, 110 + 10.
    machine.click(first.x + first.width / 2, first.y + first.height / 2);
    c.run();
    EXPECT_TRUE(box_in_place) << c.name;
    EXPECT_EQ(buttons_in_place, static_cast<int>(c.buttons.size())) << c.name;
    EXPECT_EQ(fields_in_place, static_cast<int>(c.fields.size())) << c.name;
    EXPECT_EQ(line_y, c.line_y) << c.name;
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
    EXPECT_TRUE(screen_restored()) << c.name;
  }
}

TEST_F(dialog_test, errmsg_is_a_message_titled_error) {
  bool titled = false;
  machine.call([&] { titled = shows("Error") && shows("Couldn't open file"); });
  // The same spot as putmessage's OK, so the click also shows that the error box has that layout.
  machine.click(160, 70 + 40 + 10);
  errmsg("Couldn't open file");
  EXPECT_TRUE(titled);
}

TEST_F(dialog_test, putmessage_in_text_mode_prints_and_waits_for_one_key) {
  // SetUp left the screen in graphics mode; it has to be closed first for putmessage to print
  // instead of drawing a box.
  closevga();
  machine.key('q');
  putmessage("Ba Bye", "See you");
  EXPECT_EQ(machine.output(), "\nBa Bye\nSee you\nPress any key to continue...\n");
  EXPECT_EQ(machine.steps_left(), 0u);
}

TEST_F(dialog_test, getstring_returns_what_was_typed_or_nothing) {
  // The buffer starts with text in it, so the empty answer shows that leftovers are not returned
  // when OK is clicked with nothing typed.
  char buffer[20] = "old text";
  machine.click(85 + 60 + 15, 70 + 45 + 10);
  EXPECT_STREQ(getstring("Name", "Name:", buffer, sizeof buffer), "");
  EXPECT_TRUE(screen_restored());

  // The box's left edge, 10 columns to the prompt, the prompt, the gap of 2 and then 20 columns
  // into the field, so the click gives the field the typing.
  const int entry_x = 85 + 10 + textfont().getwidth("Name:") + 2 + 20;
  machine.click(entry_x, 70 + 20 + 5).type("forest").key(keys::ENTER).click(85 + 60 + 15, 70 + 45 + 10);
  EXPECT_STREQ(getstring("Name", "Name:", buffer, sizeof buffer), "forest");
}

TEST_F(dialog_test, about_shows_its_two_lines_and_closes_on_any_key_or_ok) {
  int name_x = -1;
  int version_x = -1;
  machine.call([&] {
    auto name = machine.find_text(glyphs, "Mapweave Editor");
    auto version = machine.find_text(glyphs, "Version 0.82 Beta");
    name_x = name ? name->x : -1;
    version_x = version ? version->x : -1;
  });
  machine.key(keys::ENTER);
  about();
  // The box starts at 65 and is 190 wide, so its middle is column 160, and half the text's width
  // goes to the left of it.
  EXPECT_EQ(name_x, 65 + 95 - textfont().getwidth("Mapweave Editor") / 2);
  EXPECT_EQ(version_x, 65 + 95 - textfont().getwidth("Version 0.82 Beta") / 2);
  EXPECT_TRUE(screen_restored());

  machine.click(65 + 80 + 15, 35 + 100 + 10);
  about();
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_TRUE(screen_restored());
}

TEST_F(dialog_test, a_press_off_the_buttons_dragged_onto_one_clicks_nothing) {
  struct drag_case {
    const char* name;
    std::function<int()> run;
    // The press starts at from, the button is let go at onto, and a proper click at then follows
    // to close the box.
    int from_x, from_y;  // in the box, on none of its parts
    int onto_x, onto_y;  // a button that would answer
    int then_x, then_y;  // the button clicked after
    int answer;
  } cases[] = {
      {"message",
       [] {
         putmessage("Notice", "Saved.");
         return 0;
       },
       90, 135, 160, 120, 160, 120, 0},
      {"confirm", [] { return confirm("Quit"); }, 112, 130, 137, 115, 182, 115, 0},
  };
  for (const drag_case& c : cases) {
    // In confirm the drag ends on Yes and the later click is on No, so an answer of 1 would mean
    // that the release had counted. The message box answers 0 either way; there the click left
    // over in the script would tell.
    machine.move(c.from_x, c.from_y).press().move(c.onto_x, c.onto_y).release();
    machine.click(c.then_x, c.then_y);
    EXPECT_EQ(c.run(), c.answer) << c.name;
    EXPECT_EQ(machine.steps_left(), 0u) << c.name << ": the drag closed it";
    EXPECT_TRUE(screen_restored()) << c.name;
  }
}

TEST_F(dialog_test, a_strict_box_takes_no_press_on_its_left_column_or_top_row) {
  // Confirm's box (110, 65) counts presses only strictly inside; about's
  // (65, 35) anywhere on it. A press a box takes hides the pointer.
  struct press_case {
    const char* name;
    std::function<void()> run;
    int x, y;
    bool taken;
  } cases[] = {
      {"confirm, left column", [] { confirm("Quit"); }, 110, 130, false},
      {"confirm, top row", [] { confirm("Quit"); }, 130, 65, false},
      {"confirm, one column in", [] { confirm("Quit"); }, 111, 130, true},
      {"about, left column", [] { about(); }, 65, 120, true},
  };
  for (const press_case& c : cases) {
    int hides_before = -1;
    int hides_after = -1;
    // The count is read just before the press and just after the release, so hides made while the
    // box opens or closes stay out of the difference. The final n closes both kinds of box: it is
    // No for confirm, and about closes on a key.
    machine.call([&] { hides_before = machine.hide_calls(); })
        .move(c.x, c.y)
        .press()
        .release()
        .call([&] { hides_after = machine.hide_calls(); })
        .key('n');
    c.run();
    EXPECT_EQ(hides_after - hides_before, c.taken ? 1 : 0) << c.name;
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
  }
}

// A person clicks what they see: point_at puts the pointer where the test
// found something on the screen, for the press and release that follow.
class pointing_machine : public pc::scripted_machine {
 public:
  // The pointer's horizontal position is set at twice the screen column, so column 160 is passed
  // as 320, while rows are passed as they are.
  void point_at(int x, int y) { set_pointer(2 * x, y); }
};

// The standard boxes in a font 50 rows high, far taller than the system
// font their layouts were made for.
class tall_font_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    person.set_name(std::string(info->test_suite_name()) + "." + info->name());
    // Has to come after the base SetUp and before the drawing below, so that the graphics mode,
    // the background and the pointer go to person's screen, which is the one compared later.
    pc::use_machine(&person);
    testing_support::make_block_font(textfont(), 50, 5, 5);
    initvga();
    drawbox(0, 0, 320, 200, 2, 2);
    before.assign(person.screen(), person.screen() + 64000);
    showmouse();
  }
  // Scripts a click in the middle of a button's label, wherever the box
  // shows it.
  void click_label(const char* label, bool& found, int left = 0, int right = 320) {
    // The place is looked up while the box is open, which is why no coordinates are written down
    // for this font. If the label is missing, the pointer stays where it was and found stays
    // false. The variable behind found has to live until the dialog returns.
    person.call([this, label, &found, left, right] {
      const auto at = person.find_text(glyphs, label, left, 0, right);
      found = at.has_value();
      if (found) person.point_at(at->x + textfont().getwidth(label) / 2, at->y + textfont().getheight() / 2);
    });
    // Queued after the call, so the press happens where the call has just put the pointer.
    person.press().release();
  }
  bool screen_restored() const { return std::memcmp(before.data(), person.screen(), before.size()) == 0; }

  pointing_machine person;
  std::vector<unsigned char> before;
  font_glyphs glyphs;
};

TEST_F(tall_font_test, every_box_is_answered_by_a_click_on_its_button) {
  // The block font draws codes alike that are alike modulo 4, so the
  // texts are such that nothing above a button reads as its label.
  char buffer[20] = "";
  blank_document doc;
  doc.setdefault_filename("A.TWV");
  tileweave set;
  set.resizeblocks(5);
  struct box_case {
    const char* name;
    const char* label;
    std::function<int()> run;
    int answer;
    // Narrowed for labels that could also be read elsewhere in the box; the search covers the full
    // height either way.
    int left = 0, right = 320;  // where the label is looked for
  } cases[] = {
      {"error", "OK",
       [] {
         errmsg("Bad file");
         return 0;
       },
       0},
      {"message", "OK",
       [] {
         putmessage("Ba Bye", "Ba Bye");
         return 0;
       },
       0},
      {"confirm yes", "Yes", [] { return confirm("Exit to DOS"); }, 1},
      {"confirm no", "No", [] { return confirm("Exit to DOS"); }, 0},
      {"about", "OK",
       [] {
         about();
         return 0;
       },
       0},
      {"input", "OK",
       [&] {
         getstring("Name", "Name:", buffer, sizeof buffer);
         return 0;
       },
       0},
      {"save question", "Cancel", [&] { return docflow(doc).getsavechoice(); }, CANCEL},
      {"save question", "Save As", [&] { return docflow(doc).getsavechoice(); }, SAVE_AS},
      {"create question", "Yes", [&] { return docflow(doc).promptcreate(); }, YES},
      // Under the button only: "Blocks:" reads as OK in this font.
      {"block count", "OK",
       [&] {
         adjust_num_of_blocks(&set);
         return set.getnumofblocks();
       },
       5, 140, 180},
      {"block attributes", "Cancel",
       [&] {
         tileweaveblock b;
         // A value set beforehand that Cancel must leave alone; 9 coming back is the expected
         // answer.
         b.jumpx = 9;
         edit_twvblock_attributes(&b);
         return int{b.jumpx};
       },
       9, 165, 215},
      {"set color", "Cancel",
       [this] {
         // Gives register 64 a known red of 11 before the dialog opens, so that reading 11
         // afterwards shows Cancel kept the colour.
         setpalreg(11, 22, 33, 64);
         zoomeditor z{session};
         z.change_palette(64);
         char r, g, b;
         getpalreg(r, g, b, 64);
         return int{r};
       },
       11, 90, 140},
  };
  for (const box_case& c : cases) {
    bool found = false;
    click_label(c.label, found, c.left, c.right);
    // A click that misses leaves the dialog waiting with the script used up, which arrives here as
    // an exception. The dialog was then left before it finished, so the test reports the case and
    // stops instead of running the others on that screen.
    try {
      EXPECT_EQ(c.run(), c.answer) << c.name;
    } catch (const pc::script_ended& e) {
      ADD_FAILURE() << c.name << ": the click on " << c.label << " did not answer: " << e.what();
      return;
    }
    EXPECT_TRUE(found) << c.name << ": " << c.label << " is on the screen";
    EXPECT_EQ(person.steps_left(), 0u) << c.name;
    EXPECT_TRUE(screen_restored()) << c.name;
  }
}

}  // namespace
