// The machine services the program is written against: video BIOS, VGA
// colour ports, mouse driver, keyboard BIOS, timer, standard output and
// process exit. Each forwards to the machine in use (machine.h).
#ifndef PLATFORM_PC_H
#define PLATFORM_PC_H

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace pc {

// Whether a machine is in use: between two runs (a test's) there is none.
inline bool machine_running() { return installed_machine != nullptr; }

// Video BIOS and screen memory.
inline int video_mode() { return current().video_mode(); }
inline void set_video_mode(int mode) { current().set_video_mode(mode); }
inline std::uint8_t* video_memory() { return current().screen(); }
inline void bios_set_register(int reg, int red, int green, int blue) {
  current().set_register(reg, red, green, blue);
}
inline void bios_get_register(int reg, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) {
  current().get_register(reg, red, green, blue);
}
void bios_set_registers(int first, int count, const std::uint8_t* rgb);
void bios_get_registers(int first, int count, std::uint8_t* rgb);

// I/O ports (only the VGA colour ports are wired).
inline void outp(int port, std::uint8_t value) { current().port_out(port, value); }
inline std::uint8_t inp(int port) { return current().port_in(port); }

// Mouse driver; columns are driver units (0..639 in mode 13h).
inline bool mouse_driver_reset() { return current().mouse_reset(); }
inline void mouse_driver_show() { current().mouse_show(); }
inline void mouse_driver_hide() { current().mouse_hide(); }
inline int mouse_driver_status(int& column, int& row) { return current().mouse_status(column, row); }
// With the wheel steps since the last status call (machine.h).
inline int mouse_driver_status(int& column, int& row, int& wheel_steps) {
  return current().mouse_status(column, row, wheel_steps);
}
inline bool mouse_pointer_in_window() { return current().pointer_in_window(); }
inline void mouse_driver_set_position(int column, int row) { current().mouse_set_position(column, row); }
inline void mouse_driver_set_shape(int hotspot_column, int hotspot_row, const int* masks) {
  current().mouse_set_shape(hotspot_column, hotspot_row, masks);
}

// Keyboard BIOS: kbhit, getch without echo (0 then the scan code for an
// extended key) and the shift flags of bioskey(2).
inline int kbhit() { return current().kbhit() ? 1 : 0; }
inline int getch() { return current().getch(); }
inline int shift_flags() { return current().shift_flags(); }

inline void delay(unsigned milliseconds) { current().delay(milliseconds); }
inline void print(const char* text) { current().write_stdout(text); }
inline void print_error(const char* text) { current().write_stderr(text); }
[[noreturn]] inline void exit(int status) { current().exit(status); }
[[noreturn]] inline void end_as_stopped() { current().end_as_stopped(); }

// The window's title, the timers' clock and alarm (machine.h).
inline void set_title(const std::string& text) { current().set_title(text); }
inline const std::string& title() { return current().title(); }
inline bool shows_title() { return current().shows_title(); }
inline std::uint64_t timer_ms() { return current().timer_ms(); }
inline void set_alarm(int slot, std::uint64_t at_ms, void (*handler)()) {
  current().set_alarm(slot, at_ms, handler);
}
// What runs at the next poll point after a request to stop from outside.
inline void set_stop_handler(void (*handler)()) { current().set_stop_handler(handler); }
// The program's alarm slots.
constexpr int ALARM_RECOVERY = 0;
constexpr int ALARM_TITLE = 1;

// Where the files installed with the program are (empty: nowhere).
inline std::string installed_data_folder() { return current().installed_data_folder(); }
// Where the program keeps its state between runs (empty: nowhere).
inline std::string state_folder() { return current().state_folder(); }
// Where the editor keeps the locks of the worlds it has open (empty: none).
inline std::string lock_folder() { return current().lock_folder(); }
// Whether the machine took a message box's text itself (machine.h).
inline bool machine_took_message(const char* title, const char* message) {
  return current().take_message(title, message);
}
// Names the file the messages that follow are about.
inline void message_subject(const std::string& subject) { current().set_message_subject(subject); }
inline void status_line(const std::string& text) { current().show_status_line(text); }

}  // namespace pc

#endif
