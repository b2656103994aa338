// Buttons and the simple widgets: bevels, press and release, labels,
// check boxes, colour swatches, radio button sets, lines and bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gui/gui.h"
#include "gui/toolkit.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"

namespace {

using testing_support::font_glyphs;
using testing_support::machine_test;

// Left and top count from the host's corner, not the screen's. Nothing is drawn yet; a test shows
// the widget itself or through the host.
void place(guiobject& w, guihost& h, int left, int top, int width, int height) {
  w.setparent(&h);
  w.setx(left);
  w.sety(top);
  w.setlengthx(width);
  w.setlengthy(height);
}

// A font as tall as asked, every glyph two columns wide: the first column
// inked top to bottom, the second only on the top row.
void make_tall_font(font& f, int height) {
  // As many glyphs as an imported font has, all sharing the one pixel block below.
  constexpr int count = font::IMPORTED_RECORDS;
  std::vector<unsigned char> pixels(2 * height, 0);
  for (int row = 0; row < height; ++row) {
    pixels[row * 2] = 1;
    // Column 1 is inked on row 0 alone, so the glyph is not the same upside down or mirrored.
    pixels[row * 2 + 1] = row == 0;
  }
  signed char widths[count];
  const unsigned char* bitmaps[count];
  for (int k = 0; k < count; ++k) {
    widths[k] = 2;
    // Each entry points to the same block of 2 x height pixels, laid out row by row.
    bitmaps[k] = pixels.data();
  }
  ASSERT_EQ(f.setglyphs(height, 1, count, widths, bitmaps), NO_ERROR);
}

// The colour a button's pixel (i, j) should have, worked out from what
// the bevel looks like: a border, two rings of bevel, then the face. The
// top and left of a ring, with its top-right and bottom-left corners, are
// light when released and dark when pressed; the rest of the ring is the
// other way round.
int bevel_colour(int i, int j, int width, int height, bool pressed) {
  // Pressing swaps the two bevel colours and changes nothing else, so one rule serves both states.
  const int tl = pressed ? BUTTONBOTTOM_COLOR : BUTTONTOP_COLOR;
  const int br = pressed ? BUTTONTOP_COLOR : BUTTONBOTTOM_COLOR;
  if (i == 0 || j == 0 || i == width - 1 || j == height - 1) return BOXBORDER_COLOR;
  // The distance to the nearest edge: 0 is the border, which has returned already, and anything
  // beyond BUTTON_INDENTATION is face. In a 40 x 16 button, (38, 14) is on ring 1 but has neither
  // i nor j equal to 1, so it takes the bottom-right colour; (38, 1) has j equal to 1 and takes
  // the top-left one.
  const int ring = std::min(std::min(i, j), std::min(width - 1 - i, height - 1 - j));
  if (ring > BUTTON_INDENTATION) return BUTTONFILL_COLOR;
  return (j == ring || i == ring) ? tl : br;
}

// Sets up a scripted screen and mouse, the global font, a second, smaller font and a host away
// from the screen's corner, so that a widget that forgets to add its host's position draws in the
// wrong place.
class gui_button_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    // Widgets that are given no font of their own draw with this global one.
    testing_support::make_system_font(textfont());
    testing_support::make_test_font(small);
    initvga();
    host.setlengthx(320);
    host.setlengthy(200);
    host.setx(60);
    host.sety(30);
  }
  // Pixels of the button at screen (left, top) that differ from the bevel.
  int bevel_errors(int left, int top, int width, int height, bool pressed) const {
    // Counts every wrong pixel but reports the first four, so a badly drawn button does not flood
    // the log.
    int wrong = 0;
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i) {
        const int expected = bevel_colour(i, j, width, height, pressed);
        const int c = machine.pixel(left + i, top + j);
        // The order matters: wrong goes up only when the colours differ, because && skips its
        // right side otherwise.
        if (c != expected && wrong++ < 4)
          ADD_FAILURE() << "button pixel (" << left + i << ", " << top + j << ") is " << c << ", not "
                        << expected;
      }
    return wrong;
  }
  // Pixels of the screen that are not 0, outside a rectangle.
  int drawn_outside(int left, int top, int width, int height) const {
    // Needs a screen that was cleared to 0 before the widget was drawn, or old pixels are counted
    // too.
    int drawn = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const bool inside = x >= left && x < left + width && y >= top && y < top + height;
        drawn += !inside && machine.pixel(x, y) != 0;
      }
    return drawn;
  }
  // Lets the program see the scripted pointer move and press.
  void press_seen() {
    // Each call takes one step of the script: the first the move, the second the press. What
    // follows in the script, such as the release, is left for activate.
    getmousestatus();
    getmousestatus();
    ASSERT_EQ(mousestatus().button1, 1);
  }

  phantom_host host;  // at (60, 30): widget (40, 20) is screen (100, 50)
  font small;
};

