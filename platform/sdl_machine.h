// The real machine: an SDL2 window showing the 320 x 200 screen as a VGA
// monitor showed mode 13h (stretched to 4:3), the host mouse and keyboard
// as the mouse driver and keyboard BIOS, the terminal in text mode.
#ifndef PLATFORM_SDL_MACHINE_H
#define PLATFORM_SDL_MACHINE_H

#include <memory>

#include "platform/machine.h"

namespace pc {

class sdl_machine : public machine {
 public:
  sdl_machine();
  ~sdl_machine() override;
  // The window, once it opens, covers the desktop (Alt+Enter still
  // switches back).
  void start_full_screen() { full_screen_at_start_ = true; }

 protected:
  void poll(poll_point where) override;
  void wait_for_key() override;
  bool text_kbhit() override;
  void wait_for_text_key() override;
  void sleep(unsigned milliseconds) override;
  void emit_stdout(const std::string& text) override;
  [[noreturn]] void end_program(int status) override;
  void mode_changed() override;
  void pointer_moved_by_program() override;

 private:
  struct window;
  std::unique_ptr<window> window_;
  bool full_screen_at_start_ = false;
};

}  // namespace pc

#endif
