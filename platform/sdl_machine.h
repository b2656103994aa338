// The real machine: an SDL2 window showing the 320 x 200 screen as a VGA
// monitor showed mode 13h (stretched to 4:3), the host mouse and keyboard
// as the mouse driver and keyboard BIOS, the terminal in text mode.
#ifndef PLATFORM_SDL_MACHINE_H
#define PLATFORM_SDL_MACHINE_H

#include <cstdint>
#include <memory>
#include <string>

#include "platform/machine.h"

namespace pc {

// What a window shows: screen memory through the colour registers and
// the PEL mask, and the pointer over it when it is shown.
struct shown_pointer {
  int x;  // screen pixel of the hot spot
  int y;
  int hotspot_x;
  int hotspot_y;
  const int* masks;  // 16 words of screen mask, 16 of pointer mask
};

struct shown_frame {
  const std::uint8_t* screen;
  const std::uint8_t* dac;
  std::uint8_t pel_mask;
  const shown_pointer* pointer;  // null: no pointer
};

struct frame_view;

// A window of its own that presents frames on the same rendering path and
// in the same way as the machine's window: for measuring a present.
class frame_window {
 public:
  // A window of this size, or one that fills the desktop; opened() tells
  // whether it could open.
  frame_window(int width, int height, bool full_screen);
  ~frame_window();
  frame_window(const frame_window&) = delete;
  frame_window& operator=(const frame_window&) = delete;

  bool opened() const;
  // The video driver and renderer in use and the size drawn, or SDL's
  // error when the window did not open.
  std::string description() const;
  void present(const shown_frame& frame);

 private:
  bool video_started_ = false;
  void* sdl_window_ = nullptr;
  std::unique_ptr<frame_view> view_;
  std::string error_;
};

class sdl_machine : public machine {
 public:
  sdl_machine();
  ~sdl_machine() override;
  // The window, once it opens, covers the desktop (Alt+Enter still
  // switches back).
  void start_full_screen() { full_screen_at_start_ = true; }

  // <folder of the running program>/../share/mapweave (see installed.h).
  std::string installed_data_folder() const override;
  // The user's state folder (hostfiles.h).
  std::string state_folder() const override;
  // The user's folder of locks (hostfiles.h).
  std::string lock_folder() const override;
  // The host's monotonic clock, so that alarms come on time while the
  // program waits for input.
  std::uint64_t timer_ms() const override;
  // Not on the whole screen, nor before the window opens.
  bool shows_title() const override;

 protected:
  void poll(poll_point where) override;
  void wait_for_key() override;
  bool text_kbhit() override;
  void wait_for_text_key() override;
  void sleep(unsigned milliseconds) override;
  void emit_stdout(const std::string& text) override;
  [[noreturn]] void end_program(int status) override;
  [[noreturn]] void end_program_by_signal(int signal_number) override;
  void mode_changed() override;
  void pointer_moved_by_program() override;
  void title_changed() override;
  void wake() override;

 private:
  // Text mode: waits up to ms (-1: for ever), no longer than until the
  // earliest alarm or a wake.
  void wait_at_terminal(long ms);
  void take_wakes();

  struct window;
  std::unique_ptr<window> window_;
  bool full_screen_at_start_ = false;
  // wake() writes a byte here for a wait at the terminal; the read end is
  // non-blocking and drained after each wait.
  int wake_pipe_[2] = {-1, -1};
};

}  // namespace pc

#endif
