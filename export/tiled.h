// A map as Tiled reads it: an orthogonal .tmx of one CSV layer with tiles
// of 24 x 20, and for each tile set file the map names a .tsx with a .png
// of its blocks in the map's colours. Nothing the map file holds is lost:
// the header's numbers become map properties, each block's attributes
// tile properties, and every cell a global tile id from which its tile
// set index and block can be read back.
//
// Tile set slot k starts at global id 1 + 256 k, so a cell's id is
// 1 + 256 × (tile set index) + block. Cells that refer to nothing (an
// index the map does not have, a block its set does not have) show the
// missing-block pattern as the editor does: they take tiles of a tile set
// of their own, one tile for each such (index, block) pair, drawn with the
// pattern and carrying the pair as the properties "tileset" and "block".
#ifndef EXPORT_TILED_H
#define EXPORT_TILED_H

#include <string>
#include <vector>

#include "export/picture.h"
#include "map/mwv.h"

constexpr int TILED_SLOT_GIDS = 256;
constexpr int TILED_SHEET_COLUMNS = 10;

struct tiled_tileset {
  std::string tsx_name;  // file names inside the output folder
  std::string png_name;
  std::string tsx;
  indexed_picture picture;
};

struct tiled_export {
  std::string tmx_name;
  std::string tmx;
  std::vector<tiled_tileset> tilesets;
};

// The map's tile sets must be loaded in its slots; set_files[k] is the
// path of slot k's file as its table names it (slots naming the same file
// share one .tsx). name is the map's name for the output files.
tiled_export export_to_tiled(const mapweave& map, const std::string& name,
                             const std::vector<std::string>& set_files, const rgb_registers& colours);

// The first global id of the tile set of cells that refer to nothing.
constexpr int tiled_missing_firstgid() { return 1 + TILED_SLOT_GIDS * MAXTWVS; }

#endif
