// Tiled maps brought back as maps of the world: the cells through each
// tile set's slot whatever its first gid, every layer encoding, each
// refusal naming what is at fault with nothing written, check saying the
// same as import, the block attributes written back, and export then
// import giving the map file byte for byte.
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/cli.h"
#include "model/export/tiled.h"
#include "model/files/serial.h"
#include "model/import/tiled_import.h"
#include "model/import/tiled_layer.h"
#include "model/map/mwvparts.h"
#include "platform/headless.h"
#include "platform/pc.h"
#include "support/files.h"
#include "support/harness.h"
#include "tools/world.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// The stream is a temporary that dies at the end of its statement, so the text is flushed and the
// file closed before a caller runs a command on it. Binary mode keeps line ends as the fixture
// spells them, and a file already there is cut to nothing first.
void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Only the first match is changed, so a pattern has to be long enough to hit the right element:
// width="3" height="2" alone stands in both the map and the layer, and the word tilewidth after it
// picks the map. A pattern that is not found fails the test but does not stop it; the text then
// goes on unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "the fixture has no " << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Three bytes make one 24-bit number, which is cut into four digits of six bits, highest first.
// The single byte 0x4D gives 0x4D0000, so the digits are 19 (T) and 16 (Q), and the result is
// TQ==. An empty input gives an empty string.
std::string base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Read as unsigned, since a plain char of 0x80 or more may be negative; widened to int it would
  // set the high bits of the number and spoil the digits of its neighbours.
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  std::string out;
  for (std::size_t k = 0; k < bytes.size(); k += 3) {
    const std::size_t left = bytes.size() - k;
    const unsigned v = b[k] << 16 | (left > 1 ? b[k + 1] << 8 : 0) | (left > 2 ? b[k + 2] : 0);
    out += digits[v >> 18 & 63];
    out += digits[v >> 12 & 63];
    // With one byte left the last two digits carry no data and become padding, with two bytes left
    // only the last one does. The length of the result is therefore a multiple of four.
    out += left > 1 ? digits[v >> 6 & 63] : '=';
    out += left > 2 ? digits[v & 63] : '=';
  }
  return out;
}

// Four bytes for each gid, lowest first, made by shifting rather than by copying memory, so the
// order does not depend on the machine. 0x80000001 becomes 01 00 00 80.
std::string little_endian(const std::vector<std::uint32_t>& gids) {
  std::string bytes;
  for (std::uint32_t g : gids)
    for (int k = 0; k < 4; ++k) bytes += static_cast<char>((g >> (8 * k)) & 0xFF);
  return bytes;
}

// window_bits 15 for zlib, 15 + 16 for gzip.
std::string deflated(const std::string& bytes, int window_bits) {
  // Zeroing the stream also leaves its allocator pointers null, which tells zlib to use its own
  // malloc and free.
  z_stream s{};
  deflateInit2(&s, 9, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
  // The bound depends on the window and wrapper chosen above, so it is asked for after the stream
  // is set up. The buffer has room for the whole result, which lets the single deflate call with
  // Z_FINISH below complete the stream without a loop.
  std::string out(deflateBound(&s, bytes.size()) + 32, '\0');
  // zlib declares its input pointer without const unless told otherwise, hence the cast; deflate
  // only reads through it.
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  s.avail_in = static_cast<uInt>(bytes.size());
  s.next_out = reinterpret_cast<Bytef*>(&out[0]);
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  // The buffer was made for the worst case. Cutting it to the bytes written matters here, because
  // zeros left behind the stream would become part of the base64 text and so of the layer's data.
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// ZSTD_compress returns the length it wrote, and the resize then drops the unused rest of the
// worst-case buffer. The compression runs before the resize, being its argument, so the buffer
// still has its full size while it is written to.
std::string zstd_packed(const std::string& bytes) {
  std::string out(ZSTD_compressBound(bytes.size()), '\0');
  out.resize(ZSTD_compress(&out[0], out.size(), bytes.data(), bytes.size(), 3));
  return out;
}

// A layer of width x height cells holding data as Tiled writes it.
tiled_layer layer_of(int width, int height, const char* encoding, const char* compression,
                     const std::string& data) {
  // The encoding and compression are passed through as plain words, including ones the decoder
  // does not know, so the refusal cases can use the same helper as the good ones.
  tiled_layer layer;
  layer.width = width;
  layer.height = height;
  layer.encoding = encoding;
  layer.compression = compression;
  layer.data = data;
  return layer;
}

TEST(tiled_layer_test, every_encoding_gives_the_same_cells) {
  // The last two gids do not fit a signed 32-bit number, and 0x80000001 has its top bit set, which
  // Tiled uses as a flip flag. Decoding has to hand such bits through untouched: it is the import
  // that later refuses a flipped tile, and it needs the flag to see one.
  const std::vector<std::uint32_t> gids = {1, 4, 5, 7, 10, 2, 0x80000001u, 4000000000u};
  const std::string raw = little_endian(gids);
  // The spellings differ in what has to be skipped: a line break after a comma and at the end of
  // the CSV, blanks around its numbers, and blanks and line breaks around the base64 text.
  // 2147483649 is 0x80000001 in decimal.
  const struct {
    const char* encoding;
    const char* compression;
    std::string data;
  } cases[] = {
      {"csv", "", "1,4,5,7,\n10,2,2147483649,4000000000\n"},
      {"csv", "", " 1 , 4,5,7,10,2,2147483649,4000000000"},
      {"base64", "", base64(raw)},
      {"base64", "zlib", "\n   " + base64(deflated(raw, 15)) + "\n  "},
      {"base64", "gzip", base64(deflated(raw, 15 + 16))},
      {"base64", "zstd", base64(zstd_packed(raw))},
  };
  for (const auto& c : cases) {
    const tiled_layer layer = layer_of(4, 2, c.encoding, c.compression, c.data);
    std::vector<std::uint32_t> decoded;
    std::string why;
    EXPECT_TRUE(decode_tiled_layer(layer, decoded, why)) << c.encoding << " " << c.compression << ": " << why;
    EXPECT_EQ(decoded, gids) << c.encoding << " " << c.compression;
  }
}

// Nothing is unpacked past width x height x 4 bytes, whatever the data
// says.
TEST(tiled_layer_test, data_that_is_not_the_layers_cells_is_refused) {
  const std::string raw = little_endian({1, 2, 3, 4});
  // Four million equal bytes pack down to very little, while a 2 x 2 layer takes 16 bytes. The
  // decoder has to stop when the output passes those 16, not unpack it all and measure it
  // afterwards.
  const std::string bomb(4 * 1000000, '\1');
  // Cells are named (column, row) and counted along the rows, so in a 2 x 2 layer the third value
  // is cell (0, 1) and the fourth (1, 1). 4294967296 is the first number past 32 bits. The data
  // marked gzip that is called damaged is a sound zlib stream: the wrapper has to be the one the
  // layer names.
  const struct {
    const char* encoding;
    const char* compression;
    std::string data;
    const char* why;
  } cases[] = {
      {"csv", "", "1,2,3", "the data holds 3 cells, not 2 x 2"},
      {"csv", "", "1,2,3,4,5", "the data holds more than its 4 cells"},
      {"csv", "", "1,2,-3,4", "cell (0, 1): '-3' is no tile id"},
      {"csv", "", "1,2,3,4294967296", "cell (1, 1): '4294967296' is no tile id"},
      {"csv", "", "1,,3,4", "cell (1, 0): '' is no tile id"},
      {"base64", "", base64(raw + "x"), "the data holds more bytes than its cells take"},
      {"base64", "", base64(raw.substr(0, 12)), "the data holds 12 bytes, not the 16 of 4 cells"},
      {"base64", "", "AAAA*AAA", "the data is not base64"},
      {"base64", "zlib", base64(deflated(bomb, 15)), "the data holds more bytes than its cells take"},
      {"base64", "gzip", base64(deflated(raw, 15)), "the compressed data is damaged"},
      {"base64", "zstd", base64(zstd_packed(bomb)), "the data holds more bytes than its cells take"},
      {"base64", "zstd", base64("not zstd at all"), "the zstd data is damaged (Unknown frame descriptor)"},
      {"base64", "lzma", base64(raw), "the compression is 'lzma'; import reads zlib, gzip and zstd"},
      {"xml", "", "", "the encoding is 'xml'; import reads CSV and base64"},
  };
  for (const auto& c : cases) {
    const tiled_layer layer = layer_of(2, 2, c.encoding, c.compression, c.data);
    std::vector<std::uint32_t> decoded;
    std::string why;
    EXPECT_FALSE(decode_tiled_layer(layer, decoded, why)) << c.why;
    // The reason says nothing of the layer's name or the file. The import puts both in front, as
    // in "tiled/m.tmx: layer 'cells': cell (2, 0): 'five' is no tile id", so a change of wording
    // here shows in those tests too.
    EXPECT_EQ(why, c.why);
  }
}

// Counted before a parser builds anything from them.
TEST(tiled_read_test, hostile_files_are_refused_before_they_are_parsed) {
  // The brace and 64 brackets make 65 levels, one more than is taken. Nothing is ever closed, so a
  // parser let loose on this text would complain of its syntax instead; the expected reason shows
  // that the depth was counted first.
  std::string deep = "{\"a\": ";
  for (int k = 0; k < 64; ++k) deep += "[";
  std::string many = "<map>";
  // Together with the <map> around them these make one element more than TILED_MAX_NODES.
  for (long k = 0; k < TILED_MAX_NODES; ++k) many += "<a/>";
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {deep, "nests more than 64 deep"},
      {many + "</map>", "holds more than 1000000 elements"},
      {"MFF\1", "is no Tiled map: neither XML nor JSON"},
      {R"({"type": "tileset"})", "is no Tiled map: its type is \"tileset\""},
      {"<tileset/>", "is no Tiled map: it holds <tileset>, not <map>"},
  };
  for (const auto& c : cases) {
    // The text is handed over directly and m.tmx is only a name: no such file is there. The name
    // has to come back unchanged in the problem, apart from the reason, so that the caller can put
    // the two together.
    tiled_map_file map;
    tiled_note problem;
    EXPECT_FALSE(read_tiled_map_text("m.tmx", c.text, map, problem)) << c.why;
    EXPECT_EQ(problem.file, "m.tmx");
    EXPECT_EQ(problem.text, c.why);
  }
}

// A 3 x 2 map of two slots and the set of cells that refer to nothing,
// whose first gids are packed as Tiled packs them (not 1 + 256 x slot).
// Cells: slot 0 blocks 0 and 3, slot 1 blocks 0, 2, 1, and (5, 9).
const char* const MAP_TMX = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" width="3" height="2" tilewidth="24" tileheight="20" infinite="0" nextlayerid="2" nextobjectid="1">
 <properties>
  <property name="palette" type="int" value="0"/>
  <property name="tileset0" type="int" value="0"/>
  <property name="tileset1" type="int" value="1"/>
  <property name="above" type="int" value="1"/>
  <property name="below" type="int" value="2"/>
  <property name="left" type="int" value="3"/>
  <property name="right" type="int" value="65535"/>
  <property name="reserved" type="string" value="0a0B0c"/>
 </properties>
 <tileset firstgid="1" name="a" tilewidth="24" tileheight="20" tilecount="4" columns="4">
  <properties>
   <property name="slot" type="int" value="0"/>
   <property name="file" value="TILES\A.TWV"/>
   <property name="serial" type="int" value="0"/>
  </properties>
  <tile id="1">
   <properties>
    <property name="impassable" type="bool" value="true"/>
    <property name="jumpx" type="int" value="2"/>
   </properties>
  </tile>
 </tileset>
 <tileset firstgid="5" name="b" tilewidth="24" tileheight="20" tilecount="3" columns="3">
  <properties>
   <property name="slot" type="int" value="1"/>
   <property name="file" value="c:\tiles\b.twv"/>
   <property name="serial" type="int" value="1"/>
  </properties>
 </tileset>
 <tileset firstgid="10" name="missing cells" tilewidth="24" tileheight="20" tilecount="1" columns="1">
  <properties>
   <property name="missing" type="bool" value="true"/>
  </properties>
  <tile id="0">
   <properties>
    <property name="tileset" type="int" value="5"/>
    <property name="block" type="int" value="9"/>
   </properties>
  </tile>
 </tileset>
 <layer id="1" name="cells" width="3" height="2">
  <data encoding="csv">
1,4,5,
7,6,10
</data>
 </layer>
</map>
)";

