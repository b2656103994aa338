// The widget base and the hosts: placement, the two hit tests, the object
// list, and the boxes, panels, phantom hosts and quick messages.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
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

// A widget that draws nothing and remembers what was asked of it.
class probe : public guiobject {
 public:
  probe() = default;
  // Passing the host to the base adds the widget to that host during construction, without a
  // setparent call.
  explicit probe(guihost* h) : guiobject(h) {}
  void show() override {
    ++shows;
    if (log) log->push_back(tag);
  }
  // The call to the base is what marks the widget as clicked; without it getwasclicked would stay
  // 0 for a probe.
  void activate() override {
    guiobject::activate();
    ++activations;
  }
  int shows = 0;
  int activations = 0;
  // The log belongs to the test and may be shared by several probes, which is how the order in
  // which a host shows them is recorded. It has to outlive their last show.
  std::vector<int>* log = nullptr;
  int tag = 0;
};

void place(guiobject& w, guihost& h, int left, int top, int width, int height) {
  w.setparent(&h);
  w.setx(left);
  w.sety(top);
  w.setlengthx(width);
  w.setlengthy(height);
}

// The lengths go first because a CENTERED position is worked out from the length in force. Setting
// the other coordinate afterwards clears the centring, so a later change of length would no longer
// correct it.
void place(guihost& h, int left, int top, int width, int height) {
  h.setlengthx(width);
  h.setlengthy(height);
  h.setx(left);
  h.sety(top);
}

// The pointer as the latest mouse poll left it, with the left button down.
void pointer_at(int px, int py) {
  mousestatus().x = static_cast<std::int16_t>(px);
  mousestatus().y = static_cast<std::int16_t>(py);
  mousestatus().button1 = 1;
}

// Colours the background is painted in; none of them is a toolkit colour.
int pattern(int x, int y) { return 100 + (x * 7 + y * 13) % 100; }

class gui_host_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    testing_support::make_system_font(textfont());
    testing_support::make_test_font(small);
    initvga();
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) setpixel(x, y, static_cast<unsigned char>(pattern(x, y)));
    before = snapshot();
  }
  std::vector<unsigned char> snapshot() const {
    return std::vector<unsigned char>(machine.screen(), machine.screen() + pc::SCREEN_BYTES);
  }
  bool screen_is(const std::vector<unsigned char>& picture) const {
    return std::memcmp(picture.data(), machine.screen(), picture.size()) == 0;
  }
  // Pixels outside the rectangle that differ from the background.
  int changed_outside(int left, int top, int width, int height) const {
    int changed = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const bool inside = x >= left && x < left + width && y >= top && y < top + height;
        if (!inside && machine.pixel(x, y) != before[y * 320 + x]) ++changed;
      }
    return changed;
  }
  // Presses the left button at (px, py) and lets the program see it; the
  // steps after the press must be scripted before.
  void press_seen() {
    getmousestatus();
    getmousestatus();
    ASSERT_EQ(mousestatus().button1, 1);
  }

  font small;
  std::vector<unsigned char> before;
};

// ---------------------------------------------------------------- placement

TEST_F(gui_host_test, placement_centres_on_the_axis_last_given_centered) {
  struct placement_case {
    const char* what;
    std::function<void(guihost&)> build;
    int x;
    int y;
  } cases[] = {
      {"size then centre",
       [](guihost& h) {
         // The left edge is half the screen's width less half the host's: 160 - 50 = 110. The y
         // that nobody set stays 0.
         h.setlengthx(100);
         h.setx(CENTERED);
       },
       110, 0},
      {"a centred host follows its new width",
       [](guihost& h) {
         h.setlengthx(100);
         h.setx(CENTERED);
         h.setlengthx(60);
       },
       130, 0},
      {"sety clears the shared flag",
       [](guihost& h) {
         // The host still has no width when it is centred, so x becomes 160. One flag serves both
         // axes and sety clears it, so the width of 80 set afterwards no longer moves the host,
         // and x stays 160.
         h.setx(CENTERED);
         h.sety(40);
         h.setlengthx(80);
       },
       160, 40},
      {"vertical centring truncates",
       [](guihost& h) {
         // Each half is truncated by itself: 100 - 31 / 2 = 100 - 15 = 85. Halving the difference,
         // (200 - 31) / 2, would give 84.
         h.setlengthy(50);
         h.sety(CENTERED);
         h.setlengthy(31);
       },
       0, 85},
      {"odd width truncates",
       [](guihost& h) {
         h.setlengthx(101);
         h.setx(CENTERED);
       },
       110, 0},
      {"both axes centred follow both sizes",
       [](guihost& h) {
         // With both axes centred each new length moves its own axis: x goes from 120 to 110 and y
         // from 70 to 90.
         h.setlengthx(80);
         h.setlengthy(60);
         h.setx(CENTERED);
         h.sety(CENTERED);
         h.setlengthx(100);
         h.setlengthy(20);
       },
       110, 90},
      {"setx clears the flag set by sety",
       [](guihost& h) {
         // This is the flag's other direction: y becomes 100 while the height is 0, setx ends the
         // centring, and the height of 40 leaves y where it is.
         h.sety(CENTERED);
         h.setx(30);
         h.setlengthy(40);
       },
       30, 100},
      {"a centre wider than the screen is not corrected",
       [](guihost& h) {
         h.setlengthx(400);
         h.setx(CENTERED);
       },
       -40, 0},
  };
  for (const placement_case& c : cases) {
    guihost h;
    c.build(h);
    EXPECT_EQ(h.getx(), c.x) << c.what;
    EXPECT_EQ(h.gety(), c.y) << c.what;
  }
}

