// What changed between two versions of a document, in words and as a
// picture, and the text form git shows: the rectangles cells gather into,
// the names of the cells' tile sets, each header field, block attribute,
// register and entry; lines that follow the rows; frames on exactly the
// changed cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>

#include "model/export/diffpicture.h"
#include "model/merge/diff.h"
#include "model/merge/textform.h"
#include "model/tileset/blockfields.h"
#include "support/files.h"
#include "support/harness.h"

namespace {

using testing_support::machine_test;
using testing_support::world_folder;

// Order counts here: the tests compare the whole vector, so a missing, extra or misplaced line
// fails just as a wrongly worded one does.
std::vector<std::string> lines_of(const differences& d) {
  std::vector<std::string> lines;
  for (const difference& each : d.said) lines.push_back(difference_line(each));
  return lines;
}

// getline drops the newline, and a text that ends in one gives no empty last element, so the line
// counts asserted below need no allowance for it. An empty text gives an empty vector.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of b that a has not, and of a that b has not.
std::vector<std::string> changed_lines(const std::string& a, const std::string& b) {
  const std::vector<std::string> x = split(a);
  const std::vector<std::string> y = split(b);
  std::vector<std::string> out;
  // Lines are paired by position, not aligned: line k is held against line k. That suits edits
  // that keep the number of lines; an inserted line would shift the later ones and make them count
  // as changed too. The text collected comes from b.
  for (std::size_t k = 0; k < std::max(x.size(), y.size()); ++k) {
    // Both bounds are tested before indexing, because the loop runs to the length of the longer
    // text.
    if (k < x.size() && k < y.size() && x[k] == y[k]) continue;
    if (k < y.size()) out.push_back(y[k]);
  }
  return out;
}

// ASSERT_EQ needs a function returning void, and on failure it leaves this helper alone, not the
// test that called it. The cells of the resized map are expected to start as set 0 block 0, which
// is the old side of most lines expected below.
void blank_map(mapweave& map, int width, int height, int slots) {
  ASSERT_EQ(map.resizecells(width, height), NO_ERROR);
  map.header.num_of_tileweaves = static_cast<unsigned char>(slots);
}

void set_cell(mapweave& map, int x, int y, int set, int block) {
  // Cells lie row by row, so in a map 16 wide, x 2, y 3 is cell 3 * 16 + 2 = 50. The width comes
  // from the map, so size it first, and keep x and y inside it, since nothing here checks them.
  // Set and block are stored in a byte each.
  const int cell = y * map.getwidth() + x;
  map.gettileweave_data()[cell] = static_cast<unsigned char>(set);
  map.getblock_data()[cell] = static_cast<unsigned char>(block);
}

// A path's place in the list becomes its serial number. The count is set at the end from the
// list's size, so filling a table a second time also gives it the new length.
void fill_table(serial_table& table, const std::vector<const char*>& paths) {
  for (std::size_t n = 0; n < paths.size(); ++n) {
    filepath p;
    p.setpath(paths[n]);
    table.setentry(static_cast<int>(n), p);
  }
  table.setnum_of_entries(static_cast<int>(paths.size()));
}

class diff_test : public machine_test {};

// Equal changes first join along a row, and the run then grows downwards while the next row has
// the same run. In the L case the run is cells 0-1 of row 0; row 1 has cell 0 alone, so the
// rectangle can't grow and that cell gets its own line.
TEST_F(diff_test, changed_cells_gather_into_rectangles_of_one_change_each) {
  struct edit {
    int x, y, set, block;
  };
  // The edits go into the new map alone, so the old side reads set 0 block 0 throughout. The new
  // side names the set just where it differs: "-> 9" within set 0, but "-> set 1 block 3" across
  // sets.
  const struct {
    const char* what;
    std::vector<edit> edits;
    std::vector<std::string> lines;
  } cases[] = {
      {"nothing", {}, {}},
      {"one cell", {{2, 5, 0, 9}}, {"cell 2, 5: set 0 block 0 -> 9"}},
      {"a run along a row",
       {{10, 3, 0, 7}, {11, 3, 0, 7}, {12, 3, 0, 7}, {13, 3, 0, 7}, {14, 3, 0, 7}},
       {"cells 10-14, 3: set 0 block 0 -> 7"}},
      {"a column", {{4, 1, 0, 2}, {4, 2, 0, 2}}, {"cells 4, 1-2: set 0 block 0 -> 2"}},
      {"a block of rows",
       {{1, 4, 1, 3}, {2, 4, 1, 3}, {1, 5, 1, 3}, {2, 5, 1, 3}},
       {"cells 1-2, 4-5: set 0 block 0 -> set 1 block 3"}},
      {"neighbours changed differently",
       {{0, 0, 0, 1}, {1, 0, 0, 2}},
       {"cell 0, 0: set 0 block 0 -> 1", "cell 1, 0: set 0 block 0 -> 2"}},
      {"an L: the run, then what is left of the next row",
       {{0, 0, 0, 5}, {1, 0, 0, 5}, {0, 1, 0, 5}},
       {"cells 0-1, 0: set 0 block 0 -> 5", "cell 0, 1: set 0 block 0 -> 5"}},
      {"the same change, apart",
       {{0, 0, 0, 5}, {5, 0, 0, 5}},
       {"cell 0, 0: set 0 block 0 -> 5", "cell 5, 0: set 0 block 0 -> 5"}},
      {"the bottom right corner, last column and row",
       {{14, 6, 0, 4}, {15, 6, 0, 4}, {14, 7, 0, 4}, {15, 7, 0, 4}},
       {"cells 14-15, 6-7: set 0 block 0 -> 4"}},
  };
  for (const auto& c : cases) {
    mapweave was;
    mapweave now;
    // At 16 x 8 the last cell is 15, 7, which the corner case reaches. Two slots are declared
    // because one case uses set 1.
    blank_map(was, 16, 8, 2);
    blank_map(now, 16, 8, 2);
    for (const edit& e : c.edits) set_cell(now, e.x, e.y, e.set, e.block);
    const differences d = diff_maps(was, now, nullptr, nullptr);
    EXPECT_EQ(lines_of(d), c.lines) << c.what;
    // A comparison without edits must also report itself as the same, not merely say nothing.
    EXPECT_EQ(d.same(), c.edits.empty()) << c.what;
    // The areas are summed to catch overlaps and gaps: the L gives 2 * 1 + 1 * 1 = 3 for three
    // edits. This works because no case edits a cell twice or writes back the value already there.
    int cells = 0;
    for (const cell_rectangle& r : d.cells) cells += r.width * r.height;
    EXPECT_EQ(cells, static_cast<int>(c.edits.size())) << c.what << ": every changed cell in one rectangle";
  }
}

TEST_F(diff_test, cells_are_named_by_the_file_their_slot_names_else_by_the_slot) {
  serial_table sets;
  // A cell's name is found in steps: its set byte picks a slot, the slot holds a serial number,
  // the serial picks an entry here, and the entry's file name is used without folder or extension.
  fill_table(sets, {"TILES\\VILLAGE.TWV", "C:\\GAME\\FOREST.TWV"});
  mapweave was;
  mapweave now;
  blank_map(was, 8, 4, 3);
  blank_map(now, 8, 4, 3);
  // Both maps get the same serials, so no slot lines mix with the cell lines. Slot 0 holds serial
  // 1 and slot 1 serial 0, so taking the slot number for the serial would swap FOREST and VILLAGE
  // and fail.
  for (mapweave* m : {&was, &now}) {
    m->tileweave_serial_num[0] = 1;
    m->tileweave_serial_num[1] = 0;
    m->tileweave_serial_num[2] = 30;  // no entry
  }
  // The set is the same in both versions of this cell, so it is named once: "FOREST block 2 -> 7".
  set_cell(was, 0, 0, 0, 2);
  set_cell(now, 0, 0, 0, 7);
  set_cell(now, 1, 0, 1, 4);
  set_cell(now, 2, 0, 2, 4);
  set_cell(now, 3, 0, 6, 1);  // no slot of the map
  const std::vector<std::string> named = {
      "cell 0, 0: FOREST block 2 -> 7", "cell 1, 0: FOREST block 0 -> VILLAGE block 4",
      "cell 2, 0: FOREST block 0 -> set 2 block 4", "cell 3, 0: FOREST block 0 -> set 6 block 1"};
  EXPECT_EQ(lines_of(diff_maps(was, now, &sets, nullptr)), named);
  // Without a table of sets the same cell falls back to its slot number.
  EXPECT_EQ(lines_of(diff_maps(was, now, nullptr, nullptr))[0], "cell 0, 0: set 0 block 2 -> 7");
}

TEST_F(diff_test, each_header_field_of_a_map_is_told_old_to_new) {
  serial_table sets;
  serial_table palettes;
  fill_table(sets, {"TILES\\A.TWV", "TILES\\B.TWV"});
  fill_table(palettes, {"PALETTE\\DAY.HWV"});
  // Growing from 4 x 3 to 6 x 5 is told as two strips that don't overlap: columns 4-5 over the
  // full new height, then rows 3-4 under the old columns 0-3. That is 10 + 8 = 18 cells, the
  // difference between 30 and 12. A serial past the end of its table, such as palette 3, is told
  // without a path.
  const struct {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing. They return void,
    // which the ASSERT_EQ in the resizing cases needs.
    void (*change)(mapweave&);
    std::vector<std::string> lines;
  } cases[] = {
      {"palette",
       [](mapweave& m) { m.header.palette_serial_num = 3; },
       {"palette: serial 0 (PALETTE\\DAY.HWV) -> serial 3"}},
      {"a slot",
       [](mapweave& m) { m.tileweave_serial_num[0] = 1; },
       {"tile set slot 0: serial 0 (TILES\\A.TWV) -> serial 1 (TILES\\B.TWV)"}},
      {"a slot added",
       [](mapweave& m) {
         // Raising the count brings slot 1 into the map, so it is told as added, after the line
         // for the count itself, rather than as changed from an old serial.
         m.header.num_of_tileweaves = 2;
         m.tileweave_serial_num[1] = 1;
       },
       {"number of tile sets: 1 -> 2", "tile set slot 1 added: serial 1 (TILES\\B.TWV)"}},
      {"neighbours",
       [](mapweave& m) {
         m.header.topborder = 4;
         // The largest 16-bit value must be told as 65535; read as a signed number it would come
         // out as -1.
         m.header.rightborder = 65535;
       },
       {"neighbour above: 0 -> 4", "neighbour right: 0 -> 65535"}},
      {"reserved",
       [](mapweave& m) { m.header.reserved[1] = 0xab; },
       {"reserved bytes: 00 00 00 -> 00 ab 00"}},
      {"wider and taller",
       [](mapweave& m) { ASSERT_EQ(m.resizecells(6, 5), NO_ERROR); },
       {"width and height: 4 x 3 -> 6 x 5", "cells 4-5, 0-4 added", "cells 0-3, 3-4 added"}},
      {"narrower",
       [](mapweave& m) { ASSERT_EQ(m.resizecells(2, 3), NO_ERROR); },
       {"width and height: 4 x 3 -> 2 x 3", "cells 2-3, 0-2 removed"}},
  };
  for (const auto& c : cases) {
    mapweave was;
    mapweave now;
    // Each case starts from two equal maps of 4 x 3 with one slot, so the lines come from its own
    // change alone.
    blank_map(was, 4, 3, 1);
    blank_map(now, 4, 3, 1);
    c.change(now);
    EXPECT_EQ(lines_of(diff_maps(was, now, &sets, &palettes)), c.lines) << c.what;
  }
}

TEST_F(diff_test, a_size_change_compares_the_cells_both_versions_have_by_place) {
  mapweave was;
  mapweave now;
  blank_map(was, 4, 3, 1);
  blank_map(now, 6, 3, 1);
  // This cell is index 2 * 4 + 3 = 11 in the old map but 2 * 6 + 3 = 15 in the new one. It is
  // unchanged in place, so a comparison by index would report cells that didn't change.
  set_cell(was, 3, 2, 0, 1);
  set_cell(now, 3, 2, 0, 1);
  set_cell(now, 1, 1, 0, 8);
  const differences d = diff_maps(was, now, nullptr, nullptr);
  // The two added columns are not among these rectangles, which hold just cells present in both
  // versions. Stopping here on a wrong count also keeps the indexing below within the vector.
  ASSERT_EQ(d.cells.size(), 1u);
  EXPECT_EQ(d.cells[0].x, 1);
  EXPECT_EQ(d.cells[0].y, 1);
}

TEST_F(diff_test, a_block_tells_its_pixels_count_and_box_and_each_attribute) {
  tileweave was;
  tileweave now;
  ASSERT_EQ(was.resizeblocks(3), NO_ERROR);
  ASSERT_EQ(now.resizeblocks(3), NO_ERROR);
  tileweaveblock& b = now.getblocks()[1];
  // The three pixels are at 3, 5 and 8, 9 and 4, 7. The box takes the smallest and largest of each
  // coordinate, both ends included: x 3-8, y 5-9. The third pixel lies inside and adds to the
  // count alone.
  b.bitmap[5 * TWVBLOCKWIDTH + 3] = 9;
  b.bitmap[9 * TWVBLOCKWIDTH + 8] = 9;
  b.bitmap[7 * TWVBLOCKWIDTH + 4] = 1;
  // One byte carries several flags. The impassable bit gets its own line, and 64, which belongs to
  // no named attribute, must still be told, as otherbits.
  b.infobyte = IMPASSABLE_BIT | 64;
  b.jumpx = 5;
  b.eventnum = 300;
  b.reserved[5] = 1;
  const std::vector<std::string> lines = {"block 1 pixels: 3 changed, within x 3-8, y 5-9",
                                          "block 1 impassable: 0 -> 1",
                                          "block 1 jumpx: 0 -> 5",
                                          "block 1 eventnum: 0 -> 300",
                                          "block 1 reserved: 00 00 00 00 00 00 -> 00 00 00 00 00 01",
                                          "block 1 otherbits: 0 -> 64"};
  const differences d = diff_tilesets(was, now);
  EXPECT_EQ(lines_of(d), lines);
  // The same findings are kept as numbers beside the words; the pictures are drawn from the
  // differences, not from the lines. Blocks 0 and 2 are equal, so they have no record.
  ASSERT_EQ(d.blocks.size(), 1u);
  EXPECT_EQ(d.blocks[0].block, 1);
  EXPECT_EQ(d.blocks[0].pixels, 3);
  EXPECT_EQ(d.blocks[0].left, 3);
  EXPECT_EQ(d.blocks[0].right, 8);
  EXPECT_EQ(d.blocks[0].top, 5);
  EXPECT_EQ(d.blocks[0].bottom, 9);
  EXPECT_TRUE(d.blocks[0].attributes);
  EXPECT_TRUE(diff_tilesets(now, now).same());
}

// Blocks are numbered from 0, so going from three to five adds 3 and 4. The words join them into
// one range, while the records keep one per block.
TEST_F(diff_test, blocks_one_version_alone_has_are_added_or_removed) {
  tileweave three;
  tileweave five;
  ASSERT_EQ(three.resizeblocks(3), NO_ERROR);
  ASSERT_EQ(five.resizeblocks(5), NO_ERROR);
  EXPECT_EQ(lines_of(diff_tilesets(three, five)),
            (std::vector<std::string>{"block count: 3 -> 5", "blocks 3-4 added"}));
  const differences fewer = diff_tilesets(five, three);
  EXPECT_EQ(lines_of(fewer), (std::vector<std::string>{"block count: 5 -> 3", "blocks 3-4 removed"}));
  ASSERT_EQ(fewer.blocks.size(), 2u);
  EXPECT_TRUE(fewer.blocks[0].removed);
  // The records are in block order: 3 first, then 4.
  EXPECT_EQ(fewer.blocks[1].block, 4);
}

TEST_F(diff_test, palettes_tell_registers_and_the_run) {
  hueweave was;
  hueweave now;
  now.setcolor(70, {4, 10, 50});
  // The old colour is asked of the default palette instead of being written into the expected
  // text, so the test doesn't depend on what that default is.
  const rgbcolor before = was.getcolor(70);
  const std::string from = "(" + std::to_string(before.red) + ", " + std::to_string(before.green) + ", " +
                           std::to_string(before.blue) + ")";
  const differences d = diff_palettes(was, now);
  EXPECT_EQ(lines_of(d), std::vector<std::string>{"register 70: " + from + " -> (4, 10, 50)"});
  EXPECT_EQ(d.registers, std::vector<int>{70});

  // A run of one register more: that register is added.
  hueweave wider;
  // Three bytes a colour: 129 colours take 387 bytes.
  const testing_support::bytes colours = testing_support::colorbytes(129, 2);
  world_folder world;
  testing_support::write_bytes(world / "WIDE.HWV", testing_support::palettefile("PFF", 1, 64, 129, colours));
  ASSERT_EQ(wider.readhostfile((world / "WIDE.HWV").string()), NO_ERROR);
  // Registers 64 to 191 may differ from the default palette as well and add lines in between, so
  // just the first and last lines are checked.
  const std::vector<std::string> lines = lines_of(diff_palettes(was, wider));
  // front and back on an empty vector are undefined, so the test stops here if nothing was said.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "registers: 64 to 191 -> 64 to 192");
  // The run starts at register 64, so register 192 is colour 128 counted from 0, and its bytes
  // start at 128 * 3 = 384.
  EXPECT_EQ(lines.back(), "register 192 added: (" + std::to_string(colours[384]) + ", " +
                              std::to_string(colours[385]) + ", " + std::to_string(colours[386]) + ")");
}

TEST_F(diff_test, tables_tell_entries_added_removed_and_changed_and_the_configuration_its_map) {
  serial_table was;
  serial_table now;
  // Entries are compared by serial number: entry 1 is in both tables and changes, while entry 2
  // lies past the end of the shorter one and is removed.
  fill_table(was, {"TILES\\A.TWV", "TILES\\B.TWV", "TILES\\C.TWV"});
  fill_table(now, {"TILES\\A.TWV", "TILES\\X.TWV"});
  EXPECT_EQ(
      lines_of(diff_tables(was, now)),
      (std::vector<std::string>{"entry 1: TILES\\B.TWV -> TILES\\X.TWV", "entry 2 removed: TILES\\C.TWV"}));
  // The longer list replaces the earlier contents, putting entry 1 back to B. An entry with an
  // empty path still counts as an entry, so it is told as "(empty)" and not passed over.
  fill_table(now, {"TILES\\A.TWV", "TILES\\B.TWV", "TILES\\C.TWV", ""});
  EXPECT_EQ(lines_of(diff_tables(was, now)), std::vector<std::string>{"entry 3 added: (empty)"});

  config a;
  config b;
  filepath p;
  p.setpath("MAPS\\ISLAND.MWV");
  b.setmwvfile(p);
  // A configuration whose map was never set reads "(none)" here, whereas the text form leaves the
  // place after the colon empty.
  EXPECT_EQ(lines_of(diff_configurations(a, b)),
            std::vector<std::string>{"map file: (none) -> MAPS\\ISLAND.MWV"});
  EXPECT_TRUE(diff_configurations(b, b).same());
}

TEST_F(diff_test, the_text_form_has_a_line_per_map_row_and_a_changed_cell_changes_its_row_alone) {
  mapweave map;
  testing_support::makesample(map);
  const std::string before = map_text(map);
  const std::vector<std::string> lines = split(before);
  // Five lines of header, then one for each of the 16 rows, so row n is lines[5 + n] and row 3 is
  // lines[8].
  ASSERT_EQ(lines.size(), 5u + 16u);
  EXPECT_EQ(lines[0], "map 16 x 16");
  EXPECT_EQ(lines[1], "palette serial 4660");
  EXPECT_EQ(lines[2], "tile set serials: 5 39");
  EXPECT_EQ(lines[3], "neighbours above 258 below 772 left 65535 right 32768");
  EXPECT_EQ(lines[4], "reserved 07 08 09");
  // rfind with position 0 can match at the start alone, so a result of 0 means "begins with".
  EXPECT_EQ(lines[5].rfind("row 0: ", 0), 0u);
  // Row 3 after its "row 3:", cell 2 third.
  std::istringstream row(lines[8]);
  std::string word;
  // Five words are read and the last is kept: "row", "3:", then cells 0, 1 and 2.
  for (int k = 0; k < 5; ++k) row >> word;
  EXPECT_EQ(word, std::to_string(map.gettileweave_data(16 * 3 + 2)) + ":" +
                      std::to_string(map.getblock_data(16 * 3 + 2)));
  set_cell(map, 2, 3, 1, 200);
  const std::vector<std::string> changed = changed_lines(before, map_text(map));
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].rfind("row 3: ", 0), 0u);
  // The spaces on both sides keep a longer number such as 11:200 or 1:2001 from matching.
  EXPECT_NE(changed[0].find(" 1:200 "), std::string::npos);
}

