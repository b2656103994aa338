// Pictures of the world, made in memory without the screen: a whole map,
// the blocks of a tile set in a grid. A pixel is a colour register, as on
// the editor's screen, and a picture carries the colours the editor would
// have up in the registers, each 6-bit component v widened to 8 bits as
// (v << 2) | (v >> 4), so 63 is 255 and 0 is 0. Written as an indexed
// PNG, a paint program in indexed mode edits the registers themselves.
#ifndef EXPORT_PICTURE_H
#define EXPORT_PICTURE_H

#include <cstdint>
#include <vector>

#include "model/map/mwv.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"

// The longest side of a picture the commands make: what readers of PNG
// files commonly take.
constexpr int MAX_PICTURE_SIDE = 16384;

// The 256 colour registers, 8 bits a component.
struct rgb_registers {
  std::uint8_t rgb[3 * PALETTE_REGISTERS] = {};
};

struct indexed_picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // a register a pixel, top row first
  rgb_registers colours;             // what each register shows
};

std::uint8_t widen_component(int six_bits);

// The video BIOS's colours with the palette's run over them, as the
// editor's screen has them once the palette is up; the BIOS's alone for
// no palette.
rgb_registers registers_of(const hueweave* palette);

// 24 x 20 colour indices a picture, as a block holds them.
using block_pixels = const unsigned char*;

// Pictures in a grid of columns (block 0 top left, row by row), each pixel
// scale x scale; the cells after the last picture are register 0. It is
// drawn a row of the grid (a band) at a time, so that the largest map's
// picture, 6120 x 5100 pixels and more when scaled, is never held whole.
struct block_layout {
  std::vector<block_pixels> blocks;
  int columns = 0;  // 1 to the number of blocks
  int scale = 1;
  rgb_registers colours;

  int width() const { return columns * TWVBLOCKWIDTH * scale; }
  int height() const;
  int band_rows() const { return TWVBLOCKHEIGHT * scale; }
  // Band n's rows, width() pixels each; safe to call from several threads.
  void draw_band(int band, std::uint8_t* pixels) const;
};

// An empty layout (no width) for no blocks, no columns or no scale.
block_layout grid_of(std::vector<block_pixels> blocks, int columns, const rgb_registers& colours,
                     int scale = 1);

// The whole picture of a layout.
indexed_picture drawn(const block_layout& layout);

indexed_picture block_grid(const std::vector<block_pixels>& blocks, int columns, const rgb_registers& colours,
                           int scale = 1);

// The picture of one cell: its block, or the missing-block pattern when
// the cell refers to nothing (a tile set index the map does not have, or
// a block its set does not have).
block_pixels cell_picture(const mapweave& map, int cell);

// The whole map, 24 x 20 pixels a cell, times scale.
block_layout map_layout(const mapweave& map, const rgb_registers& colours, int scale);
indexed_picture render_map(const mapweave& map, const rgb_registers& colours, int scale);

// The set's blocks, in order, columns to a row.
indexed_picture tileset_sheet(const tileweave& set, const rgb_registers& colours, int columns);

#endif