// ------------------------------------------------------------------ button

TEST_F(gui_button_test, a_button_is_a_bevelled_block_raised_or_sunken) {
  button b;
  place(b, host, 40, 20, 40, 16);
  b.show();
  struct pixel_case {
    // Screen coordinates; the button's corner is at (100, 50). The list has border, both rings,
    // all four corners of the outer ring and the face, which looks the same in both states.
    int x;
    int y;
    int released;
    int pressed;
  } cases[] = {{101, 51, 28, 20}, {138, 64, 20, 28}, {102, 52, 28, 20}, {120, 58, 24, 24}, {100, 50, 16, 16},
               {139, 65, 16, 16}, {138, 51, 28, 20}, {101, 64, 28, 20}, {137, 63, 20, 28}, {103, 53, 24, 24}};
  for (const pixel_case& c : cases)
    EXPECT_EQ(machine.pixel(c.x, c.y), c.released) << "released (" << c.x << ", " << c.y << ")";
  EXPECT_EQ(bevel_errors(100, 50, 40, 16, false), 0);
  EXPECT_EQ(drawn_outside(100, 50, 40, 16), 0);

  // Setting the state paints nothing, so draw has to follow. It paints the state as it stands,
  // whereas show first releases a button like this one.
  b.setpressed(1);
  b.draw();
  for (const pixel_case& c : cases)
    EXPECT_EQ(machine.pixel(c.x, c.y), c.pressed) << "pressed (" << c.x << ", " << c.y << ")";
  EXPECT_EQ(bevel_errors(100, 50, 40, 16, true), 0);

  b.show();
  EXPECT_EQ(b.getpressed(), 0) << "show releases a button that does not stay pressed";
  EXPECT_EQ(bevel_errors(100, 50, 40, 16, false), 0);
}

TEST_F(gui_button_test, bevels_of_other_sizes_follow_the_same_rings) {
  // In 7 x 7 the border and two rings leave a single pixel of face, at (3, 3); the odd sizes also
  // test that the rings meet properly.
  struct size_case {
    int width;
    int height;
  } cases[] = {{25, 9}, {15, 15}, {7, 7}, {60, 20}};
  for (const size_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    clrscreen();
    button b;
    place(b, host, 10, 10, c.width, c.height);
    for (int pressed = 0; pressed <= 1; ++pressed) {
      b.setpressed(pressed);
      b.draw();
      // The host is at (60, 30), so widget (10, 10) is screen (70, 40).
      EXPECT_EQ(bevel_errors(70, 40, c.width, c.height, pressed), 0);
    }
    EXPECT_EQ(drawn_outside(70, 40, c.width, c.height), 0);
  }
}

TEST_F(gui_button_test, a_press_sinks_the_button_until_the_release_wherever_it_happens) {
  struct press_case {
    const char* what;
    int release_x;
    int release_y;
    // Passed to setstayspressed, and also the pressed state expected after the release.
    int stays;
  } cases[] = {{"released on the button", 120, 58, 0},
               {"released outside", 5, 5, 0},
               {"released outside, stays pressed", 300, 190, 1},
               {"stays pressed", 120, 58, 1}};
  for (const press_case& c : cases) {
    SCOPED_TRACE(c.what);
    clrscreen();
    button b;
    place(b, host, 40, 20, 40, 16);
    b.setstayspressed(c.stays);
    b.show();
    // Starts at -1, so the check for 0 below also fails if the scripted look at the button never
    // happens.
    int sunken_while_held = -1;
    // The call step runs between press and release, while activate is waiting, so it sees the
    // button as the user does when holding it.
    machine.move(120, 58).press().call([&] { sunken_while_held = bevel_errors(100, 50, 40, 16, true); });
    // Cases that release on the button add no second move.
    if (c.release_x != 120) machine.move(c.release_x, c.release_y);
    machine.release();
    // Takes the move and the press from the script; activate has to use up all the rest.
    press_seen();
    EXPECT_EQ(host.activate(), 0);
    EXPECT_EQ(machine.steps_left(), 0u) << "activate returns after the release";
    EXPECT_EQ(sunken_while_held, 0);
    EXPECT_EQ(b.getwasclicked(), 1);
    EXPECT_EQ(b.getpressed(), c.stays);
    EXPECT_EQ(bevel_errors(100, 50, 40, 16, c.stays != 0), 0) << "after the release";
    // Showing the button again raises an ordinary one but must leave one that stays pressed
    // sunken.
    b.show();
    EXPECT_EQ(bevel_errors(100, 50, 40, 16, c.stays != 0), 0) << "shown again";
    b.resetwasclicked();
    EXPECT_EQ(b.getwasclicked(), 0);
    if (c.stays) {
      b.setpressed(0);
      b.show();
      EXPECT_EQ(bevel_errors(100, 50, 40, 16, false), 0) << "released by its owner";
    }
  }
}

