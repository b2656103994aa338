// Pictures of maps and tile sets made in memory, and the map as Tiled
// reads it: colours, the missing-block pattern, global tile ids and the
// properties that keep everything the map file holds.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "export/picture.h"
#include "export/tiled.h"
#include "platform/machine.h"
#include "support/harness.h"

namespace {

using testing_support::machine_test;

TEST(export_colours_test, six_bit_components_widen_to_eight_bits_end_to_end) {
  const struct {
    int six;
    int eight;
  } cases[] = {{0, 0}, {1, 4}, {16, 65}, {32, 130}, {62, 251}, {63, 255}};
  for (const auto& c : cases) EXPECT_EQ(widen_component(c.six), c.eight) << c.six;
}

class export_pictures_test : public machine_test {
 protected:
  // A set of `count` blocks, block n filled with colour index 64 + n.
  static void fill(tileweave& set, int count) {
    ASSERT_EQ(set.resizeblocks(count), NO_ERROR);
    for (int n = 0; n < count; ++n) std::memset(set.getblocks()[n].bitmap, 64 + n, TWVBITMAPSIZE);
  }
  static void pixel_is(const indexed_picture& p, int x, int y, int colour_register, const char* what) {
    EXPECT_EQ(p.pixels[static_cast<std::size_t>(y) * p.width + x], colour_register)
        << what << " at (" << x << ", " << y << ")";
  }
};

TEST_F(export_pictures_test, registers_are_the_bios_colours_under_the_palettes_run) {
  hueweave palette;  // a new palette: registers 64..191
  const rgb_registers bios = registers_of(nullptr);
  const std::uint8_t* defaults = pc::default_vga_palette();
  for (int k : {0, 13, 15, 63, 64, 191, 192, 255})
    EXPECT_EQ(bios.rgb[3 * k], widen_component(defaults[3 * k])) << k;
  const rgb_registers with = registers_of(&palette);
  EXPECT_EQ(std::memcmp(with.rgb, bios.rgb, sizeof with.rgb), 0) << "a new palette holds the BIOS colours";
}

TEST_F(export_pictures_test, map_cells_show_their_block_or_the_missing_pattern_at_any_scale) {
  mapweave map;
  ASSERT_EQ(map.resizecells(3, 1), NO_ERROR);
  map.header.num_of_tileweaves = 1;
  fill(map.bitdata[0], 2);
  const unsigned char blocks[] = {1, 5, 0};  // block 5 is beyond the set's two
  const unsigned char sets[] = {0, 0, 3};    // tile set index 3 is beyond the map's one
  std::memcpy(map.getblock_data(), blocks, 3);
  std::memcpy(map.gettileweave_data(), sets, 3);
  const rgb_registers colours = registers_of(nullptr);
  for (int scale : {1, 3}) {
    const indexed_picture p = render_map(map, colours, scale);
    ASSERT_EQ(p.width, 3 * TWVBLOCKWIDTH * scale);
    ASSERT_EQ(p.height, TWVBLOCKHEIGHT * scale);
    ASSERT_EQ(p.pixels.size(), static_cast<std::size_t>(p.width) * p.height);
    pixel_is(p, 5 * scale, 7 * scale, 65, "block 1");
    for (int cell : {1, 2})
      for (int y : {0, 5, 19})
        for (int x : {0, 6, 23}) {
          const int index = missingblockpicture()[y * TWVBLOCKWIDTH + x];
          pixel_is(p, (cell * TWVBLOCKWIDTH + x) * scale + scale - 1, y * scale, index,
                   "the missing pattern");
        }
  }
}

TEST_F(export_pictures_test, sheets_run_row_by_row_and_pad_the_last_row_with_register_zero) {
  tileweave set;
  fill(set, 7);
  rgb_registers colours = registers_of(nullptr);
  colours.rgb[3 * 66] = 1;  // the picture carries the colours it is given
  const indexed_picture p = tileset_sheet(set, colours, 3);
  ASSERT_EQ(p.width, 3 * TWVBLOCKWIDTH);
  ASSERT_EQ(p.height, 3 * TWVBLOCKHEIGHT);
  pixel_is(p, 2 * TWVBLOCKWIDTH, 0, 66, "block 2, top right");
  pixel_is(p, 0, TWVBLOCKHEIGHT, 67, "block 3, second row");
  pixel_is(p, 0, 2 * TWVBLOCKHEIGHT, 70, "block 6, last row");
  pixel_is(p, TWVBLOCKWIDTH + 3, 2 * TWVBLOCKHEIGHT + 3, 0, "past the last block");
  EXPECT_EQ(std::memcmp(p.colours.rgb, colours.rgb, sizeof colours.rgb), 0)
      << "the picture carries its colours";
  const indexed_picture narrow = tileset_sheet(set, colours, 20);
  EXPECT_EQ(narrow.width, 7 * TWVBLOCKWIDTH) << "no empty columns when the blocks fill less than a row";
}

TEST_F(export_pictures_test, a_cell_naming_the_block_just_past_the_set_is_missing) {
  mapweave map;
  ASSERT_EQ(map.resizecells(2, 1), NO_ERROR);
  map.header.num_of_tileweaves = 1;
  fill(map.bitdata[0], 2);
  const unsigned char blocks[] = {1, 2};  // the set has blocks 0 and 1
  std::memcpy(map.getblock_data(), blocks, 2);
  const rgb_registers colours = registers_of(nullptr);
  const indexed_picture p = render_map(map, colours, 1);
  ASSERT_EQ(p.width, 2 * TWVBLOCKWIDTH);
  for (int y : {0, 5, 19})
    for (int x : {0, 6, 23})
      pixel_is(p, TWVBLOCKWIDTH + x, y, missingblockpicture()[y * TWVBLOCKWIDTH + x], "block 2 of two");
  const tiled_export out = export_to_tiled(map, "edge", {"EDGE.TWV"}, colours);
  EXPECT_NE(out.tmx.find("2," + std::to_string(tiled_missing_firstgid()) + "\n  </data>"), std::string::npos)
      << "block 2 of two is a missing tile, not a gid past the set: " << out.tmx;
}

class tiled_export_test : public export_pictures_test {
 protected:
  // Two slots naming the same file and a third of its own; a 4 x 2 map.
  void SetUp() override {
    export_pictures_test::SetUp();
    ASSERT_EQ(map.resizecells(4, 2), NO_ERROR);
    map.header.num_of_tileweaves = 3;
    map.header.palette_serial_num = 513;
    map.header.topborder = 1;
    map.header.bottomborder = 2;
    map.header.leftborder = 3;
    map.header.rightborder = 65535;
    const unsigned char reserved[3] = {0xab, 0x01, 0xff};
    std::memcpy(map.header.reserved, reserved, 3);
    const unsigned char serials[3] = {4, 4, 9};
    std::memcpy(map.tileweave_serial_num, serials, 3);
    for (int k = 0; k < 3; ++k) fill(map.bitdata[k], 4);
    tileweaveblock& b = map.bitdata[2].getblocks()[1];
    b.infobyte = IMPASSABLE_BIT | MONSTER_BIT | 64;
    b.jumpx = 7;
    b.monsterdomain = 300;
    const unsigned char bytes[6] = {0, 1, 0x10, 0xfe, 0x7f, 0x80};
    std::memcpy(b.reserved, bytes, 6);
    //                          slot0 b3, slot1 b0, slot2 b1, slot 0 b9 (missing)
    const unsigned char blocks[8] = {3, 0, 1, 9, 2, 2, 9, 2};
    const unsigned char sets[8] = {0, 1, 2, 0, 5, 5, 0, 0};  // index 5: missing
    std::memcpy(map.getblock_data(), blocks, 8);
    std::memcpy(map.gettileweave_data(), sets, 8);
    out = export_to_tiled(map, "town", {"C:\\TILES\\SEA.TWV", "tiles\\sea.twv", "OTHER\\SEA.TWV"},
                          registers_of(nullptr));
  }
  std::vector<long> gids() const {
    const std::size_t start = out.tmx.find("<data encoding=\"csv\">") + 21;
    std::stringstream csv(out.tmx.substr(start, out.tmx.find("</data>") - start));
    std::vector<long> ids;
    for (std::string item; std::getline(csv, item, ',');) ids.push_back(std::stol(item));
    return ids;
  }
  static bool holds(const std::string& text, const std::string& line) {
    return text.find(line) != std::string::npos;
  }
  mapweave map;
  tiled_export out;
};

TEST_F(tiled_export_test, cells_become_global_ids_of_their_slot_or_of_the_missing_tiles) {
  const long missing = tiled_missing_firstgid();
  // Missing pairs in order: (0, 9), (5, 2).
  const std::vector<long> expected = {1 + 3,       257 + 0,     513 + 1, missing,
                                      missing + 1, missing + 1, missing, 1 + 2};
  EXPECT_EQ(gids(), expected);
  EXPECT_TRUE(holds(out.tmx, ",2049,\n2050,")) << "each row of the CSV is a line of its own";
  EXPECT_TRUE(holds(out.tmx, ",3\n  </data>")) << "no comma after the last cell";
}

TEST_F(tiled_export_test, slots_naming_one_file_share_a_tileset_and_names_never_clash) {
  ASSERT_EQ(out.tilesets.size(), 3u);  // sea, other sea, missing
  EXPECT_EQ(out.tilesets[0].tsx_name, "town-sea.tsx");
  EXPECT_EQ(out.tilesets[1].tsx_name, "town-sea-2.tsx");
  EXPECT_EQ(out.tilesets[2].tsx_name, "town-missing.tsx");
  EXPECT_TRUE(holds(out.tmx, "<tileset firstgid=\"1\" source=\"town-sea.tsx\"/>"));
  EXPECT_TRUE(holds(out.tmx, "<tileset firstgid=\"257\" source=\"town-sea.tsx\"/>"));
  EXPECT_TRUE(holds(out.tmx, "<tileset firstgid=\"513\" source=\"town-sea-2.tsx\"/>"));
  EXPECT_TRUE(holds(out.tilesets[0].tsx, "<image source=\"town-sea.png\" width=\"96\" height=\"20\"/>"));
  EXPECT_EQ(out.tilesets[0].picture.width, 4 * TWVBLOCKWIDTH);
}

TEST_F(tiled_export_test, a_tile_set_called_missing_keeps_its_files_beside_the_cells_that_refer_to_nothing) {
  out = export_to_tiled(map, "town", {"C:\\TILES\\MISSING.TWV", "tiles\\b.twv", "OTHER\\C.TWV"},
                        registers_of(nullptr));
  std::set<std::string> names;
  for (const auto& t : out.tilesets) {
    names.insert(t.tsx_name);
    names.insert(t.png_name);
  }
  EXPECT_EQ(names.size(), 2 * out.tilesets.size()) << "every file of the export has a name of its own";
  EXPECT_EQ(out.tilesets[0].tsx_name, "town-missing.tsx");
}

TEST_F(tiled_export_test, the_map_files_numbers_are_map_properties) {
  for (const char* line :
       {"name=\"palette\" type=\"int\" value=\"513\"", "name=\"tileset0\" type=\"int\" value=\"4\"",
        "name=\"tileset1\" type=\"int\" value=\"4\"", "name=\"tileset2\" type=\"int\" value=\"9\"",
        "name=\"above\" type=\"int\" value=\"1\"", "name=\"below\" type=\"int\" value=\"2\"",
        "name=\"left\" type=\"int\" value=\"3\"", "name=\"right\" type=\"int\" value=\"65535\"",
        "name=\"reserved\" type=\"string\" value=\"ab01ff\""})
    EXPECT_TRUE(holds(out.tmx, line)) << line;
  EXPECT_FALSE(holds(out.tmx, "name=\"tileset3\""));
  EXPECT_TRUE(holds(out.tmx, "width=\"4\" height=\"2\" tilewidth=\"24\" tileheight=\"20\""));
}

TEST_F(tiled_export_test, block_attributes_are_tile_properties) {
  const std::string& tsx = out.tilesets[1].tsx;
  const std::size_t tile = tsx.find("<tile id=\"1\">");
  ASSERT_NE(tile, std::string::npos);
  const std::string block = tsx.substr(tile, tsx.find("</tile>", tile) - tile);
  for (const char* line :
       {"\"impassable\" type=\"bool\" value=\"true\"", "\"localjump\" type=\"bool\" value=\"false\"",
        "\"jumpx\" type=\"int\" value=\"7\"", "\"monster\" type=\"bool\" value=\"true\"",
        "\"monsterdomain\" type=\"int\" value=\"300\"", "\"event\" type=\"bool\" value=\"false\"",
        "\"reserved\" type=\"string\" value=\"000110fe7f80\"", "\"otherbits\" type=\"int\" value=\"64\""})
    EXPECT_TRUE(holds(block, line)) << line;
  const std::size_t first = tsx.find("<tile id=\"0\">");
  EXPECT_FALSE(holds(tsx.substr(first, tile - first), "otherbits"))
      << "only a block with unnamed bits has them";
}

TEST_F(tiled_export_test, every_field_of_a_block_is_a_tile_property_of_its_own) {
  tileweaveblock& b = map.bitdata[2].getblocks()[2];
  b.infobyte = LOCALJUMP_BIT | FARJUMP_BIT | SPECIALEVENT_BIT;
  b.jumpx = 5;
  b.jumpy = 6;
  b.farjmpnum = 1000;
  b.monsterdomain = 2;
  b.eventnum = 40000;
  const unsigned char bytes[6] = {0xc0, 0xff, 0xee, 0x00, 0x12, 0x34};
  std::memcpy(b.reserved, bytes, 6);
  const tiled_export again = export_to_tiled(map, "town", {"A.TWV", "A.TWV", "B.TWV"}, registers_of(nullptr));
  const std::string& tsx = again.tilesets[1].tsx;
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
  std::size_t properties = 0;
  for (std::size_t at = block.find("<property "); at != std::string::npos;
       at = block.find("<property ", at + 1))
    ++properties;
  EXPECT_EQ(properties, std::size(lines)) << "no property besides these: " << block;
}

TEST_F(tiled_export_test, missing_tiles_keep_the_cells_they_stand_for) {
  const std::string& tsx = out.tilesets[2].tsx;
  EXPECT_TRUE(holds(tsx, "tilecount=\"2\""));
  const std::regex pair(
      "<tile id=\"1\">\\s*<properties>\\s*<property name=\"tileset\" type=\"int\" value=\"5\"/>\\s*"
      "<property name=\"block\" type=\"int\" value=\"2\"/>");
  EXPECT_TRUE(std::regex_search(tsx, pair)) << tsx;
  const indexed_picture& p = out.tilesets[2].picture;
  ASSERT_EQ(p.width, 2 * TWVBLOCKWIDTH);
  pixel_is(p, 0, 0, missingblockpicture()[0], "the missing pattern");
}

TEST_F(tiled_export_test, names_are_escaped_for_xml) {
  const tiled_export odd =
      export_to_tiled(map, "a&b", {"R&D.TWV", "R&D.TWV", "X.TWV"}, registers_of(nullptr));
  EXPECT_TRUE(holds(odd.tmx, "source=\"a&amp;b-r&amp;d.tsx\""));
  EXPECT_TRUE(holds(odd.tilesets[0].tsx, "value=\"R&amp;D.TWV\""));
}

}  // namespace
