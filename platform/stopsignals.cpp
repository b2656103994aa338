#include "platform/stopsignals.h"

#include <signal.h>

namespace pc {

namespace {

constexpr int STOP_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT};

sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : STOP_SIGNALS) sigaddset(&set, signal_number);
  return set;
}

// What the signal would have done unwatched: end the process, by it.
void take_usual_course(int signal_number) {
  signal(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(signal_number);
}

}  // namespace

stop_signal_watch::stop_signal_watch(machine& m) : machine_(m) {
  const sigset_t set = stop_signals();
  sigset_t before;
  if (pthread_sigmask(SIG_BLOCK, &set, &before) != 0) return;
  watching_ = pthread_create(&thread_, nullptr, &stop_signal_watch::watch, this) == 0;
  if (!watching_) pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

stop_signal_watch::~stop_signal_watch() {
  if (!watching_) return;
  ending_.store(true);
  pthread_kill(thread_, STOP_SIGNALS[0]);
  pthread_join(thread_, nullptr);
}

// sigwait takes a blocked signal as it comes, on this thread, outside any
// signal handler, so the request may lock and allocate as it likes.
void* stop_signal_watch::watch(void* self) {
  stop_signal_watch& watch = *static_cast<stop_signal_watch*>(self);
  const sigset_t set = stop_signals();
  for (;;) {
    int taken = 0;
    if (sigwait(&set, &taken) != 0) continue;
    if (watch.ending_.load()) return nullptr;
    // A program that has not said how to stop is stopped as before.
    if (!watch.machine_.answers_stop()) take_usual_course(taken);
    watch.machine_.request_stop(taken);
  }
}

}  // namespace pc
