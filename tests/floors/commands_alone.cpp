// The command line linked with the model and the platform alone: every
// object of it is linked, so that a call from a command into the toolkit,
// an editor or the window fails the build. Run, it is the program's
// command side without the editor.
#include <string>
#include <vector>

#include "app/cli.h"
#include "platform/headless.h"

int main(int argc, char** argv) {
  const command_line line = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (line.what != command_line::kind::command) return answer_without_world(line);
  pc::headless_machine machine;
  pc::use_machine(&machine);
  return run_command(line);
}