// -------------------------------------------------------------- textbutton

TEST_F(gui_button_test, a_text_button_centres_its_label_and_keeps_it_still_when_pressed) {
  struct label_case {
    const char* label;
    font* f;  // null: the global font, never set
    int width;
    int height;
  } cases[] = {{"OK", nullptr, 30, 20},
               {"Cancel", &textfont(), 50, 20},
               {"Save As", &small, 41, 15},
               {"OK", &small, 40, 16}};
  for (const label_case& c : cases) {
    SCOPED_TRACE(c.label);
    clrscreen();
    textbutton b;
    place(b, host, 40, 20, c.width, c.height);
    b.setstring(c.label);
    // Without this call the button has to fall back on the global font.
    if (c.f) b.setfont(c.f);
    const font& f = c.f ? *c.f : textfont();
    // Both halves are rounded down on their own, which is not the same as halving the difference.
    // For height 16 and a font of height 3, 8 - 1 = 7, while (16 - 3) / 2 would give 6.
    const int lx = 100 + c.width / 2 - f.getwidth(c.label) / 2;
    const int ly = 50 + c.height / 2 - f.getheight() / 2;
    // Turns place and colour into one string, so a label that is missing, moved or miscoloured
    // shows up in a single comparison.
    auto label_at = [&]() -> std::string {
      auto found = machine.find_text(font_glyphs(f), c.label, 100, 50, 100 + c.width, 50 + c.height);
      if (!found) return "none";
      return std::to_string(found->x) + "," + std::to_string(found->y) + " colour " +
             std::to_string(found->colour);
    };
    const std::string expected = std::to_string(lx) + "," + std::to_string(ly) + " colour 31";
    b.show();
    EXPECT_EQ(label_at(), expected);
    EXPECT_EQ(drawn_outside(100, 50, c.width, c.height), 0);

    std::string held;
    // No pixel has the value -1, so the check fails if the call step is never reached.
    int face_pressed = -1;
    machine.move(100 + c.width / 2, 50 + 2)
        .press()
        .call([&] {
          // Looked up while the button is held; comparing it with the place expected when released
          // shows that the label stays put.
          held = label_at();
          face_pressed = machine.pixel(101, 51);
        })
        .release();
    press_seen();
    EXPECT_EQ(host.activate(), 0);
    EXPECT_EQ(held, expected) << "the label does not move when pressed";
    EXPECT_EQ(face_pressed, BUTTONBOTTOM_COLOR);
    EXPECT_EQ(label_at(), expected) << "after the release";
    EXPECT_EQ(machine.pixel(101, 51), BUTTONTOP_COLOR);
    EXPECT_EQ(b.getwasclicked(), 1);
    EXPECT_EQ(b.getpressed(), 0);
  }
}

TEST_F(gui_button_test, a_long_label_is_cut_to_fit_its_buffer) {
  textbutton b;
  const std::string sixty(60, 'L');
  // Sixty characters are cut to 39, the buffer's size less one for the closing zero.
  EXPECT_EQ(std::string(b.setstring(sixty.c_str())), std::string(TEXTBUTTON_MAX_STRING_LENGTH - 1, 'L'));
  EXPECT_EQ(std::string(b.getstring()), std::string(39, 'L'));
  // Exactly as long as the buffer, and so still one character too many.
  const std::string forty(40, 'k');
  b.setstring(forty.c_str());
  EXPECT_EQ(std::string(b.getstring()), std::string(39, 'k'));

  checkbox box;
  place(box, host, 0, 0, 0, 0);
  box.setfont(&small);
  box.setstring(sixty.c_str());
  box.show();
  // The width follows the stored, cut label, not the 60 characters passed in; the 12 is the
  // square's 10 pixels and a gap of 2.
  EXPECT_EQ(box.getlengthx(), small.getwidth(std::string(CHECKBOX_MAX_STRING_LENGTH - 1, 'L').c_str()) + 12);
}

