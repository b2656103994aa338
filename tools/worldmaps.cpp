/*
 * Two maps, an island village and a wooded islet, are planned as layouts and then turned into
 * cells that name tile blocks. A layout holds the ground at the cell corners and the things
 * standing on the cells; plan_island and plan_islet first shape the ground, then build on it, and
 * plant last, because the planting steps look at what already stands there. Both plans must be
 * finished before the tile sets are made, since the terrain set takes the three-ground blends
 * found on them and the village set takes the door and pier destinations. Only then can resolve
 * pick the blocks, reading neighbours for paths, walls and fences. Chance comes from seeded hashes
 * of the position, so a rebuild gives the same world.
 */
#include "tools/worldmaps.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

namespace worldmaps {

namespace {

using worldart::corners;
using worldart::ground;
using worldart::hash;
using worldart::value_noise;
using worldsets::spot;
namespace terrain = worldsets::terrain;
namespace village = worldsets::village;

// What stands on a cell while a map is laid out. Paths, walls and fences
// take their block from the neighbours they join.
enum class thing : unsigned char { nothing, path, stone_wall, fence, terrain_block, village_block };

// For a path, wall or fence the block stays 0 and is not read; cell_of works it out from the
// neighbours once the layout is complete.
struct content {
  thing kind = thing::nothing;
  int block = 0;
};

// Ends the whole build with an exception, so a plan that does not fit its ground yields no map
// instead of a damaged one.
[[noreturn]] void refuse(const std::string& what, int x, int y) {
  throw std::logic_error(what + " at " + std::to_string(x) + ", " + std::to_string(y));
}

// A map being laid out: the ground at every corner of its cells and what
// stands on each cell.
class layout {
 public:
  // There is one more row and column of corners than of cells: 64 by 64 cells have 65 by 65
  // corners. The map starts as open sea with nothing on it.
  layout(int width, int height, int serial)
      : width_(width),
        height_(height),
        serial_(serial),
        grounds_(static_cast<std::size_t>(width + 1) * (height + 1), ground::water),
        contents_(static_cast<std::size_t>(width) * height) {}

  int width() const { return width_; }
  int height() const { return height_; }
  int serial() const { return serial_; }
  bool inside(int x, int y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }

  // Takes x from 0 to width and y from 0 to height, both included, without checking. Neighbouring
  // cells share a corner, so a change here alters the ground of up to four cells.
  ground& corner(int x, int y) { return grounds_[static_cast<std::size_t>(y) * (width_ + 1) + x]; }
  ground corner(int x, int y) const { return grounds_[static_cast<std::size_t>(y) * (width_ + 1) + x]; }
  corners corners_of(int x, int y) const {
    return {corner(x, y), corner(x + 1, y), corner(x, y + 1), corner(x + 1, y + 1)};
  }

  const content& at(int x, int y) const { return contents_[static_cast<std::size_t>(y) * width_ + x]; }
  // Off the map this answers nothing, so code that looks at neighbours may step over the edge;
  // at() has no such check.
  thing kind(int x, int y) const { return inside(x, y) ? at(x, y).kind : thing::nothing; }

  bool grass_all_round(int x, int y) const {
    const corners k = corners_of(x, y);
    return k.nw == ground::grass && k.ne == ground::grass && k.sw == ground::grass && k.se == ground::grass;
  }
  bool free_grass(int x, int y) const {
    // The bounds test must come first, because grass_all_round reads the corners unchecked.
    return inside(x, y) && grass_all_round(x, y) && kind(x, y) == thing::nothing;
  }

  // Things that need grass under them.
  void put_on_grass(int x, int y, thing kind, int block = 0) {
    // A cell that is already taken is refused too, so buildings, walls and beds that overlap stop
    // the build.
    if (!free_grass(x, y)) refuse("no free grass", x, y);
    put(x, y, kind, block);
  }
  void put(int x, int y, thing kind, int block = 0) {
    // Apart from the bounds nothing is checked: whatever stood on the cell is replaced, and the
    // ground may be water, as decks and sea rocks need.
    if (!inside(x, y)) refuse("off the map", x, y);
    contents_[static_cast<std::size_t>(y) * width_ + x] = {kind, block};
  }

