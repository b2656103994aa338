// The three-way merge of every kind of document: for each kind a table
// of cases (a change on one side, the same change on both, different
// changes on both, a size or count changed on one side, appends on both)
// with the merged document and the units in conflict; and the conflict
// file, written and read back and refused when it is no conflict file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model/files/config.h"
#include "model/files/serial.h"
#include "model/merge/conflicts.h"
#include "model/merge/merge.h"
#include "model/tileset/blockfields.h"
#include "support/files.h"
#include "support/harness.h"

namespace {

using testing_support::machine_test;
using testing_support::sampleblock;
using testing_support::storage_refusal;

// Builds a base document, edits copies of it as ours and theirs, merges the three and compares the
// result with the expected document. For maps, tile sets and palettes the expected document is a
// further copy of the base, edited by hand; tables and the configuration list it outright. Most
// comparisons go through a text form, so a failed check prints readable contents, and conflicts
// are compared as an ordered list of unit names. A conflict is not a failure of the merge: the
// result is still complete and holds ours in the disputed unit. The last tests take the conflict
// list through its text form and back.
std::vector<std::string> units_of(const merge_result& r) {
  std::vector<std::string> units;
  for (const merge_conflict& c : r.conflicts) units.push_back(c.unit);
  return units;
}

// --- Maps

void set_cell(mapweave& m, int x, int y, int set, int block) {
  // The index uses the map's present width, so a resize has to come before painting cells that
  // only the new size has. Nothing checks x and y here: they must lie inside the map. Set and
  // block are cut to one byte.
  m.gettileweave_data()[y * m.getwidth() + x] = static_cast<unsigned char>(set);
  m.getblock_data()[y * m.getwidth() + x] = static_cast<unsigned char>(block);
}

// Keeps the cells top left, as the map settings do; new cells cleared.
void resize_map(mapweave& m, int width, int height) {
  // The old size and both cell arrays are copied out before the resize, because a cell's index
  // depends on the width: cell 3, 2 is at 2 * 8 + 3 = 19 in a map 8 wide, but at 2 * 10 + 3 = 23
  // in one 10 wide.
  const int oldwidth = m.getwidth(), oldheight = m.getheight();
  std::vector<unsigned char> blocks(m.getblock_data(), m.getblock_data() + m.getcellcount());
  std::vector<unsigned char> sets(m.gettileweave_data(), m.gettileweave_data() + m.getcellcount());
  // A failed ASSERT leaves only this helper; the test that called it goes on with the failure
  // recorded.
  ASSERT_EQ(m.resizecells(width, height), NO_ERROR);
  // Only the part common to both sizes is put back. From 8 x 6 to 10 x 7 that is the whole old
  // map, from 8 x 6 to 4 x 3 its top left 4 x 3 cells.
  for (int y = 0; y < std::min(height, oldheight); ++y)
    for (int x = 0; x < std::min(width, oldwidth); ++x)
      set_cell(m, x, y, sets[y * oldwidth + x], blocks[y * oldwidth + x]);
}

void copy_map(const mapweave& from, mapweave& to) {
  // The resize comes first so that the target has room for the cells copied below, one byte per
  // cell in each of the two arrays.
  to.resizecells(from.getwidth(), from.getheight());
  to.header = from.header;
  // The whole slot array is copied, slots past the number in use included.
  std::memcpy(to.tileweave_serial_num, from.tileweave_serial_num, sizeof to.tileweave_serial_num);
  std::memcpy(to.getblock_data(), from.getblock_data(), from.getcellcount());
  std::memcpy(to.gettileweave_data(), from.gettileweave_data(), from.getcellcount());
}

// 8 x 6 cells of two tile sets, each cell different from its neighbours.
void base_map(mapweave& m) {
  // Cell x, y gets set (x + y) % 2 and block x + 8 * y, so the blocks run from 0 to 47 without a
  // repeat. Cell 3, 2 holds set 1 block 19 and cell 4, 4 set 0 block 36; the expected conflicts
  // below build on these values.
  m.resizecells(8, 6);
  m.header.num_of_tileweaves = 2;
  m.tileweave_serial_num[0] = 3;
  m.tileweave_serial_num[1] = 5;
  m.header.palette_serial_num = 1;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) set_cell(m, x, y, (x + y) % 2, x + 8 * y);
}

// The whole map as text, so that a failure shows where it differs.
std::string map_text(const mapweave& m) {
  const mwvheader& h = m.header;
  std::string t = std::to_string(m.getwidth()) + " x " + std::to_string(m.getheight()) + ", palette " +
                  std::to_string(h.palette_serial_num) + ", sets";
  // Only slots in use are written. After a merge that drops a tile set, what remains in the slot
  // past the count makes no difference to the comparison.
  for (int n = 0; n < m.getnum_of_tileweaves(); ++n) t += " " + std::to_string(m.tileweave_serial_num[n]);
  t += ", neighbours " + std::to_string(h.topborder) + " " + std::to_string(h.bottomborder) + " " +
       std::to_string(h.leftborder) + " " + std::to_string(h.rightborder) + ", reserved " +
       std::to_string(h.reserved[0]) + " " + std::to_string(h.reserved[1]) + " " +
       std::to_string(h.reserved[2]);
  // A row starts where i is a multiple of the width. A map without cells never enters the loop, so
  // there is no remainder by a width of zero.
  for (int i = 0; i < m.getcellcount(); ++i)
    t += (i % m.getwidth() == 0 ? "\n" : " ") + std::to_string(m.gettileweave_data(i)) + ":" +
         std::to_string(m.getblock_data(i));
  return t;
}

using map_edit = std::function<void(mapweave&)>;

// The merged edit describes the wanted result independently of the merge. The conflicts are
// compared as a list, so their order counts as well as their names.
struct map_case {
  const char* name;
  map_edit ours, theirs, merged;  // each applied to a copy of the base
  std::vector<std::string> conflicts;
};

class merge_test : public machine_test {};

