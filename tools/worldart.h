// The pictures of the sample world: its colours, in ramps from dark to
// light, and every block of its tile sets, drawn by code. Light falls
// from the top left; shadows fall to the bottom right.
//
// Ground textures repeat with the block's size, so blocks of one ground
// lie side by side without a seam, and the edges between grounds are
// worked out from the ground at the block's four corners, so that
// neighbouring blocks that share two corners meet exactly.
#ifndef TOOLS_WORLDART_H
#define TOOLS_WORLDART_H

#include <cstdint>
#include <vector>

#include "model/palette/hwv.h"
#include "model/tileset/twv.h"

namespace worldart {

constexpr int FIRST_REGISTER = 64;
constexpr int REGISTER_COUNT = 128;

// A run of registers holding the shades of one material, darkest first.
struct ramp {
  int first;
  int count;
};

inline constexpr ramp greens{64, 12};
inline constexpr ramp leaves{76, 10};
inline constexpr ramp waters{86, 12};
inline constexpr ramp sands{98, 10};
inline constexpr ramp dirts{108, 10};
inline constexpr ramp stones{118, 12};
inline constexpr ramp woods{130, 10};
inline constexpr ramp roofs{140, 10};
inline constexpr ramp skins{150, 8};
inline constexpr ramp pinks{158, 8};
inline constexpr ramp yellows{166, 8};
inline constexpr ramp violets{174, 8};
inline constexpr ramp plasters{182, 10};

// Shade k of a ramp, held to the ramp's ends.
unsigned char shade(const ramp& r, int k);

// The colours of registers FIRST_REGISTER .. FIRST_REGISTER +
// REGISTER_COUNT - 1, red, green and blue 0..63.
std::vector<rgbcolor> world_colors();

// Deterministic noise of our own: a hash of two numbers and a seed, and
// smooth value noise (0..1) over the plane, one lattice step every
// `step` units.
std::uint32_t hash(int a, int b, int seed);
double value_noise(double x, double y, double step, int seed);

// A picture of colour indices, a whole number of blocks wide and high.
class picture {
 public:
  picture(int columns, int rows);
  int width() const { return width_; }
  int height() const { return height_; }
  bool inside(int x, int y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
  unsigned char get(int x, int y) const { return inside(x, y) ? pixels_[index(x, y)] : 0; }
  void put(int x, int y, unsigned char colour) {
    if (inside(x, y)) pixels_[index(x, y)] = colour;
  }
  // Moves the pixel steps shades along its own ramp (negative: darker).
  void lighten(int x, int y, int steps);
  // Copies block (column, row) of the picture into a block's bitmap.
  void cut(int column, int row, std::uint8_t* bitmap) const;

 private:
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
  int width_;
  int height_;
  std::vector<unsigned char> pixels_;
};

// The grounds a corner of a block can have; a ground lies over those
// before it (grass over sand over water).
enum class ground : unsigned char { water, sand, grass };

struct corners {
  ground nw, ne, sw, se;
};

// Every picture below is one block unless it says otherwise.

// Grass texture variants: 0 plain, 1 tufted, 2 clover, 3 lush. Every
// variant meets plain grass without a seam.
constexpr int GRASS_VARIANTS = 4;
picture grass(int variant);
picture sand(bool shells);
picture shallow_water();
// The grounds of the four corners blended: shores, beaches, banks.
picture ground_between(const corners& k);

// A dirt path on grass leaving through the sides named by the exit bits;
// no exit at all is a patch of bare earth.
constexpr int EXIT_NORTH = 1;
constexpr int EXIT_EAST = 2;
constexpr int EXIT_SOUTH = 4;
constexpr int EXIT_WEST = 8;
picture path(int exits);

enum class bloom { pink, yellow, violet };
picture flowers(bloom b);
picture boulder();
picture stones_on_grass();
picture sea_rock();

// Stone walls and wooden fences on grass, joining their neighbours
// through the sides named by the exit bits.
picture stone_wall(int exits);
picture fence(int exits);

// A cottage: two rows of roof over one row of wall, a block a column;
// the first and last columns carry the house's ends. A column of roof is
// one block wide and two high.
enum class column { left, middle, right };
picture roof(column where, bool chimney);
picture house_wall(column where, bool window);
picture door(bool painted);

// Trees on grass. A pine is one block wide and two high; an oak two by
// two.
picture round_tree();
picture bush();
picture pine();
picture oak();

// A wooden deck running west to east over the ground the corners give;
// an end has its mooring posts on the side named.
enum class deck_end { none, west, east };
picture deck(const corners& under, deck_end end);

picture signpost();
picture well();

}  // namespace worldart

#endif