 private:
  int width_;
  int height_;
  int serial_;
  std::vector<ground> grounds_;
  std::vector<content> contents_;
};

bool is_village(const layout& m, int x, int y, int first, int count) {
  // kind() has ruled out cells off the map before at() reads the block.
  if (m.kind(x, y) != thing::village_block) return false;
  const int b = m.at(x, y).block;
  return b >= first && b < first + count;
}

bool is_door(const layout& m, int x, int y) { return is_village(m, x, y, village::DOORS, village::HOUSES); }
bool is_deck(const layout& m, int x, int y) {
  // Both named blocks belong to the range, hence the + 1; the deck and pier blocks must keep
  // consecutive numbers between them.
  return is_village(m, x, y, village::DECK_BANK_WEST, village::PIER_END_WEST - village::DECK_BANK_WEST + 1);
}

// Land.

struct island_shape {
  double cx, cy;
  double radius;
  double wobble;  // how far the coast swings in and out
  double beach;   // how wide the sand is
  // ground_at also uses seed + 1 and seed + 2, so shapes that should differ need seeds at least
  // three apart.
  int seed;
};

// Finds how far a corner lies inside the wobbling coastline: below 0 is sea, then a strip of sand,
// then grass. With radius 22.5 and wobble 3 the coast swings between 19.5 and 25.5 from the
// centre, and the ripple moves it by up to 0.75 more.
ground ground_at(const island_shape& s, int x, int y) {
  const double dx = x - s.cx;
  const double dy = y - s.cy;
  const double angle = std::atan2(dy, dx);
  // The noise is read along a circle instead of by the angle itself, so the coast closes without a
  // jump where atan2 turns from pi to -pi.
  const double swing =
      value_noise(std::cos(angle) * 2.5 + 7.0, std::sin(angle) * 2.5 + 7.0, 1.0, s.seed) - 0.5;
  const double ripple = value_noise(x, y, 3.0, s.seed + 1) - 0.5;
  const double inland = s.radius + 2.0 * s.wobble * swing + 1.5 * ripple - std::hypot(dx, dy);
  // The sand is up to 0.8 wider or narrower than asked: a beach of 2.6 runs from 1.8 to 3.4.
  const double beach = s.beach + 1.6 * (value_noise(x, y, 4.0, s.seed + 2) - 0.5);
  if (inland < 0) return ground::water;
  return inland < beach ? ground::sand : ground::grass;
}

// Raises land out of the sea; where shapes meet, the higher ground wins.
void raise_island(layout& m, const island_shape& s) {
  // The loops include width and height because they visit corners, not cells. The maximum works
  // because the enum lists water, sand and grass in rising order.
  for (int y = 0; y <= m.height(); ++y)
    for (int x = 0; x <= m.width(); ++x) m.corner(x, y) = std::max(m.corner(x, y), ground_at(s, x, y));
}

// A pond and the stream that runs from it south into the sea, two
// corners wide; column(row) is the stream's western corner on each row.
void dig_stream(layout& m, int (*column)(int), int pond_row, double pond_radius, int seed) {
  // The centre lies midway between the stream's two corners.
  const double cx = column(pond_row) + 0.5;
  for (int y = 0; y <= m.height(); ++y)
    for (int x = 0; x <= m.width(); ++x) {
      const double reach = pond_radius + 1.4 * (value_noise(x, y, 2.0, seed) - 0.5);
      // Stretching the north-south distance by 1.2 makes the pond wider than it is high.
      if (std::hypot(x - cx, (y - pond_row) * 1.2) < reach) m.corner(x, y) = ground::water;
    }
  for (int y = pond_row; y <= m.height(); ++y) {
    const int c = column(y);
    // The stream has reached the sea when the corners on both sides of it are already water. The
    // test on y is needed because the pond is water too and would otherwise end the stream at its
    // first row.
    const bool sea = m.corner(c - 1, y) == ground::water && m.corner(c + 2, y) == ground::water &&
                     y > pond_row + pond_radius;
    if (sea) break;
    m.corner(c, y) = ground::water;
    m.corner(c + 1, y) = ground::water;
  }
}

// Makes the coast straight across the corner rows row and row + 1: sand
// at column `beach` and at the column inland of it, water beyond it (to
// the east or to the west).
void straighten_coast(layout& m, int row, int beach, bool east) {
  // These two corner rows are the top and bottom edges of one row of cells. Making them agree lets
  // the pier's cells match a pattern in deck_block.
  for (int y = row; y <= row + 1; ++y)
    for (int x = 0; x <= m.width(); ++x) {
      const bool sea = east ? x > beach : x < beach;
      const bool shore = east ? x >= beach - 1 : x <= beach + 1;
      // Inland of the beach column, water becomes sand but grass is kept; the beach column itself
      // ends up as sand even where grass grew.
      if (sea)
        m.corner(x, y) = ground::water;
      else if (shore && m.corner(x, y) == ground::water)
        m.corner(x, y) = ground::sand;
      if (x == beach) m.corner(x, y) = ground::sand;
    }
}

int farthest_land(const layout& m, int row, bool east) {
  // If neither corner row has land, the start value is returned: 0 when looking east, the width
  // when looking west.
  int found = east ? 0 : m.width();
  for (int y = row; y <= row + 1; ++y)
    for (int x = 0; x <= m.width(); ++x)
      if (m.corner(x, y) != ground::water) found = east ? std::max(found, x) : std::min(found, x);
  return found;
}

// Decks: the block that fits the ground under the cell.
int deck_block(const corners& k) {
  using worldsets::same_corners;
  const ground w = ground::water;
  const ground g = ground::grass;
  const ground s = ground::sand;
  // The patterns are written nw, ne, sw, se. In each the upper corner matches the lower one, and a
  // mix of sand and grass has no deck, so the ground must be prepared before a deck is laid.
  if (same_corners(k, {g, w, g, w})) return village::DECK_BANK_WEST;
  if (same_corners(k, {w, w, w, w})) return village::DECK;
  if (same_corners(k, {w, g, w, g})) return village::DECK_BANK_EAST;
  if (same_corners(k, {s, w, s, w})) return village::DECK_BEACH_WEST;
  if (same_corners(k, {w, s, w, s})) return village::DECK_BEACH_EAST;
  return -1;
}

void lay_deck(layout& m, int x, int y) {
  const int block = deck_block(m.corners_of(x, y));
  if (block < 0) refuse("no deck for this ground", x, y);
  m.put(x, y, thing::village_block, block);
}

// Every cell from one to another along a row or a column, both ends
// included.
void each_cell_along(int x0, int y0, int x1, int y1, const std::function<void(int, int)>& f) {
  // Each step is -1, 0 or 1, so lines may run in either direction.
  const int dx = (x1 > x0) - (x1 < x0);
  const int dy = (y1 > y0) - (y1 < y0);
  for (int x = x0, y = y0;; x += dx, y += dy) {
    f(x, y);
    // The test follows the call, so a line whose ends coincide still covers one cell. The loop
    // stops only on an exact hit, which is why both ends must share a row or a column.
    if (x == x1 && y == y1) break;
  }
}

// Paths, walls and fences along a row or a column; they may cross their
// own kind.
void lay_line(layout& m, thing kind, int x0, int y0, int x1, int y1) {
  each_cell_along(x0, y0, x1, y1, [&](int x, int y) {
    // Cells that already hold this kind are passed over, so fence sides can share their corner
    // cells; anything else in the way is refused.
    if (m.kind(x, y) != kind) m.put_on_grass(x, y, kind);
  });
}

void lay_path(layout& m, int x0, int y0, int x1, int y1) { lay_line(m, thing::path, x0, y0, x1, y1); }

// Lays a path from (x, y) a step of (dx, dy) at a time for as long as
// there is grass.
void lay_path_to_grass_end(layout& m, int x, int y, int dx, int dy) {
  // A path, building or other thing on the grass ends the run as well, and if the first cell is
  // not free nothing is laid.
  for (; m.free_grass(x, y); x += dx, y += dy) m.put(x, y, thing::path);
}

// Cottages.
struct house {
  int x, y;  // the top left roof block
  int width;
  // Door and chimney columns are counted from the left end of the house, starting at 0.
  int door;     // the door's column
  int chimney;  // the column of the chimney, -1 for none
  // It also picks the flower bed and the entry in links.doors, so it must differ between houses
  // and stay below village::HOUSES.
  int number;   // which door block
};

// The ends are decided before the chimney, so a chimney shows only in a column between them.
int roof_block(const house& h, int column, bool ridge) {
  if (column == 0) return ridge ? village::RIDGE_LEFT : village::EAVES_LEFT;
  if (column == h.width - 1) return ridge ? village::RIDGE_RIGHT : village::EAVES_RIGHT;
  if (ridge && column == h.chimney) return village::RIDGE_CHIMNEY;
  return ridge ? village::RIDGE_MIDDLE : village::EAVES_MIDDLE;
}

// The door wins over the ends, and between the ends odd columns get windows. A house 4 wide with
// its door in column 2 becomes left end, window, door, right end.
int wall_block(const house& h, int column) {
  if (column == h.door) return village::DOORS + h.number;
  if (column == 0) return village::WALL_LEFT;
  if (column == h.width - 1) return village::WALL_RIGHT;
  return column % 2 ? village::WALL_WINDOW : village::WALL_MIDDLE;
}

void build_house(layout& m, const house& h) {
  for (int column = 0; column < h.width; ++column) {
    m.put_on_grass(h.x + column, h.y, thing::village_block, roof_block(h, column, true));
    m.put_on_grass(h.x + column, h.y + 1, thing::village_block, roof_block(h, column, false));
    m.put_on_grass(h.x + column, h.y + 2, thing::village_block, wall_block(h, column));
  }
}

spot door_of(const house& h) { return {h.x + h.door, h.y + 2}; }
// The middle column on the lower roof row: the house at 34, 23 with width 4 gives 36, 24.
// build_world uses it as the place its door leads to.
spot inside_of(const house& h) { return {h.x + h.width / 2, h.y + 1}; }

// A path from the door down to the given row.
void path_from_door(layout& m, const house& h, int row) {
  const spot d = door_of(h);
  lay_path(m, d.x, d.y + 1, d.x, row);
}

// Flower beds along the front of a house, either side of its door.
void flower_beds(layout& m, const house& h, int block) {
  const int y = h.y + 3;
  // Cells that are not free grass are left out quietly, where put_on_grass would stop the build.
  for (int x = h.x; x < h.x + h.width; ++x)
    if (x != door_of(h).x && m.free_grass(x, y)) m.put(x, y, thing::terrain_block, block);
}

// Trees, bushes, flowers and rocks, scattered by chance over free grass
// that is not next to a path or a building. Trees may stand side by side.
bool is_tree(int block) { return block >= village::ROUND_TREE && block < village::OAK + 4; }

// Looks at the cell and its eight neighbours. Terrain blocks such as flowers and boulders do not
// count, so planting may come right up to them.
bool kept_clear(const layout& m, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const thing k = m.kind(x + dx, y + dy);
      if (k == thing::path || k == thing::fence || k == thing::stone_wall) return true;
      if (k == thing::village_block && !is_tree(m.at(x + dx, y + dy).block)) return true;
    }
  return false;
}

bool open_ground(const layout& m, int x, int y) { return m.free_grass(x, y) && !kept_clear(m, x, y); }

void plant_oak(layout& m, int x, int y) {
  // The quarters run along the top row, then the bottom: 0 and 1 above, 2 and 3 below.
  for (int quarter = 0; quarter < 4; ++quarter)
    m.put(x + quarter % 2, y + quarter / 2, thing::village_block, village::OAK + quarter);
}

bool room_for_oak(const layout& m, int x, int y) {
  return open_ground(m, x, y) && open_ground(m, x + 1, y) && open_ground(m, x, y + 1) &&
         open_ground(m, x + 1, y + 1);
}

// The caller has already found (x, y) open. An oak or pine without room falls through to a single
// block: a roll of 10 gives 10 % 3 = 1, a pine, but if the cell below is taken, 10 % 5 = 0 makes
// it a bush.
void plant_tree(layout& m, int x, int y, std::uint32_t roll) {
  if (roll % 3 == 0 && room_for_oak(m, x, y)) return plant_oak(m, x, y);
  if (roll % 3 == 1 && open_ground(m, x, y + 1)) {
    m.put(x, y, thing::village_block, village::PINE_TOP);
    m.put(x, y + 1, thing::village_block, village::PINE_FOOT);
    return;
  }
  m.put(x, y, thing::village_block, roll % 5 == 0 ? village::BUSH : village::ROUND_TREE);
}

// Woods grow where the noise is high; `bias` makes them thicker (up) or
// thinner (down), and they thin out towards the middle of a clearing.
struct clearing {
  double x, y;
  double radius;
};

void plant_woods(layout& m, int seed, double bias, const clearing& open) {
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) {
      // Tested afresh for every cell, because oaks and pines planted earlier also fill cells to
      // the right and below.
      if (!open_ground(m, x, y)) continue;
      // Runs from 1 at the middle of the clearing to 0 at its radius and beyond; the radius must
      // not be zero.
      const double inside = std::max(0.0, 1.0 - std::hypot(x - open.x, y - open.y) / open.radius);
      const double wood = value_noise(x, y, 5.0, seed) + bias - 0.45 * inside;
      const std::uint32_t roll = hash(x, y, seed + 1);
      // Above 0.55 the chance grows with the wood value: noise 0.5 with bias 0.26 outside the
      // clearing gives 0.76, and 0.31 * 140 = 43.4, so remainders 0 to 43 plant a tree. The rest
      // of the roll picks the kind, which keeps it apart from that chance.
      if (wood > 0.55 && roll % 100 < (wood - 0.45) * 140) plant_tree(m, x, y, roll / 100);
    }
}