TEST_F(diff_test, the_text_form_of_a_tile_set_has_a_line_of_attributes_and_a_line_per_pixel_row) {
  tileweave set;
  ASSERT_EQ(set.resizeblocks(2), NO_ERROR);
  set.getblocks()[1] = testing_support::sampleblock(1);
  const std::string before = tileset_text(set);
  const std::vector<std::string> lines = split(before);
  // One heading, then for each of the two blocks a line of attributes and TWVBLOCKHEIGHT pixel
  // rows.
  ASSERT_EQ(lines.size(), 1u + 2u * (1u + TWVBLOCKHEIGHT));
  EXPECT_EQ(lines[0], "tile set 2 blocks");
  EXPECT_EQ(
      lines[1],
      "block 0: impassable 0 localjump 0 jumpx 0 jumpy 0 farjump 0 farjumpnum 0 monster 0 monsterdomain 0 "
      "event 0 eventnum 0 reserved 00 00 00 00 00 00 otherbits 0");
  EXPECT_EQ(lines[2],
            "block 0 row 0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  // Column 23 is the last of the 24 in a row, so its value must end the line, in lower-case hex
  // and with no space after it.
  set.getblocks()[1].bitmap[4 * TWVBLOCKWIDTH + 23] = 0xfe;
  const std::vector<std::string> changed = changed_lines(before, tileset_text(set));
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].rfind("block 1 row 4: ", 0), 0u);
  EXPECT_EQ(changed[0].substr(changed[0].size() - 3), " fe");
  set.getblocks()[0].jumpy = 7;
  // The arguments are swapped because changed_lines returns the second text's lines: this gives
  // the old wording of block 0. The pixel changed above in block 1 still differs too, but comes
  // later, so element 0 is the attribute line.
  EXPECT_EQ(changed_lines(tileset_text(set), before)[0], lines[1]);
}

