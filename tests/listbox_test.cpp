// The list box: its geometry and scroll buttons, drawing, clicks and
// scrolling, driven through a host and the scripted machine's mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "gui/gui.h"
#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "model/files/errors.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"

namespace {

using testing_support::font_glyphs;
using testing_support::ink_of;
using testing_support::machine_test;

// Host at (20, 30); the list box at (10, 15) in it, 120 x 100: its
// corner on the screen is (30, 45), the text area is 103 wide, and the
// scroll buttons stand at x 135 on the screen, the up one at the top.
constexpr int HOSTX = 20;
constexpr int HOSTY = 30;
constexpr int X = HOSTX + 10;
constexpr int Y = HOSTY + 15;
// The scroll buttons are 15 wide and end flush with the list box: 120 - 15 = 105. The text area
// ends at 103, which leaves a gap of two columns that belongs to neither.
constexpr int BUTTONX = X + 105;

// The middle of item row r, as an offset from the list box's top.
constexpr int row(int r) { return 2 + 9 * r + 4; }

// Holds 20 item texts in a font 8 high, which makes each row 9 high, so the 100 high list box
// shows 10 of them. The colours the tests look for are 31 for text and frame, 16 for the
// background and 1 for the selection bar.
class listbox_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    testing_support::make_block_font(eight, 8, 5, 5);
    testing_support::make_system_font(textfont());
    initvga();
    for (int i = 0; i < 20; ++i) names.push_back("item" + std::to_string(i));
    // Item 9 gets its long text before any pointer is taken: a longer text can move a string's
    // characters.
    names[9] = "item9 is wider than the whole list";
    // items points into the strings themselves, so from here on names must neither grow nor have a
    // text replaced.
    for (std::string& n : names) items.push_back(&n[0]);
  }

  // A list box of `count` items in its own host, placed as above.
  struct list_on_screen {
    // The list is already drawn when the constructor returns. Since showing it scrolls to the
    // selection, the first item in view can by then differ from the one asked for: first 0 with
    // selection 15 comes out as 6.
    list_on_screen(listbox_test& t, int count, int first, int selection) {
      host.setx(HOSTX);
      host.sety(HOSTY);
      list.setparent(&host);
      list.setfont(&t.eight);
      list.setx(10);
      list.sety(15);
      list.setlengthx(120);
      list.setlengthy(100);
      list.setstring(t.items.data());
      list.setnumofitems(count);
      list.setfirstdisplayed(first);
      list.setselection(selection);
      host.show();
    }
    // Declared before the list, so that the host whose address the list is given is built first
    // and destroyed last.
    phantom_host host;
    listbox list;
  };

  // A click at (x, y) as a screen's loop hands it to its host: the button
  // is down when the host's activate is called, released after.
  int click_host(phantom_host& host, int x, int y) {
    // These calls put the steps in the machine's script; they are played as the code under test
    // polls.
    machine.move(x, y).press().release();
    // Polls until the mouse has something to report, so that the host is not asked to act before
    // the script has got that far.
    while (!getmousestatus()) {
    }
    return host.activate();
  }

  // True only if s starts exactly at (x, y) in colour 31. The search runs on to the screen's right
  // edge, hence the check of the place found. Text after s is not looked at, so "item9" also
  // matches the long item that begins with it.
  bool text_at(const std::string& s, int x, int y) const {
    auto at = machine.find_text(font_glyphs(eight), s, x, y, 320, y + eight.getheight());
    return at && at->x == x && at->y == y && at->colour == 31;
  }

  font eight;
  // Owns the texts that items points to.
  std::vector<std::string> names;
  std::vector<char*> items;
};