// The same map in JSON: set a embedded, b in a .tsj beside it, the
// cells in base64 packed with zstd.
const char* const MAP_TMJ = R"({ "type": "map", "width": 3, "height": 2, "tilewidth": 24, "tileheight": 20,
  "infinite": false, "orientation": "orthogonal",
  "properties": [
    {"name": "palette", "type": "int", "value": 0}, {"name": "tileset0", "type": "int", "value": 0},
    {"name": "tileset1", "type": "int", "value": 1}, {"name": "above", "type": "int", "value": 1},
    {"name": "below", "type": "int", "value": 2}, {"name": "left", "type": "int", "value": 3},
    {"name": "right", "type": "int", "value": 65535}, {"name": "reserved", "type": "string", "value": "0a0b0c"}],
  "tilesets": [
    {"firstgid": 1, "name": "a", "tilewidth": 24, "tileheight": 20, "tilecount": 4,
     "properties": [{"name": "slot", "type": "int", "value": 0}, {"name": "file", "type": "string", "value": "TILES\\A.TWV"}]},
    {"firstgid": 5, "source": "b.tsj"},
    {"firstgid": 10, "name": "missing cells", "tilewidth": 24, "tileheight": 20, "tilecount": 1,
     "properties": [{"name": "missing", "type": "bool", "value": true}],
     "tiles": [{"id": 0, "properties": [{"name": "tileset", "type": "int", "value": 5},
                                        {"name": "block", "type": "int", "value": 9}]}]}],
  "layers": [
    {"type": "objectgroup", "name": "notes", "objects": []},
    {"type": "tilelayer", "name": "cells", "width": 3, "height": 2, "encoding": "base64", "compression": "zstd",
     "data": "ZSTD"}]
})";

// Set b has a slot and a serial here but no file, while set a in the JSON map has a slot and a
// file but no serial. Either one may be absent as long as the slot is there. The first gid, 5, is
// not in this text because it belongs to the map that refers to the set.
const char* const SET_B_TSJ =
    R"({ "type": "tileset", "name": "b", "tilewidth": 24, "tileheight": 20, "tilecount": 3,
  "properties": [{"name": "slot", "type": "int", "value": 1}, {"name": "serial", "type": "int", "value": 1}] })";

// A world of two tile sets (serials 0 and 1, of 4 and 3 sample blocks)
// and one palette, and the import run on it as the command line runs it.
class tiled_import_test : public machine_test {
 protected:
  // What one command left behind. The text of out is kept as printed, with full paths, so
  // expectations on it are built with in_world, whereas those on told start at the world folder.
  struct outcome {
    int status;
    std::string out;
    std::vector<std::string> told;  // without the world folder in front
  };

  void SetUp() override {
    machine_test::SetUp();
    world = std::make_unique<world_folder>();
    fs::create_directories(*world / "TILES");
    write_bytes(*world / "TILES/A.TWV", twvfile("TFF", 1, 4, 4));
    write_bytes(*world / "TILES/B.TWV", twvfile("TFF", 1, 3, 3));
    write_bytes(*world / "P.HWV", palettefile("PFF", 1, 64, 1, colorbytes(1, 0)));
    // An entry's place in its table is its serial: A.TWV is 0, B.TWV is 1 and P.HWV is 0. These
    // are the numbers the fixtures give as tileset0, tileset1 and palette, so changing the order
    // here breaks them.
    table("TWV.TBL", {"TILES\\A.TWV", "TILES\\B.TWV"});
    table("HWV.TBL", {"P.HWV"});
    fs::create_directories(*world / "MAPS");
  }
  // Taken down in the reverse order of SetUp: the world goes first, while what the base class set
  // up is still there.
  void TearDown() override {
    world.reset();
    machine_test::TearDown();
  }
  static void table(const char* file, const std::vector<const char*>& entries) {
    testing_support::write_table(file, entries);
  }
  // The world folder goes in front, but for a command on the whole world,
  // which names it itself.
  outcome run(std::vector<std::string> words) {
    const std::string folder = world->path().string();
    // The folder goes before the command word, so {"import", a, b} becomes {"-C", folder,
    // "import", a, b}.
    if (std::find(words.begin(), words.end(), "--all") == words.end())
      words.insert(words.begin(), {"-C", folder});
    // Each command gets a machine of its own, so the messages read below are those of this command
    // alone, even when a test runs several. The temporary file has no name to clean up and
    // vanishes when it is closed.
    std::FILE* errors = std::tmpfile();
    pc::headless_machine headless(errors);
    pc::use_machine(&headless);
    testing::internal::CaptureStdout();
    // The parts of a braced list are evaluated from left to right, so the command has finished
    // before the captured output is fetched. Written as arguments in parentheses, the two could
    // run in either order.
    outcome result{run_command(parse_command_line(words)), testing::internal::GetCapturedStdout(), {}};
    // The test's own machine is put back before headless goes out of scope; otherwise the program
    // would keep a pointer to an object that is gone.
    pc::use_machine(&machine);
    std::fclose(errors);
    // A line that starts with the world folder loses it together with the slash:
    // "<folder>/tiled/m.tmx: ..." becomes "tiled/m.tmx: ...". A line that starts otherwise, or
    // names the folder further on, is kept whole, so expected texts do not depend on where the
    // world was made.
    for (const std::string& line : headless.messages())
      result.told.push_back(
          line.compare(0, folder.size() + 1, folder + "/") == 0 ? line.substr(folder.size() + 1) : line);
    return result;
  }
  std::string in_world(const std::string& name) const { return (*world / name).string(); }
  // The map the fixtures stand for, as its file is laid out.
  static bytes expected_map() {
    // The fixture's gids are 1, 4, 5, 7, 6, 10 and its sets start at 1, 5 and 10. Gid 4 is block 4
    // - 1 = 3 of slot 0 and gid 7 is block 7 - 5 = 2 of slot 1. Gid 10 is tile 0 of the missing
    // cells, whose properties name slot 5, block 9. The last two lists below hold the blocks and
    // the slots in that order.
    fileheader h;
    h.count = 2;
    h.width = 3;
    h.height = 2;
    // The order is above, below, left, right, as the map properties of the fixtures name them. All
    // four values differ, so two that were swapped on the way would show.
    const int neighbours[4] = {1, 2, 3, 65535};
    std::memcpy(h.neighbours, neighbours, sizeof neighbours);
    const unsigned char reserved[3] = {0x0a, 0x0b, 0x0c};
    std::memcpy(h.reserved, reserved, 3);
    return mapfile(h, {0, 1}, {0, 3, 0, 2, 1, 9}, {0, 0, 1, 1, 1, 5});
  }
  std::unique_ptr<world_folder> world;
};

