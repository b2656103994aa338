// The PC the editor runs on: screen memory, colour registers, video mode,
// mouse driver, keyboard buffer, clock and standard output.
//
// The rest of the program reaches the machine only through the free
// functions in namespace pc (see pc.h). Three machines implement it: a
// real SDL2 window (sdl_machine.h, in the window module), a scripted one
// for tests (scripted.h) and the command line's, which has no screen
// (headless.h). Everything that behaves the same on all of them lives
// here.
#ifndef PLATFORM_MACHINE_H
#define PLATFORM_MACHINE_H

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

namespace pc {

constexpr int SCREEN_COLUMNS = 320;
constexpr int SCREEN_ROWS = 200;
constexpr int SCREEN_BYTES = SCREEN_COLUMNS * SCREEN_ROWS;
constexpr int DAC_REGISTERS = 256;
constexpr int MODE_TEXT = 3;
constexpr int MODE_13H = 19;

// Mouse driver columns run 0..639 in mode 13h, twice the screen columns.
constexpr int MOUSE_COLUMNS = 640;

// Shift flags as the keyboard BIOS reports them (bioskey(2)).
constexpr int SHIFT_RIGHT = 1;
constexpr int SHIFT_LEFT = 2;
constexpr int SHIFT_CTRL = 4;
constexpr int SHIFT_ALT = 8;
constexpr int SHIFT_NUMLOCK = 32;
constexpr int SHIFT_CAPSLOCK = 64;

// The mode-13h default colour table the video BIOS loads: 256 × (r, g, b).
const std::uint8_t* default_vga_palette();

// The driver's default pointer: an arrow, hot spot at its tip.
extern const int DEFAULT_POINTER_MASKS[32];

// The places where the program asks the machine for input or time; a
// machine presents the screen and takes input at these points.
enum class poll_point { mouse, kbhit, getch, delay };

class machine {
 public:
  machine();
  virtual ~machine() = default;
  machine(const machine&) = delete;
  machine& operator=(const machine&) = delete;

  // Video.
  std::uint8_t* screen() { return screen_; }
  const std::uint8_t* screen() const { return screen_; }
  int video_mode() const { return mode_; }
  int mode_changes() const { return mode_changes_; }
  void set_video_mode(int mode);