// ---------------------------------------------------------------- checkbox

TEST_F(gui_button_test, a_check_box_fits_its_label_and_centres_its_square) {
  font tall;
  make_tall_font(tall, 12);
  struct size_case {
    const char* what;
    font* f;  // null: the global font, never set
    int lengthy;
    // Half of what the font is taller than the 10 pixel square: (12 - 10) / 2 = 1. A lower font
    // leaves the square at the top and the widget 10 high.
    int square_top;  // below the widget's top
  } cases[] = {{"font height 3", &small, 10, 0},
               {"the global font, height 10", nullptr, 10, 0},
               {"font height 12", &tall, 12, 1}};
  for (const size_case& c : cases) {
    for (int checked = 0; checked <= 1; ++checked) {
      SCOPED_TRACE(std::string(c.what) + (checked ? ", checked" : ", unchecked"));
      clrscreen();
      checkbox box;
      // The size of 0 x 0 is replaced when the box is shown, which works it out from label and
      // font.
      place(box, host, 40, 20, 0, 0);
      box.setstring("Walkable");
      if (c.f) box.setfont(c.f);
      box.setchecked(checked);
      box.show();
      const font& f = c.f ? *c.f : textfont();
      EXPECT_EQ(box.getlengthx(), f.getwidth("Walkable") + 10 + 2);
      EXPECT_EQ(box.getlengthy(), c.lengthy);

      // The square: border 31, inside 16, a cross of colour 4 when checked.
      const int top = 50 + c.square_top;
      int wrong = 0;
      for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) {
          // The border is tested before the cross, so the ends of the diagonals in the corners
          // keep the border's colour.
          int expected = CHECKBOXFILL_COLOR;
          if (i == 0 || j == 0 || i == 9 || j == 9)
            expected = CHECKBOXBORDER_COLOR;
          else if (checked && (i == j || i == 9 - j))
            expected = CHECKBOXLINE_COLOR;
          wrong += machine.pixel(100 + i, top + j) != expected;
        }
      EXPECT_EQ(wrong, 0);
      // Looks just above and below the square, places within or beside the widget that the count
      // of wrong pixels above does not cover.
      for (int i = 0; i < 10; ++i) {
        if (c.square_top > 0) {
          EXPECT_EQ(machine.pixel(100 + i, 50), 0) << "above the square";
        }
        EXPECT_EQ(machine.pixel(100 + i, top + 10), 0) << "below the square";
      }
      // The search starts at column 110, right of the square, so the cross cannot be taken for
      // part of a letter.
      auto label = machine.find_text(font_glyphs(f), "Walkable", 110, 50, 320, 70);
      ASSERT_TRUE(label.has_value());
      EXPECT_EQ(label->x, 112);
      EXPECT_EQ(label->y, 50) << "the label is top-aligned";
      EXPECT_EQ(label->colour, CHECKBOXTEXT_COLOR);
      EXPECT_EQ(drawn_outside(100, 50, box.getlengthx(), box.getlengthy()), 0);
    }
  }
}

TEST_F(gui_button_test, a_check_box_set_to_any_value_is_checked_and_clicks_alternate_from_zero) {
  checkbox box;
  place(box, host, 40, 20, 0, 0);
  box.setfont(&small);
  box.setstring("Water");
  // Any value but 0 counts as checked and is kept as given, so getchecked returns 32 and not 1.
  box.setchecked(32);
  box.show();
  EXPECT_EQ(box.getchecked(), 32);
  // The two pixels lie on different diagonals: (5, 5) of the square on one, (4, 5) on the other,
  // as 9 - 5 = 4. Both together mean a full cross.
  auto crossed = [&] {
    return machine.pixel(105, 55) == CHECKBOXLINE_COLOR && machine.pixel(104, 55) == CHECKBOXLINE_COLOR;
  };
  EXPECT_TRUE(crossed());
  // The first click takes 32 to 0, not to 1; after that the clicks alternate.
  const int expected[] = {0, 1, 0};
  for (int after : expected) {
    SCOPED_TRACE("click to " + std::to_string(after));
    machine.move(105, 55).press().release();
    press_seen();
    EXPECT_EQ(host.activate(), 0);
    EXPECT_EQ(machine.steps_left(), 0u) << "the click waits for the release";
    EXPECT_EQ(box.getchecked(), after);
    EXPECT_EQ(crossed(), after != 0);
    EXPECT_EQ(box.getwasclicked(), 1);
    // Cleared so that the next round's check proves a new click.
    box.resetwasclicked();
  }
}

