// The program on this computer. With a command it runs on a machine
// without a screen and reports on the terminal; without one it is the
// editor in an SDL window, on the world folder given or the current one.
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/main.h"
#include "platform/display.h"
#include "platform/dosfs.h"
#include "platform/headless.h"
#include "platform/hostfiles.h"
#include "platform/installed.h"
#include "platform/stopsignals.h"
#include "platform/window_module.h"

namespace {

// Nothing is opened before the world folder and the display are known to
// be there, so a wrong start costs no window and no wait. A window module
// that cannot be loaded ends the start as a missing display does.
int run_editor(const command_line& line) {
  if (!pc::is_directory(line.world)) {
    std::fprintf(stderr, "mapweave: %s: no such world folder\n", line.world.c_str());
    return EXIT_USAGE;
  }
  const std::string no_display = pc::missing_display();
  if (!no_display.empty()) {
    std::fprintf(stderr, "mapweave: %s\n", no_display.c_str());
    return EXIT_USAGE;
  }
  dos::mount(line.world);
  const pc::window_machine window(pc::window_module_of(pc::running_program()), line.fullscreen);
  if (!window.get()) {
    std::fprintf(stderr, "mapweave: cannot load the window: %s\n", window.error().c_str());
    return EXIT_USAGE;
  }
  pc::machine& machine = *window.get();
  // Before SDL starts a thread: a signal to end becomes the machine's stop
  // request, which the program answers at its next poll point.
  const pc::stop_signal_watch stop_signals(machine);
  pc::use_machine(&machine);
  return mapweave_main();
}

}  // namespace

int main(int argc, char** argv) {
  const command_line line = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (line.what == command_line::kind::editor) return run_editor(line);
  if (line.what != command_line::kind::command) return answer_without_world(line);
  pc::headless_machine machine;
  pc::use_machine(&machine);
  return run_command(line);
}
