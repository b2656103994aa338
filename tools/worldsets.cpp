/*
 * Builds the block lists of two tile sets by cutting each block from a painted picture and setting
 * its game attributes. make_terrain and make_village run the add_ helpers in turn on one growing
 * vector, and a block's number is its index there, so the calls must follow the numbering in the
 * header. The terrain set also keeps its list of corner blends, which ground_block later searches
 * to turn four corner grounds back into a block number.
 */
#include "tools/worldsets.h"

#include <stdexcept>
#include <string>

namespace worldsets {

namespace {

using namespace worldart;

tileweaveblock block_of(const picture& p, int column = 0, int row = 0) {
  tileweaveblock b;
  p.cut(column, row, b.bitmap);
  return b;
}

tileweaveblock solid(tileweaveblock b) {
  b.infobyte |= IMPASSABLE_BIT;
  return b;
}

// Adds a block where the numbering says it goes.
void add(std::vector<tileweaveblock>& set, int number, const tileweaveblock& b) {
  // A constant out of step with the order of the calls stops the build here, before a wrong number
  // can reach a map.
  if (static_cast<int>(set.size()) != number)
    throw std::logic_error("block " + std::to_string(set.size()) + " is numbered " + std::to_string(number));
  set.push_back(b);
}

// Each of the four low bits of the pattern gives one corner the high ground. Pattern 5 sets bits 1
// and 4, so the result is {high, low, high, low}.
corners blend_of_two(ground low, ground high, int pattern) {
  const auto pick = [&](int bit) { return pattern & bit ? high : low; };
  return {pick(1), pick(2), pick(4), pick(8)};
}

std::vector<corners> two_ground_blends() {
  const ground pairs[3][2] = {
      {ground::water, ground::sand}, {ground::sand, ground::grass}, {ground::water, ground::grass}};
  std::vector<corners> all;
  // Patterns 0 and 15 are left out because they give one ground on all four corners, which
  // ground_block answers with a plain block. That leaves 14 patterns for each pair, 42 in all.
  // Reordering the pairs would renumber the blends.
  for (const auto& pair : pairs)
    for (int pattern = 1; pattern < 15; ++pattern) all.push_back(blend_of_two(pair[0], pair[1], pattern));
  return all;
}

bool listed(const std::vector<corners>& list, const corners& k) {
  for (const corners& c : list)
    if (same_corners(c, k)) return true;
  return false;
}

// Where water covers half the block or more, nobody walks.
tileweaveblock blend_block(const corners& k) {
  tileweaveblock b = block_of(ground_between(k));
  // One water corner leaves the block walkable; two or more close it.
  if (water_corners(k) >= 2) b.infobyte |= IMPASSABLE_BIT;
  return b;
}

void add_grounds(std::vector<tileweaveblock>& set) {
  // SAND is 4, so the loop has to add exactly four variants or the next add throws.
  for (int v = 0; v < GRASS_VARIANTS; ++v) {
    tileweaveblock b = block_of(grass(v));
    b.infobyte = MONSTER_BIT;
    b.monsterdomain = MONSTER_DOMAIN;
    add(set, terrain::GRASS + v, b);
  }
  add(set, terrain::SAND, block_of(sand(false)));
  add(set, terrain::SHELLS, block_of(sand(true)));
  const corners sea{ground::water, ground::water, ground::water, ground::water};
  add(set, terrain::DEEP_WATER, solid(block_of(ground_between(sea))));
  add(set, terrain::SHALLOW_WATER, solid(block_of(shallow_water())));
}

void add_things(std::vector<tileweaveblock>& set) {
  add(set, terrain::PINK_FLOWERS, block_of(flowers(bloom::pink)));
  add(set, terrain::YELLOW_FLOWERS, block_of(flowers(bloom::yellow)));
  add(set, terrain::VIOLET_FLOWERS, block_of(flowers(bloom::violet)));
  add(set, terrain::BOULDER, solid(block_of(boulder())));
  add(set, terrain::STONES, solid(block_of(stones_on_grass())));
  add(set, terrain::SEA_ROCK, solid(block_of(sea_rock())));
  // These take numbers 14 to 29, so the next block added is number 30, where BLENDS starts.
  for (int exits = 0; exits < 16; ++exits) add(set, terrain::PATHS + exits, block_of(path(exits)));
}

void add_trees(std::vector<tileweaveblock>& set) {
  add(set, village::ROUND_TREE, solid(block_of(round_tree())));
  add(set, village::BUSH, solid(block_of(bush())));
  const picture tall = pine();
  add(set, village::PINE_TOP, solid(block_of(tall, 0, 0)));
  add(set, village::PINE_FOOT, solid(block_of(tall, 0, 1)));
  const picture big = oak();
  // Quarters run row by row: quarter 2 gives column 0, row 1, the bottom left.
  for (int quarter = 0; quarter < 4; ++quarter)
    add(set, village::OAK + quarter, solid(block_of(big, quarter % 2, quarter / 2)));
}

void add_sign_and_well(std::vector<tileweaveblock>& set) {
  tileweaveblock sign = solid(block_of(signpost()));
  // The bit is added to the one from solid, so the sign blocks the way and carries an event too.
  sign.infobyte |= SPECIALEVENT_BIT;
  sign.eventnum = SIGN_EVENT;
  add(set, village::SIGN, sign);
  add(set, village::WELL, solid(block_of(well())));
}

void add_house(std::vector<tileweaveblock>& set) {
  const picture left = roof(column::left, false);
  const picture middle = roof(column::middle, false);
  // Only the ridge of this picture is used; the eaves under a chimney are the plain middle ones.
  const picture chimney = roof(column::middle, true);
  const picture right = roof(column::right, false);
  add(set, village::RIDGE_LEFT, solid(block_of(left, 0, 0)));
  add(set, village::RIDGE_MIDDLE, solid(block_of(middle, 0, 0)));
  add(set, village::RIDGE_CHIMNEY, solid(block_of(chimney, 0, 0)));
  add(set, village::RIDGE_RIGHT, solid(block_of(right, 0, 0)));
  add(set, village::EAVES_LEFT, solid(block_of(left, 0, 1)));
  add(set, village::EAVES_MIDDLE, solid(block_of(middle, 0, 1)));
  add(set, village::EAVES_RIGHT, solid(block_of(right, 0, 1)));
  add(set, village::WALL_LEFT, solid(block_of(house_wall(column::left, true))));
  add(set, village::WALL_MIDDLE, solid(block_of(house_wall(column::middle, false))));
  add(set, village::WALL_WINDOW, solid(block_of(house_wall(column::middle, true))));
  add(set, village::WALL_RIGHT, solid(block_of(house_wall(column::right, true))));
}

void add_doors(std::vector<tileweaveblock>& set, const links& l) {
  for (int house = 0; house < village::HOUSES; ++house) {
    tileweaveblock b = block_of(door(house == village::HOUSES - 1));
    // Plain assignment leaves the jump as the only attribute bit.
    b.infobyte = LOCALJUMP_BIT;
    // The casts keep eight bits, so door coordinates must lie in 0 to 255.
    b.jumpx = static_cast<std::uint8_t>(l.doors[house].x);
    b.jumpy = static_cast<std::uint8_t>(l.doors[house].y);
    add(set, village::DOORS + house, b);
  }
}

// Replaces the attribute bits of the block passed in. The map number must fit 16 bits and the
// landing coordinates 8.
tileweaveblock far_jump(tileweaveblock b, int map, const spot& landing) {
  b.infobyte = FARJUMP_BIT;
  b.farjmpnum = static_cast<std::uint16_t>(map);
  b.jumpx = static_cast<std::uint8_t>(landing.x);
  b.jumpy = static_cast<std::uint8_t>(landing.y);
  return b;
}

void add_decks(std::vector<tileweaveblock>& set, const links& l) {
  const ground w = ground::water;
  const ground g = ground::grass;
  const ground s = ground::sand;
  add(set, village::DECK_BANK_WEST, block_of(deck({g, w, g, w}, deck_end::none)));
  add(set, village::DECK, block_of(deck({w, w, w, w}, deck_end::none)));
  add(set, village::DECK_BANK_EAST, block_of(deck({w, g, w, g}, deck_end::none)));
  add(set, village::DECK_BEACH_WEST, block_of(deck({s, w, s, w}, deck_end::none)));
  add(set, village::DECK_BEACH_EAST, block_of(deck({w, s, w, s}, deck_end::none)));
  add(set, village::PIER_END_EAST,
      far_jump(block_of(deck({w, w, w, w}, deck_end::east)), l.east_map, l.east_landing));
  add(set, village::PIER_END_WEST,
      far_jump(block_of(deck({w, w, w, w}, deck_end::west)), l.west_map, l.west_landing));
}

void add_walls_and_fences(std::vector<tileweaveblock>& set) {
  // Walls fill 31 to 46 and fences 47 to 62, which brings the set to COUNT, 63 blocks.
  for (int exits = 0; exits < 16; ++exits)
    add(set, village::STONE_WALLS + exits, solid(block_of(stone_wall(exits))));
  for (int exits = 0; exits < 16; ++exits) add(set, village::FENCES + exits, solid(block_of(fence(exits))));
}

}  // namespace

bool same_corners(const corners& a, const corners& b) {
  return a.nw == b.nw && a.ne == b.ne && a.sw == b.sw && a.se == b.se;
}

bool three_grounds(const corners& k) {
  bool seen[3] = {};
  // The ground's enum value is the index, so the three grounds must be numbered 0 to 2.
  for (ground g : {k.nw, k.ne, k.sw, k.se}) seen[static_cast<int>(g)] = true;
  return seen[0] && seen[1] && seen[2];
}

int water_corners(const corners& k) {
  int count = 0;
  for (ground g : {k.nw, k.ne, k.sw, k.se}) count += g == ground::water;
  return count;
}

int terrain_set::ground_block(const corners& k) const {
  // Uniform corners are not in the blend list and are answered first; grass always gives its first
  // variant.
  if (same_corners(k, {k.nw, k.nw, k.nw, k.nw})) {
    if (k.nw == ground::grass) return terrain::GRASS;
    return k.nw == ground::sand ? terrain::SAND : terrain::DEEP_WATER;
  }
  // Index i in blends is block 30 + i: {sand, water, water, water} is the first blend, hence block
  // 30.
  for (std::size_t i = 0; i < blends.size(); ++i)
    if (same_corners(blends[i], k)) return terrain::BLENDS + static_cast<int>(i);
  return -1;
}

terrain_set make_terrain(const std::vector<corners>& three_ground_blends) {
  terrain_set made;
  made.blends = two_ground_blends();
  // The check runs against the growing list, so a repeat within the argument is dropped too. With
  // 42 blends ahead of it, the first one accepted becomes block 72.
  for (const corners& k : three_ground_blends)
    if (three_grounds(k) && !listed(made.blends, k)) made.blends.push_back(k);
  add_grounds(made.blocks);
  add_things(made.blocks);
  // The number passed is the current size, so the check in add always holds here. The blends start
  // at BLENDS only because the two calls above add exactly 30 blocks.
  for (const corners& k : made.blends) add(made.blocks, static_cast<int>(made.blocks.size()), blend_block(k));
  return made;
}

std::vector<tileweaveblock> make_village(const links& l) {
  std::vector<tileweaveblock> set;
  add_trees(set);
  add_sign_and_well(set);
  add_house(set);
  add_doors(set, l);
  add_decks(set, l);
  add_walls_and_fences(set);
  return set;
}

}  // namespace worldsets
