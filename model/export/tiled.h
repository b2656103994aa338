// A map as Tiled reads it: an orthogonal map of one CSV layer with tiles
// of 24 x 20, in Tiled's XML files (.tmx, .tsx) or its JSON files (.tmj,
// .tsj), and a .png of the blocks of each tile set in the map's colours.
// Nothing the map file holds is lost: the header's numbers become map
// properties, each block's attributes tile properties, and every cell a
// global tile id from which its slot and block can be read back.
//
// Every slot of the map has a tile set file of its own, even where two
// slots name one tile set file (those two share the picture), carrying
// the slot, the file as TWV.TBL names it and its serial. The export puts
// slot k at global id 1 + 256 k, but Tiled renumbers them when it saves
// a map again, so a reader finds a cell's tile set as the one with the
// largest first global id not above the cell's, and its slot in the
// tile set's "slot" property; the tile's id is the block. Cells that
// refer to nothing (a slot the map does not have, a block its set does
// not have) show the missing-block pattern as the editor does: they take
// tiles of the tile set "missing cells", one for each such (slot, block)
// pair, carrying the pair as the properties "tileset" and "block".
//
// These names, and those of the block fields (model/tileset/blockfields.h),
// are the one place both the export and the import take them from.
#ifndef EXPORT_TILED_H
#define EXPORT_TILED_H

#include <set>
#include <string>
#include <vector>

#include "model/export/picture.h"
#include "model/map/mwv.h"

// The version of Tiled's formats the files follow.
constexpr const char* TILED_FORMAT_VERSION = "1.10";
constexpr const char* TILED_VERSION = "1.10.2";

constexpr const char* TILED_LAYER_NAME = "cells";

// Map properties: the serials of the palette and of each slot's tile
// set (TILED_MAP_TILESET + the slot), the neighbour maps, the header's
// reserved bytes in hexadecimal.
constexpr const char* TILED_MAP_PALETTE = "palette";
constexpr const char* TILED_MAP_TILESET = "tileset";
constexpr const char* TILED_MAP_ABOVE = "above";
constexpr const char* TILED_MAP_BELOW = "below";
constexpr const char* TILED_MAP_LEFT = "left";
constexpr const char* TILED_MAP_RIGHT = "right";
constexpr const char* TILED_MAP_RESERVED = "reserved";
// The map property by which a map saved through the Tiled extension asks
// for its tile sets' attributes to be written too; the extension reads
// it, the import passes it by in silence.
constexpr const char* TILED_MAP_WRITE_TILESETS = "mapweave.write-tilesets";
// The hash (tiled_hash) of the map file's identity (its real path) and of
// its bytes as exported, as a map property (tiled_exported_map), and the
// hash of a tile set file's bytes as a tile set property: the import
// tells by them whether the world's file changed after the export. They
// are properties rather than only a part of the mark because Tiled keeps
// properties when it saves a file again and drops the comment.
constexpr const char* TILED_EXPORTED = "mapweave.exported";

// Tile set properties of a slot's tile set.
constexpr const char* TILED_SET_SLOT = "slot";
constexpr const char* TILED_SET_FILE = "file";
constexpr const char* TILED_SET_SERIAL = "serial";

// A block's tile properties are its attribute fields, named as
// model/tileset/blockfields.h has them; "otherbits" only when a block has any.

// The tile set of the cells that refer to nothing: a name no 8.3 file
// name can have (it has a space), the tile set property that marks it,
// and its tiles' properties.
constexpr const char* TILED_MISSING_NAME = "missing cells";
constexpr const char* TILED_MISSING = "missing";
constexpr const char* TILED_MISSING_SLOT = "tileset";
constexpr const char* TILED_MISSING_BLOCK = "block";

constexpr int TILED_SLOT_GIDS = 256;
// The first global ids the export gives; readers must not rely on them.
constexpr int tiled_slot_firstgid(int slot) { return 1 + TILED_SLOT_GIDS * slot; }
constexpr int tiled_missing_firstgid() { return tiled_slot_firstgid(MAXTWVS); }

// A tile set picture's grid. The columns are the divisor of the tile
// count nearest to TILED_PREFERRED_COLUMNS (the larger on a tie) among
// those whose grid fits in MAX_PICTURE_SIDE, so that the picture holds
// exactly the tiles and Tiled makes no tile that is no block; a tile set
// of blocks always has one. Only a count with no such divisor (the
// missing cells', at most 256 x 256 of them) takes TILED_FALLBACK_COLUMNS
// and leaves the last row short.
constexpr int TILED_PREFERRED_COLUMNS = 10;
constexpr int TILED_FALLBACK_COLUMNS = 256;
struct tiled_grid {
  int columns = 0;
  int rows = 0;
};
tiled_grid tiled_sheet_grid(int tiles);

