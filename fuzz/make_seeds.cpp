// make_seeds <folder>: writes the seed corpora of the fuzz targets,
// <folder>/<target>/<name>: the sample world's files as mkworld makes
// them, and the edge cases the tests build (empty and smallest files,
// headers at their limits and just past them, files cut short).
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "model/export/picture.h"
#include "model/merge/conflicts.h"
#include "platform/dosfs.h"
#include "platform/png_writer.h"
#include "platform/scripted.h"
#include "tools/world.h"

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<unsigned char>;

// main sets this from its argument before the first seed is written; put and sheets build their
// paths on it.
fs::path out;

// Replaces a seed of the same name. A failure ends the whole program, so no caller checks a
// result.
void put(const std::string& target, const std::string& name, const bytes& b) {
  const fs::path dir = out / target;
  fs::create_directories(dir);
  std::ofstream f(dir / name, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  // A stream that failed to open stays failed through the write, so this one test covers both.
  if (!f) {
    std::fprintf(stderr, "make_seeds: cannot write %s\n", (dir / name).string().c_str());
    std::exit(EXIT_FAILURE);
  }
}

// A file that cannot be opened gives no bytes and no error, so its seeds come out empty.
bytes readfile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Low byte first: 300 becomes 2C 01 and -1 becomes FF FF. Bits above the sixteenth are dropped.
void put16(bytes& b, int v) {
  b.push_back(static_cast<unsigned char>(v & 0xFF));
  b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void put32(bytes& b, long v) {
  put16(b, static_cast<int>(v & 0xFFFF));
  put16(b, static_cast<int>((v >> 16) & 0xFFFF));
}
bytes text(const char* s) { return bytes(s, s + std::char_traits<char>::length(s)); }
bytes cut(const bytes& b, std::size_t n) { return bytes(b.begin(), b.begin() + std::min(n, b.size())); }

// A world file, whole, and cut short after its header and in its middle.
void fromworld(const std::string& target, const fs::path& file, std::size_t header) {
  // With a header of 0, as main passes for CONFIG.MED, the .head seed is an empty file.
  const bytes b = readfile(file);
  const std::string name = file.filename().string();
  put(target, name, b);
  put(target, name + ".head", cut(b, header));
  put(target, name + ".half", cut(b, b.size() / 2));
}

// A map: the header, the serial numbers, then width x height block and
// tile set indices that run through 0..255.
bytes mapfile(int version, int sets, int width, int height) {
  // The fields before the serial numbers take 20 bytes, the header length main gives fromworld for
  // maps. The whole file is 20 + sets + 2 x width x height bytes, so the 3 x 2 map of eight sets
  // has 40.
  bytes b = text("MFF");
  b.push_back(static_cast<unsigned char>(version));
  put16(b, 0);
  b.push_back(static_cast<unsigned char>(sets));
  b.push_back(static_cast<unsigned char>(width));
  b.push_back(static_cast<unsigned char>(height));
  for (int i = 0; i < 4; ++i) put16(b, 0);
  b.insert(b.end(), 3, 0);
  for (int i = 0; i < sets; ++i) b.push_back(static_cast<unsigned char>(i));
  // 7 is odd, so 256 cells in a row hold each byte value once: cell 36 holds 252 and cell 37 wraps
  // to 3.
  for (int i = 0; i < width * height; ++i) b.push_back(static_cast<unsigned char>(i * 7));
  for (int i = 0; i < width * height; ++i) b.push_back(static_cast<unsigned char>(i % 11));
  return b;
}

// count goes into the header and written is how many blocks follow, so the two can disagree:
// tilesetfile(3, 1) promises three blocks and ends after one, at 5 + 495 = 500 bytes.
bytes tilesetfile(int count, int written) {
  bytes b = text("TFF");
  b.push_back(1);
  b.push_back(static_cast<unsigned char>(count));
  for (int k = 0; k < written; ++k) {
    b.push_back(static_cast<unsigned char>(k));
    b.insert(b.end(), 14, static_cast<unsigned char>(k + 1));
    for (int p = 0; p < 480; ++p) b.push_back(static_cast<unsigned char>(k + p));
  }
  return b;
}

// The header is 8 bytes and a colour three. Here too count is what is stated and written what
// follows: (64, 128, 100) makes 308 bytes where 128 colours need 392.
bytes palettefile(int first, int count, int written) {
  bytes b = text("PFF");
  b.push_back(1);
  put16(b, first);
  put16(b, count);
  for (int i = 0; i < 3 * written; ++i) b.push_back(static_cast<unsigned char>(i % 64));
  return b;
}

bytes serialfile(int version, int count, int written) {
  bytes b = text("SFF");
  b.push_back(static_cast<unsigned char>(version));
  put16(b, count);
  for (int i = 0; i < written; ++i) {
    const std::string path = "TILES\\SET" + std::to_string(i) + ".TWV";
    // The entry starts as zeros, which end and pad the path copied in: TILES\SET12.TWV takes 15
    // bytes and leaves 65 zeros.
    bytes entry(80, 0);
    std::copy(path.begin(), path.end(), entry.begin());
    b.insert(b.end(), entry.begin(), entry.end());
  }
  return b;
}

// A font of `count` records of one width, every pixel inked; each record
// says it stores `extra` bytes more than its width x height glyph (fewer
// when negative) and holds that many.
bytes fontfile(int height, int count, int width, int extra = 0) {
  // After 20 header bytes, a record is its width, a two-byte length and that many bytes;
  // fontfile(8, 1, 4, -1) stores 31 for a glyph of 32 pixels. width x height + extra must not fall
  // below zero, because the cast to size_t would make it a huge count.
  bytes b = text("FFF");
  b.push_back(1);
  b.push_back(static_cast<unsigned char>(height));
  b.push_back(0);
  put16(b, count);
  b.push_back(static_cast<unsigned char>(width));
  b.push_back(1);
  b.insert(b.end(), 10, 0);
  for (int k = 0; k < count; ++k) {
    b.push_back(static_cast<unsigned char>(width));
    put16(b, width * height + extra);
    b.insert(b.end(), static_cast<std::size_t>(width * height + extra), 1);
  }
  return b;
}

// An 8-bit BMP, bottom-up unless height is negative, with the 40-byte
// header or the 12-byte older one; `colours` palette entries.
bytes bmpfile(int width, int height, bool old, int colours, int compression = 0) {
  const int rows = height < 0 ? -height : height;
  // BMP rows are padded to a multiple of four bytes: a width of 5 takes 8, 321 takes 324 and 24
  // stays 24.
  const int stride = (width + 3) / 4 * 4;
  const int info = old ? 12 : 40;
  const int entry = old ? 3 : 4;
  // The pixels start after the file header, the info header and the palette: with 256 colours at
  // 14 + 40 + 1024 = 1078, or at 14 + 12 + 768 = 794 with the older header.
  const long offset = 14 + info + static_cast<long>(colours) * entry;
  bytes b = text("BM");
  put32(b, offset + static_cast<long>(stride) * rows);
  put32(b, 0);
  put32(b, offset);
  put32(b, info);
  if (old) {
    put16(b, width);
    put16(b, height);
    put16(b, 1);
    put16(b, 8);
  } else {
    put32(b, width);
    put32(b, height);
    put16(b, 1);
    put16(b, 8);
    put32(b, compression);
    put32(b, static_cast<long>(stride) * rows);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, colours);
    put32(b, 0);
  }
  // Colour i has the components i, 2i and 3i cut to a byte, so colour 100 is 100, 200, 44. The
  // fourth byte, which the older header's entries lack, is 0.
  for (int i = 0; i < colours; ++i)
    for (int c = 0; c < entry; ++c) b.push_back(static_cast<unsigned char>(c < 3 ? i * (c + 1) : 0));
  // Diagonal stripes that stay inside the palette, since x + y is taken modulo colours. With no
  // palette 256 stands in, as a modulo by zero is undefined. Row padding is 0.
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < stride; ++x)
      b.push_back(static_cast<unsigned char>(x < width ? (x + y) % (colours > 0 ? colours : 256) : 0));
  return b;
}

