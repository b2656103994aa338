// Runs the real window with a test card on it and reports, one line each,
// what the program sees of the mouse ("mouse <x> <y> <buttons>", x in
// screen pixels), the wheel's steps ("wheel <steps>", positive towards the
// user), the pointer coming into and leaving the window ("inside 1",
// "inside 0") and every byte the keyboard gives ("key <code>"). Key w
// sets the pointer to driver column 101, row 60 (pixel 50, 60); key p
// reports the driver's position ("position <column> <row>"). Ends on q or
// Esc, back in text mode.
//
// "window_probe timers FOLDER" runs the window as the editor does, with
// the stop signals watched, under the title "Mapweave — PROBE.MWV *",
// and waits for a key that never comes. An alarm 300 ms ahead reports
// "alarm after <ms> ms while waiting for a key". A stop signal runs the
// stop handler: it reports "stopping", sets the title "Mapweave —
// stopping", waits for FOLDER/go, writes FOLDER/stopped and ends with
// status 0.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/keys.h"
#include "platform/pc.h"
#include "platform/sdl_machine.h"
#include "platform/stopsignals.h"

namespace {

// Default palette colours.
constexpr std::uint8_t RED = 4;
constexpr std::uint8_t GREEN = 2;
constexpr std::uint8_t BLUE = 1;
constexpr std::uint8_t YELLOW = 14;
constexpr std::uint8_t WHITE = 15;

void fill(std::uint8_t* screen, int left, int top, int width, int height, std::uint8_t colour) {
  for (int y = top; y < top + height; ++y)
    std::memset(screen + y * pc::SCREEN_COLUMNS + left, colour, static_cast<std::size_t>(width));
}

// Four quadrants, and a 24 x 20 white block in the red one that a 4:3
// picture shows square.
void draw_test_card(std::uint8_t* screen) {
  fill(screen, 0, 0, 160, 100, RED);
  fill(screen, 160, 0, 160, 100, GREEN);
  fill(screen, 0, 100, 160, 100, BLUE);
  fill(screen, 160, 100, 160, 100, YELLOW);
  fill(screen, 40, 40, 24, 20, WHITE);
}

void report(const char* format, int a, int b = 0, int c = 0) {
  char line[64];
  std::snprintf(line, sizeof line, format, a, b, c);
  pc::print(line);
}

struct mouse_reading {
  int x = -1;
  int y = -1;
  int buttons = -1;
  int wheel = 0;
  bool operator!=(const mouse_reading& other) const {
    return x != other.x || y != other.y || buttons != other.buttons;
  }
};

mouse_reading read_mouse() {
  int column = 0;
  int row = 0;
  mouse_reading reading;
  reading.buttons = pc::mouse_driver_status(column, row, reading.wheel);
  reading.x = column / 2;
  reading.y = row;
  return reading;
}

void report_position() {
  int column = 0;
  int row = 0;
  pc::mouse_driver_status(column, row);
  report("position %d %d\n", column, row);
}

// Reports the keys waiting and acts on w and p; returns whether one of
// them ends the run. The byte after a 0 is a scan code, no command.
bool report_keys(bool& after_zero) {
  while (pc::kbhit()) {
    const int code = pc::getch();
    report("key %d\n", code);
    const bool command = !after_zero;
    after_zero = command && code == 0;
    if (command && (code == 'q' || code == keys::ESC)) return true;
    if (command && code == 'w') pc::mouse_driver_set_position(101, 60);
    if (command && code == 'p') report_position();
  }
  return false;
}

constexpr unsigned ALARM_AHEAD_MS = 300;
// How long the stop handler waits for the test's go.
constexpr int GO_WAIT_MS = 20000;
constexpr unsigned GO_POLL_MS = 20;

std::string folder;
std::uint64_t alarm_set_at = 0;
bool waiting_for_key = false;

bool file_exists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file) std::fclose(file);
  return file != nullptr;
}

void report_alarm() {
  report(waiting_for_key ? "alarm after %d ms while waiting for a key\n" : "alarm after %d ms\n",
         static_cast<int>(pc::timer_ms() - alarm_set_at));
}

// The window stays on and answers while the test sends its second signal.
[[noreturn]] void stop() {
  pc::print("stopping\n");
  pc::set_title("Mapweave — stopping");
  for (int waited = 0; !file_exists(folder + "/go") && waited < GO_WAIT_MS; waited += GO_POLL_MS)
    pc::delay(GO_POLL_MS);
  if (std::FILE* marker = std::fopen((folder + "/stopped").c_str(), "wb")) std::fclose(marker);
  pc::set_video_mode(pc::MODE_TEXT);
  pc::print("stopped\n");
  pc::exit(0);
}

int run_timers() {
  pc::sdl_machine machine;
  const pc::stop_signal_watch stop_signals(machine);
  pc::use_machine(&machine);
  machine.set_stop_handler(stop);
  pc::set_title("Mapweave — PROBE.MWV *");
  pc::set_video_mode(pc::MODE_13H);
  draw_test_card(pc::video_memory());
  alarm_set_at = pc::timer_ms();
  pc::set_alarm(pc::ALARM_TITLE, alarm_set_at + ALARM_AHEAD_MS, report_alarm);
  pc::print("waiting for a key\n");
  waiting_for_key = true;
  report("key %d\n", pc::getch());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "timers") == 0) {
    folder = argv[2];
    return run_timers();
  }
  pc::sdl_machine machine;
  pc::use_machine(&machine);
  pc::mouse_driver_reset();
  pc::set_video_mode(pc::MODE_13H);
  draw_test_card(pc::video_memory());
  pc::mouse_driver_show();
  pc::print("ready\n");

  mouse_reading last;
  int inside = -1;
  bool after_zero = false;
  for (;;) {
    const mouse_reading now = read_mouse();
    if (now != last) report("mouse %d %d %d\n", now.x, now.y, now.buttons);
    if (now.wheel) report("wheel %d\n", now.wheel);
    if (pc::mouse_pointer_in_window() != (inside == 1)) {
      inside = pc::mouse_pointer_in_window() ? 1 : 0;
      report("inside %d\n", inside);
    }
    last = now;
    if (report_keys(after_zero)) break;
  }
  pc::set_video_mode(pc::MODE_TEXT);
  pc::print("done\n");
  return 0;
}
