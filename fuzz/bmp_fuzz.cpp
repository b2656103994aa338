// A BMP file, loaded through the picture's own load; then shown, and
// imported as a block (the copy a tile set's import makes), as a palette
// and as a font's glyph strip.
#include <cstring>

#include "editors/files/bmpview.h"
#include "editors/files/fontimport.h"
#include "editors/pixel/paletteimport.h"
#include "editors/pixel/paletteshow.h"
#include "editors/tileset/blockdraw.h"
#include "fuzz/support.h"
#include "gui/font.h"
#include "model/files/bmp.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::session s("INPUT.BMP", data, size);
  bmp picture;
  int loaded = -1;
  s.step([&] { loaded = picture.load(s.path()).code; });
  if (loaded != NO_ERROR) return 0;
  s.step([&] { display_bmp(picture, 0, 0); });
  s.step([&] {
    tileweave set;
    if (set.resizeblocks(1) != NO_ERROR || !picture.getbitmap()) return;
    if (picture.getwidth() != TWVBLOCKWIDTH || picture.getheight() != TWVBLOCKHEIGHT) return;
    std::memcpy(set.getblocks()[0].bitmap, picture.getbitmap(), TWVBITMAPSIZE);
    write_tileweaveblock(&set, 0, 0, 0);
  });
  s.step([&] {
    hueweave palette;
    if (importbmp(palette, s.path(), 0, PALETTE_REGISTERS) == NO_ERROR)
      showpalette(s.model().palette_shown, palette);
  });
  s.step([&] {
    font glyphs;
    importbmp(glyphs, s.path());
  });
  return 0;
}