TEST_F(tiled_import_test, cells_come_back_through_each_sets_slot_from_tmx_and_from_tmj) {
  write_text(*world / "tiled/m.tmx", MAP_TMX);
  // The search is case-sensitive, so it passes over the word zstd given as the compression and
  // hits the marker ZSTD in the data. The gids are the ones the XML fixture lists as CSV, which is
  // why one expected map serves both files.
  write_text(*world / "tiled/m.tmj",
             replaced(MAP_TMJ, "ZSTD", base64(zstd_packed(little_endian({1, 4, 5, 7, 6, 10})))));
  write_text(*world / "tiled/b.tsj", SET_B_TSJ);
  for (const char* file : {"tiled/m.tmx", "tiled/m.tmj"}) {
    const outcome checked = run({"check", in_world(file)});
    EXPECT_EQ(checked.status, 0) << file;
    EXPECT_EQ(checked.out, in_world(file) + ": import would take it: 3 x 2 cells, 2 tile sets\n");
    const outcome imported = run({"import", in_world(file), in_world("MAPS/NEW.MWV")});
    EXPECT_EQ(imported.status, 0) << file;
    EXPECT_EQ(imported.out, "") << file;
    EXPECT_EQ(read_bytes(*world / "MAPS/NEW.MWV"), expected_map()) << file;
    // Only the JSON fixture has an object layer, so only it is warned about. The XML map has to be
    // taken without a word, which also shows that its palette, neighbours and reserved bytes were
    // all found.
    const std::vector<std::string> warned =
        file == std::string("tiled/m.tmj")
            ? std::vector<std::string>{"tiled/m.tmj: Warning: object layer 'notes' is ignored"}
            : std::vector<std::string>{};
    EXPECT_EQ(imported.told, warned) << file;
    // Removed so that the second file cannot pass on the map the first one wrote.
    fs::remove(*world / "MAPS/NEW.MWV");
  }
}

// Each refusal names the file and the first cell or element at fault;
// check says the same; nothing is written.
TEST_F(tiled_import_test, each_refusal_names_what_is_at_fault_and_writes_nothing) {
  const std::string m = "tiled/m.tmx: ";
  // Both properties of set b with the line break and indentation between them, exactly as in
  // MAP_TMX. Matching them as one piece lets a case take out both, or leave just a file.
  const std::string slot_and_file =
      "<property name=\"slot\" type=\"int\" value=\"1\"/>\n   <property name=\"file\" "
      "value=\"c:\\tiles\\b.twv\"/>";
  // Each case makes one change to MAP_TMX. A flipped gid is a flag plus the plain gid: 2147483652
  // is 0x80000000 + 4, tile 3 of the set that starts at 1, and 268435466 is 0x10000000 + 10, tile
  // 0 of the one that starts at 10. Gid 8 is tile 8 - 5 = 3 of set b, one past its last block. The
  // cell named is the first at fault along the rows.
  const struct {
    const char* what;
    std::string from;
    std::string to;
    std::string told;  // the last line told, or its start
  } cases[] = {
      {"flipped", "1,4,5,", "1,2147483652,5,",
       m + "cell (1, 0) shows tile 3 of tile set 'a' flipped or rotated; import takes tiles as the set draws "
           "them: "
           "flip it back in Tiled"},
      {"rotated", "7,6,10", "7,6,268435466",
       m + "cell (2, 1) shows tile 0 of tile set 'missing cells' flipped or rotated; import takes tiles as "
           "the set "
           "draws them: flip it back in Tiled"},
      {"empty", "7,6,10", "7,0,10", m + "cell (1, 1) is empty"},
      {"no block", "7,6,10", "7,8,10",
       m + "cell (1, 1) shows tile 3 of tile set 'b', which is no block (TILES\\B.TWV has 3 blocks): paint "
           "it with a tile the set has"},
      {"past the tile count", "tilecount=\"3\"", "tilecount=\"2\"",
       m + "cell (0, 1) shows tile 2 of tile set 'b', which has 2 tiles: paint it with a tile the set has"},
      {"a missing tile naming nothing", "7,6,10", "7,6,11",
       m + "cell (2, 1) shows tile 1 of tile set 'missing cells', which names no cell: it has no 'tileset' "
           "and "
           "'block' properties"},
      {"a missing tile naming too much", "name=\"block\" type=\"int\" value=\"9\"",
       "name=\"block\" type=\"int\" value=\"256\"",
       m + "cell (2, 1) shows tile 0 of tile set 'missing cells', whose block is '256', not a whole number "
           "from 0 "
           "to 255"},
      {"two tile layers", " </layer>\n",
       " </layer>\n <layer id=\"2\" name=\"top\" width=\"3\" height=\"2\"/>\n",
       m + "the map has 2 tile layers ('cells', 'top', ...); import reads a map of one: delete the second "
           "layer or merge it"},
      {"infinite", "infinite=\"0\"", "infinite=\"1\"",
       m + "the map is infinite; import reads maps of a fixed size: untick Infinite in Tiled's map "
           "properties"},
      {"too wide", "width=\"3\" height=\"2\" tilewidth", "width=\"256\" height=\"2\" tilewidth",
       m + "the map is 256 x 2 cells; a map has 1 to 255 cells a side: resize it in Tiled"},
      {"no rows", "width=\"3\" height=\"2\" tilewidth", "width=\"3\" height=\"0\" tilewidth",
       m + "the map is 3 x 0 cells; a map has 1 to 255 cells a side"},
      {"no columns", "width=\"3\" height=\"2\" tilewidth", "width=\"0\" height=\"2\" tilewidth",
       m + "the map is 0 x 2 cells; a map has 1 to 255 cells a side"},
      {"map tiles", "tilewidth=\"24\" tileheight=\"20\" infinite",
       "tilewidth=\"32\" tileheight=\"20\" infinite",
       m + "the map's tiles are 32 x 20 pixels, not 24 x 20: give it 24 x 20 tiles in Tiled's map "
           "properties"},
      {"map tile height", "tilewidth=\"24\" tileheight=\"20\" infinite",
       "tilewidth=\"24\" tileheight=\"16\" infinite", m + "the map's tiles are 24 x 16 pixels, not 24 x 20"},
      {"set tiles", "name=\"b\" tilewidth=\"24\" tileheight=\"20\"",
       "name=\"b\" tilewidth=\"24\" tileheight=\"16\"",
       m + "tile set 'b' has tiles of 24 x 16 pixels, not 24 x 20"},
      {"no slot, no file", slot_and_file, "",
       m + "tile set 'b' has neither a 'slot' nor a 'file' property: it is no tile set of the map: add the "
           "tile "
           "set's image through `mapweave import-sheet`, or remove it"},
      {"slot beyond the map", "name=\"slot\" type=\"int\" value=\"1\"",
       "name=\"slot\" type=\"int\" value=\"2\"",
       m + "tile set 'b' has slot '2'; the map's slots are 0 to 1: set it to one of them"},
      {"file of another slot", "value=\"c:\\tiles\\b.twv\"", "value=\"TILES\\A.TWV\"",
       m + "tile set 'b' (slot 1) has file TILES\\A.TWV, but tile set serial 1 of the map is TILES\\B.TWV in "
           "TWV.TBL: set the map property 'tileset1' to the file's serial, or the tile set's file back"},
      {"file of no slot", slot_and_file, "<property name=\"file\" value=\"TILES\\C.TWV\"/>",
       m + "tile set 'b' has no property 'slot', and its file TILES\\C.TWV is the file of no slot of the "
           "map: give it a 'slot' property"},
      {"serial of another slot", "name=\"serial\" type=\"int\" value=\"1\"",
       "name=\"serial\" type=\"int\" value=\"0\"",
       m + "tile set 'b' (slot 1) has serial '0', but the map property 'tileset1' is 1: make the two alike "
           "in Tiled"},
      {"two sets at one gid", "firstgid=\"10\"", "firstgid=\"5\"",
       m + "tile set 'b' and tile set 'missing cells' both start at gid 5"},
      {"tile set serial not in the table", "name=\"tileset1\" type=\"int\" value=\"1\"",
       "name=\"tileset1\" type=\"int\" value=\"7\"",
       m + "tile set serial 7 is not in TWV.TBL, which has 2 entries"},
      {"palette serial not in the table", "name=\"palette\" type=\"int\" value=\"0\"",
       "name=\"palette\" type=\"int\" value=\"3\"",
       m + "palette serial 3 is not in HWV.TBL, which has 1 entry"},
      {"serial beyond a byte", "name=\"tileset1\" type=\"int\" value=\"1\"",
       "name=\"tileset1\" type=\"int\" value=\"256\"",
       m + "map property 'tileset1' is '256', not a whole number from 0 to 255: set it to one in "
           "Tiled's map properties"},
      {"no palette", "<property name=\"palette\" type=\"int\" value=\"0\"/>", "",
       m + "the map has no property 'palette': add it in Tiled's map properties, or export the map again"},
      {"nine slots", "<property name=\"above\"",
       "<property name=\"tileset8\" value=\"0\"/><property name=\"above\"",
       m + "map property 'tileset8': a map has at most 8 tile sets: remove the property in Tiled"},
      {"a slot left out", "<property name=\"tileset0\" type=\"int\" value=\"0\"/>", "",
       m + "the map has no property 'tileset0' (the tile set serial of slot 0): add it in Tiled's map "
           "properties, or export the map again"},
      {"reserved", "value=\"0a0B0c\"", "value=\"0a0b\"",
       m + "map property 'reserved' is '0a0b', not 6 hex digits: set it back to the exported value in "
           "Tiled, or remove it"},
      {"reserved too long", "value=\"0a0B0c\"", "value=\"0a0b0c0d\"",
       m + "map property 'reserved' is '0a0b0c0d', not 6 hex digits: set it back to the exported "
           "value in Tiled, or remove it"},
      {"a cell that is no number", "1,4,5,", "1,4,five,",
       m + "layer 'cells': cell (2, 0): 'five' is no tile id: save the map again in Tiled with Tile "
           "Layer Format CSV"},
      {"a cell short", "7,6,10", "7,6",
       m + "layer 'cells': the data holds 5 cells, not 3 x 2: save the map again in "
           "Tiled with Tile Layer Format CSV"},
      {"a layer smaller than the map", "name=\"cells\" width=\"3\" height=\"2\"",
       "name=\"cells\" width=\"3\" height=\"1\"",
       m + "layer 'cells' is 3 x 1 cells, the map 3 x 2: fill the new cells or shrink the map"},
      {"not XML", "</map>", "</mop>", m + "is no XML file: Start-end tags mismatch at byte "},
      {"a tile set file that is a folder", " <tileset firstgid=\"5\"",
       " <tileset firstgid=\"99\" source=\"..\"/>\n <tileset firstgid=\"5\"", "tiled/..: cannot be read"},
      {"a tile set file not there", " <tileset firstgid=\"5\"",
       " <tileset firstgid=\"99\" source=\"../nowhere/b.tsx\"/>\n <tileset firstgid=\"5\"",
       "tiled/../nowhere/b.tsx: no such file"},
  };
  // Every command below is given --tilesets, which allows an import to write tile set files as
  // well. A refusal must leave those alone too, so A.TWV is compared in addition to looking for a
  // new map.
  const bytes a_before = read_bytes(*world / "TILES/A.TWV");
  for (const auto& c : cases) {
    write_text(*world / "tiled/m.tmx", replaced(MAP_TMX, c.from, c.to));
    for (const char* command : {"check", "import"}) {
      // Both commands take the same words, except that import also needs a target. Running the two
      // over one list of cases is what holds their messages together.
      std::vector<std::string> words = {command, "--tilesets", in_world("tiled/m.tmx")};
      if (command == std::string("import")) words.push_back(in_world("MAPS/NEW.MWV"));
      const outcome said = run(words);
      EXPECT_EQ(said.status, EXIT_FILE_PROBLEM) << c.what << ", " << command;
      // Fatal, because the next check takes the last element, which an empty list does not have.
      // It ends the whole test, so the cases after this one are not tried.
      ASSERT_FALSE(said.told.empty()) << c.what << ", " << command;
      // Only as much as the case gives is compared, so a text may stop before the advice at its
      // end or before a detail such as the byte offset of an XML error. Taking the last line lets
      // warnings come before the refusal.
      EXPECT_EQ(said.told.back().substr(0, c.told.size()), c.told) << c.what << ", " << command;
      EXPECT_EQ(said.out, "") << c.what << ", " << command;
    }
    EXPECT_FALSE(fs::exists(*world / "MAPS/NEW.MWV")) << c.what;
    EXPECT_EQ(read_bytes(*world / "TILES/A.TWV"), a_before) << c.what;
  }
}

