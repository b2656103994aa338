// What changed between two versions of one document (old and new), in the
// words the reports use and as places: the header fields that differ, the
// changed cells of a map gathered into rectangles of one change each, per
// block of a tile set the pixels changed and each attribute field, the
// registers of a palette, the entries of a table. `mapweave diff` prints
// the words and draws the places; a merge's reader sees the same names in
// the conflicts ("cell 10, 3", "register 12").
#ifndef MERGE_DIFF_H
#define MERGE_DIFF_H

#include <string>
#include <vector>

#include "model/files/config.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "model/merge/merge.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"

// One difference: the unit ("palette", "cells 10-14, 3", "block 4
// jumpx", "entry 5") and its value in each version, empty where that
// version has no such unit (an entry added or removed); or, for what has
// no value to show (a block's pixels, blocks added), the whole line.
struct difference {
  std::string unit;
  std::string was;
  std::string now;
  std::string line;
};

// The line, or "unit: was -> now", "unit added: now", "unit removed: was".
// Where both name a block of one tile set, the set is said once:
// "FOREST block 2 -> 7".
std::string difference_line(const difference& d);

// Cells x .. x + width - 1, y .. y + height - 1 of both versions, each
// changed from one cell (tile set index, block) to another.
struct cell_rectangle {
  int x = 0;
  int y = 0;
  int width = 1;
  int height = 1;
  int was_set = 0;
  int was_block = 0;
  int now_set = 0;
  int now_block = 0;
};

// A block whose pixels or attributes differ, or that only one version has.
// Pixels counts the pixels changed, inside left .. right, top .. bottom
// (no box when none changed).
struct changed_block {
  int block = 0;
  int pixels = 0;
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
  bool attributes = false;
  bool added = false;
  bool removed = false;
};

struct differences {
  document_kind kind = document_kind::none;
  std::vector<difference> said;  // in the order they are printed
  std::vector<cell_rectangle> cells;
  std::vector<changed_block> blocks;
  std::vector<int> registers;  // changed, in order
  bool same() const { return said.empty(); }
};

// How a map's cells are named: by the file of the tile set table's entry
// each slot of the map names ("FOREST block 2"), or, without a table or
// such an entry, by the slot ("set 0 block 2").
std::string cell_words(const mapweave& map, const serial_table* sets, int set, int block);

// sets (may be null) names the cells' tile sets, palettes (may be null)
// the palette serials; both versions are named through the same tables.
differences diff_maps(const mapweave& was, const mapweave& now, const serial_table* sets,
                      const serial_table* palettes);
differences diff_tilesets(const tileweave& was, const tileweave& now);
differences diff_palettes(const hueweave& was, const hueweave& now);
differences diff_tables(const serial_table& was, const serial_table& now);
differences diff_configurations(const config& was, const config& now);

#endif