TEST_F(diff_test, the_text_form_of_palettes_tables_and_the_configuration_is_a_line_an_entry) {
  hueweave palette;
  palette.setcolor(64, {1, 2, 3});
  const std::vector<std::string> colours = split(palette_text(palette));
  // A heading and 128 registers, numbered from 64, so lines[1] is register 64.
  ASSERT_EQ(colours.size(), 129u);
  EXPECT_EQ(colours[0], "palette 128 registers from 64");
  EXPECT_EQ(colours[1], "register 64: 1 2 3");

  serial_table table;
  // A newline inside a name is written as \x0a; left raw it would split the entry over two lines
  // and break the rule of one line an entry.
  fill_table(table, {"TILES\\A.TWV", "ODD\nNAME"});
  EXPECT_EQ(table_text(table), "serial table 2 entries\nentry 0: TILES\\A.TWV\nentry 1: ODD\\x0aNAME\n");
  config configuration;
  EXPECT_EQ(configuration_text(configuration), "editor configuration\nmap to open: \n");
}

// The pixels of a picture in register reg.
std::set<std::pair<int, int>> pixels_in(const indexed_picture& p, int reg) {
  // Comparing sets of places makes the check work both ways: a missing frame pixel fails, and so
  // does a stray one.
  std::set<std::pair<int, int>> found;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.pixels[static_cast<std::size_t>(y) * p.width + x] == reg) found.insert({x, y});
  return found;
}