// --------------------------------------------------------------- hit tests

TEST_F(gui_host_test, mouse_is_in_counts_left_and_top_edges_but_not_right_and_bottom) {
  // The host covers columns 50 to 149 and rows 50 to 89. The sums 50 + 100 = 150 and 50 + 40 = 90
  // are the first column and row outside it.
  guihost h;
  place(h, 50, 50, 100, 40);
  struct point_case {
    int x;
    int y;
    int expected;
  } cases[] = {{50, 50, TRUE},  {149, 89, TRUE}, {150, 50, FALSE}, {50, 90, FALSE},
               {49, 60, FALSE}, {60, 49, FALSE}, {100, 70, TRUE},  {149, 90, FALSE}};
  for (const point_case& c : cases) {
    pointer_at(c.x, c.y);
    EXPECT_EQ(mouse_is_in(h), c.expected) << "(" << c.x << ", " << c.y << ")";
  }
}

TEST_F(gui_host_test, mouse_is_in_reads_the_last_poll_and_does_not_poll_itself) {
  guihost h;
  place(h, 10, 10, 20, 20);
  // Two moves are scripted but only one poll is made, so the second stays in the script. Had
  // mouse_is_in polled for itself, it would have seen (100, 100) and no step would be left.
  machine.move(15, 15).move(100, 100);
  getmousestatus();
  EXPECT_EQ(mouse_is_in(h), TRUE);
  EXPECT_EQ(mouse_is_in(h), TRUE) << "the pointer has moved, but nobody asked the driver";
  EXPECT_EQ(machine.steps_left(), 1u);
}

// The child hit test of a host: strict on every side, slot order first.
template <typename host_type>
void check_child_hit_test(int title_offset) {
  // The widget's corner is at (60, 60) on the screen, and a hit needs 60 < x < 80 and 60 < y < 70.
  // That makes (61, 61) and (79, 69) the outermost hits. The title offset moves the widget and the
  // pointer down together, so the same table serves a box whose title bar takes presses for
  // itself.
  host_type h;
  place(h, 50, 50, 100, 40);
  probe w;
  place(w, h, 10, 10 + title_offset, 20, 10);
  struct point_case {
    int x;
    int y;
    int slot;
  } cases[] = {{60, 65, -1}, {61, 61, 0},  {80, 61, -1}, {79, 69, 0},
               {61, 60, -1}, {61, 70, -1}, {50, 50, -1}, {79, 61, 0}};
  int hits = 0;
  for (const point_case& c : cases) {
    pointer_at(c.x, c.y + title_offset);
    // The count is taken before each press, so every case is judged by its own activation and not
    // by the running total.
    const int activations = w.activations;
    EXPECT_EQ(h.activate(), c.slot) << "(" << c.x << ", " << c.y + title_offset << ")";
    EXPECT_EQ(w.activations - activations, c.slot == 0 ? 1 : 0);
    if (c.slot == 0) ++hits;
  }
  EXPECT_EQ(w.getwasclicked(), 1);
  EXPECT_EQ(w.activations, hits);
  // The same kind of corner pixel counts for mouse_is_in on the host but not for a widget in it,
  // so the two tests cannot stand in for each other.
  pointer_at(50, 50);
  EXPECT_EQ(mouse_is_in(h), TRUE) << "the host's own corner is in the host";
}

TEST_F(gui_host_test, child_hit_test_excludes_the_widgets_left_column_and_top_row) {
  {
    SCOPED_TRACE("guipanel");
    check_child_hit_test<guipanel>(0);
  }
  {
    SCOPED_TRACE("phantom_host");
    check_child_hit_test<phantom_host>(0);
  }
  {
    SCOPED_TRACE("guibox, widget below the title bar");
    // An offset of 20 puts the widget below the title bar, which fills the box's first 15 rows. A
    // press in there would start a drag.
    check_child_hit_test<guibox>(20);
  }
}

template <typename host_type>
void check_first_added_wins(int title_offset) {
  // On the screen the first widget spans columns 60 to 90 and the second 70 to 100. Column 75 is
  // in both and goes to slot 0; column 95 is past the first, so the search goes on to slot 1.
  host_type h;
  place(h, 50, 50, 120, 60);
  probe first;
  probe second;
  place(first, h, 10, 10 + title_offset, 30, 20);
  place(second, h, 20, 15 + title_offset, 30, 20);
  pointer_at(75, 70 + title_offset);  // inside both
  EXPECT_EQ(h.activate(), 0);
  EXPECT_EQ(first.activations, 1);
  EXPECT_EQ(second.activations, 0);
  EXPECT_EQ(second.getwasclicked(), 0);
  pointer_at(95, 70 + title_offset);  // only in the second
  EXPECT_EQ(h.activate(), 1);
  EXPECT_EQ(second.activations, 1);
  EXPECT_EQ(first.activations, 1);
}