void scatter(layout& m, int seed, int odds, const std::vector<int>& blocks) {
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) {
      const std::uint32_t roll = hash(x, y, seed);
      // About one open cell in `odds` gets a block, and the quotient picks which: with odds 19 and
      // three blocks, a roll of 38 takes blocks[2]. The list must not be empty and odds must be
      // above zero.
      if (open_ground(m, x, y) && roll % odds == 0)
        m.put(x, y, thing::terrain_block, blocks[(roll / odds) % blocks.size()]);
    }
}

// Rocks standing in the sea close to the shore.
bool near_land(const layout& m, int x, int y, int reach) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (m.inside(x + dx, y + dy) && worldsets::water_corners(m.corners_of(x + dx, y + dy)) < 4) return true;
  return false;
}

void place_sea_rocks(layout& m, int seed, int keep_row) {
  for (int y = 1; y < m.height() - 1; ++y)
    for (int x = 1; x < m.width() - 1; ++x) {
      // The pier's row and the rows on either side of it stay free of rocks.
      if (std::abs(y - keep_row) <= 1 || m.kind(x, y) != thing::nothing) continue;
      // No land within one cell but some within two: rocks stand in a narrow band just off the
      // shore, not touching it.
      if (worldsets::water_corners(m.corners_of(x, y)) < 4 || near_land(m, x, y, 1) || !near_land(m, x, y, 2))
        continue;
      // Roughly one suitable cell in 29 gets a rock.
      if (hash(x, y, seed) % 29 == 0) m.put(x, y, thing::terrain_block, terrain::SEA_ROCK);
    }
}

