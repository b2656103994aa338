/*
 * Turns a map and its tile sets into the text and pictures of Tiled files, all in memory; the disk
 * is touched only to read a file for its hash. The builder adds the tile sets first and writes the
 * map's text last, because that text lists the tile sets' names and first ids. Output names go
 * through free_stem and a set of taken names, which keeps files from colliding with each other or
 * with names the caller reserved. Marks made from hashes go into the files, and the folder
 * functions look for them to tell exported files from others.
 */
#include "model/export/tiled.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "model/export/tiled_files.h"
#include "model/tileset/blockfields.h"
#include "platform/dosfs.h"
#include "platform/pathnames.h"

// Looks for a grid the tiles fill exactly, because sheet_content counts every cell of the picture
// as a tile. No tiles give the default grid.
tiled_grid tiled_sheet_grid(int tiles) {
  tiled_grid grid;
  if (tiles < 1) return grid;
  constexpr int MOST_COLUMNS = MAX_PICTURE_SIDE / TWVBLOCKWIDTH;
  constexpr int MOST_ROWS = MAX_PICTURE_SIDE / TWVBLOCKHEIGHT;
  for (int columns = 1; columns <= tiles && columns <= MOST_COLUMNS; ++columns) {
    if (tiles % columns != 0 || tiles / columns > MOST_ROWS) continue;
    const int distance = std::abs(columns - TILED_PREFERRED_COLUMNS);
    // As columns rise, "<=" lets the wider grid win when two are equally far from the preferred
    // width.
    if (grid.columns == 0 || distance <= std::abs(grid.columns - TILED_PREFERRED_COLUMNS))
      grid = {columns, tiles / columns};
  }
  // Reached when no divisor keeps both sides within the limit. 823 is prime, and one column would
  // need 823 rows where 819 fit. Rounding up then leaves spare cells in the last row.
  if (grid.columns == 0)
    grid = {TILED_FALLBACK_COLUMNS, (tiles + TILED_FALLBACK_COLUMNS - 1) / TILED_FALLBACK_COLUMNS};
  return grid;
}

