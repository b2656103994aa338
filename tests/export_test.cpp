// Pictures of maps and tile sets made in memory, and the map as Tiled
// reads it: colours, the missing-block pattern, global tile ids and the
// properties that keep everything the map file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "model/export/picture.h"
#include "model/export/tiled.h"
#include "model/export/world_index.h"
#include "platform/machine.h"
#include "support/harness.h"

namespace {

using testing_support::machine_test;

// The mark is built from "/worlds/" plus the name, so a test that looks for it must rebuild the
// same path, such as tiled_mark("/worlds/town"). The format is left at its default, which the
// tests below expect to give .tmx and .tsx files.
tiled_request request_for(const std::string& name, const std::vector<std::string>& files,
                          const std::set<std::string>& taken = {}) {
  tiled_request request;
  request.name = name;
  request.set_files = files;
  request.mark = tiled_mark("/worlds/" + name);
  request.taken = taken;
  return request;
}

// A plain substring search: quotes, leading spaces and line breaks in `line` must match the output
// exactly, so a change of indentation in the writer can fail a test.
bool holds(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

TEST(export_colours_test, six_bit_components_widen_to_eight_bits_end_to_end) {
  const struct {
    int six;
    // The values agree with (six << 2) | (six >> 4): 16 gives 64 + 1 = 65 and 63 gives 252 + 3 =
    // 255. Multiplying by four alone would leave full white at 252.
    int eight;
  } cases[] = {{0, 0}, {1, 4}, {16, 65}, {32, 130}, {62, 251}, {63, 255}};
  for (const auto& c : cases) EXPECT_EQ(widen_component(c.six), c.eight) << c.six;
}

// Shared by the picture tests and, through tiled_export_test, by the Tiled ones. Its helpers give
// every block one flat colour, so a single pixel tells which block was drawn.
class export_pictures_test : public machine_test {
 protected:
  // A set of `count` blocks, block n filled with colour index 64 + n.
  static void fill(tileweave& set, int count) {
    // A fatal assertion only leaves the function it stands in, so a failed resize ends this helper
    // while the calling test runs on. ASSERT_ macros also need a function that returns void.
    ASSERT_EQ(set.resizeblocks(count), NO_ERROR);
    // Starting at 64 keeps block 0 apart from register 0, which the sheets use as padding. With 7
    // blocks the colours run from 64 to 70.
    for (int n = 0; n < count; ++n) std::memset(set.getblocks()[n].bitmap, 64 + n, TWVBITMAPSIZE);
  }
  // Compares the register number stored in the picture, not the RGB colour behind it. Coordinates
  // are output pixels, so callers multiply by the scale themselves.
  static void pixel_is(const indexed_picture& p, int x, int y, int colour_register, const char* what) {
    EXPECT_EQ(p.pixels[static_cast<std::size_t>(y) * p.width + x], colour_register)
        << what << " at (" << x << ", " << y << ")";
  }
};

TEST_F(export_pictures_test, registers_are_the_bios_colours_under_the_palettes_run) {
  hueweave palette;  // a new palette: registers 64..191
  const rgb_registers bios = registers_of(nullptr);
  const std::uint8_t* defaults = pc::default_vga_palette();
  // 63 and 64, and 191 and 192, lie on either side of the two ends of the palette's run, where an
  // offset by one would show. Only the red component is looked at here; the memcmp below covers
  // all three.
  for (int k : {0, 13, 15, 63, 64, 191, 192, 255})
    EXPECT_EQ(bios.rgb[3 * k], widen_component(defaults[3 * k])) << k;
  const rgb_registers with = registers_of(&palette);
  EXPECT_EQ(std::memcmp(with.rgb, bios.rgb, sizeof with.rgb), 0) << "a new palette holds the BIOS colours";
}

TEST_F(export_pictures_test, map_cells_show_their_block_or_the_missing_pattern_at_any_scale) {
  mapweave map;
  ASSERT_EQ(map.resizecells(3, 1), NO_ERROR);
  map.header.num_of_tileweaves = 1;
  fill(map.tilesets[0], 2);
  // Together with `sets` this makes three cells: (set 0, block 1) is valid, (set 0, block 5) has a
  // valid set but no such block, and (set 3, block 0) fails on the set alone.
  const unsigned char blocks[] = {1, 5, 0};  // block 5 is beyond the set's two
  const unsigned char sets[] = {0, 0, 3};    // tile set index 3 is beyond the map's one
  std::memcpy(map.getblock_data(), blocks, 3);
  std::memcpy(map.gettileweave_data(), sets, 3);
  const rgb_registers colours = registers_of(nullptr);
  // Scale 1 alone could not tell a picture that repeats its pixels from one that ignores the
  // scale.
  for (int scale : {1, 3}) {
    const indexed_picture p = render_map(map, colours, scale);
    ASSERT_EQ(p.width, 3 * TWVBLOCKWIDTH * scale);
    ASSERT_EQ(p.height, TWVBLOCKHEIGHT * scale);
    ASSERT_EQ(p.pixels.size(), static_cast<std::size_t>(p.width) * p.height);
    // The source pixel (5, 7) lies inside cell 0, and block 1 is filled with 64 + 1 = 65.
    pixel_is(p, 5 * scale, 7 * scale, 65, "block 1");
    for (int cell : {1, 2})
      for (int y : {0, 5, 19})
        for (int x : {0, 6, 23}) {
          // The pattern is indexed by source pixel, one block wide per row, whatever the scale.
          // The x and y values take in the first and last column and row of the 24 x 20 block.
          const int index = missingblockpicture()[y * TWVBLOCKWIDTH + x];
          // Adding scale - 1 picks the last of the output columns that repeat one source pixel: at
          // scale 3, cell 1 and x = 0 it is (24 + 0) * 3 + 2 = 74, the end of the run 72 to 74.
          // The row is the first of its run, so both ends of the repetition are covered.
          pixel_is(p, (cell * TWVBLOCKWIDTH + x) * scale + scale - 1, y * scale, index,
                   "the missing pattern");
        }
  }
}

TEST_F(export_pictures_test, sheets_run_row_by_row_and_pad_the_last_row_with_register_zero) {
  tileweave set;
  // Seven blocks in three columns need three rows, and the last row holds block 6 alone, which
  // leaves two cells to pad.
  fill(set, 7);
  rgb_registers colours = registers_of(nullptr);
  // With a component changed by hand, the memcmp at the end compares against this table and not
  // merely against the BIOS defaults.
  colours.rgb[3 * 66] = 1;  // the picture carries the colours it is given
  const indexed_picture p = tileset_sheet(set, colours, 3);
  ASSERT_EQ(p.width, 3 * TWVBLOCKWIDTH);
  ASSERT_EQ(p.height, 3 * TWVBLOCKHEIGHT);
  // Block n sits at column n % 3, row n / 3: block 2 is at (2, 0), block 3 starts row 1 and block
  // 6 starts row 2.
  pixel_is(p, 2 * TWVBLOCKWIDTH, 0, 66, "block 2, top right");
  pixel_is(p, 0, TWVBLOCKHEIGHT, 67, "block 3, second row");
  pixel_is(p, 0, 2 * TWVBLOCKHEIGHT, 70, "block 6, last row");
  pixel_is(p, TWVBLOCKWIDTH + 3, 2 * TWVBLOCKHEIGHT + 3, 0, "past the last block");
  EXPECT_EQ(std::memcmp(p.colours.rgb, colours.rgb, sizeof colours.rgb), 0)
      << "the picture carries its colours";
  // Twenty columns are asked for but only seven blocks exist, so the width is cut to seven.
  const indexed_picture narrow = tileset_sheet(set, colours, 20);
  EXPECT_EQ(narrow.width, 7 * TWVBLOCKWIDTH) << "no empty columns when the blocks fill less than a row";
}

TEST_F(export_pictures_test, a_cell_naming_the_block_just_past_the_set_is_missing) {
  mapweave map;
  ASSERT_EQ(map.resizecells(2, 1), NO_ERROR);
  map.header.num_of_tileweaves = 1;
  fill(map.tilesets[0], 2);
  // Index 2 equals the block count, the smallest invalid value. The test above uses 5 in a set of
  // two, which a comparison with <= instead of < would still reject.
  const unsigned char blocks[] = {1, 2};  // the set has blocks 0 and 1
  std::memcpy(map.getblock_data(), blocks, 2);
  const rgb_registers colours = registers_of(nullptr);
  const indexed_picture p = render_map(map, colours, 1);
  ASSERT_EQ(p.width, 2 * TWVBLOCKWIDTH);
  for (int y : {0, 5, 19})
    for (int x : {0, 6, 23})
      pixel_is(p, TWVBLOCKWIDTH + x, y, missingblockpicture()[y * TWVBLOCKWIDTH + x], "block 2 of two");
  // The same boundary is checked in the Tiled export, which turns cells into numbers instead of
  // pixels. Block 1 of slot 0 becomes gid 1 + 1 = 2; the second cell must get the first missing
  // gid and not 3.
  const tiled_export out = export_to_tiled(map, request_for("edge", {"EDGE.TWV"}), colours);
  EXPECT_TRUE(holds(out.map.text, "2," + std::to_string(tiled_missing_firstgid()) + "\n  </data>"))
      << "block 2 of two is a missing tile, not a gid past the set: " << out.map.text;
}

// The grid of a tile set picture: exactly the tiles when a divisor of the
// count fits, the one nearest to 10 columns (the larger on a tie).
// A band past the last picture is register 0 wherever it is drawn, not
// only in a buffer that was zero already.
TEST(block_layout_test, the_cells_after_the_last_picture_are_register_zero_in_any_buffer) {
  unsigned char block[TWVBITMAPSIZE];
  std::fill(std::begin(block), std::end(block), 7);
  // Three pictures in two columns leave the right half of the second row without a picture.
  const block_layout layout = grid_of({block, block, block}, 2, registers_of(nullptr), 2);
  // Filled with 0xaa so that any byte draw_band leaves untouched differs from both 7 and 0.
  std::vector<std::uint8_t> band(static_cast<std::size_t>(layout.width()) * layout.band_rows(), 0xaa);
  // Bands count from 0, so this is the second row: the third picture on the left, the empty cell
  // on the right.
  layout.draw_band(1, band.data());
  const int half = layout.width() / 2;
  for (int y = 0; y < layout.band_rows(); ++y)
    for (int x = 0; x < layout.width(); ++x)
      ASSERT_EQ(band[static_cast<std::size_t>(y) * layout.width() + x], x < half ? 7 : 0) << x << ", " << y;
}

// A table path is bytes: each one past ASCII comes back as the character
// of its code, and a failed map has no output.
TEST(world_index_test, paths_of_any_bytes_come_back_and_failures_have_no_output) {
  world_index index;
  index.command = "render";
  // The second map has an empty output, which is what marks it as failed in the text. Its serial
  // of 3 does not follow on from 0, so a list position written in place of the serial would be
  // noticed.
  index.maps = {{0, "MAPS\\\xe9\x80\xff.MWV", "a.png"}, {3, "GONE.MWV", ""}};
  // JSON text has to be valid UTF-8 and the parser throws on anything else, so writing the path's
  // bytes unchanged would fail here before any comparison.
  const nlohmann::json read = nlohmann::json::parse(world_index_text(index));
  // Each byte becomes the code point of the same value: 0xe9 is read back as U+00E9, which takes
  // two bytes in UTF-8.
  EXPECT_EQ(read["maps"][0]["file"], "MAPS\\\u00e9\u0080\u00ff.MWV");
  EXPECT_EQ(read["maps"][0]["output"], "a.png");
  EXPECT_EQ(read["maps"][1]["serial"], 3);
  EXPECT_EQ(read["maps"][1]["failed"], true);
  EXPECT_FALSE(read["maps"][1].contains("output"));
  EXPECT_FALSE(read.contains("tilesets")) << "render writes no tile sets";
}

TEST(tiled_grid_test, sheets_hold_exactly_their_tiles_and_always_fit) {
  // Some cases worked through: 14 has the divisors 7 and 14, and 7 is nearer to 10. 75 has 5 and
  // 15 equally near, so the larger wins. For 8200, 10 columns would need 820 rows of 20 pixels,
  // 16400 high and too tall, so 20 columns with 410 rows are taken.
  const struct {
    int tiles;
    int columns;
  } cases[] = {
      {1, 1},
      {7, 7},
      {10, 10},
      {11, 11},
      {12, 12},
      {14, 7},
      {16, 8},
      {20, 10},
      {63, 9},
      {73, 1},
      {75, 15},
      {255, 15},
      {8193, TILED_FALLBACK_COLUMNS},  // 3 x 2731: no grid of it fits
      {8200, 20},
      {10000, 16},
      {65025, 85},
      {65536, 128},
      {8209, TILED_FALLBACK_COLUMNS},  // a prime: no grid of it fits
      {65521, TILED_FALLBACK_COLUMNS},
  };
  for (const auto& c : cases) {
    const tiled_grid grid = tiled_sheet_grid(c.tiles);
    EXPECT_EQ(grid.columns, c.columns) << c.tiles << " tiles";
    EXPECT_LE(grid.columns * TWVBLOCKWIDTH, MAX_PICTURE_SIDE) << c.tiles;
    EXPECT_LE(grid.rows * TWVBLOCKHEIGHT, MAX_PICTURE_SIDE) << c.tiles;
    EXPECT_GE(grid.columns * grid.rows, c.tiles) << c.tiles;
    // All rows but the last hold fewer cells than there are tiles, so the last row has at least
    // one tile.
    EXPECT_LT(grid.columns * (grid.rows - 1), c.tiles) << c.tiles << ": no empty row";
    // The fallback width need not divide the count, so its last row may have spare cells; every
    // other grid must come out even.
    if (c.columns != TILED_FALLBACK_COLUMNS) {
      EXPECT_EQ(grid.columns * grid.rows, c.tiles) << c.tiles;
    }
  }
}

// Each test starts from the same map, exported once as "town" into `out`. A test that changes the
// map must export again, because `out` keeps the state SetUp left.
class tiled_export_test : public export_pictures_test {
 protected:
  // Two slots naming the same file and a third of its own; a 4 x 2 map.
  void SetUp() override {
    // The base fixtures are set up before the map is touched.
    export_pictures_test::SetUp();
    ASSERT_EQ(map.resizecells(4, 2), NO_ERROR);
    map.header.num_of_tileweaves = 3;
    map.header.palette_serial_num = 513;
    map.header.topborder = 1;
    map.header.bottomborder = 2;
    map.header.leftborder = 3;
    // The largest 16-bit value, which would come out as -1 if it were read as signed.
    map.header.rightborder = 65535;
    const unsigned char reserved[3] = {0xab, 0x01, 0xff};
    std::memcpy(map.header.reserved, reserved, 3);
    const unsigned char serials[3] = {4, 4, 9};
    std::memcpy(map.tileweave_serial_num, serials, 3);
    for (int k = 0; k < 3; ++k) fill(map.tilesets[k], 4);
    // Slot 2 grows after the fill so that its sheet differs from the others: 14 blocks give 7
    // columns and 2 rows, while 4 blocks give a single row.
    ASSERT_EQ(map.tilesets[2].resizeblocks(14), NO_ERROR);
    tileweaveblock& b = map.tilesets[2].getblocks()[1];
    // 64 is a bit without a property name of its own; it must survive the export as "otherbits".
    b.infobyte = IMPASSABLE_BIT | MONSTER_BIT | 64;
    b.jumpx = 7;
    // Too large for one byte, so a value cut to 8 bits would show as 44.
    b.monsterdomain = 300;
    // Values below 0x10 check that each byte keeps its leading zero in the hex text, and those
    // from 0x80 up that no sign creeps in.
    const unsigned char bytes[6] = {0, 1, 0x10, 0xfe, 0x7f, 0x80};
    std::memcpy(b.reserved, bytes, 6);
    //                          slot0 b3, slot1 b0, slot2 b1, slot 0 b9 (missing)
    const unsigned char blocks[8] = {3, 0, 1, 9, 2, 2, 9, 2};
    // Indices 0 to 2 are the slots in use. With `blocks` the cells read (0,3) (1,0) (2,1) (0,9) in
    // the first row and (5,2) (5,2) (0,9) (0,2) in the second, as slot and block.
    const unsigned char sets[8] = {0, 1, 2, 0, 5, 5, 0, 0};  // index 5: missing
    std::memcpy(map.getblock_data(), blocks, 8);
    std::memcpy(map.gettileweave_data(), sets, 8);
    out = export_to_tiled(map, request_for("town", files), registers_of(nullptr));
  }
  std::vector<long> gids() const {
    const std::string& tmx = out.map.text;
    // 21 is the length of the opening tag, so the text starts right behind it. Changing the tag
    // means changing this number too.
    const std::size_t start = tmx.find("<data encoding=\"csv\">") + 21;
    std::stringstream csv(tmx.substr(start, tmx.find("</data>") - start));
    std::vector<long> ids;
    // Rows are separated by a comma and a line break; std::stol skips the break before a number
    // and stops at the blanks after the last one.
    for (std::string item; std::getline(csv, item, ',');) ids.push_back(std::stol(item));
    return ids;
  }
  // The first two spellings differ in case and in the drive prefix yet are expected to share one
  // picture. The third has the same file name in another folder and needs a picture of its own.
  std::vector<std::string> files = {"C:\\TILES\\SEA.TWV", "tiles\\sea.twv", "OTHER\\SEA.TWV"};
  mapweave map;
  tiled_export out;
};

TEST_F(tiled_export_test, cells_become_global_ids_of_their_slot_or_of_the_missing_tiles) {
  const long missing = tiled_missing_firstgid();
  // Missing pairs in order: (0, 9), (5, 2).
  const std::vector<long> expected = {1 + 3,       257 + 0,     513 + 1, missing,
                                      missing + 1, missing + 1, missing, 1 + 2};
  EXPECT_EQ(gids(), expected);
  // The map is four cells wide, so the break comes after the fourth cell, gid 2049, and the next
  // row opens with 2050.
  EXPECT_TRUE(holds(out.map.text, ",2049,\n2050,")) << "each row of the CSV is a line of its own";
  EXPECT_TRUE(holds(out.map.text, ",3\n  </data>")) << "no comma after the last cell";
}

TEST_F(tiled_export_test, every_slot_has_a_tileset_of_its_own_that_names_its_slot_file_and_serial) {
  ASSERT_EQ(out.tilesets.size(), 4u);  // three slots, the missing cells
  const char* names[] = {"town-sea.tsx", "town-sea-2.tsx", "town-sea-3.tsx", "town-missing-cells.tsx"};
  // Slot 1 has its own tile set file but refers to the picture of slot 0. The picture of slot 2
  // takes the same stem as its tile set, "town-sea-3".
  const char* pictures[] = {"town-sea.png", "town-sea.png", "town-sea-3.png", "town-missing-cells.png"};
  const long firstgids[] = {1, 257, 513, 2049};
  const int serials[] = {4, 4, 9};
  for (int k = 0; k < 4; ++k) {
    const std::string& tsx = out.tilesets[k].text;
    EXPECT_EQ(out.tilesets[k].name, names[k]);
    EXPECT_TRUE(holds(out.map.text, "<tileset firstgid=\"" + std::to_string(firstgids[k]) + "\" source=\"" +
                                        names[k] + "\"/>"))
        << names[k];
    EXPECT_TRUE(holds(tsx, std::string("<image source=\"") + pictures[k] + "\"")) << names[k];
    // The fourth set stands for the missing cells and belongs to no slot, so it has no slot, file
    // or serial to compare.
    if (k == 3) continue;
    EXPECT_TRUE(holds(tsx, "<property name=\"slot\" type=\"int\" value=\"" + std::to_string(k) + "\"/>"));
    // The file property keeps the path as it was given, case and backslashes included, although
    // the exported file names are in lower case.
    EXPECT_TRUE(holds(tsx, "<property name=\"file\" type=\"string\" value=\"" + files[k] + "\"/>"));
    EXPECT_TRUE(
        holds(tsx, "<property name=\"serial\" type=\"int\" value=\"" + std::to_string(serials[k]) + "\"/>"));
  }
  ASSERT_EQ(out.pictures.size(), 3u) << "the two slots naming one file share its picture";
  EXPECT_EQ(out.pictures[1].name, "town-sea-3.png");
  EXPECT_EQ(out.pictures[1].picture.width, 7 * TWVBLOCKWIDTH);
}

TEST_F(tiled_export_test, tile_counts_and_columns_are_the_pictures) {
  // Slot 2 has 14 blocks (7 columns, 2 rows); the missing cells 2 pairs.
  const struct {
    int set;
    const char* line;
  } cases[] = {{0, "tilecount=\"4\" columns=\"4\">"},
               {2, "tilecount=\"14\" columns=\"7\">"},
               {2, "width=\"168\" height=\"40\"/>"},
               {3, "tilecount=\"2\" columns=\"2\">"}};
  for (const auto& c : cases) EXPECT_TRUE(holds(out.tilesets[c.set].text, c.line)) << c.line;
}

TEST_F(tiled_export_test, every_file_says_the_tiled_version_and_carries_the_maps_mark) {
  const std::string versions = "version=\"1.10\" tiledversion=\"1.10.2\"";
  const std::string mark = "<!-- " + tiled_mark("/worlds/town") + " -->\n";
  EXPECT_TRUE(holds(out.map.text, "<map " + versions));
  // If the mark is absent, find returns npos, the largest size_t, so this one comparison fails
  // both for a missing mark and for one that comes too late.
  EXPECT_LT(out.map.text.find(mark), TILED_MARK_SPAN);
  for (const tiled_file& set : out.tilesets) {
    EXPECT_TRUE(holds(set.text, "<tileset " + versions)) << set.name;
    EXPECT_LT(set.text.find(mark), TILED_MARK_SPAN) << set.name;
  }
}

TEST_F(tiled_export_test, the_map_files_numbers_are_map_properties) {
  for (const char* line :
       {"name=\"palette\" type=\"int\" value=\"513\"", "name=\"tileset0\" type=\"int\" value=\"4\"",
        "name=\"tileset1\" type=\"int\" value=\"4\"", "name=\"tileset2\" type=\"int\" value=\"9\"",
        "name=\"above\" type=\"int\" value=\"1\"", "name=\"below\" type=\"int\" value=\"2\"",
        "name=\"left\" type=\"int\" value=\"3\"", "name=\"right\" type=\"int\" value=\"65535\"",
        "name=\"reserved\" type=\"string\" value=\"ab01ff\""})
    EXPECT_TRUE(holds(out.map.text, line)) << line;
  // The map uses three slots, 0 to 2, so a property for slot 3 would mean that unused serials are
  // written too.
  EXPECT_FALSE(holds(out.map.text, "name=\"tileset3\""));
  EXPECT_TRUE(holds(out.map.text, "width=\"4\" height=\"2\" tilewidth=\"24\" tileheight=\"20\""));
}

TEST_F(tiled_export_test, block_attributes_are_tile_properties) {
  const std::string& tsx = out.tilesets[2].text;
  const std::size_t tile = tsx.find("<tile id=\"1\">");
  ASSERT_NE(tile, std::string::npos);
  // Cut down to one tile's element, so that an equal property of another tile cannot satisfy the
  // checks.
  const std::string block = tsx.substr(tile, tsx.find("</tile>", tile) - tile);
  for (const char* line :
       {"\"impassable\" type=\"bool\" value=\"true\"", "\"localjump\" type=\"bool\" value=\"false\"",
        "\"jumpx\" type=\"int\" value=\"7\"", "\"monster\" type=\"bool\" value=\"true\"",
        "\"monsterdomain\" type=\"int\" value=\"300\"", "\"event\" type=\"bool\" value=\"false\"",
        "\"reserved\" type=\"string\" value=\"000110fe7f80\"", "\"otherbits\" type=\"int\" value=\"64\""})
    EXPECT_TRUE(holds(block, line)) << line;
  // Tile 0 is written before tile 1, so the text between the two offsets is the whole of tile 0.
  const std::size_t first = tsx.find("<tile id=\"0\">");
  EXPECT_FALSE(holds(tsx.substr(first, tile - first), "otherbits"))
      << "only a block with unnamed bits has them";
}

TEST_F(tiled_export_test, every_field_of_a_block_is_a_tile_property_of_its_own) {
  tileweaveblock& b = map.tilesets[2].getblocks()[2];
  // The three named bits that SetUp leaves out of block 1, so the two tests together see each flag
  // both true and false. No unnamed bit is set, hence no "otherbits" is expected.
  b.infobyte = LOCALJUMP_BIT | FARJUMP_BIT | SPECIALEVENT_BIT;
  // Every number differs from the others, so two fields swapped in the export would be noticed.
  b.jumpx = 5;
  b.jumpy = 6;
  b.farjmpnum = 1000;
  b.monsterdomain = 2;
  // Above 32767, so it only comes out right if the field is treated as unsigned.
  b.eventnum = 40000;
  const unsigned char bytes[6] = {0xc0, 0xff, 0xee, 0x00, 0x12, 0x34};
  std::memcpy(b.reserved, bytes, 6);
  const tiled_export again =
      export_to_tiled(map, request_for("town", {"A.TWV", "A.TWV", "B.TWV"}), registers_of(nullptr));
  const std::string& tsx = again.tilesets[2].text;
  const std::size_t tile = tsx.find("<tile id=\"2\">");
  ASSERT_NE(tile, std::string::npos);
  const std::string block = tsx.substr(tile, tsx.find("</tile>", tile) - tile);
  const char* lines[] = {"\"impassable\" type=\"bool\" value=\"false\"",
                         "\"localjump\" type=\"bool\" value=\"true\"",
                         "\"jumpx\" type=\"int\" value=\"5\"",
                         "\"jumpy\" type=\"int\" value=\"6\"",
                         "\"farjump\" type=\"bool\" value=\"true\"",
                         "\"farjumpnum\" type=\"int\" value=\"1000\"",
                         "\"monster\" type=\"bool\" value=\"false\"",
                         "\"monsterdomain\" type=\"int\" value=\"2\"",
                         "\"event\" type=\"bool\" value=\"true\"",
                         "\"eventnum\" type=\"int\" value=\"40000\"",
                         "\"reserved\" type=\"string\" value=\"c0ffee001234\""};
  for (const char* line : lines)
    EXPECT_TRUE(holds(block, std::string("<property name=") + line + "/>")) << line;
  // The loop above proves that each expected line is there; counting the elements proves that
  // nothing else is.
  std::size_t properties = 0;
  for (std::size_t at = block.find("<property "); at != std::string::npos;
       at = block.find("<property ", at + 1))
    ++properties;
  EXPECT_EQ(properties, std::size(lines)) << "no property besides these: " << block;
}

TEST_F(tiled_export_test, missing_tiles_keep_the_cells_they_stand_for) {
  const std::string& tsx = out.tilesets[3].text;
  EXPECT_TRUE(holds(tsx, "name=\"missing cells\""));
  EXPECT_TRUE(holds(tsx, " <properties>\n  <property name=\"missing\" type=\"bool\" value=\"true\"/>"));
  // Tile 1 is the second missing pair, set 5 and block 2. The \s* parts leave the indentation free
  // but keep the order of the two properties fixed.
  const std::regex pair(
      "<tile id=\"1\">\\s*<properties>\\s*<property name=\"tileset\" type=\"int\" value=\"5\"/>\\s*"
      "<property name=\"block\" type=\"int\" value=\"2\"/>");
  EXPECT_TRUE(std::regex_search(tsx, pair)) << tsx;
  // The picture of the missing cells comes after those of the slots, and its two pairs give two
  // columns.
  const indexed_picture& p = out.pictures.back().picture;
  ASSERT_EQ(p.width, 2 * TWVBLOCKWIDTH);
  pixel_is(p, 0, 0, missingblockpicture()[0], "the missing pattern");
}

TEST_F(tiled_export_test, names_are_escaped_for_xml) {
  // The ampersand is legal in a file name, so it stays in the name and is escaped only in the XML.
  // The file name is lowered to "r&d", the property keeps "R&D.TWV".
  const tiled_export odd =
      export_to_tiled(map, request_for("a&b", {"R&D.TWV", "R&D.TWV", "X.TWV"}), registers_of(nullptr));
  EXPECT_TRUE(holds(odd.map.text, "source=\"a&amp;b-r&amp;d.tsx\""));
  EXPECT_TRUE(holds(odd.tilesets[0].text, "value=\"R&amp;D.TWV\""));
}

// Every property, tile set and cell of the XML files, as a list of lines
// to compare with the JSON files'.
std::vector<std::string> xml_content(const tiled_export& out) {
  std::vector<std::string> lines;
  // The group numbers are the keys of the lines: 1 to 3 a property, 4 and 5 a set's use in the
  // map, 6 and 7 the counts, 8 to 10 the picture, 11 a tile, 12 a set's name. json_content writes
  // the same numbers by hand, so a group added or moved here must be changed there as well.
  const std::regex item(
      "<property name=\"([^\"]*)\" type=\"([^\"]*)\" value=\"([^\"]*)\"/>|"
      "<tileset firstgid=\"(\\d+)\" source=\"([^\"]*)\\.tsx\"/>|"
      "tilecount=\"(\\d+)\" columns=\"(\\d+)\"|<image source=\"([^\"]*)\" width=\"(\\d+)\" height=\"(\\d+)\"|"
      "<tile id=\"(\\d+)\">|name=\"([^\"]*)\" tilewidth");
  std::vector<std::string> texts = {out.map.text};
  for (const tiled_file& set : out.tilesets) texts.push_back(set.text);
  for (const std::string& text : texts)
    for (auto m = std::sregex_iterator(text.begin(), text.end(), item); m != std::sregex_iterator(); ++m) {
      std::string line;
      // Group 0 is the whole match and is skipped. Only the groups of the alternative that matched
      // are set, so a tile gives "11:1 " and a property "1:name 2:type 3:value ".
      for (std::size_t k = 1; k < m->size(); ++k)
        if ((*m)[k].matched)
          line += std::to_string(k) + ":" + std::regex_replace((*m)[k].str(), std::regex("&amp;"), "&") + " ";
      lines.push_back(line);
    }
  return lines;
}

void json_properties(const nlohmann::json& holder, std::vector<std::string>& lines) {
  if (!holder.contains("properties")) return;
  for (const auto& p : holder["properties"]) {
    const std::string type = p["type"];
    // dump() would put quotes around a string, which the XML attribute's value does not have;
    // numbers and booleans come out as the XML writes them.
    std::string value = type == "string" ? p["value"].get<std::string>() : p["value"].dump();
    lines.push_back("1:" + p["name"].get<std::string>() + " 2:" + type + " 3:" + value + " ");
  }
}

// The lines must come in the order of the XML text, since the two lists are compared element by
// element: map properties, uses of sets, then for each set its name, counts, properties, picture
// and tiles.
std::vector<std::string> json_content(const tiled_export& out) {
  std::vector<std::string> lines;
  const nlohmann::json map = nlohmann::json::parse(out.map.text);
  json_properties(map, lines);
  for (const auto& use : map["tilesets"]) {
    std::string source = use["source"];
    // Takes off the four characters of the extension, just as the regular expression leaves ".tsx"
    // out of group 5, so the two formats can be compared.
    lines.push_back("4:" + use["firstgid"].dump() + " 5:" + source.substr(0, source.size() - 4) + " ");
  }
  for (const tiled_file& file : out.tilesets) {
    const nlohmann::json set = nlohmann::json::parse(file.text);
    lines.push_back("12:" + set["name"].get<std::string>() + " ");
    lines.push_back("6:" + set["tilecount"].dump() + " 7:" + set["columns"].dump() + " ");
    json_properties(set, lines);
    lines.push_back("8:" + set["image"].get<std::string>() + " 9:" + set["imagewidth"].dump() +
                    " 10:" + set["imageheight"].dump() + " ");
    for (const auto& tile : set["tiles"]) {
      lines.push_back("11:" + tile["id"].dump() + " ");
      json_properties(tile, lines);
    }
  }
  return lines;
}

TEST_F(tiled_export_test, the_json_files_carry_what_the_xml_files_carry) {
  // Only the format differs from the request SetUp made, so any other difference in content comes
  // from the writers.
  tiled_request json = request_for("town", files);
  json.format = tiled_format::json;
  const tiled_export both[] = {out, export_to_tiled(map, json, registers_of(nullptr))};
  const tiled_export& in_json = both[1];
  ASSERT_EQ(in_json.tilesets.size(), out.tilesets.size());
  EXPECT_EQ(in_json.map.name, "town.tmj");
  for (std::size_t k = 0; k < out.tilesets.size(); ++k)
    EXPECT_EQ(in_json.tilesets[k].name,
              out.tilesets[k].name.substr(0, out.tilesets[k].name.size() - 4) + ".tsj");
  EXPECT_EQ(json_content(in_json), xml_content(out));
  const nlohmann::json map_json = nlohmann::json::parse(in_json.map.text);
  // The regular expression does not collect the cells, so they are compared separately, against
  // the gids read from the XML map.
  EXPECT_EQ(map_json["layers"][0]["data"].get<std::vector<long>>(), gids());
  EXPECT_LT(in_json.map.text.find(tiled_mark("/worlds/town")), TILED_MARK_SPAN);
  // The first letter tells the two keys apart: "tiledversion" has the program's version, "version"
  // that of the format.
  for (const char* key : {"tiledversion", "version"})
    EXPECT_EQ(map_json[key], key[0] == 't' ? "1.10.2" : "1.10");
}

// Names an export may not take and the names it then gives: never one of
// them, never one twice, in any case.
TEST_F(tiled_export_test, names_never_collide_with_each_other_or_with_the_folders_other_files) {
  const struct {
    const char* what;
    std::string name;
    std::vector<std::string> files;
    // Names are given in lower case, with extension. A single taken file blocks its stem for both
    // files of a set: "m-u.png" alone moves slot 1 to "m-u-2.tsx".
    std::set<std::string> taken;
    // A suffix counts up until the name is free. In the first case the second T finds "m-t" and
    // "m-t-2" in use and becomes "m-t-3". A map moved to "m-3.tmx" still gives its sets the prefix
    // "m-".
    std::vector<std::string> expected;  // map, then each slot's tile set file
  } cases[] = {
      {"T-2, T and another T",
       "m",
       {"TILES\\T-2.TWV", "TILES\\T.TWV", "OTHER\\T.TWV"},
       {},
       {"m.tmx", "m-t-2.tsx", "m-t.tsx", "m-t-3.tsx"}},
      {"a set named as the map's other set's second name",
       "m",
       {"T.TWV", "T.TWV", "T-2.TWV"},
       {},
       {"m.tmx", "m-t.tsx", "m-t-2.tsx", "m-t-2-2.tsx"}},
      {"A-B's C.TWV where A's B-C.TWV went",
       "a-b",
       {"C.TWV", "C.TWV", "D.TWV"},
       {"a-b-c.tsx", "a-b-c.png"},
       {"a-b.tmx", "a-b-c-2.tsx", "a-b-c-3.tsx", "a-b-d.tsx"}},
      {"another map's file of the map's name",
       "m",
       {"T.TWV", "T.TWV", "U.TWV"},
       {"m.tmx", "m-2.tmx"},
       {"m-3.tmx", "m-t.tsx", "m-t-2.tsx", "m-u.tsx"}},
      {"a picture of another export",
       "m",
       {"T.TWV", "U.TWV", "V.TWV"},
       {"m-u.png"},
       {"m.tmx", "m-t.tsx", "m-u-2.tsx", "m-v.tsx"}},
      {"a set file called MISSING",
       "m",
       {"MISSING.TWV", "MISSING-CELLS.TWV", "X.TWV"},
       {},
       {"m.tmx", "m-missing.tsx", "m-missing-cells.tsx", "m-x.tsx"}},
      {"characters no file name has",
       "M:1",
       {"A*B.TWV", "A?B.TWV", "X.TWV"},
       {},
       {"m_1.tmx", "m_1-a_b.tsx", "m_1-a_b-2.tsx", "m_1-x.tsx"}},
  };
  for (const auto& c : cases) {
    const tiled_export result =
        export_to_tiled(map, request_for(c.name, c.files, c.taken), registers_of(nullptr));
    std::vector<std::string> names = {result.map.name};
    // Goes over the slots only. The set for the missing cells follows them in the list; its name
    // is covered by the uniqueness check below.
    for (std::size_t k = 0; k < c.files.size(); ++k) names.push_back(result.tilesets[k].name);
    EXPECT_EQ(names, c.expected) << c.what;
    std::set<std::string> all;
    for (const tiled_file& f : result.tilesets) all.insert(f.name);
    for (const tiled_picture& p : result.pictures) all.insert(p.name);
    all.insert(result.map.name);
    // A std::set drops duplicates, so its size equals the number of files only when every map,
    // tile set and picture name differs.
    EXPECT_EQ(all.size(), 1 + result.tilesets.size() + result.pictures.size()) << c.what << ": a name twice";
    for (const std::string& name : all) EXPECT_EQ(c.taken.count(name), 0u) << c.what << ": " << name;
  }
}

// Which files of the output folder an export of a map may replace: its
// own earlier ones, known by its mark.
TEST(tiled_folder_test, only_the_same_maps_earlier_files_may_be_replaced) {
  const std::string mine = tiled_mark("/w/MAPS/A.MWV");
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- ";
  // The same file name in another folder gives another mark, so the whole path decides and not the
  // name alone.
  const std::string other = xml + tiled_mark("/w/OTHER/A.MWV") + " -->\n<map";
  const std::string own = xml + mine + " -->\n<map";
  // The padding alone fills the span, so the mark starts behind the part that is searched.
  const std::string late = xml + std::string(TILED_MARK_SPAN, ' ') + mine;
  const struct {
    const char* name;
    // The first bytes of the file. Pictures have none here: a .png is judged by whether the
    // export's own tile set file of the same stem lies beside it, as "A-T.TSX" does for "a-t.png".
    std::string head;
    bool taken;
  } cases[] = {
      {"a.tmx", own, false},
      {"A-T.TSX", own, false},  // any case
      {"a-u.tsj", "{\n \"mapweave\": \"" + mine + "\",", false},
      {"a-t.png", "", false},  // its tile set file is the export's
      {"a-u.PNG", "", false},
      {"a-v.png", "", true},  // no tile set file of its name
      {"b.tmx", other, true},
      {"b.png", "", true},
      {"resaved.tmx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map", true},
      {"late.tsx", late, true},  // the mark past the first bytes
      {"notes.txt", own, true},
      {"folder.tsx", "", true},
  };
  // All entries are passed in one call, because the verdict on a picture depends on the other
  // files in the folder.
  std::vector<tiled_folder_entry> entries;
  for (const auto& c : cases) entries.push_back({c.name, c.head});
  const std::set<std::string> taken = tiled_taken_names(entries, mine);
  for (const auto& c : cases) {
    std::string low = c.name;
    // Taken names come back in lower case, so the lookup lowers its key. The cast matters because
    // std::tolower is undefined for negative values other than EOF.
    for (char& ch : low) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(taken.count(low), c.taken ? 1u : 0u) << c.name;
  }
}

}  // namespace
