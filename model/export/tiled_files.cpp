/*
 * Turns the content of a map or tile set into the complete text of its file, as XML or JSON, and
 * returns it without touching the disk. The property helpers make the entries that fill the
 * content structures, and one of the four writers then spells those out. The XML writers join
 * strings, escaping attribute values on the way; the JSON writers fill an ordered object and dump
 * it. Both take property type names from one function.
 */
#include "model/export/tiled_files.h"

#include <nlohmann/json.hpp>

#include "model/export/tiled.h"
#include "model/tileset/twv.h"

tiled_property integer_property(const std::string& name, long value) {
  tiled_property p;
  p.name = name;
  p.number = value;
  return p;
}

// The value is kept in number as 1 or 0 and text stays empty; both formats turn the number back
// into true or false.
tiled_property boolean_property(const std::string& name, bool value) {
  tiled_property p = integer_property(name, value ? 1 : 0);
  p.type = tiled_property::kind::boolean;
  return p;
}

tiled_property text_property(const std::string& name, const std::string& value) {
  tiled_property p;
  p.name = name;
  p.type = tiled_property::kind::text;
  p.text = value;
  return p;
}

namespace {

// --- XML ---------------------------------------------------------------

std::string escaped(const std::string& text) {
  // Each source character is looked at once, so the ampersand of an entity already put out is not
  // escaped again: A&B becomes A&amp;B.
  std::string out;
  for (char c : text) switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  return out;
}

// The leading space lets calls be chained straight after an element's name. Only the value is
// escaped, so the name must be valid XML as it stands.
std::string attribute(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + escaped(value) + "\"";
}

std::string attribute(const char* name, long value) { return attribute(name, std::to_string(value)); }

const char* type_name(tiled_property::kind type) {
  switch (type) {
    case tiled_property::kind::integer: return "int";
    case tiled_property::kind::boolean: return "bool";
    default: return "string";
  }
}

std::string value_text(const tiled_property& p) {
  switch (p.type) {
    case tiled_property::kind::integer: return std::to_string(p.number);
    case tiled_property::kind::boolean: return p.number ? "true" : "false";
    default: return p.text;
  }
}

// An empty list yields no element at all, so callers need no test of their own. The indent is that
// of the outer element; its entries go one space deeper.
std::string xml_properties(const tiled_properties& properties, const std::string& indent) {
  if (properties.empty()) return "";
  std::string text = indent + "<properties>\n";
  for (const tiled_property& p : properties)
    text += indent + " <property" + attribute("name", p.name) + attribute("type", type_name(p.type)) +
            attribute("value", value_text(p)) + "/>\n";
  return text + indent + "</properties>\n";
}

// The declaration has to be the file's first bytes, so the mark starts 44 bytes in, inside
// TILED_MARK_SPAN. It is not escaped: two hyphens in a row in it would make the comment ill-formed
// XML.
std::string xml_head(const std::string& mark) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- " + mark + " -->\n";
}

std::string versions() {
  return attribute("version", TILED_FORMAT_VERSION) + attribute("tiledversion", TILED_VERSION);
}

std::string csv(const tiled_map_content& map) {
  std::string text;
  const std::size_t count = map.gids.size();
  // A comma follows each id but the last, even at a row's end: with width 2 the ids 1, 2, 257, 0
  // give the lines "1,2," and "257,0". The width must not be zero once there are ids, since the
  // row test divides by it; no ids give an empty text.
  for (std::size_t cell = 0; cell < count; ++cell) {
    text += std::to_string(map.gids[cell]);
    const bool last = cell + 1 == count;
    if (!last) text += ',';
    if ((cell + 1) % static_cast<std::size_t>(map.width) == 0 || last) text += '\n';
  }
  return text;
}

// --- JSON --------------------------------------------------------------

using json = nlohmann::ordered_json;

json json_properties(const tiled_properties& properties) {
  json list = json::array();
  for (const tiled_property& p : properties) {
    json entry = json::object();
    entry["name"] = p.name;
    entry["type"] = type_name(p.type);
    if (p.type == tiled_property::kind::integer) entry["value"] = p.number;
    if (p.type == tiled_property::kind::boolean) entry["value"] = p.number != 0;
    if (p.type == tiled_property::kind::text) entry["value"] = p.text;
    list.push_back(entry);
  }
  return list;
}

// The members in the order Tiled writes them (by name), the mark first so
// that it is found among the first bytes.
json json_head(const std::string& mark) {
  // Members stay in the order they are added. A JSON type that sorts by name would put the mark
  // after "layers", behind all the cells of the map.
  json object = json::object();
  object[TILED_JSON_MARK] = mark;
  return object;
}

