/*
 * Reads a Tiled map, in XML or JSON, and the tile sets it names into one tiled_map_file that no
 * longer shows which format it came from. The format is judged from the text, limits are checked
 * before a parser runs, and then the XML or the JSON half fills in sizes, properties, tile sets
 * and layers, in that order. A tile set file goes through the same steps by itself, so a map of
 * one format may name sets of the other. The first problem ends the reading with false and leaves
 * the map partly filled; ignored layers only add warnings.
 */
#include "model/import/tiled_read.h"

#include <strings.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "model/files/binio.h"
#include "platform/hostfiles.h"
#include "platform/pathnames.h"

namespace {

using json_value = nlohmann::json;

// Two sides of this size multiply to 1L << 60, so the width x height that decode_tiled_layer
// computes still fits a 64-bit long.
constexpr long MAX_SIDE_READ = 1L << 30;      // any larger size is no map
constexpr long MAX_TILE_ID = (1L << 28) - 1;  // the bits of a gid above are flags

// The whole file, if it is a file and no larger than the limit.
bool read_host_file(const std::string& path, std::string& text, std::string& why) {
  const file_handle file(pc::open_to_read(path));
  if (!file) {
    // The reason is looked up only after opening has failed: a path that resolves to nothing is a
    // missing file, any other is one that cannot be read.
    why = pc::real_path(path).empty() ? "no such file" : "cannot be read";
    return false;
  }
  text.clear();
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) {
    // Checked before the block is appended, so text never grows past the limit, whatever size the
    // file claims to have. A file of exactly the limit is accepted.
    if (static_cast<long>(text.size() + got) > TILED_MAX_FILE_BYTES) {
      why = "is larger than " + std::to_string(TILED_MAX_FILE_BYTES >> 20) + " MiB";
      return false;
    }
    text.append(buffer, got);
  }
  // fread returns 0 both at the end and on an error; without this test a file read halfway would
  // pass as a whole one.
  if (std::ferror(file.get())) {
    why = "cannot be read";
    return false;
  }
  return true;
}

enum class format { xml, json, neither };

// Told apart by the first character that is not white space (after a
// byte order mark), whatever the file is called.
format format_of(const std::string& text) {
  // The mark is three bytes long; a text shorter than that simply does not match.
  std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
    ++at;
  if (at == text.size()) return format::neither;
  if (text[at] == '<') return format::xml;
  // Only an object counts as JSON here, so a file that starts with '[' is neither format.
  if (text[at] == '{') return format::json;
  return format::neither;
}

// Counted before the parser builds anything.
bool within_limits(const std::string& file, const std::string& text, format kind, tiled_note& problem) {
  long nodes = 0;
  int depth = 0;
  bool quoted = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (kind == format::xml) {
      // Closing tags and comments have a '<' as well, so the count is never below the number of
      // elements: <a></a> counts 2, <a/> counts 1.
      nodes += c == '<';
    } else if (quoted) {
      // The character after a backslash is skipped, so an escaped quote does not end the string,
      // and brackets inside strings are not counted. In "a\"[" the bracket is still text.
      if (c == '\\') ++at;
      quoted = c != '"';
    } else if (c == '"') {
      quoted = true;
    } else if (c == '{' || c == '[') {
      ++nodes;
      if (++depth > TILED_MAX_JSON_DEPTH) {
        problem = {file, "nests more than " + std::to_string(TILED_MAX_JSON_DEPTH) + " deep"};
        return false;
      }
    } else if (c == '}' || c == ']') {
      // Unbalanced brackets are not refused here; that is left to the parser.
      --depth;
    }
    if (nodes > TILED_MAX_NODES) {
      problem = {file, "holds more than " + std::to_string(TILED_MAX_NODES) +
                           (kind == format::xml ? " elements" : " objects and arrays")};
      return false;
    }
  }
  return true;
}

}  // namespace