// A block's fields in a tile set file of sample blocks, for patching.
constexpr int BLOCK_AT = TWVHEADERSIZE;
// Offsets from the start of a block. INFO is a byte of flags, JUMPX a single byte, FARJUMP_LOW the
// lower of the two bytes of farjumpnum, and RESERVED the first of six bytes. They are written out
// as numbers so that the expected file is patched without the code under test.
constexpr int INFO = 0, JUMPX = 1, FARJUMP_LOW = 3, RESERVED = 9;

TEST_F(tiled_import_test, tilesets_writes_back_the_changed_attributes_and_says_which) {
  // Tile 1 of set a is block 1 of A.TWV. It gets a cleared flag, a new jumpx, new reserved bytes,
  // a bit without a name and a property the import does not know. The pattern spans two lines and
  // so has to repeat the fixture's indentation.
  std::string text = replaced(MAP_TMX, R"(<property name="impassable" type="bool" value="true"/>
    <property name="jumpx" type="int" value="2"/>)",
                              R"(<property name="impassable" type="bool" value="false"/>
    <property name="jumpx" type="int" value="9"/>
    <property name="reserved" type="string" value="000102030405"/>
    <property name="otherbits" type="int" value="64"/>
    <property name="colour" type="string" value="blue"/>)");
  // Block 0 names a single attribute, which shows that properties left out of a tile keep the
  // value the file has: for this block only the two bytes of farjumpnum may change.
  text = replaced(text, "  <tile id=\"1\">",
                  "  <tile id=\"0\"><properties><property name=\"farjumpnum\" type=\"int\" value=\"7\"/>"
                  "</properties></tile>\n  <tile id=\"1\">");
  write_text(*world / "tiled/m.tmx", text);
  bytes expected = read_bytes(*world / "TILES/A.TWV");
  const bytes b_before = read_bytes(*world / "TILES/B.TWV");
  const int block1 = BLOCK_AT + TWVBLOCKSIZE;
  // The old value 4660 is 0x1234 and takes both bytes, so writing 7 has to clear the upper one as
  // well. Had only the low byte been written, the result would be 0x1207.
  expected[BLOCK_AT + FARJUMP_LOW] = 7;
  expected[BLOCK_AT + FARJUMP_LOW + 1] = 0;
  expected[block1 + INFO] = 64;  // impassable cleared, bit 64 set
  expected[block1 + JUMPX] = 9;
  for (int k = 0; k < 6; ++k) expected[block1 + RESERVED + k] = static_cast<unsigned char>(k);
  // The expected report has one line for each changed block, with the old and the new value of
  // each attribute. The path is the file's place on disk, not the TILES\A.TWV the tile set gives.
  const std::string changes = in_world("TILES/A.TWV") + ": block 0: farjumpnum 4660 -> 7\n" +
                              in_world("TILES/A.TWV") +
                              ": block 1: impassable true -> false, jumpx 2 -> 9, reserved a1a2a3a4a5a6 -> "
                              "000102030405, otherbits 0 -> 64\n";

  // The three runs depend on their order. The plain import and the check must leave A.TWV as it
  // was, or the last import would find nothing to change and report nothing.
  const outcome plain = run({"import", in_world("tiled/m.tmx"), in_world("MAPS/NEW.MWV")});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, "") << "without --tilesets the attributes are left alone";
  EXPECT_NE(read_bytes(*world / "TILES/A.TWV"), expected);
  // The check reports the same changes the import will make, followed by its own line saying that
  // the map would be taken.
  const outcome checked = run({"check", "--tilesets", in_world("tiled/m.tmx")});
  EXPECT_EQ(checked.out,
            changes + in_world("tiled/m.tmx") + ": import would take it: 3 x 2 cells, 2 tile sets\n");
  EXPECT_NE(read_bytes(*world / "TILES/A.TWV"), expected) << "check writes nothing";
  const outcome imported = run({"import", "--tilesets", in_world("tiled/m.tmx"), in_world("MAPS/NEW.MWV")});
  EXPECT_EQ(imported.status, 0);
  EXPECT_EQ(imported.out, changes);
  // An unknown property is a warning, not a refusal: the other attributes of the same tile are
  // still written.
  EXPECT_EQ(imported.told,
            std::vector<std::string>{"tiled/m.tmx: Warning: tile set 'a', tile 1: property 'colour' "
                                     "is ignored"});
  EXPECT_EQ(read_bytes(*world / "TILES/A.TWV"), expected);
  EXPECT_EQ(read_bytes(*world / "TILES/B.TWV"), b_before) << "a set nothing changed in is not written";
  EXPECT_EQ(read_bytes(*world / "MAPS/NEW.MWV"), expected_map());
}

TEST_F(tiled_import_test, tilesets_refuses_values_outside_their_fields) {
  // The bad property takes the place of the good jumpx in tile 1 of set a, so each refusal starts
  // with the same file, set and tile.
  const std::string jumpx = R"(<property name="jumpx" type="int" value="2"/>)";
  // The numbers lie just outside their fields: 256 for one byte, 65536 for two, -1 below zero. For
  // otherbits, 65 is 64 + 1, and 1 is not among the bits 16, 64 and 128 it may hold. The reserved
  // text has the right length but ends in a letter that is no hex digit.
  const struct {
    std::string property;
    const char* told;
  } cases[] = {
      {R"(<property name="jumpx" type="int" value="256"/>)",
       "jumpx is '256', not a whole number from 0 to 255"},
      {R"(<property name="jumpy" type="int" value="-1"/>)",
       "jumpy is '-1', not a whole number from 0 to 255"},
      {R"(<property name="eventnum" type="int" value="65536"/>)",
       "eventnum is '65536', not a whole number from 0 to 65535"},
      {R"(<property name="monster" type="bool" value="yes"/>)", "monster is 'yes', not true or false"},
      {R"(<property name="otherbits" type="int" value="65"/>)",
       "otherbits is '65', not a sum of the bits without a name (16, 64, 128)"},
      {R"(<property name="reserved" type="string" value="00010203040g"/>)",
       "reserved is '00010203040g', not 12 hex digits"},
  };
  const bytes before = read_bytes(*world / "TILES/A.TWV");
  for (const auto& c : cases) {
    write_text(*world / "tiled/m.tmx", replaced(MAP_TMX, jumpx, c.property));
    const outcome said = run({"import", "--tilesets", in_world("tiled/m.tmx"), in_world("MAPS/NEW.MWV")});
    EXPECT_EQ(said.status, EXIT_FILE_PROBLEM) << c.told;
    EXPECT_EQ(said.told,
              std::vector<std::string>{std::string("tiled/m.tmx: tile set 'a', tile 1: ") + c.told});
    EXPECT_EQ(read_bytes(*world / "TILES/A.TWV"), before) << c.told;
    // The attributes are judged before the map is written; otherwise a refused import would leave
    // a new map beside unchanged tile sets.
    EXPECT_FALSE(fs::exists(*world / "MAPS/NEW.MWV")) << c.told;
  }
}