// The island village.
constexpr int ISLAND_SIZE = 64;
constexpr int MAIN_ROW = 34;  // the village street, the bridge and the pier
constexpr int STREAM = 24;    // the stream's western corner at the bridge
constexpr int POND_ROW = 19;

// The stream winds, but runs straight under the bridge.
int stream_column(int row) {
  const double away = std::abs(row - MAIN_ROW);
  // The bend is 0 up to two rows from the bridge and full from six rows on. Rows 32 to 36
  // therefore keep column 24, while at row 19 the sine gives about 1.26, rounded to 1, and the
  // stream runs at column 25.
  const double bend = std::clamp((away - 2.0) / 4.0, 0.0, 1.0);
  return STREAM + static_cast<int>(std::lround(2.2 * std::sin((row - MAIN_ROW) * 0.25) * bend));
}

// The second house has its door in column 2, so it stands at 36, 25; the third has no chimney.
const house HOUSES[village::HOUSES] = {
    {28, 26, 3, 1, 1, 0},
    {34, 23, 4, 2, 1, 1},
    {41, 27, 3, 1, -1, 2},
};

struct island_plan {
  layout map{ISLAND_SIZE, ISLAND_SIZE, ISLAND_SERIAL};
  spot pier_end;
};

void lay_street_and_bridge(layout& m) {
  lay_path(m, 14, MAIN_ROW, STREAM - 2, MAIN_ROW);
  // The stream's corners are 24 and 25, so three cells cross it: 23 with the west bank, 24 over
  // water and 25 with the east bank.
  for (int x = STREAM - 1; x <= STREAM + 1; ++x) lay_deck(m, x, MAIN_ROW);
  lay_path_to_grass_end(m, STREAM + 2, MAIN_ROW, 1, 0);
  m.put_on_grass(STREAM - 3, MAIN_ROW - 1, thing::village_block, village::SIGN);
}

