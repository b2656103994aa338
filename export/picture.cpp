/*
 * Draws blocks as colour indices into one row-major grid and carries the 256 colours beside them.
 * A whole map and a tile set sheet both become a list of pointers to block pixels that the grid
 * routine copies out, so the sets' blocks must stay alive until it returns.
 */
#include "export/picture.h"

#include "platform/machine.h"

// The top two bits are repeated at the bottom to fill the 8-bit range: 32 gives 128 | 2 = 130.
// Higher bits are dropped first, so 64 counts as 0.
std::uint8_t widen_component(int six_bits) {
  const int v = six_bits & 63;
  return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

rgb_registers registers_of(const hueweave* palette) {
  rgb_registers colours;
  const std::uint8_t* bios = pc::default_vga_palette();
  for (int k = 0; k < 3 * PALETTE_REGISTERS; ++k) colours.rgb[k] = widen_component(bios[k]);
  if (!palette || !palette->getcolors()) return colours;
  const int first = palette->getfirst_color();
  const int count = palette->getnum_of_colors();
  // A run that does not fit leaves the BIOS colours as they are rather than writing past the
  // array.
  if (!palette_run_fits(first, count)) return colours;
  for (int k = 0; k < count; ++k) {
    const rgbcolor& c = palette->getcolors()[k];
    std::uint8_t* entry = colours.rgb + 3 * (first + k);
    entry[0] = widen_component(c.red);
    entry[1] = widen_component(c.green);
    entry[2] = widen_component(c.blue);
  }
  return colours;
}

indexed_picture block_grid(const std::vector<block_pixels>& blocks, int columns, const rgb_registers& colours,
                           int scale) {
  indexed_picture picture;
  picture.colours = colours;
  const int count = static_cast<int>(blocks.size());
  if (count == 0 || columns < 1 || scale < 1) return picture;
  if (columns > count) columns = count;
  // Rounded up: 23 blocks in 10 columns take 3 rows, the last 7 cells being filled with index 0.
  const int rows = (count + columns - 1) / columns;
  picture.width = columns * TWVBLOCKWIDTH * scale;
  picture.height = rows * TWVBLOCKHEIGHT * scale;
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    const int row = y / scale / TWVBLOCKHEIGHT;
    const int by = y / scale % TWVBLOCKHEIGHT;
    std::uint8_t* out = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
    for (int x = 0; x < picture.width; ++x) {
      // Dividing by scale comes first: at scale 2, x = 50 is unscaled pixel 25, so block column 1,
      // pixel column 1.
      const int n = row * columns + x / scale / TWVBLOCKWIDTH;
      out[x] = n < count ? blocks[n][by * TWVBLOCKWIDTH + x / scale % TWVBLOCKWIDTH] : 0;
    }
  }
  return picture;
}

block_pixels cell_picture(const mapweave& map, int cell) {
  const tileweave* set = map.tileweave_of(cell);
  const int block = map.getblock_data(cell);
  if (!set || !set->hasblock(block)) return missingblockpicture();
  return set->getblocks()[block].bitmap;
}

indexed_picture render_map(const mapweave& map, const rgb_registers& colours, int scale) {
  std::vector<block_pixels> cells(static_cast<std::size_t>(map.getcellcount()));
  // Cells are stored row by row, so the grid must be as wide as the map.
  for (int cell = 0; cell < map.getcellcount(); ++cell) cells[cell] = cell_picture(map, cell);
  return block_grid(cells, map.getwidth(), colours, scale);
}

indexed_picture tileset_sheet(const tileweave& set, const rgb_registers& colours, int columns) {
  std::vector<block_pixels> blocks;
  for (int n = 0; n < set.getnumofblocks() && set.hasblock(n); ++n)
    blocks.push_back(set.getblocks()[n].bitmap);
  return block_grid(blocks, columns, colours);
}
