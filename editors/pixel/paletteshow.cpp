/*
 * Loads a palette's run into the colour registers, then hands the palette a display through which
 * its later colour changes reach them.
 */
#include "editors/pixel/paletteshow.h"

#include "screen/vga.h"

namespace {

class register_display : public hueweave::display {
 public:
  void showcolor(int reg, rgbcolor color) override {
    setpalreg(static_cast<char>(color.red), static_cast<char>(color.green), static_cast<char>(color.blue),
              reg);
  }
};

// Static, because the palette goes on using it after showpalette returns.
register_display registers_of_the_screen;

}  // namespace

void showpalette(palette_screen& screen, hueweave& palette) {
  const rgbcolor* run = palette.getcolors();
  if (!run) return palette.takeshown(nullptr, screen, nullptr);
  unsigned char registers[3 * PALETTE_REGISTERS];
  for (int k = 0; k < palette.getnum_of_colors(); ++k) {
    registers[3 * k] = run[k].red;
    registers[3 * k + 1] = run[k].green;
    registers[3 * k + 2] = run[k].blue;
  }
  setpalette(palette.getfirst_color(), palette.getnum_of_colors(), registers);
  // Until here the buffer held the run packed from index 0; now it takes all the registers, each
  // at its own number.
  storepalette(0, PALETTE_REGISTERS, registers);
  palette.takeshown(registers, screen, &registers_of_the_screen);
}