TEST_F(merge_test, maps_merge_cell_by_cell_and_header_field_by_field) {
  const map_edit nothing = [](mapweave&) {};
  // A cell is one unit, its tile set and block together. At cell 4, 4 the base has set 0 block 36;
  // ours changes only the block to 40 and theirs only the set to 1, and that is still a conflict,
  // with ours kept whole. A shrink is taken without conflict only if it cuts off no cell the other
  // side changed: with 4 x 3, changes at 1, 1 and 3, 2 survive, while one at 6, 5 turns the size
  // into a conflict and ours' size stands.
  const std::vector<map_case> cases = {
      {"one side",
       nothing,
       [](mapweave& m) { set_cell(m, 3, 2, 1, 90); },
       [](mapweave& m) { set_cell(m, 3, 2, 1, 90); },
       {}},
      {"different cells",
       [](mapweave& m) { set_cell(m, 0, 0, 1, 70); },
       [](mapweave& m) { set_cell(m, 7, 5, 0, 71); },
       [](mapweave& m) { set_cell(m, 0, 0, 1, 70), set_cell(m, 7, 5, 0, 71); },
       {}},
      {"both the same",
       [](mapweave& m) { set_cell(m, 3, 2, 1, 90); },
       [](mapweave& m) { set_cell(m, 3, 2, 1, 90); },
       [](mapweave& m) { set_cell(m, 3, 2, 1, 90); },
       {}},
      {"the same cell differently",
       [](mapweave& m) { set_cell(m, 3, 2, 0, 90), set_cell(m, 1, 1, 0, 60); },
       [](mapweave& m) { set_cell(m, 3, 2, 1, 91); },
       [](mapweave& m) { set_cell(m, 3, 2, 0, 90), set_cell(m, 1, 1, 0, 60); },
       {"cell 3, 2"}},
      {"only the block of a cell on each side",
       [](mapweave& m) { set_cell(m, 4, 4, 0, 40); },
       [](mapweave& m) { set_cell(m, 4, 4, 1, 36); },
       [](mapweave& m) { set_cell(m, 4, 4, 0, 40); },
       {"cell 4, 4"}},
      {"ours grows, theirs changes cells",
       [](mapweave& m) { resize_map(m, 10, 7), set_cell(m, 9, 6, 1, 99); },
       [](mapweave& m) { set_cell(m, 1, 1, 1, 80), set_cell(m, 7, 5, 1, 81); },
       [](mapweave& m) {
         // The resize must run first: cell 9, 6 exists only in the 10 x 7 map, as its last cell, 6
         // * 10 + 9 = 69 of 70. Theirs' changes at 1, 1 and 7, 5 were made at width 8 and must
         // land at the same x and y, not at the same index.
         resize_map(m, 10, 7), set_cell(m, 9, 6, 1, 99), set_cell(m, 1, 1, 1, 80), set_cell(m, 7, 5, 1, 81);
       },
       {}},
      {"theirs shrinks, ours' changes all inside it stay",
       [](mapweave& m) { set_cell(m, 1, 1, 1, 80), set_cell(m, 3, 2, 1, 81); },
       [](mapweave& m) { resize_map(m, 4, 3); },
       [](mapweave& m) { set_cell(m, 1, 1, 1, 80), set_cell(m, 3, 2, 1, 81), resize_map(m, 4, 3); },
       {}},
      {"theirs shrinks past a cell ours changed: a conflict of the size, ours kept whole",
       [](mapweave& m) { set_cell(m, 1, 1, 1, 80), set_cell(m, 6, 5, 1, 81); },
       [](mapweave& m) { resize_map(m, 4, 3); },
       [](mapweave& m) { set_cell(m, 1, 1, 1, 80), set_cell(m, 6, 5, 1, 81); },
       {"width and height"}},
      {"ours shrinks past a cell theirs changed: a conflict of the size",
       [](mapweave& m) { resize_map(m, 4, 3); },
       [](mapweave& m) { set_cell(m, 1, 1, 1, 80), set_cell(m, 6, 5, 1, 81); },
       [](mapweave& m) { set_cell(m, 1, 1, 1, 80), resize_map(m, 4, 3); },
       {"width and height"}},
      {"both grow alike, and one paints the new cells",
       [](mapweave& m) { resize_map(m, 9, 6); },
       [](mapweave& m) { resize_map(m, 9, 6), set_cell(m, 8, 0, 1, 50); },
       [](mapweave& m) { resize_map(m, 9, 6), set_cell(m, 8, 0, 1, 50); },
       {}},
      {"both resize differently: ours' size, cells merged where all three have them",
       [](mapweave& m) { resize_map(m, 10, 6), set_cell(m, 9, 0, 1, 77); },
       [](mapweave& m) { resize_map(m, 8, 4), set_cell(m, 1, 1, 1, 78), set_cell(m, 0, 0, 1, 79); },
       [](mapweave& m) {
         // Ours is 10 x 6 and theirs 8 x 4, so the size is in conflict and 10 x 6 stays. Cells 1,
         // 1 and 0, 0 lie inside all three maps and still take theirs' change; cell 9, 0 exists
         // only in ours. The rows that theirs cut off remain as ours has them.
         resize_map(m, 10, 6), set_cell(m, 9, 0, 1, 77), set_cell(m, 1, 1, 1, 78), set_cell(m, 0, 0, 1, 79);
       },
       {"width and height"}},
      {"header fields one by one",
       [](mapweave& m) {
         m.header.palette_serial_num = 4, m.header.topborder = 9, m.tileweave_serial_num[0] = 6;
       },
       [](mapweave& m) { m.header.leftborder = 2, m.header.reserved[1] = 5, m.tileweave_serial_num[1] = 7; },
       [](mapweave& m) {
         // Changes from both sides meet in one header. The two slots count as separate units, so
         // slot 0 from ours and slot 1 from theirs raise no conflict.
         m.header.palette_serial_num = 4, m.header.topborder = 9, m.tileweave_serial_num[0] = 6;
         m.header.leftborder = 2, m.header.reserved[1] = 5, m.tileweave_serial_num[1] = 7;
       },
       {}},
      {"header fields in conflict",
       [](mapweave& m) {
         // Ours changes reserved byte 0 and theirs byte 2. Unlike the slots, the reserved bytes
         // are merged as one unit, so different bytes changed on the two sides are a conflict and
         // all of ours' bytes stay.
         m.header.palette_serial_num = 4, m.tileweave_serial_num[1] = 6, m.header.reserved[0] = 1;
       },
       [](mapweave& m) {
         m.header.palette_serial_num = 2, m.tileweave_serial_num[1] = 7, m.header.reserved[2] = 1;
       },
       [](mapweave& m) {
         m.header.palette_serial_num = 4, m.tileweave_serial_num[1] = 6, m.header.reserved[0] = 1;
       },
       {"palette", "tile set slot 1", "reserved bytes"}},
      {"a tile set added on one side, a slot changed on the other",
       [](mapweave& m) { m.header.num_of_tileweaves = 3, m.tileweave_serial_num[2] = 8; },
       [](mapweave& m) { m.tileweave_serial_num[0] = 9; },
       [](mapweave& m) {
         // The number of tile sets and the slots are separate units, so ours can add slot 2 while
         // theirs changes slot 0. When a slot is dropped on one side and changed on the other, as
         // in the next case, the conflict is reported for the slot, not for the count.
         m.header.num_of_tileweaves = 3, m.tileweave_serial_num[2] = 8, m.tileweave_serial_num[0] = 9;
       },
       {}},
      {"a tile set dropped on one side while the other changes it",
       [](mapweave& m) { m.header.num_of_tileweaves = 1; },
       [](mapweave& m) { m.tileweave_serial_num[1] = 9; },
       [](mapweave& m) { m.header.num_of_tileweaves = 1; },
       {"tile set slot 1"}},
  };
  for (const map_case& c : cases) {
    mapweave base, ours, theirs, expected, into;
    base_map(base);
    copy_map(base, ours), copy_map(base, theirs), copy_map(base, expected);
    // The edits run on separate copies, so none of them can disturb the base or another side.
    c.ours(ours), c.theirs(theirs), c.merged(expected);
    const merge_result r = merge_maps(base, ours, theirs, into);
    // This holds for the cases with conflicts too: ok() tells whether the merge could be carried
    // out, not whether the sides agreed.
    EXPECT_TRUE(r.ok()) << c.name;
    EXPECT_EQ(map_text(into), map_text(expected)) << c.name;
    EXPECT_EQ(units_of(r), c.conflicts) << c.name;
  }
}