// ---------------------------------------------------------------- colorbox

TEST_F(gui_button_test, a_colour_swatch_draws_outline_and_fill_and_does_not_wait) {
  colorbox swatch;
  place(swatch, host, 40, 20, 12, 8);
  EXPECT_EQ(swatch.getoutlinecolor(), 31);
  EXPECT_EQ(swatch.getfillcolor(), 4);
  // A background of 9 that reaches past the swatch on all sides, so a pixel the swatch leaves
  // alone can be told from one it draws.
  drawbox(90, 40, 40, 30, 9, 9);
  swatch.show();
  EXPECT_EQ(machine.pixel(100, 50), 31);
  EXPECT_EQ(machine.pixel(111, 57), 31);
  EXPECT_EQ(machine.pixel(105, 54), 4);
  EXPECT_EQ(machine.pixel(112, 58), 9) << "nothing beyond its size";

  swatch.setoutlinecolor(7);
  swatch.setfillcolor(0);
  // Covers the old fill, or the earlier 4 would still stand inside and hide whether a fill of 0
  // draws.
  drawbox(100, 50, 12, 8, 9, 9);
  machine.move(105, 54).press().release();
  press_seen();
  // Unlike the buttons, the swatch returns while the mouse is still down, so the release stays in
  // the script.
  EXPECT_EQ(host.activate(), 0);
  EXPECT_EQ(machine.steps_left(), 1u) << "the release is left to the caller";
  EXPECT_EQ(swatch.getwasclicked(), 1);
  EXPECT_EQ(machine.pixel(100, 50), 7) << "redrawn with its new outline";
  EXPECT_EQ(machine.pixel(105, 54), 9) << "a fill of 0 leaves the inside as it was";
  // Takes the release that was left, so the script ends empty.
  getmousestatus();
}

// -------------------------------------------------------- radio button set

TEST_F(gui_button_test, a_radio_set_presses_the_new_button_and_releases_the_old) {
  button tools[3];
  radio_button_set set;
  for (int i = 0; i < 3; ++i) {
    place(tools[i], host, 20 * i, 0, 16, 16);
    // Without this, showing a button would release it and the chosen one could not stay sunken.
    tools[i].setstayspressed(1);
    EXPECT_EQ(set.addbutton(&tools[i]), i);
  }
  EXPECT_EQ(set.getselection(), -1);
  host.show();
  // The pixel looked at is (1, 1) of a button, on the light side of the outer ring. Its colour
  // tells three things apart: drawn pressed, drawn released, or still 3 and so not redrawn.
  auto sunken = [&](int i) { return machine.pixel(60 + 20 * i + 1, 31) == BUTTONBOTTOM_COLOR; };
  auto raised = [&](int i) { return machine.pixel(60 + 20 * i + 1, 31) == BUTTONTOP_COLOR; };
  auto painted = [&](int i) { return machine.pixel(60 + 20 * i + 1, 31) == 3; };
  // Paints over the buttons without changing their state; whatever is no longer 3 afterwards was
  // drawn by updatebuttons.
  auto paint_all = [&] {
    for (int i = 0; i < 3; ++i) drawbox(60 + 20 * i, 30, 16, 16, 3, 3);
  };

  // Changes the set's choice alone; the button's own state and picture wait for updatebuttons.
  set.setselection(2);
  EXPECT_EQ(set.getselection(), 2);
  EXPECT_TRUE(raised(2)) << "setselection draws nothing";
  EXPECT_EQ(tools[2].getpressed(), 0);
  paint_all();
  set.updatebuttons();
  EXPECT_TRUE(sunken(2));
  EXPECT_EQ(tools[2].getpressed(), 1);
  EXPECT_TRUE(painted(0) && painted(1)) << "no old selection: nothing else is drawn";

  // The choice goes from 2 to 0, so the update presses 0 and releases 2. Button 1 is part of
  // neither and keeps its paint.
  set.setselection(0);
  paint_all();
  set.updatebuttons();
  EXPECT_TRUE(sunken(0));
  EXPECT_TRUE(raised(2));
  EXPECT_TRUE(painted(1));
  EXPECT_EQ(tools[0].getpressed(), 1);
  EXPECT_EQ(tools[2].getpressed(), 0);

  paint_all();
  set.updatebuttons();
  EXPECT_TRUE(sunken(0)) << "a second update draws the same two buttons again";
  EXPECT_TRUE(raised(2));
  EXPECT_TRUE(painted(1));
  EXPECT_EQ(tools[0].getpressed(), 1);
  EXPECT_EQ(tools[2].getpressed(), 0);

  // Choosing the current button again makes the old and the new choice the same, and the update
  // then has nothing to draw.
  set.setselection(0);
  paint_all();
  set.updatebuttons();
  EXPECT_TRUE(painted(0) && painted(1) && painted(2)) << "the same selection again: nothing";
  EXPECT_EQ(set.getselection(), 0);
}