// Every text in it is printable ASCII (tiled_can_carry), so the dump has
// nothing to replace; replacing rather than throwing keeps it so.
std::string json_text(const json& object) {
  return object.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

json json_layer(const tiled_map_content& map) {
  json layer = json::object();
  // Width and height are written apart from the ids, so the list must hold width times height of
  // them, row by row.
  layer["data"] = map.gids;
  layer["height"] = map.height;
  layer["id"] = 1;
  layer["name"] = TILED_LAYER_NAME;
  layer["opacity"] = 1;
  layer["type"] = "tilelayer";
  layer["visible"] = true;
  layer["width"] = map.width;
  layer["x"] = 0;
  layer["y"] = 0;
  return layer;
}

}  // namespace

// nextlayerid is 2 because the single layer takes id 1, and nextobjectid is 1 because no objects
// are written. A further layer would have to raise the former, here and in tmj_text.
std::string tmx_text(const tiled_map_content& map, const std::string& mark) {
  std::string text = xml_head(mark) + "<map" + versions() + attribute("orientation", "orthogonal") +
                     attribute("renderorder", "right-down") + attribute("width", map.width) +
                     attribute("height", map.height) + attribute("tilewidth", TWVBLOCKWIDTH) +
                     attribute("tileheight", TWVBLOCKHEIGHT) + attribute("infinite", 0L) +
                     attribute("nextlayerid", 2L) + attribute("nextobjectid", 1L) + ">\n";
  text += xml_properties(map.properties, " ");
  for (const tiled_tileset_use& use : map.tilesets)
    text += " <tileset" + attribute("firstgid", use.firstgid) + attribute("source", use.source) + "/>\n";
  text += " <layer" + attribute("id", 1L) + attribute("name", TILED_LAYER_NAME) +
          attribute("width", map.width) + attribute("height", map.height) + ">\n  <data encoding=\"csv\">\n";
  return text + csv(map) + "  </data>\n </layer>\n</map>\n";
}

std::string tsx_text(const tiled_tileset_content& set, const std::string& mark) {
  std::string text = xml_head(mark) + "<tileset" + versions() + attribute("name", set.name) +
                     attribute("tilewidth", TWVBLOCKWIDTH) + attribute("tileheight", TWVBLOCKHEIGHT) +
                     attribute("tilecount", set.tilecount) + attribute("columns", set.columns) + ">\n";
  text += xml_properties(set.properties, " ");
  text += " <image" + attribute("source", set.image) + attribute("width", set.image_width) +
          attribute("height", set.image_height) + "/>\n";
  for (const tiled_tile& tile : set.tiles)
    text +=
        " <tile" + attribute("id", tile.id) + ">\n" + xml_properties(tile.properties, "  ") + " </tile>\n";
  return text + "</tileset>\n";
}

std::string tmj_text(const tiled_map_content& map, const std::string& mark) {
  json object = json_head(mark);
  object["compressionlevel"] = -1;
  object["height"] = map.height;
  object["infinite"] = false;
  // json::array forces a list even for one layer; plain braces around a single json value may just
  // copy it, leaving an object where a list belongs.
  object["layers"] = json::array({json_layer(map)});
  object["nextlayerid"] = 2;
  object["nextobjectid"] = 1;
  object["orientation"] = "orthogonal";
  if (!map.properties.empty()) object["properties"] = json_properties(map.properties);
  object["renderorder"] = "right-down";
  object["tiledversion"] = TILED_VERSION;
  object["tileheight"] = TWVBLOCKHEIGHT;
  json uses = json::array();
  for (const tiled_tileset_use& use : map.tilesets) {
    json entry = json::object();
    entry["firstgid"] = use.firstgid;
    entry["source"] = use.source;
    uses.push_back(entry);
  }
  object["tilesets"] = uses;
  object["tilewidth"] = TWVBLOCKWIDTH;
  object["type"] = "map";
  object["version"] = TILED_FORMAT_VERSION;
  object["width"] = map.width;
  return json_text(object);
}

std::string tsj_text(const tiled_tileset_content& set, const std::string& mark) {
  json object = json_head(mark);
  object["columns"] = set.columns;
  object["image"] = set.image;
  object["imageheight"] = set.image_height;
  object["imagewidth"] = set.image_width;
  object["margin"] = 0;
  object["name"] = set.name;
  if (!set.properties.empty()) object["properties"] = json_properties(set.properties);
  object["spacing"] = 0;
  object["tilecount"] = set.tilecount;
  object["tiledversion"] = TILED_VERSION;
  object["tileheight"] = TWVBLOCKHEIGHT;
  json tiles = json::array();
  for (const tiled_tile& tile : set.tiles) {
    json entry = json::object();
    entry["id"] = tile.id;
    entry["properties"] = json_properties(tile.properties);
    tiles.push_back(entry);
  }
  // With no tiles the member is left out. A listed tile without properties still gets an empty
  // list, where tsx_text writes a tile element with nothing in it.
  if (!tiles.empty()) object["tiles"] = tiles;
  object["tilewidth"] = TWVBLOCKWIDTH;
  object["type"] = "tileset";
  object["version"] = TILED_FORMAT_VERSION;
  return json_text(object);
}
