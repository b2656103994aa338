// The editor on this computer: an SDL window, the host's mouse and
// keyboard, and the current directory as the world folder.
#include "app/main.h"
#include "platform/sdl_machine.h"

int main() {
  pc::sdl_machine machine;
  pc::use_machine(&machine);
  return mapweave_main();
}
