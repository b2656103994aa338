/*
 * Hands status texts to the caller's drawing function and remembers whether one is up to erase.
 */
#include "app/progress.h"

#include <utility>

progress_line::progress_line(drawing draw, bool watched, const std::string& command, int total,
                             clock::time_point start)
    : draw_(std::move(draw)), watched_(watched), command_(command), total_(total), start_(start) {}

void progress_line::show(int done, clock::time_point now) {
  // At exactly 1000 ms the line is drawn.
  if (!watched_ || now - start_ < QUIET_SPAN) return;
  draw_(command_ + ": " + std::to_string(done) + " of " + std::to_string(total_) + " maps");
  shown_ = true;
}

void progress_line::hide() {
  // After an explicit hide, the destructor's call draws nothing.
  if (!shown_) return;
  draw_("");
  shown_ = false;
}