// The pixels of frames around these rectangles of w x h pixels.
std::set<std::pair<int, int>> frames_of(const std::vector<std::pair<int, int>>& corners, int w, int h) {
  std::set<std::pair<int, int>> found;
  // Each rectangle gives a band FRAME_WIDTH deep just inside its four edges. The distance to the
  // right edge is left + w - 1 - x; with left 0, w 24 and a band of 2, columns 22 and 23 give 1
  // and 0 and are taken, while 21 gives 2 and is not.
  for (const auto& [left, top] : corners)
    for (int y = top; y < top + h; ++y)
      for (int x = left; x < left + w; ++x)
        if (x - left < FRAME_WIDTH || left + w - 1 - x < FRAME_WIDTH || y - top < FRAME_WIDTH ||
            top + h - 1 - y < FRAME_WIDTH)
          found.insert({x, y});
  return found;
}

// The register that holds the frame colour is looked up in the picture itself, so the tests don't
// fix its number. The first match is returned, or -1 if no register has that colour, which the
// callers assert against.
int register_of(const indexed_picture& p, const std::uint8_t* rgb) {
  for (int reg = 0; reg < PALETTE_REGISTERS; ++reg)
    if (std::equal(rgb, rgb + 3, p.colours.rgb + 3 * reg)) return reg;
  return -1;
}

