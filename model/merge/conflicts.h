// The conflict file a merge with conflicts leaves beside the merged
// document (PATH.conflicts): which units the merge kept ours in, with each
// side's value, so that the editor can show them and take theirs, and
// `check` can tell a world still holds some. It is JSON:
//   {"file": "MAPS/ISLAND.MWV", "kind": "map",
//    "conflicts": [{"unit": "cell 10, 3", "base": "tile set 0 block 2",
//                   "ours": "tile set 0 block 7", "theirs": "tile set 0 block 9",
//                   "field": "", "x": 10, "y": 3, "block": -1,
//                   "theirs_value": [0, 9]}, ...],
//    "fingerprint": "9b3c..."}
#ifndef MERGE_CONFLICTS_H
#define MERGE_CONFLICTS_H

#include <string>
#include <vector>

#include "model/merge/merge.h"

constexpr const char CONFLICTS_SUFFIX[] = ".conflicts";
// At most this many bytes are read from a conflict file.
constexpr std::size_t MAX_CONFLICTS_BYTES = 16u << 20;

struct conflict_file {
  std::string file;  // the document's path in the work tree, as given
  document_kind kind = document_kind::none;
  std::vector<merge_conflict> conflicts;
  // The document's bytes as they were when the list was written
  // (fingerprint_of), so that a list left from a merge that was called
  // off (git merge --abort) or a file put back another way is known for
  // what it is; empty in a list that says nothing of them.
  std::string fingerprint;
};

// A fingerprint of a file's bytes: 16 hexadecimal digits (64-bit FNV-1a).
std::string fingerprint_of(const std::string& bytes);

// The conflict file of the document at path: path + CONFLICTS_SUFFIX.
std::string conflicts_path_of(const std::string& path);

// The JSON text of a conflict file, ending in a newline.
std::string conflicts_text(const conflict_file& file);
// Reads the text of a conflict file: NO_ERROR, or an error code and why
// ("not a conflict file: ...") with into left empty.
int read_conflicts_text(const std::string& text, conflict_file& into, std::string& why);

#endif