bool tiled_can_carry(const std::string& text) {
  // Bytes from 0x80 up are refused whether char is signed or not: they are either negative, and so
  // below 0x20, or above 0x7e.
  for (char c : text)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

std::string tiled_hash(const std::string& text) {
  // FNV-1a: a stable hash, the same on every host and in every build.
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    // Without the cast a byte from 0x80 up would be sign-extended where char is signed, and the
    // hash would differ between hosts.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  // Highest four bits first, and always 16 digits, leading zeros included.
  for (int shift = 60; shift >= 0; shift -= 4) hex += digits[(hash >> shift) & 15];
  return hex;
}

// "" means the file could not be opened or read to its end. An empty file still gives 16 digits,
// so the two cannot be confused.
std::string tiled_file_hash(const std::string& dos_path) {
  std::FILE* file = dos::fopen(dos_path.c_str(), "rb");
  if (!file) return "";
  std::string bytes;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must be
  // asked before the file is closed.
  const bool good = !std::ferror(file);
  std::fclose(file);
  return good ? tiled_hash(bytes) : "";
}

std::string tiled_exported_map(const std::string& map_identity, const std::string& dos_path) {
  const std::string bytes = tiled_file_hash(dos_path);
  // Without the file's hash the whole result is empty, so callers never get half of the pair.
  return bytes.empty() ? "" : tiled_hash(map_identity) + " " + bytes;
}

std::string tiled_file_mark(const std::string& mark, const std::string& hash) {
  return hash.empty() ? mark : mark + ", file " + hash;
}

namespace {

// The common start comes first in every mark, which lets tiled_exported_names find any export by
// it. The word after it keeps a map's mark apart from a world's, even for equal identities.
std::string hashed_mark(const char* of, const std::string& identity) {
  return std::string(TILED_MARK_START) + of + " " + tiled_hash(identity);
}

}  // namespace

std::string tiled_mark(const std::string& map_identity) { return hashed_mark("map", map_identity); }

std::string tiled_world_mark(const std::string& world_identity) {
  return hashed_mark("world", world_identity);
}

namespace {

std::string lower(std::string text) {
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool ends_with(const std::string& text, const char* end) {
  const std::string tail(end);
  // The length is tested first, as the subtraction would wrap round for a text shorter than the
  // ending.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Cuts at the last dot. A name without one comes back whole, as rfind then gives npos.
std::string stem_of(const std::string& name) { return name.substr(0, name.rfind('.')); }

const char* const MARKED_ENDINGS[] = {".tmx", ".tsx", ".tmj", ".tsj"};
const char* const TILESET_ENDINGS[] = {".tsx", ".tsj"};

}  // namespace

bool tiled_marked_kind(const std::string& name) {
  const std::string low = lower(name);
  for (const char* end : MARKED_ENDINGS)
    if (ends_with(low, end)) return true;
  return false;
}

namespace {

// The names of the folder's files that carry the mark (any export's when
// it is the marks' common start), with the pictures of such tile sets;
// or, when others is true, the names of all the other files.
std::set<std::string> names_by_mark(const std::vector<tiled_folder_entry>& entries, const std::string& mark,
                                    bool others) {
  // The marked files are collected in a pass of their own, because a picture may be listed before
  // the tile set that makes it the export's.
  std::set<std::string> own;
  for (const tiled_folder_entry& e : entries)
    if (tiled_marked_kind(e.name) && e.head.substr(0, TILED_MARK_SPAN).find(mark) != std::string::npos)
      own.insert(lower(e.name));
  std::set<std::string> names;
  for (const tiled_folder_entry& e : entries) {
    const std::string name = lower(e.name);
    // A picture carries no mark itself and goes by its tile set: a marked town.tsx claims
    // town.png, while a marked town.tmx does not.
    bool mine = own.count(name) > 0;
    if (ends_with(name, ".png"))
      for (const char* end : TILESET_ENDINGS) mine = mine || own.count(stem_of(name) + end) > 0;
    // Picks the export's files when others is false and the rest when it is true. The names are in
    // lower case, the form file_name_part gives to new ones.
    if (mine != others) names.insert(name);
  }
  return names;
}

}  // namespace

// The names a new export has to avoid. Files that carry this mark are left out, so their names can
// be used again.
std::set<std::string> tiled_taken_names(const std::vector<tiled_folder_entry>& entries,
                                        const std::string& mark) {
  return names_by_mark(entries, mark, true);
}

std::set<std::string> tiled_exported_names(const std::vector<tiled_folder_entry>& entries) {
  return names_by_mark(entries, TILED_MARK_START, false);
}

namespace {

std::string hex(const unsigned char* bytes, int count) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (int k = 0; k < count; ++k) {
    text += digits[bytes[k] >> 4];
    text += digits[bytes[k] & 15];
  }
  return text;
}

// A name as a file name can have it on every host: printable ASCII but
// the characters some hosts keep for paths, in lower case.
std::string file_name_part(const std::string& text) {
  std::string part = lower(text);
  // Works byte by byte, so a character of two bytes in UTF-8 becomes two underscores.
  for (char& c : part)
    if (!tiled_can_carry(std::string(1, c)) || std::string("\\/:*?\"<>|").find(c) != std::string::npos)
      c = '_';
  return part;
}

// The file's name without folders and extension: the part the output
// files are named after.
std::string base_name(const std::string& path) {
  const std::string name(pc::name_without_folder(path, pc::path_rules::dos));
  // Cuts at the first dot, unlike stem_of: "A.B.TWV" gives "a".
  return file_name_part(name.substr(0, name.find('.')));
}

// A table path as the file it names: drive C: is the world folder and
// every path starts at its root, so "C:\\TILES\\A.TWV" and "tiles/a.twv"
// are one file.
std::string file_key(const std::string& path) {
  std::string key = path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
  for (char& c : key) c = c == '\\' ? '/' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Both spellings above end up as "TILES/A.TWV". For a path of slashes alone the search gives
  // npos, and erase then empties the key.
  key.erase(0, key.find_first_not_of('/'));
  return key;
}

// The first of stem, stem-2, stem-3, ... under which no file of the
// endings is taken; those names are taken from then on.
std::string free_stem(const std::string& stem, const std::vector<std::string>& endings,
                      std::set<std::string>& taken) {
  // A stem is good only if it is free with every ending, so that a tile set and its picture share
  // it. With "a.png" taken, asking for ".tsx" and ".png" gives "a-2", even if "a.tsx" is free.
  std::string candidate = stem;
  for (int n = 2;; ++n) {
    bool free = true;
    for (const std::string& end : endings) free = free && taken.count(candidate + end) == 0;
    if (free) break;
    candidate = stem + "-" + std::to_string(n);
  }
  for (const std::string& end : endings) taken.insert(candidate + end);
  return candidate;
}

tiled_property block_property(const tileweaveblock& b, const block_field& f) {
  switch (f.kind) {
    case block_field::flag: return boolean_property(f.key, block_field_value(b, f) != 0);
    case block_field::reserved: return text_property(f.key, hex(b.reserved, sizeof b.reserved));
    default: return integer_property(f.key, block_field_value(b, f));
  }
}

// Every field, but the bits without a name only where a block has any.
tiled_properties block_properties(const tileweaveblock& b) {
  tiled_properties list;
  for (const block_field& f : BLOCK_FIELDS)
    if (f.kind != block_field::otherbits || block_field_value(b, f) != 0)
      list.push_back(block_property(b, f));
  return list;
}

// The tile set's tiles are the picture's: as many as its grid holds.
tiled_tileset_content sheet_content(const std::string& name, const tiled_picture& picture) {
  tiled_tileset_content set;
  set.name = name;
  set.image = picture.name;
  set.image_width = picture.picture.width;
  set.image_height = picture.picture.height;
  set.columns = picture.picture.width / TWVBLOCKWIDTH;
  // Spare cells of a fallback grid are counted too, so this can exceed the number of blocks.
  set.tilecount = set.columns * (picture.picture.height / TWVBLOCKHEIGHT);
  return set;
}

using missing_pair = std::pair<int, int>;  // slot, block

// The (slot, block) pairs of the cells that refer to nothing, each with
// its tile id in the order of the pairs.
std::map<missing_pair, int> missing_pairs(const mapweave& map) {
  // The map's keys remove repeats and sort the pairs, so ids can only be given out once all cells
  // are in. Cells naming (2, 5), (0, 300) and (2, 5) again give (0, 300) id 0 and (2, 5) id 1.
  std::map<missing_pair, int> missing;
  for (int cell = 0; cell < map.getcellcount(); ++cell)
    if (cell_picture(map, cell) == missingblockpicture())
      missing.emplace(missing_pair{map.gettileweave_data(cell), map.getblock_data(cell)}, 0);
  int id = 0;
  for (auto& entry : missing) entry.second = id++;
  return missing;
}

tiled_properties map_properties(const mapweave& map, int slots, const std::string& hash) {
  const mwvheader& h = map.header;
  tiled_properties list = {integer_property(TILED_MAP_PALETTE, h.palette_serial_num)};
  for (int k = 0; k < slots; ++k)
    list.push_back(integer_property(TILED_MAP_TILESET + std::to_string(k), map.tileweave_serial_num[k]));
  list.push_back(integer_property(TILED_MAP_ABOVE, h.topborder));
  list.push_back(integer_property(TILED_MAP_BELOW, h.bottomborder));
  list.push_back(integer_property(TILED_MAP_LEFT, h.leftborder));
  list.push_back(integer_property(TILED_MAP_RIGHT, h.rightborder));
  // The header's reserved bytes travel as hex digits, two a byte, so their values are kept
  // exactly.
  list.push_back(text_property(TILED_MAP_RESERVED, hex(h.reserved, sizeof h.reserved)));
  // Without a hash the property is left out altogether instead of written empty.
  if (!hash.empty()) list.push_back(text_property(TILED_EXPORTED, hash));
  return list;
}

// A slot's or shared tile set's file, serial and tiles: one block's
// attributes a tile.
void add_set_content(tiled_tileset_content& set, const tileweave& blocks, const std::string& path, int serial,
                     const std::string& hash) {
  // Appends to the list, so a caller that assigns set.properties must do so before this call, as
  // add_slot does with the slot number.
  set.properties.push_back(text_property(TILED_SET_FILE, path));
  set.properties.push_back(integer_property(TILED_SET_SERIAL, serial));
  if (!hash.empty()) set.properties.push_back(text_property(TILED_EXPORTED, hash));
  // The tile id is the block number; builder::gid relies on this when it adds a block number to
  // the slot's first id.
  for (int n = 0; n < blocks.getnumofblocks(); ++n)
    set.tiles.push_back({n, block_properties(blocks.getblocks()[n])});
}

// How the files of one export are written: their endings and their text.
struct spelling {
  std::string map_ending;
  std::string tileset_ending;
  std::string (*map_text)(const tiled_map_content&, const std::string&);
  std::string (*tileset_text)(const tiled_tileset_content&, const std::string&);
};

spelling spelling_of(tiled_format format) {
  if (format == tiled_format::json) return {".tmj", ".tsj", tmj_text, tsj_text};
  return {".tmx", ".tsx", tmx_text, tsx_text};
}

// One export being made: the names given so far and the files.
class builder {
 public:
  // Map, request and colours are held by reference and must outlive the builder. The taken names
  // are copied, so names given out here do not show in the request.
  builder(const mapweave& map, const tiled_request& request, const rgb_registers& colours)
      : map_(map),
        request_(request),
        colours_(colours),
        form_(spelling_of(request.format)),
        taken_(request.taken) {}

  // Meant for one call on each builder: the members collect the result, and a second call would
  // add everything again.
  tiled_export build() {
    // The map claims its name first, before any tile set can take it.
    const std::string map_stem = free_stem(file_name_part(request_.name), {form_.map_ending}, taken_);
    out_.map.name = map_stem + form_.map_ending;
    const int slots = std::min(map_.getnum_of_tileweaves(), MAXTWVS);
    for (int k = 0; k < slots; ++k) add_slot(k);
    const std::map<missing_pair, int> missing = missing_pairs(map_);
    // Added after the slots, and only when some cell refers to nothing, so a map without such
    // cells gets no extra tile set.
    if (!missing.empty()) add_missing(missing);
    content_.width = map_.getwidth();
    content_.height = map_.getheight();
    content_.properties = map_properties(map_, slots, request_.map_hash);
    // One id a cell, in cell order. The ids agree with the tile sets added above because both
    // sides take their first ids from tiled_slot_firstgid and tiled_missing_firstgid.
    for (int cell = 0; cell < map_.getcellcount(); ++cell) content_.gids.push_back(gid(cell, missing));
    out_.map.text = form_.map_text(content_, tiled_file_mark(request_.mark, request_.map_hash));
    return out_;
  }

 private:
  // A cell with a block gets its slot's first id plus the block number; the others get the id of
  // their pair in the extra tile set. The lookup is dereferenced unchecked, so the pairs must come
  // from the same map.
  long gid(int cell, const std::map<missing_pair, int>& missing) const {
    if (cell_picture(map_, cell) != missingblockpicture())
      return tiled_slot_firstgid(map_.gettileweave_data(cell)) + map_.getblock_data(cell);
    // missing_pairs holds every such cell's pair.
    return tiled_missing_firstgid() +
           missing.find({map_.gettileweave_data(cell), map_.getblock_data(cell)})->second;
  }

  // The request's list may be shorter than the number of slots; a slot past its end has no hash.
  std::string hash_of(int k) const {
    return static_cast<std::size_t>(k) < request_.set_hashes.size() ? request_.set_hashes[k] : std::string();
  }

  std::string path_of(int k) const {
    return static_cast<std::size_t>(k) < request_.set_files.size() ? request_.set_files[k] : std::string();
  }

  // The picture of slot k's file: made for the first slot naming the
  // file, shared by the others.
  const tiled_picture& slot_picture(int k, const std::string& stem) {
    const std::string key = file_key(path_of(k));
    if (!picture_of_file_.count(key)) {
      const tiled_grid grid = tiled_sheet_grid(map_.tilesets[k].getnumofblocks());
      out_.pictures.push_back({stem + ".png", tileset_sheet(map_.tilesets[k], colours_, grid.columns)});
      // An index stays right when later pictures make the list grow, where a pointer might not.
      picture_of_file_[key] = out_.pictures.size() - 1;
    }
    // The reference is for immediate use, as adding another picture may move the list's elements.
    // add_slot reads the name and size from it at once.
    return out_.pictures[picture_of_file_[key]];
  }

  void add_slot(int k) {
    // A slot with a ready tile set file only refers to it by name; no tile set text or picture is
    // made for it here.
    if (static_cast<std::size_t>(k) < request_.shared_sets.size() && !request_.shared_sets[k].empty()) {
      content_.tilesets.push_back({tiled_slot_firstgid(k), request_.shared_sets[k]});
      return;
    }
    const std::string path = path_of(k);
    // Must be asked before slot_picture runs, which records the file and would make the answer
    // always true.
    const bool shared = picture_of_file_.count(file_key(path)) > 0;
    std::vector<std::string> endings = {form_.tileset_ending};
    // Only the slot that makes the picture reserves a name for it. If map "town" has A.TWV in two
    // slots and the names are free, the result is town-a.tsx and town-a-2.tsx with the single
    // picture town-a.png; the tile sets stay apart because slot and serial are the slot's own.
    if (!shared) endings.push_back(".png");
    const std::string stem =
        free_stem(file_name_part(request_.name) + "-" + base_name(path), endings, taken_);
    tiled_tileset_content set = sheet_content(path, slot_picture(k, stem));
    set.properties = {integer_property(TILED_SET_SLOT, k)};
    add_set_content(set, map_.tilesets[k], path, map_.tileweave_serial_num[k], hash_of(k));
    add_tileset(stem, set, tiled_slot_firstgid(k), hash_of(k));
  }

  void add_missing(const std::map<missing_pair, int>& missing) {
    const std::string stem =
        free_stem(file_name_part(request_.name) + "-missing-cells", {form_.tileset_ending, ".png"}, taken_);
    // Every tile shows the same pattern. The slot and block properties set below tell them apart
    // and keep what the cells referred to.
    const std::vector<block_pixels> pictures(missing.size(), missingblockpicture());
    const tiled_grid grid = tiled_sheet_grid(static_cast<int>(missing.size()));
    out_.pictures.push_back({stem + ".png", block_grid(pictures, grid.columns, colours_)});
    tiled_tileset_content set = sheet_content(TILED_MISSING_NAME, out_.pictures.back());
    set.properties = {boolean_property(TILED_MISSING, true)};
    for (const auto& entry : missing)
      set.tiles.push_back({entry.second,
                           {integer_property(TILED_MISSING_SLOT, entry.first.first),
                            integer_property(TILED_MISSING_BLOCK, entry.first.second)}});
    // No hash is passed, so this tile set carries the bare mark.
    add_tileset(stem, set, tiled_missing_firstgid());
  }

  // The file and the map's reference to it are added together under one name, so the two lists
  // cannot disagree.
  void add_tileset(const std::string& stem, const tiled_tileset_content& set, long firstgid,
                   const std::string& hash = "") {
    const std::string name = stem + form_.tileset_ending;
    out_.tilesets.push_back({name, form_.tileset_text(set, tiled_file_mark(request_.mark, hash))});
    content_.tilesets.push_back({firstgid, name});
  }

  const mapweave& map_;
  const tiled_request& request_;
  const rgb_registers& colours_;
  const spelling form_;
  std::set<std::string> taken_;
  // From file_key to an index in out_.pictures, so different spellings of one path find the same
  // picture.
  std::map<std::string, std::size_t> picture_of_file_;
  tiled_map_content content_;
  tiled_export out_;
};

}  // namespace

tiled_export export_to_tiled(const mapweave& map, const tiled_request& request,
                             const rgb_registers& colours) {
  return builder(map, request, colours).build();
}

// Makes one tile set to be used by several maps, so it carries no slot property, which belongs to
// a single map. The names it takes are added to the caller's set, and the next call with that set
// avoids them.
tiled_shared_tileset tiled_shared_set(const tileweave& set, const std::string& set_file, int serial,
                                      const std::string& stem, tiled_format format,
                                      const rgb_registers& colours, const std::string& mark,
                                      std::set<std::string>& taken, const std::string& set_hash) {
  const spelling form = spelling_of(format);
  const std::string free = free_stem(file_name_part(stem), {form.tileset_ending, ".png"}, taken);
  tiled_shared_tileset shared;
  const tiled_grid grid = tiled_sheet_grid(set.getnumofblocks());
  // Comes before sheet_content, which reads the picture's name and size.
  shared.picture = {free + ".png", tileset_sheet(set, colours, grid.columns)};
  tiled_tileset_content content = sheet_content(set_file, shared.picture);
  add_set_content(content, set, set_file, serial, set_hash);
  shared.file = {free + form.tileset_ending, form.tileset_text(content, tiled_file_mark(mark, set_hash))};
  return shared;
}

std::string tiled_base_name(const std::string& path) { return base_name(path); }

// Names are compared letter for letter, so stem and endings need the same case as the names in
// taken, which the folder functions give in lower case.
std::string tiled_free_stem(const std::string& stem, const std::vector<std::string>& endings,
                            std::set<std::string>& taken) {
  return free_stem(stem, endings, taken);
}