TEST_F(gui_host_test, overlapping_widgets_give_the_click_to_the_first_added) {
  {
    SCOPED_TRACE("guipanel");
    check_first_added_wins<guipanel>(0);
  }
  {
    SCOPED_TRACE("phantom_host");
    check_first_added_wins<phantom_host>(0);
  }
  {
    SCOPED_TRACE("guibox");
    check_first_added_wins<guibox>(20);
  }
}

TEST_F(gui_host_test, widgets_are_found_where_their_host_is_now) {
  guipanel h;
  place(h, 50, 50, 100, 40);
  probe w;
  place(w, h, 10, 10, 20, 10);
  // Widgets keep positions relative to their host, so moving the host is enough. The widget's
  // corner goes from (60, 60) to (110, 30), and (111, 31) is now the first pixel that hits it.
  h.setx(100);
  h.sety(20);
  pointer_at(61, 61);
  EXPECT_EQ(h.activate(), -1);
  pointer_at(111, 31);
  EXPECT_EQ(h.activate(), 0);
}

// ------------------------------------------------------------- object list

TEST_F(gui_host_test, widgets_get_slots_in_order_and_keep_their_first_host) {
  guipanel a;
  guipanel b;
  probe first;
  probe resident;
  EXPECT_EQ(first.getindex(), -1) << "no host yet";
  first.setparent(&a);
  resident.setparent(&b);
  EXPECT_EQ(first.getindex(), 0);
  probe second(&a);
  EXPECT_EQ(second.getindex(), 1);
  EXPECT_EQ(second.getparent(), &a);

  // A second setparent has no effect: parent, slot and both hosts' counts stay as they were. A
  // widget therefore can't be moved to another host this way.
  first.setparent(&b);
  second.setparent(&b);
  EXPECT_EQ(first.getindex(), 0);
  EXPECT_EQ(second.getindex(), 1);
  EXPECT_EQ(first.getparent(), &a);
  EXPECT_EQ(second.getparent(), &a);
  EXPECT_EQ(a.getnumofobjects(), 2);
  EXPECT_EQ(b.getnumofobjects(), 1) << "nothing was added to the second host";

  // Still drawn and hit through the first host only.
  place(a, 10, 10, 100, 100);
  // The pointer is put at the same distance from each host's corner, (5, 5), where the first
  // widget lies. Host a finds it and host b does not, which shows that b has no link to it.
  place(b, 200, 10, 100, 100);
  first.setx(0);
  first.sety(0);
  first.setlengthx(20);
  first.setlengthy(20);
  pointer_at(15, 15);
  EXPECT_EQ(a.activate(), 0);
  pointer_at(205, 15);
  EXPECT_EQ(b.activate(), -1);
  b.show();
  EXPECT_EQ(first.shows, 0);
  EXPECT_EQ(resident.shows, 1);
}

TEST_F(gui_host_test, a_full_host_refuses_the_next_widget_with_an_error_box_each_time) {
  phantom_host h;
  place(h, 0, 0, 320, 200);
  std::vector<probe> widgets(MAXOBJECTS);
  for (int i = 0; i < MAXOBJECTS; ++i) {
    place(widgets[i], h, 0, 0, 1, 1);
    ASSERT_EQ(widgets[i].getindex(), i);
  }
  int boxes = 0;
  std::string seen;
  auto error_box = [&] {
    font_glyphs glyphs(textfont());
    const bool titled = machine.find_text(glyphs, "Error").has_value();
    const bool says =
        machine.find_text(glyphs, "Error: sufficent guibox space was not allocated").has_value();
    ++boxes;
    seen += titled && says ? "box " : "missing ";
  };
  // The error box closes with its OK button.
  machine.call(error_box).click(160, 120);
  probe extra;
  place(extra, h, 100, 100, 30, 30);
  EXPECT_EQ(extra.getindex(), -1);
  EXPECT_EQ(boxes, 1) << "one box for one failed add";
  EXPECT_EQ(machine.steps_left(), 0u);
  machine.call(error_box).click(160, 120);
  probe built(&h);
  EXPECT_EQ(built.getindex(), -1);
  EXPECT_EQ(boxes, 2);
  EXPECT_EQ(seen, "box box ");
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_EQ(machine.output(), "") << "graphics mode: the error is shown, not printed";
  EXPECT_TRUE(screen_is(before)) << "the error box put the screen back";

  EXPECT_EQ(h.getnumofobjects(), MAXOBJECTS) << "the host is unchanged";
  EXPECT_EQ(h.show(), NO_ERROR);
  EXPECT_EQ(extra.shows, 0) << "a refused widget is not drawn";
  EXPECT_EQ(widgets[MAXOBJECTS - 1].shows, 1);
  pointer_at(115, 115);
  EXPECT_EQ(h.activate(), -1) << "nor can it be clicked";
  EXPECT_EQ(extra.activations, 0);
}

// ------------------------------------------------------------------ guibox