bytes configfile(const char* path, std::size_t size) {
  // The path sits in 80 bytes padded with zeros. The resize then cuts or extends the file: size 40
  // drops the second half of the field, size 200 adds 120 bytes of X.
  bytes b(80, 0);
  for (std::size_t i = 0; path[i] && i < b.size(); ++i) b[i] = static_cast<unsigned char>(path[i]);
  b.resize(size, 'X');
  return b;
}

// Conflict files of a map and of a tile set, one of each kind of unit.
void conflict_files() {
  conflict_file map;
  map.file = "WORLD.MWV";
  map.kind = document_kind::map;
  merge_conflict cell;
  cell.unit = "cell 10, 3";
  cell.base = "tile set 0 block 2";
  cell.ours = "tile set 0 block 7";
  cell.theirs = "tile set 1 block 9";
  cell.x = 10;
  cell.y = 3;
  cell.theirs_value = {1, 9};
  merge_conflict neighbour;
  neighbour.unit = "neighbour above";
  neighbour.field = "topborder";
  neighbour.base = "0";
  neighbour.ours = "1";
  neighbour.theirs = "2";
  neighbour.theirs_value = {2};
  map.conflicts = {cell, neighbour};
  const std::string maptext = conflicts_text(map);
  put("conflicts", "map", bytes(maptext.begin(), maptext.end()));
  put("conflicts", "short", bytes(maptext.begin(), maptext.begin() + maptext.size() / 2));
  conflict_file set;
  set.file = "WORLD.MWV";
  set.kind = document_kind::tileset;
  merge_conflict pixel;
  pixel.unit = "block 4 pixel 3, 7";
  pixel.field = "pixel";
  pixel.block = 4;
  pixel.x = 3;
  pixel.y = 7;
  pixel.base = "colour 1";
  pixel.ours = "colour 2";
  pixel.theirs = "colour 3";
  pixel.theirs_value = {3};
  merge_conflict jump;
  jump.unit = "block 4 jumpx";
  jump.field = "jumpx";
  jump.block = 4;
  jump.base = "0";
  jump.ours = "1";
  jump.theirs = "5";
  jump.theirs_value = {5};
  set.conflicts = {pixel, jump};
  const std::string settext = conflicts_text(set);
  put("conflicts", "tileset", bytes(settext.begin(), settext.end()));
  put("conflicts", "empty", {});
}

