// A tile set's block pictures read back from a sheet of them, laid out as
// tileset_sheet lays them out: tiles of 24 x 20 pixels, block 0 top left
// and on row by row. A picture of registers (an indexed PNG, an 8-bit
// BMP) gives its pixel values as they are; a picture of colours has each
// colour matched exactly to a register, with the palette up as the
// editor shows it (registers_of).
#ifndef EXPORT_SHEETIMPORT_H
#define EXPORT_SHEETIMPORT_H

#include <cstdint>
#include <string>

#include "model/export/picture.h"
#include "model/tileset/twv.h"

// The tiles of a sheet: columns to a row, rows of them.
struct sheet_area {
  int columns = 0;
  int rows = 0;
};

// The area of a picture width x height pixels: as many columns as it is
// wide, or columns_asked (when not 0) from its left edge, the part to
// their right not read. "" or why the picture is no sheet.
std::string sheet_area_of(int width, int height, int columns_asked, sheet_area& area);

// The sheet's pixels as registers, from samples of a picture width pixels
// wide: one register a pixel (bytes 1), or r, g, b, a (bytes 4). When two
// registers show a colour, one the palette sets wins over one it leaves
// at the VGA colour, and then the lower. "" or why not, naming the first
// pixel (rows from the top, each from the left) that is no register's
// colour or not opaque; palette_name says whose colours those are.
std::string sheet_registers(const std::uint8_t* samples, int bytes, int width, const sheet_area& area,
                            const hueweave* palette, const std::string& palette_name, indexed_picture& sheet);

// An indexed sheet's pixel values are the registers while its own
// palette shows, for every index the pixels use, that register's colour,
// as `sheet` writes it. A program that re-ordered or re-made the palette
// (ImageMagick does when it rewrites a picture) changed the values, not
// what the painter saw: then the pixels become r, g, b, a through the
// picture's palette (black past its end), to be matched by colour as an
// RGB sheet's are. The first index whose colour differs, or -1 when none
// does and the values stand.
int colours_of_a_remade_palette(std::vector<std::uint8_t>& samples, const std::uint8_t* plte, int plte_size,
                                const rgb_registers& registers);

struct sheet_outcome {
  int before = 0;   // blocks the set had
  int tiles = 0;    // blocks the sheet gave
  int changed = 0;  // of the blocks the set had, those the sheet redrew
};

// The sheet's tiles become the pictures of blocks 0, 1, ...; the
// attributes and reserved bytes stay. Tiles past the set's last block
// make it grow, with empty attributes, up to the last that shows more
// than register 0's colour (the padding of a sheet's last row is no
// tile); blocks past the sheet's tiles stay as they are. "" or why not,
// the set then as it was.
std::string import_sheet(const indexed_picture& sheet, tileweave& set, sheet_outcome& outcome);

#endif