  // Colour registers; components are kept to 6 bits as the DAC does.
  void set_register(int reg, int red, int green, int blue);
  void get_register(int reg, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
  const std::uint8_t* registers() const { return dac_; }
  std::uint8_t pixel_mask() const { return pel_mask_; }
  void port_out(int port, std::uint8_t value);
  std::uint8_t port_in(int port);

  // Mouse driver (INT 33h semantics; columns in driver units 0..639).
  bool mouse_reset();
  void mouse_show();
  void mouse_hide();
  int mouse_status(int& column, int& row);
  // The same with the wheel, as a wheel-aware driver counts it: the steps
  // it turned since the last call that asked for them, which clears them;
  // positive towards the user (down), negative away (up).
  int mouse_status(int& column, int& row, int& wheel_steps);
  void mouse_set_position(int column, int row);
  void mouse_set_shape(int hotspot_column, int hotspot_row, const int* masks);
  bool pointer_visible() const { return cursor_level_ == 0; }
  int show_calls() const { return show_calls_; }
  int hide_calls() const { return hide_calls_; }
  int pointer_column() const { return mouse_column_; }
  int pointer_row() const { return mouse_row_; }
  // Whether the host pointer is over the window. One outside it reads as
  // the edge it left by.
  bool pointer_in_window() const { return pointer_in_window_; }
  // Whether the window has gained the focus since the last call (the user
  // came back from another program, which may have changed the files);
  // the call clears it.
  bool take_focus_gained() {
    const bool gained = focus_gained_;
    focus_gained_ = false;
    return gained;
  }

  // Keyboard buffer.
  bool kbhit();
  int getch();
  int shift_flags() const { return shift_flags_; }

  // Clock, output, end of the program.
  void delay(unsigned milliseconds);
  std::uint64_t milliseconds() const { return clock_ms_; }
  void write_stdout(const char* text);
  // A line for whoever runs the program, outside the screen: standard
  // error, unless a machine keeps it itself.
  void write_stderr(const char* text) { emit_stderr(text); }
  [[noreturn]] void exit(int status);
  // Ends the program as the request to stop asked: by the signal that
  // made it (its default action, so that the parent sees how the program
  // ended), or with status 0 for a request no signal made.
  [[noreturn]] void end_as_stopped();

  // The window's title; a machine without a title bar keeps it for
  // whoever asks.
  void set_title(const std::string& text);
  const std::string& title() const { return title_; }
  // Whether the user sees the title: not on a machine without a title
  // bar, nor in a window that fills the screen.
  virtual bool shows_title() const { return false; }

  // The clock timers run on: the host's on a real machine, the virtual
  // one on a scripted machine.
  virtual std::uint64_t timer_ms() const { return clock_ms_; }
  // Alarms, one per slot: at the first poll point at or after at_ms the
  // slot's handler runs, once (at_ms 0: none); alarms due together run
  // earliest first. A waiting machine wakes for the earliest.
  static constexpr int ALARM_SLOTS = 4;
  void set_alarm(int slot, std::uint64_t at_ms, void (*handler)());
  std::uint64_t alarm(int slot) const { return alarms_[slot].at; }
  // A request to end the program from outside (a signal), safe to make
  // from any thread: at the next poll point the stop handler runs. Only
  // the first request counts; signal_number is the signal that made it
  // (0: none).
  void request_stop(int signal_number = 0);
  bool stop_requested() const { return stop_requested_.load(); }
  int stop_signal() const { return stop_signal_.load(); }
  void set_stop_handler(void (*handler)()) { stop_handler_.store(handler); }
  // Whether a stop handler is set, asked from any thread.
  bool answers_stop() const { return stop_handler_.load() != nullptr; }

  // The host folder of the files installed with the program (its font),
  // empty when there is none.
  virtual std::string installed_data_folder() const { return {}; }
  // The host folder where the program keeps its state between runs (the
  // recovery copies), empty when there is none.
  virtual std::string state_folder() const { return {}; }
  // The host folder where the editor keeps the locks of the worlds it has
  // open, empty when there is none (the editor then takes no lock).
  virtual std::string lock_folder() const { return {}; }
  // Message boxes. A machine without a screen takes a box's text itself
  // (true) and the box is neither drawn nor waited on; a machine with a
  // screen leaves the box to the program (false).
  virtual bool take_message(const char* title, const char* message);
  // The file the messages that follow are about, for a machine that
  // takes them itself; empty when they are about no file.
  virtual void set_message_subject(const std::string& subject);
  // A line saying how far a long command has come, kept below what the
  // program says and written over in place; empty takes it away. Only a
  // machine that reports on a terminal shows it.
  virtual void show_status_line(const std::string& text);

 protected:
  // Called at every poll point before the machine answers.
  virtual void poll(poll_point where) = 0;
  // Blocks until the keyboard buffer holds a key (graphics mode).
  virtual void wait_for_key() = 0;
  // Text mode: whether a key waits outside the buffer (the terminal), and
  // blocking until the buffer holds a key read in text mode.
  virtual bool text_kbhit() = 0;
  virtual void wait_for_text_key() = 0;
  // Passes the milliseconds of a delay; the clock has already advanced.
  virtual void sleep(unsigned milliseconds) = 0;
  virtual void emit_stdout(const std::string& text) = 0;
  virtual void emit_stderr(const std::string& text);
  [[noreturn]] virtual void end_program(int status) = 0;
  // A machine of a real process lets go of what it holds and calls
  // end_by_signal; one that keeps the process (a test's) ends the
  // program with the status a shell gives a process the signal ended.
  [[noreturn]] virtual void end_program_by_signal(int signal_number);
  // The signal's default action, taken now; a signal whose default
  // leaves the process alive ends it with the shell's status for it.
  [[noreturn]] static void end_by_signal(int signal_number);
  virtual void mode_changed() {}
  // The host pointer follows a position the program set.
  virtual void pointer_moved_by_program() {}
  virtual void title_changed() {}
  // Wakes a machine that blocks waiting for input, from any thread.
  virtual void wake() {}
  // Runs the stop handler and the alarms due; machines call it in their
  // own waiting loops too. A handler that polls runs no handler, itself
  // or another, until it returns.
  void service();
  // Milliseconds until the earliest alarm is due (0 when one is), or -1
  // for none or while a handler runs.
  long ms_until_alarm() const;

  // For implementations: the BIOS keyboard buffer holds bytes; an
  // extended key is 0 followed by its scan code.
  void push_ascii(int code);
  void push_extended(int scan_code);
  bool key_waiting() const { return !keys_.empty(); }
  void set_shift_flags(int flags) { shift_flags_ = flags; }
  void set_pointer(int column, int row);
  void set_buttons(int buttons) { buttons_ = buttons; }
  int buttons() const { return buttons_; }
  void add_wheel_steps(int steps);
  void drop_wheel_steps() { wheel_steps_ = 0; }
  void set_pointer_in_window(bool inside) { pointer_in_window_ = inside; }
  void focus_gained() { focus_gained_ = true; }
  void set_driver_present(bool present) { driver_present_ = present; }
  void advance_clock(unsigned milliseconds) { clock_ms_ += milliseconds; }
  const int* cursor_masks() const { return cursor_masks_; }
  int cursor_hotspot_column() const { return cursor_hotspot_[0]; }
  int cursor_hotspot_row() const { return cursor_hotspot_[1]; }

 private:
  std::uint8_t screen_[SCREEN_BYTES];
  std::uint8_t dac_[DAC_REGISTERS * 3];
  std::uint8_t pel_mask_ = 0xFF;
  int mode_ = MODE_TEXT;
  int mode_changes_ = 0;

  // DAC port state: the register being written or read and which of its
  // three components comes next.
  int dac_write_index_ = 0;
  int dac_read_index_ = 0;
  int dac_write_component_ = 0;
  int dac_read_component_ = 0;
  std::uint8_t dac_write_latch_[3] = {0, 0, 0};

  bool driver_present_ = true;
  int cursor_level_ = -1;
  int show_calls_ = 0;
  int hide_calls_ = 0;  // the driver's show counter: 0 shows the pointer
  int mouse_column_ = 320;
  int mouse_row_ = 100;
  int buttons_ = 0;
  int wheel_steps_ = 0;
  bool pointer_in_window_ = true;
  bool focus_gained_ = false;
  int cursor_hotspot_[2] = {0, 0};
  int cursor_masks_[32];  // 16 words of screen mask, 16 of pointer mask

  std::deque<std::uint8_t> keys_;
  int shift_flags_ = 0;
  std::uint64_t clock_ms_ = 0;

  std::string title_;
  struct alarm_slot {
    std::uint64_t at = 0;
    void (*handler)() = nullptr;
  };
  alarm_slot alarms_[ALARM_SLOTS];
  alarm_slot* earliest_due_alarm();
  std::atomic<void (*)()> stop_handler_{nullptr};
  std::atomic<bool> stop_requested_{false};
  std::atomic<int> stop_signal_{0};
  bool stop_taken_ = false;
  bool servicing_ = false;
};

// The machine the program runs on; set once at start (or per test).
inline machine* installed_machine = nullptr;
inline machine& current() { return *installed_machine; }
inline void use_machine(machine* m) { installed_machine = m; }

}  // namespace pc

#endif