class gui_box_test : public gui_host_test {
 protected:
  void build(guibox& box, int left, int top, int width, int height, const char* title) {
    place(box, left, top, width, height);
    box.settitle(title);
  }
  // The frame, title bar and fill of a shown box, the title aside.
  // Pixels of a widget's rectangle (host-relative skip_*) are not looked at.
  void expect_box_drawn(int left, int top, int width, int height, int skip_x = 0, int skip_y = 0,
                        int skip_width = 0, int skip_height = 0) const {
    int wrong = 0;
    for (int y = top; y < top + height; ++y)
      for (int x = left; x < left + width; ++x) {
        // The skipped rectangle leaves out the widgets' own pixels. With the default lengths of 0
        // no pixel is in it, so the whole box is checked.
        if (x >= left + skip_x && x < left + skip_x + skip_width && y >= top + skip_y &&
            y < top + skip_y + skip_height)
          continue;
        const int c = machine.pixel(x, y);
        // The frame is the four edges and also the line that closes the title bar, row 14 of the
        // box. It has to be decided first, since that line would otherwise be taken for a part of
        // the bar.
        const bool frame = x == left || x == left + width - 1 || y == top || y == top + height - 1 ||
                           y == top + BOXTITLEHEIGHT - 1;
        bool right;
        if (frame)
          right = c == 15;
        else if (y < top + BOXTITLEHEIGHT)
          right = c == 21 || c == 31 || c == 18;
        else
          right = c == 23;
        if (!right && wrong++ < 5) ADD_FAILURE() << "box pixel (" << x << ", " << y << ") has colour " << c;
      }
    EXPECT_EQ(wrong, 0);
  }
};

TEST_F(gui_box_test, show_draws_frame_title_bar_and_widgets_and_hide_restores_every_byte) {
  guibox box;
  build(box, 85, 70, 150, 80, "Tile Set");
  std::vector<int> order;
  probe a;
  probe b;
  place(a, box, 10, 20, 10, 10);
  place(b, box, 30, 20, 10, 10);
  a.log = b.log = &order;
  a.tag = 1;
  b.tag = 2;

  EXPECT_EQ(box.show(), NO_ERROR);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  expect_box_drawn(85, 70, 150, 80);
  EXPECT_EQ(changed_outside(85, 70, 150, 80), 0);
  EXPECT_EQ(machine.pixel(86, 83), 21) << "the title bar's last row inside";
  EXPECT_EQ(machine.pixel(86, 85), 23) << "the first row below the title bar";

  const int w = textfont().getwidth("Tile Set");
  auto title = machine.find_text(font_glyphs(textfont()), "Tile Set", 85, 70, 235, 85);
  ASSERT_TRUE(title.has_value());
  EXPECT_EQ(title->x, 85 + 75 - w / 2);
  EXPECT_EQ(title->y, 72);
  EXPECT_EQ(title->colour, 31);
  // The shadow: one right and one down from the title's ink, in colour 18.
  int shadow = 0;
  for (int y = 71; y < 84; ++y)
    for (int x = 86; x < 234; ++x) {
      if (machine.pixel(x, y) == 18) {
        ++shadow;
        EXPECT_EQ(machine.pixel(x - 1, y - 1), 31) << "shadow pixel (" << x << ", " << y << ")";
      }
      if (machine.pixel(x, y) == 31) {
        const int below_right = machine.pixel(x + 1, y + 1);
        EXPECT_TRUE(below_right == 31 || below_right == 18) << "title pixel (" << x << ", " << y << ")";
      }
    }
  EXPECT_GT(shadow, 0);

  box.hide();
  EXPECT_TRUE(screen_is(before));

  // Shown again elsewhere, it saves and restores afresh.
  box.setx(10);
  box.sety(100);
  EXPECT_EQ(box.show(), NO_ERROR);
  expect_box_drawn(10, 100, 150, 80);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
  box.hide();
  EXPECT_TRUE(screen_is(before));
}

TEST_F(gui_box_test, the_title_uses_the_global_font_until_another_is_set) {
  guibox box;
  build(box, 85, 70, 150, 80, "Palette");
  box.show();
  auto found = machine.find_text(font_glyphs(textfont()), "Palette", 85, 70, 235, 85);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->colour, 31);
  box.hide();

  box.setfont(&small);
  box.show();
  found = machine.find_text(font_glyphs(small), "Palette", 85, 70, 235, 85);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->x, 85 + 75 - small.getwidth("Palette") / 2);
  EXPECT_EQ(found->y, 72);
  EXPECT_EQ(found->colour, 31);
  box.hide();
  EXPECT_TRUE(screen_is(before));
}

TEST_F(gui_box_test, a_long_title_is_cut_to_fit_its_buffer) {
  guibox box;
  const std::string sixty(60, 'T');
  const char* kept = box.settitle(sixty.c_str());
  EXPECT_EQ(std::string(box.gettitle()), std::string(GUIBOX_MAX_TITLE_LENGTH - 1, 'T'));
  EXPECT_EQ(kept, box.gettitle());
  // Fifty letters are the edge case: they would fill the buffer and leave no place for the
  // terminator, so one is dropped.
  const std::string fifty(50, 'u');
  box.settitle(fifty.c_str());
  EXPECT_EQ(std::string(box.gettitle()), std::string(49, 'u'));
  box.settitle("Map");
  EXPECT_STREQ(box.gettitle(), "Map");
}

