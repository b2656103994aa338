// Links every object of the model with the platform and nothing else, so
// that a call from a document, a format, the history, the check, the
// export or the import into the toolkit, an editor or the window fails
// the build. Run, it makes a map and a tile set with no dialog.
#include "model/map/mwv.h"
#include "model/tileset/twv.h"

int main() {
  tileweave tiles;
  if (!tiles.create(40).ok() || tiles.getnumofblocks() != 40) return 1;
  mapweave map;
  if (!map.create().ok()) return 1;
  return 0;
}