// Two slots may name one file: a block one of them changes is changed;
// two that disagree on a block, though one keeps the file's value, are refused.
TEST_F(tiled_import_test, two_slots_of_one_file_may_not_disagree_on_a_block) {
  // The third entry is serial 2 and means the same file as serial 0, in lower case and with a
  // drive in front. Spelling must not hide that the two are one file.
  table("TWV.TBL", {"TILES\\A.TWV", "TILES\\B.TWV", "c:\\tiles\\a.twv"});
  std::string text =
      replaced(MAP_TMX, R"(name="tileset1" type="int" value="1")", R"(name="tileset1" value="2")");
  // Slot 1 now has serial 2, so set b's own serial and file have to follow. Left as they were,
  // they would contradict the map and the import would refuse it for that reason before it came to
  // compare the blocks.
  text = replaced(text, R"(<property name="serial" type="int" value="1"/>)",
                  R"(<property name="serial" type="int" value="2"/>)");
  text = replaced(text, R"(value="c:\tiles\b.twv")", R"(value="tiles/a.twv")");
  // A and B are markers for the jumpx of block 1 in the two sets. The lambda below fills them in
  // for each run.
  text = replaced(text, R"(<property name="jumpx" type="int" value="2"/>)",
                  R"(<property name="jumpx" value="A"/>)");
  // The pattern reaches to the start of the set at gid 10, because the two lines before it do not
  // say whose end they are. The tile is thereby added at the end of set b.
  text = replaced(
      text, "  </properties>\n </tileset>\n <tileset firstgid=\"10\"",
      "  </properties>\n <tile id=\"1\"><properties><property name=\"jumpx\" value=\"B\"/></properties>"
      "</tile>\n </tileset>\n <tileset firstgid=\"10\"");
  const bytes before = read_bytes(*world / "TILES/A.TWV");
  // Works on a copy, so the text keeps its markers for the next pair. The value the file holds is
  // 2, which makes the pair 2 and 5 the one where only set b asks for a change.
  const auto with = [&text](const char* a, const char* b) {
    return replaced(replaced(text, "value=\"A\"", std::string("value=\"") + a + "\""), "value=\"B\"",
                    std::string("value=\"") + b + "\"");
  };
  // One copy keeping the file's value and the other changing it disagree
  // too: saving the map each time would flip the block back and forth.
  for (const auto& [a, b] : {std::pair<const char*, const char*>{"3", "5"}, {"2", "5"}}) {
    write_text(*world / "tiled/m.tmx", with(a, b));
    const outcome said = run({"import", "--tilesets", in_world("tiled/m.tmx"), in_world("MAPS/NEW.MWV")});
    EXPECT_EQ(said.status, EXIT_FILE_PROBLEM) << a << " " << b;
    EXPECT_EQ(said.told, std::vector<std::string>{"tiled/m.tmx: tile set 'a' and tile set 'b' both hold "
                                                  "c:\\tiles\\a.twv and disagree on block 1: make them "
                                                  "alike in Tiled, or remove one of them from the map"})
        << a << " " << b;
    EXPECT_EQ(read_bytes(*world / "TILES/A.TWV"), before);
  }
  {
    // Two sets that agree on a new value count as one change: the report has a single line, and it
    // names the file rather than either of the sets.
    write_text(*world / "tiled/m.tmx", with("5", "5"));
    const outcome done = run({"import", "--tilesets", in_world("tiled/m.tmx"), in_world("MAPS/NEW.MWV")});
    EXPECT_EQ(done.status, 0);
    EXPECT_EQ(done.out, in_world("TILES/A.TWV") + ": block 1: jumpx 2 -> 5\n");
    EXPECT_EQ(read_bytes(*world / "TILES/A.TWV")[BLOCK_AT + TWVBLOCKSIZE + JUMPX], 5);
    write_bytes(*world / "TILES/A.TWV", before);
  }
}

TEST_F(tiled_import_test, what_import_leaves_out_is_warned_and_the_map_still_comes_back) {
  // One replacement gives two warnings: the property above is gone, so its value falls back to 0,
  // and weather is not a property the import knows.
  std::string text = replaced(MAP_TMX, "<property name=\"above\" type=\"int\" value=\"1\"/>",
                              "<property name=\"weather\" value=\"rain\"/>");
  text =
      replaced(text, "<property name=\"missing\" type=\"bool\" value=\"true\"/>",
               "<property name=\"missing\" type=\"bool\" value=\"true\"/><property name=\"x\" value=\"1\"/>");
  text = replaced(text, "</map>", "<objectgroup id=\"3\" name=\"spawns\"/><imagelayer name=\"sky\"/></map>");
  write_text(*world / "tiled/m.tmx", text);
  const outcome said = run({"import", in_world("tiled/m.tmx"), in_world("MAPS/NEW.MWV")});
  EXPECT_EQ(said.status, 0);
  // The whole list is compared, so the order counts: the ignored layers come first, then the map's
  // properties, then those of the tile sets.
  const std::vector<std::string> warnings = {
      "tiled/m.tmx: Warning: object layer 'spawns' is ignored",
      "tiled/m.tmx: Warning: image layer 'sky' is ignored",
      "tiled/m.tmx: Warning: the map has no property 'above': it is 0",
      "tiled/m.tmx: Warning: map property 'weather' is ignored",
      "tiled/m.tmx: Warning: tile set 'missing cells': property 'x' is ignored",
  };
  EXPECT_EQ(said.told, warnings);
  bytes expected = expected_map();
  // The fixture's value is 1, which sits in one byte with the other already 0, so clearing this
  // byte is enough.
  expected[9] = 0;  // above
  EXPECT_EQ(read_bytes(*world / "MAPS/NEW.MWV"), expected);
}

// The import replaces its target, never a file it reads.
TEST_F(tiled_import_test, a_target_that_is_an_input_is_refused) {
  write_text(*world / "tiled/m.tmx", MAP_TMX);
  // By its name the link is a map, but writing through it would replace B.TWV, which this import
  // reads. The target has to be judged by the file it leads to.
  fs::create_symlink(*world / "TILES/B.TWV", *world / "MAPS/LINK.MWV");
  for (const char* target : {"TWV.TBL", "tiles/a.twv", "MAPS/LINK.MWV", "P.HWV"}) {
    const bytes before = read_bytes(*world / target);
    const outcome said = run({"import", in_world("tiled/m.tmx"), in_world(target)});
    EXPECT_EQ(said.status, EXIT_FILE_PROBLEM) << target;
    ASSERT_EQ(said.told.size(), 1u) << target;
    // Only the fixed parts of the message are looked for, since what stands between them, the kind
    // of file, differs from target to target.
    EXPECT_NE(said.told[0].find(": is "), std::string::npos) << said.told[0];
    EXPECT_NE(said.told[0].find("which the import reads; it is not written"), std::string::npos)
        << said.told[0];
    EXPECT_EQ(read_bytes(*world / target), before) << target;
  }
  // The world's own files, which the import does not read, are no map of
  // it either, in any spelling.
  for (const char* target : {"MWV.TBL", "config.med", "BASEFONT.FFF"}) {
    const bytes before = read_bytes(*world / target);
    const outcome said = run({"import", in_world("tiled/m.tmx"), in_world(target)});
    EXPECT_EQ(said.status, EXIT_FILE_PROBLEM) << target;
    ASSERT_EQ(said.told.size(), 1u) << target;
    EXPECT_NE(said.told[0].find("cannot be written: it is "), std::string::npos) << said.told[0];
    EXPECT_EQ(read_bytes(*world / target), before) << target;
  }
}

// A map the map loader would refuse is never written: made in Tiled with
// the set of missing cells alone, it has no tile set.
TEST_F(tiled_import_test, a_map_of_no_tile_set_is_refused_before_anything_is_written) {
  // The map has one usable layer and cells that name a slot and a block, but no set with a slot or
  // file of its own. The refusal is therefore about the lack of a tile set and not about a cell.
  write_text(*world / "tiled/m.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" renderorder="right-down" width="2" height="1" tilewidth="24" tileheight="20" infinite="0" nextlayerid="2" nextobjectid="1">
 <tileset firstgid="1" name="missing cells" tilewidth="24" tileheight="20" tilecount="1" columns="1">
  <properties><property name="missing" type="bool" value="true"/></properties>
  <tile id="0"><properties><property name="tileset" type="int" value="0"/><property name="block" type="int" value="1"/></properties></tile>
 </tileset>
 <layer id="1" name="cells" width="2" height="1"><data encoding="csv">1,1</data></layer>
</map>
)");
  const std::string refusal =
      "tiled/m.tmx: the map has no tile set of the world, only the set of missing cells; a map needs one: "
      "add a tile set an export wrote to the map in Tiled";
  for (const char* command : {"check", "import"}) {
    std::vector<std::string> words = {command, in_world("tiled/m.tmx")};
    if (command == std::string("import")) words.push_back(in_world("MAPS/NEW.MWV"));
    const outcome said = run(words);
    EXPECT_EQ(said.status, EXIT_FILE_PROBLEM) << command;
    ASSERT_FALSE(said.told.empty()) << command;
    // Only the last line is compared, so warnings told before the refusal do not matter.
    EXPECT_EQ(said.told.back(), refusal) << command;
  }
  EXPECT_FALSE(fs::exists(*world / "MAPS/NEW.MWV"));
}

