// The signals that ask a program to end (SIGTERM, SIGHUP, SIGINT) as a
// machine's stop request, so that the program ends at a poll point, in
// its own way, rather than wherever the signal finds it.
#ifndef PLATFORM_STOPSIGNALS_H
#define PLATFORM_STOPSIGNALS_H

#include <pthread.h>

#include <atomic>

#include "platform/machine.h"

namespace pc {

// While it lives, the stop signals no longer end the process: a thread of
// its own takes each one and requests a stop of the machine (only the
// first request counts). While the machine has no stop handler, a signal
// ends the process as it would unwatched. Made before any other thread starts, as the
// signals are blocked in the thread that makes it and the threads started
// later inherit that. Where the thread cannot start, the signals keep
// their usual meaning.
class stop_signal_watch {
 public:
  explicit stop_signal_watch(machine& m);
  // The signals stay blocked: one that came after the watch ended
  // (the program is ending anyway) does not end it with that signal.
  ~stop_signal_watch();
  stop_signal_watch(const stop_signal_watch&) = delete;
  stop_signal_watch& operator=(const stop_signal_watch&) = delete;

  bool watching() const { return watching_; }

 private:
  static void* watch(void* self);

  machine& machine_;
  pthread_t thread_{};
  bool watching_ = false;
  // Set before the watch's own signal that ends the thread.
  std::atomic<bool> ending_{false};
};

}  // namespace pc

#endif
