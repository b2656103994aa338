#include <gtest/gtest.h>

#include <csignal>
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
      if (mousestatus().button1) {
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
  EXPECT_EQ(mousestatus().x, 30);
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
  printstring(f, "DCBA", 100, 60, 31);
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
  while (!mousestatus().button1) {
    getmousestatus();
    if (++polls == 30) printstring(f, "DCBA", 100, 60, 31);
    if (mousestatus().button1) drawn_at = polls;
  }
  EXPECT_GT(drawn_at, 30) << "the click came before the text";
  EXPECT_EQ(mousestatus().x, 40);
}

TEST_F(scripted_machine_test, a_text_that_never_comes_stops_the_run_naming_it) {
  font f;
  testing_support::make_test_font(f);
  testing_support::font_glyphs glyphs(f);
  drawbox(0, 0, 320, 200, 23, 23);
  printstring(f, "DCAB", 100, 60, 31);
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
  EXPECT_EQ(mousestatus().button1, 0);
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

namespace {

using event_log = std::vector<std::string>;

// A scripted machine that keeps what a window would be told: each title
// it would show and each wake from outside.
class watched_machine : public pc::scripted_machine {
 public:
  using pc::machine::ms_until_alarm;
  event_log titles_shown;
  int wakes = 0;

 protected:
  void title_changed() override { titles_shown.push_back(title()); }
  void wake() override { ++wakes; }
};

// Handlers are plain functions, so they note what they see here.
event_log events;

void note(const std::string& what) { events.push_back(what + " at " + std::to_string(pc::timer_ms())); }

template <int SLOT>
void note_alarm() {
  note("alarm " + std::to_string(SLOT));
}

void note_stop() { note("stop"); }

class machine_timers_test : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    pc::use_machine(&machine);
  }
  void TearDown() override { pc::use_machine(nullptr); }

  // Polls of every kind but getch, which waits.
  void poll_everywhere() {
    int column = 0;
    int row = 0;
    machine.mouse_status(column, row);
    machine.kbhit();
    machine.delay(0);
  }

  watched_machine machine;
};

TEST_F(machine_timers_test, alarms_run_once_at_the_first_poll_point_at_or_after_their_time_earliest_first) {
  machine.set_alarm(0, 250, note_alarm<0>);
  machine.set_alarm(1, 100, note_alarm<1>);
  machine.set_alarm(3, 200, note_alarm<3>);
  EXPECT_EQ(machine.ms_until_alarm(), 100);
  machine.delay(99);
  EXPECT_EQ(events, event_log{});
  EXPECT_EQ(machine.ms_until_alarm(), 1);
  machine.delay(1);
  EXPECT_EQ(events, (event_log{"alarm 1 at 100"}));
  machine.delay(200);  // past slot 3's time and slot 0's
  EXPECT_EQ(events, (event_log{"alarm 1 at 100", "alarm 3 at 300", "alarm 0 at 300"}));
  EXPECT_EQ(machine.ms_until_alarm(), -1);
  machine.delay(1000);
  poll_everywhere();
  EXPECT_EQ(events.size(), 3u) << "each alarm runs once";
}

void every_100_ms() {
  note("tick");
  pc::set_alarm(pc::ALARM_RECOVERY, pc::timer_ms() + 100, every_100_ms);
}

TEST_F(machine_timers_test, an_alarm_handler_may_set_its_slot_again) {
  machine.set_alarm(pc::ALARM_RECOVERY, 100, every_100_ms);
  machine.delay(100);
  machine.delay(130);
  EXPECT_EQ(events, (event_log{"tick at 100", "tick at 230"}));
  EXPECT_EQ(machine.ms_until_alarm(), 100);
}

TEST_F(machine_timers_test, a_stop_runs_its_handler_once_at_the_next_poll_point) {
  machine.set_stop_handler(note_stop);
  machine.delay(40);
  machine.request_stop();
  EXPECT_TRUE(machine.stop_requested());
  EXPECT_EQ(events, event_log{}) << "the handler waits for a poll point";
  machine.kbhit();
  EXPECT_EQ(events, (event_log{"stop at 40"}));
  machine.request_stop();
  poll_everywhere();
  EXPECT_EQ(events.size(), 1u) << "a second request does nothing";
  EXPECT_EQ(machine.wakes, 1) << "a waiting machine is woken for the first request only";
}

// Virtual time passes and a stop comes while the program waits in getch;
// both handlers run before the key arrives.
TEST_F(machine_timers_test, alarms_and_a_stop_run_while_the_program_waits_for_a_key) {
  machine.set_stop_handler(note_stop);
  machine.set_alarm(pc::ALARM_TITLE, 400, note_alarm<pc::ALARM_TITLE>);
  machine.pass_ms(500).stop_from_outside(SIGTERM).key('q');
  EXPECT_EQ(machine.getch(), 'q');
  note("key");
  EXPECT_EQ(events, (event_log{"alarm 1 at 500", "stop at 500", "key at 500"}));
}

// A handler that waits (a delay, a dialog) polls; nothing else runs, and
// no wait ends for an alarm, until it returns.
void stop_that_waits() {
  note("stop, next alarm in " +
       std::to_string(static_cast<watched_machine&>(pc::current()).ms_until_alarm()) + " ms,");
  pc::delay(1000);
  note("stop ends");
}

TEST_F(machine_timers_test, a_handler_that_polls_runs_nothing_inside_it) {
  machine.set_alarm(0, 500, note_alarm<0>);
  machine.set_stop_handler(stop_that_waits);
  machine.request_stop();
  machine.kbhit();
  EXPECT_EQ(events, (event_log{"stop, next alarm in -1 ms, at 0", "stop ends at 1000", "alarm 0 at 1000"}));
}

TEST_F(machine_timers_test, the_title_is_shown_only_when_it_changes) {
  machine.set_title("");  // no title yet, and none now
  machine.set_title("Mapweave — ISLAND.MWV");
  machine.set_title("Mapweave — ISLAND.MWV");
  machine.set_title("Mapweave — ISLAND.MWV *");
  machine.set_title("Mapweave — ISLAND.MWV *");
  machine.set_title("Mapweave — ISLAND.MWV");
  EXPECT_EQ(machine.titles_shown,
            (event_log{"Mapweave — ISLAND.MWV", "Mapweave — ISLAND.MWV *", "Mapweave — ISLAND.MWV"}));
  EXPECT_EQ(machine.title(), "Mapweave — ISLAND.MWV");
}

}  // namespace
