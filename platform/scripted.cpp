#include "platform/scripted.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/frame.h"
#include "platform/png_writer.h"

namespace pc {

namespace {

// A program that polls this often without taking the step in front of it
// is not going to take it.
constexpr long POLLS_BEFORE_GIVING_UP = 200000;
constexpr long POLLS_AFTER_LAST_STEP = 1000;

}  // namespace

bool scripted_machine::waits_for_settling(step_kind kind) {
  return kind == step_kind::press || kind == step_kind::wheel || kind == step_kind::key ||
         kind == step_kind::extended_key;
}

namespace {

std::string default_output_folder() {
  const char* folder = std::getenv("MAPWEAVE_TEST_OUTPUT");
  return folder && *folder ? folder : ".";
}

}  // namespace

program_exit::program_exit(int exit_status)
    : std::runtime_error("the program ended with status " + std::to_string(exit_status)),
      status(exit_status) {}

scripted_machine::scripted_machine() : folder_(default_output_folder()) {}

std::string scripted_machine::step::describe() const {
  switch (kind) {
    case step_kind::move: return "move to (" + std::to_string(a / 2) + ", " + std::to_string(b) + ")";
    case step_kind::press: return std::string("press ") + (a == 1 ? "left" : "right");
    case step_kind::release: return std::string("release ") + (a == 1 ? "left" : "right");
    case step_kind::wheel: return "wheel " + std::to_string(a);
    case step_kind::window: return a ? "pointer into the window" : "pointer out of the window";
    case step_kind::focus: return "the window gains the focus";
    case step_kind::key:
      return "key " + std::to_string(a) + (a > 32 && a < 127 ? " '" + std::string(1, char(a)) + "'" : "");
    case step_kind::extended_key: return "extended key " + std::to_string(a);
    case step_kind::wait: return "wait " + std::to_string(a) + " polls";
    case step_kind::snapshot: return "snapshot " + name;
    case step_kind::call: return "check";
    case step_kind::text: return "wait for the text \"" + name + "\"";
  }
  return "?";
}

scripted_machine& scripted_machine::add(step s) {
  steps_.push_back(s);
  return *this;
}

scripted_machine& scripted_machine::move(int x, int y) { return add({step_kind::move, 2 * x, y, {}, {}}); }

scripted_machine& scripted_machine::move_raw(int column, int row) {
  return add({step_kind::move, column, row, {}, {}});
}

scripted_machine& scripted_machine::press(mouse_button b) {
  return add({step_kind::press, static_cast<int>(b), 0, {}, {}});
}

scripted_machine& scripted_machine::release(mouse_button b) {
  return add({step_kind::release, static_cast<int>(b), 0, {}, {}});
}

scripted_machine& scripted_machine::click(int x, int y, mouse_button b) {
  return move(x, y).press(b).release(b);
}

scripted_machine& scripted_machine::wheel(int steps, int shift) {
  return add({step_kind::wheel, steps, shift, {}, {}});
}

scripted_machine& scripted_machine::leave_window() { return add({step_kind::window, 0, 0, {}, {}}); }

scripted_machine& scripted_machine::enter_window() { return add({step_kind::window, 1, 0, {}, {}}); }

scripted_machine& scripted_machine::gain_focus() { return add({step_kind::focus, 0, 0, {}, {}}); }

scripted_machine& scripted_machine::key(int ascii, int shift) {
  return add({step_kind::key, ascii & 0xFF, shift, {}, {}});
}

scripted_machine& scripted_machine::extended_key(int scan_code, int shift) {
  return add({step_kind::extended_key, scan_code & 0xFF, shift, {}, {}});
}

scripted_machine& scripted_machine::type(const std::string& text) {
  for (unsigned char c : text) key(c);
  return *this;
}

scripted_machine& scripted_machine::wait_polls(int polls) { return add({step_kind::wait, polls, 0, {}, {}}); }

scripted_machine& scripted_machine::pass_ms(unsigned ms) {
  return call([this, ms] { advance_clock(ms); });
}

scripted_machine& scripted_machine::stop_from_outside(int signal_number) {
  return call([this, signal_number] { request_stop(signal_number); });
}

scripted_machine& scripted_machine::wait_for_text(const glyph_source& font, std::string text, long polls) {
  step s{step_kind::text, 0, 0, std::move(text), {}};
  s.font = &font;
  s.polls = polls;
  return add(std::move(s));
}

scripted_machine& scripted_machine::snapshot(const std::string& name) {
  return add({step_kind::snapshot, 0, 0, name, {}});
}

scripted_machine& scripted_machine::call(std::function<void()> check) {
  return add({step_kind::call, 0, 0, {}, std::move(check)});
}

void scripted_machine::apply(const step& s) {
  const bool shifts =
      s.kind == step_kind::key || s.kind == step_kind::extended_key || s.kind == step_kind::wheel;
  // A shift key is held for the key or wheel turn it goes with, not beyond.
  set_shift_flags(shifts ? s.b : 0);
  switch (s.kind) {
    case step_kind::move: set_pointer(s.a, s.b); break;
    case step_kind::press: set_buttons(buttons() | s.a); break;
    case step_kind::release: set_buttons(buttons() & ~s.a); break;
    case step_kind::wheel: add_wheel_steps(s.a); break;
    case step_kind::window: set_pointer_in_window(s.a != 0); break;
    case step_kind::focus: focus_gained(); break;
    case step_kind::key: push_ascii(s.a); break;
    case step_kind::extended_key: push_extended(s.a); break;
    case step_kind::wait: polls_to_wait_ = s.a; break;
    case step_kind::snapshot: write_png(folder_ + "/" + s.name + ".png", true); break;
    case step_kind::call: {
      // The check may add steps, which can move the one running it.
      const std::function<void()> check = s.check;
      check();
      break;
    }
    case step_kind::text:
      text_polls_left_ = s.polls;
      searched_screen_.clear();
      break;
  }
}

// Whether the text a step waits for is on the screen. Searching is slow
// and a program waiting in a dialog redraws nothing, so an unchanged
// screen is not searched again.
bool scripted_machine::text_shown(const step& s) {
  if (!searched_screen_.empty() && std::equal(searched_screen_.begin(), searched_screen_.end(), screen()))
    return false;
  if (find_text(*s.font, s.name)) return true;
  searched_screen_.assign(screen(), screen() + SCREEN_BYTES);
  return false;
}

// Whether the step applied last has been taken by the program.
bool scripted_machine::taken(poll_point where) {
  switch (steps_[next_step_ - 1].kind) {
    case step_kind::move:
    case step_kind::press:
    case step_kind::release:
    case step_kind::wheel:
    case step_kind::window:
    case step_kind::focus: return where == poll_point::mouse;
    case step_kind::key:
    case step_kind::extended_key: return !key_waiting();
    case step_kind::wait: return polls_to_wait_-- <= 0;
    case step_kind::snapshot:
    case step_kind::call: return true;
    case step_kind::text:
      if (text_shown(steps_[next_step_ - 1])) return true;
      if (--text_polls_left_ < 0)
        fail("the text did not appear within " + std::to_string(steps_[next_step_ - 1].polls) + " polls");
      return false;
  }
  return true;
}

void scripted_machine::poll(poll_point where) {
  ++polls_since_taken_;
  if (step_pending_ && taken(where)) {
    // The program has just seen this step; the next one waits for the
    // next poll, or a press and its release could pass unseen.
    step_pending_ = false;
    polls_since_taken_ = 0;
    return;
  }
  if (step_pending_) {
    if (++polls_without_progress_ > POLLS_BEFORE_GIVING_UP) fail("the program stopped taking input");
    return;
  }
  if (next_step_ == steps_.size()) {
    // A program needs a few polls to see the end of the last step (the
    // release after a click, say); one that goes on polling wants more.
    if (where != poll_point::delay && ++polls_after_last_step_ > POLLS_AFTER_LAST_STEP)
      fail("the program asked for input after the last step");
    return;
  }
  polls_after_last_step_ = 0;
  // A person presses a button or a key only once the screen has answered
  // the last thing they did; a press that came at once would be taken by
  // the last polls of a dialog that is closing.
  if (waits_for_settling(steps_[next_step_].kind) && polls_since_taken_ < settling_polls_) return;
  apply(steps_[next_step_++]);
  step_pending_ = true;
  polls_without_progress_ = 0;
  if (taken(where)) {
    step_pending_ = false;
    polls_since_taken_ = 0;
  }
}

// The program waits for a key and reads nothing else meanwhile, so steps
// of the pointer happen unseen, as they would for a real user. Alarms and
// a stop run while it waits, as on the real machine.
void scripted_machine::wait_for_key() {
  while (!key_waiting()) {
    service();
    if (step_pending_ && steps_[next_step_ - 1].kind == step_kind::text) {
      // Nothing is drawn while the program waits for the key.
      if (!text_shown(steps_[next_step_ - 1])) fail("the program waits for a key and the text is not shown");
      step_pending_ = false;
    }
    if (step_pending_ && steps_[next_step_ - 1].kind != step_kind::wait) step_pending_ = false;
    if (step_pending_ && taken(poll_point::getch)) step_pending_ = false;
    if (step_pending_) continue;
    if (next_step_ == steps_.size()) fail("the program waits for a key after the last step");
    apply(steps_[next_step_++]);
    step_pending_ = true;
  }
}

void scripted_machine::end_program(int status) { throw program_exit(status); }

void scripted_machine::fail(const std::string& why) {
  std::string where = next_step_ == 0
                          ? "before the first step"
                          : "last step reached: #" + std::to_string(next_step_) + " of " +
                                std::to_string(steps_.size()) + ", " + steps_[next_step_ - 1].describe();
  const std::string picture = folder_ + "/" + name_ + ".png";
  const bool written = write_png(picture, true);
  throw script_ended(why + " (" + where + ")" +
                     (written ? "; screen written to " + picture : "; the screen could not be written"));
}

bool scripted_machine::write_png(const std::string& path, bool with_pointer) const {
  std::vector<std::uint32_t> argb(SCREEN_BYTES);
  frame_to_argb(screen(), registers(), pixel_mask(), argb.data());
  if (with_pointer && pointer_visible())
    overlay_pointer(argb.data(), pointer_column() / 2, pointer_row(), cursor_hotspot_column(),
                    cursor_hotspot_row(), cursor_masks());
  return write_png_argb(path, SCREEN_COLUMNS, SCREEN_ROWS, argb.data());
}

namespace {

// The pixels of a string laid out from (0, 0): which are ink and which
// lie between the ink.
struct text_layout {
  int width = 0;
  int height = 0;
  std::vector<int> ink;    // offsets y * 320 + x
  std::vector<int> blank;  // the other pixels of the glyph cells
};

text_layout lay_out(const scripted_machine::glyph_source& font, const std::string& text) {
  text_layout layout;
  layout.height = font.height();
  int x = 0;
  for (unsigned char code : text) {
    const int width = font.width(code);
    for (int row = 0; row < layout.height; ++row)
      for (int column = 0; column < width; ++column)
        (font.ink(code, row, column) ? layout.ink : layout.blank)
            .push_back(row * SCREEN_COLUMNS + x + column);
    x += width + font.spacing();
  }
  layout.width = x - font.spacing();
  return layout;
}

}  // namespace

std::optional<text_match> scripted_machine::find_text(const glyph_source& font, const std::string& text,
                                                      int left, int top, int right, int bottom) const {
  const text_layout layout = lay_out(font, text);
  if (layout.ink.empty()) return std::nullopt;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, SCREEN_COLUMNS);
  bottom = std::min(bottom, SCREEN_ROWS);
  const std::uint8_t* s = screen();
  for (int y = top; y + layout.height <= bottom; ++y) {
    for (int x = left; x + layout.width <= right; ++x) {
      const int origin = y * SCREEN_COLUMNS + x;
      const std::uint8_t colour = s[origin + layout.ink[0]];
      bool match = true;
      for (int offset : layout.ink)
        if (s[origin + offset] != colour) {
          match = false;
          break;
        }
      for (std::size_t i = 0; match && i < layout.blank.size(); ++i)
        if (s[origin + layout.blank[i]] == colour) match = false;
      if (match) return text_match{x, y, colour};
    }
  }
  return std::nullopt;
}

}  // namespace pc
