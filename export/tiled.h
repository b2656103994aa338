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

// The properties the export writes and the import reads back. A slot's
// tile set says which slot it is, the file TWV.TBL names for it and that
// serial, so that a map Tiled has re-saved (with other first gids) still
// says where each cell came from.
constexpr const char* TILED_PROP_SLOT = "slot";
constexpr const char* TILED_PROP_FILE = "file";
constexpr const char* TILED_PROP_SERIAL = "serial";
// The tile set of cells that refer to nothing carries this (true), and
// each of its tiles the cell's pair; its name has a space, which no 8.3
// file name has, so no tile set file can be called so.
constexpr const char* TILED_PROP_MISSING = "missing";
constexpr const char* TILED_MISSING_SET_NAME = "missing cells";
constexpr const char* TILED_PROP_MISSING_SLOT = "tileset";
constexpr const char* TILED_PROP_MISSING_BLOCK = "block";
// The map's header.
constexpr const char* TILED_PROP_PALETTE = "palette";
constexpr const char* TILED_PROP_SLOT_SERIAL = "tileset";  // followed by the slot number
constexpr const char* TILED_PROP_ABOVE = "above";
constexpr const char* TILED_PROP_BELOW = "below";
constexpr const char* TILED_PROP_LEFT = "left";
constexpr const char* TILED_PROP_RIGHT = "right";
constexpr const char* TILED_PROP_RESERVED = "reserved";  // hex, also a block's
// A block's attributes.
constexpr const char* TILED_PROP_IMPASSABLE = "impassable";
constexpr const char* TILED_PROP_LOCALJUMP = "localjump";
constexpr const char* TILED_PROP_JUMPX = "jumpx";
constexpr const char* TILED_PROP_JUMPY = "jumpy";
constexpr const char* TILED_PROP_FARJUMP = "farjump";
constexpr const char* TILED_PROP_FARJUMPNUM = "farjumpnum";
constexpr const char* TILED_PROP_MONSTER = "monster";
constexpr const char* TILED_PROP_MONSTERDOMAIN = "monsterdomain";
constexpr const char* TILED_PROP_EVENT = "event";
constexpr const char* TILED_PROP_EVENTNUM = "eventnum";
// The info byte's bits without a name of their own.
constexpr const char* TILED_PROP_OTHERBITS = "otherbits";
constexpr int TILED_NAMED_BITS =
    IMPASSABLE_BIT | LOCALJUMP_BIT | FARJUMP_BIT | MONSTER_BIT | SPECIALEVENT_BIT;

struct tiled_tileset {
  std::string tsx_name;  // file names inside the output folder
  std::string png_name;
  std::string tsx;
  rgb_picture picture;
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
