/*
 * Compares two versions of a document part by part and collects the differences as words for a
 * report and, for maps, tile sets and palettes, also as places. Each diff function sets the kind,
 * then passes one differences object through helpers that append to it, so the order of the calls
 * is the order of the report. An empty value stands for a unit that version does not have, and
 * difference_line relies on this when it later turns an entry into "added", "removed" or "was ->
 * now". Values that exist but have nothing to show are therefore given words such as "(none)" or
 * "(empty)".
 */
#include "model/merge/diff.h"

#include <algorithm>
#include <cstdio>

#include "model/merge/textform.h"
#include "model/tileset/blockfields.h"
#include "platform/pathnames.h"

namespace {

// Callers compare first; nothing here checks that the two values differ. An empty was or now makes
// the entry read as added or removed.
void say(differences& d, const std::string& unit, const std::string& was, const std::string& now) {
  d.said.push_back({unit, was, now, ""});
}

// For differences without a value on either side; difference_line returns such a line unchanged.
void say_line(differences& d, const std::string& unit, const std::string& line) {
  d.said.push_back({unit, "", "", line});
}

// "10" or "10-14".
std::string span(int first, int last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}


// Both sides become digits and so are never empty: a change from 0 to 5 reads "0 -> 5", not
// "added".
void compare_number(differences& d, const std::string& unit, long was, long now) {
  if (was != now) say(d, unit, std::to_string(was), std::to_string(now));
}

// Gives the empty string both without a table and when getpath fails, so callers need only one
// test to fall back to the bare number.
std::string table_entry(const serial_table* table, int serial) {
  char path[MAX_PATH_LENGTH];
  if (!table || table->getpath(serial, path) != 0) return "";
  return path;
}

// "serial 3 (TILES\FOREST.TWV)", or "serial 3" when the table cannot say.
std::string serial_words(const serial_table* table, int serial) {
  const std::string path = table_entry(table, serial);
  return "serial " + std::to_string(serial) + (path.empty() ? "" : " (" + path + ")");
}

// --- maps --------------------------------------------------------------

struct cell_value {
  int set;
  int block;
  bool operator==(const cell_value& o) const { return set == o.set && block == o.block; }
  bool operator!=(const cell_value& o) const { return !(*this == o); }
};

// Cells are stored row by row, so the index depends on the map's own width: cell 3, 2 is number 23
// in a map 10 wide and 27 in one 12 wide. Two versions must be compared by x and y, not by index.
cell_value cell_at(const mapweave& map, int x, int y) {
  const int cell = y * map.getwidth() + x;
  return {map.gettileweave_data(cell), map.getblock_data(cell)};
}

void compare_map_header(differences& d, const mapweave& was, const mapweave& now, const serial_table* sets,
                        const serial_table* palettes) {
  const mwvheader& a = was.header;
  const mwvheader& b = now.header;
  if (a.palette_serial_num != b.palette_serial_num)
    say(d, "palette", serial_words(palettes, a.palette_serial_num),
        serial_words(palettes, b.palette_serial_num));
  compare_number(d, "number of tile sets", a.num_of_tileweaves, b.num_of_tileweaves);
  // Runs over the longer list. A slot beyond one version's count gets empty words there: going
  // from two sets to three reports "tile set slot 2 added: serial ...".
  const int slots = std::max(was.getnum_of_tileweaves(), now.getnum_of_tileweaves());
  for (int k = 0; k < slots; ++k) {
    const std::string old_words =
        k < was.getnum_of_tileweaves() ? serial_words(sets, was.tileweave_serial_num[k]) : std::string();
    const std::string new_words =
        k < now.getnum_of_tileweaves() ? serial_words(sets, now.tileweave_serial_num[k]) : std::string();
    if (old_words != new_words) say(d, "tile set slot " + std::to_string(k), old_words, new_words);
  }
  if (a.width != b.width || a.height != b.height)
    say(d, "width and height", std::to_string(a.width) + " x " + std::to_string(a.height),
        std::to_string(b.width) + " x " + std::to_string(b.height));
  compare_number(d, "neighbour above", a.topborder, b.topborder);
  compare_number(d, "neighbour below", a.bottomborder, b.bottomborder);
  compare_number(d, "neighbour left", a.leftborder, b.leftborder);
  compare_number(d, "neighbour right", a.rightborder, b.rightborder);
  if (!std::equal(a.reserved, a.reserved + 3, b.reserved))
    say(d, "reserved bytes", hex_bytes(a.reserved, 3), hex_bytes(b.reserved, 3));
}

// The changed cells of the part both versions have, gathered in reading
// order into rectangles of one change each: a run along the row, then as
// many rows below as repeat it whole.
std::vector<cell_rectangle> changed_rectangles(const mapweave& was, const mapweave& now) {
  const int width = std::min(was.getwidth(), now.getwidth());
  const int height = std::min(was.getheight(), now.getheight());
  std::vector<char> taken(static_cast<std::size_t>(width) * height, 0);
  // True when the cell is in no rectangle yet and makes exactly this change, the same old value
  // and the same new one. Testing taken as well keeps the rectangles from overlapping.
  auto open = [&](int x, int y, const cell_value& from, const cell_value& to) {
    return !taken[static_cast<std::size_t>(y) * width + x] && cell_at(was, x, y) == from &&
           cell_at(now, x, y) == to;
  };
  std::vector<cell_rectangle> found;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const cell_value from = cell_at(was, x, y);
      const cell_value to = cell_at(now, x, y);
      // Skipping taken cells puts each changed cell into one rectangle only, the one begun at its
      // first cell in reading order.
      if (from == to || taken[static_cast<std::size_t>(y) * width + x]) continue;
      int right = x;
      while (right + 1 < width && open(right + 1, y, from, to)) ++right;
      int bottom = y;
      // Takes a row only if the whole run repeats in it. If cells 10-14 change alike in row 3 but
      // only 10-13 in row 4, the first rectangle stays one row high and row 4 starts another.
      for (bool whole = true; whole && bottom + 1 < height;) {
        for (int k = x; k <= right && whole; ++k) whole = open(k, bottom + 1, from, to);
        if (whole) ++bottom;
      }
      for (int row = y; row <= bottom; ++row)
        std::fill_n(taken.begin() + static_cast<std::ptrdiff_t>(row) * width + x, right - x + 1, 1);
      found.push_back({x, y, right - x + 1, bottom - y + 1, from.set, from.block, to.set, to.block});
    }
  }
  return found;
}

