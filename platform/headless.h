// The machine under the command line: no screen, no pointer, no keyboard.
// Message boxes do not appear: each one's text goes to standard error as
// one line, after the name of the file it is about, and the program goes
// on at once. Whatever waits for a key gets Enter straight away, so no
// command ever waits for someone who is not there.
#ifndef PLATFORM_HEADLESS_H
#define PLATFORM_HEADLESS_H

#include <cstdio>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace pc {

class headless_machine : public machine {
 public:
  // Message lines go to errors (standard error unless a test says).
  explicit headless_machine(std::FILE* errors = stderr);

  bool take_message(const char* title, const char* message) override;
  // Where the program is installed, as for the editor, so that a command
  // can tell what the editor would find there.
  std::string installed_data_folder() const override { return data_folder_; }
  void set_installed_data_folder(const std::string& folder) { data_folder_ = folder; }
  void set_message_subject(const std::string& subject) override { subject_ = subject; }
  // On the errors stream, taken away before each message line and drawn
  // again after it.
  void show_status_line(const std::string& text) override;

  // Every message line written so far, in order, without its newline.
  const std::vector<std::string>& messages() const { return messages_; }

 protected:
  void poll(poll_point where) override;
  void wait_for_key() override { push_ascii('\r'); }
  bool text_kbhit() override { return false; }
  void wait_for_text_key() override { push_ascii('\r'); }
  void sleep(unsigned) override {}
  void emit_stdout(const std::string& text) override;
  void emit_stderr(const std::string& text) override { emit_stdout(text); }
  [[noreturn]] void end_program(int status) override;
  [[noreturn]] void end_program_by_signal(int signal_number) override;

 private:
  std::FILE* errors_;
  std::string data_folder_;
  void erase_status_line();
  void draw_status_line();

  std::string subject_;
  std::string status_;
  std::vector<std::string> messages_;
  long polls_ = 0;
};

}  // namespace pc

#endif
