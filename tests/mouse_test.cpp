/*
 * Drives the pointer routines against the harness's scripted machine and checks the pointer
 * record, the shown flag and the calls that reach the driver. A test queues steps such as moves,
 * presses and wheel turns on machine; each getmousestatus then polls and takes the next step, and
 * mousestatus reads the record without polling. Steps therefore have to be queued before the polls
 * that use them, and steps_left at 0 means that the script was used up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gui/toolkit.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"

namespace {

using pc::mouse_button;
using testing_support::machine_test;

class mouse_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    initvga();
    initmouse();
  }
};

// Once the last toolkit has gone there is no record to poll into: the
// program stops with a message rather than write into one that is gone.
TEST(pointer_record_DeathTest, a_poll_after_the_last_toolkit_went_stops_the_program) {
  { const toolkit kit; }
  EXPECT_DEATH(mousestatus(), "the pointer was polled with no toolkit in use");
}

TEST_F(mouse_test, show_and_hide_never_nest) {
  EXPECT_EQ(getmouseshown(), 0);
  EXPECT_FALSE(machine.pointer_visible());
  showmouse();
  showmouse();
  EXPECT_TRUE(machine.pointer_visible());
  EXPECT_EQ(machine.show_calls(), 1) << "a second show makes no driver call";
  hidemouse();
  EXPECT_EQ(getmouseshown(), 0);
  EXPECT_FALSE(machine.pointer_visible());
  hidemouse();
  EXPECT_EQ(machine.hide_calls(), 1) << "hiding a hidden pointer makes no driver call";
  // Two hides came before this one show. Had both reached a driver that counts them, the pointer
  // would still be hidden here.
  showmouse();
  EXPECT_TRUE(machine.pointer_visible()) << "one show is enough after any number of hides";
}

TEST_F(mouse_test, status_reports_buttons_by_their_bits_and_halves_columns) {
  // Six steps for the six polls below, one each. move takes screen columns, move_raw the driver's
  // own, which run twice as fine.
  machine.move(100, 50)
      .press(mouse_button::right)
      .press(mouse_button::left)
      .release(mouse_button::right)
      .move_raw(639, 199)
      .move_raw(1, 0);
  EXPECT_EQ(getmousestatus(), 0);
  EXPECT_EQ(mousestatus().x, 100);
  EXPECT_EQ(mousestatus().y, 50);
  // The return value tells of the left button alone: with just the right one down it is 0, while
  // button2 holds 2.
  EXPECT_EQ(getmousestatus(), 0) << "the right button alone";
  EXPECT_EQ(mousestatus().button1, 0);
  EXPECT_EQ(mousestatus().button2, 2);
  EXPECT_EQ(getmousestatus(), 1);
  EXPECT_EQ(mousestatus().button1, 1);
  EXPECT_EQ(mousestatus().button2, 2);
  EXPECT_EQ(getmousestatus(), 1);
  EXPECT_EQ(mousestatus().button2, 0);
  getmousestatus();
  // 639 / 2 is 319 with the remainder dropped; the raw column 1 further down becomes 0 the same
  // way.
  EXPECT_EQ(mousestatus().x, 319);
  EXPECT_EQ(mousestatus().y, 199);
  getmousestatus();
  EXPECT_EQ(mousestatus().x, 0);
}

TEST_F(mouse_test, a_set_position_holds_before_and_after_the_next_poll) {
  machine.wait_polls(0);
  setmousepos(160, 100);
  EXPECT_EQ(mousestatus().x, 160);
  EXPECT_EQ(mousestatus().y, 100);
  EXPECT_EQ(machine.pointer_column(), 320) << "the driver gets twice the column";
  setmousepos(37, 12);
  // This poll reads the position back from the driver: 37 goes out as 74 and halves to 37 again,
  // so odd columns survive.
  getmousestatus();
  EXPECT_EQ(mousestatus().x, 37);
  EXPECT_EQ(mousestatus().y, 12);
}

TEST_F(mouse_test, without_a_driver_initmouse_says_so_and_shows_nothing) {
  machine.set_mouse_driver(false);
  EXPECT_FALSE(initmouse());
  EXPECT_EQ(getvideomode(), VIDEO_MODE_13H) << "what to do about it is the program's";
  EXPECT_EQ(machine.output(), "");
  machine.set_mouse_driver(true);
  EXPECT_TRUE(initmouse());
}

TEST_F(mouse_test, waitforrelease_waits_until_neither_button_is_down) {
  constexpr mouse_button left = mouse_button::left;
  constexpr mouse_button right = mouse_button::right;
  struct hold_case {
    const char* name;
    std::vector<mouse_button> pressed;   // in this order
    std::vector<mouse_button> released;  // in this order, a few polls apart
  } cases[] = {{"left", {left}, {left}},
               {"right", {right}, {right}},
               {"both, left let go first", {left, right}, {left, right}},
               {"both, right let go first", {right, left}, {right, left}}};
  for (const hold_case& c : cases) {
    for (mouse_button b : c.pressed) machine.press(b);
    for (mouse_button b : c.released) machine.wait_polls(3).release(b);
    // One poll for each press and no more, so that the releases are still queued when
    // waitforrelease starts. With both buttons that is two polls, and a wait that ended at the
    // first release would leave steps over.
    for (std::size_t i = 0; i < c.pressed.size(); ++i) getmousestatus();
    ASSERT_TRUE(mousestatus().button1 || mousestatus().button2) << c.name;
    waitforrelease();
    EXPECT_EQ(mousestatus().button1, 0) << c.name;
    EXPECT_EQ(mousestatus().button2, 0) << c.name;
    EXPECT_EQ(machine.steps_left(), 0u) << c.name << ": it returned before the last release";
  }
}

// Each poll reports the steps turned since the one before, once; the
// polls that wait for a release leave them to the screen's next poll.
TEST_F(mouse_test, the_wheel_is_reported_once_and_survives_a_wait_for_release) {
  machine.wheel(2).wheel(-1);
  getmousestatus();
  EXPECT_EQ(mousestatus().wheel, 2);
  getmousestatus();
  EXPECT_EQ(mousestatus().wheel, -1);
  getmousestatus();
  EXPECT_EQ(mousestatus().wheel, 0) << "reported once";

  machine.press().wheel(3).wait_polls(2).release();
  // Takes the press alone, which leaves the wheel step to fall inside the wait.
  getmousestatus();
  waitforrelease();
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_EQ(mousestatus().wheel, 0) << "the steps are not the wait's";
  // The script is used up, so the 3 can only come from steps the wait put aside.
  getmousestatus();
  EXPECT_EQ(mousestatus().wheel, 3) << "but the next poll's";
}

TEST_F(mouse_test, a_pointer_keeper_puts_the_pointer_back_as_it_found_it) {
  struct keep_case {
    bool shown_on_entry;
    void (*inside)();  // what the scope does to the pointer
  } cases[] = {{true, hidemouse}, {false, showmouse}, {true, showmouse}, {false, hidemouse}};
  for (const keep_case& c : cases) {
    if (c.shown_on_entry)
      showmouse();
    else
      hidemouse();
    {
      // Its destructor restores the pointer at the closing brace, so the checks have to stand
      // outside this scope.
      const pointer_keeper pointer;
      c.inside();
    }
    EXPECT_EQ(getmouseshown(), c.shown_on_entry ? 1 : 0) << "shown on entry: " << c.shown_on_entry;
    EXPECT_EQ(machine.pointer_visible(), c.shown_on_entry) << "shown on entry: " << c.shown_on_entry;
  }
}

}  // namespace