TEST_F(gui_box_test, a_title_wider_than_its_box_starts_left_of_it_and_stays_on_the_screen) {
  const char* title = "Loading the whole world";
  const int w = textfont().getwidth(title);
  ASSERT_GT(w, 60);
  guibox box;
  build(box, 100, 50, 40, 30, title);
  box.show();
  auto found = machine.find_text(font_glyphs(textfont()), title, 0, 50, 320, 70);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->x, 100 + 20 - w / 2);
  EXPECT_LT(found->x, 100);
  EXPECT_EQ(found->colour, 31);
  EXPECT_EQ(changed_outside(0, 50, 320, 30), 0) << "nothing is drawn below the title's rows";
  box.hide();
  int restored = 0;
  for (int y = 50; y < 80; ++y)
    for (int x = 100; x < 140; ++x) restored += machine.pixel(x, y) == before[y * 320 + x];
  EXPECT_EQ(restored, 40 * 30) << "the box's own rectangle is put back";

  // Near the left edge the title would start off the screen. (The first
  // title's ink outside its box stays: only the box's rectangle was saved.)
  before = snapshot();
  guibox edge;
  build(edge, 2, 150, 40, 30, title);
  EXPECT_EQ(edge.show(), NO_ERROR);
  const int start = 2 + 20 - w / 2;
  ASSERT_LT(start, 0);
  int ink_right_of_box = 0;
  for (int y = 152; y < 163; ++y)
    for (int x = 42; x < start + w; ++x) ink_right_of_box += machine.pixel(x, y) == 31;
  EXPECT_GT(ink_right_of_box, 0) << "the part of the title on the screen is drawn";
  EXPECT_EQ(changed_outside(0, 150, start + w + 1, 30), 0)
      << "the part off the left edge does not wrap round to the rows above";
  edge.hide();
}

TEST_F(gui_box_test, hide_without_a_show_restores_nothing) {
  guibox box;
  build(box, 85, 70, 150, 80, "Never shown");
  box.hide();
  EXPECT_TRUE(screen_is(before));
}

TEST_F(gui_box_test, dragging_the_title_bar_moves_the_box_and_keeps_it_on_the_screen) {
  struct drag_case {
    const char* what;
    int to_x;
    int to_y;
    int box_x;
    int box_y;
    int pointer_x;
    int pointer_y;
  } cases[] = {
      {"right past the edge", 300, 75, 170, 70, 185, 75},
      {"left past the edge", 0, 75, 0, 70, 15, 75},
      {"up past the top", 100, 0, 85, 0, 100, 5},
      {"down past the bottom", 100, 199, 85, 120, 100, 125},
      {"into the corner", 319, 199, 170, 120, 185, 125},
      {"a short way", 120, 90, 105, 85, 120, 90},
      {"not at all", 100, 75, 85, 70, 100, 75},
  };
  for (const drag_case& c : cases) {
    SCOPED_TRACE(c.what);
    guibox box;
    build(box, 85, 70, 150, 80, "Drag me");
    colorbox swatch;
    place(swatch, box, 10, 20, 20, 10);
    swatch.setoutlinecolor(40);
    swatch.setfillcolor(41);
    box.show();
    machine.move(100, 75).press().move(c.to_x, c.to_y).release();
    press_seen();
    EXPECT_EQ(box.activate(), -1);
    EXPECT_EQ(machine.steps_left(), 0u);
    EXPECT_EQ(box.getx(), c.box_x);
    EXPECT_EQ(box.gety(), c.box_y);
    EXPECT_EQ(mousestatus().x, c.pointer_x);
    EXPECT_EQ(mousestatus().y, c.pointer_y);
    EXPECT_EQ(machine.pointer_column() / 2, c.pointer_x) << "the driver's pointer is held too";
    EXPECT_EQ(machine.pointer_row(), c.pointer_y);
    EXPECT_EQ(swatch.getwasclicked(), 0);

    expect_box_drawn(c.box_x, c.box_y, 150, 80, 10, 20, 20, 10);
    EXPECT_EQ(changed_outside(c.box_x, c.box_y, 150, 80), 0) << "the old place is restored";
    EXPECT_EQ(machine.pixel(c.box_x + 10, c.box_y + 20), 40) << "the widgets moved with the box";
    EXPECT_EQ(machine.pixel(c.box_x + 15, c.box_y + 25), 41);
    box.hide();
    EXPECT_TRUE(screen_is(before));
  }
}

