#include "app/progress.h"

progress_line::progress_line(std::FILE* stream, bool watched, const std::string& command, int total,
                             clock::time_point start)
    : stream_(stream), watched_(watched), command_(command), total_(total), start_(start) {}

void progress_line::show(int done, clock::time_point now) {
  if (!watched_ || now - start_ < QUIET_SPAN) return;
  hide();
  const int written = std::fprintf(stream_, "%s: %d of %d maps", command_.c_str(), done, total_);
  width_ = written > 0 ? written : 0;
  std::fflush(stream_);
}

void progress_line::hide() {
  if (width_ == 0) return;
  std::fprintf(stream_, "\r%*s\r", width_, "");
  std::fflush(stream_);
  width_ = 0;
}