// The cells one version has and the other has not, after a change of
// size: the columns to the right of the smaller width, then the rows
// below the smaller height.
void cells_alone(differences& d, const mapweave& smaller, const mapweave& larger, const char* how) {
  // The names hold for each direction apart, not for the whole map, since one side can grow while
  // the other shrinks. From 10 x 8 to 12 x 6, the first call of diff_maps says "cells 10-11, 0-5
  // added" and the swapped one "cells 0-9, 6-7 removed".
  const int width = smaller.getwidth();
  const int height = smaller.getheight();
  if (larger.getwidth() > width && larger.getheight() > 0)
    say_line(
        d, "cells",
        "cells " + span(width, larger.getwidth() - 1) + ", " + span(0, larger.getheight() - 1) + " " + how);
  // The rows below stop at the shared width, so the corner, already told with the columns, is not
  // told twice. From 10 x 8 to 12 x 10 this gives columns 10-11 in rows 0-9, then columns 0-9 in
  // rows 8-9.
  const int across = std::min(width, larger.getwidth());
  if (larger.getheight() > height && across > 0)
    say_line(d, "cells",
             "cells " + span(0, across - 1) + ", " + span(height, larger.getheight() - 1) + " " + how);
}

// The unit must begin with "cell": difference_line knows cell changes by those four letters. x 10,
// width 5, y 3, height 1 gives "cells 10-14, 3".
std::string rectangle_unit(const cell_rectangle& r) {
  const bool one = r.width == 1 && r.height == 1;
  return std::string(one ? "cell " : "cells ") + span(r.x, r.x + r.width - 1) + ", " +
         span(r.y, r.y + r.height - 1);
}

// --- tile sets ---------------------------------------------------------

std::string field_words(const tileweaveblock& b, const block_field& f) {
  // The reserved field is several bytes, not one number, so it is shown and compared as
  // hexadecimal.
  if (f.kind == block_field::reserved) return hex_bytes(b.reserved, sizeof b.reserved);
  return std::to_string(block_field_value(b, f));
}

