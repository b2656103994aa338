// Pictures of the world in true colour, made in memory without the screen:
// a whole map, the blocks of a tile set in a grid. Colours are the
// registers the editor would have up, each 6-bit component v widened to
// 8 bits as (v << 2) | (v >> 4), so 63 is 255 and 0 is 0.
#ifndef EXPORT_PICTURE_H
#define EXPORT_PICTURE_H

#include <cstdint>
#include <vector>

#include "map/mwv.h"
#include "palette/hwv.h"
#include "tileset/twv.h"

// The longest side of a picture the commands make: what readers of PNG
// files commonly take.
constexpr int MAX_PICTURE_SIDE = 16384;

struct rgb_picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // r, g, b a pixel, top row first
};

// The 256 colour registers, 8 bits a component.
struct rgb_registers {
  std::uint8_t rgb[3 * PALETTE_REGISTERS] = {};
};

std::uint8_t widen_component(int six_bits);

// The video BIOS's colours with the palette's run over them, as the
// editor's screen has them once the palette is up; the BIOS's alone for
// no palette.
rgb_registers registers_of(const hueweave* palette);

// 24 x 20 colour indices a picture, as a block holds them.
using block_pixels = const unsigned char*;

// The pictures in a grid of columns (block 0 top left, row by row), each
// pixel scale x scale; the cells after the last picture take register
// 0's colour.
rgb_picture block_grid(const std::vector<block_pixels>& blocks, int columns, const rgb_registers& colours,
                       int scale = 1);

// The picture of one cell: its block, or the missing-block pattern when
// the cell refers to nothing (a tile set index the map does not have, or
// a block its set does not have).
block_pixels cell_picture(const mapweave& map, int cell);

// The whole map, 24 x 20 pixels a cell, times scale.
rgb_picture render_map(const mapweave& map, const rgb_registers& colours, int scale);

// The set's blocks, in order, columns to a row.
rgb_picture tileset_sheet(const tileweave& set, const rgb_registers& colours, int columns);

#endif
