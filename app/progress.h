// How far a long run over a world's maps has come, on one line of standard
// error written over in place.
#ifndef APP_PROGRESS_H
#define APP_PROGRESS_H

#include <chrono>
#include <cstdio>
#include <string>

// Shown only to someone watching (a terminal) and only once the run has
// taken longer than a second, so that a short run and a build's log say
// nothing; taken away before anything else is said on the stream.
class progress_line {
 public:
  using clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds QUIET_SPAN{1000};

  progress_line(std::FILE* stream, bool watched, const std::string& command, int total,
                clock::time_point start = clock::now());
  ~progress_line() { hide(); }
  progress_line(const progress_line&) = delete;
  progress_line& operator=(const progress_line&) = delete;

  // "render: 12 of 40 maps", in place of what was shown before.
  void show(int done, clock::time_point now = clock::now());
  void hide();

 private:
  std::FILE* const stream_;
  const bool watched_;
  const std::string command_;
  const int total_;
  const clock::time_point start_;
  int width_ = 0;  // of the line shown, 0 when none is
};

#endif