spot lay_east_pier(layout& m) {
  const int beach = farthest_land(m, MAIN_ROW, true);
  // Must come before the decks, which are refused on an uneven shore, and before the street, which
  // stops where the grass ends.
  straighten_coast(m, MAIN_ROW, beach, true);
  // The first deck cell has the sand of the beach column on its west side and water on its east.
  for (int x = beach; x < m.width() - 1; ++x) lay_deck(m, x, MAIN_ROW);
  m.put(m.width() - 1, MAIN_ROW, thing::village_block, village::PIER_END_EAST);
  return {m.width() - 1, MAIN_ROW};
}

void build_village(layout& m) {
  const int beds[] = {terrain::PINK_FLOWERS, terrain::YELLOW_FLOWERS, terrain::VIOLET_FLOWERS};
  for (const house& h : HOUSES) {
    build_house(m, h);
    // The path ends one row above the street; exits_of joins the two because they are neighbours
    // of the same kind.
    path_from_door(m, h, MAIN_ROW - 1);
    flower_beds(m, h, beds[h.number]);
  }
  m.put_on_grass(32, MAIN_ROW - 2, thing::village_block, village::WELL);
}

// A fenced garden south of the street, its gate facing the street.
void build_garden(layout& m) {
  const int left = 35, right = 41, top = 37, bottom = 41, gate = 38;
  // The top side is laid in two pieces to leave the gate cell free, since the path through it
  // would be refused on a fence.
  lay_line(m, thing::fence, left, top, gate - 1, top);
  lay_line(m, thing::fence, gate + 1, top, right, top);
  lay_line(m, thing::fence, right, top, right, bottom);
  lay_line(m, thing::fence, left, bottom, right, bottom);
  lay_line(m, thing::fence, left, top, left, bottom);
  lay_path(m, gate, MAIN_ROW + 1, gate, bottom - 1);
  const int rows[] = {terrain::PINK_FLOWERS, terrain::YELLOW_FLOWERS, terrain::VIOLET_FLOWERS};
  // The beds fill rows 38, 39 and 40 with pink, yellow and violet, leaving the gate's column to
  // the path.
  for (int y = top + 1; y < bottom; ++y)
    for (int x = left + 1; x < right; ++x)
      if (x != gate) m.put_on_grass(x, y, thing::terrain_block, rows[(y - top - 1) % 3]);
}