bool tiled_whole_number(const std::string& text, long low, long high, long& value) {
  // Eighteen characters, sign included, keep the sum below 10^18, which a long long holds, so the
  // loop needs no overflow test.
  if (text.empty() || text.size() > 18) return false;
  std::size_t at = text[0] == '-' ? 1 : 0;
  if (at == text.size()) return false;
  long long number = 0;
  for (; at < text.size(); ++at) {
    // Digits only, after an optional minus: "+5", " 5" and "5.0" are refused, while "007" is 7.
    if (text[at] < '0' || text[at] > '9') return false;
    number = number * 10 + (text[at] - '0');
  }
  if (text[0] == '-') number = -number;
  if (number < low || number > high) return false;
  // Written only on success, so a caller's default survives a refused text.
  value = static_cast<long>(number);
  return true;
}

namespace {

std::string folder_of(const std::string& path) {
  // Whatever separator ends the folder has to be kept here, because source_path appends the source
  // directly.
  return path.substr(0, pc::name_start(path, pc::path_rules::host));
}

// A tile set file named by a map: relative to the map's folder, unless
// absolute. It is only ever read.
std::string source_path(const std::string& map_file, const std::string& source) {
  return !source.empty() && source[0] == '/' ? source : folder_of(map_file) + source;
}

// --- TMX and TSX ------------------------------------------------------

tiled_properties xml_properties(const pugi::xml_node& owner) {
  // An owner without properties gives an empty list. Order and repeated names are kept as they
  // stand in the file; find_property then settles on the first.
  tiled_properties properties;
  for (const pugi::xml_node& p : owner.child("properties").children("property")) {
    // A string of several lines is the element's text instead.
    const pugi::xml_attribute value = p.attribute("value");
    properties.push_back({p.attribute("name").value(), p.attribute("type").as_string("string"),
                          value ? value.value() : p.text().get()});
  }
  return properties;
}

// A number attribute of an element; false with the problem told.
bool xml_number(const pugi::xml_node& element, const char* name, long low, long high, long& value,
                const std::string& file, tiled_note& problem, bool needed = true) {
  const pugi::xml_attribute attribute = element.attribute(name);
  // An optional attribute that is absent leaves value as the caller set it; one that is present
  // but malformed is still refused.
  if (!attribute && !needed) return true;
  // A missing attribute reads as an empty text, which is no number, so a needed one that is absent
  // fails here and is shown as ''.
  if (tiled_whole_number(attribute.value(), low, high, value)) return true;
  problem = {file, std::string("<") + element.name() + "> has " + name + " '" + attribute.value() +
                       "', not a whole number from " + std::to_string(low) + " to " + std::to_string(high)};
  return false;
}

// Expects set.file to be filled in already, since the problems found here name it. Only tiles that
// have an element of their own are listed; their ids are not compared with tilecount or with each
// other.
bool read_xml_tileset_body(const pugi::xml_node& element, tiled_set_file& set, tiled_note& problem) {
  set.name = element.attribute("name").value();
  if (!xml_number(element, "tilewidth", 0, MAX_SIDE_READ, set.tilewidth, set.file, problem) ||
      !xml_number(element, "tileheight", 0, MAX_SIDE_READ, set.tileheight, set.file, problem) ||
      !xml_number(element, "tilecount", 0, MAX_TILE_ID + 1, set.tilecount, set.file, problem, false))
    return false;
  set.properties = xml_properties(element);
  for (const pugi::xml_node& tile : element.children("tile")) {
    read_tile t;
    if (!xml_number(tile, "id", 0, MAX_TILE_ID, t.id, set.file, problem)) return false;
    t.properties = xml_properties(tile);
    set.tiles.push_back(std::move(t));
  }
  return true;
}

// The layer's data as text: CSV or base64 as written, or the gids of
// tile elements (the old XML form) as CSV.
void read_xml_data(const pugi::xml_node& data, tiled_layer& layer) {
  layer.encoding = data.attribute("encoding").value();
  layer.compression = data.attribute("compression").value();
  layer.chunked = static_cast<bool>(data.child("chunk"));
  if (!layer.encoding.empty()) {
    layer.data = data.text().get();
    return;
  }
  // Without an encoding, each tile element is a cell, and one with no gid counts as 0: gids 5,
  // none and 7 become "5,0,7". The decoder then needs no third form. A layer with no data element
  // also ends here, as CSV without cells.
  layer.encoding = "csv";
  for (const pugi::xml_node& tile : data.children("tile")) {
    if (!layer.data.empty()) layer.data += ',';
    layer.data += tile.attribute("gid").as_string("0");
  }
}

bool read_xml_layers(const pugi::xml_node& parent, int depth, tiled_map_file& map, tiled_note& problem) {
  // The map's own layers are depth 0 and each group adds one. The limit bounds the recursion,
  // which the file's nesting would otherwise decide.
  if (depth > TILED_MAX_GROUP_DEPTH) {
    problem = {map.file,
               "groups of layers nest more than " + std::to_string(TILED_MAX_GROUP_DEPTH) + " deep"};
    return false;
  }
  for (const pugi::xml_node& child : parent.children()) {
    const std::string kind = child.name();
    const std::string name = child.attribute("name").value();
    if (kind == "layer") {
      // An empty list of names marks the first tile layer, also across groups, because the
      // recursion shares one map. Only that layer's cells are read; later ones leave just their
      // names, from which a caller can tell how many there were.
      if (map.tile_layer_names.empty()) {
        map.layer.name = name;
        if (!xml_number(child, "width", 0, MAX_SIDE_READ, map.layer.width, map.file, problem) ||
            !xml_number(child, "height", 0, MAX_SIDE_READ, map.layer.height, map.file, problem))
          return false;
        read_xml_data(child.child("data"), map.layer);
      }
      map.tile_layer_names.push_back(name);
    } else if (kind == "objectgroup" || kind == "imagelayer") {
      map.warnings.push_back(
          {map.file, (kind == "objectgroup" ? "object layer '" : "image layer '") + name + "' is ignored"});
    } else if (kind == "group") {
      if (!read_xml_layers(child, depth + 1, map, problem)) return false;
    }
  }
  return true;
}

// Declared ahead because the map readers of both formats call it, while it needs the tile set
// readers of both.
bool read_tileset_file(const std::string& path, tiled_set_file& set, tiled_note& problem);

bool read_xml_tilesets(const pugi::xml_node& root, tiled_map_file& map, tiled_note& problem) {
  for (const pugi::xml_node& element : root.children("tileset")) {
    // Tested before the next set is read, so no tile set file beyond the limit is opened.
    if (map.tilesets.size() >= TILED_MAX_TILESETS) {
      problem = {map.file, "the map names more than " + std::to_string(TILED_MAX_TILESETS) + " tile sets"};
      return false;
    }
    tiled_set_file set;
    long firstgid = 0;
    if (!xml_number(element, "firstgid", 1, MAX_TILE_ID, firstgid, map.file, problem)) return false;
    const pugi::xml_attribute source = element.attribute("source");
    if (source) {
      if (!read_tileset_file(source_path(map.file, source.value()), set, problem)) return false;
    } else {
      // Set before the body is read, so that a problem in an embedded set names the map that holds
      // it.
      set.file = map.file;
      if (!read_xml_tileset_body(element, set, problem)) return false;
    }
    // The first gid belongs to the map's reference, not to the tile set file, so it is read from
    // the map's element and added once the set itself is complete.
    set.firstgid = static_cast<std::uint32_t>(firstgid);
    map.tilesets.push_back(std::move(set));
  }
  return true;
}

bool parse_xml(const std::string& file, const std::string& text, pugi::xml_document& document,
               tiled_note& problem) {
  if (!within_limits(file, text, format::xml, problem)) return false;
  // load_buffer works on its own copy, so the document does not depend on text afterwards.
  const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
  if (parsed) return true;
  problem = {file, std::string("is no XML file: ") + parsed.description() + " at byte " +
                       std::to_string(parsed.offset)};
  return false;
}

bool read_xml_map(const std::string& text, tiled_map_file& map, tiled_note& problem) {
  pugi::xml_document document;
  if (!parse_xml(map.file, text, document, problem)) return false;
  const pugi::xml_node root = document.document_element();
  if (std::string(root.name()) != "map") {
    problem = {map.file, std::string("is no Tiled map: it holds <") + root.name() + ">, not <map>"};
    return false;
  }
  long infinite = 0;
  // A missing infinite attribute leaves the 0 above, a map of fixed size; the four sizes must be
  // present.
  if (!xml_number(root, "width", 0, MAX_SIDE_READ, map.width, map.file, problem) ||
      !xml_number(root, "height", 0, MAX_SIDE_READ, map.height, map.file, problem) ||
      !xml_number(root, "tilewidth", 0, MAX_SIDE_READ, map.tilewidth, map.file, problem) ||
      !xml_number(root, "tileheight", 0, MAX_SIDE_READ, map.tileheight, map.file, problem) ||
      !xml_number(root, "infinite", 0, 1, infinite, map.file, problem, false))
    return false;
  map.infinite = infinite == 1;
  map.properties = xml_properties(root);
  return read_xml_tilesets(root, map, problem) && read_xml_layers(root, 0, map, problem);
}

// --- TMJ and TSJ ------------------------------------------------------

std::string json_text(const json_value& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  // Unsigned is asked first because is_number_integer is true for such values too:
  // 18446744073709551615 taken as long long would come out as -1.
  if (value.is_number_unsigned()) return std::to_string(value.get<unsigned long long>());
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  if (value.is_number() || value.is_null()) return value.dump();
  return "";  // a class property's members are no value of ours
}

// A key that is missing and one whose value is no string both give an empty string; callers that
// must tell them apart ask contains first.
std::string json_string(const json_value& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

tiled_properties json_properties(const json_value& owner) {
  tiled_properties properties;
  const auto found = owner.find("properties");
  if (found == owner.end() || !found->is_array()) return properties;
  for (const json_value& p : *found) {
    if (!p.is_object()) continue;
    const auto value = p.find("value");
    // A missing type means "string", as in the XML form, while a type that is not a string becomes
    // empty. An entry that is no object has been skipped.
    properties.push_back({json_string(p, "name"), p.contains("type") ? json_string(p, "type") : "string",
                          value == p.end() ? "" : json_text(*value)});
  }
  return properties;
}

bool json_number(const json_value& object, const char* key, long low, long high, long& value,
                 const std::string& file, tiled_note& problem, bool needed = true) {
  const auto found = object.find(key);
  if (found == object.end() && !needed) return true;
  // The second test is needed because json_text also gives the content of strings: "12" in quotes
  // would pass as the number 12. A fraction such as 12.0 already fails on its point. As value may
  // have been written by then, it must not be used after false.
  if (found != object.end() && tiled_whole_number(json_text(*found), low, high, value) &&
      found->is_number_integer())
    return true;
  problem = {file, std::string("\"") + key + "\" is " + (found == object.end() ? "missing" : found->dump()) +
                       ", not a whole number from " + std::to_string(low) + " to " + std::to_string(high)};
  return false;
}

bool read_json_tileset_body(const json_value& object, tiled_set_file& set, tiled_note& problem) {
  set.name = json_string(object, "name");
  if (!json_number(object, "tilewidth", 0, MAX_SIDE_READ, set.tilewidth, set.file, problem) ||
      !json_number(object, "tileheight", 0, MAX_SIDE_READ, set.tileheight, set.file, problem) ||
      !json_number(object, "tilecount", 0, MAX_TILE_ID + 1, set.tilecount, set.file, problem, false))
    return false;
  set.properties = json_properties(object);
  const auto tiles = object.find("tiles");
  // Tiles are optional: a set without the array, or with something else under that key, is read as
  // having no tiles of its own.
  if (tiles == object.end() || !tiles->is_array()) return true;
  for (const json_value& tile : *tiles) {
    if (!tile.is_object()) continue;
    read_tile t;
    if (!json_number(tile, "id", 0, MAX_TILE_ID, t.id, set.file, problem)) return false;
    t.properties = json_properties(tile);
    set.tiles.push_back(std::move(t));
  }
  return true;
}

// An array of gids becomes CSV; an element that is no whole number keeps
// its JSON text, so that decoding names its cell.
void read_json_data(const json_value& layer_object, tiled_layer& layer) {
  layer.encoding = json_string(layer_object, "encoding");
  layer.compression = json_string(layer_object, "compression");
  layer.chunked = layer_object.contains("chunks");
  const auto data = layer_object.find("data");
  // A layer with chunks instead of data leaves here with chunked set and no cells.
  if (data == layer_object.end()) return;
  if (data->is_string()) {
    layer.data = data->get<std::string>();
    // When the encoding is not named, the kind of value decides: a string is taken as base64, an
    // array as CSV.
    if (layer.encoding.empty()) layer.encoding = "base64";
    return;
  }
  if (layer.encoding.empty()) layer.encoding = "csv";
  if (!data->is_array()) return;
  for (const json_value& gid : *data) {
    if (!layer.data.empty()) layer.data += ',';
    // Every element adds its own text, so the order of the array stays the order of the cells. The
    // string "7" keeps its quotes and is refused when decoded, rather than being taken for gid 7.
    layer.data += gid.is_number_integer() ? json_text(gid) : gid.dump();
  }
}

bool read_json_layers(const json_value& parent, int depth, tiled_map_file& map, tiled_note& problem) {
  if (depth > TILED_MAX_GROUP_DEPTH) {
    problem = {map.file,
               "groups of layers nest more than " + std::to_string(TILED_MAX_GROUP_DEPTH) + " deep"};
    return false;
  }
  const auto layers = parent.find("layers");
  if (layers == parent.end() || !layers->is_array()) return true;
  for (const json_value& layer : *layers) {
    if (!layer.is_object()) continue;
    const std::string kind = json_string(layer, "type");
    const std::string name = json_string(layer, "name");
    if (kind == "tilelayer") {
      if (map.tile_layer_names.empty()) {
        map.layer.name = name;
        // In an infinite map a layer may leave out its size, which then stays at its initial
        // value. This relies on map.infinite having been set before the layers are read.
        if (!json_number(layer, "width", 0, MAX_SIDE_READ, map.layer.width, map.file, problem,
                         !map.infinite) ||
            !json_number(layer, "height", 0, MAX_SIDE_READ, map.layer.height, map.file, problem,
                         !map.infinite))
          return false;
        read_json_data(layer, map.layer);
      }
      map.tile_layer_names.push_back(name);
    } else if (kind == "objectgroup" || kind == "imagelayer") {
      map.warnings.push_back(
          {map.file, (kind == "objectgroup" ? "object layer '" : "image layer '") + name + "' is ignored"});
    } else if (kind == "group") {
      // Layers inside a group are read where the group stands, so the first tile layer is the
      // first one met on the way down, not the first at the top level.
      if (!read_json_layers(layer, depth + 1, map, problem)) return false;
    }
  }
  return true;
}

bool read_json_tilesets(const json_value& root, tiled_map_file& map, tiled_note& problem) {
  const auto tilesets = root.find("tilesets");
  if (tilesets == root.end() || !tilesets->is_array()) return true;
  for (const json_value& object : *tilesets) {
    if (map.tilesets.size() >= TILED_MAX_TILESETS) {
      problem = {map.file, "the map names more than " + std::to_string(TILED_MAX_TILESETS) + " tile sets"};
      return false;
    }
    if (!object.is_object()) continue;
    tiled_set_file set;
    long firstgid = 0;
    // A first gid starts at 1, since gid 0 stands for an empty cell in Tiled. Neither order nor
    // overlap with other sets is checked here.
    if (!json_number(object, "firstgid", 1, MAX_TILE_ID, firstgid, map.file, problem)) return false;
    if (object.contains("source")) {
      if (!read_tileset_file(source_path(map.file, json_string(object, "source")), set, problem))
        return false;
    } else {
      set.file = map.file;
      if (!read_json_tileset_body(object, set, problem)) return false;
    }
    set.firstgid = static_cast<std::uint32_t>(firstgid);
    map.tilesets.push_back(std::move(set));
  }
  return true;
}

bool parse_json(const std::string& file, const std::string& text, json_value& document, tiled_note& problem) {
  if (!within_limits(file, text, format::json, problem)) return false;
  // With false as the last argument a syntax error throws nothing but gives a discarded value.
  // That is no object either, so one test catches both cases and the message tells them apart.
  document = json_value::parse(text, nullptr, false);
  if (document.is_object()) return true;
  problem = {
      file, document.is_discarded() ? "is no JSON file: it cannot be parsed" : "is no Tiled file: no object"};
  return false;
}

bool read_json_map(const std::string& text, tiled_map_file& map, tiled_note& problem) {
  json_value root;
  if (!parse_json(map.file, text, root, problem)) return false;
  // The type is optional: a file without it is taken as a map and has to prove itself by its
  // sizes, while one that names another type, such as a tile set, is refused.
  if (root.contains("type") && json_string(root, "type") != "map") {
    problem = {map.file, "is no Tiled map: its type is " + root["type"].dump()};
    return false;
  }
  if (!json_number(root, "width", 0, MAX_SIDE_READ, map.width, map.file, problem) ||
      !json_number(root, "height", 0, MAX_SIDE_READ, map.height, map.file, problem) ||
      !json_number(root, "tilewidth", 0, MAX_SIDE_READ, map.tilewidth, map.file, problem) ||
      !json_number(root, "tileheight", 0, MAX_SIDE_READ, map.tileheight, map.file, problem))
    return false;
  const auto infinite = root.find("infinite");
  // Only a real true counts; a missing key, a number or a string means a fixed size. It has to be
  // settled before read_json_layers, which asks for layer sizes accordingly.
  map.infinite = infinite != root.end() && infinite->is_boolean() && infinite->get<bool>();
  map.properties = json_properties(root);
  return read_json_tilesets(root, map, problem) && read_json_layers(root, 0, map, problem);
}

// --- Tile set files ---------------------------------------------------

bool read_tileset_file(const std::string& path, tiled_set_file& set, tiled_note& problem) {
  // Set before anything can fail, because the body readers put this name in their problems. They
  // follow no further source, so reading never goes deeper than one file below the map.
  set.file = path;
  std::string text;
  std::string why;
  if (!read_host_file(path, text, why)) {
    problem = {path, why};
    return false;
  }
  switch (format_of(text)) {
    case format::xml: {
      pugi::xml_document document;
      if (!parse_xml(path, text, document, problem)) return false;
      const pugi::xml_node root = document.document_element();
      if (std::string(root.name()) != "tileset") {
        problem = {path, std::string("is no Tiled tile set: it holds <") + root.name() + ">, not <tileset>"};
        return false;
      }
      return read_xml_tileset_body(root, set, problem);
    }
    case format::json: {
      json_value root;
      if (!parse_json(path, text, root, problem)) return false;
      if (root.contains("type") && json_string(root, "type") != "tileset") {
        problem = {path, "is no Tiled tile set: its type is " + root["type"].dump()};
        return false;
      }
      return read_json_tileset_body(root, set, problem);
    }
    case format::neither: break;
  }
  problem = {path, "is no Tiled tile set: neither XML nor JSON"};
  return false;
}

}  // namespace

// Exact, case-sensitive match; the first of several equal names wins. The pointer leads into the
// given list and is good only as long as that list lives and is not changed.
const read_property* find_property(const tiled_properties& properties, const std::string& name) {
  for (const read_property& p : properties)
    if (p.name == name) return &p;
  return nullptr;
}

bool read_tiled_map_text(const std::string& path, const std::string& text, tiled_map_file& map,
                         tiled_note& problem) {
  // Clears what an earlier read left, such as layer names that would make the first tile layer
  // look like a later one. path need not be where text came from, but relative tile set files are
  // looked for in its folder.
  map = tiled_map_file();
  map.file = path;
  switch (format_of(text)) {
    case format::xml: return read_xml_map(text, map, problem);
    case format::json: return read_json_map(text, map, problem);
    case format::neither: break;
  }
  problem = {path, "is no Tiled map: neither XML nor JSON"};
  return false;
}

bool read_tiled_map(const std::string& path, tiled_map_file& map, tiled_note& problem) {
  std::string text;
  std::string why;
  if (!read_host_file(path, text, why)) {
    problem = {path, why};
    return false;
  }
  return read_tiled_map_text(path, text, map, problem);
}

// Goes by the name alone and opens nothing: "a.TMX" is accepted, "a.tsx" and "a.tmx.bak" are not,
// as only what follows the last dot counts. The reader itself ignores the extension and judges the
// content.
bool is_tiled_map_name(const std::string& path) {
  const std::string name(pc::name_without_folder(path, pc::path_rules::host));
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = name.substr(dot + 1);
  for (const char* known : {"tmx", "tmj", "json"})
    if (strcasecmp(extension.c_str(), known) == 0) return true;
  return false;
}