// The target is a map or a new file: never a file of another kind, nor one
// a table names as a tile set or a palette, though the import does not
// read it, there or not yet, however spelled or linked.
TEST_F(tiled_import_test, a_target_that_is_no_map_or_that_a_table_names_otherwise_is_refused) {
  write_text(*world / "tiled/m.tmx", MAP_TMX);
  write_bytes(*world / "TILES/C.TWV", twvfile("TFF", 1, 2, 2));
  write_bytes(*world / "Q.HWV", palettefile("PFF", 1, 64, 1, colorbytes(1, 0)));
  // The fixture map uses serials 0 and 1 only, so the import reads neither C.TWV nor D.TWV. C is
  // on disk, while D, serial 3, is named here but never written, which gives both states of a file
  // the table claims.
  table("TWV.TBL", {"TILES\\A.TWV", "TILES\\B.TWV", "TILES\\C.TWV", "TILES\\D.TWV"});
  table("HWV.TBL", {"P.HWV", "Q.HWV"});
  // The file is known as a picture by the letters BM it starts with; the zeros are there to give
  // it some length.
  write_text(*world / "basefont.bmp", std::string("BM") + std::string(60, '\0'));
  // The reverse of the link: a name that fits a map with content that does not. An existing target
  // is judged by what it holds, not by its extension.
  write_text(*world / "MAPS/NOTES.MWV", "not a map at all");
  // A relative link is resolved from the folder it lies in, here MAPS, hence the step up.
  fs::create_symlink("../TILES/C.TWV", *world / "MAPS/LINK.MWV");
  // The two endings follow the two ways a target is refused. A file that exists is told by its
  // content, even when a table names it too, as with C.TWV. One that does not exist has no
  // content, so D.TWV is refused because of its table entry.
  const std::string only_maps = "; import writes only maps: name a file no table names as a tile set or a palette";
  const std::string no_map = ", not a map; import replaces only maps: name a map or a new file";
  const struct {
    const char* target;
    std::string told;
  } cases[] = {
      {"TILES/C.TWV", "TILES/C.TWV: cannot be written: it is a tile set" + no_map},
      {"tiles/c.twv", "tiles/c.twv: cannot be written: it is a tile set" + no_map},
      {"MAPS/LINK.MWV", "MAPS/LINK.MWV: cannot be written: it is a tile set" + no_map},
      {"Q.HWV", "Q.HWV: cannot be written: it is a palette" + no_map},
      {"basefont.bmp", "basefont.bmp: cannot be written: it is a picture" + no_map},
      {"MAPS/NOTES.MWV", "MAPS/NOTES.MWV: cannot be written: it is no file of the editor" + no_map},
      {"TILES/D.TWV", "TILES/D.TWV: cannot be written: TWV.TBL names it as a tile set (serial 3)" + only_maps},
      {"tiles/d.twv", "tiles/d.twv: cannot be written: TWV.TBL names it as a tile set (serial 3)" + only_maps},
  };
  for (const auto& c : cases) {
    // Whether the target was there is noted first, because a refusal must keep both states: an
    // existing file keeps its bytes, and a missing one is not created.
    const bool there = fs::exists(*world / c.target);
    const bytes before = there ? read_bytes(*world / c.target) : bytes();
    const outcome said = run({"import", in_world("tiled/m.tmx"), in_world(c.target)});
    EXPECT_EQ(said.status, EXIT_FILE_PROBLEM) << c.target;
    EXPECT_EQ(said.told, std::vector<std::string>{c.told}) << c.target;
    EXPECT_EQ(fs::exists(*world / c.target), there) << c.target;
    if (there) {
      EXPECT_EQ(read_bytes(*world / c.target), before) << c.target;
    }
  }
  // A file that is not yet there and no table names, and a map, are written.
  for (const char* target : {"MAPS/NEW.MWV", "MAPS/NEW.MWV"}) {
    // The name stands twice in the list on purpose: the first pass makes a new file, the second
    // replaces what is by then an existing map.
    const outcome said = run({"import", in_world("tiled/m.tmx"), in_world(target)});
    EXPECT_EQ(said.status, 0) << target;
    EXPECT_EQ(read_bytes(*world / target), expected_map()) << target;
  }
}

// Export then import gives the map file byte for byte: the sample maps,
// and maps at the edges of what a map file holds.
class tiled_round_trip_test : public tiled_import_test {
 protected:
  void SetUp() override {
    tiled_import_test::SetUp();
    // The call returns an error text, empty when all went well. The check is fatal, and GoogleTest
    // does not run the test body after a fatal failure in SetUp.
    ASSERT_EQ(mkworld::make_world(world->path().string()), "");
    std::vector<const char*> sets = {mkworld::TERRAIN, mkworld::VILLAGE};
    static const char* const more[] = {"TILES\\T2.TWV", "TILES\\T3.TWV", "TILES\\T4.TWV",
                                       "TILES\\T5.TWV", "TILES\\T6.TWV", "TILES\\T7.TWV"};
    // T2 to T7 become serials 2 to 7 and have 3 to 8 blocks, so T2 ends at block 2 and T7 at block
    // 7. The different sizes let a test put a cell just inside or just past the end of a given
    // set.
    for (int k = 0; k < 6; ++k) {
      sets.push_back(more[k]);
      write_bytes(*world / ("TILES/T" + std::to_string(k + 2) + ".TWV"), twvfile("TFF", 1, 3 + k, 3 + k));
    }
    sets.push_back("c:\\tiles\\terrain.twv");  // serial 8: serial 0's file in other words
    // Replaces the two-entry table of the base fixture. From here on serials 0 and 1 are the
    // sample world's sets, not A.TWV and B.TWV, although those files are still in the folder.
    table("TWV.TBL", sets);
  }
  // Export, import as another map, and the bytes that came back.
  bytes round_trip(const std::string& map) {
    // For MAPS/ODD.MWV the folder is out-ODD.MWV and the file to import is odd.tmx, since the
    // export names its files in lower case. A name without a slash works as well: the failed
    // search plus one wraps round to 0.
    const std::string folder = in_world("out-" + map.substr(map.find('/') + 1));
    const outcome exported = run({"export", in_world(map), folder});
    EXPECT_EQ(exported.status, 0) << map << ": " << (exported.told.empty() ? "" : exported.told[0]);
    std::string name = map.substr(map.find('/') + 1);
    name = name.substr(0, name.find('.'));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const outcome imported = run({"import", folder + "/" + name + ".tmx", in_world("MAPS/BACK.MWV")});
    EXPECT_EQ(imported.status, 0) << map << ": " << (imported.told.empty() ? "" : imported.told[0]);
    // No warning is allowed either: the export has to write each property the import looks for and
    // none that it would ignore. These checks are not fatal, as a fatal one cannot be used in a
    // function that returns a value.
    EXPECT_EQ(imported.told, std::vector<std::string>{}) << map;
    return read_bytes(*world / "MAPS/BACK.MWV");
  }
};

TEST_F(tiled_round_trip_test, export_then_import_gives_back_the_sample_maps_byte_for_byte) {
  for (const char* map : {"MAPS/ISLAND.MWV", "MAPS/ISLET.MWV"}) {
    EXPECT_EQ(round_trip(map), read_bytes(*world / map)) << map;
  }
}

TEST_F(tiled_round_trip_test, export_then_import_gives_back_odd_maps_byte_for_byte) {
  // Sets only the sizes; the other fields keep the defaults of fileheader, which the round trip
  // has to bring back as well.
  const auto header = [](int count, int width, int height) {
    fileheader h;
    h.count = count;
    h.width = width;
    h.height = height;
    return h;
  };
  // The two lists blocks and sets run side by side, one entry for each cell, while serials has one
  // for each slot. The order is the one mapfile takes them in.
  struct odd_map {
    const char* what;
    fileheader h;
    bytes serials, blocks, sets;
  };
  // In the first map, for example, the ninth cell is block 3 of slot 2, and T2 has only blocks 0
  // to 2. Slots 8, 9, 200 and 255 do not exist in it at all. Such cells have no tile in any set
  // and can only come back through the set of missing cells.
  std::vector<odd_map> maps;
  // Eight slots, and cells naming each, a slot the map does not have and
  // blocks past a set's end (the T sets have 3 to 8 blocks).
  maps.push_back({"eight slots",
                  header(8, 6, 3),
                  {0, 1, 2, 3, 4, 5, 6, 7},
                  {0, 62, 2, 3, 5, 8, 74, 63, 3, 4, 7, 250, 1, 0, 0, 0, 2, 255},
                  {0, 1, 2, 3, 4, 7, 0, 1, 2, 3, 5, 6, 200, 8, 7, 255, 9, 1}});
  odd_map corner{"1 x 1, every header field set", header(1, 1, 1), {1}, {62}, {0}};
  // The values would show a lost or swapped byte: 65535 fills both, 256 has only the upper one,
  // and 4660 is 0x1234 with two different ones.
  const int neighbours[4] = {65535, 1, 256, 4660};
  std::memcpy(corner.h.neighbours, neighbours, sizeof neighbours);
  const unsigned char reserved[3] = {0xff, 0x00, 0x7f};
  std::memcpy(corner.h.reserved, reserved, 3);
  corner.h.palette = 0;
  maps.push_back(corner);
  // The largest map there is: 255 x 255 makes 65025 cells. The blocks run 0, 7, 14 up to 56 and
  // start again every nine cells, and the slots alternate.
  bytes blocks(255 * 255), sets(255 * 255);
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    blocks[k] = static_cast<unsigned char>(k * 7 % 63);
    sets[k] = static_cast<unsigned char>(k % 2);
  }
  blocks[1000] = 200;  // past the end, so the missing cells' set is there too
  // The serials are the reverse of the slots here, so slot 0 has serial 1. A mix-up of the two
  // would bring back different bytes.
  maps.push_back({"255 x 255", header(2, 255, 255), {1, 0}, blocks, sets});
  for (const odd_map& m : maps) {
    // The maps share one file name, so each round exports into the folder of the one before and
    // replaces its files.
    const bytes file = mapfile(m.h, m.serials, m.blocks, m.sets);
    write_bytes(*world / "MAPS/ODD.MWV", file);
    EXPECT_EQ(round_trip("MAPS/ODD.MWV"), file) << m.what;
  }
}