// The terrain set's sheet as sheet writes it (indexed) and in colours,
// and cut short.
void sheets(const fs::path& world) {
  dos::mount(world.string());
  pc::scripted_machine quiet;
  pc::use_machine(&quiet);
  tileweave set;
  const int loaded = set.load("TILES/TERRAIN.TWV").code;
  // The machine is a local, so it is taken out of use before the function ends and the pointer
  // goes stale.
  pc::use_machine(nullptr);
  if (loaded != NO_ERROR) {
    std::fprintf(stderr, "make_seeds: the sample world has no TILES/TERRAIN.TWV\n");
    std::exit(EXIT_FAILURE);
  }
  const indexed_picture sheet = tileset_sheet(set, registers_of(nullptr), 10);
  const std::string png =
      pc::encode_png_indexed(sheet.width, sheet.height, sheet.pixels.data(), sheet.colours.rgb);
  put("sheet", "indexed", bytes(png.begin(), png.end()));
  put("sheet", "short", bytes(png.begin(), png.begin() + png.size() / 2));
  put("sheet", "empty", {});
  std::vector<std::uint32_t> argb(sheet.pixels.size());
  // Looks up each pixel's register in the sheet's colours, three bytes apiece, and packs it as
  // opaque ARGB: 255, 0, 128 becomes FFFF0080.
  for (std::size_t k = 0; k < argb.size(); ++k) {
    const std::uint8_t* c = sheet.colours.rgb + 3 * sheet.pixels[k];
    argb[k] =
        0xff000000u | static_cast<std::uint32_t>(c[0]) << 16 | static_cast<std::uint32_t>(c[1]) << 8 | c[2];
  }
  fs::create_directories(out / "sheet");
  if (!pc::write_png_argb((out / "sheet" / "colours").string(), sheet.width, sheet.height, argb.data())) {
    std::fprintf(stderr, "make_seeds: cannot write the sheet in colours\n");
    std::exit(EXIT_FAILURE);
  }
}

}  // namespace