// A walled orchard in the west, its gate on the street.
void build_orchard(layout& m) {
  const int left = 14, right = 20, top = 26, bottom = 31, gate = 17;
  lay_line(m, thing::stone_wall, left, top, right, top);
  lay_line(m, thing::stone_wall, left, top, left, bottom);
  lay_line(m, thing::stone_wall, right, top, right, bottom);
  lay_line(m, thing::stone_wall, left, bottom, gate - 1, bottom);
  lay_line(m, thing::stone_wall, gate + 1, bottom, right, bottom);
  lay_path(m, gate, bottom, gate, MAIN_ROW - 1);
  for (int y = top + 1; y < bottom; ++y)
    for (int x = left + 1; x < right; ++x) {
      // Trees stand at odd distances from the top and left walls: columns 15, 17 and 19 on rows 27
      // and 29. The cells between alternate between two grass variants.
      const bool tree = (y - top) % 2 == 1 && (x - left) % 2 == 1;
      m.put_on_grass(x, y, tree ? thing::village_block : thing::terrain_block,
                     tree ? village::ROUND_TREE : terrain::GRASS + 1 + (x + y) % 2);
    }
}

island_plan plan_island() {
  island_plan plan;
  layout& m = plan.map;
  raise_island(m, {32.0, 31.0, 22.5, 3.0, 2.6, 100});
  raise_island(m, {6.0, 5.5, 3.4, 0.6, 1.5, 150});  // a cay in the first view the editor shows
  // Dug after both islands are raised, because raise_island keeps the higher ground and would fill
  // the water in again.
  dig_stream(m, stream_column, POND_ROW, 3.4, 105);
  plan.pier_end = lay_east_pier(m);
  lay_street_and_bridge(m);
  build_village(m);
  build_garden(m);
  build_orchard(m);
  lay_path_to_grass_end(m, 45, MAIN_ROW + 1, 0, 1);
  // Woods and scattered things come after the buildings and paths, so that kept_clear can leave
  // room around them.
  plant_woods(m, 110, 0.26, {36.0, 31.0, 13.0});
  scatter(m, 120, 19, {terrain::PINK_FLOWERS, terrain::YELLOW_FLOWERS, terrain::VIOLET_FLOWERS});
  scatter(m, 130, 61, {terrain::BOULDER, terrain::STONES});
  place_sea_rocks(m, 140, MAIN_ROW);
  return plan;
}