// Slots 0 and 1 name one file (serials 0 and 8): their cells stay apart
// because each slot has a tile set of its own in the export.
TEST_F(tiled_round_trip_test, export_then_import_keeps_two_slots_of_one_file_apart) {
  fileheader h;
  h.count = 2;
  h.width = 2;
  h.height = 1;
  // Slot 1 has serial 8, the other spelling of serial 0's file. Were the sets matched to slots by
  // their file alone, both cells could end up in one slot.
  const bytes file = mapfile(h, {0, 8}, {5, 6}, {0, 1});
  write_bytes(*world / "MAPS/ODD.MWV", file);
  EXPECT_EQ(round_trip("MAPS/ODD.MWV"), file);
}

std::string to_text(const bytes& b) { return std::string(b.begin(), b.end()); }

// A map made in Tiled from the export's tile sets has none of the map
// properties: its slots and serials come from the tile sets, its palette
// is serial 0 (said as a warning), and what cannot be had is refused.
TEST_F(tiled_round_trip_test, a_map_made_in_tiled_takes_its_slots_from_its_tile_sets) {
  const std::string folder = in_world("made");
  ASSERT_EQ(run({"export", in_world("MAPS/ISLAND.MWV"), folder}).status, 0);
  // Writes a 2 x 1 map over two of the exported sets and imports it. The first gids 5 and 500 are
  // far apart on purpose: gid 8 is tile 8 - 5 = 3 of the first set and gid 501 is tile 1 of the
  // second, which gives blocks 3 and 1 in slots 0 and 1.
  const auto made = [&](const std::string& terrain, const std::string& village) {
    const std::string text =
        "<?xml version=\"1.0\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" width=\"2\" height=\"1\" "
        "tilewidth=\"24\" tileheight=\"20\" infinite=\"0\">\n <tileset firstgid=\"5\" source=\"" +
        terrain + "\"/>\n <tileset firstgid=\"500\" source=\"" + village +
        "\"/>\n <layer id=\"1\" name=\"l\" width=\"2\" height=\"1\"><data "
        "encoding=\"csv\">8,501</data></layer>\n</map>\n";
    write_bytes(*world / "made/new.tmx", bytes(text.begin(), text.end()));
    return run({"import", folder + "/new.tmx", in_world("MAPS/NEW.MWV")});
  };
  const outcome good = made("island-terrain.tsx", "island-village.tsx");
  ASSERT_EQ(good.status, 0) << (good.told.empty() ? "" : good.told[0]);
  fileheader h;
  h.count = 2;
  h.width = 2;
  h.height = 1;
  EXPECT_EQ(read_bytes(*world / "MAPS/NEW.MWV"), mapfile(h, {0, 1}, {3, 1}, {0, 1}));
  // Looked for anywhere in the list, because the map lacks the other map properties too and they
  // bring warnings of their own.
  EXPECT_NE(std::find(good.told.begin(), good.told.end(),
                      "made/new.tmx: Warning: the map has no property 'palette': it is 0"),
            good.told.end());

  const std::string tsx = to_text(read_bytes(*world / "made/island-village.tsx"));
  // Makes a changed copy of the village set beside the original. A pattern that is not in the text
  // makes replace throw, which fails the test, so no variant can silently equal the original.
  const auto variant = [&](const std::string& name, const std::string& from, const std::string& to) {
    std::string text = tsx;
    text.replace(text.find(from), from.size(), to);
    write_bytes(*world / ("made/" + name), bytes(text.begin(), text.end()));
  };
  // Each variant breaks one rule: no serial in the set or the map, slot 0 taken by the terrain set
  // already, and slot 2 with nothing in slot 1. The first two are told against the tile set file,
  // the gap against the map, since it is no single set's doing.
  variant("no-serial.tsx", "name=\"serial\"", "name=\"other\"");
  variant("slot-0.tsx", "name=\"slot\" type=\"int\" value=\"1\"", "name=\"slot\" type=\"int\" value=\"0\"");
  variant("slot-2.tsx", "name=\"slot\" type=\"int\" value=\"1\"", "name=\"slot\" type=\"int\" value=\"2\"");
  const struct {
    const char* village;
    const char* told;
  } refusals[] = {
      {"no-serial.tsx",
       "made/no-serial.tsx: tile set 'TILES\\VILLAGE.TWV' has no serial number (property "
       "'serial'), and the map none of the export's properties to take it from: give the tile set a "
       "'serial' property, its serial in TWV.TBL"},
      {"slot-0.tsx",
       "made/slot-0.tsx: tile set 'TILES\\VILLAGE.TWV' has slot '0', which is not a free slot from 0 "
       "to 7: give it a slot no other tile set has"},
      {"slot-2.tsx",
       "made/new.tmx: no tile set of the map has slot 1, though one has slot 2: number the slots from 0 "
       "without a gap"},
  };
  for (const auto& r : refusals) {
    const outcome said = made("island-terrain.tsx", r.village);
    EXPECT_EQ(said.status, EXIT_FILE_PROBLEM) << r.village;
    EXPECT_NE(std::find(said.told.begin(), said.told.end(), r.told), said.told.end())
        << r.village << ": " << (said.told.empty() ? "" : said.told.back());
  }
}

// Every map of MWV.TBL: the sample maps (which share both tile sets and
// the palette), a map naming one file in two slots, a missing map and a
// map without cells. The two that fail are told and listed as failed;
// the others are done as the commands on one map do them.
class whole_world_test : public tiled_round_trip_test {
 protected:
  void SetUp() override {
    tiled_round_trip_test::SetUp();
    // One header serves both files: TWICE is 2 x 1 with slots 0 and 1 on the same file, and
    // setting the width to 0 afterwards gives EMPTY, which has two slots but no cells.
    fileheader h;
    h.count = 2;
    h.width = 2;
    h.height = 1;
    write_bytes(*world / "MAPS/TWICE.MWV", mapfile(h, {0, 8}, {5, 6}, {0, 1}));
    h.width = 0;
    write_bytes(*world / "MAPS/EMPTY.MWV", mapfile(h, {0, 1}, {}, {}));
    // The places give the serials the index is checked against: TWICE is 2, GONE, which is never
    // written, is 3, and EMPTY is 4. A good map after a bad one is not in this list; the read-only
    // test covers that order.
    table("MWV.TBL",
          {mkworld::ISLAND, mkworld::ISLET, "MAPS\\TWICE.MWV", "MAPS\\GONE.MWV", "MAPS\\EMPTY.MWV"});
  }
  // A set, because a folder is listed in no particular order. Comparing it whole also catches a
  // file too many, not only one that is missing.
  std::set<std::string> files_in(const std::string& folder) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(*world / folder)) names.insert(e.path().filename().string());
    return names;
  }
  // In the order of the table, as the commands go through it; the tests compare the complete list
  // of messages with this one.
  const std::vector<std::string> failures = {"MAPS/GONE.MWV: no such file",
                                             "MAPS/EMPTY.MWV: the map has no cells"};
};

