/*
 * Builds each picture whole and only then paints frames over its pixels. The map and tile set
 * builders ask frame_register for a register once the pixels are final and before the first frame,
 * because that choice depends on which registers the pixels use. The palette builder shows every
 * register, so it picks a frame register for each swatch with farthest_register instead. The
 * caller's colours are copied into the picture, so recolouring a register for the frames changes
 * that picture alone.
 */
#include "model/export/diffpicture.h"

#include <algorithm>

namespace {

// Overwrites the outer FRAME_WIDTH pixels of the rectangle, so a 24 x 20 cell keeps 20 x 16 pixels
// of its own picture. Nothing is clipped: the rectangle must lie wholly inside the picture.
void frame(indexed_picture& picture, int left, int top, int width, int height, int reg) {
  const auto colour = static_cast<std::uint8_t>(reg);
  auto at = [&](int x, int y) -> std::uint8_t& {
    return picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
  };
  // k = 0 is the outermost ring and k = 1 the one inside it; the corners are written twice with
  // the same value.
  for (int k = 0; k < FRAME_WIDTH; ++k) {
    for (int x = left; x < left + width; ++x) at(x, top + k) = at(x, top + height - 1 - k) = colour;
    for (int y = top; y < top + height; ++y) at(left + k, y) = at(left + width - 1 - k, y) = colour;
  }
}

// Draws a map into a larger picture at (left, 0), a band of the layout
// at a time, so that neither map's picture is held whole beside it.
void paste_map(indexed_picture& into, const mapweave& map, const rgb_registers& colours, int left) {
  const block_layout layout = map_layout(map, colours, 1);
  const int width = layout.width();
  // An empty map gives a layout without width, and there is nothing to paste.
  if (width == 0) return;
  std::vector<std::uint8_t> band(static_cast<std::size_t>(width) * layout.band_rows());
  // The layout's height is a whole number of bands: three rows of cells at scale 1 are 60 pixels,
  // so n runs over 0, 1 and 2.
  for (int n = 0; n * layout.band_rows() < layout.height(); ++n) {
    layout.draw_band(n, band.data());
    // Rows are copied one by one because the target picture's rows are longer than the band's.
    for (int row = 0; row < layout.band_rows(); ++row)
      std::copy_n(band.begin() + static_cast<std::ptrdiff_t>(row) * width, width,
                  into.pixels.begin() +
                      static_cast<std::ptrdiff_t>(n * layout.band_rows() + row) * into.width + left);
  }
}

// The squared distance is enough, as results are only compared. It is at most 3 * 255 * 255 =
// 195075.
long distance(const std::uint8_t* a, const std::uint8_t* b) {
  long sum = 0;
  for (int k = 0; k < 3; ++k) sum += (a[k] - b[k]) * (a[k] - b[k]);
  return sum;
}

// The strict comparison keeps the lowest register when several are equally far.
int farthest_register(const rgb_registers& colours, int from) {
  int best = 0;
  for (int reg = 1; reg < PALETTE_REGISTERS; ++reg)
    if (distance(colours.rgb + 3 * reg, colours.rgb + 3 * from) >
        distance(colours.rgb + 3 * best, colours.rgb + 3 * from))
      best = reg;
  return best;
}

}  // namespace

// Has a side effect on the picture: when pixels use registers 0, 1 and 3, register 2 is returned
// and its colour is overwritten.
int frame_register(indexed_picture& picture) {
  bool used[PALETTE_REGISTERS] = {};
  for (const std::uint8_t p : picture.pixels) used[p] = true;
  for (int reg = 0; reg < PALETTE_REGISTERS; ++reg) {
    if (used[reg]) continue;
    std::copy(FRAME_RGB, FRAME_RGB + 3, picture.colours.rgb + 3 * reg);
    return reg;
  }
  // With all registers in use, changing a colour would repaint pixels of the picture, so an
  // existing colour is taken as it is; the lowest register wins a tie.
  int nearest = 0;
  for (int reg = 1; reg < PALETTE_REGISTERS; ++reg)
    if (distance(picture.colours.rgb + 3 * reg, FRAME_RGB) <
        distance(picture.colours.rgb + 3 * nearest, FRAME_RGB))
      nearest = reg;
  return nearest;
}

indexed_picture map_changes_picture(const mapweave& was, const mapweave& now, const differences& changes,
                                    const rgb_registers& colours) {
  indexed_picture picture;
  picture.colours = colours;
  // An old map 10 cells wide puts the new one at x = 10 * 24 + 8 = 248.
  const int right = was.getwidth() * TWVBLOCKWIDTH + CHANGES_GAP;
  picture.width = right + now.getwidth() * TWVBLOCKWIDTH;
  picture.height = std::max(was.getheight(), now.getheight()) * TWVBLOCKHEIGHT;
  // Register 0 fills the gap and the space below the shorter map. Those pixels count as use, so
  // frame_register does not recolour it.
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
  paste_map(picture, was, colours, 0);
  paste_map(picture, now, colours, right);
  const int reg = frame_register(picture);
  for (const cell_rectangle& r : changes.cells)
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x)
        frame(picture, right + x * TWVBLOCKWIDTH, y * TWVBLOCKHEIGHT, TWVBLOCKWIDTH, TWVBLOCKHEIGHT, reg);
  // The cells a resize added are changed cells too.
  for (int y = 0; y < now.getheight(); ++y)
    for (int x = 0; x < now.getwidth(); ++x)
      if (x >= was.getwidth() || y >= was.getheight())
        frame(picture, right + x * TWVBLOCKWIDTH, y * TWVBLOCKHEIGHT, TWVBLOCKWIDTH, TWVBLOCKHEIGHT, reg);
  return picture;
}

indexed_picture tileset_changes_picture(const tileweave& now, const differences& changes,
                                        const rgb_registers& colours, int columns) {
  indexed_picture picture = tileset_sheet(now, colours, columns);
  // Leaving here for an empty sheet also keeps the divisions by shown below from dividing by zero.
  if (picture.width == 0) return picture;
  // The same limit grid_of puts on the columns, so that frames land on the right blocks: 5 blocks
  // with 16 columns asked stand 5 to a row.
  const int shown = std::min(columns, now.getnumofblocks());
  const int reg = frame_register(picture);
  for (const changed_block& b : changes.blocks) {
    if (b.removed || !now.hasblock(b.block)) continue;
    // With 16 blocks to a row, block 18 is column 2 of row 1, so its frame starts at (48, 20).
    frame(picture, b.block % shown * TWVBLOCKWIDTH, b.block / shown * TWVBLOCKHEIGHT, TWVBLOCKWIDTH,
          TWVBLOCKHEIGHT, reg);
  }
  return picture;
}

indexed_picture palette_changes_picture(const hueweave& now, const differences& changes) {
  indexed_picture picture;
  picture.colours = registers_of(&now);
  picture.width = SWATCH_COLUMNS * SWATCH_SIDE;
  picture.height = PALETTE_REGISTERS / SWATCH_COLUMNS * SWATCH_SIDE;
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  // A pixel's register follows from its position: (35, 20) is in swatch row 1, column 2, so it
  // gets 1 * 16 + 2 = 18.
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
          static_cast<std::uint8_t>(y / SWATCH_SIDE * SWATCH_COLUMNS + x / SWATCH_SIDE);
  for (const int reg : changes.registers)
    frame(picture, reg % SWATCH_COLUMNS * SWATCH_SIDE, reg / SWATCH_COLUMNS * SWATCH_SIDE, SWATCH_SIDE,
          SWATCH_SIDE, farthest_register(picture.colours, reg));
  return picture;
}