// Makes the sample world in a temporary folder, takes seeds from its files, adds the built edge
// cases and removes the world. Whatever reads the world, sheets and the last fromworld included,
// has to run before remove_all.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds <folder>\n");
    return EXIT_FAILURE;
  }
  out = argv[1];
  const fs::path world = fs::temp_directory_path() / ("mapweave-seeds-" + std::to_string(::getpid()));
  pc::scripted_machine quiet;
  quiet.type("    ");
  pc::use_machine(&quiet);
  const std::string error = mkworld::make_world(world.string());
  pc::use_machine(nullptr);
  if (!error.empty()) {
    std::fprintf(stderr, "make_seeds: the sample world: %s\n", error.c_str());
    return EXIT_FAILURE;
  }

  fromworld("map", world / "MAPS" / "ISLAND.MWV", 20);
  fromworld("map", world / "MAPS" / "ISLET.MWV", 20);
  put("map", "empty", {});
  put("map", "smallest", mapfile(1, 1, 1, 1));
  put("map", "nocells", mapfile(1, 1, 0, 0));
  put("map", "eightsets", mapfile(1, 8, 3, 2));
  put("map", "ninesets", mapfile(1, 9, 3, 2));
  put("map", "nosets", mapfile(1, 0, 3, 2));
  put("map", "version2", mapfile(2, 1, 3, 2));
  put("map", "wide", mapfile(1, 2, 255, 1));
  put("map", "tall", mapfile(1, 2, 1, 255));
  // Cut inside the second run of cells: past the header and two serial numbers, 300 bytes hold all
  // 256 block indices and 44 of the 256 tile set indices.
  put("map", "short", cut(mapfile(1, 2, 16, 16), 20 + 2 + 300));

  fromworld("tileset", world / "TILES" / "TERRAIN.TWV", 5);
  fromworld("tileset", world / "TILES" / "VILLAGE.TWV", 5);
  put("tileset", "empty", {});
  put("tileset", "noblocks", tilesetfile(0, 0));
  put("tileset", "one", tilesetfile(1, 1));
  put("tileset", "oneofthree", tilesetfile(3, 1));
  put("tileset", "hundredone", tilesetfile(101, 101));

  fromworld("palette", world / "PALETTE" / "DAYLIGHT.HWV", 8);
  put("palette", "empty", {});
  put("palette", "all", palettefile(0, 256, 256));
  put("palette", "last", palettefile(255, 1, 1));
  put("palette", "pastend", palettefile(255, 2, 2));
  put("palette", "none", palettefile(10, 0, 0));
  put("palette", "negative", palettefile(-1, 4, 4));
  put("palette", "short", palettefile(64, 128, 100));

  fromworld("serial", world / "TWV.TBL", 6);
  fromworld("serial", world / "HWV.TBL", 6);
  fromworld("serial", world / "MWV.TBL", 6);
  put("serial", "empty", {});
  put("serial", "none", serialfile(2, 0, 0));
  put("serial", "full", serialfile(2, 40, 40));
  put("serial", "overfull", serialfile(2, 41, 41));
  put("serial", "negative", serialfile(2, -1, 0));
  put("serial", "version1", serialfile(1, 2, 2));

  fromworld("font", world / "basefont.fff", 20);
  put("font", "empty", {});
  put("font", "noglyphs", fontfile(8, 0, 0));
  put("font", "one", fontfile(8, 1, 4));
  put("font", "all", fontfile(5, 96, 3));
  put("font", "wide", fontfile(12, 96, 100));
  put("font", "zeroheight", fontfile(0, 96, 3));
  put("font", "padded", fontfile(8, 2, 4, 5));
  put("font", "shortglyph", fontfile(8, 1, 4, -1));

  fromworld("bmp", world / "basefont.bmp", 54);
  put("bmp", "empty", {});
  put("bmp", "block", bmpfile(24, 20, false, 256));
  put("bmp", "oldblock", bmpfile(24, 20, true, 256));
  put("bmp", "topdown", bmpfile(24, -20, false, 16));
  put("bmp", "pixel", bmpfile(1, 1, false, 2));
  put("bmp", "screen", bmpfile(320, 200, false, 256));
  put("bmp", "wider", bmpfile(321, 1, false, 4));
  put("bmp", "nocolours", bmpfile(5, 3, false, 0));
  put("bmp", "rle", bmpfile(4, 4, false, 4, 1));

  sheets(world);

  fromworld("config", world / "CONFIG.MED", 0);
  conflict_files();
  put("config", "empty", {});
  // No zero among the 80 bytes, so nothing ends the path inside its field.
  put("config", "unterminated", bytes(80, 'A'));
  put("config", "short", configfile("MAPS\\ISLAND.MWV", 40));
  put("config", "long", configfile("MAPS\\ISLET.MWV", 200));

  std::error_code ignored;
  // The overload with an error code does not throw for a folder that cannot be removed, so the run
  // still ends in success.
  fs::remove_all(world, ignored);
  return EXIT_SUCCESS;
}
