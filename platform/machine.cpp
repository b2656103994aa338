/*
 * Holds the machine state that all implementations share and calls virtual hooks for what differs
 * between them. Input calls and delay first run service(), which takes a stop request and due
 * alarms, then poll(), where an implementation can feed in keys and mouse state, and only then
 * answer from the stored state. Handlers therefore run on the thread that polls, at those points,
 * and not in the middle of other work. A request to stop only sets atomics and wakes the machine.
 */
#include "platform/machine.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pc {

namespace {

constexpr int PORT_PEL_MASK = 0x3C6;
constexpr int PORT_DAC_READ_INDEX = 0x3C7;
constexpr int PORT_DAC_WRITE_INDEX = 0x3C8;
constexpr int PORT_DAC_DATA = 0x3C9;
constexpr int COMPONENT_MASK = 63;
// The driver counts the wheel in a signed byte.
constexpr int WHEEL_COUNT_LIMIT = 127;

}  // namespace

machine::machine() {
  // These three arrays have no initialisers in the class, so they must be filled here before
  // anything reads them.
  std::memset(screen_, 0, sizeof screen_);
  std::memcpy(dac_, default_vga_palette(), sizeof dac_);
  std::memcpy(cursor_masks_, DEFAULT_POINTER_MASKS, sizeof cursor_masks_);
}

void machine::set_video_mode(int mode) {
  mode_ = mode;
  ++mode_changes_;
  // Only mode 13h resets the picture, colours and mask; a switch to any other mode leaves them as
  // they were. The hook comes last so that it sees the finished state.
  if (mode == MODE_13H) {
    std::memset(screen_, 0, sizeof screen_);
    std::memcpy(dac_, default_vga_palette(), sizeof dac_);
    pel_mask_ = 0xFF;
  }
  mode_changed();
}

void machine::set_register(int reg, int red, int green, int blue) {
  // Three bytes per register, with the number wrapped to 0..255: register 5 starts at byte 15, and
  // 256 means register 0. Components wrap too, 64 becoming 0, rather than being clamped.
  std::uint8_t* entry = dac_ + 3 * (reg & 0xFF);
  entry[0] = static_cast<std::uint8_t>(red & COMPONENT_MASK);
  entry[1] = static_cast<std::uint8_t>(green & COMPONENT_MASK);
  entry[2] = static_cast<std::uint8_t>(blue & COMPONENT_MASK);
}

