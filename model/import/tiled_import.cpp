/*
 * Turns a map saved by Tiled into a plan for a world, settles the plan against what the world
 * holds by now, and writes the result. The calls go in that order: prepare_tiled_import reads and
 * checks the input and fills the plan in memory, settle_tiled_import merges or refuses and may
 * change the plan, and write_tiled_import alone replaces output files. Most helpers return false
 * at the first fault and leave its text in a tiled_note, which prepare_tiled_import hands to the
 * report; warnings go to the report at once and stop nothing. The plan's lists of changed slots,
 * world sets and exported hashes share one index and must grow and shrink together.
 */
#include "model/import/tiled_import.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include "model/export/tiled.h"
#include "model/files/serial.h"
#include "model/import/tiled_layer.h"
#include "model/map/mwvparts.h"
#include "model/merge/merge.h"
#include "model/tileset/blockfields.h"
#include "platform/dosfs.h"
#include "platform/hostfiles.h"

namespace {

// check_shape holds both sides to this, so a map has at most 255 x 255 = 65025 cells.
constexpr long MAX_SIDE = 255;
// The bound of every number that ends up in one unsigned char, such as a slot's serial. The range
// is tested before the cast, which would turn 256 into 0 without a word.
constexpr long MAX_U8 = 255;
// The same for the palette's serial and the four borders, which the header holds as 16-bit
// numbers.
constexpr long MAX_U16 = 65535;
// The top four bits of a gid are no part of its number: 0x80000005 is gid 5, flipped. Masking them
// off leaves 28 bits.
constexpr std::uint32_t GID_FLAGS = 0xF0000000u;  // flipped three ways, and rotated on hex maps
// Every fault of a layer's data is cured the same way: Tiled rewrites the data whole.
const char* const LAYER_DATA_REMEDY = ": save the map again in Tiled with Tile Layer Format CSV";

// Gives false whatever it is told, so that a caller can report and leave in one return statement.
bool refused(report& told, const tiled_note& problem) {
  told.error(problem.file, problem.text);
  return false;
}

// Messages build their range from the same constants the checks use, so the two cannot drift
// apart.
std::string range_text(long low, long high) {
  return "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
}

// Takes exactly two digits a byte, of either case: "0aF3" with count 2 gives 0x0a and 0xf3. The
// bytes are stored as the digits are read, so after a bad digit the earlier ones are already
// overwritten; a caller must drop the target when this returns false.
bool hex_bytes(const std::string& text, unsigned char* bytes, std::size_t count) {
  if (text.size() != 2 * count) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return false;
    // The first digit of a pair replaces the whole byte and so clears what it held; the second is
    // joined in below it. "4f" stores 0x40 and then 0x40 | 15 = 0x4f.
    if (k % 2 == 0) bytes[k / 2] = static_cast<unsigned char>(digit << 4);
    if (k % 2 == 1) bytes[k / 2] = static_cast<unsigned char>(bytes[k / 2] | digit);
  }
  return true;
}

// The reverse of hex_bytes, always in lower case. Since differences() compares texts, "0A" typed
// in Tiled for an exported "0a" counts as no change.
std::string hex_text(const unsigned char* bytes, std::size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t k = 0; k < count; ++k) {
    text += digits[bytes[k] >> 4];
    text += digits[bytes[k] & 15];
  }
  return text;
}

// --- The map's shape and header ---------------------------------------

bool check_shape(const tiled_map_file& tiled, tiled_note& problem) {
  const std::string& file = tiled.file;
  // Only the first fault is told, and the order counts: the layer's name and size are looked at
  // only once it is known that there is exactly one tile layer.
  if (tiled.infinite) {
    problem = {
        file,
        "the map is infinite; import reads maps of a fixed size: untick Infinite in Tiled's map properties"};
  } else if (tiled.width < 1 || tiled.width > MAX_SIDE || tiled.height < 1 || tiled.height > MAX_SIDE) {
    problem = {file, "the map is " + std::to_string(tiled.width) + " x " + std::to_string(tiled.height) +
                         " cells; a map has 1 to 255 cells a side: resize it in Tiled"};
  } else if (tiled.tilewidth != TWVBLOCKWIDTH || tiled.tileheight != TWVBLOCKHEIGHT) {
    problem = {file, "the map's tiles are " + std::to_string(tiled.tilewidth) + " x " +
                         std::to_string(tiled.tileheight) +
                         " pixels, not 24 x 20: give it 24 x 20 tiles in Tiled's map properties"};
  } else if (tiled.tile_layer_names.empty()) {
    problem = {file, "the map has no tile layer: add one in Tiled and paint the map on it"};
  } else if (tiled.tile_layer_names.size() > 1) {
    // Two names can be quoted without a further test, since this branch is reached with at least
    // two layers.
    problem = {file, "the map has " + std::to_string(tiled.tile_layer_names.size()) + " tile layers ('" +
                         tiled.tile_layer_names[0] + "', '" + tiled.tile_layer_names[1] +
                         "', ...); import reads a map of one: delete the second layer or merge it"};
  } else if (tiled.layer.width != tiled.width || tiled.layer.height != tiled.height) {
    // resolve_cells puts gid number k of the layer into cell number k of the map, which is the
    // right cell only while both have the same width and height.
    problem = {file, "layer '" + tiled.layer.name + "' is " + std::to_string(tiled.layer.width) + " x " +
                         std::to_string(tiled.layer.height) + " cells, the map " +
                         std::to_string(tiled.width) + " x " + std::to_string(tiled.height) +
                         ": fill the new cells or shrink the map"};
  } else {
    return true;
  }
  return false;
}

// The slot number of a property "tileset<k>", or -1 for any other name.
long slot_serial_property(const std::string& name) {
  // Compared by prefix first, so the substr below starts within the name; the bare prefix leaves
  // no digits to read.
  const std::string prefix = TILED_MAP_TILESET;
  long slot = -1;
  if (name.compare(0, prefix.size(), prefix) != 0) return -1;
  const std::string digits = name.substr(prefix.size());
  // The number written back must equal the text, which leaves one spelling for a slot: "07" reads
  // as 7 but is not "7". Later lookups build the name from the number and would not find the other
  // spelling.
  if (!tiled_whole_number(digits, 0, 99, slot) || std::to_string(slot) != digits) return -1;
  return slot;
}

// An absent property is a fault only when needed; otherwise value becomes 0 with a warning and the
// result is true. A property that is there but is no number from 0 to high is a fault in both
// cases, so a typing error is never taken for 0.
bool map_number(report& told, const tiled_map_file& tiled, const char* name, long high, bool needed,
                long& value, tiled_note& problem) {
  const read_property* p = find_property(tiled.properties, name);
  if (!p) {
    if (needed)
      problem = {tiled.file, std::string("the map has no property '") + name +
                                 "': add it in Tiled's map properties, or export the map again"};
    if (!needed) told.warning(tiled.file, std::string("the map has no property '") + name + "': it is 0");
    value = 0;
    // With needed set this is false and problem is filled in; without it, true and value is 0.
    return !needed;
  }
  if (tiled_whole_number(p->value, 0, high, value)) return true;
  problem = {tiled.file, std::string("map property '") + name + "' is '" + p->value + "', not " +
                             range_text(0, high) + ": set it to one in Tiled's map properties"};
  return false;
}

