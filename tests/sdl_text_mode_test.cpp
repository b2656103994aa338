// The real machine in text mode, before any window opens: it reads keys
// from standard input, for which a pipe stands in here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "platform/pc.h"
#include "platform/sdl_machine.h"

namespace {

// Standard input is the read end of a pipe while it lives.
class typed_input {
 public:
  typed_input() {
    saved_ = dup(STDIN_FILENO);
    if (pipe(ends_) == 0) dup2(ends_[0], STDIN_FILENO);
  }
  ~typed_input() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
    close(ends_[0]);
    close(ends_[1]);
  }
  typed_input(const typed_input&) = delete;
  typed_input& operator=(const typed_input&) = delete;
  int writer() const { return ends_[1]; }

 private:
  int saved_ = -1;
  int ends_[2] = {-1, -1};
};

// Handlers are plain functions, so they reach the input and the machine
// through these.
int typing_end = -1;
pc::machine* running = nullptr;
std::thread asker;

void type(char key) { ASSERT_EQ(write(typing_end, &key, 1), 1); }
void type_a() { type('a'); }
void type_s() { type('s'); }
void type_x() { type('x'); }
// The request comes after this round's look at the stop, so only a wake
// ends the wait that follows.
void ask_to_stop_from_another_thread() {
  asker = std::thread([] { running->request_stop(); });
}

TEST(sdl_machine_text_mode, a_wait_for_a_key_at_the_terminal_ends_for_an_alarm_and_a_stop) {
  typed_input input;
  typing_end = input.writer();
  pc::sdl_machine machine;
  running = &machine;
  machine.set_stop_handler(type_s);
  machine.set_alarm(pc::ALARM_TITLE, machine.timer_ms() + 50, type_a);
  EXPECT_EQ(machine.getch(), 'a') << "the alarm's handler typed it";
  machine.set_alarm(pc::ALARM_TITLE, machine.timer_ms() + 50, ask_to_stop_from_another_thread);
  // Should the wake not come, this key ends the wait instead of nothing.
  machine.set_alarm(pc::ALARM_RECOVERY, machine.timer_ms() + 10000, type_x);
  EXPECT_EQ(machine.getch(), 's') << "the stop handler typed it";
  EXPECT_NE(machine.alarm(pc::ALARM_RECOVERY), 0u) << "the wait lasted until the later alarm";
  asker.join();
}

}  // namespace