TEST_F(merge_test, a_cell_conflict_tells_each_side_and_where_and_what_theirs_is) {
  mapweave base, ours, theirs;
  base_map(base);
  copy_map(base, ours), copy_map(base, theirs);
  // Painted before the resize below; resize_map carries the cell over to its new index.
  set_cell(ours, 3, 2, 0, 90);
  set_cell(theirs, 3, 2, 1, 91);
  resize_map(ours, 9, 6);
  resize_map(theirs, 8, 7);
  // The result may be one of the three.
  const merge_result r = merge_maps(base, ours, theirs, ours);
  ASSERT_EQ(r.conflicts.size(), 2u);
  // The result is written into ours, so the texts and values in the conflicts must have been taken
  // from ours before it was overwritten. The conflict of the size is listed ahead of those of the
  // cells.
  const merge_conflict& size = r.conflicts[0];
  EXPECT_EQ(size.field, "size");
  EXPECT_EQ(size.base + " / " + size.ours + " / " + size.theirs, "8 x 6 / 9 x 6 / 8 x 7");
  // Width first, then height, as numbers that can be written back without reading the text "8 x
  // 7".
  EXPECT_EQ(size.theirs_value, (std::vector<long>{8, 7}));
  const merge_conflict& cell = r.conflicts[1];
  EXPECT_EQ(cell.base + " / " + cell.ours + " / " + cell.theirs,
            "tile set 1 block 19 / tile set 0 block 90 / tile set 1 block 91");
  EXPECT_EQ(cell.x, 3);
  EXPECT_EQ(cell.y, 2);
  // A map cell belongs to no tile set block, and -1 says so; the block number of the cell is in
  // theirs_value instead.
  EXPECT_EQ(cell.block, -1);
  // The tile set comes first and the block second, the same order as in the text of the conflict.
  EXPECT_EQ(cell.theirs_value, (std::vector<long>{1, 91}));
  EXPECT_EQ(ours.getwidth(), 9);
  // The merged map is 9 wide, so cell 3, 2 is now at index 21. It holds ours' block 90, although
  // the conflict names 91 as theirs.
  EXPECT_EQ(ours.getblock_data(2 * 9 + 3), 90);
}

// Taking theirs in the editor writes theirs_value back: it must be their
// field, not ours, and in the field's own order.
TEST_F(merge_test, each_header_conflict_holds_theirs_value_of_its_field) {
  mapweave base, ours, theirs, into;
  base_map(base);
  copy_map(base, ours), copy_map(base, theirs);
  // From here on the two sides get different numbers in the same field, and theirs' numbers differ
  // from field to field. A value taken from ours or from a neighbouring field would therefore show
  // in the list below.
  ours.header.palette_serial_num = 4, theirs.header.palette_serial_num = 2;
  ours.tileweave_serial_num[1] = 6, theirs.tileweave_serial_num[1] = 7;
  ours.header.topborder = 11, theirs.header.topborder = 12;
  ours.header.bottomborder = 13, theirs.header.bottomborder = 14;
  ours.header.leftborder = 15, theirs.header.leftborder = 16;
  ours.header.rightborder = 17, theirs.header.rightborder = 18;
  ours.header.reserved[0] = 1;
  theirs.header.reserved[0] = 2, theirs.header.reserved[1] = 3, theirs.header.reserved[2] = 4;
  const merge_result r = merge_maps(base, ours, theirs, into);
  std::vector<std::string> told;
  for (const merge_conflict& c : r.conflicts) {
    std::string values;
    for (long v : c.theirs_value) values += " " + std::to_string(v);
    // Name and values go into one string, for instance "slot 7", so that a single comparison
    // covers the field, its values and the order of the conflicts.
    told.push_back(c.field + values);
  }
  // The order is palette, slots, the four borders, reserved bytes. The reserved bytes give one
  // conflict with all three of theirs' values, although ours changed only the first.
  EXPECT_EQ(told, (std::vector<std::string>{"palette 2", "slot 7", "topborder 12", "bottomborder 14",
                                            "leftborder 16", "rightborder 18", "reserved 2 3 4"}));
}

TEST_F(merge_test, without_memory_for_the_merged_cells_the_result_is_left_as_it_was) {
  mapweave base, ours, theirs, into;
  base_map(base);
  copy_map(base, ours), copy_map(base, theirs);
  set_cell(theirs, 0, 0, 1, 1);
  const std::string before = map_text(into);
  // Set up only after the documents are built and the earlier state of the result is noted, so
  // that the refusal meets the merge and not the preparation.
  const storage_refusal refusal(1);
  const merge_result r = merge_maps(base, ours, theirs, into);
  // The merge has to report the failure in its code and its reason, and must not touch the result
  // until it has the memory it needs.
  EXPECT_EQ(r.code, MEMORY_ERROR);
  EXPECT_EQ(r.why, "no memory for the merged map");
  EXPECT_EQ(map_text(into), before);
}

