// Files put together by hand, byte by byte, independently of the
// documents' own writers: tile sets, palettes, maps and the
// configuration, and the samples that fill them.
#ifndef TESTS_SUPPORT_FILES_H
#define TESTS_SUPPORT_FILES_H

#include <string>
#include <vector>

#include "model/map/mwv.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"

namespace testing_support {

using bytes = std::vector<unsigned char>;

// Appends value as two bytes, low byte first.
void put16(bytes& out, int value);

// --- Tile sets

// A block whose every field, and every byte of its picture, depends on i.
tileweaveblock sampleblock(int i);
// A block as the file lays it out: 495 bytes, 16-bit fields low byte first.
bytes encode(const tileweaveblock& b);
// What the set holds, block by block, in file layout.
bytes blockbytes(const tileweave& set);
// A tile set file: the header as given, then sample blocks 0..written-1.
bytes twvfile(const char* sig, int version, int count, int written);

// --- Palettes

// A palette file: header fields as given, then `colors` bytes.
bytes palettefile(const char* sig, int version, int first, int count, const bytes& colors);
// n registers' worth of distinct intensities, 0..63.
bytes colorbytes(int n, int seed);
// The palette's colours, three bytes each, as the file lays them out.
bytes colorsof(const hueweave& palette);

// --- Maps

struct fileheader {
  const char* sig = "MFF";
  int version = 1;
  int palette = 0;
  int count = 1;
  int width = 16;
  int height = 16;
  int neighbours[4] = {0, 0, 0, 0};
  unsigned char reserved[3] = {0, 0, 0};
};

// A map file: the header, then the tile set serial numbers, the block
// indices and the tile set indices, as given.
bytes mapfile(const fileheader& h, const bytes& serials, const bytes& blocks, const bytes& sets);
// count bytes that differ from their neighbours, starting from seed.
bytes pattern(int count, int seed);
// A map's block indices and tile set indices, cell by cell.
bytes blocksof(mapweave& m);
bytes setsof(mapweave& m);
// Puts blocks and sets, as many as they hold, into the map's cells.
void setcells(mapweave& m, const bytes& blocks, const bytes& sets);
// A 16 x 16 map with two tile sets and every field set to something of
// its own; its cells are pattern(256, 3) and pattern(256, 1).
void makesample(mapweave& m);

// --- The configuration

// The 80 bytes of a configuration file naming path, followed by `tail`
// after the terminator (bytes that carry no meaning).
bytes configbytes(const std::string& path, unsigned char tail = 0);

}  // namespace testing_support

#endif