// The wooded islet, its pier reaching the western edge.
constexpr int ISLET_SIZE = 32;
constexpr int PIER_ROW = 15;

struct islet_plan {
  layout map{ISLET_SIZE, ISLET_SIZE, ISLET_SERIAL};
  spot pier_end;
};

spot lay_west_pier(layout& m) {
  const int beach = farthest_land(m, PIER_ROW, false);
  straighten_coast(m, PIER_ROW, beach, false);
  m.put(0, PIER_ROW, thing::village_block, village::PIER_END_WEST);
  // Stops before the beach column: corner column `beach` is the east edge of cell beach - 1, which
  // is where the deck meets the sand.
  for (int x = 1; x < beach; ++x) lay_deck(m, x, PIER_ROW);
  return {0, PIER_ROW};
}

void clear_glade(layout& m, double cx, double cy, double radius) {
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) {
      // Half a cell is added so that the distance is measured from the cell's middle.
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > radius || !m.free_grass(x, y)) continue;
      const std::uint32_t roll = hash(x, y, 200);
      // The tests run in order: a roll of 20 is yellow though 5 divides it too, 10 is violet, and
      // 7 gives GRASS + 2.
      const int block = roll % 4 == 0   ? terrain::YELLOW_FLOWERS
                        : roll % 5 == 0 ? terrain::VIOLET_FLOWERS
                                        : terrain::GRASS + 1 + roll % 3;
      m.put(x, y, thing::terrain_block, block);
    }
}

islet_plan plan_islet() {
  islet_plan plan;
  layout& m = plan.map;
  raise_island(m, {17.0, 16.0, 11.5, 1.8, 1.8, 300});
  plan.pier_end = lay_west_pier(m);
  int x = 0;
  while (x < m.width() && !m.free_grass(x, PIER_ROW)) ++x;
  // Starts at the first free grass cell from the west, so the sand between pier and grass gets no
  // path. Any cell from there to column 18 that is not grass is refused.
  lay_path(m, x, PIER_ROW, 18, PIER_ROW);
  m.put_on_grass(19, PIER_ROW - 2, thing::terrain_block, terrain::BOULDER);
  // Filling the glade first makes its cells no longer free, so the woods cannot grow into it.
  clear_glade(m, 19.5, 15.5, 3.6);
  // With a bias of 0.9, cells outside the clearing have a chance of at least 63 in 100, which
  // makes the wood dense.
  plant_woods(m, 310, 0.9, {19.5, 15.5, 6.0});
  place_sea_rocks(m, 320, PIER_ROW);
  return plan;
}

// Turning a layout into cells.

int exits_of(const layout& m, int x, int y, thing kind) {
  // Walls and fences join their own kind alone; a path also runs up to doors and decks.
  const auto joins = [&](int nx, int ny) {
    if (m.kind(nx, ny) == kind) return true;
    if (kind != thing::path) return false;
    return is_door(m, nx, ny) || is_deck(m, nx, ny);
  };
  int exits = 0;
  if (joins(x, y - 1)) exits |= worldart::EXIT_NORTH;
  if (joins(x + 1, y)) exits |= worldart::EXIT_EAST;
  // A door to the south is not joined, as doors are entered from below. A path with a door above
  // it and more path beneath gets 1 + 4 = 5.
  if (joins(x, y + 1) && !is_door(m, x, y + 1)) exits |= worldart::EXIT_SOUTH;
  if (joins(x - 1, y)) exits |= worldart::EXIT_WEST;
  return exits;
}