// --- Tile sets

void base_set(tileweave& set, int count = 4) {
  // The blocks are filled from sampleblock by index, so two calls with the same count give equal
  // sets. As in the other helpers, a failed ASSERT returns from here only.
  ASSERT_TRUE(set.create(count).ok());
  for (int i = 0; i < count; ++i) set.getblocks()[i] = sampleblock(i);
}

void copy_set(const tileweave& from, tileweave& to) {
  // The target gets its blocks first, then whole blocks are copied: fields, reserved bytes and
  // bitmap.
  ASSERT_TRUE(to.create(from.getnumofblocks()).ok());
  std::copy(from.getblocks(), from.getblocks() + from.getnumofblocks(), to.getblocks());
}

void paint(tileweave& set, int block, int x, int y, int colour) {
  // Pixels lie row by row, so pixel 3, 7 is at 7 * TWVBLOCKWIDTH + 3. The block and the place must
  // exist; the colour is cut to one byte.
  set.getblocks()[block].bitmap[y * TWVBLOCKWIDTH + x] = static_cast<std::uint8_t>(colour);
}

void set_field(tileweave& set, int block, block_field_id field, long value) {
  // The value is set through the field's description, the same way set_text reads it back, so
  // callers need not know whether a field is a number of its own or a flag within a byte.
  set_block_field_value(set.getblocks()[block], block_field_of(field), value);
}

// Blocks past the old count, each unlike the others.
void add_blocks(tileweave& set, int count, int seed) {
  // The old count has to be read before the resize, as it marks the first new block. The seed
  // decides the contents: from 4 blocks, add_blocks(set, 6, 50) adds sampleblock(54) and
  // sampleblock(55), and two sides get equal blocks exactly when they use equal seeds.
  const int old = set.getnumofblocks();
  ASSERT_EQ(set.resizeblocks(count), NO_ERROR);
  for (int i = old; i < count; ++i) set.getblocks()[i] = sampleblock(seed + i);
}

std::string set_text(const tileweave& set) {
  std::string t = std::to_string(set.getnumofblocks()) + " blocks";
  for (int i = 0; i < set.getnumofblocks(); ++i) {
    const tileweaveblock& b = set.getblocks()[i];
    t += "\nblock " + std::to_string(i) + ":";
    // Going through BLOCK_FIELDS brings a field added to that table into the comparison by itself.
    // The reserved bytes and the pixels are not in the table and are written separately.
    for (const block_field& f : BLOCK_FIELDS) t += " " + std::to_string(block_field_value(b, f));
    for (std::uint8_t r : b.reserved) t += " r" + std::to_string(r);
    for (int p = 0; p < TWVBITMAPSIZE; ++p)
      t += (p % TWVBLOCKWIDTH == 0 ? "\n" : ",") + std::to_string(b.bitmap[p]);
  }
  return t;
}

using set_edit = std::function<void(tileweave&)>;

struct set_case {
  const char* name;
  set_edit ours, theirs, merged;
  std::vector<std::string> conflicts;
};

