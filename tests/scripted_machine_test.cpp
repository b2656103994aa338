#include <gtest/gtest.h>

#include <filesystem>

#include "platform/keys.h"
#include "platform/pc.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"

namespace {

using pc::mouse_button;
using testing_support::machine_test;

class scripted_machine_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    initvga();
    initmouse();
  }
  // A loop of the kind every screen runs: counts clicks of the left
  // button (each press once) until a key arrives.
  int count_clicks_until_key() {
    int clicks = 0;
    for (;;) {
      getmousestatus();
      if (mousestatus.button1) {
        ++clicks;
        while (getmousestatus()) {
        }
      }
      if (pc::kbhit()) {
        pc::getch();
        return clicks;
      }
    }
  }
};

TEST_F(scripted_machine_test, every_press_is_seen_by_a_polling_loop) {
  machine.click(10, 10).click(20, 20).wait_polls(5).click(30, 30).key(keys::ESC);
  EXPECT_EQ(count_clicks_until_key(), 3);
  EXPECT_EQ(mousestatus.x, 30);
  EXPECT_EQ(machine.steps_left(), 0u);
}

TEST_F(scripted_machine_test, keys_come_as_the_keyboard_buffer_gives_them) {
  machine.key('a').extended_key(keys::SCAN_UP, pc::SHIFT_LEFT).type("Hi").key(keys::ENTER);
  EXPECT_EQ(pc::getch(), 'a');
  EXPECT_EQ(pc::getch(), 0);
  EXPECT_EQ(pc::getch(), keys::SCAN_UP);
  EXPECT_EQ(pc::shift_flags() & pc::SHIFT_LEFT, pc::SHIFT_LEFT) << "Shift is held with its key";
  EXPECT_EQ(pc::getch(), 'H');
  EXPECT_EQ(pc::shift_flags(), 0);
  EXPECT_EQ(pc::getch(), 'i');
  EXPECT_EQ(pc::getch(), keys::ENTER);
}

TEST_F(scripted_machine_test, time_is_virtual) {
  const auto start = machine.milliseconds();
  pc::delay(50);
  pc::delay(1000);
  EXPECT_EQ(machine.milliseconds() - start, 1050u);
}

TEST_F(scripted_machine_test, asking_for_input_after_the_script_stops_the_run_with_a_picture) {
  machine.click(5, 5).key('x');
  drawbox(0, 0, 50, 50, 4, 4);
  try {
    count_clicks_until_key();  // reads the click and the key
    count_clicks_until_key();  // and then wants more
    FAIL() << "the run went on";
  } catch (const pc::script_ended& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("#4 of 4, key 120 'x'"), std::string::npos) << what;
    const auto picture =
        std::filesystem::path(std::getenv("MAPWEAVE_TEST_OUTPUT") ? std::getenv("MAPWEAVE_TEST_OUTPUT")
                                                                  : ".") /
        "scripted_machine_test.asking_for_input_after_the_script_stops_the_run_with_a_picture.png";
    EXPECT_NE(what.find(picture.filename().string()), std::string::npos) << what;
    EXPECT_TRUE(std::filesystem::exists(picture)) << picture;
  }
}

TEST_F(scripted_machine_test, a_program_that_ignores_a_step_is_stopped) {
  machine.key('k');
  EXPECT_THROW(for (;;) getmousestatus(), pc::script_ended);
}

TEST_F(scripted_machine_test, text_drawn_in_a_font_is_found_with_its_colour) {
  font f;
  testing_support::make_test_font(f);
  testing_support::font_glyphs glyphs(f);
  drawbox(0, 0, 320, 200, 23, 23);
  f.printstring("DCBA", 100, 60, 31);
  auto found = machine.find_text(glyphs, "DCBA");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->x, 100);
  EXPECT_EQ(found->y, 60);
  EXPECT_EQ(found->colour, 31);
  EXPECT_FALSE(machine.find_text(glyphs, "DCAB").has_value());
  EXPECT_FALSE(machine.find_text(glyphs, "DCBA", 0, 0, 320, 60).has_value())
      << "outside the rectangle searched";
  drawbox(0, 0, 320, 200, 31, 31);
  EXPECT_FALSE(machine.find_text(glyphs, "DCBA").has_value()) << "a solid area is no text";
}

// A program that draws its text after some polls: the click after the
// wait for the text comes only once the text is there.
TEST_F(scripted_machine_test, a_wait_for_text_holds_the_next_step_until_the_text_is_drawn) {
  font f;
  testing_support::make_test_font(f);
  testing_support::font_glyphs glyphs(f);
  drawbox(0, 0, 320, 200, 23, 23);
  machine.wait_for_text(glyphs, "DCBA").click(40, 40);
  int polls = 0;
  int drawn_at = -1;
  while (!mousestatus.button1) {
    getmousestatus();
    if (++polls == 30) f.printstring("DCBA", 100, 60, 31);
    if (mousestatus.button1) drawn_at = polls;
  }
  EXPECT_GT(drawn_at, 30) << "the click came before the text";
  EXPECT_EQ(mousestatus.x, 40);
}

TEST_F(scripted_machine_test, a_text_that_never_comes_stops_the_run_naming_it) {
  font f;
  testing_support::make_test_font(f);
  testing_support::font_glyphs glyphs(f);
  drawbox(0, 0, 320, 200, 23, 23);
  f.printstring("DCAB", 100, 60, 31);
  machine.wait_for_text(glyphs, "DCBA", 100).click(40, 40);
  int polls = 0;
  try {
    for (;; ++polls) getmousestatus();
  } catch (const pc::script_ended& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("within 100 polls"), std::string::npos) << what;
    EXPECT_NE(what.find("wait for the text \"DCBA\""), std::string::npos) << what;
  }
  EXPECT_EQ(polls, 100);
  EXPECT_EQ(mousestatus.button1, 0);
}

}  // namespace

namespace {

// A script may be written as it runs: a check looks at the screen and
// adds what comes next. The check goes on after adding, with the steps
// grown (and moved) under it.
TEST_F(scripted_machine_test, a_check_may_add_the_steps_that_follow_it) {
  int added = 0;
  machine.call([this, &added] {
    for (int i = 0; i < 100; ++i) machine.wait_polls(0);
    machine.key('q');
    added = static_cast<int>(machine.steps_left());
  });
  EXPECT_EQ(pc::getch(), 'q');
  EXPECT_EQ(added, 101);
  EXPECT_EQ(machine.steps_left(), 0u);
}

}  // namespace
