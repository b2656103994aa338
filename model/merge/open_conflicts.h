// The conflicts a merge left in the file of a map or a tile set, while the
// editor resolves them: read from the document's conflict file when the
// document comes from its file, each one open until theirs is taken or
// ours kept. Each taking is one step of the history, which puts the
// document's value and the conflict's openness back together. At the
// document's save the conflict file goes when none are open, and holds
// only the open ones when some are.
#ifndef MERGE_OPEN_CONFLICTS_H
#define MERGE_OPEN_CONFLICTS_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/files/fileio.h"
#include "model/files/history.h"
#include "model/files/registry.h"
#include "model/map/mwv.h"
#include "model/merge/conflicts.h"
#include "model/tileset/twv.h"

enum class conflict_side { ours, theirs };

class open_conflicts {
 public:
  open_conflicts();

  // Reads the conflict file of the document at dospath, of that kind.
  // NO_ERROR, none open, when there is no such file; NO_ERROR with them
  // open when there is; else an error code and why (a file that is no
  // conflict file, or one of another kind), none open.
  int read(const char* dospath, document_kind kind, std::string& why);
  // None open, and no file followed.
  void clear();

  int count() const;
  int remaining() const;
  const merge_conflict& conflict(int i) const;
  bool isopen(int i) const;
  // The host path of the conflict file read ("" none).
  const std::string& hostfile() const;

  // A map's: the open conflict of cell (x, y), or -1.
  int atcell(int x, int y) const;
  // The next cell with an open conflict after (x, y) in row order, going
  // round past the last; false when no cell has one.
  bool nextcell(int x, int y, int& nextx, int& nexty) const;
  // A tile set's: how many conflicts of block are open, and the next
  // block after it that has one, going round (-1: none).
  int inblock(int block) const;
  int nextblock(int block) const;

  // The first open conflict of no cell or block (a map's header field, a
  // tile set's block count), or -1.
  int firstunplaced() const;
  // What the user is told when taking theirs leaves such a conflict open
  // (a size or a block count brings other cells or blocks with it, so
  // only the user can make it theirs); "" when none is open.
  std::string untakable() const;

  // Resolves the open conflicts of the cells of the rectangle, of one
  // block, or all of them, in one step of the history. Theirs is taken
  // only where the editor can write it (a cell, a map's neighbours and
  // reserved bytes, a block's field or pixel); the other conflicts stay
  // open for ours. Returns how many were resolved.
  int resolvecells(mapweave& map, edit_history& history, conflict_side side, int x, int y, int width,
                   int height);
  int resolveblock(tileweave& set, edit_history& history, conflict_side side, int block);
  int resolveall(io_file& document, edit_history& history, conflict_side side);

  // The document was saved as dospath: when that is the file the
  // conflicts were read for, the conflict file goes with none open and
  // is written with the open ones else. "" or what went wrong.
  std::string saved(const char* dospath);

  // The conflicts and which are open, shared with the history's steps,
  // which outlive a list read again.
  struct state;

 private:
  int resolve(io_file& document, edit_history& history, conflict_side side, const std::vector<int>& which,
              const std::string& what);

  std::shared_ptr<state> held;
};

// The open conflicts of a map and of each of its tile sets, kept in step
// with them: read again whenever one of them gets other contents (a load,
// a new map, a tile set of another file), and written or removed at its
// save.
class map_conflicts : public document_listener {
 public:
  map_conflicts() = default;
  ~map_conflicts() override;
  map_conflicts(const map_conflicts&) = delete;
  map_conflicts& operator=(const map_conflicts&) = delete;

  // Follows map, whose documents are in documents, and reads the
  // conflict files of it and its tile sets now.
  void follow(document_registry& documents, mapweave& map);
  void stop();

  open_conflicts& ofmap() { return mapconflicts; }
  const open_conflicts& ofmap() const { return mapconflicts; }
  // Null for a tile set that is not one of the map's.
  open_conflicts* oftileset(const tileweave* set);
  // How many are open in the map's tile sets.
  int intilesets() const;
  // What kept the last conflict file from being read or written ("" none),
  // once: it is forgotten as it is told.
  std::string takeproblem();

  void saved(io_file& document) override;
  void replaced(io_file& document, const filepath& oldpath) override;

 private:
  void reread(io_file& document, int which, document_kind kind);
  open_conflicts& of(int which) { return which == 0 ? mapconflicts : setconflicts[which - 1]; }

  document_registry* registry = nullptr;
  mapweave* followed = nullptr;
  open_conflicts mapconflicts;
  open_conflicts setconflicts[MAXTWVS];
  // The contents each was read for, the map's first: a document that gets
  // the same contents back (a load called off) keeps where its
  // resolutions are.
  long identities[1 + MAXTWVS] = {};
  std::string problem;
};

#endif