// Serves only to choose which properties read_header warns about as ignored. A property some other
// step reads, such as the exported hash, must be listed too, or the user is told that it has no
// effect.
bool is_header_property(const std::string& name) {
  for (const char* known : {TILED_MAP_PALETTE, TILED_MAP_ABOVE, TILED_MAP_BELOW, TILED_MAP_LEFT,
                            TILED_MAP_RIGHT, TILED_MAP_RESERVED, TILED_MAP_WRITE_TILESETS, TILED_EXPORTED})
    if (name == known) return true;
  return false;
}

// The number of slots: tileset0 .. tileset<n-1>, every one there.
bool slot_count(const tiled_map_file& tiled, int& count, tiled_note& problem) {
  // Stays -1 when no property names a slot.
  long highest = -1;
  for (const read_property& p : tiled.properties) highest = std::max(highest, slot_serial_property(p.name));
  // Tested before the search for gaps and before anything is stored by slot, as the map's array of
  // serials has room for MAXTWVS slots only.
  if (highest >= MAXTWVS) {
    problem = {tiled.file, "map property '" + std::string(TILED_MAP_TILESET) + std::to_string(highest) +
                               "': a map has at most " + std::to_string(MAXTWVS) +
                               " tile sets: remove the property in Tiled"};
    return false;
  }
  // The loop runs at least once, so a map without a single slot property is refused for lacking
  // slot 0. With slots 0 and 2 present, highest is 2 and the loop stops at 1, the gap.
  for (long k = 0; k <= std::max(highest, 0L); ++k)
    if (!find_property(tiled.properties, TILED_MAP_TILESET + std::to_string(k))) {
      problem = {tiled.file, "the map has no property '" + std::string(TILED_MAP_TILESET) +
                                 std::to_string(k) + "' (the tile set serial of slot " + std::to_string(k) +
                                 "): add it in Tiled's map properties, or export the map again"};
      return false;
    }
  count = static_cast<int>(highest + 1);
  return true;
}

// Declared ahead because the slot messages below need it; the body is with the other tile set
// helpers.
std::string set_named(const tiled_set_file& set);

// Whether the map has none of the properties an export gives a map: one
// made in Tiled from the export's tile sets.
bool made_in_tiled(const tiled_map_file& tiled) {
  // Either the palette or one slot property is enough to treat the map as exported, and then
  // read_header demands the full set of them. Border properties alone do not count.
  for (const read_property& p : tiled.properties)
    if (p.name == TILED_MAP_PALETTE || slot_serial_property(p.name) >= 0) return false;
  return true;
}

// The slots of a map made in Tiled, from its tile sets as the export
// writes them: each carries its serial, and a slot's own its slot; those
// with a file alone take the free slots in the order of their first gids.
bool slots_from_tile_sets(const tiled_map_file& tiled, mapweave& map, int& slots, tiled_note& problem) {
  // Pointers into tiled.tilesets, so that sorting them leaves the map file as it was read. The set
  // of missing cells takes no slot.
  std::vector<const tiled_set_file*> sets;
  for (const tiled_set_file& set : tiled.tilesets)
    if (!find_property(set.properties, TILED_MISSING)) sets.push_back(&set);
  std::stable_sort(sets.begin(), sets.end(), [](const tiled_set_file* a, const tiled_set_file* b) {
    return a->firstgid < b->firstgid;
  });
  // -1 marks a free slot; 0 cannot, because it is a valid serial.
  std::vector<int> serial_of(MAXTWVS, -1);
  std::vector<const tiled_set_file*> unplaced;
  // First pass: every set must have a good serial, and those that name a slot take it. The others
  // wait until all named slots are known.
  for (const tiled_set_file* set : sets) {
    const read_property* serial = find_property(set->properties, TILED_SET_SERIAL);
    const read_property* slot = find_property(set->properties, TILED_SET_SLOT);
    long number = 0, place = 0;
    if (!serial || !tiled_whole_number(serial->value, 0, MAX_U8, number)) {
      problem = {
          set->file,
          set_named(*set) + " has no serial number (property '" + TILED_SET_SERIAL +
              "'), and the map none of the export's properties to take it from: give the tile set a '" +
              TILED_SET_SERIAL + "' property, its serial in TWV.TBL"};
      return false;
    }
    if (!slot) {
      unplaced.push_back(set);
      continue;
    }
    // The range test has to come first, as place is used as an index right after it. A slot
    // already taken by another set is refused the same way as one out of range.
    if (!tiled_whole_number(slot->value, 0, MAXTWVS - 1, place) || serial_of[place] >= 0) {
      problem = {set->file, set_named(*set) + " has slot '" + slot->value +
                                "', which is not a free slot from 0 to " + std::to_string(MAXTWVS - 1) +
                                ": give it a slot no other tile set has"};
      return false;
    }
    serial_of[place] = static_cast<int>(number);
  }
  // Second pass, into what is left. Say the sets in gid order are serial 5 without a slot, serial
  // 7 with slot 0 and serial 9 without a slot: the slots become 7, 5, 9. In a single pass serial 5
  // would take slot 0 and the set that names it would be refused.
  for (const tiled_set_file* set : unplaced) {
    const auto free = std::find(serial_of.begin(), serial_of.end(), -1);
    if (free == serial_of.end()) {
      problem = {tiled.file, "the map has more than " + std::to_string(MAXTWVS) +
                                 " tile sets: remove the ones it does not need in Tiled"};
      return false;
    }
    long number = 0;
    // The first pass refused every set whose serial is absent or out of range, so neither the
    // pointer nor the result is tested again.
    tiled_whole_number(find_property(set->properties, TILED_SET_SERIAL)->value, 0, MAX_U8, number);
    *free = static_cast<int>(number);
  }
  // One past the highest slot in use, or 0 when the map has no set but that of the missing cells;
  // has_tile_sets refuses the latter.
  slots = 0;
  for (int k = 0; k < MAXTWVS; ++k)
    if (serial_of[k] >= 0) slots = k + 1;
  // A gap can only come from slots named by the sets themselves, since the second pass fills the
  // lowest free one first. Sets with slots 0 and 2 give slots = 3 and stop here at 1.
  for (int k = 0; k < slots; ++k) {
    if (serial_of[k] < 0) {
      problem = {tiled.file, "no tile set of the map has slot " + std::to_string(k) +
                                 ", though one has slot " + std::to_string(slots - 1) +
                                 ": number the slots from 0 without a gap"};
      return false;
    }
    map.tileweave_serial_num[k] = static_cast<unsigned char>(serial_of[k]);
  }
  return true;
}