changed_block compare_pixels(const tileweaveblock& a, const tileweaveblock& b, int number) {
  changed_block c;
  c.block = number;
  // left and top start one past the last pixel, and right and bottom at -1 from the type's
  // defaults, so the first changed pixel sets all four sides.
  c.left = TWVBLOCKWIDTH;
  c.top = TWVBLOCKHEIGHT;
  for (int y = 0; y < TWVBLOCKHEIGHT; ++y)
    for (int x = 0; x < TWVBLOCKWIDTH; ++x) {
      if (a.bitmap[y * TWVBLOCKWIDTH + x] == b.bitmap[y * TWVBLOCKWIDTH + x]) continue;
      ++c.pixels;
      c.left = std::min(c.left, x);
      c.right = std::max(c.right, x);
      c.top = std::min(c.top, y);
      c.bottom = std::max(c.bottom, y);
    }
  // Without a changed pixel left and top would still hold the block's size; starting over restores
  // the defaults, whose right and bottom of -1 mean no box.
  if (c.pixels == 0) c = changed_block{number};
  return c;
}

// Says the pixels first, then the fields in the order of BLOCK_FIELDS. The block becomes a place
// once, however many of its fields differ, and not at all if nothing does.
void compare_block(differences& d, const tileweaveblock& a, const tileweaveblock& b, int number) {
  const std::string name = "block " + std::to_string(number);
  changed_block c = compare_pixels(a, b, number);
  if (c.pixels > 0)
    say_line(d, name + " pixels",
             name + " pixels: " + std::to_string(c.pixels) + " changed, within x " + span(c.left, c.right) +
                 ", y " + span(c.top, c.bottom));
  for (const block_field& f : BLOCK_FIELDS) {
    const std::string old_words = field_words(a, f);
    const std::string new_words = field_words(b, f);
    if (old_words == new_words) continue;
    say(d, name + " " + f.key, old_words, new_words);
    c.attributes = true;
  }
  if (c.pixels > 0 || c.attributes) d.blocks.push_back(c);
}

// Blocks first .. last - 1 that one version alone has.
void blocks_alone(differences& d, int first, int last, bool added) {
  // diff_tilesets calls this for both directions and at least one range is empty: with 4 old and 6
  // new blocks, "added" gets 4 to 6 and "removed" 4 to 4.
  if (first >= last) return;
  const std::string unit = std::string(last - first == 1 ? "block " : "blocks ") + span(first, last - 1);
  say_line(d, unit, unit + (added ? " added" : " removed"));
  // One line covers the whole range, but each block becomes a place of its own.
  for (int n = first; n < last; ++n) {
    changed_block c;
    c.block = n;
    c.added = added;
    c.removed = !added;
    d.blocks.push_back(c);
  }
}

// --- palettes ----------------------------------------------------------

bool in_run(const hueweave& p, int reg) {
  // The end is exclusive: a first colour of 16 and 16 colours hold registers 16 to 31. A palette
  // without colours holds none.
  return reg >= p.getfirst_color() && reg < p.getfirst_color() + p.getnum_of_colors();
}

std::string run_words(const hueweave& p) {
  // Without this case an empty run starting at 0 would read "0 to -1".
  if (p.getnum_of_colors() == 0) return "none";
  return std::to_string(p.getfirst_color()) + " to " +
         std::to_string(p.getfirst_color() + p.getnum_of_colors() - 1);
}

std::string colour_words(const rgbcolor& c) {
  return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

// A register outside the run gives the empty string, so a palette that grows or shrinks reports
// registers added or removed. Inside the run even black has words, "(0, 0, 0)".
std::string register_words(const hueweave& p, int reg) {
  return in_run(p, reg) ? colour_words(p.getcolor(reg)) : std::string();
}

// --- tables ------------------------------------------------------------

// An entry in use may hold the empty path: it is there all the same.
std::string entry_words(const serial_table& table, int n) {
  // Past the end means no such entry, which difference_line must be able to tell from an entry
  // whose path is empty.
  if (n >= table.getnum_of_entries()) return "";
  const std::string path = table_entry(&table, n);
  return path.empty() ? "(empty)" : path;
}

}  // namespace

std::string difference_line(const difference& d) {
  // A ready line comes first, because say_line leaves was and now empty and the next test would
  // take it for an addition.
  if (!d.line.empty()) return d.line;
  if (d.was.empty()) return d.unit + " added: " + d.now;
  if (d.now.empty()) return d.unit + " removed: " + d.was;
  std::string now = d.now;
  const std::string block = " block ";
  const std::size_t set_end = d.was.find(block);
  // Only cell values are shortened; a path in a table entry could contain " block " by chance.
  const bool cells = d.unit.compare(0, 4, "cell") == 0;
  // Compares the values up to and including " block ". "FOREST block 2" and "FOREST block 7" share
  // their first 13 characters, so now becomes "7" and the line ends "FOREST block 2 -> 7"; with
  // different sets both are written out.
  if (cells && set_end != std::string::npos &&
      d.now.compare(0, set_end + block.size(), d.was, 0, set_end + block.size()) == 0)
    now = d.now.substr(set_end + block.size());
  return d.unit + ": " + d.was + " -> " + now;
}

