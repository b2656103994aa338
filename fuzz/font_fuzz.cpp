// A font file, loaded through the font's own load; then every code 0..255
// measured and drawn, one at a time and as one string.
#include <string>

#include "fuzz/support.h"
#include "gui/font.h"
#include "screen/vga.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::session s("INPUT.FFF", data, size);
  font f;
  int loaded = -1;
  s.step([&] { loaded = f.load(s.path()); });
  if (loaded != NO_ERROR) return 0;
  s.step([&] {
    std::string all;
    for (int code = 0; code < 256; ++code) {
      const char c = static_cast<char>(code);
      f.getwidth(c);
      f.glyph(c);
      printchar(f, c, code % 16 * 20, code / 16 * 12, 15);
      if (code != 0) all += c;
    }
    f.getwidth(all.c_str());
    clrscreen();
    printstring(f, all.c_str(), 0, 0, 15);
  });
  return 0;
}
