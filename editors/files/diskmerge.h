// A document changed in the editor whose file another program changed too:
// the three-way merge of what the document last read or wrote (the base),
// the file as it is now (theirs) and the editor's contents (ours), through
// the merge engine of model/merge/merge.h.
#ifndef EDITORS_FILES_DISKMERGE_H
#define EDITORS_FILES_DISKMERGE_H

#include <functional>
#include <string>
#include <vector>

#include "model/files/fileio.h"
#include "model/merge/merge.h"

struct disk_merge {
  // The document now holds the merge, to be saved (said tells the user
  // what it took from where).
  bool merged = false;
  // Where both changed the same unit: the merge was not taken.
  int conflicts = 0;
  std::vector<merge_conflict> conflicting;
  // "merged with the file on disk: 3 cells from the file, 12 of yours".
  std::string said;
};

// Merges the document with its file as it is now. Nothing is merged (and
// the document is as it was) for a kind the merge does not take, a base or
// a file that cannot be read, a merge that leaves conflicts, or one whose
// result changes the document's size (a map's width and height, a tile
// set's block count), which the editor's history could not step back over,
// or a map's tile sets or palette.
disk_merge merge_with_disk(io_file& document);

// Shows where a merge with the disk met the editor's changes while the
// question about them is open: the editor showing the document marks
// them as a merge's conflicts are marked (an empty list: as it was).
using disk_conflict_marker = std::function<void(const io_file&, const std::vector<merge_conflict>&)>;
void mark_disk_conflicts_with(disk_conflict_marker marker);
void mark_disk_conflicts(const io_file& document, const std::vector<merge_conflict>& conflicts);

class document_registry;


#endif
