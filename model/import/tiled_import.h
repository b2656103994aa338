// A Tiled map brought back as a map of the world, byte for byte what the
// export wrote when nothing was changed: its size and header from the map
// properties, and each cell from its gid through the tile set whose first
// gid is the largest not above it, that set's slot (or, for the set of
// cells that refer to nothing, the tile's own pair), and the local id as
// the block. No gid arithmetic: Tiled renumbers first gids when it saves.
// Whatever cannot come back exactly is refused, naming the first cell or
// element at fault, and nothing is written. Reading and checking is one
// step, writing another, so that check and import say the same.
#ifndef IMPORT_TILED_IMPORT_H
#define IMPORT_TILED_IMPORT_H

#include <memory>
#include <string>
#include <vector>

#include "model/files/report.h"
#include "model/files/serial.h"
#include "model/import/tiled_read.h"
#include "model/map/mwv.h"
#include "model/tileset/twv.h"

struct tiled_import {
  // Header, serial numbers and cells, its tile sets and palette loaded
  // through the world's tables.
  world_tables tables;
  mapweave map;
  // With the block attributes: the slots whose tile set objects hold
  // changed blocks (one slot for each file), and a line for each block
  // that changed, "FILE: block N: field old -> new, ...".
  std::vector<int> changed_slots;
  std::vector<std::string> changes;
  // For each changed slot, the set as the world's file holds it and the
  // hash its export recorded of that file (empty when none did).
  std::vector<std::unique_ptr<tileweave>> world_sets;
  std::vector<std::string> exported_set_hashes;
  // The hash the export recorded of the map file; empty when none did.
  std::string exported_map_hash;
  // Every file read, as shown to the user and as a host path, so that an
  // output is never one of them.
  struct input {
    std::string shown;
    std::string host;
  };
  std::vector<input> inputs;
  std::string world;  // as the user named it
};

// Reads the Tiled map (a host path) and what it names, and the world's
// tables, tile sets and palette its properties name (the world mounted as
// drive C:); with blocks, also the tile sets' block attributes. Every
// problem and warning is reported to told, each about its file; false
// when the map cannot be brought back.
bool prepare_tiled_import(report& told, const std::string& tiled_file, const std::string& world, bool blocks,
                          tiled_import& plan);

// What an import is set against so that it undoes nothing done in the
// world after the export: the target as the disk holds it now, and the
// files the export started from (--merge).
struct tiled_against {
  const mapweave* target = nullptr;           // null when there is no target yet
  std::string target_hash;                    // tiled_exported_map() of it
  const mapweave* base = nullptr;             // the map as exported
  const tiled_import* base_import = nullptr;  // when the base is the export's Tiled map: its tile sets too
  bool force = false;                         // take Tiled's map and sets as they are
};

// Without a base, a target or a changed tile set whose file is no longer
// the one exported is refused; with one, each is merged three-way (the
// export, the world's file now, Tiled's), and a unit both changed
// differently is refused by name. Afterwards the plan holds what is to be
// written, its changes the lines of the blocks that will be written.
bool settle_tiled_import(report& told, tiled_import& plan, const tiled_against& against,
                         const std::string& shown);

// Writes the map as target (a DOS path of the world; shown names it to
// the user) and the changed tile sets as their files, each beside its
// target, renamed over them (the map last) only once all are on the disk,
// through the world's journal when there are several: all or none, also
// when the process is killed, once the next command has settled the
// journal. False, told, when one cannot be written: one that fails before
// the renames leaves every file as it was.
bool write_tiled_import(report& told, tiled_import& plan, const std::string& target,
                        const std::string& shown);

// The journal of the files an import replaces together, in the world
// folder (as the user named it).
constexpr char IMPORT_JOURNAL_NAME[] = ".mapweave-journal";
std::string tiled_import_journal(const std::string& world);

// The input that target (a DOS path) is, however spelled or linked, as it
// was named; empty when it is none of them.
std::string tiled_import_input_at(const tiled_import& plan, const std::string& target);

#endif