// Fills the header, the serials of the slots and the size of the cell arrays. The serials must be
// in place before read_map_parts and slot_file are used, as these go by them.
bool read_header(report& told, const tiled_map_file& tiled, mapweave& map, tiled_note& problem) {
  mwvheader& h = map.header;
  // Starts from a fresh header, so that a field no property sets has its default and not a value
  // left from before.
  h = mwvheader();
  long palette = 0, above = 0, below = 0, left = 0, right = 0;
  int slots = 0;
  // A map made in Tiled takes its serials from its tile sets and may lack a palette, which is then
  // 0 with a warning; an exported map must have both as properties.
  const bool new_map = made_in_tiled(tiled);
  if (!map_number(told, tiled, TILED_MAP_PALETTE, MAX_U16, !new_map, palette, problem) ||
      !(new_map ? slots_from_tile_sets(tiled, map, slots, problem) : slot_count(tiled, slots, problem)) ||
      !map_number(told, tiled, TILED_MAP_ABOVE, MAX_U16, false, above, problem) ||
      !map_number(told, tiled, TILED_MAP_BELOW, MAX_U16, false, below, problem) ||
      !map_number(told, tiled, TILED_MAP_LEFT, MAX_U16, false, left, problem) ||
      !map_number(told, tiled, TILED_MAP_RIGHT, MAX_U16, false, right, problem))
    return false;
  // Skipped for a map made in Tiled, whose serials slots_from_tile_sets has already stored. For
  // the others slot_count has shown that each name from 0 to slots - 1 is there.
  for (int k = 0; k < slots && !new_map; ++k) {
    long serial = 0;
    const std::string name = TILED_MAP_TILESET + std::to_string(k);
    if (!map_number(told, tiled, name.c_str(), MAX_U8, true, serial, problem)) return false;
    map.tileweave_serial_num[k] = static_cast<unsigned char>(serial);
  }
  const read_property* reserved = find_property(tiled.properties, TILED_MAP_RESERVED);
  // The text must give every reserved byte; a shorter one is refused, not padded.
  if (reserved && !hex_bytes(reserved->value, h.reserved, sizeof h.reserved)) {
    problem = {tiled.file, "map property '" + std::string(TILED_MAP_RESERVED) + "' is '" + reserved->value +
                               "', not " + std::to_string(2 * sizeof h.reserved) +
                               " hex digits: set it back to the exported value in Tiled, or remove it"};
    return false;
  }
  if (!reserved)
    told.warning(tiled.file,
                 "the map has no property '" + std::string(TILED_MAP_RESERVED) + "': it is 000000");
  for (const read_property& p : tiled.properties)
    if (!is_header_property(p.name) && slot_serial_property(p.name) < 0)
      told.warning(tiled.file, "map property '" + p.name + "' is ignored");
  // The casts below lose nothing: map_number held these values to 0 to 65535, and slots came from
  // a count bounded by MAXTWVS.
  h.palette_serial_num = static_cast<std::uint16_t>(palette);
  h.num_of_tileweaves = static_cast<unsigned char>(slots);
  h.topborder = static_cast<std::uint16_t>(above);
  h.bottomborder = static_cast<std::uint16_t>(below);
  h.leftborder = static_cast<std::uint16_t>(left);
  h.rightborder = static_cast<std::uint16_t>(right);
  // The sides were held to 1 to 255 by check_shape, so the casts to int are exact. A failure here
  // can only be told as lack of memory.
  if (map.resizecells(static_cast<int>(tiled.width), static_cast<int>(tiled.height)) == NO_ERROR) return true;
  problem = {tiled.file, "there is no memory for the map's cells"};
  return false;
}

// The map loader takes no map of no tile set, so none is written.
bool has_tile_sets(const tiled_map_file& tiled, const mapweave& map, tiled_note& problem) {
  // Matters for a map made in Tiled, where slots_from_tile_sets may find no set to place;
  // slot_count already insists on slot 0. Later range tests up to the number of slots less one
  // rely on there being at least one.
  if (map.getnum_of_tileweaves() > 0) return true;
  problem = {tiled.file,
             "the map has no tile set of the world, only the set of missing cells; a map needs one: "
             "add a tile set an export wrote to the map in Tiled"};
  return false;
}

// --- Tile sets --------------------------------------------------------

// What a tile set of the Tiled map stands for.
struct set_role {
  // Points into the tiled_map_file, as the tile pointers below do, so a role must not outlive it.
  const tiled_set_file* set = nullptr;
  bool missing = false;  // the cells that refer to nothing
  // Means nothing when missing is set, and is then 0 like a real first slot: test missing before
  // using it.
  int slot = 0;
  std::unordered_map<long, const read_tile*> tiles;  // by local id, the first of each
};

std::string set_named(const tiled_set_file& set) { return "tile set '" + set.name + "'"; }

// Two steps: the slot gives a serial, the serial a path in the table of tile sets. With serial 17
// in slot 2, slot 2 stands for entry 17. Call it only when both the map's serials and the tables
// have been read.
std::string slot_file(const world_tables& tables, const mapweave& map, int slot) {
  return entry_path(tables.sets, map.tileweave_serial_num[slot]);
}

// Compares canonical paths, so two spellings of one path agree. A path without a canonical form
// equals nothing, not even another such path, which two empty keys otherwise would.
bool same_file(const std::string& a, const std::string& b) {
  const std::string key = dos::canonical_path(a.c_str());
  return !key.empty() && key == dos::canonical_path(b.c_str());
}

// The slot its file property names, when it names exactly one.
bool slot_by_file(const tiled_set_file& set, const world_tables& tables, const mapweave& map,
                  const std::string& file, int& slot, tiled_note& problem) {
  // All matches are gathered instead of stopping at the first, because two slots may have serials
  // that lead to the same file. The file then does not tell which slot is meant, and the set must
  // say so itself.
  std::vector<int> slots;
  for (int k = 0; k < map.getnum_of_tileweaves(); ++k)
    if (same_file(slot_file(tables, map, k), file)) slots.push_back(k);
  if (slots.size() == 1) {
    slot = slots[0];
    return true;
  }
  problem = {set.file, set_named(set) + " has no property '" + TILED_SET_SLOT + "', and its file " + file +
                           (slots.empty() ? std::string(" is the file of no slot of the map: give it a '") +
                                                TILED_SET_SLOT + "' property"
                                          : " is the file of more than one slot: it needs the property")};
  return false;
}

