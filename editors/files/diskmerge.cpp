/*
 * Merges an open document with its file on disk, three ways: the base is read from the file bytes
 * the document keeps, and the other side is read afresh from the disk. The document's dynamic type
 * picks the merge function, and one template does the rest for the four kinds. The document is
 * replaced only when there are no conflicts and the merge keeps its shape; otherwise the conflicts
 * go back to the caller. Marking those conflicts is a separate call, through a marker installed
 * beforehand.
 */
#include "editors/files/diskmerge.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "model/merge/diff.h"
#include "model/merge/merge.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"
#include "platform/dosfs.h"

namespace {

using bytes = std::vector<unsigned char>;

// Sums areas, so rectangles of 3 x 2 and 1 x 1 count as 7 cells.
long cellsin(const differences& d) {
  long count = 0;
  for (const cell_rectangle& r : d.cells) count += static_cast<long>(r.width) * r.height;
  return count;
}

// How much the merge took from each side, in cells for a map and in the
// units the reports name for the other kinds.
std::string countwords(long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// What separates ours from the merge came from the file; what separates the base from ours is the
// user's. A cell both sides changed alike therefore counts as the user's only.
std::string saidof(const mapweave& base, const mapweave& ours, const mapweave& merged) {
  const long theirs = cellsin(diff_maps(ours, merged, nullptr, nullptr));
  const long mine = cellsin(diff_maps(base, ours, nullptr, nullptr));
  return "merged with the file on disk: " + countwords(theirs, "cell", "cells") + " from the file, " +
         std::to_string(mine) + " of yours";
}

// The same two comparisons as for maps, but counting the lines each diff reports.
template <class D>
std::string saidof(const D& base, const D& ours, const D& merged, differences (*diff)(const D&, const D&)) {
  const long theirs = static_cast<long>(diff(ours, merged).said.size());
  const long mine = static_cast<long>(diff(base, ours).said.size());
  return "merged with the file on disk: " + countwords(theirs, "change", "changes") + " from the file, " +
         std::to_string(mine) + " of yours";
}

std::string saidof(const tileweave& base, const tileweave& ours, const tileweave& merged) {
  return saidof(base, ours, merged, diff_tilesets);
}
std::string saidof(const hueweave& base, const hueweave& ours, const hueweave& merged) {
  return saidof(base, ours, merged, diff_palettes);
}
std::string saidof(const serial_table& base, const serial_table& ours, const serial_table& merged) {
  return saidof(base, ours, merged, diff_tables);
}

// A map's tile sets and palette are the session's documents, read when
// the map names them: a merge that names others would leave the editor
// showing the old ones, so it is the user's to decide too.
bool sameshape(const mapweave& a, const mapweave& b) {
  // The counts are compared before the serials, so std::equal runs only when both maps name
  // equally many sets.
  const mapweave_parts pa = a.getparts();
  const mapweave_parts pb = b.getparts();
  return a.getwidth() == b.getwidth() && a.getheight() == b.getheight() && pa.count == pb.count &&
         pa.palette == pb.palette && std::equal(pa.serials, pa.serials + pa.count, pb.serials);
}
bool sameshape(const tileweave& a, const tileweave& b) { return a.getnumofblocks() == b.getnumofblocks(); }
bool sameshape(const hueweave&, const hueweave&) { return true; }
bool sameshape(const serial_table&, const serial_table&) { return true; }

// Works on three scratch documents, so that every return before the last readbytes leaves ours as
// it was.
template <class D>
disk_merge mergekind(D& ours, merge_result (*merge)(const D&, const D&, const D&, D&)) {
  disk_merge result;
  const auto base = std::make_unique<D>();
  const auto theirs = std::make_unique<D>();
  const auto into = std::make_unique<D>();
  char path[MAX_PATH_LENGTH];
  const std::string host = dos::existing_host_path(ours.getdefault_path().getpath(path));
  if (base->readbytes(ours.getfilebytes()) != NO_ERROR || theirs->readhostfile(host) != NO_ERROR) return result;
  const merge_result merged = merge(*base, ours, *theirs, *into);
  if (!merged.ok()) return result;
  result.conflicts = static_cast<int>(merged.conflicts.size());
  result.conflicting = merged.conflicts;
  // A merge refused for its shape alone returns with zero conflicts, so callers must look at
  // merged and not just at the count.
  if (result.conflicts > 0 || !sameshape(ours, *into)) return result;
  bytes contents;
  if (into->writebytes(contents) != NO_ERROR) return result;
  // Worded before ours is overwritten: afterwards ours equals the merge, and the file's share
  // would come out as 0.
  result.said = saidof(*base, ours, *into);
  if (ours.readbytes(contents) != NO_ERROR) return result;
  ours.tookfilechange();
  // The merged contents are only in memory here, so the document still has to be saved.
  ours.markchanged();
  result.merged = true;
  return result;
}

disk_conflict_marker conflict_marker;

}  // namespace

void mark_disk_conflicts_with(disk_conflict_marker marker) { conflict_marker = std::move(marker); }

// Does nothing until a marker has been installed.
void mark_disk_conflicts(const io_file& document, const std::vector<merge_conflict>& conflicts) {
  if (conflict_marker) conflict_marker(document, conflicts);
}

// A document of any other kind gets an empty result and is left untouched.
disk_merge merge_with_disk(io_file& document) {
  if (auto* map = dynamic_cast<mapweave*>(&document)) return mergekind(*map, merge_maps);
  if (auto* set = dynamic_cast<tileweave*>(&document)) return mergekind(*set, merge_tilesets);
  if (auto* palette = dynamic_cast<hueweave*>(&document)) return mergekind(*palette, merge_palettes);
  if (auto* table = dynamic_cast<serial_table*>(&document)) return mergekind(*table, merge_tables);
  return {};
}
