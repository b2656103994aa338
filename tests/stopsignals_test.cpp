#include "platform/stopsignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/pc.h"
#include "platform/scripted.h"

namespace {

// A machine that lets the test wait, bounded, for the watch's thread to
// wake it.
class woken_machine : public pc::scripted_machine {
 public:
  bool woken_within(std::chrono::seconds limit) {
    std::unique_lock<std::mutex> hold(lock_);
    // The predicate is tested before sleeping, so a wake that came earlier still counts; false
    // means the limit passed.
    return woken_signal_.wait_for(hold, limit, [this] { return woken_; });
  }

 protected:
  void wake() override {
    const std::lock_guard<std::mutex> hold(lock_);
    woken_ = true;
    woken_signal_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable woken_signal_;
  bool woken_ = false;
};

void stop() {}

// The process is still here after each signal: it went to the watch.
TEST(stop_signal_watch, each_signal_to_end_requests_a_stop_instead) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal_number));
    woken_machine machine;
    machine.set_stop_handler(stop);
    const pc::stop_signal_watch watch(machine);
    // Asserted before the kill, since an unwatched SIGTERM would end the whole test program.
    ASSERT_TRUE(watch.watching());
    ASSERT_EQ(kill(getpid(), signal_number), 0);
    EXPECT_TRUE(machine.woken_within(std::chrono::seconds(10)));
    EXPECT_TRUE(machine.stop_requested());
  }
}

TEST(stop_signal_watch_DeathTest, a_program_without_a_stop_handler_ends_by_the_signal_as_before) {
  // The statement runs in a child process, so only the child dies; reaching exit(0) would fail the
  // test.
  EXPECT_EXIT(
      {
        woken_machine machine;
        const pc::stop_signal_watch watch(machine);
        kill(getpid(), SIGTERM);
        machine.woken_within(std::chrono::seconds(10));
        std::exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
}

TEST(stop_signal_watch, ending_the_watch_requests_no_stop) {
  woken_machine machine;
  machine.set_stop_handler(stop);
  { const pc::stop_signal_watch watch(machine); }
  EXPECT_FALSE(machine.stop_requested());
}

// After its copies the program ends by the signal that stopped it, each of
// the three, so that its parent sees how it ended.
class ended_by_signal_machine : public woken_machine {
 protected:
  void end_program_by_signal(int signal_number) override { end_by_signal(signal_number); }
};

void end_as_stopped() { pc::end_as_stopped(); }

TEST(stop_signal_watch_DeathTest, a_stopped_program_ends_by_the_signal_that_stopped_it) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal_number));
    EXPECT_EXIT(
        {
          ended_by_signal_machine machine;
          pc::use_machine(&machine);
          machine.set_stop_handler(end_as_stopped);
          const pc::stop_signal_watch watch(machine);
          kill(getpid(), signal_number);
          machine.woken_within(std::chrono::seconds(10));
          machine.kbhit();
          std::exit(0);
        },
        testing::KilledBySignal(signal_number), "");
  }
}

}  // namespace