TEST_F(merge_test, tile_sets_merge_block_by_block_field_by_field_and_pixel_by_pixel) {
  const set_edit nothing = [](tileweave&) {};
  // Dropping blocks follows the rule for shrinking maps. Theirs cuts the set to 2 blocks: ours'
  // change to block 1 does not stand in the way, a change to block 3 makes the count a conflict
  // and all 4 blocks stay. If both sides add blocks, only an equal count with equal blocks passes.
  // With 5 and 7 blocks from seed 60 the new block 4 is the same on both sides, but the count is
  // still a conflict.
  const std::vector<set_case> cases = {
      {"one side",
       nothing,
       [](tileweave& s) { paint(s, 2, 5, 5, 200); },
       [](tileweave& s) { paint(s, 2, 5, 5, 200); },
       {}},
      {"different pixels of one block",
       [](tileweave& s) { paint(s, 2, 10, 2, 201); },
       [](tileweave& s) { paint(s, 2, 3, 7, 202); },
       [](tileweave& s) { paint(s, 2, 10, 2, 201), paint(s, 2, 3, 7, 202); },
       {}},
      {"both the same",
       [](tileweave& s) { paint(s, 1, 0, 0, 9); },
       [](tileweave& s) { paint(s, 1, 0, 0, 9); },
       [](tileweave& s) { paint(s, 1, 0, 0, 9); },
       {}},
      {"the same pixel differently",
       [](tileweave& s) { paint(s, 2, 3, 7, 201), paint(s, 2, 4, 7, 1); },
       [](tileweave& s) { paint(s, 2, 3, 7, 202), paint(s, 2, 5, 7, 2); },
       [](tileweave& s) { paint(s, 2, 3, 7, 201), paint(s, 2, 4, 7, 1), paint(s, 2, 5, 7, 2); },
       {"block 2 pixel 3, 7"}},
      {"different attributes of one block, flags of one info byte among them",
       [](tileweave& s) { set_field(s, 1, BLOCK_MONSTER, 1), set_field(s, 1, BLOCK_JUMPX, 40); },
       [](tileweave& s) { set_field(s, 1, BLOCK_IMPASSABLE, 0), set_field(s, 1, BLOCK_EVENTNUM, 999); },
       [](tileweave& s) {
         // All four changes to block 1 must arrive together. Fields are compared one at a time by
         // value, so flags kept in the same byte can come from different sides.
         set_field(s, 1, BLOCK_MONSTER, 1), set_field(s, 1, BLOCK_JUMPX, 40);
         set_field(s, 1, BLOCK_IMPASSABLE, 0), set_field(s, 1, BLOCK_EVENTNUM, 999);
       },
       {}},
      {"the same attributes differently",
       [](tileweave& s) { set_field(s, 3, BLOCK_JUMPX, 40), s.getblocks()[3].reserved[0] = 1; },
       [](tileweave& s) { set_field(s, 3, BLOCK_JUMPX, 41), s.getblocks()[3].reserved[5] = 2; },
       [](tileweave& s) { set_field(s, 3, BLOCK_JUMPX, 40), s.getblocks()[3].reserved[0] = 1; },
       {"block 3 jumpx", "block 3 reserved"}},
      {"ours adds blocks, theirs edits one",
       [](tileweave& s) { add_blocks(s, 6, 50); },
       [](tileweave& s) { paint(s, 1, 1, 1, 77), set_field(s, 3, BLOCK_FARJUMPNUM, 5); },
       [](tileweave& s) {
         // Theirs' edits concern blocks 1 and 3, which the base has, so they merge as usual beside
         // the added blocks 4 and 5.
         add_blocks(s, 6, 50), paint(s, 1, 1, 1, 77), set_field(s, 3, BLOCK_FARJUMPNUM, 5);
       },
       {}},
      {"theirs adds blocks, ours edits one",
       [](tileweave& s) { paint(s, 2, 4, 4, 79); },
       [](tileweave& s) { add_blocks(s, 6, 55); },
       [](tileweave& s) { add_blocks(s, 6, 55), paint(s, 2, 4, 4, 79); },
       {}},
      {"theirs drops blocks, ours' edits of those that remain stay",
       [](tileweave& s) { paint(s, 1, 1, 1, 77); },
       [](tileweave& s) { ASSERT_EQ(s.resizeblocks(2), NO_ERROR); },
       [](tileweave& s) {
         // Block 1 is one of the two that remain, so the result has both the paint and the smaller
         // count.
         paint(s, 1, 1, 1, 77);
         ASSERT_EQ(s.resizeblocks(2), NO_ERROR);
       },
       {}},
      {"theirs drops a block ours changed: a conflict of the count, ours kept whole",
       [](tileweave& s) { paint(s, 1, 1, 1, 77), paint(s, 3, 1, 1, 78); },
       [](tileweave& s) { ASSERT_EQ(s.resizeblocks(2), NO_ERROR); },
       [](tileweave& s) { paint(s, 1, 1, 1, 77), paint(s, 3, 1, 1, 78); },
       {"block count"}},
      {"both add the same blocks",
       [](tileweave& s) { add_blocks(s, 5, 60); },
       [](tileweave& s) { add_blocks(s, 5, 60); },
       [](tileweave& s) { add_blocks(s, 5, 60); },
       {}},
      {"both add blocks: ours' count and blocks, the old blocks merged",
       [](tileweave& s) { add_blocks(s, 5, 60); },
       [](tileweave& s) { add_blocks(s, 5, 70), paint(s, 0, 2, 2, 3); },
       [](tileweave& s) { add_blocks(s, 5, 60), paint(s, 0, 2, 2, 3); },
       {"block count"}},
      {"both add a different number of blocks",
       [](tileweave& s) { add_blocks(s, 5, 60); },
       [](tileweave& s) { add_blocks(s, 7, 60); },
       [](tileweave& s) { add_blocks(s, 5, 60); },
       {"block count"}},
  };
  for (const set_case& c : cases) {
    tileweave base, ours, theirs, expected, into;
    base_set(base);
    copy_set(base, ours), copy_set(base, theirs), copy_set(base, expected);
    c.ours(ours), c.theirs(theirs), c.merged(expected);
    // The result starts out empty, so the merge has to give it its blocks as well as their
    // contents.
    const merge_result r = merge_tilesets(base, ours, theirs, into);
    EXPECT_TRUE(r.ok()) << c.name;
    EXPECT_EQ(set_text(into), set_text(expected)) << c.name;
    EXPECT_EQ(units_of(r), c.conflicts) << c.name;
  }
}

TEST_F(merge_test, a_pixel_or_field_conflict_names_its_block_field_and_place) {
  tileweave base, ours, theirs, into;
  base_set(base);
  copy_set(base, ours), copy_set(base, theirs);
  paint(ours, 2, 3, 7, 201);
  paint(theirs, 2, 3, 7, 202);
  set_field(ours, 2, BLOCK_FARJUMPNUM, 1);
  set_field(theirs, 2, BLOCK_FARJUMPNUM, 2);
  // This change and the next are each made on one side only. They must reach the merged block
  // without a conflict, although other parts of the same block are disputed.
  set_field(theirs, 2, BLOCK_IMPASSABLE, 0);
  set_field(ours, 2, BLOCK_EVENTNUM, 1);
  const merge_result r = merge_tilesets(base, ours, theirs, into);
  // A block's fields are listed before its pixels, whatever the order in which they were changed.
  // The ASSERT also keeps the lines below from indexing conflicts that are not there.
  ASSERT_EQ(units_of(r), (std::vector<std::string>{"block 2 farjumpnum", "block 2 pixel 3, 7"}));
  const merge_conflict& field = r.conflicts[0];
  EXPECT_EQ(field.field, "farjumpnum");
  EXPECT_EQ(field.block, 2);
  // The base value 4662 comes from sampleblock(2). Both sides moved away from it, to 1 and to 2,
  // which is what makes the field a conflict.
  EXPECT_EQ(field.base + " / " + field.ours + " / " + field.theirs, "4662 / 1 / 2");
  EXPECT_EQ(field.theirs_value, (std::vector<long>{2}));
  const merge_conflict& pixel = r.conflicts[1];
  EXPECT_EQ(pixel.field, "pixel");
  EXPECT_EQ(pixel.block, 2);
  EXPECT_EQ(pixel.x, 3);
  EXPECT_EQ(pixel.y, 7);
  EXPECT_EQ(pixel.ours + " / " + pixel.theirs, "colour 201 / colour 202");
  EXPECT_EQ(pixel.theirs_value, (std::vector<long>{202}));
  const tileweaveblock& merged = into.getblocks()[2];
  // The disputed field and pixel hold ours' values, 1 and 201; the flag is theirs' 0 and the event
  // number ours' 1.
  EXPECT_EQ(merged.farjmpnum, 1);
  EXPECT_EQ(block_field_value(merged, block_field_of(BLOCK_IMPASSABLE)), 0);
  EXPECT_EQ(merged.eventnum, 1);
  EXPECT_EQ(merged.bitmap[7 * TWVBLOCKWIDTH + 3], 201);
}

TEST_F(merge_test, a_reserved_bytes_conflict_of_a_block_holds_theirs_bytes) {
  tileweave base, ours, theirs, into;
  base_set(base);
  copy_set(base, ours), copy_set(base, theirs);
  // The sides change different bytes, yet the reserved bytes of a block are one unit, as they are
  // in a map header.
  ours.getblocks()[1].reserved[0] = 1;
  theirs.getblocks()[1].reserved[2] = 9;
  const merge_result r = merge_tilesets(base, ours, theirs, into);
  ASSERT_EQ(units_of(r), (std::vector<std::string>{"block 1 reserved"}));
  // All of theirs' reserved bytes are expected, not only the changed one, so byte 0 must show what
  // theirs has there and not ours' 1.
  std::vector<long> expected(theirs.getblocks()[1].reserved,
                             theirs.getblocks()[1].reserved + sizeof theirs.getblocks()[1].reserved);
  EXPECT_EQ(r.conflicts[0].theirs_value, expected);
}

