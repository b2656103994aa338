// The world check: every table of the world folder, every file the tables
// name, every map and the map CONFIG.MED names, and the font, read with
// their own loaders and checked against each other: whatever would make a
// command or the editor refuse the world is a problem. Each problem and each warning is reported about its
// file to the caller.
#ifndef MAP_WORLDCHECK_H
#define MAP_WORLDCHECK_H

#include <string>

#include "model/files/report.h"

// The ending of the list of conflicts a merge leaves beside a file it
// could not merge whole (model/merge/conflicts.h, a floor above this one,
// has the same): a file with one still has conflicts to resolve.
constexpr char CHECK_CONFLICTS_SUFFIX[] = ".conflicts";

// Bad cells told one by one for each map; the rest are counted.
constexpr int CHECK_CELLS_SHOWN = 10;

struct world_check {
  // Files unreadable or invalid, serials or cells naming nothing, maps
  // without cells, no font the editor can start with, a configured map
  // that cannot be read, no palette serial 0 for sheet, conflicts a
  // merge left unresolved.
  int problems = 0;
  // Table entries naming no file or used by no map; a map to open at
  // start that is not there, not in MWV.TBL or named without extension;
  // a map file in the world that MWV.TBL does not name.
  int warnings = 0;
  std::string summary;  // what was checked, and what was found, in one line
};

// The world folder is drive C: already; world is its name for the user.
world_check check_world(report& told, const std::string& world);

#endif