TEST_F(diff_test, the_map_picture_frames_exactly_the_changed_cells_of_the_new_map_beside_the_old) {
  mapweave was;
  mapweave now;
  blank_map(was, 5, 4, 1);
  blank_map(now, 6, 4, 1);
  for (mapweave* m : {&was, &now}) {
    ASSERT_EQ(m->tilesets[0].resizeblocks(4), NO_ERROR);
    // Each block is one flat value from 64 to 67. Finding the frames by register relies on no tile
    // pixel using the frame's register.
    for (int n = 0; n < 4; ++n) std::memset(m->tilesets[0].getblocks()[n].bitmap, 64 + n, TWVBITMAPSIZE);
  }
  set_cell(now, 1, 1, 0, 2);
  set_cell(now, 2, 1, 0, 2);
  set_cell(now, 4, 3, 0, 3);
  // The same registers go to the changes picture and to the old map drawn alone, so their pixel
  // values can be compared directly.
  const rgb_registers colours = registers_of(&now.palette);
  const indexed_picture picture =
      map_changes_picture(was, now, diff_maps(was, now, nullptr, nullptr), colours);
  ASSERT_EQ(picture.width, 5 * TWVBLOCKWIDTH + CHANGES_GAP + 6 * TWVBLOCKWIDTH);
  ASSERT_EQ(picture.height, 4 * TWVBLOCKHEIGHT);
  const int frame = register_of(picture, FRAME_RGB);
  ASSERT_GE(frame, 0);
  // The old map's five columns and the gap come first, so the new map's x positions are counted
  // from here.
  const int right = 5 * TWVBLOCKWIDTH + CHANGES_GAP;
  // Cells 1, 1 and 2, 1 form one rectangle in the differences, yet each is expected to have its
  // own frame.
  std::vector<std::pair<int, int>> changed = {{right + 1 * TWVBLOCKWIDTH, 1 * TWVBLOCKHEIGHT},
                                              {right + 2 * TWVBLOCKWIDTH, 1 * TWVBLOCKHEIGHT},
                                              {right + 4 * TWVBLOCKWIDTH, 3 * TWVBLOCKHEIGHT}};
  for (int y = 0; y < 4; ++y) changed.push_back({right + 5 * TWVBLOCKWIDTH, y * TWVBLOCKHEIGHT});  // added
  EXPECT_EQ(pixels_in(picture, frame), frames_of(changed, TWVBLOCKWIDTH, TWVBLOCKHEIGHT));
  // The old map on the left, as render draws it.
  const indexed_picture old_alone = render_map(was, colours, 1);
  // The two pictures differ in width, so each row's start is worked out from its own picture's
  // width; one comparison of the whole buffers would go out of step after the first row.
  for (int y = 0; y < old_alone.height; ++y)
    ASSERT_TRUE(std::equal(old_alone.pixels.begin() + y * old_alone.width,
                           old_alone.pixels.begin() + (y + 1) * old_alone.width,
                           picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width))
        << "row " << y;
}

