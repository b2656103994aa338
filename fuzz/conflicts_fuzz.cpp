// A conflict file beside a map and beside a tile set, read as the editor
// reads it when it opens them; then every conflict it holds resolved both
// ways on a document of that kind, and the next conflict looked for from
// each corner.
#include "fuzz/support.h"
#include "model/merge/open_conflicts.h"

namespace {

void resolve_map(fuzzing::session& s, open_conflicts& open) {
  mapweave map;
  int x = 0;
  int y = 0;
  open.nextcell(map.getwidth() - 1, map.getheight() - 1, x, y);
  open.resolvecells(map, s.model().history, conflict_side::theirs, 0, 0, map.getwidth(), map.getheight());
  open.resolveall(map, s.model().history, conflict_side::ours);
  s.model().history.undo(history_reach::anywhere);
  s.model().history.undo(history_reach::anywhere);
  s.model().history.clear();  // its steps name the map, which goes now
}

void resolve_tileset(fuzzing::session& s, open_conflicts& open) {
  tileweave set;
  open.nextblock(set.getnumofblocks() - 1);
  for (int b = 0; b < set.getnumofblocks(); ++b)
    open.resolveblock(set, s.model().history, conflict_side::theirs, b);
  open.resolveall(set, s.model().history, conflict_side::theirs);
  s.model().history.undo(history_reach::anywhere);
  s.model().history.clear();  // its steps name the set, which goes now
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::session s("WORLD.MWV.conflicts", data, size);
  static bool documented = false;  // the conflict file is read only beside its document
  if (!documented) s.step([] { documented = mapweave().save("WORLD.MWV").ok(); });
  for (document_kind kind : {document_kind::map, document_kind::tileset}) {
    open_conflicts open;
    std::string why;
    int read = -1;
    s.step([&] { read = open.read("WORLD.MWV", kind, why); });
    if (read != NO_ERROR) continue;
    s.step([&] {
      if (kind == document_kind::map)
        resolve_map(s, open);
      else
        resolve_tileset(s, open);
    });
  }
  return 0;
}