// The slot property decides, or failing that the file; whatever else the set carries must then
// agree with the map. This catches a serial changed on one side only, which would paint the cells
// with blocks of another tile set.
bool resolve_slot(const tiled_set_file& set, const world_tables& tables, const mapweave& map, int& slot,
                  tiled_note& problem) {
  const read_property* slot_property = find_property(set.properties, TILED_SET_SLOT);
  const read_property* file = find_property(set.properties, TILED_SET_FILE);
  const read_property* serial = find_property(set.properties, TILED_SET_SERIAL);
  const int slots = map.getnum_of_tileweaves();
  long number = 0;
  if (!slot_property && !file) {
    problem = {set.file, set_named(set) + " has neither a '" + TILED_SET_SLOT + "' nor a '" + TILED_SET_FILE +
                             "' property: it is no tile set of the map: add the tile set's image through "
                             "`mapweave import-sheet`, or remove it"};
    return false;
  }
  if (!slot_property) {
    if (!slot_by_file(set, tables, map, file->value, slot, problem)) return false;
  } else if (!tiled_whole_number(slot_property->value, 0, slots - 1, number)) {
    problem = {set.file, set_named(set) + " has slot '" + slot_property->value +
                             "'; the map's slots are 0 to " + std::to_string(slots - 1) +
                             ": set it to one of them"};
    return false;
  } else {
    slot = static_cast<int>(number);
  }
  // The map is the measure: with serial 17 in slot 2, a set that says slot 2 and serial 16 is
  // refused, whichever of the two was meant. A set without a serial property passes.
  const int map_serial = map.tileweave_serial_num[slot];
  if (serial && (!tiled_whole_number(serial->value, 0, MAX_U8, number) || number != map_serial)) {
    problem = {set.file, set_named(set) + " (slot " + std::to_string(slot) + ") has serial '" +
                             serial->value + "', but the map property '" + TILED_MAP_TILESET +
                             std::to_string(slot) + "' is " + std::to_string(map_serial) +
                             ": make the two alike in Tiled"};
    return false;
  }
  // Holds by itself when the slot was found through the file; it is a real test when the slot
  // property chose the slot.
  if (file && !same_file(file->value, slot_file(tables, map, slot))) {
    problem = {set.file, set_named(set) + " (slot " + std::to_string(slot) + ") has file " + file->value +
                             ", but tile set serial " + std::to_string(map_serial) + " of the map is " +
                             slot_file(tables, map, slot) + " in TWV.TBL: set the map property '" +
                             TILED_MAP_TILESET + std::to_string(slot) +
                             "' to the file's serial, or the tile set's file back"};
    return false;
  }
  return true;
}

// The properties named here are read elsewhere in the import; any other is kept out of the result,
// and the user is told.
void warn_set_properties(report& told, const tiled_set_file& set) {
  for (const read_property& p : set.properties)
    if (p.name != TILED_SET_SLOT && p.name != TILED_SET_FILE && p.name != TILED_SET_SERIAL &&
        p.name != TILED_MISSING && p.name != TILED_EXPORTED)
      told.warning(set.file, set_named(set) + ": property '" + p.name + "' is ignored");
}

bool resolve_set(report& told, const tiled_set_file& set, const world_tables& tables, const mapweave& map,
                 set_role& role, tiled_note& problem) {
  role.set = &set;
  if (set.tilewidth != TWVBLOCKWIDTH || set.tileheight != TWVBLOCKHEIGHT) {
    problem = {set.file, set_named(set) + " has tiles of " + std::to_string(set.tilewidth) + " x " +
                             std::to_string(set.tileheight) + " pixels, not 24 x 20"};
    return false;
  }
  const read_property* missing = find_property(set.properties, TILED_MISSING);
  // The property must be there and say "true"; otherwise the set has to prove its slot like any
  // other.
  role.missing = missing && missing->value == "true";
  if (!role.missing && !resolve_slot(set, tables, map, role.slot, problem)) return false;
  // emplace leaves an entry that is already there, so of two tiles with one id the first wins.
  // collect_changes relies on this to skip the second.
  for (const read_tile& tile : set.tiles) role.tiles.emplace(tile.id, &tile);
  warn_set_properties(told, set);
  return true;
}

// In the order of their first gids, no two starting at one gid.
bool resolve_sets(report& told, const tiled_map_file& tiled, const world_tables& tables, const mapweave& map,
                  std::vector<set_role>& roles, tiled_note& problem) {
  // Made in full size first, so that each role is filled in place. The order by first gid
  // afterwards is what the binary search in resolve_cell needs.
  roles.assign(tiled.tilesets.size(), set_role());
  for (std::size_t k = 0; k < tiled.tilesets.size(); ++k)
    if (!resolve_set(told, tiled.tilesets[k], tables, map, roles[k], problem)) return false;
  std::stable_sort(roles.begin(), roles.end(),
                   [](const set_role& a, const set_role& b) { return a.set->firstgid < b.set->firstgid; });
  // After the sort equal first gids stand side by side, so comparing each with its neighbour finds
  // them all. Of two such sets a gid could not tell which one it means.
  for (std::size_t k = 1; k < roles.size(); ++k)
    if (roles[k].set->firstgid == roles[k - 1].set->firstgid) {
      problem = {tiled.file, set_named(*roles[k - 1].set) + " and " + set_named(*roles[k].set) +
                                 " both start at gid " + std::to_string(roles[k].set->firstgid)};
      return false;
    }
  return true;
}

// --- Cells ------------------------------------------------------------

// The cell's pair from a tile of the missing cells' set.
bool missing_pair(const set_role& role, long local, int& slot, int& block, std::string& why) {
  // A tile that the set does not describe is treated like one without properties, and so gets the
  // same refusal.
  const auto found = role.tiles.find(local);
  const tiled_properties none;
  const tiled_properties& properties = found == role.tiles.end() ? none : found->second->properties;
  const read_property* s = find_property(properties, TILED_MISSING_SLOT);
  const read_property* b = find_property(properties, TILED_MISSING_BLOCK);
  const std::string tile = "shows tile " + std::to_string(local) + " of " + set_named(*role.set);
  if (!s || !b) {
    why = tile + ", which names no cell: it has no '" + TILED_MISSING_SLOT + "' and '" + TILED_MISSING_BLOCK +
          "' properties";
    return false;
  }
  long value = 0;
  // Each number is only held to one byte, not to the map's slots or a set's blocks: the pair is
  // put back into the cell as it is, though it refers to nothing.
  for (const read_property* p : {s, b}) {
    if (!tiled_whole_number(p->value, 0, MAX_U8, value)) {
      why = tile + ", whose " + p->name + " is '" + p->value + "', not " + range_text(0, MAX_U8);
      return false;
    }
    (p == s ? slot : block) = static_cast<int>(value);
  }
  return true;
}

