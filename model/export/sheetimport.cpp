/*
 * Reads a tile set back from a picture in steps: sheet_area_of checks the size and gives the grid,
 * sheet_registers turns samples into registers, and import_sheet copies the tiles into the set.
 * For an indexed picture, colours_of_a_remade_palette comes before sheet_registers, as it may
 * replace one-byte samples with four-byte ones. The steps that can refuse a sheet return the
 * reason as text, "" meaning success, and fill their output argument only after their checks have
 * passed.
 */
#include "model/export/sheetimport.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

namespace {

constexpr int MAX_TILES = TWVMAXBLOCKS - 1;

// Packs a colour as 0xRRGGBB, so 255, 0, 255 is 0xFF00FF. Alpha has no part in it.
std::uint32_t colour_key(const std::uint8_t* rgb) {
  return static_cast<std::uint32_t>(rgb[0]) << 16 | static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
}

// Colour to register, in the order of preference: the palette's run
// first, as the blocks are drawn in the palette's colours, then the
// registers it leaves at the VGA colours; the lower first in each.
std::map<std::uint32_t, std::uint8_t> register_of_colour(const rgb_registers& colours,
                                                         const hueweave* palette) {
  // emplace leaves a colour already present alone, so the order of insertion is the order of
  // preference. If registers 15 and 20 show the same colour and the palette's run is 16 to 31, the
  // colour maps to 20.
  std::map<std::uint32_t, std::uint8_t> registers;
  // Without a usable palette the run stays empty and the first loop adds nothing. The condition
  // matches the one registers_of uses to lay the palette over the VGA colours.
  int first = 0;
  int count = 0;
  if (palette && palette->getcolors() &&
      palette_run_fits(palette->getfirst_color(), palette->getnum_of_colors())) {
    first = palette->getfirst_color();
    count = palette->getnum_of_colors();
  }
  for (int k = first; k < first + count; ++k)
    registers.emplace(colour_key(colours.rgb + 3 * k), static_cast<std::uint8_t>(k));
  for (int k = 0; k < PALETTE_REGISTERS; ++k)
    registers.emplace(colour_key(colours.rgb + 3 * k), static_cast<std::uint8_t>(k));
  return registers;
}

std::string pixel_named(int x, int y) {
  return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

std::string colour_named(const std::uint8_t* rgb) {
  // Room for "#", six digits and the closing zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text;
}

// Whether tile n shows register 0's colour alone, as the cells after a
// sheet's last block do.
bool blank_tile(const indexed_picture& sheet, int n) {
  const int columns = sheet.width / TWVBLOCKWIDTH;
  const int left = n % columns * TWVBLOCKWIDTH;
  const int top = n / columns * TWVBLOCKHEIGHT;
  for (int y = top; y < top + TWVBLOCKHEIGHT; ++y)
    for (int x = left; x < left + TWVBLOCKWIDTH; ++x) {
      const int r = sheet.pixels[static_cast<std::size_t>(y) * sheet.width + x];
      // Colours are compared, not register numbers: a pixel in another register that shows the
      // same colour as register 0 is blank too.
      if (std::memcmp(sheet.colours.rgb + 3 * r, sheet.colours.rgb, 3) != 0) return false;
    }
  return true;
}

void copy_tile(const indexed_picture& sheet, int n, std::uint8_t* bitmap) {
  const int columns = sheet.width / TWVBLOCKWIDTH;
  // On a sheet 10 tiles wide, tile 13 is row 1, column 3, and starts at pixel 1 * 20 * 240 + 72 =
  // 4872.
  const std::uint8_t* from = sheet.pixels.data() +
                             static_cast<std::size_t>(n / columns) * TWVBLOCKHEIGHT * sheet.width +
                             n % columns * TWVBLOCKWIDTH;
  for (int y = 0; y < TWVBLOCKHEIGHT; ++y)
    std::memcpy(bitmap + y * TWVBLOCKWIDTH, from + static_cast<std::size_t>(y) * sheet.width, TWVBLOCKWIDTH);
}

}  // namespace

std::string sheet_area_of(int width, int height, int columns_asked, sheet_area& area) {
  const int wide = width / TWVBLOCKWIDTH;
  // The height must always be whole tiles, but the width only when no columns were asked for, as
  // the rest to the right is then ignored. A picture of 250 x 40 is refused by itself and accepted
  // with 10 columns asked.
  if (width < TWVBLOCKWIDTH || height < TWVBLOCKHEIGHT || height % TWVBLOCKHEIGHT != 0 ||
      (columns_asked == 0 && width % TWVBLOCKWIDTH != 0))
    return "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, no whole number of " +
           std::to_string(TWVBLOCKWIDTH) + " x " + std::to_string(TWVBLOCKHEIGHT) +
           " tiles: crop or pad it to whole tiles";
  if (columns_asked > wide)
    return "is " + std::to_string(wide) + " tiles wide, fewer than the " + std::to_string(columns_asked) +
           " columns asked for: ask for " + std::to_string(wide) + " or fewer";
  area.columns = columns_asked > 0 ? columns_asked : wide;
  area.rows = height / TWVBLOCKHEIGHT;
  return "";
}

std::string sheet_registers(const std::uint8_t* samples, int bytes, int width, const sheet_area& area,
                            const hueweave* palette, const std::string& palette_name,
                            indexed_picture& sheet) {
  // Built apart and moved into sheet at the end, so a refused pixel leaves the caller's sheet as
  // it was.
  indexed_picture read;
  read.width = area.columns * TWVBLOCKWIDTH;
  read.height = area.rows * TWVBLOCKHEIGHT;
  read.colours = registers_of(palette);
  read.pixels.resize(static_cast<std::size_t>(read.width) * read.height);
  const std::map<std::uint32_t, std::uint8_t> registers = register_of_colour(read.colours, palette);
  for (int y = 0; y < read.height; ++y)
    for (int x = 0; x < read.width; ++x) {
      // The step from row to row is the full picture's width, not read.width, which is smaller
      // when only some columns were asked for.
      const std::uint8_t* sample = samples + (static_cast<std::size_t>(y) * width + x) * bytes;
      std::uint8_t& out = read.pixels[static_cast<std::size_t>(y) * read.width + x];
      // One-byte samples are already registers and skip the colour match; whether they may stand
      // is for colours_of_a_remade_palette to find out first.
      if (bytes == 1) {
        out = sample[0];
        continue;
      }
      if (sample[3] != 255)
        return pixel_named(x, y) + " is not opaque (alpha " + std::to_string(sample[3]) + "): make it opaque";
      const auto found = registers.find(colour_key(sample));
      if (found == registers.end())
        return pixel_named(x, y) + " is " + colour_named(sample) + ", which no register shows with " +
               palette_name +
               ": paint it in one of the palette's colours, or name its palette with --palette";
      out = found->second;
    }
  sheet = std::move(read);
  return "";
}

int colours_of_a_remade_palette(std::vector<std::uint8_t>& samples, const std::uint8_t* plte, int plte_size,
                                const rgb_registers& registers) {
  // plte_size counts entries of three bytes, not bytes.
  const auto shown = [&](int index, int component) {
    return index < plte_size ? plte[3 * index + component] : std::uint8_t{0};
  };
  // Only indices that some pixel uses are compared, so a difference in an unused entry does not
  // force a conversion.
  bool used[PALETTE_REGISTERS] = {};
  for (std::uint8_t index : samples) used[index] = true;
  // Serves as both the result and the stop: once it holds an index, both loops end, so it is the
  // lowest that differs.
  int differs = -1;
  for (int index = 0; index < PALETTE_REGISTERS && differs < 0; ++index)
    for (int c = 0; c < 3 && used[index] && differs < 0; ++c)
      if (shown(index, c) != registers.rgb[3 * index + c]) differs = index;
  if (differs < 0) return -1;
  std::vector<std::uint8_t> rgba;
  rgba.reserve(samples.size() * 4);
  // Each sample grows from one byte to four, so after a result other than -1 the caller must pass
  // bytes = 4 to sheet_registers. Alpha is 255 because that function refuses anything less.
  for (std::uint8_t index : samples)
    rgba.insert(rgba.end(), {shown(index, 0), shown(index, 1), shown(index, 2), std::uint8_t{255}});
  samples = std::move(rgba);
  return differs;
}

std::string import_sheet(const indexed_picture& sheet, tileweave& set, sheet_outcome& outcome) {
  sheet_area area;
  // No columns are asked for here: sheet_registers has already cut the sheet to the columns
  // wanted.
  const std::string why = sheet_area_of(sheet.width, sheet.height, 0, area);
  if (!why.empty()) return why;
  // Taken before the set grows, because it separates redrawn blocks from added ones further down.
  const int before = set.getnumofblocks();
  // Blank tiles are dropped from the end only, and never below the blocks the set has, where a
  // blank tile is a picture like any other. With 12 blocks and a sheet of 30 tiles whose last
  // drawn one is tile 24, 25 tiles remain.
  int tiles = area.columns * area.rows;
  while (tiles > before && blank_tile(sheet, tiles - 1)) --tiles;
  if (tiles > MAX_TILES)
    return "holds " + std::to_string(tiles) + " tiles, more than the " + std::to_string(MAX_TILES) +
           " blocks a tile set can have: split the sheet in two tile sets";
  // The set only ever grows here, and it does so before any picture is copied, so a failure for
  // lack of memory leaves the old pictures untouched.
  if (tiles > before && set.resizeblocks(tiles) != NO_ERROR)
    return "needs " + std::to_string(tiles) + " blocks, and there is no memory for them";
  outcome = sheet_outcome{before, tiles, 0};
  for (int n = 0; n < tiles; ++n) {
    std::uint8_t picture[TWVBITMAPSIZE];
    copy_tile(sheet, n, picture);
    std::uint8_t* bitmap = set.getblocks()[n].bitmap;
    // Must compare before the copy below overwrites the old picture. Added blocks are not counted
    // as changed.
    if (n < before && std::memcmp(bitmap, picture, TWVBITMAPSIZE) != 0) ++outcome.changed;
    std::memcpy(bitmap, picture, TWVBITMAPSIZE);
  }
  return "";
}
