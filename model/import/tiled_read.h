// A Tiled map as its files hold it, read from TMX or JSON (.tmx/.tmj),
// with its tile sets embedded or in files of their own (.tsx/.tsj): the
// properties, tile sets and the one tile layer the import needs, and
// nothing of the rest. Every file is taken as hostile: read only up to a
// fixed size, every number checked before it is kept, and the layer's data
// left as text for tiled_layer.h to decode within the map's size.
#ifndef IMPORT_TILED_READ_H
#define IMPORT_TILED_READ_H

#include <cstdint>
#include <string>
#include <vector>

// The most bytes a map or tile set file may have: far more than a map of
// 255 x 255 cells and its tile sets need.
constexpr long TILED_MAX_FILE_BYTES = 32L << 20;
// The most elements (XML) or objects and arrays (JSON) a file may hold,
// and how deep JSON may nest: a map's missing cells' set of 65025 tiles
// takes a quarter of that many, and the limit keeps a hostile file from
// taking all memory before it can be refused.
constexpr long TILED_MAX_NODES = 1000000;
constexpr int TILED_MAX_JSON_DEPTH = 64;
// The most tile sets a map may name (a map of ours has 9 at most).
constexpr int TILED_MAX_TILESETS = 64;
// How deep groups of layers may nest.
constexpr int TILED_MAX_GROUP_DEPTH = 16;

// A property as text, whatever its type: "true"/"false" for a bool, the
// digits of a whole number, a string as it is.
struct read_property {
  std::string name;
  std::string type;
  std::string value;
};
using tiled_properties = std::vector<read_property>;

// The property of that name, or null.
const read_property* find_property(const tiled_properties& properties, const std::string& name);

struct read_tile {
  long id = 0;
  tiled_properties properties;
};

struct tiled_set_file {
  std::string file;  // the file it was read from: its own, or the map's when embedded
  std::string name;
  std::uint32_t firstgid = 0;
  long tilewidth = 0;
  long tileheight = 0;
  long tilecount = -1;  // -1 when the file does not say
  tiled_properties properties;
  std::vector<read_tile> tiles;
};

// A tile layer's cells as the file has them.
struct tiled_layer {
  std::string name;
  long width = 0;
  long height = 0;
  bool chunked = false;     // an infinite map's chunks instead of data
  std::string encoding;     // "csv" or "base64"
  std::string compression;  // "", "zlib", "gzip" or "zstd"
  std::string data;         // CSV text or base64 text
};

// Something told about a file: a problem, or a warning.
struct tiled_note {
  std::string file;
  std::string text;
};

struct tiled_map_file {
  std::string file;
  long width = 0;
  long height = 0;
  long tilewidth = 0;
  long tileheight = 0;
  bool infinite = false;
  tiled_properties properties;
  std::vector<tiled_set_file> tilesets;
  std::vector<std::string> tile_layer_names;  // every tile layer, groups included
  tiled_layer layer;                          // the first of them
  std::vector<tiled_note> warnings;           // layers the import leaves out
};

// Reads the map at path (a host path) and the tile set files it names
// (relative to its folder); false with the problem, naming the file it is
// in, when a file cannot be read or is no Tiled file.
bool read_tiled_map(const std::string& path, tiled_map_file& map, tiled_note& problem);

// The same from text already read; path names the map in what is told
// and is where its tile set files are looked for.
bool read_tiled_map_text(const std::string& path, const std::string& text, tiled_map_file& map,
                         tiled_note& problem);

// A whole number in [low, high] written as digits (and a minus sign)
// alone; false for anything else.
bool tiled_whole_number(const std::string& text, long low, long high, long& value);

// Whether a file name is one of a Tiled map (.tmx, .tmj, .json, any case).
bool is_tiled_map_name(const std::string& path);

#endif
