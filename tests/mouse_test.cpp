#include <gtest/gtest.h>

#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"

namespace {

using testing_support::machine_test;
using pc::mouse_button;

class mouse_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    initvga();
    initmouse();
  }
};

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
  showmouse();
  EXPECT_TRUE(machine.pointer_visible()) << "one show is enough after any number of hides";
}

TEST_F(mouse_test, status_reports_buttons_by_their_bits_and_halves_columns) {
  machine.move(100, 50).press(mouse_button::right).press(mouse_button::left)
      .release(mouse_button::right).move_raw(639, 199).move_raw(1, 0);
  EXPECT_EQ(getmousestatus(), 0);
  EXPECT_EQ(mousestatus.x, 100);
  EXPECT_EQ(mousestatus.y, 50);
  EXPECT_EQ(getmousestatus(), 0) << "the right button alone";
  EXPECT_EQ(mousestatus.button1, 0);
  EXPECT_EQ(mousestatus.button2, 2);
  EXPECT_EQ(getmousestatus(), 1);
  EXPECT_EQ(mousestatus.button1, 1);
  EXPECT_EQ(mousestatus.button2, 2);
  EXPECT_EQ(getmousestatus(), 1);
  EXPECT_EQ(mousestatus.button2, 0);
  getmousestatus();
  EXPECT_EQ(mousestatus.x, 319);
  EXPECT_EQ(mousestatus.y, 199);
  getmousestatus();
  EXPECT_EQ(mousestatus.x, 0);
}

TEST_F(mouse_test, a_set_position_holds_before_and_after_the_next_poll) {
  machine.wait_polls(0);
  setmousepos(160, 100);
  EXPECT_EQ(mousestatus.x, 160);
  EXPECT_EQ(mousestatus.y, 100);
  EXPECT_EQ(machine.pointer_column(), 320) << "the driver gets twice the column";
  setmousepos(37, 12);
  getmousestatus();
  EXPECT_EQ(mousestatus.x, 37);
  EXPECT_EQ(mousestatus.y, 12);
}

TEST_F(mouse_test, without_a_driver_initmouse_says_so_and_shows_nothing) {
  machine.set_mouse_driver(false);
  EXPECT_FALSE(initmouse());
  EXPECT_EQ(getvideomode(), VIDEO_MODE_13H) << "what to do about it is the program's";
  EXPECT_EQ(machine.output(), "");
  machine.set_mouse_driver(true);
  EXPECT_TRUE(initmouse());
}

}  // namespace