TEST_F(gui_box_test, a_drag_moves_only_an_outline_until_the_button_is_released) {
  guibox box;
  build(box, 85, 70, 150, 80, "Drag me");
  box.show();
  const std::vector<unsigned char> shown = snapshot();
  std::vector<std::string> problems;
  auto outline_at = [&](int left, int top) {
    // The position is captured by value because outline_at has returned long before the script
    // runs the step. The other captures are references to locals of the test, which are still
    // alive then.
    return [&, left, top] {
      int wrong = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
          const bool in_rect = x >= left && x < left + 150 && y >= top && y < top + 80;
          const bool edge = in_rect && (x == left || x == left + 149 || y == top || y == top + 79);
          // While the button is held the box stays drawn in its old place, and the outline is the
          // only difference from the screen as shown. Comparing all pixels also catches an earlier
          // outline that was not erased.
          const int expected = edge ? MOVINGBOX_COLOR : shown[y * 320 + x];
          wrong += machine.pixel(x, y) != expected;
        }
      if (wrong)
        problems.push_back("outline at (" + std::to_string(left) + ", " + std::to_string(top) +
                           "): " + std::to_string(wrong) + " pixels differ");
    };
  };
  machine.move(100, 75)
      .press()
      .call(outline_at(85, 70))
      .move(150, 100)
      .call(outline_at(135, 95))
      .move(160, 110)
      .call(outline_at(145, 105))
      .release();
  press_seen();
  EXPECT_EQ(box.activate(), -1);
  EXPECT_EQ(machine.steps_left(), 0u);
  // The steps run in the middle of the drag, so they only collect their findings, and the test
  // reports them once activate is back.
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  EXPECT_EQ(box.getx(), 145);
  EXPECT_EQ(box.gety(), 105);
  EXPECT_EQ(changed_outside(145, 105, 150, 80), 0) << "no outline is left behind";
  box.hide();
  EXPECT_TRUE(screen_is(before));
}

TEST_F(gui_box_test, only_the_inside_of_the_title_bar_starts_a_drag) {
  // A drag starts strictly right of the left edge and below the top edge, but column 149 and the
  // dividing line, row 14, still count. Row 15 is the first below the bar.
  struct click_case {
    int dx;
    int dy;
    bool drags;
  } cases[] = {{1, 1, true},    {0, 0, false},   {1, 0, false},  {0, 1, false},
               {148, 13, true}, {149, 14, true}, {1, 15, false}, {149, 15, false}};
  for (const click_case& c : cases) {
    SCOPED_TRACE("click at box + (" + std::to_string(c.dx) + ", " + std::to_string(c.dy) + ")");
    guibox box;
    build(box, 85, 70, 150, 80, "Corners");
    // A widget that reaches over the box's corner.
    probe corner;
    // The widget's hit area is columns and rows 0 to 3 of the box. A press at (0, 0) misses the
    // title bar and goes to the widget, but at (1, 1) both could take it and the drag wins, so the
    // bar must be tested before the widgets.
    place(corner, box, -1, -1, 5, 5);
    box.show();
    const std::vector<unsigned char> shown = snapshot();
    machine.move(85 + c.dx, 70 + c.dy).press().release();
    press_seen();
    const bool in_corner_widget = c.dx <= 3 && c.dy <= 3 && c.dx >= 0 && c.dy >= 0;
    const int result = box.activate();
    if (c.drags) {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(machine.steps_left(), 0u) << "a drag lasts until the release";
      EXPECT_EQ(corner.activations, 0);
      EXPECT_EQ(box.getx(), 85);
      EXPECT_EQ(box.gety(), 70);
      EXPECT_TRUE(screen_is(shown)) << "a drag that never moved redraws the box in place";
    } else {
      EXPECT_EQ(machine.steps_left(), 1u) << "no drag: the release is left to the caller";
      EXPECT_EQ(result, in_corner_widget ? 0 : -1);
      EXPECT_EQ(corner.activations, in_corner_widget ? 1 : 0);
      // This takes the release that is still in the script, so that it does not run into the next
      // case.
      getmousestatus();
    }
    box.hide();
    EXPECT_TRUE(screen_is(before));
  }
}

TEST_F(gui_box_test, boxes_reaching_past_the_screen_edges_show_and_hide_cleanly) {
  struct edge_case {
    int left;
    int top;
    int width;
    int height;
  } cases[] = {{250, 150, 150, 80}, {-20, -10, 100, 60}, {-50, 100, 420, 120}, {300, 190, 40, 30}};
  for (const edge_case& c : cases) {
    SCOPED_TRACE("box at (" + std::to_string(c.left) + ", " + std::to_string(c.top) + ")");
    guibox box;
    build(box, c.left, c.top, c.width, c.height, "Edge");
    EXPECT_EQ(box.show(), NO_ERROR);
    EXPECT_EQ(changed_outside(c.left, c.top, c.width, c.height), 0) << "no wrapping round";
    // A box that starts left of the screen is looked at in column 0 instead. Only the second box
    // has its bottom edge on the screen, at row -10 + 60 - 1 = 49; the others end below row 199.
    const int x = c.left < 0 ? 0 : c.left;
    const int y = c.top + c.height - 1;
    if (y < 200) {
      EXPECT_EQ(machine.pixel(x, y), 15) << "the visible part of the bottom edge";
    }
    box.hide();
    EXPECT_TRUE(screen_is(before));
  }
}

// A screen's loop: show the box, hand presses over it to the box, stop
// when OK has been clicked, hide the box.
void run_dialog(guibox& box, const guiobject& ok) {
  hidemouse();
  box.show();
  showmouse();
  while (!ok.getwasclicked()) {
    getmousestatus();
    if (mousestatus().button1 && mouse_is_in(box)) {
      hidemouse();
      box.activate();
      while (getmousestatus()) {
      }
      showmouse();
    }
  }
  hidemouse();
  box.hide();
}

