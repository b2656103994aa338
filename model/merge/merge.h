// Three-way merges of every kind of document: given the version two people
// started from (base) and each one's changes (ours, theirs), the merged
// document and the units where their changes meet. A unit changed on one
// side only takes that side's change; changed identically on both, that
// change; changed differently on both, it is a conflict and the merge
// keeps ours there. It is the one merge of the program: the command line
// (merge, git's merge driver) takes it, and so are the editor's checks
// against the disk and Tiled's write-back to take it.
#ifndef MERGE_MERGE_H
#define MERGE_MERGE_H

#include <string>
#include <vector>

#include "model/files/config.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"

// The kinds of document a merge or a comparison takes.
enum class document_kind { none, map, tileset, palette, table, configuration };

// "map", "tile set", "palette", "serial table", "configuration".
const char* kind_words(document_kind kind);

// Where two changes met. unit names the unit in the words every report
// uses ("cell 10, 3", "palette", "tile set slot 2", "width and height",
// "block 4 impassable", "block 4 pixel 3, 7", "block count", "register 12",
// "entry 5", "map file"); base, ours and theirs are each side's value in
// words ("tile set 0 block 2", "(4, 10, 50)", "TILES\VILLAGE.TWV",
// "none"): a merge has no tables to name a map's tile sets by.
// The place and theirs' raw value let the editor show the conflict and
// take theirs:
// - a cell: x, y; theirs_value {tile set index, block};
// - a block's attribute: block, field (blockfields.h's key); theirs_value
//   {value} (the reserved bytes: their six values);
// - a block's pixel: block, field "pixel", x, y; theirs_value {colour};
// - a header field of a map: field ("palette", "tileweaves", "slot", "size",
//   "topborder", ..., "reserved"), x the slot for "slot"; theirs_value its
//   value(s) ({width, height} for "size");
// - a register: x the register; theirs_value {red, green, blue};
// - a table entry: x the entry's number; theirs_value empty (the words
//   hold the names).
struct merge_conflict {
  std::string unit;
  std::string base;
  std::string ours;
  std::string theirs;
  std::string field;
  int x = -1;
  int y = -1;
  int block = -1;
  std::vector<long> theirs_value;
};

struct merge_result {
  // NO_ERROR, or an error code with why (the merged document is then not
  // to be written): no memory for the result.
  int code = 0;
  std::string why;
  std::vector<merge_conflict> conflicts;
  bool ok() const { return code == 0; }
};

// The side one unit takes: ours when theirs did not change it or both
// made the same change, theirs when only they changed it, a conflict when
// both changed it differently.
enum class merged_side { ours, theirs, conflict };
template <class T>
merged_side merged_side_of(const T& base, const T& ours, const T& theirs) {
  if (ours == theirs || theirs == base) return merged_side::ours;
  if (ours == base) return merged_side::theirs;
  return merged_side::conflict;
}

// Each merge fills into (a document of the same kind, whose name and file
// it leaves as they are) with the merge of base, ours and theirs.
merge_result merge_maps(const mapweave& base, const mapweave& ours, const mapweave& theirs, mapweave& into);
merge_result merge_tilesets(const tileweave& base, const tileweave& ours, const tileweave& theirs,
                            tileweave& into);
merge_result merge_palettes(const hueweave& base, const hueweave& ours, const hueweave& theirs, hueweave& into);
merge_result merge_tables(const serial_table& base, const serial_table& ours, const serial_table& theirs,
                          serial_table& into);
merge_result merge_configurations(const config& base, const config& ours, const config& theirs, config& into);

#endif