// --- Palettes

void base_palette(hueweave& p) {
  // No two registers get the same colour: red repeats after 64 registers, but green has then moved
  // on by 16. Register 70, used by several cases, is (6, 17, 57).
  rgbcolor colors[PALETTE_REGISTERS];
  for (int k = 0; k < PALETTE_REGISTERS; ++k)
    colors[k] = rgbcolor{static_cast<unsigned char>(k % 64), static_cast<unsigned char>(k / 4),
                         static_cast<unsigned char>(63 - k % 64)};
  // The run is 128 registers from 64, that is 64 to 191. The cases with colours outside the run or
  // with another run count on these bounds.
  ASSERT_EQ(p.takeregisters(colors, 64, 128), NO_ERROR);
}

void copy_palette(const hueweave& from, hueweave& to) {
  rgbcolor colors[PALETTE_REGISTERS];
  // Colours are copied for the registers outside the run too, so the copy starts with no
  // difference from the base anywhere.
  for (int k = 0; k < PALETTE_REGISTERS; ++k) colors[k] = from.getcolor(k);
  ASSERT_EQ(to.takeregisters(colors, from.getfirst_color(), from.getnum_of_colors()), NO_ERROR);
}

void set_run(hueweave& p, int first, int count) {
  rgbcolor colors[PALETTE_REGISTERS];
  // takeregisters takes colours and run together, so the present colours are read first and handed
  // back unchanged with the new run.
  for (int k = 0; k < PALETTE_REGISTERS; ++k) colors[k] = p.getcolor(k);
  ASSERT_EQ(p.takeregisters(colors, first, count), NO_ERROR);
}

std::string palette_text(const hueweave& p) {
  // The run is part of the text, so a palette with the right colours but the wrong run fails the
  // comparison.
  std::string t = "run " + std::to_string(p.getfirst_color()) + " + " + std::to_string(p.getnum_of_colors());
  for (int k = 0; k < PALETTE_REGISTERS; ++k) {
    const rgbcolor c = p.getcolor(k);
    t += (k % 16 == 0 ? "\n" : " ") + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
         std::to_string(c.blue);
  }
  return t;
}

using palette_edit = std::function<void(hueweave&)>;

struct palette_case {
  const char* name;
  palette_edit ours, theirs, merged;
  std::vector<std::string> conflicts;
};

TEST_F(merge_test, palettes_merge_register_by_register_and_the_run_holds_every_merged_change) {
  const palette_edit nothing = [](hueweave&) {};
  const std::vector<palette_case> cases = {
      {"one side",
       nothing,
       [](hueweave& p) {
         p.setcolor(70, {1, 2, 3});
       },
       [](hueweave& p) {
         p.setcolor(70, {1, 2, 3});
       },
       {}},
      {"different registers, one outside the run",
       [](hueweave& p) {
         p.setcolor(100, {4, 5, 6});
       },
       [](hueweave& p) {
         p.setcolor(10, {1, 2, 3});
       },
       [](hueweave& p) {
         // Register 10 lies outside the base's run, and the change still counts. The merged run
         // has to reach down to it and still end at 191: 10 + 182 - 1 = 191.
         p.setcolor(100, {4, 5, 6}), p.setcolor(10, {1, 2, 3}), set_run(p, 10, 182);
       },
       {}},
      {"both the same",
       [](hueweave& p) {
         p.setcolor(70, {1, 2, 3});
       },
       [](hueweave& p) {
         p.setcolor(70, {1, 2, 3});
       },
       [](hueweave& p) {
         p.setcolor(70, {1, 2, 3});
       },
       {}},
      {"one register differently",
       [](hueweave& p) {
         p.setcolor(70, {1, 2, 3});
       },
       [](hueweave& p) {
         // A register is one unit of three components. Both sides set green to 2, but red and blue
         // differ, so the whole colour is in conflict and ours' (1, 2, 3) stays.
         p.setcolor(70, {3, 2, 1});
       },
       [](hueweave& p) {
         p.setcolor(70, {1, 2, 3});
       },
       {"register 70"}},
      {"a shorter run on one side: the registers it left keep the other side's colours",
       [](hueweave& p) {
         p.setcolor(150, {9, 9, 9});
       },
       [](hueweave& p) {
         // Theirs' run is now 64 to 127. Registers 150 and 191 were in the base's run and have
         // left it, so the colours theirs has there do not count as changes: 150 takes ours'
         // colour without a conflict and 191 keeps the base's.
         set_run(p, 64, 64), p.setcolor(150, {42, 0, 0}), p.setcolor(191, {0, 42, 0});
       },
       [](hueweave& p) {
         // The run stays at 64 to 191 although theirs shortened it, because ours' change at 150
         // must lie inside it.
         p.setcolor(150, {9, 9, 9});
       },
       {}},
      {"a wider run on one side",
       [](hueweave& p) {
         p.setcolor(80, {9, 9, 9});
       },
       [](hueweave& p) { set_run(p, 0, 256); },
       [](hueweave& p) {
         // Theirs changes only the run and ours only a colour within it, so both are taken.
         p.setcolor(80, {9, 9, 9}), set_run(p, 0, 256);
       },
       {}},
  };
  for (const palette_case& c : cases) {
    hueweave base, ours, theirs, expected, into;
    base_palette(base);
    copy_palette(base, ours), copy_palette(base, theirs), copy_palette(base, expected);
    c.ours(ours), c.theirs(theirs), c.merged(expected);
    const merge_result r = merge_palettes(base, ours, theirs, into);
    EXPECT_TRUE(r.ok()) << c.name;
    EXPECT_EQ(palette_text(into), palette_text(expected)) << c.name;
    EXPECT_EQ(units_of(r), c.conflicts) << c.name;
  }
}

