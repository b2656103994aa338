/*
 * Draws maps and tile sets through one path: a list of pointers to block pixels goes through
 * grid_of into a block_layout, and drawn has draw_band fill the picture band by band. Maps and
 * sheets differ only in how they collect the pointers. A layout does not copy block pixels, so the
 * tile sets behind it must stay alive and in place until its last band is drawn.
 */
#include "model/export/picture.h"

#include <algorithm>
#include <utility>

#include "platform/machine.h"

std::uint8_t widen_component(int six_bits) {
  // Only the low six bits count. 32 becomes 128 | 2 = 130.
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
  // A run that does not fit is ignored whole, not cut short, and the BIOS's colours stand alone.
  if (!palette_run_fits(first, count)) return colours;
  for (int k = 0; k < count; ++k) {
    const rgbcolor& c = palette->getcolors()[k];
    // Three bytes a register: with first = 16, k = 2 writes register 18, at byte 54.
    std::uint8_t* entry = colours.rgb + 3 * (first + k);
    entry[0] = widen_component(c.red);
    entry[1] = widen_component(c.green);
    entry[2] = widen_component(c.blue);
  }
  return colours;
}

int block_layout::height() const {
  if (columns < 1) return 0;
  const int count = static_cast<int>(blocks.size());
  // Rounds up to whole rows: 10 blocks in 4 columns take 3 rows, 60 pixels at scale 1.
  return (count + columns - 1) / columns * TWVBLOCKHEIGHT * scale;
}

// The buffer must hold width() * band_rows() bytes, and all of them are written, even in a last
// band that is not full.
void block_layout::draw_band(int band, std::uint8_t* pixels) const {
  const int count = static_cast<int>(blocks.size());
  const int w = width();
  for (int by = 0; by < TWVBLOCKHEIGHT; ++by) {
    std::uint8_t* row = pixels + static_cast<std::size_t>(by) * scale * w;
    for (int column = 0; column < columns; ++column) {
      const int n = band * columns + column;
      std::uint8_t* out = row + column * TWVBLOCKWIDTH * scale;
      // Cells past the last block are cleared explicitly, as a caller such as paste_map reuses its
      // buffer and it still holds the band before.
      if (n >= count) {
        std::fill(out, out + TWVBLOCKWIDTH * scale, 0);
        continue;
      }
      const unsigned char* in = blocks[n] + by * TWVBLOCKWIDTH;
      if (scale == 1) {
        std::copy(in, in + TWVBLOCKWIDTH, out);
        continue;
      }
      for (int x = 0; x < TWVBLOCKWIDTH; ++x) std::fill(out + x * scale, out + (x + 1) * scale, in[x]);
    }
    // A scaled row is the same scale times over.
    for (int copy = 1; copy < scale; ++copy)
      std::copy(row, row + w, row + static_cast<std::size_t>(copy) * w);
  }
}

block_layout grid_of(std::vector<block_pixels> blocks, int columns, const rgb_registers& colours, int scale) {
  block_layout layout;
  layout.colours = colours;
  if (blocks.empty() || columns < 1 || scale < 1) return layout;
  // Fewer blocks than columns make a narrower picture, not a padded one: 3 blocks with 16 columns
  // asked are 72 pixels wide at scale 1.
  layout.columns = std::min(columns, static_cast<int>(blocks.size()));
  layout.scale = scale;
  layout.blocks = std::move(blocks);
  return layout;
}

indexed_picture drawn(const block_layout& layout) {
  indexed_picture picture;
  picture.colours = layout.colours;
  picture.width = layout.width();
  picture.height = layout.height();
  if (picture.width == 0 || picture.height == 0) return picture;
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  // Divides evenly, since height() counts whole rows of blocks.
  const int bands = picture.height / layout.band_rows();
  const std::size_t band_bytes = static_cast<std::size_t>(picture.width) * layout.band_rows();
  for (int band = 0; band < bands; ++band) layout.draw_band(band, picture.pixels.data() + band * band_bytes);
  return picture;
}

indexed_picture block_grid(const std::vector<block_pixels>& blocks, int columns, const rgb_registers& colours,
                           int scale) {
  return drawn(grid_of(blocks, columns, colours, scale));
}

block_pixels cell_picture(const mapweave& map, int cell) {
  const tileweave* set = map.tileweave_of(cell);
  const int block = map.getblock_data(cell);
  // The Tiled export recognises such a cell by comparing the returned pointer with
  // missingblockpicture(), so this must be that very pointer and not a copy of the pattern.
  if (!set || !set->hasblock(block)) return missingblockpicture();
  return set->getblocks()[block].bitmap;
}

block_layout map_layout(const mapweave& map, const rgb_registers& colours, int scale) {
  std::vector<block_pixels> cells(static_cast<std::size_t>(map.getcellcount()));
  for (int cell = 0; cell < map.getcellcount(); ++cell) cells[cell] = cell_picture(map, cell);
  return grid_of(std::move(cells), map.getwidth(), colours, scale);
}

indexed_picture render_map(const mapweave& map, const rgb_registers& colours, int scale) {
  return drawn(map_layout(map, colours, scale));
}

indexed_picture tileset_sheet(const tileweave& set, const rgb_registers& colours, int columns) {
  std::vector<block_pixels> blocks;
  // Stops at the first number the set does not have, so block n is always grid cell n.
  for (int n = 0; n < set.getnumofblocks() && set.hasblock(n); ++n)
    blocks.push_back(set.getblocks()[n].bitmap);
  return block_grid(blocks, columns, colours);
}
