// A headless machine whose input comes from a script, for tests and for
// scripted runs. Time is virtual: delay() advances a clock and returns.
//
// Steps are taken in order at the program's poll points (mouse status,
// kbhit, getch, delay). A step is applied at a poll point and the next
// one waits until the program has taken it: a pointer, button, wheel or
// window step once the program has read the mouse status, a key once the
// program has read it with getch, a wait once that many polls have
// passed. When the program waits for a key after the last step, goes on
// polling long after it, or stops taking input for a long time, the run
// stops with script_ended naming the last step reached, and the screen is
// written as PNG beside the test's output.
#ifndef PLATFORM_SCRIPTED_H
#define PLATFORM_SCRIPTED_H

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace pc {

// Thrown out of a poll point when the script cannot go on.
class script_ended : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown by exit(): the program asked to end with this status.
class program_exit : public std::runtime_error {
 public:
  explicit program_exit(int status);
  int status;
};

enum class mouse_button { left = 1, right = 2 };

struct text_match {
  int x;
  int y;
  int colour;
};

class scripted_machine : public machine {
 public:
  scripted_machine();

  // Script steps, in screen pixels (0..319, 0..199) unless named raw.
  scripted_machine& move(int x, int y);
  scripted_machine& move_raw(int column, int row);  // driver units
  scripted_machine& press(mouse_button b = mouse_button::left);
  scripted_machine& release(mouse_button b = mouse_button::left);
  scripted_machine& click(int x, int y, mouse_button b = mouse_button::left);
  // Turns the wheel: positive steps towards the user (down), negative
  // away (up), with the shift flags held while it turns.
  scripted_machine& wheel(int steps, int shift = 0);
  // The host pointer leaves the window, or comes back into it.
  scripted_machine& leave_window();
  scripted_machine& enter_window();
  // The window gains the focus, as when the user comes back to it from
  // another program.
  scripted_machine& gain_focus();
  scripted_machine& key(int ascii, int shift = 0);
  scripted_machine& extended_key(int scan_code, int shift = 0);
  scripted_machine& type(const std::string& text);
  scripted_machine& wait_polls(int polls);
  // Lets ms of virtual time pass at once, as a user who waits does.
  scripted_machine& pass_ms(unsigned ms);
  // A request to stop from outside, as the signal makes it.
  scripted_machine& stop_from_outside(int signal_number);
  struct glyph_source;
  // Lets polls pass until find_text finds text on the screen; the run
  // stops with script_ended naming the text when it is not there within
  // `polls` polls, or when the program waits for a key without it. The
  // font must outlive the run.
  scripted_machine& wait_for_text(const glyph_source& font, std::string text, long polls = 5000);
  // Writes the screen (with the pointer) as <output folder>/<name>.png
  // when the program reaches this step.
  scripted_machine& snapshot(const std::string& name);
  // Runs a check of the test's own when the program reaches this step,
  // for looking at the screen while a modal loop runs.
  scripted_machine& call(std::function<void()> check);

  // A person presses a button or a key only once the screen has answered
  // what they did before. With settling, a press, wheel or key step waits
  // this many polls after the step before it was taken, so that the last
  // polls of a closing dialog do not take a click meant for what comes
  // next.
  // Off (0) by default, for tests that step the machine poll by poll.
  void set_settling_polls(long polls) { settling_polls_ = polls; }

  // The folder that stands for the program's installed files (none by
  // default).
  void set_installed_data_folder(const std::string& folder) { data_folder_ = folder; }
  std::string installed_data_folder() const override { return data_folder_; }
  // The folder that stands for the user's state folder (none by default,
  // so a test keeps nothing between runs unless it asks to).
  void set_state_folder(const std::string& folder) { state_folder_ = folder; }
  std::string state_folder() const override { return state_folder_; }
  // The folder that stands for the user's folder of locks (none by
  // default: the editor takes no lock).
  void set_lock_folder(const std::string& folder) { lock_folder_ = folder; }
  std::string lock_folder() const override { return lock_folder_; }

  // Whether the title shows, as in a window (the default), or not, as on
  // the whole screen.
  void set_shows_title(bool shown) { shows_title_ = shown; }
  bool shows_title() const override { return shows_title_; }

  // Whether the mouse driver answers its reset.
  void set_mouse_driver(bool present) { set_driver_present(present); }

  // Where failure pictures go and what they are called.
  void set_name(const std::string& name) { name_ = name; }
  void set_output_folder(const std::string& folder) { folder_ = folder; }

  std::size_t steps_left() const { return steps_.size() - next_step_; }
  const std::string& output() const { return stdout_; }
  void clear_output() { stdout_.clear(); }
  // What the program wrote to standard error.
  const std::string& errors() const { return stderr_; }
  void clear_errors() { stderr_.clear(); }

  // Writes the screen through the colour registers (and the pointer when
  // it is shown and with_pointer is set) as an RGB PNG.
  bool write_png(const std::string& path, bool with_pointer = false) const;

  // The colour index at (x, y).
  int pixel(int x, int y) const { return screen()[y * SCREEN_COLUMNS + x]; }

  // Finds text drawn in a font: every ink pixel of the string in one
  // colour and no pixel between them in that colour. Searches the
  // rectangle given (the whole screen by default), top to bottom, left
  // to right.
  struct glyph_source {
    virtual ~glyph_source() = default;
    virtual int height() const = 0;
    virtual int spacing() const = 0;
    // Width of the glyph for code, and its ink at (row, column).
    virtual int width(unsigned char code) const = 0;
    virtual bool ink(unsigned char code, int row, int column) const = 0;
  };
  std::optional<text_match> find_text(const glyph_source& font, const std::string& text, int left = 0,
                                      int top = 0, int right = SCREEN_COLUMNS,
                                      int bottom = SCREEN_ROWS) const;

 protected:
  void poll(poll_point where) override;
  void wait_for_key() override;
  bool text_kbhit() override { return false; }
  void wait_for_text_key() override { wait_for_key(); }
  void sleep(unsigned) override {}
  void emit_stdout(const std::string& text) override { stdout_ += text; }
  void emit_stderr(const std::string& text) override { stderr_ += text; }
  [[noreturn]] void end_program(int status) override;

 private:
  enum class step_kind { move, press, release, wheel, window, focus, key, extended_key, wait, snapshot, call, text };
  struct step {
    step_kind kind;
    int a;             // column, button, wheel steps, inside (1) or not, code or poll count
    int b;             // row or shift flags
    std::string name;  // of a snapshot, or the text waited for
    std::function<void()> check;
    std::string describe() const;
    const glyph_source* font = nullptr;  // of the text waited for
    long polls = 0;                      // bound of a wait for text
  };

  scripted_machine& add(step s);
  static bool waits_for_settling(step_kind kind);
  void apply(const step& s);
  bool taken(poll_point where);
  bool text_shown(const step& s);
  [[noreturn]] void fail(const std::string& why);

  std::vector<step> steps_;
  std::size_t next_step_ = 0;
  bool step_pending_ = false;  // steps_[next_step_ - 1] applied, not yet taken
  int polls_to_wait_ = 0;
  long text_polls_left_ = 0;
  // The screen as it was when the text waited for was last looked for: a
  // screen that has not changed since is not searched again.
  std::vector<std::uint8_t> searched_screen_;
  long polls_without_progress_ = 0;
  long polls_after_last_step_ = 0;
  long polls_since_taken_ = 0;
  long settling_polls_ = 0;
  std::string stdout_;
  std::string stderr_;
  std::string name_ = "scripted";
  std::string folder_ = ".";
  std::string data_folder_;
  std::string state_folder_;
  std::string lock_folder_;
  bool shows_title_ = true;
};

}  // namespace pc

#endif
