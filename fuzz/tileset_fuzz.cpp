// A tile set file, loaded through the set's own load; then the tile set
// editor's screen on it.
#include "editors/tileset/twvedit.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::session s("INPUT.TWV", data, size);
  tileweave set;
  int loaded = -1;
  s.step([&] { loaded = set.load(s.path()).code; });
  if (loaded != NO_ERROR) return 0;
  s.step([&] {
    tileweave_editor editor(s.model());
    editor.set_tileweave(&set);
    editor.showscreen();
  });
  return 0;
}
