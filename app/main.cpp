#include "app/main.h"

#include "files/errors.h"
#include "gui/font.h"
#include "platform/pc.h"
#include "screen/mouse.h"
#include "screen/vga.h"

// The program's global objects, defined here in the order they must be
// constructed.
font basefont;

int mapweave_main() {
  if (basefont.load("basefont.fff") != NO_ERROR) {
    pc::print("Unable to load font file");
    return 0;
  }
  initvga();
  initmouse();

  hidemouse();
  closevga();
  return 0;
}
