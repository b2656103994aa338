// A palette file, loaded through the palette's own load; then put into
// the colour registers and taken back from them, as a save does.
#include "fuzz/support.h"
#include "palette/hwv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::session s("INPUT.HWV", data, size);
  hueweave palette;
  int loaded = -1;
  s.step([&] { loaded = palette.load(s.path()); });
  if (loaded != NO_ERROR) return 0;
  s.step([&] {
    palette.setpal();
    palette.getpal();
  });
  return 0;
}