// Tries the four setters in all 24 orders, each with the host set first and set last. The box has
// to work out its buttons' places anew from whichever value comes last, and the three objects must
// take the same indexes in the host every time.
TEST_F(listbox_test, buttons_follow_the_list_box_whatever_order_it_is_placed_in) {
  using setter = std::function<void(listbox&)>;
  const std::array<setter, 4> setters = {[](listbox& l) { l.setx(10); }, [](listbox& l) { l.sety(15); },
                                         [](listbox& l) { l.setlengthx(120); },
                                         [](listbox& l) { l.setlengthy(100); }};
  // Starts sorted because next_permutation returns false once it wraps round to the sorted order;
  // from any other start some orders would be left out.
  std::array<int, 4> order = {0, 1, 2, 3};
  do {
    for (bool parent_first : {true, false}) {
      phantom_host host;
      listbox list;
      if (parent_first) list.setparent(&host);
      for (int i : order) setters[i](list);
      if (!parent_first) list.setparent(&host);
      const std::string how = "order " + std::to_string(order[0]) + std::to_string(order[1]) +
                              std::to_string(order[2]) + std::to_string(order[3]) +
                              (parent_first ? ", host first" : ", host last");
      EXPECT_EQ(list.getboxwidth(), 103) << how;
      EXPECT_EQ(list.getupbutton().getx(), 10 + 105) << how;
      EXPECT_EQ(list.getupbutton().gety(), 15) << how;
      EXPECT_EQ(list.getdownbutton().getx(), 10 + 105) << how;
      EXPECT_EQ(list.getdownbutton().gety(), 15 + 100 - 15) << how;
      // The list box brings its two buttons into the host with it, in the order list, down, up.
      EXPECT_EQ(host.getnumofobjects(), 3) << how;
      EXPECT_EQ(list.getindex(), 0) << how;
      EXPECT_EQ(list.getdownbutton().getindex(), 1) << how;
      EXPECT_EQ(list.getupbutton().getindex(), 2) << how;
    }
  } while (std::next_permutation(order.begin(), order.end()));

  // A host given to the constructor must lead to the same indexes as one set later.
  phantom_host host;
  listbox list(&host);
  EXPECT_EQ(list.getindex(), 0);
  EXPECT_EQ(list.getdownbutton().getindex(), 1);
  EXPECT_EQ(list.getupbutton().getindex(), 2);
  EXPECT_EQ(list.getupbutton().getlengthx(), 15);
  EXPECT_EQ(list.getupbutton().getlengthy(), 15);
  EXPECT_EQ(list.getdownbutton().getlengthx(), 15);
  EXPECT_EQ(list.getdownbutton().getlengthy(), 15);
}

// A row is the font's height plus 1, and the two border rows are taken off the list's height
// before dividing: (100 - 2) / 9 gives 10, (11 - 2) / 9 gives 1, (10 - 2) / 9 gives 0, and with
// the system font's rows of 11, 98 / 11 gives 8. A row that fits only in part is not counted.
TEST_F(listbox_test, rows_come_from_the_font_height_and_the_list_height) {
  struct rows_case {
    font* f;  // null: none set, the system font
    int lengthy;
    int itemheight;
    int numdisplayed;
  } cases[] = {{&eight, 100, 9, 10}, {&eight, 11, 9, 1}, {&eight, 10, 9, 0}, {nullptr, 100, 11, 8}};
  for (const rows_case& c : cases) {
    listbox list;
    if (c.f) list.setfont(c.f);
    list.setlengthx(120);
    list.setlengthy(c.lengthy);
    list.setstring(items.data());
    list.setnumofitems(20);
    list.show();
    EXPECT_EQ(list.getitemheight(), c.itemheight) << c.lengthy;
    EXPECT_EQ(list.getnumdisplayed(), c.numdisplayed) << c.lengthy;
  }
}