// Turns one gid into the slot and block of a cell, or says in why what is wrong with it. why is
// worded to follow the cell's name, which resolve_cells puts before it.
bool resolve_cell(std::uint32_t gid, const std::vector<set_role>& roles, const world_tables& tables,
                  const mapweave& map, int& slot, int& block, std::string& why) {
  const std::uint32_t plain = gid & ~GID_FLAGS;
  // Gid 0 is an empty cell. With a flag set it is told apart, since a cell that only looks empty
  // would puzzle the user.
  if (plain == 0) {
    why = (gid & GID_FLAGS)
              ? "is flipped or rotated; import takes tiles as the set draws them: flip it back in Tiled"
              : "is empty";
    return false;
  }
  // Finds the first set that starts after the gid; the one before it holds the tile. With sets
  // starting at 1, 101 and 301, gid 150 stops at 301 and belongs to the set at 101 as its tile 49,
  // and gid 101 is tile 0 of that same set.
  const auto after = std::upper_bound(roles.begin(), roles.end(), plain,
                                      [](std::uint32_t g, const set_role& r) { return g < r.set->firstgid; });
  // The gid is below the first set's start, or there is no set at all; without this test the step
  // back below would leave the vector.
  if (after == roles.begin()) {
    why = "has gid " + std::to_string(plain) + ", which belongs to no tile set: paint it with a tile of one";
    return false;
  }
  const set_role& role = *(after - 1);
  const long local = static_cast<long>(plain - role.set->firstgid);
  // The user knows the tile by its number in the set, as Tiled shows it.
  if (gid & GID_FLAGS) {
    why = "shows tile " + std::to_string(local) + " of " + set_named(*role.set) +
          " flipped or rotated; import takes tiles as the set draws them: flip it back in Tiled";
    return false;
  }
  // Must come before the slot is used, as a role of the missing cells has none. Its tiles are
  // pairs to look up, not block numbers.
  if (role.missing) return missing_pair(role, local, slot, block, why);
  const tileweave& set = map.tilesets[role.slot];
  const std::string tile = "shows tile " + std::to_string(local) + " of " + set_named(*role.set);
  // The tile set's file as the world has it now is the first bound; it may have fewer blocks than
  // the image Tiled shows.
  if (local >= set.getnumofblocks()) {
    why = tile + ", which is no block (" + slot_file(tables, map, role.slot) + " has " +
          counted(set.getnumofblocks(), "block", "blocks") + "): paint it with a tile the set has";
    return false;
  }
  // Past the set's own count the gid is no tile of it in Tiled either.
  if (role.set->tilecount >= 0 && local >= role.set->tilecount) {
    why = tile + ", which has " + counted(static_cast<int>(role.set->tilecount), "tile", "tiles") +
          ": paint it with a tile the set has";
    return false;
  }
  slot = role.slot;
  block = static_cast<int>(local);
  return true;
}

bool resolve_cells(const tiled_map_file& tiled, const std::vector<std::uint32_t>& gids,
                   const std::vector<set_role>& roles, const world_tables& tables, mapweave& map,
                   tiled_note& problem) {
  // The cell arrays must hold as many cells as there are gids. The first bad cell ends the import,
  // with the cells before it already stored in the map.
  for (std::size_t cell = 0; cell < gids.size(); ++cell) {
    int slot = 0, block = 0;
    std::string why;
    if (!resolve_cell(gids[cell], roles, tables, map, slot, block, why)) {
      problem = {tiled.file, tiled_cell_name(cell, tiled.width) + " " + why};
      return false;
    }
    map.getblock_data()[cell] = static_cast<unsigned char>(block);
    map.gettileweave_data()[cell] = static_cast<unsigned char>(slot);
  }
  return true;
}

// --- Block attributes -------------------------------------------------

std::string field_text(const tileweaveblock& b, const block_field& f) {
  // Writes each field in the form parsed_field reads, so a value taken over unchanged comes back
  // as the same text.
  if (f.kind == block_field::flag) return block_field_value(b, f) ? "true" : "false";
  if (f.kind == block_field::reserved) return hex_text(b.reserved, sizeof b.reserved);
  return std::to_string(block_field_value(b, f));
}

// "16, 64, 128": the bits of the info byte without a name.
std::string other_bits_text() {
  std::string text;
  // Runs through 1, 2, 4 and on to 128; the next step, 256, is past MAX_U8 and ends the loop.
  for (int bit = 1; bit <= MAX_U8; bit <<= 1)
    if (bit & BLOCK_OTHER_BITS) text += (text.empty() ? "" : ", ") + std::to_string(bit);
  return text;
}

// What a field takes, as a refusal says it.
std::string field_range(const block_field& f) {
  // Must tell the same ranges as parsed_field accepts: a new kind of field needs a case in both.
  switch (f.kind) {
    case block_field::flag: return "true or false";
    case block_field::byte: return range_text(0, MAX_U8);
    case block_field::word: return range_text(0, MAX_U16);
    case block_field::reserved: return std::to_string(2 * sizeof tileweaveblock().reserved) + " hex digits";
    case block_field::otherbits: return "a sum of the bits without a name (" + other_bits_text() + ")";
  }
  return "";
}

// For most kinds the block is changed only when the text is good. The reserved bytes are the
// exception, as hex_bytes writes while it reads, so a block should be thrown away after a false.
bool parsed_field(tileweaveblock& b, const block_field& f, const std::string& text) {
  long value = 0;
  bool good = false;
  switch (f.kind) {
    // Only the exact words are taken: "True" or "1" is refused and not read as false.
    case block_field::flag:
      good = text == "true" || text == "false";
      value = text == "true";
      break;
    case block_field::byte: good = tiled_whole_number(text, 0, MAX_U8, value); break;
    case block_field::word: good = tiled_whole_number(text, 0, MAX_U16, value); break;
    case block_field::reserved: return hex_bytes(text, b.reserved, sizeof b.reserved);
    case block_field::otherbits:
      // A bit that has a name belongs to a flag field of its own and is refused here. If the
      // unnamed bits are 16, 64 and 128, then 80 = 64 + 16 is taken and 20 = 16 + 4 is not.
      good = tiled_whole_number(text, 0, MAX_U8, value) && (value & ~BLOCK_OTHER_BITS) == 0;
      break;
  }
  if (good) set_block_field_value(b, f, value);
  return good;
}

bool set_field(tileweaveblock& b, const block_field& f, const std::string& text, std::string& why) {
  if (parsed_field(b, f, text)) return true;
  why = std::string(f.key) + " is '" + text + "', not " + field_range(f);
  return false;
}

// "jumpx 0 -> 5, impassable false -> true"; empty when nothing changed.
std::string differences(const tileweaveblock& before, const tileweaveblock& after) {
  // Doubles as the test for equality throughout the import: an empty text means no change. Only
  // the fields in BLOCK_FIELDS are compared, so a difference in a block's picture does not show.
  std::string text;
  for (const block_field& f : BLOCK_FIELDS) {
    const std::string old_value = field_text(before, f);
    const std::string new_value = field_text(after, f);
    if (old_value != new_value)
      text += (text.empty() ? "" : ", ") + std::string(f.key) + " " + old_value + " -> " + new_value;
  }
  return text;
}

const block_field* field_named(const std::string& name) {
  for (const block_field& f : BLOCK_FIELDS)
    if (name == f.key) return &f;
  return nullptr;
}