TEST_F(diff_test, the_sheet_frames_changed_and_added_blocks_and_the_swatches_changed_registers) {
  tileweave was;
  tileweave now;
  ASSERT_EQ(was.resizeblocks(12), NO_ERROR);
  ASSERT_EQ(now.resizeblocks(13), NO_ERROR);
  for (tileweave* s : {&was, &now})
    for (int n = 0; n < 12; ++n) std::memset(s->getblocks()[n].bitmap, 64 + n, TWVBITMAPSIZE);
  // Block 12 is past the end of the old set, so it is framed as added whatever its pixels are.
  std::memset(now.getblocks()[12].bitmap, 64, TWVBITMAPSIZE);
  now.getblocks()[3].bitmap[0] = 70;
  // A change of attribute alone, with equal pixels, must be framed as well.
  now.getblocks()[11].monsterdomain = 2;
  const indexed_picture sheet =
      tileset_changes_picture(now, diff_tilesets(was, now), registers_of(nullptr), 10);
  // With ten blocks to a row, block n sits at column n % 10, row n / 10: 3 at 3, 0, then 11 at 1,
  // 1 and 12 at 2, 1.
  const int frame = register_of(sheet, FRAME_RGB);
  ASSERT_GE(frame, 0);
  EXPECT_EQ(pixels_in(sheet, frame), frames_of({{3 * TWVBLOCKWIDTH, 0},
                                                {1 * TWVBLOCKWIDTH, TWVBLOCKHEIGHT},
                                                {2 * TWVBLOCKWIDTH, TWVBLOCKHEIGHT}},
                                               TWVBLOCKWIDTH, TWVBLOCKHEIGHT));

  hueweave old_palette;
  hueweave new_palette;
  new_palette.setcolor(100, {63, 63, 63});
  const differences d = diff_palettes(old_palette, new_palette);
  const indexed_picture swatches = palette_changes_picture(new_palette, d);
  ASSERT_EQ(swatches.width, SWATCH_COLUMNS * SWATCH_SIDE);
  // % and * have equal rank and group from the left, so this is (100 % SWATCH_COLUMNS) *
  // SWATCH_SIDE: the column first, then its pixel.
  const int left = 100 % SWATCH_COLUMNS * SWATCH_SIDE;
  const int top = 100 / SWATCH_COLUMNS * SWATCH_SIDE;
  const std::set<std::pair<int, int>> border = frames_of({{left, top}}, SWATCH_SIDE, SWATCH_SIDE);
  for (int y = 0; y < swatches.height; ++y)
    for (int x = 0; x < swatches.width; ++x) {
      // Each swatch is filled with its own register number. Integer division turns a pixel into a
      // swatch row and column, and the row counts for SWATCH_COLUMNS registers.
      const int expected = y / SWATCH_SIDE * SWATCH_COLUMNS + x / SWATCH_SIDE;
      const int got = swatches.pixels[static_cast<std::size_t>(y) * swatches.width + x];
      // On the border it is enough that the pixel is no longer register 100, since the frame's
      // register isn't fixed. Inside the frame, and in the other swatches, the number must match
      // exactly.
      if (border.count({x, y}))
        EXPECT_NE(got, 100) << x << ", " << y;
      else
        ASSERT_EQ(got, expected) << x << ", " << y;
    }
}

