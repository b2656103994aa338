// The content of a Tiled map and of its tile sets, apart from how it is
// written, so that the XML files and the JSON files carry the same: one
// builds it (model/export/tiled.cpp), the writers here only spell it.
#ifndef EXPORT_TILED_FILES_H
#define EXPORT_TILED_FILES_H

#include <string>
#include <vector>

struct tiled_property {
  enum class kind { integer, boolean, text };
  std::string name;
  kind type = kind::integer;
  long number = 0;  // integer and boolean
  std::string text;
};
using tiled_properties = std::vector<tiled_property>;

tiled_property integer_property(const std::string& name, long value);
tiled_property boolean_property(const std::string& name, bool value);
tiled_property text_property(const std::string& name, const std::string& value);

struct tiled_tile {
  int id = 0;
  tiled_properties properties;
};

struct tiled_tileset_content {
  std::string name;
  int tilecount = 0;
  int columns = 0;
  std::string image;
  int image_width = 0;
  int image_height = 0;
  tiled_properties properties;
  std::vector<tiled_tile> tiles;
};

struct tiled_tileset_use {
  long firstgid = 0;
  std::string source;
};

struct tiled_map_content {
  int width = 0;
  int height = 0;
  tiled_properties properties;
  std::vector<tiled_tileset_use> tilesets;
  std::vector<long> gids;  // row by row
};

// Each with the mark as the first thing after the XML declaration, or
// the first member of the JSON object.
std::string tmx_text(const tiled_map_content& map, const std::string& mark);
std::string tsx_text(const tiled_tileset_content& set, const std::string& mark);
std::string tmj_text(const tiled_map_content& map, const std::string& mark);
std::string tsj_text(const tiled_tileset_content& set, const std::string& mark);

// The JSON member that holds the mark.
constexpr const char* TILED_JSON_MARK = "mapweave";

#endif