TEST_F(merge_test, a_register_conflict_holds_theirs_colour) {
  hueweave base, ours, theirs, into;
  base_palette(base);
  copy_palette(base, ours), copy_palette(base, theirs);
  ours.setcolor(70, {1, 2, 3});
  theirs.setcolor(70, {3, 2, 1});
  const merge_result r = merge_palettes(base, ours, theirs, into);
  ASSERT_EQ(r.conflicts.size(), 1u);
  // For a palette the conflict's x holds the register number.
  EXPECT_EQ(r.conflicts[0].x, 70);
  EXPECT_EQ(r.conflicts[0].ours + " / " + r.conflicts[0].theirs, "(1, 2, 3) / (3, 2, 1)");
  // Red, green and blue in this order, the same as in the text.
  EXPECT_EQ(r.conflicts[0].theirs_value, (std::vector<long>{3, 2, 1}));
}

// --- Serial tables and the configuration

void fill_table(serial_table& t, const std::vector<std::string>& paths) {
  for (std::size_t n = 0; n < paths.size(); ++n) {
    filepath p;
    p.setpath(paths[n].c_str());
    t.setentry(static_cast<int>(n), p);
  }
  // An entry's number is its place in the list, and the count decides where the table ends.
  t.setnum_of_entries(static_cast<int>(paths.size()));
}

std::vector<std::string> entries_of(const serial_table& t) {
  std::vector<std::string> paths;
  for (int n = 0; n < t.getnum_of_entries(); ++n) paths.push_back(t.getentry(n).getbytes());
  return paths;
}

// The three tables are written out in full instead of as edits, so the number of an entry can be
// read off its place.
struct table_case {
  const char* name;
  std::vector<std::string> ours, theirs, merged, conflicts;
};

TEST_F(merge_test, serial_tables_merge_entry_by_entry_and_never_renumber) {
  const std::vector<std::string> base = {"A.TWV", "B.TWV", "C.TWV"};
  // Entries keep their numbers, so a table can only get shorter at its end. If theirs drops entry
  // 2 while ours appends entry 3, the removal would leave a gap: it becomes a conflict of entry 2
  // and ours stays. The other way round, ours without entry 2 cannot take theirs' new entry 3,
  // which is then the conflict. With different appends only entry 3 is disputed, D against F;
  // entry 4 exists in ours alone.
  const std::vector<table_case> cases = {
      {"one side", base, {"A.TWV", "X.TWV", "C.TWV"}, {"A.TWV", "X.TWV", "C.TWV"}, {}},
      {"a change and an append",
       {"A.TWV", "B.TWV", "C.TWV", "D.TWV"},
       {"X.TWV", "B.TWV", "C.TWV"},
       {"X.TWV", "B.TWV", "C.TWV", "D.TWV"},
       {}},
      {"the same append on both",
       {"A.TWV", "B.TWV", "C.TWV", "D.TWV"},
       {"A.TWV", "B.TWV", "C.TWV", "D.TWV"},
       {"A.TWV", "B.TWV", "C.TWV", "D.TWV"},
       {}},
      {"different appends on both",
       {"A.TWV", "B.TWV", "C.TWV", "D.TWV", "E.TWV"},
       {"A.TWV", "B.TWV", "C.TWV", "F.TWV"},
       {"A.TWV", "B.TWV", "C.TWV", "D.TWV", "E.TWV"},
       {"entry 3"}},
      {"removed on one side, changed on the other",
       {"A.TWV", "B.TWV"},
       {"A.TWV", "B.TWV", "X.TWV"},
       {"A.TWV", "B.TWV"},
       {"entry 2"}},
      {"removed on theirs, appended after it on ours",
       {"A.TWV", "B.TWV", "C.TWV", "D.TWV"},
       {"A.TWV", "B.TWV"},
       {"A.TWV", "B.TWV", "C.TWV", "D.TWV"},
       {"entry 2"}},
      {"removed on theirs, the last changed on ours: conflicts in entry order",
       {"A.TWV", "B.TWV", "X.TWV"},
       {"A.TWV"},
       {"A.TWV", "B.TWV", "X.TWV"},
       {"entry 1", "entry 2"}},
      {"removed on ours, appended after it on theirs",
       {"A.TWV", "B.TWV"},
       {"A.TWV", "B.TWV", "C.TWV", "D.TWV"},
       {"A.TWV", "B.TWV"},
       {"entry 3"}},
  };
  for (const table_case& c : cases) {
    serial_table b, ours, theirs, into;
    fill_table(b, base), fill_table(ours, c.ours), fill_table(theirs, c.theirs);
    // The result starts with six entries, more than any case expects, so an entry left over from
    // before would show up in the comparison.
    fill_table(into, {"OLD1", "OLD2", "OLD3", "OLD4", "OLD5", "OLD6"});
    const merge_result r = merge_tables(b, ours, theirs, into);
    EXPECT_TRUE(r.ok()) << c.name;
    EXPECT_EQ(entries_of(into), c.merged) << c.name;
    EXPECT_EQ(units_of(r), c.conflicts) << c.name;
  }
}

TEST_F(merge_test, a_table_keeps_ours_member_type_and_an_entry_conflict_names_both) {
  serial_table base, ours, theirs, into;
  fill_table(base, {"A.TWV"});
  fill_table(ours, {"A.TWV", "D.TWV"});
  fill_table(theirs, {"A.TWV", "F.TWV"});
  ours.setmember_file_type("Tileweave");
  ours.setmember_default_mask("*.TWV");
  // The member types differ as well, but that is not reported: the single conflict expected below
  // is the entry, and the type and mask of ours are kept.
  theirs.setmember_file_type("Hueweave");
  const merge_result r = merge_tables(base, ours, theirs, into);
  ASSERT_EQ(r.conflicts.size(), 1u);
  EXPECT_EQ(r.conflicts[0].x, 1);
  // The base has no entry 1, and the text says "none" for it.
  EXPECT_EQ(r.conflicts[0].base + " / " + r.conflicts[0].ours + " / " + r.conflicts[0].theirs,
            "none / D.TWV / F.TWV");
  char type[MAX_FILE_TYPE_LENGTH], mask[MAX_MASK_LENGTH];
  EXPECT_STREQ(into.getmember_file_type(type), "Tileweave");
  EXPECT_STREQ(into.getmember_default_mask(mask), "*.TWV");
}