TEST_F(listbox_test, show_draws_the_rows_in_view_and_the_selection_bar) {
  // Fills the screen with a colour the list box does not use, so that a pixel still 2 afterwards
  // is one the box left alone.
  drawbox(0, 0, 320, 200, 2, 2);
  list_on_screen s(*this, 20, 0, 3);

  // The text area's frame, and the buttons beside it.
  EXPECT_EQ(machine.pixel(X, Y), 31);
  // The last pixel of the 103 x 100 text area, its bottom right corner.
  EXPECT_EQ(machine.pixel(X + 102, Y + 99), 31);
  EXPECT_EQ(machine.pixel(X + 103, Y + 50), 2) << "the gap before the buttons";
  EXPECT_EQ(machine.pixel(X + 1, Y + 1), 16);
  EXPECT_EQ(machine.pixel(BUTTONX, Y), 16) << "up button's border";
  EXPECT_EQ(machine.pixel(BUTTONX + 14, Y + 14), 16);
  EXPECT_EQ(machine.pixel(BUTTONX, Y + 85), 16) << "down button's border";
  EXPECT_EQ(machine.pixel(BUTTONX + 14, Y + 99), 16);

  for (int i = 0; i < 9; ++i) EXPECT_TRUE(text_at(names[i], X + 2, Y + 2 + 9 * i)) << names[i];
  // Just the start of item 9 is looked for: its row begins at Y + 83 and its text runs on into the
  // columns of the down button, which stands from Y + 85.
  EXPECT_TRUE(text_at("item9", X + 2, Y + 2 + 9 * 9));
  // Every glyph but the space has ink across its top row: the last one of
  // the long item stands far right of the area, not cut.
  const int last = X + 2 + 6 * static_cast<int>(names[9].size() - 1);
  // Makes sure the item is long enough to prove the point: its 34 characters put the last one at
  // 30 + 2 + 6 * 33 = 230, past the list box's end at 150.
  EXPECT_GT(last, X + 120);
  EXPECT_EQ(machine.pixel(last, Y + 2 + 9 * 9), 31);
  // Ten rows are in view, so the eleventh item must not appear.
  EXPECT_FALSE(machine.find_text(font_glyphs(eight), "item10").has_value());

  // The bar: rows r - 1 to r + 7 of the third row, columns X + 1 to X + 101.
  const int r = Y + 2 + 9 * 3;
  for (int y = r - 1; y <= r + 7; ++y) {
    EXPECT_EQ(machine.pixel(X + 1, y), 1) << y;
    EXPECT_EQ(machine.pixel(X + 101, y), 1) << y;
    EXPECT_EQ(machine.pixel(X, y), 31) << y;
    EXPECT_EQ(machine.pixel(X + 102, y), 31) << y;
  }
  EXPECT_EQ(machine.pixel(X + 1, r - 2), 16);
  EXPECT_EQ(machine.pixel(X + 1, r + 8), 16);
  // The bar is 101 x 9 = 909 pixels, less those the item's text covers in its own colour. An exact
  // count also rules out a second bar or a stray piece of one.
  EXPECT_EQ(count_colour(1), 101 * 9 - ink_of(eight, "item3"));
  EXPECT_TRUE(text_at("item3", X + 2, r));
}

// The view moves no further than it must. With 10 rows, selection 15 seen from 0 becomes the
// bottom row, 15 - 9 = 6, and selection 2 seen from 8 becomes the top one. From 4 the last row in
// view is 13, so 13 moves nothing and 14 moves it by one. With no selection, -1, the view stays.
TEST_F(listbox_test, show_scrolls_the_view_to_the_selection) {
  struct view_case {
    int first;
    int selection;
    int first_after;
  } cases[] = {{0, 15, 6}, {8, 2, 2}, {4, 7, 4}, {4, 13, 4}, {4, 14, 5}, {5, -1, 5}};
  for (const view_case& c : cases) {
    list_on_screen s(*this, 20, c.first, c.selection);
    EXPECT_EQ(s.list.getfirstdisplayed(), c.first_after)
        << "first " << c.first << ", selection " << c.selection;
    EXPECT_TRUE(text_at(names[c.first_after], X + 2, Y + 2)) << c.first_after;
  }
}

// One click on a list box and the state it must leave.
struct click_case {
  const char* name;
  int items;
  int first;
  int selection;
  int dx, dy;  // from the list box's corner
  int selection_after;
  // 1 when the click lands on the row of the item that was selected already, with no timing
  // involved.
  int doubleclick;
  int barshown;
};