void machine::get_register(int reg, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const {
  const std::uint8_t* entry = dac_ + 3 * (reg & 0xFF);
  red = entry[0];
  green = entry[1];
  blue = entry[2];
}

void machine::port_out(int port, std::uint8_t value) {
  switch (port) {
    case PORT_PEL_MASK: pel_mask_ = value; break;
    case PORT_DAC_WRITE_INDEX:
      dac_write_index_ = value;
      dac_write_component_ = 0;
      break;
    case PORT_DAC_READ_INDEX:
      dac_read_index_ = value;
      dac_read_component_ = 0;
      break;
    case PORT_DAC_DATA:
      // Components wait in the latch until the third arrives, so a half-written colour never
      // reaches the table. The index then moves on by itself, from 255 back to 0, which lets a
      // caller stream many registers after one index write.
      dac_write_latch_[dac_write_component_++] = value;
      if (dac_write_component_ == 3) {
        set_register(dac_write_index_, dac_write_latch_[0], dac_write_latch_[1], dac_write_latch_[2]);
        dac_write_index_ = (dac_write_index_ + 1) & 0xFF;
        dac_write_component_ = 0;
      }
      break;
    default: break;
  }
}

std::uint8_t machine::port_in(int port) {
  switch (port) {
    case PORT_PEL_MASK: return pel_mask_;
    case PORT_DAC_WRITE_INDEX: return static_cast<std::uint8_t>(dac_write_index_);
    case PORT_DAC_DATA: {
      // The index stays within 0..255 and the component within 0..2, so the highest byte read is 3
      // * 255 + 2 = 767, the last of the table. Reading keeps its own index and component, apart
      // from those for writing.
      std::uint8_t value = dac_[3 * dac_read_index_ + dac_read_component_++];
      if (dac_read_component_ == 3) {
        dac_read_index_ = (dac_read_index_ + 1) & 0xFF;
        dac_read_component_ = 0;
      }
      return value;
    }
    default: return 0;
  }
}

bool machine::mouse_reset() {
  if (!driver_present_) return false;
  // The pointer starts hidden: one mouse_show() brings the level to 0, where it is visible.
  cursor_level_ = -1;
  wheel_steps_ = 0;
  mouse_column_ = MOUSE_COLUMNS / 2;
  mouse_row_ = SCREEN_ROWS / 2;
  std::memcpy(cursor_masks_, DEFAULT_POINTER_MASKS, sizeof cursor_masks_);
  cursor_hotspot_[0] = 0;
  cursor_hotspot_[1] = 0;
  pointer_moved_by_program();
  return true;
}

void machine::mouse_show() {
  ++show_calls_;
  // The level never rises above 0, so surplus shows are not saved up, while hides nest: two hides
  // from 0 give -2 and need two shows to undo.
  if (cursor_level_ < 0) ++cursor_level_;
}

void machine::mouse_hide() {
  ++hide_calls_;
  --cursor_level_;
}

int machine::mouse_status(int& column, int& row) {
  service();
  poll(poll_point::mouse);
  column = mouse_column_;
  row = mouse_row_;
  return buttons_;
}

int machine::mouse_status(int& column, int& row, int& wheel_steps) {
  // Polling comes first, so steps that arrive during this very call are counted before the total
  // is cleared.
  const int pressed = mouse_status(column, row);
  wheel_steps = wheel_steps_;
  wheel_steps_ = 0;
  return pressed;
}

void machine::add_wheel_steps(int steps) {
  // Turning further at the limit is lost: 120 steps and 10 more leave 127.
  wheel_steps_ = std::clamp(wheel_steps_ + steps, -WHEEL_COUNT_LIMIT, WHEEL_COUNT_LIMIT);
}

void machine::mouse_set_position(int column, int row) {
  set_pointer(column, row);
  pointer_moved_by_program();
}

void machine::mouse_set_shape(int hotspot_column, int hotspot_row, const int* masks) {
  cursor_hotspot_[0] = hotspot_column;
  cursor_hotspot_[1] = hotspot_row;
  for (int i = 0; i < 32; ++i) cursor_masks_[i] = masks[i] & 0xFFFF;
}

void machine::set_pointer(int column, int row) {
  mouse_column_ = std::clamp(column, 0, MOUSE_COLUMNS - 1);
  mouse_row_ = std::clamp(row, 0, SCREEN_ROWS - 1);
}

bool machine::kbhit() {
  service();
  poll(poll_point::kbhit);
  // Bytes already buffered answer first; the terminal is asked only in text mode.
  if (!keys_.empty()) return true;
  return mode_ == MODE_TEXT && text_kbhit();
}

int machine::getch() {
  service();
  poll(poll_point::getch);
  // Checked again after every wait, because front() on an empty queue is undefined.
  while (keys_.empty()) {
    if (mode_ == MODE_TEXT)
      wait_for_text_key();
    else
      wait_for_key();
  }
  // One byte per call: an extended key takes two, first the 0 and then its scan code, which stays
  // buffered in between.
  int code = keys_.front();
  keys_.pop_front();
  return code;
}

void machine::push_ascii(int code) { keys_.push_back(static_cast<std::uint8_t>(code)); }

void machine::push_extended(int scan_code) {
  keys_.push_back(0);
  keys_.push_back(static_cast<std::uint8_t>(scan_code));
}

void machine::delay(unsigned milliseconds) {
  // The clock moves before service(), so where timers run on this clock, alarms falling due within
  // the delay run now, ahead of the sleep.
  advance_clock(milliseconds);
  service();
  poll(poll_point::delay);
  sleep(milliseconds);
}

void machine::write_stdout(const char* text) { emit_stdout(text); }

void machine::emit_stderr(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

bool machine::take_message(const char*, const char*) { return false; }

void machine::set_message_subject(const std::string&) {}

void machine::show_status_line(const std::string&) {}

void machine::exit(int status) {
  end_program(status);
  std::abort();  // an implementation that returned from ending the program
}

void machine::end_as_stopped() {
  const int signal_number = stop_signal_.load();
  if (signal_number == 0) exit(0);
  end_program_by_signal(signal_number);
  std::abort();
}

void machine::end_program_by_signal(int signal_number) {
  // The status follows the shell's convention: signal 15 gives 143.
  end_program(128 + signal_number);
  std::abort();
}

// Output buffered in the process is written first, as exit would.
void machine::end_by_signal(int signal_number) {
  std::fflush(nullptr);
  std::signal(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  // A blocked signal would stay pending and raise() would return without ending the process.
  pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
  std::raise(signal_number);
  std::_Exit(128 + signal_number);
}

}  // namespace pc

#include "platform/pc.h"

namespace pc {

void bios_set_registers(int first, int count, const std::uint8_t* rgb) {
  for (int i = 0; i < count; ++i)
    current().set_register(first + i, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
}

void bios_get_registers(int first, int count, std::uint8_t* rgb) {
  for (int i = 0; i < count; ++i)
    current().get_register(first + i, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
}

void machine::set_title(const std::string& text) {
  if (text == title_) return;
  title_ = text;
  title_changed();
}

void machine::request_stop(int signal_number) {
  // The exchange lets just one caller through, even when several threads ask at once; later
  // requests change nothing.
  if (stop_requested_.exchange(true)) return;
  stop_signal_.store(signal_number);
  wake();
}

void machine::set_alarm(int slot, std::uint64_t at_ms, void (*handler)()) {
  if (slot < 0 || slot >= ALARM_SLOTS) return;
  alarms_[slot] = {at_ms, handler};
}

long machine::ms_until_alarm() const {
  // Alarms wait for a running handler to return; a machine that woke for
  // them meanwhile would only spin.
  if (servicing_) return -1;
  const std::uint64_t now = timer_ms();
  long earliest = -1;
  for (const alarm_slot& a : alarms_) {
    if (a.at == 0) continue;
    // Comparing first keeps the unsigned subtraction from wrapping for an overdue alarm. At time
    // 1000, an alarm at 1250 gives 250 and one at 900 gives 0.
    const long due = a.at <= now ? 0 : static_cast<long>(a.at - now);
    if (earliest < 0 || due < earliest) earliest = due;
  }
  return earliest;
}

machine::alarm_slot* machine::earliest_due_alarm() {
  const std::uint64_t now = timer_ms();
  alarm_slot* earliest = nullptr;
  for (alarm_slot& a : alarms_)
    if (a.at != 0 && a.at <= now && (!earliest || a.at < earliest->at)) earliest = &a;
  // Points into alarms_ itself, so that service() can clear the slot; null when nothing is due. Of
  // two alarms with equal times, the lower slot goes first.
  return earliest;
}

// A handler may end the program, which on a scripted machine leaves
// through here: the machine is not left servicing for the next run.
void machine::service() {
  // A handler that polls comes back in here; returning at once keeps handlers from nesting. The
  // guard's destructor resets the flag even when a handler leaves by an exception.
  if (servicing_) return;
  struct servicing {
    explicit servicing(bool& flag) : on(flag) { on = true; }
    ~servicing() { on = false; }
    bool& on;
  } guard(servicing_);
  void (*stop_handler)() = stop_handler_.load();
  // A request made before a handler is set stays pending until there is one, and stop_taken_ then
  // limits it to a single run.
  if (stop_requested_.load() && !stop_taken_ && stop_handler) {
    stop_taken_ = true;
    stop_handler();
  }
  // The slot is free before its handler runs, so the handler may set it
  // again.
  while (alarm_slot* due = earliest_due_alarm()) {
    // The search starts afresh each round with the current time, so an alarm that a handler sets
    // for a moment already reached runs in this same pass.
    void (*handler)() = due->handler;
    due->at = 0;
    if (handler) handler();
  }
}

}  // namespace pc
