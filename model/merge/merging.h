// What the merges of every kind share: one unit merged by merged_side_of,
// with the conflict described in words only when there is one, so that
// the loops over every cell and pixel build no text for the units that
// merge.
#ifndef MERGE_MERGING_H
#define MERGE_MERGING_H

#include <string>
#include <utility>
#include <vector>

#include "model/merge/merge.h"

namespace merging {

// The value the unit takes; on a conflict ours, and the conflict that
// describe() gives is added to conflicts.
template <class T, class Describe>
const T& merged(const T& base, const T& ours, const T& theirs, std::vector<merge_conflict>& conflicts,
                Describe describe) {
  switch (merged_side_of(base, ours, theirs)) {
    case merged_side::theirs: return theirs;
    case merged_side::conflict: conflicts.push_back(describe()); break;
    case merged_side::ours: break;
  }
  return ours;
}

// A conflict of unit with each side's value in words.
inline merge_conflict conflict_of(std::string unit, std::string base, std::string ours, std::string theirs) {
  merge_conflict c;
  c.unit = std::move(unit);
  c.base = std::move(base);
  c.ours = std::move(ours);
  c.theirs = std::move(theirs);
  return c;
}

inline merge_result no_memory(const char* document) {
  merge_result r;
  r.code = MEMORY_ERROR;
  r.why = std::string("no memory for the merged ") + document;
  return r;
}

}  // namespace merging

#endif
