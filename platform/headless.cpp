#include "platform/headless.h"

#include <cstdlib>
#include <cstring>

#include "platform/installed.h"

namespace pc {

namespace {

// A loader only ever shows message boxes; a dialog that polls for input
// this long on the command line would poll for ever, so the program ends
// instead of hanging a build.
constexpr long POLLS_BEFORE_GIVING_UP = 1000000;

}  // namespace

headless_machine::headless_machine(std::FILE* errors)
    : errors_(errors), data_folder_(existing_data_folder_of(running_program())) {
  set_driver_present(false);
}

// "Error" is what every error box is titled; any other title says what
// the message is and stays in the line.
bool headless_machine::take_message(const char* title, const char* message) {
  std::string line = subject_.empty() ? std::string("mapweave") : subject_;
  line += ": ";
  if (std::strcmp(title, "Error") != 0) line += std::string(title) + ": ";
  line += message;
  messages_.push_back(line);
  erase_status_line();
  std::fprintf(errors_, "%s\n", line.c_str());
  draw_status_line();
  std::fflush(errors_);
  return true;
}

void headless_machine::show_status_line(const std::string& text) {
  erase_status_line();
  status_ = text;
  draw_status_line();
  std::fflush(errors_);
}

void headless_machine::erase_status_line() {
  if (!status_.empty()) std::fprintf(errors_, "\r%*s\r", static_cast<int>(status_.size()), "");
}

void headless_machine::draw_status_line() { std::fputs(status_.c_str(), errors_); }

void headless_machine::poll(poll_point) {
  if (++polls_ < POLLS_BEFORE_GIVING_UP) return;
  take_message("Error", "a dialog asked for input, which the command line cannot give");
  end_program(1);
}

void headless_machine::emit_stdout(const std::string& text) {
  erase_status_line();
  std::fputs(text.c_str(), errors_);
  draw_status_line();
  std::fflush(errors_);
}

void headless_machine::end_program(int status) {
  std::fflush(stdout);
  std::exit(status);
}

void headless_machine::end_program_by_signal(int signal_number) { end_by_signal(signal_number); }

}  // namespace pc