TEST_F(gui_box_test, a_dialog_loop_follows_its_box_when_it_is_dragged) {
  guibox box;
  build(box, 85, 70, 150, 80, "Block");
  checkbox walkable(&box);
  walkable.setx(10);
  walkable.sety(25);
  walkable.setstring("Walkable");
  textbutton ok(&box);
  place(ok, box, 60, 50, 30, 20);
  ok.setstring("OK");
  std::string moved_box;
  machine
      .click(100, 100)  // the check box
      .move(100, 75)
      .press()
      .move(150, 95)
      .release()  // drag by (+50, +20)
      .call([&] {
        auto title = machine.find_text(font_glyphs(textfont()), "Block", 135, 90, 285, 105);
        moved_box = title ? "title at " + std::to_string(title->y) : "no title";
      })
      .click(160, 130)   // where OK was: now an empty part of the box
      .click(100, 100)   // where the check box was: now outside the box
      .click(150, 120)   // the check box in its new place
      .click(150, 120)   // and again
      .click(210, 150);  // OK in its new place
  run_dialog(box, ok);
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_EQ(moved_box, "title at 92");
  EXPECT_EQ(box.getx(), 135);
  EXPECT_EQ(box.gety(), 90);
  EXPECT_EQ(walkable.getchecked(), 1) << "three clicks reached the check box, not four";
  EXPECT_EQ(walkable.getwasclicked(), 1);
  EXPECT_TRUE(screen_is(before));
}

// Set Color's rows (three entries over the buttons, box 105 high) in
// fonts of growing height: each row keeps its place until the one above
// reaches into it, and then stands a gap below that; rows that cannot fit
// the screen are pulled up from its bottom edge.
TEST_F(gui_box_test, rows_move_only_when_the_row_above_would_cover_them) {
  // In the font of height 15 the first entry ends at 20 + 21 = 41, past 40, so the next row stands
  // 5 lower, at 46. In the font of height 30 the rows would start at 40 and need 204 pixels; all
  // move up by 4 to fit in 200. In the font of height 50 the excess is 104, which takes the first
  // row off the top, to -44.
  struct layout_case {
    int fontheight;
    std::vector<int> rows;  // the tops of the rows
    int height;
    int wanted = 105;
  } cases[] = {
      {10, {20, 40, 60, 80}, 105},    // the system font's height
      {14, {20, 40, 60, 80}, 105},    // entries 20 high touch, the title bar 19 high
      {15, {20, 46, 72, 98}, 124},    // entries 21 high
      {30, {36, 77, 118, 159}, 200},  // pulled up
      {50, {-44, 17, 78, 139}, 200},
      {10, {20, 40, 60, 80}, 105, 100},  // the buttons reach the box's bottom edge
  };
  for (const layout_case& c : cases) {
    font f;
    testing_support::make_block_font(f, c.fontheight, 5, 5);
    guibox box;
    box.setfont(&f);
    const int entry = c.fontheight + 6;
    boxrow rows[] = {{20, entry}, {40, entry}, {60, entry}, {80, textbuttonheight(f, 20)}};
    // layoutrows changes the tops in the array it is given and returns the box's height, which can
    // be more than wanted: buttons ending at 100 need 105.
    const int height = layoutrows(box, rows, 4, c.wanted);
    std::vector<int> tops;
    for (const boxrow& r : rows) tops.push_back(r.y);
    EXPECT_EQ(tops, c.rows) << "font " << c.fontheight;
    EXPECT_EQ(height, c.height) << "font " << c.fontheight;
    for (int i = 1; i < 4; ++i)
      EXPECT_GE(rows[i].y, rows[i - 1].y + rows[i - 1].height) << "font " << c.fontheight << " row " << i;
    // The bottom frame line is row height - 1, so the first row below the buttons may be that line
    // but nothing beyond it.
    EXPECT_LT(rows[3].y + rows[3].height, height) << "the buttons above the bottom frame line";
  }
}

// ---------------------------------------------------- panel and phantom host