// The block as the tile's properties have it; a property that is not
// there leaves its field as it is.
bool block_of_tile(report& told, const tiled_set_file& set, const read_tile& tile, tileweaveblock& block,
                   tiled_note& problem) {
  const std::string where = set_named(set) + ", tile " + std::to_string(tile.id) + ": ";
  for (const read_property& p : tile.properties) {
    // An unknown name only brings a warning, so a user's own properties do no harm; a known name
    // with a bad value stops the import.
    const block_field* f = field_named(p.name);
    std::string why;
    if (!f) {
      told.warning(set.file, where + "property '" + p.name + "' is ignored");
    } else if (!set_field(block, *f, p.value, why)) {
      problem = {set.file, where + why};
      return false;
    }
  }
  return true;
}

// Documents are not copied as such (their files are one of a kind): these
// copy what a merge looks at. False when there is no memory for it.
bool copied_set(const tileweave& from, tileweave& to) {
  const int count = from.getnumofblocks();
  std::unique_ptr<tileweaveblock[]> blocks = tileweave::newblocks(count);
  // Also false when the source has no blocks to copy, and then to is left untouched.
  if (!blocks || !from.getblocks()) return false;
  std::copy(from.getblocks(), from.getblocks() + count, blocks.get());
  // The new array passes into the hands of to, which shares nothing with from afterwards; a merge
  // can then write into one while it reads the other.
  return to.create(count, std::move(blocks)).ok();
}

// Copies the header, the serials and both cell arrays, but not the map's tile sets, which are
// merged one by one in settle_set.
bool copied_map(const mapweave& from, mapweave& to) {
  const int count = from.getcellcount();
  std::unique_ptr<unsigned char[]> blocks = mapweave::newcells(count, false);
  std::unique_ptr<unsigned char[]> sets = mapweave::newcells(count, false);
  if (!blocks || !sets) return false;
  std::copy(from.getblock_data(), from.getblock_data() + count, blocks.get());
  std::copy(from.gettileweave_data(), from.gettileweave_data() + count, sets.get());
  to.header = from.header;
  std::memcpy(to.tileweave_serial_num, from.tileweave_serial_num, sizeof to.tileweave_serial_num);
  // Both arrays have the cell count of the source whose header was just copied, so header and
  // cells agree.
  to.adoptcells(std::move(blocks), std::move(sets));
  return true;
}

// A block a tile set changes: its new attributes and the set saying so.
struct changed_block {
  tileweaveblock block;
  // The first set that held the block, kept for the message on a disagreement and for its exported
  // hash. It points into the tiled_map_file.
  const tiled_set_file* by;
};
using changes_by_file = std::map<std::string, std::map<int, changed_block>>;  // canonical path, block

// Every block a tile set of the map holds is taken, changed or not, so
// that two copies of one set that disagree are caught even when one of
// them keeps the file's value: saving either would undo the other.
bool collect_changes(report& told, const set_role& role, const world_tables& tables, const mapweave& map,
                     changes_by_file& changes, tiled_note& problem) {
  const tileweave& set = map.tilesets[role.slot];
  // Keyed by file and not by slot, so that sets in different slots that stand for one file meet
  // under the same key.
  const std::string file = dos::canonical_path(slot_file(tables, map, role.slot).c_str());
  for (const read_tile& tile : role.set->tiles) {
    // Comparing addresses skips a second tile with the same id, of which role.tiles kept the
    // first. at() finds every id, because resolve_set put them all in. A tile without properties
    // asks for nothing.
    if (role.tiles.at(tile.id) != &tile || tile.properties.empty()) continue;
    if (!set.hasblock(static_cast<int>(tile.id))) {
      told.warning(role.set->file, set_named(*role.set) + ", tile " + std::to_string(tile.id) +
                                       " is no block: its properties are ignored");
      continue;
    }
    // Begins with the attributes the file has, so that a property the tile lacks leaves its field
    // alone.
    tileweaveblock after = set.getblocks()[tile.id];
    if (!block_of_tile(told, *role.set, tile, after, problem)) return false;
    // Keeps the first set's version when the block is already there, and at then refers to it. If
    // one set has jumpx 0 for block 12 and another 5, the comparison yields a text and the import
    // stops; if they agree, the second adds nothing.
    const auto [at, added] = changes[file].emplace(static_cast<int>(tile.id), changed_block{after, role.set});
    if (!added && !differences(at->second.block, after).empty()) {
      problem = {role.set->file, set_named(*at->second.by) + " and " + set_named(*role.set) + " both hold " +
                                     slot_file(tables, map, role.slot) + " and disagree on block " +
                                     std::to_string(tile.id) +
                                     ": make them alike in Tiled, or remove one of them from the map"};
      return false;
    }
  }
  return true;
}

// The hash the export recorded of the file the set stands for; empty when
// none did.
std::string exported_hash(const tiled_properties& properties) {
  const read_property* p = find_property(properties, TILED_EXPORTED);
  return p ? p->value : "";
}

bool read_block_changes(report& told, const std::vector<set_role>& roles, const std::string& world,
                        tiled_import& plan, tiled_note& problem) {
  // All sets are collected before any block is changed, so each is compared with the file's own
  // values and not with another set's changes.
  changes_by_file changes;
  for (const set_role& role : roles)
    if (!role.missing && !collect_changes(told, role, plan.tables, plan.map, changes, problem)) return false;
  for (const auto& [file, blocks] : changes) {
    // Takes the first slot with this file. The search below needs no end of its own, since each
    // key was made from the path of some slot of this same map.
    int slot = 0;
    while (dos::canonical_path(slot_file(plan.tables, plan.map, slot).c_str()) != file) ++slot;
    tileweave& set = plan.map.tilesets[slot];
    // The tile set as the world has it, copied before the loop below changes it. settle_set merges
    // against it and recount_changes compares with it.
    auto before = std::make_unique<tileweave>();
    if (!copied_set(set, *before)) {
      problem = {shown_name(world, slot_file(plan.tables, plan.map, slot)),
                 "there is no memory for the tile set"};
      return false;
    }
    std::vector<std::string> lines;
    for (const auto& [number, change] : blocks) {
      const std::string changed = differences(set.getblocks()[number], change.block);
      if (changed.empty()) continue;
      lines.push_back(shown_name(world, slot_file(plan.tables, plan.map, slot)) + ": block " +
                      std::to_string(number) + ": " + changed);
      set.getblocks()[number] = change.block;  // its picture is the file's, as read
    }
    // Tiles whose properties all equal the file's values leave nothing to write, and the file
    // stays out of the plan.
    if (lines.empty()) continue;
    // Three lists with one index: entry k of each is about the same tile set. Add to all of them
    // or to none.
    plan.changed_slots.push_back(slot);
    plan.world_sets.push_back(std::move(before));
    // blocks is never empty, as a file gets its key only along with a block. The hash is that of
    // the set which supplied the lowest block number.
    plan.exported_set_hashes.push_back(exported_hash(blocks.begin()->second.by->properties));
    plan.changes.insert(plan.changes.end(), lines.begin(), lines.end());
  }
  return true;
}