TEST_F(whole_world_test, render_all_draws_every_map_it_can_and_lists_them) {
  const outcome said = run({"render", "--all", world->path().string(), in_world("OUT")});
  // Two maps fail, so the command as a whole reports a problem although it draws the other three
  // and writes the index.
  EXPECT_EQ(said.status, EXIT_FILE_PROBLEM);
  EXPECT_EQ(said.told, failures);
  EXPECT_EQ(said.out, in_world("OUT") + "/render-index.json\n");
  EXPECT_EQ(files_in("OUT"),
            (std::set<std::string>{"render-index.json", "island.png", "islet.png", "twice.png"}));
  for (const char* map : {"ISLAND", "ISLET", "TWICE"}) {
    const std::string name = std::string(map) + ".png";
    // The same map drawn by the command for a single one, into a file each pass replaces. The
    // bytes have to match, so both commands must keep drawing alike.
    ASSERT_EQ(run({"render", in_world(std::string("MAPS/") + map + ".MWV"), in_world("ONE.png")}).status, 0);
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(read_bytes(*world / "OUT" / lower), read_bytes(*world / "ONE.png")) << map;
  }
  const std::string index = to_text(read_bytes(*world / "OUT/render-index.json"));
  // The entries include the line breaks and indentation of the index, which ties each serial to
  // its own file and result. A failed map is listed with "failed" where the others have an output.
  for (const char* entry :
       {"\"serial\": 0,\n      \"file\": \"MAPS\\\\ISLAND.MWV\",\n      \"output\": \"island.png\"",
        "\"serial\": 3,\n      \"file\": \"MAPS\\\\GONE.MWV\",\n      \"failed\": true",
        "\"serial\": 4,\n      \"file\": \"MAPS\\\\EMPTY.MWV\",\n      \"failed\": true"})
    EXPECT_NE(index.find(entry), std::string::npos) << entry << " in\n" << index;
  // Beside a Tiled export of the world, whose tile set pictures are named
  // as the maps are here, the maps' pictures take other names.
  ASSERT_EQ(run({"export", "--all", world->path().string(), in_world("BOTH")}).status, EXIT_FILE_PROBLEM);
  const bytes sets_picture = read_bytes(*world / "BOTH/terrain.png");
  // Under its new name the map's picture would be terrain.png, the name the exported tile set
  // already has in BOTH. The table is cut to this one map, so the two that fail are out of the way
  // and the status can be 0.
  fs::rename(*world / "MAPS/ISLAND.MWV", *world / "MAPS/TERRAIN.MWV");
  table("MWV.TBL", {"MAPS\\TERRAIN.MWV"});
  EXPECT_EQ(run({"render", "--all", world->path().string(), in_world("BOTH")}).status, 0);
  EXPECT_EQ(read_bytes(*world / "BOTH/terrain.png"), sets_picture);
  EXPECT_TRUE(fs::exists(*world / "BOTH/terrain-2.png"));
  EXPECT_TRUE(fs::exists(*world / "BOTH/export-index.json"));
  // An ordinary file stands where the output folder should go. The run has to say so once, not for
  // each map.
  write_bytes(*world / "FILE", {1});
  const outcome onto_file = run({"render", "--all", world->path().string(), in_world("FILE")});
  EXPECT_EQ(onto_file.status, EXIT_FILE_PROBLEM);
  EXPECT_EQ(onto_file.told, std::vector<std::string>{"FILE: is no folder"});
}

// The tile sets both sample maps show in the same colours are written
// once; the map that names one file in two slots keeps a file for each
// slot. Every map comes back byte for byte, and a second run replaces the
// first one's files rather than writing beside them.
TEST_F(whole_world_test, export_all_writes_a_shared_tile_set_once_and_every_map_comes_back) {
  // The second pass finds the first one's files in the folder. If it took their names as used, the
  // listing would grow by names ending in -2; the same set is expected both times.
  for (int pass = 0; pass < 2; ++pass) {
    const outcome said = run({"export", "--all", world->path().string(), in_world("OUT")});
    EXPECT_EQ(said.status, EXIT_FILE_PROBLEM);
    EXPECT_EQ(said.told, failures);
    // TWICE has two .tsx files but one picture, as its slots differ while the tiles they show are
    // the same.
    EXPECT_EQ(files_in("OUT"),
              (std::set<std::string>{"export-index.json", "island.tmx", "islet.tmx", "terrain.png",
                                     "terrain.tsx", "village.png", "village.tsx", "twice.tmx",
                                     "twice-terrain.png", "twice-terrain.tsx", "twice-terrain-2.tsx"}))
        << "pass " << pass;
  }
  const std::string island = to_text(read_bytes(*world / "OUT/island.tmx"));
  EXPECT_NE(island.find("source=\"terrain.tsx\""), std::string::npos) << island.substr(0, 600);
  for (const char* map : {"ISLAND", "ISLET", "TWICE"}) {
    std::string name = map;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Imported from the common folder, so the map has to find its sets under the shared names. The
    // target is the same each time, as a map may be replaced.
    const outcome back = run({"import", in_world("OUT/" + name + ".tmx"), in_world("MAPS/BACK.MWV")});
    EXPECT_EQ(back.status, 0) << map << ": " << (back.told.empty() ? "" : back.told[0]);
    EXPECT_EQ(read_bytes(*world / "MAPS/BACK.MWV"),
              read_bytes(*world / (std::string("MAPS/") + map + ".MWV")))
        << map;
  }
  const std::string index = to_text(read_bytes(*world / "OUT/export-index.json"));
  EXPECT_NE(index.find("\"file\": \"TILES\\\\TERRAIN.TWV\",\n      \"palette\": 0,\n      \"output\": "
                       "\"terrain.tsx\",\n      \"picture\": \"terrain.png\""),
            std::string::npos)
      << index;
}

// A map whose files cannot be written (here: its .tmx of an earlier run
// made read-only) fails alone; the next map still writes the tile sets
// they share, under their own names; two maps of one name in other
// folders get a file each; the index names what is in the folder.
TEST_F(whole_world_test, export_all_goes_on_past_a_map_it_cannot_write) {
  fs::create_directories(*world / "MORE");
  fs::copy_file(*world / "MAPS/ISLET.MWV", *world / "MORE/ISLET.MWV");
  table("MWV.TBL", {mkworld::ISLAND, mkworld::ISLET, "MORE\\ISLET.MWV"});
  // The first run must succeed in full: it writes the files the second one meets, and its
  // island.tmx is the content that has to survive.
  ASSERT_EQ(run({"export", "--all", world->path().string(), in_world("OUT")}).status, 0);
  const bytes island = read_bytes(*world / "OUT/island.tmx");
  fs::permissions(*world / "OUT/island.tmx", fs::perms::owner_read);
  // With the shared files gone, the second run has to write them again. ISLAND fails, so it is up
  // to ISLET to do it, which it must do under the plain names.
  for (const char* gone : {"terrain.png", "terrain.tsx", "village.png", "village.tsx"})
    fs::remove(*world / "OUT" / gone);
  const outcome said = run({"export", "--all", world->path().string(), in_world("OUT")});
  // Made writable again before any check, because the fatal one below would leave the function and
  // the file would stay read-only.
  fs::permissions(*world / "OUT/island.tmx", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(said.status, EXIT_FILE_PROBLEM);
  ASSERT_EQ(said.told.size(), 1u);
  EXPECT_NE(said.told[0].find("island.tmx: cannot be written: the file is read-only"), std::string::npos)
      << said.told[0];
  EXPECT_EQ(read_bytes(*world / "OUT/island.tmx"), island);
  // No terrain-2 or village-2 may appear: a map that failed must not keep names from the next one.
  // The copy in MORE is the only one that gets a number.
  EXPECT_EQ(files_in("OUT"),
            (std::set<std::string>{"export-index.json", "island.tmx", "islet.tmx", "islet-2.tmx",
                                   "terrain.png", "terrain.tsx", "village.png", "village.tsx"}));
  const std::string index = to_text(read_bytes(*world / "OUT/export-index.json"));
  for (const char* entry : {"\"output\": \"islet.tmx\"", "\"output\": \"islet-2.tmx\"",
                            "\"output\": \"terrain.tsx\",\n      \"picture\": \"terrain.png\""})
    EXPECT_NE(index.find(entry), std::string::npos) << entry << " in\n" << index;
}

// A palette of other colours makes a picture of its own for the set; a
// palette of the same colours under another name does not.
TEST_F(whole_world_test, a_tile_set_in_other_colours_is_written_again_under_the_palettes_name) {
  // DUSK has other colours, whereas COPY holds the same bytes as DAYLIGHT. In the table below they
  // are serials 1 and 2.
  write_bytes(*world / "PALETTE/DUSK.HWV", palettefile("PFF", 1, 64, 2, colorbytes(2, 9)));
  const bytes daylight = read_bytes(*world / "PALETTE/DAYLIGHT.HWV");
  write_bytes(*world / "PALETTE/COPY.HWV", daylight);
  table("HWV.TBL", {mkworld::PALETTE, "PALETTE\\DUSK.HWV", "PALETTE\\COPY.HWV"});
  bytes islet = read_bytes(*world / "MAPS/ISLET.MWV");
  bytes island = read_bytes(*world / "MAPS/ISLAND.MWV");
  // Makes sure byte 4, which is patched next, is within the file.
  ASSERT_GT(islet.size(), 6u);
  islet[4] = 1;   // the palette serial: DUSK
  island[4] = 2;  // COPY, the daylight colours
  write_bytes(*world / "MAPS/ISLET.MWV", islet);
  write_bytes(*world / "MAPS/ISLAND.MWV", island);
  // ISLAND comes first and so takes the plain names, although its palette is COPY. ISLET shows the
  // same sets in other colours and gets files with the palette's name added.
  table("MWV.TBL", {mkworld::ISLAND, mkworld::ISLET});
  const outcome said = run({"export", "--all", world->path().string(), in_world("OUT")});
  EXPECT_EQ(said.status, 0) << (said.told.empty() ? "" : said.told[0]);
  EXPECT_EQ(files_in("OUT"),
            (std::set<std::string>{"export-index.json", "island.tmx", "islet.tmx", "terrain.png",
                                   "terrain.tsx", "village.png", "village.tsx", "terrain-dusk.png",
                                   "terrain-dusk.tsx", "village-dusk.png", "village-dusk.tsx"}));
  const std::string index = to_text(read_bytes(*world / "OUT/export-index.json"));
  // The index records the palette serial the map gave, 2, while the file name has no trace of
  // COPY.
  EXPECT_NE(
      index.find(
          "\"file\": \"TILES\\\\TERRAIN.TWV\",\n      \"palette\": 2,\n      \"output\": \"terrain.tsx\""),
      std::string::npos)
      << index;
  EXPECT_NE(index.find("\"palette\": 1,\n      \"output\": \"terrain-dusk.tsx\""), std::string::npos)
      << index;
}

}  // namespace