// The row under the pointer is added to the first item in view: row 3 of a list scrolled to 5 is
// item 8. At the bottom, (98 - 2) / 9 would be row 10, but the last row is 9, so from first item 1
// the click means item 10. Below a short list's end the selection stays and no double click is
// reported, even though the last item is the selected one.
TEST_F(listbox_test, a_click_selects_the_row_under_the_pointer) {
  const click_case cases[] = {
      {"another item", 20, 0, 2, 50, row(5), 5, 0, 1},
      {"the selected item again", 20, 0, 2, 50, row(2), 2, 1, 1},
      {"below the last of three items", 3, 0, 2, 50, row(7), 2, 0, 1},
      {"the last of three items again", 3, 0, 2, 50, row(2), 2, 1, 1},
      {"a scrolled list", 20, 5, 6, 50, row(3), 8, 0, 1},
      {"the top border row is the top item", 20, 5, -1, 50, 1, 5, 0, 1},
      {"the bottom row stops at the last row shown", 20, 1, 10, 50, 98, 10, 1, 1},
      {"an empty list", 0, 0, -1, 50, row(0), -1, 0, 0},
      {"the last column of the text area", 20, 0, 2, 102, row(5), 5, 0, 1},
      {"the left margin selects nothing", 20, 0, 2, 2, row(5), 2, 0, 1},
      {"the gap before the buttons selects nothing", 20, 0, 2, 103, row(5), 2, 0, 1},
  };
  for (const click_case& c : cases) {
    list_on_screen s(*this, c.items, c.first, c.selection);
    EXPECT_EQ(click_host(s.host, X + c.dx, Y + c.dy), 0) << c.name;
    // The box reports the click in every case, also where nothing is selected by it: the margin,
    // the gap and the empty list.
    EXPECT_EQ(s.list.getwasclicked(), 1) << c.name;
    EXPECT_EQ(s.list.getselection(), c.selection_after) << c.name;
    EXPECT_EQ(s.list.getdoubleclick(), c.doubleclick) << c.name;
    EXPECT_EQ(s.list.getbarshown(), c.barshown) << c.name;
    // The release has been played as well, so nothing is left over for the next case.
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
    if (c.selection_after >= 0) {
      // The top of the selected item's text, counted in rows from the first item in view.
      const int r = Y + 2 + 9 * (c.selection_after - s.list.getfirstdisplayed());
      EXPECT_EQ(machine.pixel(X + 1, r), 1) << c.name << ": the bar is on the selection";
      EXPECT_TRUE(text_at(names[c.selection_after], X + 2, r)) << c.name;
    } else {
      EXPECT_EQ(count_colour(1), 0) << c.name << ": no bar";
    }
  }
}

struct scroll_case {
  const char* name;
  int items;
  int first;
  int selection;
  int direction;
  int first_after;
  int selection_after;
};

// The view stops where the last item reaches the bottom row, 20 - 10 = 10, and a list shorter than
// the view does not move. The selection is changed just when it would leave the view: going up
// from 5 to 4 shows items 4 to 13, so 14 becomes 13.
TEST_F(listbox_test, scroll_buttons_move_the_view_one_item_and_carry_the_selection) {
  const scroll_case cases[] = {
      {"down", 20, 0, 5, DOWN, 1, 5},
      {"down pushes the selection", 20, 0, 0, DOWN, 1, 1},
      {"down with nothing selected", 20, 0, -1, DOWN, 1, -1},
      {"down at the end", 20, 10, 12, DOWN, 10, 12},
      {"down in a list shorter than the view", 3, 0, 1, DOWN, 0, 1},
      {"up", 20, 5, 7, UP, 4, 7},
      {"up pulls the selection", 20, 5, 14, UP, 4, 13},
      {"up at the top", 20, 0, 3, UP, 0, 3},
  };
  for (const scroll_case& c : cases) {
    list_on_screen s(*this, c.items, c.first, c.selection);
    const int buttony = c.direction == DOWN ? Y + 85 : Y;
    // 7 pixels in from the corner is the middle of a 15 x 15 button.
    EXPECT_EQ(click_host(s.host, BUTTONX + 7, buttony + 7), 0) << c.name;
    EXPECT_EQ(s.list.getfirstdisplayed(), c.first_after) << c.name;
    EXPECT_EQ(s.list.getselection(), c.selection_after) << c.name;
    EXPECT_EQ(s.list.getdoubleclick(), 0) << c.name;
    EXPECT_TRUE(text_at(names[c.first_after], X + 2, Y + 2)) << c.name;
    scroll_button& b = c.direction == DOWN ? s.list.getdownbutton() : s.list.getupbutton();
    // The button counts as clicked even where the view could not move.
    EXPECT_EQ(b.getwasclicked(), 1) << c.name;
    EXPECT_EQ(machine.pixel(BUTTONX + 1, buttony + 1), BUTTONTOP_COLOR) << c.name << ": released";
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
  }
}

TEST_F(listbox_test, scrolling_past_an_end_leaves_the_screen_alone) {
  struct end_case {
    const char* name;
    int items;
    int first;
    bool down;
    int first_after;
    bool redrawn;
  } cases[] = {{"down at the end", 20, 10, true, 10, false},
               {"up at the top", 20, 0, false, 0, false},
               {"down in a short list", 3, 0, true, 0, false},
               {"down in the middle", 20, 0, true, 1, true},
               {"up in the middle", 20, 10, false, 9, true}};
  for (const end_case& c : cases) {
    list_on_screen s(*this, c.items, c.first, -1);
    // A small mark drawn over the finished list, so it has to come after the constructor has shown
    // it. Any redraw of the text area wipes it out.
    drawbox(X + 80, Y + 50, 4, 4, 7, 7);
    if (c.down)
      s.list.scrolldown();
    else
      s.list.scrollup();
    EXPECT_EQ(s.list.getfirstdisplayed(), c.first_after) << c.name;
    // Checks both ways: the mark survives at an end and is gone after a real scroll.
    EXPECT_EQ(machine.pixel(X + 81, Y + 51) == 7, !c.redrawn) << c.name;
  }
}