TEST_F(gui_host_test, a_panel_is_a_frame_without_a_title_bar_and_saves_nothing) {
  guipanel panel;
  place(panel, 200, 20, 100, 60);
  colorbox swatch;
  place(swatch, panel, 5, 5, 10, 10);
  probe p;
  place(p, panel, 20, 5, 10, 10);
  // The panel must paint itself before its widgets, or its fill would cover the swatch that is
  // looked for below.
  EXPECT_EQ(panel.show(), NO_ERROR);
  EXPECT_EQ(p.shows, 1);
  EXPECT_EQ(changed_outside(200, 20, 100, 60), 0);
  int wrong = 0;
  for (int y = 20; y < 80; ++y)
    for (int x = 200; x < 300; ++x) {
      const bool in_swatch = x >= 205 && x < 215 && y >= 25 && y < 35;
      if (in_swatch) continue;
      const bool frame = x == 200 || x == 299 || y == 20 || y == 79;
      wrong += machine.pixel(x, y) != (frame ? 15 : 23);
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(machine.pixel(205, 25), 31) << "its widgets are drawn over it";
  EXPECT_EQ(machine.pixel(210, 30), 4);

  // A press in its top rows is an ordinary click: no drag.
  machine.move(201, 21).press().release();
  // The press is at (1, 1) of the panel, a point where a guibox would start a drag. The release
  // left in the script shows that the panel did not wait for one.
  press_seen();
  EXPECT_EQ(panel.activate(), -1);
  EXPECT_EQ(machine.steps_left(), 1u);
  EXPECT_EQ(panel.getx(), 200);
}

TEST_F(gui_host_test, a_phantom_host_draws_only_its_widgets) {
  phantom_host h;
  place(h, 40, 40, 100, 100);
  colorbox swatch;
  place(swatch, h, 10, 10, 20, 20);
  swatch.setoutlinecolor(50);
  swatch.setfillcolor(51);
  EXPECT_EQ(h.show(), NO_ERROR);
  // Only the swatch's own rectangle may differ, although the host around it is 100 x 100.
  EXPECT_EQ(changed_outside(50, 50, 20, 20), 0) << "no frame, no background";
  EXPECT_EQ(machine.pixel(50, 50), 50);
  EXPECT_EQ(machine.pixel(60, 60), 51);
}

// ----------------------------------------------------------- quick message

TEST_F(gui_host_test, a_quick_message_starts_as_a_centred_100_by_50_box) {
  quickmessage q;
  // The message is centred from the start: 160 - 50 = 110 and 100 - 25 = 75.
  EXPECT_EQ(q.getx(), 110);
  EXPECT_EQ(q.gety(), 75);
  EXPECT_EQ(q.getlengthx(), 100);
  EXPECT_EQ(q.getlengthy(), 50);
  q.setlengthx(120);
  q.setx(CENTERED);
  EXPECT_EQ(q.getx(), 100);
}

TEST_F(gui_host_test, a_quick_message_in_graphics_mode_draws_its_box_and_restores_the_screen) {
  struct message_case {
    const char* message;
    int width;
    font* f;
  } cases[] = {
      {"Saving WORLD", 100, &textfont()}, {"Loading FOREST.MAP", 120, &textfont()}, {"Saving", 100, &small}};
  for (const message_case& c : cases) {
    SCOPED_TRACE(c.message);
    quickmessage q;
    q.setmessage(c.message);
    if (c.f != &textfont()) q.setfont(c.f);
    q.setlengthx(c.width);
    q.setx(CENTERED);
    const int left = 160 - c.width / 2;
    EXPECT_EQ(q.show(), NO_ERROR);
    EXPECT_EQ(changed_outside(left, 75, c.width, 50), 0);
    int wrong = 0;
    for (int y = 75; y < 125; ++y)
      for (int x = left; x < left + c.width; ++x) {
        const bool frame = x == left || x == left + c.width - 1 || y == 75 || y == 124;
        const int p = machine.pixel(x, y);
        wrong += frame ? p != 31 : (p != 20 && p != 31);
      }
    EXPECT_EQ(wrong, 0);
    const int w = c.f->getwidth(c.message);
    auto text = machine.find_text(font_glyphs(*c.f), c.message, left + 1, 76, left + c.width - 1, 124);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->x, left + c.width / 2 - w / 2);
    EXPECT_EQ(text->y, 75 + 25 - c.f->getheight() / 2);
    EXPECT_EQ(text->colour, 31);
    EXPECT_EQ(q.hide(), NO_ERROR);
    EXPECT_TRUE(screen_is(before));
  }
  EXPECT_EQ(machine.output(), "");
}

TEST_F(gui_host_test, a_quick_message_in_text_mode_prints_and_hide_does_nothing) {
  closevga();
  const std::vector<unsigned char> text_screen = snapshot();
  quickmessage q;
  // The percent sign is there to show that the message is printed as it stands. Used as a format,
  // %d would ask for an argument that nobody passes.
  q.setstring("Saving 100%d.MAP");
  EXPECT_EQ(q.show(), NO_ERROR);
  EXPECT_EQ(machine.output(), "Saving 100%d.MAP");
  EXPECT_EQ(q.hide(), NO_ERROR);
  EXPECT_EQ(machine.output(), "Saving 100%d.MAP");
  // Text mode draws no box, so there is no saved background, and the graphics memory must be the
  // same after hide as before show.
  EXPECT_TRUE(screen_is(text_screen));
  EXPECT_EQ(getvideomode(), VIDEO_MODE_TEXT);
}

TEST_F(gui_host_test, a_quick_message_hidden_without_a_show_restores_nothing) {
  quickmessage q;
  q.setmessage("Loading");
  EXPECT_EQ(q.hide(), NO_ERROR);
  EXPECT_TRUE(screen_is(before));
}

TEST_F(gui_host_test, a_long_message_is_cut_to_fit_its_buffer) {
  quickmessage q;
  const std::string sixty(60, 'm');
  // The setter returns the text it kept, so the cut can be checked without showing the message.
  // The shorter text that follows must leave nothing of the long one behind it.
  EXPECT_EQ(std::string(q.setmessage(sixty.c_str())), std::string(QUICKMESSAGE_MAX_MESSAGE_LENGTH - 1, 'm'));
  EXPECT_EQ(std::string(q.setstring("short")), "short");
}

}  // namespace