enum class tiled_format { tmx, json };

// What an export is asked for.
struct tiled_request {
  std::string name;                    // the map's name, the start of every file name
  std::vector<std::string> set_files;  // slot k's tile set file as TWV.TBL names it
  tiled_format format = tiled_format::tmx;
  std::string mark;             // tiled_mark() of the map
  std::set<std::string> taken;  // names (lower case) the files must not take
  // For a world's export: slot k's tile set file when one shared by the
  // world's maps stands for it (tiled_shared_tileset), else empty and
  // the slot has a file and a picture of the map's own.
  std::vector<std::string> shared_sets;
  // tiled_exported_map() of the map file, tiled_file_hash() of slot k's
  // tile set file; an empty one is recorded nowhere.
  std::string map_hash;
  std::vector<std::string> set_hashes;
};

struct tiled_file {
  std::string name;  // inside the output folder
  std::string text;
};

struct tiled_picture {
  std::string name;
  indexed_picture picture;
};

struct tiled_export {
  tiled_file map;
  std::vector<tiled_file> tilesets;  // slot by slot, then the missing cells'
  std::vector<tiled_picture> pictures;
};

// The map's tile sets must be loaded in its slots. Every name the export
// gives is unique among its own files and the names request.taken holds,
// in any case.
tiled_export export_to_tiled(const mapweave& map, const tiled_request& request, const rgb_registers& colours);

// A tile set written once for all the maps of a world that show it in the
// same colours: its file carries the file as TWV.TBL names it and its
// serial, but no slot (a map that names the file in one slot only may
// share it; the import finds the slot by the file). Named after the set,
// the picture beside it; taken gets both names.
struct tiled_shared_tileset {
  tiled_file file;
  tiled_picture picture;
};
tiled_shared_tileset tiled_shared_set(const tileweave& set, const std::string& set_file, int serial,
                                      const std::string& stem, tiled_format format,
                                      const rgb_registers& colours, const std::string& mark,
                                      std::set<std::string>& taken, const std::string& set_hash = "");

// The first of stem, stem-2, stem-3, ... under which no file of the
// endings is in taken (lower case); those names are taken from then on.
std::string tiled_free_stem(const std::string& stem, const std::vector<std::string>& endings,
                            std::set<std::string>& taken);

// The name the files of a map or a set take after: the file's name
// without folders and extension, in lower case, as a file name can have it
// on every host.
std::string tiled_base_name(const std::string& path);

// Whether Tiled's files can carry a text as it is (the file property):
// printable ASCII, which both formats hold byte for byte.
bool tiled_can_carry(const std::string& text);

// Every file an export writes carries the mark of the map it was written
// for within its first TILED_MARK_SPAN bytes, so that a later export of
// the same map may replace it and an export of another map leaves it be.
// The identity is the map file's real path; the mark holds a hash of it.
// A file Tiled saved again has lost the mark: it is the designer's now.
constexpr std::size_t TILED_MARK_SPAN = 512;
constexpr const char* TILED_MARK_START = "mapweave export of ";
std::string tiled_mark(const std::string& map_identity);
// The hash the marks hold: 16 hexadecimal digits of the text.
std::string tiled_hash(const std::string& text);
// tiled_hash() of the bytes of a file of the world (a DOS path); empty
// when it cannot be read.
std::string tiled_file_hash(const std::string& dos_path);
// The map's TILED_EXPORTED value: the hashes of its identity and of its
// bytes; empty when the bytes cannot be read.
std::string tiled_exported_map(const std::string& map_identity, const std::string& dos_path);
// The mark of one file of an export, with the hash of the file it stands
// for when there is one.
std::string tiled_file_mark(const std::string& mark, const std::string& hash);
// The same for the files of a whole world's export, by its folder's real
// path: the maps', which a later export of the world may replace.
std::string tiled_world_mark(const std::string& world_identity);

// An entry of the output folder: its name and, for a .tmx, .tsx, .tmj or
// .tsj file, its first TILED_MARK_SPAN bytes.
struct tiled_folder_entry {
  std::string name;
  std::string head;
};
// Whether the name's ending is one whose head tiled_taken_names reads.
bool tiled_marked_kind(const std::string& name);

// The names (lower case) in the folder that an export with this mark
// must not take: all but those of the files an export of the same map
// wrote. Those are the Tiled files with its mark, and the pictures whose
// tile set file of the same name is one of them.
std::set<std::string> tiled_taken_names(const std::vector<tiled_folder_entry>& entries,
                                        const std::string& mark);
// The names (lower case) of the files in the folder that any export
// wrote, and their pictures: what a command that is no export leaves be.
std::set<std::string> tiled_exported_names(const std::vector<tiled_folder_entry>& entries);

#endif