// In a dialog, the wheel over the list (its scroll buttons too) scrolls it
// a row a step as the buttons do, and the dialog hears of it as of their
// clicks; elsewhere in the dialog it does nothing.
TEST_F(listbox_test, the_wheel_over_a_dialogs_list_scrolls_it_and_stops_at_the_ends) {
  // A real dialog in the phantom host's place, so that X, Y and BUTTONX hold here too.
  guibox box;
  box.setx(HOSTX);
  box.sety(HOSTY);
  box.setlengthx(200);
  box.setlengthy(150);
  listbox list(&box);
  list.setfont(&eight);
  place(list, 10, 15, 120, 100);
  list.setstring(items.data());
  list.setnumofitems(20);
  textbutton ok(&box);
  place(ok, "OK", 140, 120, 40, 20);
  // The cases build on each other, each starting from the view the last one left: 0 + 3 = 3, 3 - 1
  // = 2, 2 + 20 stopped at 10, 10 untouched, 10 - 30 stopped at 0.
  struct wheel_case {
    const char* where;
    int x, y;
    int steps;
    int first_after;
  } cases[] = {
      {"over the rows", X + 50, Y + row(2), 3, 3},
      {"over the rows, away from the user", X + 50, Y + row(2), -1, 2},
      {"over the scroll buttons, past the end", BUTTONX + 7, Y + 50, 20, 10},
      {"beside the list", X + 150, Y + 50, -5, 10},
      {"over the rows, past the top", X + 50, Y + row(5), -30, 0},
  };
  // This loop just fills the script; the checks run later, inside rundialog. They may refer to c
  // because it names an element of cases, which lives until the test ends.
  for (const wheel_case& c : cases)
    machine.move(c.x, c.y).wheel(c.steps).wait_polls(2).call([&] {
      EXPECT_EQ(list.getfirstdisplayed(), c.first_after) << c.where;
      EXPECT_TRUE(text_at(names[c.first_after], X + 2, Y + 2)) << c.where;
    });
  // The middle of the OK button, last in the script, so that the dialog closes once all the turns
  // are done.
  machine.click(HOSTX + 160, HOSTY + 130);
  int heard = 0;
  box.show();
  rundialog(box, {true,
                  [&] {
                    heard += list.getwasclicked();
                    // Cleared once counted, so that the same turn is not added again the next time
                    // round.
                    list.resetwasclicked();
                    return ok.getwasclicked() != 0;
                  },
                  nullptr, &ok});
  EXPECT_EQ(machine.steps_left(), 0u);
  // Five turns less the one beside the list. A turn counts once however many steps it has, and
  // also when an end stops it short.
  EXPECT_EQ(heard, 4) << "every turn over the list, none beside it";
}

// From (250, 150) the box would reach to column 369 and row 249 of a 320 x 200 screen, which puts
// its right border, its scroll buttons and about half its rows outside.
TEST_F(listbox_test, a_list_running_off_the_screen_draws_and_clicks_safely) {
  phantom_host host;
  host.setx(250);
  host.sety(150);
  listbox list;
  list.setparent(&host);
  list.setfont(&eight);
  list.setx(0);
  list.sety(0);
  list.setlengthx(120);
  list.setlengthy(100);
  list.setstring(items.data());
  list.setnumofitems(20);
  list.setselection(4);
  host.show();
  EXPECT_EQ(machine.pixel(319, 150), 31) << "the top border runs to the screen's edge";
  EXPECT_EQ(click_host(host, 260, 150 + row(1)), 0);
  EXPECT_EQ(list.getselection(), 1);
  list.setselection(19);
  list.show();
  // Rows are counted from the list's own height, not from the part on the screen: 19 becomes the
  // last of 10 rows, so the view starts at 10, though that row lies below the screen.
  EXPECT_EQ(list.getfirstdisplayed(), 10);
  // The background reaches the screen's last line; the selection bar is further down, out of
  // sight.
  EXPECT_EQ(machine.pixel(251, 199), 16);
}

}  // namespace