TEST_F(merge_test, the_configuration_merges_its_map_file) {
  // The map file is the only unit here, so a row needs no edits, just the path on each side.
  struct row {
    const char *base, *ours, *theirs, *merged;
    std::vector<std::string> conflicts;
  };
  const std::vector<row> rows = {{"A.MWV", "A.MWV", "B.MWV", "B.MWV", {}},
                                 {"A.MWV", "B.MWV", "A.MWV", "B.MWV", {}},
                                 {"A.MWV", "", "", "", {}},
                                 {"A.MWV", "B.MWV", "C.MWV", "B.MWV", {"map file"}}};
  for (const row& w : rows) {
    config base, ours, theirs, into;
    filepath p;
    p.setpath(w.base), base.setmwvfile(p);
    p.setpath(w.ours), ours.setmwvfile(p);
    p.setpath(w.theirs), theirs.setmwvfile(p);
    const merge_result r = merge_configurations(base, ours, theirs, into);
    // The rows have no names; theirs' path differs from row to row and tells which one failed.
    EXPECT_STREQ(into.getmwvfile().getbytes(), w.merged) << w.theirs;
    EXPECT_EQ(units_of(r), w.conflicts) << w.theirs;
  }
}

// --- The conflict file

TEST_F(merge_test, a_conflict_file_reads_back_as_written_bytes_past_ascii_too) {
  conflict_file file;
  file.file = "MAPS/\xC9LE.MWV";
  // The kind is a field of its own and is not worked out from the file's name: a table is written
  // here under a name ending in .MWV and must come back as a table.
  file.kind = document_kind::table;
  merge_conflict entry;
  entry.unit = "entry 3";
  entry.base = "none";
  // Backslashes and, in the next line, quotes have to be escaped in the text, and bytes above 127
  // must come back as the same single bytes. A hex escape in C++ runs on as long as hex digits
  // follow; here it is ended by the T and the full stop.
  entry.ours = "C:\\TILES\\\x84T\xC9.TWV";
  entry.theirs = "C:\\TILES\\\"Q\".TWV";
  entry.x = 3;
  merge_conflict cell;
  cell.unit = "cell 10, 3";
  cell.field = "";
  cell.x = 10;
  cell.y = 3;
  cell.theirs_value = {0, 9};
  file.conflicts = {entry, cell};
  file.fingerprint = fingerprint_of("MFF");
  const std::string text = conflicts_text(file);
  EXPECT_EQ(text.back(), '\n');
  conflict_file back;
  std::string why;
  // Reading must succeed before the fields are compared, and the reason is printed if it does not.
  ASSERT_EQ(read_conflicts_text(text, back, why), NO_ERROR) << why;
  EXPECT_EQ(back.file, file.file);
  EXPECT_EQ(back.kind, document_kind::table);
  EXPECT_EQ(back.fingerprint, file.fingerprint);
  // The length of 16 is checked along with the fact that a change of one letter gives another
  // fingerprint.
  EXPECT_EQ(fingerprint_of("MFF").size(), 16u);
  EXPECT_NE(fingerprint_of("MFF"), fingerprint_of("MFG"));
  ASSERT_EQ(back.conflicts.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const merge_conflict &a = file.conflicts[i], &b = back.conflicts[i];
    EXPECT_EQ(b.unit + b.base + b.ours + b.theirs + b.field, a.unit + a.base + a.ours + a.theirs + a.field);
    EXPECT_EQ(b.x, a.x);
    EXPECT_EQ(b.y, a.y);
    EXPECT_EQ(b.block, a.block);
    EXPECT_EQ(b.theirs_value, a.theirs_value);
  }
  // Writing what was read gives the same text byte for byte, so reading and saving again does not
  // alter the file.
  EXPECT_EQ(conflicts_text(back), text);
  // The ending is added after the whole name and does not replace .MWV.
  EXPECT_EQ(conflicts_path_of("MAPS/ISLAND.MWV"), "MAPS/ISLAND.MWV.conflicts");
}

TEST_F(merge_test, text_that_is_no_conflict_file_is_refused_and_leaves_nothing) {
  // Both arguments go into the text as they are, not as strings, so a case can put any token in
  // their place, even one of the wrong type.
  const auto conflict = [](const std::string& x, const std::string& values) {
    return R"({"unit": "cell 1, 1", "base": "a", "ours": "b", "theirs": "c", "field": "", "x": )" + x +
           R"(, "y": 1, "block": -1, "theirs_value": )" + values + "}";
  };
  // There is no fingerprint in this text, and the last check of the test accepts it, so a file
  // without one can be read.
  const auto file = [](const std::string& conflicts) {
    return R"({"file": "A.MWV", "kind": "map", "conflicts": [)" + conflicts + "]}";
  };
  const std::vector<std::string> bad = {
      "",
      "{\"file\": ",
      "[]",
      R"({"kind": "map", "conflicts": []})",
      R"({"file": "A.MWV", "kind": "picture", "conflicts": []})",
      R"({"file": "A.MWV", "kind": "map", "conflicts": {}})",
      file("7"),
      file(conflict("1", R"(["9"])")),
      file(conflict("1", "[1.5]")),
      file(conflict("1", "0")),
      file(conflict("1e3", "[]")),
      file(conflict("4294967296", "[]")),
      file(conflict("\"1\"", "[]")),
      file(R"({"unit": "cell 1, 1"})"),
      R"({"file": "\u0100.MWV", "kind": "map", "conflicts": []})",
      file("") + " trailing",
      std::string(MAX_CONFLICTS_BYTES + 1, ' '),
  };
  for (const std::string& text : bad) {
    conflict_file into;
    // The target is filled beforehand, so the check for emptiness shows that a refusal clears it
    // and does not merely leave it alone.
    into.file = "left over";
    into.conflicts.resize(1);
    std::string why;
    // The text is cut to 200 characters, as the longest case would otherwise fill the log.
    EXPECT_NE(read_conflicts_text(text, into, why), NO_ERROR) << text.substr(0, 200);
    // Searching backwards from position 0 can only match at the start, so a result of 0 means that
    // the reason begins with these words.
    EXPECT_EQ(why.rfind("not a conflict file: ", 0), 0u) << why;
    EXPECT_TRUE(into.file.empty() && into.conflicts.empty()) << text.substr(0, 200);
  }
  conflict_file good;
  std::string why;
  // With valid values the two helpers yield a file that is accepted. The refusals above therefore
  // come from the part each case spoils and not from the frame around it.
  EXPECT_EQ(read_conflicts_text(file(conflict("1", "[0, 9]")), good, why), NO_ERROR) << why;
  EXPECT_EQ(good.conflicts.size(), 1u);
}

}  // namespace
