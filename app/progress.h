// How far a long run over a world's maps has come, as the machine's
// status line: on a terminal, one line written over in place below what
// the run says.
#ifndef APP_PROGRESS_H
#define APP_PROGRESS_H

#include <chrono>
#include <functional>
#include <string>

// Shown only to someone watching (a terminal) and only once the run has
// taken longer than a second, so that a short run and a build's log say
// nothing; it stays up while a map is worked on and goes at the end.
class progress_line {
 public:
  using clock = std::chrono::steady_clock;
  using drawing = std::function<void(const std::string&)>;  // "" takes the line away
  static constexpr std::chrono::milliseconds QUIET_SPAN{1000};

  progress_line(drawing draw, bool watched, const std::string& command, int total,
                clock::time_point start = clock::now());
  ~progress_line() { hide(); }
  progress_line(const progress_line&) = delete;
  progress_line& operator=(const progress_line&) = delete;

  // "render: 12 of 40 maps", in place of what was shown before.
  void show(int done, clock::time_point now = clock::now());
  void hide();

 private:
  const drawing draw_;
  const bool watched_;
  const std::string command_;
  const int total_;
  const clock::time_point start_;
  bool shown_ = false;
};

#endif