int grass_variant(int x, int y, int seed) {
  const std::uint32_t roll = hash(x, y, seed) % 100;
  // The limits add up: 12 in 100 cells get variant 1, 7 get variant 2, 8 get variant 3 and the
  // other 73 stay plain.
  if (roll < 12) return 1;
  if (roll < 19) return 2;
  if (roll < 27) return 3;
  return 0;
}

cell ground_cell(const layout& m, const worldsets::terrain_set& t, int x, int y) {
  if (m.grass_all_round(x, y))
    return {TERRAIN_SET, static_cast<unsigned char>(terrain::GRASS + grass_variant(x, y, m.serial()))};
  // A negative answer means the terrain set has no such mix of corners, and the build stops.
  const int block = t.ground_block(m.corners_of(x, y));
  if (block < 0) refuse("no block for the ground", x, y);
  return {TERRAIN_SET, static_cast<unsigned char>(block)};
}

cell cell_of(const layout& m, const worldsets::terrain_set& t, int x, int y) {
  const content& c = m.at(x, y);
  const auto in = [](int set, int block) {
    return cell{static_cast<unsigned char>(set), static_cast<unsigned char>(block)};
  };
  switch (c.kind) {
    case thing::village_block: return in(VILLAGE_SET, c.block);
    case thing::terrain_block: return in(TERRAIN_SET, c.block);
    // The exit bits, 0 to 15, are added to the first block, so the sixteen path blocks must stand
    // in exit-bit order; walls and fences follow the same rule.
    case thing::path: return in(TERRAIN_SET, terrain::PATHS + exits_of(m, x, y, thing::path));
    case thing::stone_wall:
      return in(VILLAGE_SET, village::STONE_WALLS + exits_of(m, x, y, thing::stone_wall));
    case thing::fence: return in(VILLAGE_SET, village::FENCES + exits_of(m, x, y, thing::fence));
    case thing::nothing: break;
  }
  return ground_cell(m, t, x, y);
}

world_map resolve(const layout& m, const worldsets::terrain_set& t) {
  world_map made;
  made.width = m.width();
  made.height = m.height();
  // Every side names the map itself at first; build_world then sets the two sides that face each
  // other.
  made.top = made.bottom = made.left = made.right = m.serial();
  // Rows must be the outer loop, because world_map::at finds a cell at y * width + x.
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) made.cells.push_back(cell_of(m, t, x, y));
  return made;
}

void collect_three_ground_blends(const layout& m, std::vector<corners>& found) {
  // Covers cells with something on them too, and adds a mix again each time it is met.
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x)
      if (worldsets::three_grounds(m.corners_of(x, y))) found.push_back(m.corners_of(x, y));
}

}  // namespace

world build_world() {
  const island_plan island = plan_island();
  const islet_plan islet = plan_islet();
  std::vector<corners> blends;
  collect_three_ground_blends(island.map, blends);
  collect_three_ground_blends(islet.map, blends);

  worldsets::links links{};
  for (const house& h : HOUSES) links.doors[h.number] = inside_of(h);
  links.east_map = ISLET_SERIAL;
  // Travellers arrive one cell in from the far pier's end, at 1, 15 on the islet and 62, 34 on the
  // island, and not on the end block that leads back.
  links.east_landing = {islet.pier_end.x + 1, islet.pier_end.y};
  links.west_map = ISLAND_SERIAL;
  links.west_landing = {island.pier_end.x - 1, island.pier_end.y};

  world w;
  w.terrain = worldsets::make_terrain(blends);
  w.village = worldsets::make_village(links);
  w.island = resolve(island.map, w.terrain);
  w.islet = resolve(islet.map, w.terrain);
  // Set after resolve, which fills in the map's own serial on every side.
  w.island.right = ISLET_SERIAL;
  w.islet.left = ISLAND_SERIAL;
  return w;
}

}  // namespace worldmaps