std::string cell_words(const mapweave& map, const serial_table* sets, int set, int block) {
  std::string name;
  // A cell may hold a set index beyond the map's slots; it must not index the serial list and is
  // named by its number below.
  if (set < map.getnum_of_tileweaves()) {
    const std::string path = table_entry(sets, map.tileweave_serial_num[set]);
    name = std::string(pc::name_without_folder(path, pc::path_rules::dos));
    // Cuts at the first dot, so FOREST.TWV becomes FOREST; a name without a dot stays whole, as
    // substr takes npos to mean the rest.
    name = name.substr(0, name.find('.'));
  }
  if (name.empty()) name = "set " + std::to_string(set);
  return name + " block " + std::to_string(block);
}

// Cells are compared by slot and block number, not by the file behind the slot, so a slot given
// another serial shows among the header's lines and not at each cell. Each side is named through
// its own map's slots.
differences diff_maps(const mapweave& was, const mapweave& now, const serial_table* sets,
                      const serial_table* palettes) {
  differences d;
  d.kind = document_kind::map;
  compare_map_header(d, was, now, sets, palettes);
  d.cells = changed_rectangles(was, now);
  for (const cell_rectangle& r : d.cells)
    say(d, rectangle_unit(r), cell_words(was, sets, r.was_set, r.was_block),
        cell_words(now, sets, r.now_set, r.now_block));
  cells_alone(d, was, now, "added");
  // The same function with the versions exchanged: what the old one has beyond the new one was
  // removed.
  cells_alone(d, now, was, "removed");
  return d;
}

differences diff_tilesets(const tileweave& was, const tileweave& now) {
  differences d;
  d.kind = document_kind::tileset;
  // A tile set without block data counts as having none, so the loop below never reads through a
  // null pointer.
  const int old_count = was.getblocks() ? was.getnumofblocks() : 0;
  const int new_count = now.getblocks() ? now.getnumofblocks() : 0;
  compare_number(d, "block count", old_count, new_count);
  const int both = std::min(old_count, new_count);
  for (int n = 0; n < both; ++n) compare_block(d, was.getblocks()[n], now.getblocks()[n], n);
  blocks_alone(d, both, new_count, true);
  blocks_alone(d, both, old_count, false);
  return d;
}

differences diff_palettes(const hueweave& was, const hueweave& now) {
  differences d;
  d.kind = document_kind::palette;
  if (run_words(was) != run_words(now)) say(d, "registers", run_words(was), run_words(now));
  // Goes through all registers, not just the two runs, so those that only one version has are
  // found too, and d.registers comes out in rising order.
  for (int reg = 0; reg < PALETTE_REGISTERS; ++reg) {
    const std::string old_words = register_words(was, reg);
    const std::string new_words = register_words(now, reg);
    if (old_words == new_words) continue;
    say(d, "register " + std::to_string(reg), old_words, new_words);
    d.registers.push_back(reg);
  }
  return d;
}

// Entries are matched by number, since maps refer to them by number. A path inserted in the middle
// therefore shows as a change of each later entry that now holds another path, plus one added at
// the end.
differences diff_tables(const serial_table& was, const serial_table& now) {
  differences d;
  d.kind = document_kind::table;
  const int entries = std::max(was.getnum_of_entries(), now.getnum_of_entries());
  for (int n = 0; n < entries; ++n) {
    const std::string old_words = entry_words(was, n);
    const std::string new_words = entry_words(now, n);
    if (old_words != new_words) say(d, "entry " + std::to_string(n), old_words, new_words);
  }
  return d;
}

differences diff_configurations(const config& was, const config& now) {
  differences d;
  d.kind = document_kind::configuration;
  char old_path[MAX_PATH_LENGTH];
  char new_path[MAX_PATH_LENGTH];
  was.getmwvfile().getpath(old_path);
  now.getmwvfile().getpath(new_path);
  // One side is made a std::string so that != compares the text; two arrays would be compared by
  // address. The map file is the one setting compared here.
  if (std::string(old_path) != new_path)
    say(d, "map file", old_path[0] ? old_path : "(none)", new_path[0] ? new_path : "(none)");
  return d;
}