TEST_F(diff_test, tables_and_the_configuration_read_host_files_whole) {
  world_folder world;
  const std::string table = (world / "copy_of_TWV.TBL").string();
  testing_support::bytes good = {'S', 'F', 'F', 2, 1, 0};
  // An entry has a fixed length filled with zeros. The 11 characters are copied without their
  // terminator, and the zeros after them end the string.
  testing_support::bytes entry(MAX_PATH_LENGTH, 0);
  std::memcpy(entry.data(), "TILES\\A.TWV", 11);
  good.insert(good.end(), entry.begin(), entry.end());
  testing_support::write_bytes(table, good);
  serial_table read;
  ASSERT_EQ(read.readhostfile(table), NO_ERROR);
  EXPECT_EQ(read.getnum_of_entries(), 1);
  // One byte too many and one too few are both refused: the length must fit the entries exactly.
  // The third file has the right length but a wrong first byte, and gets a different error code.
  testing_support::bytes longer = good;
  longer.push_back(0);
  testing_support::bytes shorter(good.begin(), good.end() - 1);
  testing_support::bytes unsigned_file = good;
  unsigned_file[0] = 'X';
  for (const auto& [bytes, code] : {std::pair{longer, FILE_READ_ERROR}, std::pair{shorter, FILE_READ_ERROR},
                                    std::pair{unsigned_file, INVALID_FORMAT_ERROR}}) {
    testing_support::write_bytes(table, bytes);
    // A fresh table for each file, so the count of 0 shows that the refused read left nothing
    // behind.
    serial_table refused;
    EXPECT_EQ(refused.readhostfile(table), code);
    EXPECT_EQ(refused.getnum_of_entries(), 0) << "a refused file changes nothing";
  }

  const std::string configuration = (world / "a1b2c3_CONFIG.MED").string();
  testing_support::write_bytes(configuration, testing_support::configbytes("MAPS\\ISLAND.MWV"));
  config c;
  ASSERT_EQ(c.readhostfile(configuration), NO_ERROR);
  char path[MAX_PATH_LENGTH];
  EXPECT_STREQ(c.getmwvfile().getpath(path), "MAPS\\ISLAND.MWV");
  // The same rule holds for the configuration: a single byte past its end makes the read fail.
  testing_support::bytes extra = testing_support::configbytes("X");
  extra.push_back(0);
  testing_support::write_bytes(configuration, extra);
  EXPECT_EQ(config().readhostfile(configuration), FILE_READ_ERROR);
}

}  // namespace