// --- Inputs -----------------------------------------------------------

void note_world_input(tiled_import& plan, const std::string& world, const std::string& dos_path) {
  // A file that is not there is left out: it cannot be overwritten by mistake, which is what the
  // list is for.
  const std::string host = dos::existing_host_path(dos_path.c_str());
  if (!host.empty()) plan.inputs.push_back({shown_name(world, dos_path), host});
}

void note_inputs(const tiled_map_file& tiled, const std::string& world, tiled_import& plan) {
  plan.inputs.push_back({tiled.file, tiled.file});
  // A set kept inside the map names the map's own file, which is in the list already.
  for (const tiled_set_file& set : tiled.tilesets)
    if (set.file != tiled.file) plan.inputs.push_back({set.file, set.file});
  note_world_input(plan, world, "TWV.TBL");
  note_world_input(plan, world, "HWV.TBL");
  for (int k = 0; k < plan.map.getnum_of_tileweaves(); ++k)
    note_world_input(plan, world, slot_file(plan.tables, plan.map, k));
  note_world_input(plan, world, entry_path(plan.tables.palettes, plan.map.header.palette_serial_num));
}

}  // namespace

// The order is forced by what each step needs: the header's serials before the parts, the parts
// before the tile sets, and these before the cells. On false the plan may be half filled and
// should be dropped.
bool prepare_tiled_import(report& told, const std::string& tiled_file, const std::string& world, bool blocks,
                          tiled_import& plan) {
  plan.world = world;
  tiled_map_file tiled;
  tiled_note problem;
  if (!read_tiled_map(tiled_file, tiled, problem)) return refused(told, problem);
  for (const tiled_note& w : tiled.warnings) told.warning(w.file, w.text);
  if (!check_shape(tiled, problem) || !read_header(told, tiled, plan.map, problem) ||
      !has_tile_sets(tiled, plan.map, problem))
    return refused(told, problem);
  // Needs the serials from read_header and supplies the tables and tile sets for all that follows.
  // It is handed the report itself, so there is no note to pass on here.
  if (!read_map_parts(told, plan.map, plan.tables, tiled_file, world)) return false;
  std::vector<std::uint32_t> gids;
  std::string why;
  if (!decode_tiled_layer(tiled.layer, gids, why))
    return refused(told, {tiled.file, "layer '" + tiled.layer.name + "': " + why + LAYER_DATA_REMEDY});
  // Holds pointers into the local tiled, so whatever the plan is to keep from it is copied as text
  // or numbers.
  std::vector<set_role> roles;
  if (!resolve_sets(told, tiled, plan.tables, plan.map, roles, problem) ||
      !resolve_cells(tiled, gids, roles, plan.tables, plan.map, problem))
    return refused(told, problem);
  // Without blocks no attribute is taken from the tiles, and the import adds no tile set to those
  // to be written.
  if (blocks && !read_block_changes(told, roles, world, plan, problem)) return refused(told, problem);
  plan.exported_map_hash = exported_hash(tiled.properties);
  note_inputs(tiled, world, plan);
  return true;
}

