// A map file, loaded through the map's own load; then what the map editor
// shows of it: its view at the top left and at the far corner, the
// overview and the pixel editor's view of the region at the last cell,
// all through small valid tile sets of different sizes.
#include <cstring>

#include "editors/map/mwvedit.h"
#include "editors/map/mwvmap.h"
#include "editors/pixel/zoomedit.h"
#include "fuzz/support.h"

namespace {

// Set t has 1 + 3t blocks, each one colour, so cells name blocks a set has
// and blocks it lacks.
void givetilesets(mapweave& m) {
  for (int t = 0; t < MAXTWVS; ++t) {
    if (m.tilesets[t].resizeblocks(1 + 3 * t) != NO_ERROR) continue;
    for (int b = 0; b < m.tilesets[t].getnumofblocks(); ++b)
      std::memset(m.tilesets[t].getblocks()[b].bitmap, 64 + 8 * t + b, TWVBITMAPSIZE);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::session s("INPUT.MWV", data, size);
  mapweave m;
  int loaded = -1;
  s.step([&] { loaded = m.load(s.path()).code; });
  if (loaded != NO_ERROR) return 0;
  givetilesets(m);
  s.step([&] {
    mapweave_editor editor(s.model());
    editor.setmwvdata(&m);
    editor.runcommand(mapweave_command::nothing);
    editor.showscreen();
    editor.writescreen(m.getwidth() - MWVSCREENWIDTH / 2, m.getheight() - MWVSCREENHEIGHT / 2);
  });
  s.step([&] {
    mapweave_map overview;
    overview.setmwv(&m);
    overview.settwv(&m.tilesets[0]);
    overview.show();
  });
  s.step([&] {
    zoomeditor zoom(s.model());
    zoom.settileweave(&m.tilesets[0]);
    zoom.setmapweave(&m);
    zoom.setmwvposx(m.getwidth() - 1);
    zoom.setmwvposy(m.getheight() - 1);
    zoom.updatezoom();
  });
  return 0;
}