TEST_F(gui_button_test, a_radio_set_holds_twenty_buttons_and_refuses_the_next) {
  // Two more than the set takes. The vector gets its full size here and does not grow, so the
  // pointers given to the set stay valid.
  std::vector<button> buttons(MAX_RADIO_BUTTONS + 2);
  radio_button_set set;
  for (int i = 0; i < MAX_RADIO_BUTTONS; ++i) ASSERT_EQ(set.addbutton(&buttons[i]), i);
  EXPECT_EQ(set.addbutton(&buttons[MAX_RADIO_BUTTONS]), -1);
  EXPECT_EQ(set.addbutton(&buttons[MAX_RADIO_BUTTONS + 1]), -1);
  // The set still works with the buttons it kept.
  for (int i = 0; i < MAX_RADIO_BUTTONS; ++i) {
    // Stacked 8 rows apart, twenty buttons take 160 rows; the last starts at screen row 30 + 152 =
    // 182 and still fits.
    place(buttons[i], host, 0, 8 * i, 8, 8);
    buttons[i].setstayspressed(1);
  }
  set.setselection(MAX_RADIO_BUTTONS - 1);
  // Uses the last place in the set, to show that the refused buttons did not disturb it.
  set.updatebuttons();
  EXPECT_EQ(buttons[MAX_RADIO_BUTTONS - 1].getpressed(), 1);
}

// ------------------------------------------------------ line and bitmap

TEST_F(gui_button_test, a_line_covers_its_lengths_plus_one_and_ignores_clicks) {
  // The lengths are distances between the end points, so a line of length 100 has 101 pixels, the
  // 10 x 10 diagonal 11 and a line of no length a single one.
  struct line_case {
    int lengthx;
    int lengthy;
    int pixels;
  } cases[] = {{100, 0, 101}, {0, 20, 21}, {10, 10, 11}, {0, 0, 1}};
  for (const line_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lengthx) + " x " + std::to_string(c.lengthy));
    clrscreen();
    guiline line;
    place(line, host, 40, 20, c.lengthx, c.lengthy);
    line.show();
    EXPECT_EQ(count_colour(GUILINE_COLOR), c.pixels);
    EXPECT_EQ(machine.pixel(100, 50), GUILINE_COLOR);
    EXPECT_EQ(machine.pixel(100 + c.lengthx, 50 + c.lengthy), GUILINE_COLOR);
    clrscreen();
    // Called on a cleared screen, so anything it drew would be counted below.
    line.activate();
    EXPECT_EQ(line.getwasclicked(), 0);
    EXPECT_EQ(count_colour(GUILINE_COLOR), 0) << "activate draws nothing";
  }
}

TEST_F(gui_button_test, a_bitmap_copies_its_pixels_row_by_row) {
  // Four columns by three rows. No value is 0, so a pixel that was not copied differs from the
  // cleared screen's colour.
  const unsigned char pixels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  guibitmap picture;
  place(picture, host, 40, 20, 4, 3);
  picture.setbitmap(pixels);
  picture.show();
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(machine.pixel(100 + i, 50 + j), pixels[j * 4 + i]);
  EXPECT_EQ(drawn_outside(100, 50, 4, 3), 0);

  clrscreen();
  // Called directly, without a mouse press; it still counts as a click.
  picture.activate();
  EXPECT_EQ(picture.getwasclicked(), 1);
  // The last pixel of the bitmap, 2 x 4 + 3 = 11 in the array, so the redraw reached its end.
  EXPECT_EQ(machine.pixel(103, 52), 12) << "activate draws it again";
}

}  // namespace