namespace {

// The contents as the document's own file holds them; false when they
// cannot be made.
bool contents_of(io_file& document, std::string& bytes) {
  // writecontents wants a FILE, so the bytes go through a temporary one, which vanishes when it is
  // closed.
  std::FILE* file = std::tmpfile();
  if (!file) return false;
  bool good = document.writecontents(file) == NO_ERROR;
  // Back to the start, which is also what lets a stream just written to be read.
  std::rewind(file);
  bytes.clear();
  char buffer[4096];
  std::size_t got = 0;
  while (good && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  // fread gives 0 at the end of the file and on an error alike; ferror tells the two apart, so
  // that cut-off contents are not taken for whole ones.
  good = good && !std::ferror(file);
  std::fclose(file);
  return good;
}

}  // namespace

namespace {

// Keeps the message readable: of 13 conflicts 10 are named, followed by "; and 3 more".
constexpr std::size_t CONFLICTS_SHOWN = 10;

// One line for the conflicts, at most CONFLICTS_SHOWN of them named.
std::string conflicts_text(const std::vector<merge_conflict>& conflicts) {
  std::string text;
  for (std::size_t k = 0; k < conflicts.size() && k < CONFLICTS_SHOWN; ++k)
    text += (k ? "; " : "") + conflicts[k].unit + " (exported " + conflicts[k].base + ", now " +
            conflicts[k].ours + ", in Tiled " + conflicts[k].theirs + ")";
  if (conflicts.size() > CONFLICTS_SHOWN)
    text += "; and " + std::to_string(conflicts.size() - CONFLICTS_SHOWN) + " more";
  return text;
}

const char* const CHANGED_BOTH_WAYS =
    ": make them alike in Tiled or in the world, or use --force to take Tiled's";

bool settle_map(report& told, tiled_import& plan, const tiled_against& against, const std::string& shown) {
  // No target means nothing to overwrite, and force means that the plan's map goes in as it is;
  // neither needs a comparison.
  if (!against.target || against.force) return true;
  if (!against.base) {
    // A target that is another file than the one exported is no later
    // version of it: only the identity's hash, the first word, tells.
    const std::string& exported = plan.exported_map_hash;
    // Each hash is words parted by spaces. Exported "a b" against "a c" has the same first word
    // but differs as a whole, so the map was changed since and is refused; "d c" is another file
    // and passes. A hash without a space counts as one word. With no exported hash there is
    // nothing to compare.
    const std::string& now = against.target_hash;
    if (exported.empty() || exported == now ||
        exported.substr(0, exported.find(' ')) != now.substr(0, now.find(' ')))
      return true;
    told.error(shown, "was changed after this export: export it again, or use --merge BASE.MWV, or --force");
    return false;
  }
  // The merge puts its result into plan.map, so Tiled's version has to be read from a copy.
  const auto theirs = std::make_unique<mapweave>();
  if (!copied_map(plan.map, *theirs)) {
    told.error(shown, "cannot be merged: there is no memory for it");
    return false;
  }
  const merge_result merged = merge_maps(*against.base, *against.target, *theirs, plan.map);
  if (!merged.ok()) {
    told.error(shown, "cannot be merged: " + merged.why);
    return false;
  }
  // Changes on different cells or fields are joined without a word; only what both sides changed
  // differently stops here, and then the plan must not be written.
  if (merged.conflicts.empty()) return true;
  told.error(shown, "was changed both after the export and in Tiled: " + conflicts_text(merged.conflicts) +
                        CHANGED_BOTH_WAYS);
  return false;
}

// The base's tile set of the file slot's set stands for; null when the
// base holds none.
const tileweave* base_set(const tiled_import& base, const tiled_import& plan, int slot) {
  // Matched by file, because the base map may have the same tile set in another slot.
  const std::string file = slot_file(plan.tables, plan.map, slot);
  for (int k = 0; k < base.map.getnum_of_tileweaves(); ++k)
    if (same_file(slot_file(base.tables, base.map, k), file)) return &base.map.tilesets[k];
  return nullptr;
}

// Decides over entry k of the plan's lists, in the manner of settle_map, but against the tile
// set's file in the world.
bool settle_set(report& told, tiled_import& plan, const tiled_against& against, std::size_t k) {
  const int slot = plan.changed_slots[k];
  const std::string file = slot_file(plan.tables, plan.map, slot);
  const std::string named = shown_name(plan.world, file);
  if (against.force) return true;
  // Null both when no base was given and when the base's map does not use this file. Either way
  // only the recorded hash is left to go by.
  const tileweave* base = against.base_import ? base_set(*against.base_import, plan, slot) : nullptr;
  if (!base) {
    const std::string& exported = plan.exported_set_hashes[k];
    // Here the whole hash must match: the file was found through the map's own table, so one that
    // differs was changed and is not taken for another file.
    if (exported.empty() || exported == tiled_file_hash(file)) return true;
    told.error(named,
               "was changed after this export: export the map again, or use --merge with the "
               "exported map, or --force");
    return false;
  }
  const auto theirs = std::make_unique<tileweave>();
  if (!copied_set(plan.map.tilesets[slot], *theirs)) {
    told.error(named, "cannot be merged: there is no memory for it");
    return false;
  }
  // Base, the world's version kept before the import, and Tiled's; the result replaces the set in
  // the plan.
  const merge_result merged = merge_tilesets(*base, *plan.world_sets[k], *theirs, plan.map.tilesets[slot]);
  if (!merged.ok()) {
    told.error(named, "cannot be merged: " + merged.why);
    return false;
  }
  if (merged.conflicts.empty()) return true;
  told.error(named, "was changed both after the export and in Tiled: " + conflicts_text(merged.conflicts) +
                        CHANGED_BOTH_WAYS);
  return false;
}

// The changes lines and slots again, for what the merges left to write.
void recount_changes(tiled_import& plan) {
  // New lists are built beside the old ones and swapped in at the end, so the index k stays good
  // throughout.
  std::vector<int> slots;
  std::vector<std::unique_ptr<tileweave>> sets;
  std::vector<std::string> hashes;
  plan.changes.clear();
  for (std::size_t k = 0; k < plan.changed_slots.size(); ++k) {
    const int slot = plan.changed_slots[k];
    const tileweave& now = plan.map.tilesets[slot];
    const tileweave& before = *plan.world_sets[k];
    bool any = false;
    // Goes only as far as both sets have blocks, so that neither array is read past its end.
    for (int n = 0; n < now.getnumofblocks() && n < before.getnumofblocks(); ++n) {
      const std::string changed = differences(before.getblocks()[n], now.getblocks()[n]);
      if (changed.empty()) continue;
      plan.changes.push_back(shown_name(plan.world, slot_file(plan.tables, plan.map, slot)) + ": block " +
                             std::to_string(n) + ": " + changed);
      any = true;
    }
    // After a merge the set may equal the world's again, for instance when the same change was
    // made there; it is then dropped from all three lists and not written.
    if (!any) continue;
    slots.push_back(slot);
    // Leaves a null pointer in the old list, which is replaced as a whole below; nothing may use
    // the old entry after this.
    sets.push_back(std::move(plan.world_sets[k]));
    hashes.push_back(plan.exported_set_hashes[k]);
  }
  plan.changed_slots = slots;
  plan.world_sets = std::move(sets);
  plan.exported_set_hashes = hashes;
}

}  // namespace

// Call it between preparing and writing. On false the map or some sets may already be merged while
// others are not, so the plan is not to be written.
bool settle_tiled_import(report& told, tiled_import& plan, const tiled_against& against,
                         const std::string& shown) {
  if (!settle_map(told, plan, against, shown)) return false;
  for (std::size_t k = 0; k < plan.changed_slots.size(); ++k)
    if (!settle_set(told, plan, against, k)) return false;
  // Only after every set is settled: it moves the world's sets, which settle_set still reads, and
  // may shorten the lists the loop goes through.
  recount_changes(plan);
  return true;
}

std::string tiled_import_journal(const std::string& world) { return world + "/" + IMPORT_JOURNAL_NAME; }

bool write_tiled_import(report& told, tiled_import& plan, const std::string& target,
                        const std::string& shown) {
  struct output {
    std::string path;
    std::string shown;
    // Not owned: it points to a tile set or the map within plan, which outlives the list.
    io_file* document;
  };
  // The map goes last, so that a map is never newer than its tile sets.
  std::vector<output> outputs;
  for (int slot : plan.changed_slots) {
    const std::string path = slot_file(plan.tables, plan.map, slot);
    outputs.push_back({path, shown_name(plan.world, path), &plan.map.tilesets[slot]});
  }
  outputs.push_back({target, shown, &plan.map});
  // The contents of all files are made in memory before the first is replaced, so a path or
  // document that fails here leaves the world as it was.
  std::vector<pc::output_file> files;
  for (const output& out : outputs) {
    const std::string host = dos::creatable_host_path(out.path.c_str());
    std::string bytes;
    if (host.empty()) {
      told.error(out.shown, "cannot be written: it is read-only, no file, or its folder is not there");
      return false;
    }
    if (!contents_of(*out.document, bytes)) {
      told.error(out.shown, "cannot be written: its contents could not be made");
      return false;
    }
    files.push_back({host, bytes});
  }
  std::string failed;
  // One file is replaced by itself. Several belong together, a map and the sets its cells point
  // into, and go through the journal of the world.
  const std::string why = files.size() == 1
                              ? pc::replace_files(files, failed)
                              : pc::replace_files_journaled(files, tiled_import_journal(plan.world), failed);
  if (why.empty()) return true;
  // Starts as the bare path, which is what the user sees if the failure was at none of the output
  // files. files and outputs were filled in step, so k means the same in both.
  std::string named = failed;
  for (std::size_t k = 0; k < files.size(); ++k)
    if (files[k].path == failed) named = outputs[k].shown;
  told.error(named, "cannot be written: " + why);
  return false;
}

// Tells which input a write to target would overwrite, by the name shown to the user; empty when
// there is none or the target does not exist yet.
std::string tiled_import_input_at(const tiled_import& plan, const std::string& target) {
  const std::string host = dos::existing_host_path(target.c_str());
  const std::string real = host.empty() ? "" : pc::real_path(host);
  // An empty path must leave here, or it would match any input whose real path cannot be found
  // either. Real paths are compared so that two names for one file are seen as the same.
  if (real.empty()) return "";
  for (const tiled_import::input& in : plan.inputs)
    if (pc::real_path(in.host) == real) return in.shown;
  return "";
}
