// A palette file, loaded through the palette's own load; then put into
// the colour registers and written as a save writes it. A
// palette that loads must have a run inside the 256 registers: the
// registers wrap, so a run past them shows no memory fault of its own.
#include <cstdio>
#include <cstdlib>

#include "editors/pixel/paletteshow.h"
#include "fuzz/support.h"
#include "model/palette/hwv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::session s("INPUT.HWV", data, size);
  hueweave palette;
  int loaded = -1;
  s.step([&] { loaded = palette.load(s.path()).code; });
  if (loaded != NO_ERROR) return 0;
  const int first = palette.getfirst_color();
  const int count = palette.getnum_of_colors();
  if (first < 0 || count < 0 || first + count > PALETTE_REGISTERS) {
    std::fprintf(stderr, "fuzz: a palette of registers %d..%d loaded\n", first, first + count - 1);
    std::abort();
  }
  s.step([&] {
    showpalette(s.model().palette_shown, palette);
    std::FILE* file = std::tmpfile();
    if (file) {
      palette.writecontents(file);
      std::fclose(file);
    }
  });
  return 0;
}
