/*
 * Draws terrain, building and plant pictures out of palette registers: a pixel holds a shade from
 * one of the colour ramps, and world_colors turns the same ramp table into the RGB values of those
 * registers. A drawing starts from a ground, darkens it where a shadow falls, then paints the
 * object on top, so the order of calls decides what covers what. The irregular look comes from
 * hash and the noise built on it, which keep no state, so the same arguments give the same pixels
 * on each run. Ground textures wrap at the block's size, and shapes that leave a block are tested
 * beyond its sides, so neighbouring blocks join. A finished picture is split into block bitmaps by
 * cut.
 */
#include "tools/worldart.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace worldart {

namespace {

// The noise lattices below use cells of up to 12 by 10 pixels and repeat only while W and H are
// multiples of those cells. The objects are placed by fixed pixel coordinates and do not scale
// with these two.
constexpr int W = TWVBLOCKWIDTH;
constexpr int H = TWVBLOCKHEIGHT;

// The colours, as 8-bit keys spread evenly over each ramp. Dark shades
// lean to blue and light ones to yellow, as daylight does.
struct rgb8 {
  int red, green, blue;
};

// The keys need not match the number of registers in the run, as colour_along interpolates between
// them. There must be at least two, because it always reads a pair.
struct ramp_colours {
  ramp run;
  std::vector<rgb8> keys;
};

const std::vector<ramp_colours>& ramp_table() {
  // Built on first use and kept until the program ends, so the pointers that ramp_of returns into
  // it stay valid.
  static const std::vector<ramp_colours> table = {
      {greens,
       {{18, 40, 44},
        {26, 64, 48},
        {40, 90, 46},
        {62, 118, 50},
        {90, 146, 58},
        {126, 172, 70},
        {170, 200, 96},
        {214, 228, 140}}},
      {leaves,
       {{12, 30, 38},
        {20, 54, 46},
        {34, 84, 52},
        {58, 114, 58},
        {96, 146, 66},
        {146, 180, 86},
        {196, 214, 130}}},
      {waters,
       {{14, 22, 64},
        {22, 46, 112},
        {30, 78, 156},
        {42, 114, 190},
        {64, 150, 210},
        {110, 190, 222},
        {176, 224, 234},
        {240, 252, 250}}},
      {sands,
       {{112, 76, 58}, {160, 118, 78}, {204, 164, 108}, {228, 198, 142}, {242, 224, 176}, {252, 244, 216}}},
      {dirts, {{54, 32, 32}, {92, 56, 42}, {132, 88, 58}, {168, 122, 80}, {198, 158, 110}, {224, 194, 150}}},
      {stones,
       {{20, 20, 32},
        {46, 46, 62},
        {78, 78, 92},
        {110, 110, 120},
        {146, 144, 150},
        {184, 180, 180},
        {222, 216, 210},
        {250, 246, 238}}},
      {woods, {{36, 20, 22}, {70, 40, 32}, {110, 66, 42}, {150, 98, 58}, {186, 134, 82}, {220, 176, 120}}},
      {roofs, {{46, 14, 30}, {92, 24, 38}, {144, 40, 44}, {192, 64, 52}, {226, 110, 72}, {246, 166, 116}}},
      {skins, {{84, 46, 40}, {140, 86, 64}, {196, 136, 100}, {232, 184, 146}, {252, 226, 200}}},
      {pinks, {{74, 18, 52}, {150, 34, 86}, {214, 70, 124}, {244, 138, 176}, {254, 210, 226}}},
      {yellows, {{96, 56, 16}, {178, 120, 22}, {234, 184, 40}, {250, 226, 98}, {255, 250, 196}}},
      {violets, {{36, 26, 80}, {74, 52, 150}, {120, 96, 210}, {170, 156, 240}, {222, 216, 255}}},
      {plasters,
       {{70, 54, 52}, {124, 104, 92}, {176, 156, 132}, {214, 198, 168}, {238, 228, 204}, {252, 250, 240}}},
  };
  return table;
}

// Colour registers hold 0..63 per channel, so 255 becomes 63 and 128 becomes 32 (31.6 rounded).
unsigned char sixbits(double eightbit) {
  return static_cast<unsigned char>(
      std::clamp(static_cast<int>(std::lround(eightbit * 63.0 / 255.0)), 0, 63));
}

rgbcolor colour_along(const std::vector<rgb8>& keys, double t) {
  // With 8 keys and t = 0.5, `at` is 3.5: halfway between the fourth and the fifth key. At t = 1
  // the index is held at the last but one key and f becomes 1, so the last key is reached without
  // reading past the end.
  const double at = t * static_cast<double>(keys.size() - 1);
  const std::size_t i = std::min(static_cast<std::size_t>(at), keys.size() - 2);
  const double f = at - static_cast<double>(i);
  const auto mixed = [&](int a, int b) { return sixbits(a + (b - a) * f); };
  return rgbcolor{mixed(keys[i].red, keys[i + 1].red), mixed(keys[i].green, keys[i + 1].green),
                  mixed(keys[i].blue, keys[i + 1].blue)};
}

// Finds the ramp whose run of registers holds this colour. Null means that it belongs to none, and
// lighten then leaves the pixel alone.
const ramp* ramp_of(unsigned char colour) {
  for (const ramp_colours& r : ramp_table())
    if (colour >= r.run.first && colour < r.run.first + r.run.count) return &r.run;
  return nullptr;
}

// Noise.

std::uint32_t mixbits(std::uint32_t h) {
  // Spreads small differences in the input over the whole word; the unsigned products are meant to
  // wrap. Zero maps to zero, so hash adds a constant to its seed before the first call.
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

// Takes the upper 24 bits, so the result runs from 0 up to but not including 1.
double unit(std::uint32_t h) { return static_cast<double>(h >> 8) / 16777216.0; }
double clamp01(double t) { return std::clamp(t, 0.0, 1.0); }
double lerp(double a, double b, double t) { return a + (b - a) * t; }
double smooth(double t) {
  // An S-curve whose slope is zero at both ends: 0.25 gives about 0.156, 0.5 stays 0.5. The flat
  // ends let noise cells and blended blocks meet without a crease.
  t = clamp01(t);
  return t * t * (3.0 - 2.0 * t);
}
// The % operator keeps the sign of a negative number, so a second step brings it into range:
// wrap(-1, 24) is 23.
int wrap(int i, int n) { return ((i % n) + n) % n; }

// Value noise that repeats with the block: lattice points every cellx by
// celly pixels, both dividing the block's size.
double tile_noise(double x, double y, int cellx, int celly, int seed) {
  // Only the lattice indices are wrapped, not the position. At x = W the column index is W /
  // cellx, which wraps to 0, so the value there equals the one at x = 0 and the next block carries
  // on without a seam.
  const int columns = W / cellx;
  const int rows = H / celly;
  const double gx = x / cellx;
  const double gy = y / celly;
  const int x0 = static_cast<int>(std::floor(gx));
  const int y0 = static_cast<int>(std::floor(gy));
  const double fx = smooth(gx - x0);
  const double fy = smooth(gy - y0);
  const auto at = [&](int i, int j) { return unit(hash(wrap(i, columns), wrap(j, rows), seed)); };
  return lerp(lerp(at(x0, y0), at(x0 + 1, y0), fx), lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
}

// The same noise at a pixel's centre.
double pixel_noise(int x, int y, int cellx, int celly, int seed) {
  return tile_noise(x + 0.5, y + 0.5, cellx, celly, seed);
}

// A pixel picked by chance, one in `odds`, the same in every block.
bool speck(int x, int y, int odds, int seed) { return hash(wrap(x, W), wrap(y, H), seed) % odds == 0; }

int rounded(double v) { return static_cast<int>(std::lround(v)); }

// Shapes: which pixels an object covers, for outlines and shadows.
class mask {
 public:
  mask(int width, int height)
      : width_(width), height_(height), on_(static_cast<std::size_t>(width) * height) {}
  // Points outside the picture count as empty. A shape that reaches the picture's side therefore
  // gets a rim there, unlike the `shape` tests further down, which answer beyond the block.
  bool at(int x, int y) const {
    return x >= 0 && x < width_ && y >= 0 && y < height_ && on_[static_cast<std::size_t>(y) * width_ + x];
  }
  void set(int x, int y) {
    if (x >= 0 && x < width_ && y >= 0 && y < height_) on_[static_cast<std::size_t>(y) * width_ + x] = true;
  }
  // A covered pixel with at least one empty neighbour above, below, left or right. Diagonal gaps
  // do not count, which keeps outlines one pixel thin.
  bool rim(int x, int y) const {
    return at(x, y) && (!at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1));
  }

 private:
  int width_;
  int height_;
  std::vector<bool> on_;
};

// Visits a pixel once, so a call to lighten inside f is not applied twice to the same place.
void each_pixel(const picture& p, const std::function<void(int, int)>& f) {
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) f(x, y);
}

// A soft oval of shadow on the ground, darkest in the middle.
void ground_shadow(picture& p, double cx, double cy, double rx, double ry) {
  // e is the squared distance from the centre in units of the oval's radii, so 1 is its edge. The
  // shadow darkens what is already there, so it has to come after the ground and before the object
  // that casts it.
  each_pixel(p, [&](int x, int y) {
    const double e = std::pow((x + 0.5 - cx) / rx, 2) + std::pow((y + 0.5 - cy) / ry, 2);
    if (e < 1.0) p.lighten(x, y, e < 0.45 ? -3 : -2);
  });
}

// How much light a surface of this slope catches (x right, y down).
double light(double nx, double ny) {
  // The part of the slope that faces the viewer follows from nx and ny, taking the normal as one
  // unit long. A flat spot (0, 0) gives 0.58, a slope to the upper left (-0.5, -0.5) about 0.98,
  // and its opposite falls below zero and is clamped to 0.
  const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
  return clamp01(-0.55 * nx - 0.6 * ny + 0.58 * nz);
}

void outline(picture& p, const mask& m, unsigned char colour) {
  // The mask must be complete before this runs, as the rim test looks at neighbours on all four
  // sides.
  each_pixel(p, [&](int x, int y) {
    if (m.rim(x, y)) p.put(x, y, colour);
  });
}

// Ground textures, as functions of a pixel within its block.

int grass_shade(int x, int y) {
  // n stays within 0.9 of zero, so the base shade is 5 plus or minus 2. Fine and coarse noise are
  // added so that neither lattice shows on its own.
  const double n = 0.8 * (pixel_noise(x, y, 6, 5, 11) - 0.5) + 1.0 * (pixel_noise(x, y, 3, 4, 12) - 0.5);
  int s = 5 + rounded(n * 1.8);
  // A bright speck has a dark pixel right below it, which reads as a blade of grass with its
  // shadow. Where two specks touch vertically, the lower one stays bright because its own test
  // comes first.
  if (speck(x, y, 19, 13))
    s += 2;
  else if (speck(x, y - 1, 19, 13))
    s -= 2;
  return s;
}

unsigned char grass_pixel(int x, int y) { return shade(greens, grass_shade(x, y)); }

unsigned char sand_pixel(int x, int y) {
  // The noise moves the shade by at most one step, so sand is smoother than grass. About one pixel
  // in 29 becomes a dark pit and, of the rest, one in 23 a lighter grain.
  const double n = 0.6 * (pixel_noise(x, y, 6, 5, 14) - 0.5) + 0.8 * (pixel_noise(x, y, 3, 4, 15) - 0.5);
  int s = 5 + rounded(n * 1.1);
  if (speck(x, y, 29, 16))
    s -= 2;
  else if (speck(x, y, 23, 17))
    s += 1;
  return shade(sands, s);
}

// Little arcs of crest on deep water, a few to a block, spread evenly
// and staggered so that they line up neither in rows nor in columns.
struct wave {
  int x, y;
};
// Left end and top row of the crests; wave_shade draws an arc five pixels wide and two rows high
// from each.
constexpr wave WAVES[] = {{2, 2}, {14, 7}, {8, 12}, {20, 17}};

int wave_shade(int x, int y) {
  // For the crest at (2, 2), row 2 is lit at x = 3, 4 and 5, brightest at 4, and row 3 at x = 2
  // and 6, which bends the ends down. Wrapping the offsets lets a crest that starts near the right
  // side finish at the left of the next block. The result -1 means no crest here.
  for (const wave& w : WAVES) {
    const int dx = wrap(x - w.x, W);
    const int dy = wrap(y - w.y, H);
    if (dy == 0 && dx >= 1 && dx <= 3) return dx == 2 ? 6 : 5;
    if (dy == 1 && (dx == 0 || dx == 4)) return 4;
  }
  return -1;
}

unsigned char deep_pixel(int x, int y) {
  const int w = wave_shade(x, y);
  if (w >= 0) return shade(waters, w);
  return shade(waters, 3);
}

// Water near a shore: foam on the sand, then shallows to the deep.
unsigned char water_pixel(int x, int y, double depth) {
  // The noise shifts the limits between the bands of shade by up to 0.8 pixel. The foam test uses
  // the plain depth instead, so the foam keeps to the first pixel from the shore. Open water
  // arrives with a depth of FAR and falls through to deep_pixel.
  const double d = depth + 1.6 * (pixel_noise(x, y, 4, 4, 21) - 0.5);
  if (depth < 1.0) return shade(waters, pixel_noise(x, y, 2, 2, 22) > 0.3 ? 10 : 8);
  if (d < 2.2) return shade(waters, 8);
  if (d < 3.8) return shade(waters, 7);
  if (d < 5.8) return shade(waters, 6);
  if (d < 8.5) return shade(waters, 5);
  return deep_pixel(x, y);
}

template <typename pixelfn>
picture filled(int columns, int rows, pixelfn pixel) {
  // The coordinates are wrapped before they reach the texture, so a picture of several blocks
  // shows the same ground as single blocks laid side by side.
  picture p(columns, rows);
  each_pixel(p, [&](int x, int y) { p.put(x, y, pixel(wrap(x, W), wrap(y, H))); });
  return p;
}

picture plain_grass(int columns = 1, int rows = 1) { return filled(columns, rows, grass_pixel); }

// Blending grounds at the corners. Each ground covers a share of the
// block that runs smoothly between its corners; the share's slope across
// every side is zero, so the edges of neighbouring blocks meet exactly.
constexpr double EDGE_WOBBLE = 0.45;
// Stands for no edge in reach, and also caps computed distances. It must stay above the widest
// threshold tested on a distance, 8.5 in water_pixel.
constexpr double FAR = 99.0;

double bare_coverage(const corners& k, ground g, double x, double y) {
  // A corner counts for g when its ground is g or comes later in the enum, so the enum's order is
  // the stacking order and grass has sand under it. With one of four corners set, the share in the
  // middle of the block is 0.25.
  const auto on = [g](ground c) { return c >= g ? 1.0 : 0.0; };
  const double u = smooth(x / W);
  const double v = smooth(y / H);
  return lerp(lerp(on(k.nw), on(k.ne), u), lerp(on(k.sw), on(k.se), u), v);
}

// The wobble dies out away from the edge, so a block of one ground has
// no edge at all.
double coverage(const corners& k, ground g, double x, double y) {
  // nearedge is 1 where the share is one half and 0 where it is 0 or 1, so the edge moves but
  // solid ground gets no holes. The noise repeats with the block, so two blocks that share a side
  // bend the edge alike there.
  const double bare = bare_coverage(k, g, x, y);
  const double nearedge = 4.0 * bare * (1.0 - bare);
  return bare + EDGE_WOBBLE * nearedge * (tile_noise(x, y, 6, 5, 40 + static_cast<int>(g)) - 0.5);
}

// Pixels from the ground's edge (positive inside it) and the direction
// towards the ground.
struct edge_sample {
  double distance;
  double towardx;
  double towardy;
};

// Estimates the distance as the share's excess over one half, divided by its slope per pixel: a
// share of 0.7 with a slope of 0.05 lies 4 pixels inside. The slope is measured half a pixel to
// either side. Where it is almost flat there is no direction, and dividing would blow up, so FAR
// with the matching sign is returned.
edge_sample edge_at(const corners& k, ground g, int px, int py) {
  const double x = px + 0.5;
  const double y = py + 0.5;
  const double f = coverage(k, g, x, y);
  const double gx = coverage(k, g, x + 0.5, y) - coverage(k, g, x - 0.5, y);
  const double gy = coverage(k, g, x, y + 0.5) - coverage(k, g, x, y - 0.5);
  const double length = std::hypot(gx, gy);
  if (length < 1e-5) return {f > 0.5 ? FAR : -FAR, 0.0, 0.0};
  return {std::clamp((f - 0.5) / length, -FAR, FAR), gx / length, gy / length};
}

unsigned char grass_edge_pixel(int x, int y, const edge_sample& g) {
  // The outermost pixel is a dark rim and the next one is lit or dulled by the way the edge faces.
  // A direction to the lower right means that the grass starts there, so its edge looks to the
  // upper left, where the light comes from.
  if (g.distance < 1.0) return shade(greens, 2);
  const int s = grass_shade(x, y);
  const bool lit = g.towardx + g.towardy > 0.6;  // the edge faces the light
  if (g.distance < 2.0) return shade(greens, lit ? s + 2 : s - 1);
  return shade(greens, s);
}

unsigned char sand_edge_pixel(int x, int y, const edge_sample& s, const edge_sample& g) {
  // Called where grass is absent, so g.distance is negative and its opposite is the distance to
  // the grass. Sand darkens in two steps towards the water, and by two more where grass to the
  // upper left shades it. sand_pixel returns a register, so the ramp's start is subtracted to get
  // a shade number that can be changed and clamped again.
  int k = 0;
  if (s.distance < 1.2)
    k = -2;
  else if (s.distance < 2.6)
    k = -1;
  const bool shaded = -g.distance < 2.5 && g.towardx + g.towardy < -0.5;  // grass towards the light
  return shade(sands, (sand_pixel(x, y) - sands.first) + k + (shaded ? -2 : 0));
}

// Where grass drops straight into water below it, its earthen bank shows.
bool under_bank(const edge_sample& land, const edge_sample& g) {
  // True below land whose grass edge and sand edge lie within half a pixel of each other. With the
  // land 2 pixels away, grass at 2.3 leaves no room for sand and shows a bank; grass at 4 has a
  // beach in between.
  return land.towardy < -0.55 && g.distance > land.distance - 0.5;
}

unsigned char bank_pixel(int x, int y, double depth) {
  // The bank is 3.4 pixels high, getting darker downwards, and the water's depth is counted from
  // its foot. The caller sends depths below 4.4 only, so the water drawn here is the one pixel of
  // foam; further out the depth counts from the land again.
  if (depth < 1.2) return shade(dirts, 4);
  if (depth < 2.4) return shade(dirts, 3);
  if (depth < 3.4) return shade(dirts, pixel_noise(x, y, 2, 2, 23) > 0.5 ? 2 : 1);
  return water_pixel(x, y, depth - 3.4);
}

unsigned char blended_pixel(const corners& k, int x, int y) {
  // Tested from the top of the stack down: grass, then sand, and water is what remains. At that
  // point s.distance is negative, so its opposite is the depth in pixels from the shore.
  const edge_sample g = edge_at(k, ground::grass, x, y);
  if (g.distance >= 0) return grass_edge_pixel(x, y, g);
  const edge_sample s = edge_at(k, ground::sand, x, y);
  if (s.distance >= 0) return sand_edge_pixel(x, y, s, g);
  const double depth = -s.distance;
  if (depth < 4.4 && under_bank(s, g)) return bank_pixel(x, y, depth);
  return water_pixel(x, y, depth);
}

// Paths: a band of earth along the lines from the block's middle to the
// middles of the sides it leaves through.
constexpr double PATH_HALF_WIDTH = 5.0;

double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  // Projects the point on the line and holds the result between the two ends, so points past an
  // end measure to that end. The two ends must differ, or this divides by zero.
  const double t = clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

double path_distance(int exits, double x, double y) {
  // Negative inside the path. The nearest of the arms decides, which joins them into one band. The
  // arms run 8 pixels past the block's side, so their rounded ends stay out of sight and the band
  // has its full width at the side. Without exits there is a round patch of about 6.5 pixels
  // radius in the middle.
  const double cx = W / 2.0;
  const double cy = H / 2.0;
  double d = exits ? FAR : std::hypot(x - cx, y - cy) - 1.5;
  if (exits & EXIT_NORTH) d = std::min(d, segment_distance(x, y, cx, cy, cx, -8));
  if (exits & EXIT_SOUTH) d = std::min(d, segment_distance(x, y, cx, cy, cx, H + 8));
  if (exits & EXIT_EAST) d = std::min(d, segment_distance(x, y, cx, cy, W + 8, cy));
  if (exits & EXIT_WEST) d = std::min(d, segment_distance(x, y, cx, cy, -8, cy));
  return d - PATH_HALF_WIDTH + 1.6 * (tile_noise(x, y, 4, 4, 50) - 0.5);
}

unsigned char earth_pixel(int x, int y) {
  // The noise gives shades 4 to 6; pebbles are 7 with a shadow of 3 one pixel to their lower
  // right.
  int s = 5 + rounded(1.2 * (pixel_noise(x, y, 4, 4, 51) - 0.5));
  if (speck(x, y, 17, 52))
    s = 7;
  else if (speck(x - 1, y - 1, 17, 52))
    s = 3;
  return shade(dirts, s);
}

// Objects.

struct blob {
  double x, y, r;
};

// A crown of leaves: a round mass of clumps, each catching the light.
void draw_crown(picture& p, mask& m, const std::vector<blob>& clumps, const blob& whole, int seed) {
  // The last clump in the list that covers a pixel owns it, so the list runs from back to front.
  // Light is half the clump's own roundness and half that of the whole crown, plus some noise, so
  // single clumps show while the tree still reads as one ball. Results beyond the ramp are clamped
  // by shade. The outline comes last, once the mask is complete.
  each_pixel(p, [&](int x, int y) {
    const double px = x + 0.5;
    const double py = y + 0.5;
    const blob* top = nullptr;
    for (const blob& c : clumps)
      if (std::hypot(px - c.x, py - c.y) < c.r) top = &c;
    if (!top) return;
    m.set(x, y);
    const double local = light((px - top->x) / top->r, (py - top->y) / top->r);
    const double overall = light((px - whole.x) / whole.r, (py - whole.y) / whole.r);
    const double lit = 0.5 * local + 0.5 * overall + 0.5 * (pixel_noise(x, y, 2, 2, seed) - 0.5);
    p.put(x, y, shade(leaves, 1 + rounded(lit * 7.5)));
  });
  outline(p, m, shade(leaves, 0));
}

std::vector<blob> clumps_around(const blob& whole, int count, double size, int seed) {
  // A large clump in the middle, set slightly to the lower right, with a ring of smaller ones
  // around it. The ring's distance and size add up to about the crown's radius: for a radius of
  // 8.2 and size 0.45 the furthest leaf is at most about 8.8 from the centre. The sort leaves out
  // the first clump, which has to stay at the back.
  std::vector<blob> clumps{{whole.x + 0.1 * whole.r, whole.y + 0.1 * whole.r, whole.r * 0.8}};
  for (int i = 0; i < count; ++i) {
    const double angle = 2.0 * 3.14159265358979 * (i + 0.3 * unit(hash(i, 0, seed))) / count;
    const double reach = whole.r * (1.0 - size) * (0.85 + 0.2 * unit(hash(i, 1, seed)));
    clumps.push_back({whole.x + std::cos(angle) * reach, whole.y + std::sin(angle) * reach * 0.9,
                      whole.r * size * (0.9 + 0.2 * unit(hash(i, 2, seed)))});
  }
  // The upper left clumps last, so they lie over the rest.
  std::sort(clumps.begin() + 1, clumps.end(),
            [&](const blob& a, const blob& b) { return a.x + a.y > b.x + b.y; });
  return clumps;
}

// A rounded lump shaded by its slope: rocks.
void draw_lump(picture& p, mask& m, double cx, double cy, double rx, double ry, int seed) {
  each_pixel(p, [&](int x, int y) {
    // Noise moves the edge in and out a little so that rocks are not perfect ovals. The slope is
    // scaled by 0.9 so that even the rim still faces the viewer slightly and does not fall off to
    // pure side light.
    const double nx = (x + 0.5 - cx) / rx;
    const double ny = (y + 0.5 - cy) / ry;
    const double wobble = 0.12 * (pixel_noise(x, y, 4, 4, seed) - 0.5);
    if (nx * nx + ny * ny > 1.0 + wobble) return;
    m.set(x, y);
    const double lit = light(nx * 0.9, ny * 0.9) + 0.35 * (pixel_noise(x, y, 2, 2, seed + 1) - 0.5);
    p.put(x, y, shade(stones, 2 + rounded(lit * 8.0)));
  });
  outline(p, m, shade(stones, 1));
}

// Bark, lit on its left.
void trunk(picture& p, int left, int top, int width, int bottom) {
  // Rows run up to and including bottom, columns up to but not including left + width. The
  // leftmost column is the lightest and the rightmost the darkest.
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x < left + width; ++x) {
      const int along = x - left;
      int s = along == 0 ? 4 : along == width - 1 ? 1 : 3;
      if (speck(x, y, 7, 60)) s -= 1;
      p.put(x, y, shade(woods, s));
    }
}

}  // namespace

std::uint32_t hash(int a, int b, int seed) {
  // The seed, a and b are mixed in one after the other, so swapping a and b gives another value.
  // Negative coordinates are fine, as the conversion to unsigned wraps. Any change to these
  // constants changes the noise and the scattered details throughout.
  std::uint32_t h = mixbits(static_cast<std::uint32_t>(seed) * 0x9e3779b9u + 0x632be5abu);
  h = mixbits(h ^ static_cast<std::uint32_t>(a) * 0x85ebca6bu);
  return mixbits(h ^ static_cast<std::uint32_t>(b) * 0xc2b2ae35u);
}

double value_noise(double x, double y, double step, int seed) {
  // The counterpart of tile_noise that does not wrap, for patterns that run on over many blocks.
  // step is the size of a lattice cell and must not be zero.
  const double gx = x / step;
  const double gy = y / step;
  const int x0 = static_cast<int>(std::floor(gx));
  const int y0 = static_cast<int>(std::floor(gy));
  const double fx = smooth(gx - x0);
  const double fy = smooth(gy - y0);
  const auto at = [&](int i, int j) { return unit(hash(i, j, seed)); };
  return lerp(lerp(at(x0, y0), at(x0 + 1, y0), fx), lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
}

unsigned char shade(const ramp& r, int k) {
  // Clamping keeps a shade inside its own ramp: in a run of 8 registers, step 10 gives step 7 and
  // step -2 gives step 0. The drawing code counts on this and adds or subtracts light without
  // checking.
  return static_cast<unsigned char>(r.first + std::clamp(k, 0, r.count - 1));
}

std::vector<rgbcolor> world_colors() {
  // The first register of a run gets the first key and the last one the last key. A run needs at
  // least two registers, or the division is by zero. Registers that belong to no ramp keep the
  // default rgbcolor.
  std::vector<rgbcolor> colours(REGISTER_COUNT);
  for (const ramp_colours& r : ramp_table())
    for (int k = 0; k < r.run.count; ++k)
      colours[static_cast<std::size_t>(r.run.first - FIRST_REGISTER + k)] =
          colour_along(r.keys, static_cast<double>(k) / (r.run.count - 1));
  return colours;
}

// The size is given in blocks, not pixels. The buffer's size is computed from width_ and height_,
// so the class must declare those two before pixels_.
picture::picture(int columns, int rows)
    : width_(columns * W), height_(rows * H), pixels_(static_cast<std::size_t>(width_) * height_) {}

void picture::lighten(int x, int y, int steps) {
  // Moves a pixel along the ramp it already belongs to, so shaded grass stays green and shaded
  // water stays blue. Negative steps darken; at the end of the ramp the shade stops changing.
  if (!inside(x, y)) return;
  const ramp* r = ramp_of(get(x, y));
  if (r) put(x, y, shade(*r, get(x, y) - r->first + steps));
}

void picture::cut(int column, int row, std::uint8_t* bitmap) const {
  // Copies one block, row by row. bitmap must have room for W * H bytes, and the block must lie
  // within the picture.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) bitmap[y * W + x] = get(column * W + x, row * H + y);
}

// Grounds.

namespace {

// Where the i-th decoration of a grass variant goes: lo .. lo + span - 1.
int decoration_spot(int seed, int i, int lo, int span, int axis) {
  // axis is 0 for x and 1 for y, so both come from separate hashes. With lo 3 and span 18 the
  // result is 3 to 20.
  return lo + static_cast<int>(hash(i, axis, seed) % span);
}

void add_tufts(picture& p, int seed) {
  // The ranges keep a tuft, which reaches one pixel each way, between x = 2 and 21 and y = 2 and
  // 16. Nothing touches the sides, so this block fits next to plain grass.
  for (int i = 0; i < 4; ++i) {
    const int x = decoration_spot(seed, i, 3, 18, 0);
    const int y = decoration_spot(seed, i, 3, 13, 1);
    for (int dx = -1; dx <= 1; ++dx) p.put(x + dx, y + 1, shade(greens, 2));
    p.put(x - 1, y, shade(greens, 7));
    p.put(x + 1, y, shade(greens, 7));
    p.put(x, y - 1, shade(greens, 8));
    p.put(x, y, shade(greens, 6));
  }
}

void add_clover(picture& p, int seed) {
  // Two rows of leaves, the upper one lighter, with a dark pixel below and a pale one above. It
  // reaches from x = 4 to 21 and y = 2 to 17.
  for (int i = 0; i < 3; ++i) {
    const int x = decoration_spot(seed, i, 4, 16, 0);
    const int y = decoration_spot(seed, i, 3, 13, 1);
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 3; ++dx) p.put(x + dx, y + dy, shade(greens, dy ? 6 : 8));
    p.put(x + 1, y + 2, shade(greens, 3));
    p.put(x + 1, y - 1, shade(plasters, 9));
  }
}

// A darker patch in the middle, fading out well before the sides.
void add_lush_patch(picture& p, int seed) {
  // Darkens the existing grass by one step and so keeps its texture. The noise frays the oval,
  // which at its widest reaches about 9.5 pixels sideways and 7.3 up or down from (12, 10).
  each_pixel(p, [&](int x, int y) {
    const double e = std::pow((x + 0.5 - 12) / 8.5, 2) + std::pow((y + 0.5 - 10) / 6.5, 2);
    if (e + 0.5 * (pixel_noise(x, y, 4, 4, seed) - 0.5) < 1.0) p.lighten(x, y, -1);
  });
  for (int i = 0; i < 6; ++i) {
    const int x = decoration_spot(seed, i, 5, 14, 0);
    const int y = decoration_spot(seed, i, 5, 10, 1);
    p.put(x, y, shade(greens, 8));
    p.put(x, y + 1, shade(greens, 6));
    p.put(x + 1, y + 2, shade(greens, 2));
  }
}

}  // namespace

picture grass(int variant) {
  // The variants share the same base grass and differ only in what is added away from the sides,
  // so they can be mixed freely. Any other number gives plain grass.
  picture p = plain_grass();
  const int seed = 70 + variant;
  if (variant == 1) add_tufts(p, seed);
  if (variant == 2) add_clover(p, seed);
  if (variant == 3) add_lush_patch(p, seed);
  return p;
}

picture sand(bool shells) {
  picture p = filled(1, 1, sand_pixel);
  if (shells) {
    p.put(6, 6, shade(pinks, 4));
    p.put(7, 6, shade(pinks, 3));
    p.put(6, 7, shade(sands, 3));
    p.put(7, 7, shade(sands, 3));
    p.put(16, 12, shade(plasters, 9));
    p.put(17, 12, shade(plasters, 8));
    p.put(16, 13, shade(sands, 3));
    p.put(17, 13, shade(sands, 3));
    p.put(10, 15, shade(stones, 5));
    p.put(11, 15, shade(stones, 4));
    p.put(11, 16, shade(sands, 3));
  }
  return p;
}

picture shallow_water() {
  return filled(1, 1, [](int x, int y) {
    // The ridge is zero where the noise passes through one half, so the bright pixels, where the
    // noise is between 0.44 and 0.56, form thin winding lines like light on the bottom. A coarser
    // noise varies the shade between them.
    const double ridge = std::abs(2.0 * pixel_noise(x, y, 6, 5, 24) - 1.0);
    int s = 6 + (pixel_noise(x, y, 12, 10, 25) > 0.6 ? 1 : 0);
    if (ridge < 0.12) s = 8;
    return shade(waters, s);
  });
}

picture ground_between(const corners& k) {
  picture p(1, 1);
  each_pixel(p, [&](int x, int y) { p.put(x, y, blended_pixel(k, x, y)); });
  return p;
}

picture path(int exits) {
  picture p = plain_grass();
  each_pixel(p, [&](int x, int y) {
    const double px = x + 0.5;
    const double py = y + 0.5;
    // Distances are taken at pixel centres. From 1 outwards the grass is kept, and the last pixel
    // before the earth is a darker rim. The shade test looks 1.5 pixels up and left and comes
    // before the bright edge, so the upper left margin is dark and the lower right one light.
    const double d = path_distance(exits, px, py);
    if (d >= 1.0) return;
    if (d >= 0.0) return p.put(x, y, shade(greens, 3));
    const bool shaded = path_distance(exits, px - 1.5, py - 1.5) > 0.0;  // grass towards the light
    if (shaded) return p.put(x, y, shade(dirts, 3));
    if (d > -1.0) return p.put(x, y, shade(dirts, 6));
    p.put(x, y, earth_pixel(x, y));
  });
  return p;
}

// Things on the ground.

picture flowers(bloom b) {
  // The five places are moved by up to 2 pixels sideways and 1 down, seeded by the kind of bloom.
  // Yellow flowers get a brown middle, as a yellow one would vanish among the petals.
  const ramp& petals = b == bloom::pink ? pinks : b == bloom::yellow ? yellows : violets;
  picture p = plain_grass();
  const int seed = 80 + static_cast<int>(b);
  const int places[5][2] = {{5, 5}, {14, 4}, {9, 11}, {18, 12}, {4, 15}};
  for (int i = 0; i < 5; ++i) {
    const int x = places[i][0] + static_cast<int>(hash(i, 0, seed) % 3);
    const int y = places[i][1] + static_cast<int>(hash(i, 1, seed) % 2);
    p.put(x - 1, y + 2, shade(greens, 7));
    p.put(x, y + 2, shade(greens, 3));
    p.put(x + 1, y + 2, shade(greens, 2));
    p.put(x - 1, y, shade(petals, 4));
    p.put(x + 1, y, shade(petals, 2));
    p.put(x, y - 1, shade(petals, 4));
    p.put(x, y + 1, shade(petals, 2));
    p.put(x, y, b == bloom::yellow ? shade(woods, 3) : shade(yellows, 3));
  }
  return p;
}

picture boulder() {
  picture p = plain_grass();
  ground_shadow(p, 14.0, 14.5, 10.0, 4.5);
  mask m(W, H);
  draw_lump(p, m, 11.5, 10.0, 8.5, 7.0, 90);
  // A small crack, put over the finished lump.
  p.put(9, 9, shade(stones, 3));
  p.put(10, 10, shade(stones, 3));
  p.put(10, 11, shade(stones, 2));
  return p;
}

picture stones_on_grass() {
  picture p = plain_grass();
  const double lumps[3][4] = {{7, 7, 4.5, 3.5}, {16, 12, 4.0, 3.2}, {8, 15, 3.0, 2.4}};
  for (const auto& l : lumps) {
    ground_shadow(p, l[0] + 1.5, l[1] + 1.8, l[2] + 1.0, l[3] * 0.8);
    // A fresh mask for each stone, so that each is outlined by itself and not as part of a joined
    // shape.
    mask m(W, H);
    draw_lump(p, m, l[0], l[1], l[2], l[3], 91 + static_cast<int>(l[0]));
  }
  return p;
}

picture sea_rock() {
  picture p = ground_between({ground::water, ground::water, ground::water, ground::water});
  mask m(W, H);
  // With water at all four corners the ground is deep water. A ring of foam goes down first,
  // brightest at its outer part, and the rock then covers its middle.
  each_pixel(p, [&](int x, int y) {
    const double e = std::pow((x + 0.5 - 12) / 9.5, 2) + std::pow((y + 0.5 - 12) / 6.0, 2);
    if (e < 1.0) p.put(x, y, shade(waters, e < 0.75 ? 8 : 10));
  });
  draw_lump(p, m, 12.0, 9.5, 7.5, 6.5, 92);
  return p;
}

// Walls, fences and the cottage.

namespace {

// A shape given by a test of any point, inside the block or beyond it,
// so that outlines and shadows run on across the block's sides.
using shape = std::function<bool(int, int)>;

// Because the shape also answers for points outside the block, a wall that leaves through a side
// gets no outline there and joins the one in the next block.
bool on_rim(const shape& s, int x, int y) {
  return s(x, y) && (!s(x - 1, y) || !s(x + 1, y) || !s(x, y - 1) || !s(x, y + 1));
}

void shadow_of(picture& p, const shape& s, int dx, int dy, int steps) {
  // Darkens pixels outside the shape whose point dx to the left and dy up is inside it. steps is
  // given as a positive number. A shadow cast from beyond the side shows up too, since the shape
  // is tested there as well.
  each_pixel(p, [&](int x, int y) {
    if (!s(x, y) && s(x - dx, y - dy)) p.lighten(x, y, -steps);
  });
}

bool within(int v, int lo, int hi) { return v >= lo && v < hi; }

// The parts of a wall or fence that run from the block's middle out
// through its exits, given as the band across each.
bool arms(int exits, int x, int y, int left, int right, int top, int bottom) {
  // Each exit is a band that starts in the middle and has no far end: with only a north exit, x
  // within the band and y = -5 is still part of the shape. on_rim and shadow_of need this to see
  // past the side.
  const bool across = within(x, left, right);
  const bool along = within(y, top, bottom);
  if (across && along) return true;
  if ((exits & EXIT_NORTH) && across && y < bottom) return true;
  if ((exits & EXIT_SOUTH) && across && y >= top) return true;
  if ((exits & EXIT_EAST) && along && x >= left) return true;
  if ((exits & EXIT_WEST) && along && x < right) return true;
  return false;
}

// Stone walls: a top of fitted stones and, where the wall runs
// crosswise, its face below.
constexpr int WALL_FACE = 5;

bool wall_top(int exits, int x, int y) { return arms(exits, x, y, 7, 17, 4, 12); }

bool wall_face(int exits, int x, int y) {
  if (wall_top(exits, x, y)) return false;
  // The face is the five rows below the lowest part of the top: a wall from west to east has its
  // top on rows 4 to 11 and its face on rows 12 to 16. With a south exit the top runs on down and
  // hides the face in its columns.
  for (int k = 1; k <= WALL_FACE; ++k)
    if (wall_top(exits, x, y - k)) return true;
  return false;
}

unsigned char wall_top_pixel(int x, int y) {
  // Stones are 6 pixels wide and 4 high with the joint included, and odd courses move by half a
  // stone. At (8, 5) the course is 1 and across is 11, which leaves 5 when divided by 6, so that
  // pixel is a joint. The hash takes the stone's number, so the whole stone gets one shade.
  const int course = wrap(y, H) / 4;
  const int row = wrap(y, 4);
  const int across = wrap(x + (course % 2) * 3, W);
  if (row == 3 || across % 6 == 5) return shade(stones, 2);
  int s = 6 + static_cast<int>(hash(across / 6, course, 61) % 3) - 1;
  if (row == 0 || across % 6 == 0) s += 1;
  if (row == 2) s -= 1;
  return shade(stones, s);
}

unsigned char wall_face_pixel(int x, int y) {
  // Here course is the row within a course of three, its last row being the joint. Stones are 4
  // wide, and every second course is moved by 2.
  const int course = wrap(y, 3);
  const int across = wrap(x + (wrap(y, 6) / 3) * 2, W);
  if (course == 2 || across % 4 == 3) return shade(stones, 1);
  return shade(stones, course == 0 ? 4 : 3);
}

// Fences: posts in the middle of the block and rails out to its exits.
bool fence_post(int x, int y) { return within(x, 10, 13) && within(y, 3, 15); }

bool fence_rail(int exits, int x, int y) {
  // Towards east and west there are two rails, one above the other. Towards north and south they
  // lie behind each other in this view, so a single band as wide as the post stands for both.
  const bool crosswise = within(y, 6, 8) || within(y, 10, 12);
  if ((exits & EXIT_EAST) && x >= 12 && crosswise) return true;
  if ((exits & EXIT_WEST) && x < 12 && crosswise) return true;
  const bool lengthwise = within(x, 10, 13);
  if ((exits & EXIT_NORTH) && y < 10 && lengthwise) return true;
  if ((exits & EXIT_SOUTH) && y >= 8 && lengthwise) return true;
  return false;
}

bool fence_part(int exits, int x, int y) { return fence_post(x, y) || fence_rail(exits, x, y); }

unsigned char fence_pixel(int exits, int x, int y) {
  // The post is tested first, so it stands in front of rails that pass through its rows.
  if (fence_post(x, y)) {
    if (y == 3) return shade(woods, 5);
    return shade(woods, x == 10 ? 4 : x == 11 ? 3 : 2);
  }
  if (within(x, 10, 13) && (exits & (EXIT_NORTH | EXIT_SOUTH)))
    return shade(woods, x == 10 ? 4 : x == 11 ? 3 : 2);
  return shade(woods, y == 6 || y == 10 ? 4 : 2);
}

// The cottage. Its body runs from BODY_LEFT in the first column to
// BODY_RIGHT in the last, its roof one pixel wider each way.
constexpr int BODY_LEFT = 3;
constexpr int BODY_RIGHT = 19;
constexpr int ROOF_LEFT = 1;
constexpr int ROOF_RIGHT = 21;
// Rows within the two-block roof picture. The roof is painted from RIDGE to EAVES + 2, rows 2 to
// 39.
constexpr int RIDGE = 2;
constexpr int EAVES = 37;

// Only the outer columns have an end wall; elsewhere the house fills the block from side to side,
// so any number of middle columns can be put between.
int left_of(column where, int edge) { return where == column::left ? edge : 0; }
int right_of(column where, int edge) { return where == column::right ? edge : W - 1; }

// Roof tiles in courses of three rows, each tile a little lighter on its
// left and with a dark lip under it.
unsigned char shingle_pixel(int x, int y) {
  // Called for rows from RIDGE + 3 on, so course and row are never negative. The base shade falls
  // from 6 near the ridge to 4 near the eaves: at y = 36 it is 6 - 34 / 14 = 4. Tiles are 4 pixels
  // wide and every second course is moved by 2.
  const int course = (y - RIDGE - 3) / 3;
  const int row = (y - RIDGE - 3) % 3;
  const int across = wrap(x + (course % 2) * 2, W);
  const int height = 6 - (y - RIDGE) / 14;
  const int tile = static_cast<int>(hash(across / 4, course, 63) % 3) - 1;
  if (row == 2) return shade(roofs, height - 3 + (across % 4 == 1 ? 1 : 0));
  if (across % 4 == 0) return shade(roofs, height - 2);
  return shade(roofs, height + tile / 2 + (across % 4 == 1 && row == 0 ? 2 : row == 0 ? 1 : 0));
}

bool house_end(column where, int x, int left, int right) {
  return (where == column::left && x == left) || (where == column::right && x == right);
}

unsigned char roof_pixel(column where, int x, int y) {
  const int left = left_of(where, ROOF_LEFT);
  const int right = right_of(where, ROOF_RIGHT);
  // The order sets what wins at the corners: the dark outline comes first, then the bright ridge
  // and the boards of the eaves, and tiles fill the rest.
  if (y == RIDGE || y == EAVES + 2) return shade(roofs, 0);
  if (house_end(where, x, left, right)) return shade(roofs, 0);
  if (y == RIDGE + 1) return shade(roofs, 8);
  if (y == RIDGE + 2) return shade(roofs, 5);
  if (y == EAVES) return shade(woods, 4);
  if (y == EAVES + 1) return shade(woods, 2);
  if (where == column::left && x == left + 1) return shade(roofs, 7);
  if (where == column::right && x == right - 1) return shade(roofs, 2);
  return shingle_pixel(x, y);
}

void draw_chimney(picture& p) {
  const shape chimney = [](int x, int y) { return within(x, 13, 20) && within(y, 1, 13); };
  // Darkens the tiles that are already painted, so the roof has to be finished before the chimney
  // is drawn.
  shadow_of(p, chimney, 2, 1, 2);
  each_pixel(p, [&](int x, int y) {
    if (!chimney(x, y)) return;
    if (on_rim(chimney, x, y)) return p.put(x, y, shade(stones, 1));
    if (y <= 3) return p.put(x, y, shade(stones, y == 2 ? 7 : 4));
    const bool joint = wrap(y, 3) == 0 || wrap(x + (y / 3) * 2, 4) == 0;
    p.put(x, y, joint ? shade(stones, 3) : shade(stones, x == 14 ? 7 : 5));
  });
}

unsigned char plaster_pixel(int x, int y) {
  int s = 6 + (pixel_noise(x, y, 3, 4, 62) > 0.65 ? 1 : 0);
  if (y < 3) s -= 3 - y;  // the shadow of the eaves
  return shade(plasters, s);
}

unsigned char wall_pixel(column where, int x, int y) {
  const int left = left_of(where, BODY_LEFT);
  const int right = right_of(where, BODY_RIGHT);
  // The stone footing is decided first, so posts and plaster stop at row 16. Adding 3 to x for
  // each row down shifts the joints so that they do not line up.
  if (y >= 16) {
    if (y == 16 || (x + (y - 16) * 3) % 5 == 0) return shade(stones, 2);
    return shade(stones, x == left ? 6 : 5);
  }
  if (house_end(where, x, left, right)) return shade(woods, 1);
  // Shifting x by one reuses the end test for the pixel just inside it: x - 1 finds left + 1, and
  // x + 1 finds right - 1.
  if (house_end(where, x - 1, left, right)) return shade(woods, 3);
  if (house_end(where, x + 1, left, right)) return shade(woods, 2);
  // Posts where the columns meet.
  if (x == 0 || x == W - 1) return shade(woods, x == 0 ? 2 : 3);
  if (y == 3) return shade(woods, 3);
  if (y == 4) return shade(woods, 1);
  return plaster_pixel(x, y);
}

void draw_window(picture& p) {
  for (int y = 5; y <= 15; ++y)
    for (int x = 7; x <= 16; ++x) {
      const bool frame = x == 7 || x == 16 || y == 5 || y == 13;
      // The box below the window is handled before the frame, as the frame's side columns would
      // otherwise run down through it. Of the glass, the part up and left of x + y = 20 is
      // lighter, and the glints lie on the diagonals where x + y is 16 or 23.
      if (y >= 14) {
        if (y == 14)
          p.put(x, y, shade(woods, 4));
        else
          p.put(x, y, shade(woods, 2));
        continue;
      }
      if (frame) {
        p.put(x, y, shade(woods, 2));
        continue;
      }
      if (x == 11 || y == 9) {
        p.put(x, y, shade(woods, 3));
        continue;
      }
      const bool glint = (x - 8) + (y - 6) == 2 || (x - 12) + (y - 10) == 1;
      p.put(x, y, shade(waters, glint ? 10 : (x + y < 20 ? 7 : 5)));
    }
  // Flowers in the window box.
  const int petals[] = {8, 11, 14};
  // Painted last, over the lower bar of the frame.
  for (int x : petals) {
    p.put(x, 13, shade(pinks, 4));
    p.put(x + 1, 13, shade(leaves, 4));
  }
}

// The shadow the house casts on the grass to its right.
void shadow_beside(picture& p, int from, int top) {
  for (int y = top; y < p.height(); ++y)
    for (int x = from; x < from + 3 && x < W; ++x) p.lighten(x, y, x == from ? -3 : -2);
}

}  // namespace

picture stone_wall(int exits) {
  picture p = plain_grass();
  // Top and face are joined into one shape, so the outline runs round both and not between them.
  const shape wall = [exits](int x, int y) { return wall_top(exits, x, y) || wall_face(exits, x, y); };
  shadow_of(p, wall, 2, 2, 2);
  each_pixel(p, [&](int x, int y) {
    if (!wall(x, y)) return;
    if (on_rim(wall, x, y)) return p.put(x, y, shade(stones, 1));
    p.put(x, y, wall_top(exits, x, y) ? wall_top_pixel(x, y) : wall_face_pixel(x, y));
  });
  return p;
}

picture fence(int exits) {
  picture p = plain_grass();
  const shape part = [exits](int x, int y) { return fence_part(exits, x, y); };
  shadow_of(p, part, 2, 2, 2);
  each_pixel(p, [&](int x, int y) {
    if (!part(x, y)) return;
    // The post is left out of the outline: it is three pixels wide, and a rim would take most of
    // its shading.
    p.put(x, y, on_rim(part, x, y) && !fence_post(x, y) ? shade(woods, 1) : fence_pixel(exits, x, y));
  });
  return p;
}

picture roof(column where, bool chimney) {
  picture p = plain_grass(1, 2);
  const int left = left_of(where, ROOF_LEFT);
  const int right = right_of(where, ROOF_RIGHT);
  // Only the right-hand column casts a shadow, as the light comes from the left. It starts one
  // pixel outside the roof, on grass the roof does not cover.
  if (where == column::right) shadow_beside(p, right + 1, RIDGE + 2);
  for (int y = RIDGE; y <= EAVES + 2; ++y)
    for (int x = left; x <= right; ++x) p.put(x, y, roof_pixel(where, x, y));
  if (chimney) draw_chimney(p);
  return p;
}

picture house_wall(column where, bool window) {
  picture p = plain_grass();
  const int left = left_of(where, BODY_LEFT);
  const int right = right_of(where, BODY_RIGHT);
  if (where == column::right) shadow_beside(p, right + 1, 0);
  for (int y = 0; y < H; ++y)
    for (int x = left; x <= right; ++x) p.put(x, y, wall_pixel(where, x, y));
  if (window) draw_window(p);
  return p;
}

picture door(bool painted) {
  // Painted over a finished middle wall. The two upper corners of the frame are skipped, so the
  // wall shows there and the doorway looks rounded.
  picture p = house_wall(column::middle, false);
  const ramp& wood = painted ? greens : woods;
  for (int y = 5; y < H; ++y)
    for (int x = 7; x <= 16; ++x) {
      const bool corner = y == 5 && (x == 7 || x == 16);
      if (corner) continue;
      if (x == 7 || x == 16 || y == 5) {
        p.put(x, y, shade(woods, 1));
        continue;
      }
      const bool gap = x == 10 || x == 13;
      int s = gap ? 1 : (x == 8 ? 5 : 3 + (x % 3 == 0 ? 1 : 0));
      if (y == 6) s -= 1;
      p.put(x, y, shade(wood, s));
    }
  p.put(14, 12, shade(yellows, 4));
  p.put(14, 13, shade(yellows, 1));
  // The doorstep replaces the bottom row of the door and reaches one pixel past the frame on both
  // sides.
  for (int x = 6; x <= 17; ++x) p.put(x, H - 1, shade(stones, x == 6 ? 4 : 6));
  return p;
}

// Trees, decks, the sign and the well.

namespace {

void draw_tree_crown(picture& p, const blob& whole, int clumps, double size, int seed) {
  // The mask covers the whole picture, not one block, so a crown that spans several blocks gets a
  // single outline.
  mask m(p.width(), p.height());
  draw_crown(p, m, clumps_around(whole, clumps, size, seed), whole, seed);
}

// A pine's tiers, narrow at the tip and wide at the foot, lit from the
// left.
struct tier {
  int top, bottom;
  double halfwidth;
};

bool in_tier(const tier& t, double cx, int x, int y) {
  if (y < t.top || y > t.bottom) return false;
  // The reach grows evenly from the top row to the full half width in the bottom row. For rows 1
  // to 12 and a half width of 5.5 it is about 0.46 in the first row; the extra 0.3 brings in the
  // two pixels whose centres are 0.5 from the axis. The last row is 12 pixels wide.
  const double reach = t.halfwidth * (y - t.top + 1) / (t.bottom - t.top + 1);
  return std::abs(x + 0.5 - cx) <= reach + 0.3;
}

void draw_pine_tiers(picture& p, double cx, const std::vector<tier>& tiers) {
  // The last matching tier owns a pixel, so tiers are listed from the top down and a lower one
  // overlaps the foot of the one above. own cannot be null, as the crown test has already found a
  // tier. The foot of each tier is darkened to set it off from the next.
  const shape crown = [&](int x, int y) {
    for (const tier& t : tiers)
      if (in_tier(t, cx, x, y)) return true;
    return false;
  };
  each_pixel(p, [&](int x, int y) {
    if (!crown(x, y)) return;
    const tier* own = nullptr;
    for (const tier& t : tiers)
      if (in_tier(t, cx, x, y)) own = &t;
    const double side = (x + 0.5 - cx) / own->halfwidth;
    const double depth = static_cast<double>(y - own->top) / (own->bottom - own->top + 1);
    double lit = 0.62 - 0.5 * side - 0.35 * depth + 0.45 * (pixel_noise(x, y, 2, 2, 64) - 0.5);
    if (y == own->bottom || !crown(x, y + 1)) lit -= 0.35;
    p.put(x, y, on_rim(crown, x, y) ? shade(leaves, 0) : shade(leaves, 1 + rounded(clamp01(lit) * 7.0)));
  });
}

unsigned char plank_pixel(int x, int y) {
  // Boards are 3 pixels wide, the third being the gap, so W must be a multiple of 3 for decks to
  // run on from block to block. Board shades are the same in each block.
  const int board = wrap(x, W) / 3;
  if (wrap(x, 3) == 2) return shade(woods, 1);
  int s = 4 + static_cast<int>(hash(board, 0, 65) % 2);
  if (y == 4) s += 1;
  if (speck(x, y, 11, 66)) s -= 1;
  return shade(woods, s);
}

bool is_water(unsigned char colour) { return colour >= waters.first && colour < waters.first + waters.count; }

void draw_pile(picture& p, int x) {
  for (int y = 17; y < H; ++y) {
    // Reads back the ground, which must be painted first, and draws the pile only where its left
    // pixel is water; over a beach none shows. The deck's shadow does not upset the test, as
    // lighten stays within the water ramp.
    const bool wet = is_water(p.get(x, y));
    if (!wet) continue;
    p.put(x, y, shade(woods, 3));
    p.put(x + 1, y, shade(woods, 1));
  }
  if (is_water(p.get(x, H - 1))) p.put(x - 1, H - 1, shade(waters, 9));
}

void draw_mooring_post(picture& p, int left) {
  // Starts at the top row and ends just below the planks, so it has to be drawn after them. The
  // band on row 3 sticks out by one pixel on both sides.
  for (int y = 0; y <= 17; ++y)
    for (int x = left; x < left + 3; ++x) {
      const int s = y == 0 ? 5 : x == left ? 4 : x == left + 1 ? 3 : 1;
      p.put(x, y, shade(woods, s));
    }
  p.put(left + 1, 0, shade(woods, 4));
  for (int x = left - 1; x <= left + 3; ++x)
    p.put(x, 3, shade(woods, x == left - 1 || x == left + 3 ? 1 : 2));
}

}  // namespace

picture round_tree() {
  picture p = plain_grass();
  ground_shadow(p, 14.5, 17.0, 8.5, 2.6);
  // The trunk goes in before the crown, so the leaves cover its upper part.
  trunk(p, 11, 12, 3, 17);
  draw_tree_crown(p, {12.0, 7.8, 8.2}, 6, 0.45, 67);
  return p;
}

picture bush() {
  picture p = plain_grass();
  ground_shadow(p, 14.0, 16.0, 9.0, 3.0);
  draw_tree_crown(p, {12.0, 10.5, 7.0}, 5, 0.5, 68);
  return p;
}

picture pine() {
  picture p = plain_grass(1, 2);
  ground_shadow(p, 15.0, 36.0, 9.0, 2.8);
  trunk(p, 11, 30, 3, 36);
  // Neighbouring tiers share six or seven rows, so no grass shows between them.
  draw_pine_tiers(p, 12.0, {{1, 12, 5.5}, {7, 20, 7.5}, {14, 27, 9.5}, {21, 33, 11.0}});
  return p;
}

picture oak() {
  picture p = plain_grass(2, 2);
  ground_shadow(p, 28.0, 36.0, 16.0, 3.6);
  trunk(p, 21, 26, 6, 36);
  // One pixel at either side of the foot widens the trunk into roots.
  p.put(20, 36, shade(woods, 3));
  p.put(27, 36, shade(woods, 1));
  draw_tree_crown(p, {24.0, 15.5, 15.5}, 9, 0.4, 69);
  return p;
}

picture deck(const corners& under, deck_end end) {
  picture p = ground_between(under);
  // The deck is built from below: ground, its shadow on rows 17 and 18, the piles, then the planks
  // on rows 3 to 16, and a mooring post at an end.
  for (int y = 17; y <= 18; ++y)
    for (int x = 0; x < W; ++x) p.lighten(x, y, y == 17 ? -3 : -2);
  draw_pile(p, 4);
  draw_pile(p, 16);
  for (int y = 3; y <= 16; ++y)
    for (int x = 0; x < W; ++x) {
      if (y == 3 || y == 16)
        p.put(x, y, shade(woods, 1));
      else if (y == 15)
        p.put(x, y, shade(woods, 2));
      else
        p.put(x, y, plank_pixel(x, y));
    }
  if (end == deck_end::east) draw_mooring_post(p, 19);
  if (end == deck_end::west) draw_mooring_post(p, 2);
  return p;
}

picture signpost() {
  picture p = plain_grass();
  const shape sign = [](int x, int y) {
    return (within(x, 4, 20) && within(y, 2, 11)) || (within(x, 11, 13) && within(y, 11, 18));
  };
  shadow_of(p, sign, 2, 2, 2);
  each_pixel(p, [&](int x, int y) {
    if (!sign(x, y)) return;
    if (y >= 11) return p.put(x, y, shade(woods, x == 11 ? 3 : 1));
    if (on_rim(sign, x, y)) return p.put(x, y, shade(woods, 1));
    if (y == 3 || x == 5) return p.put(x, y, shade(woods, 5));
    // Marks on three rows, two pixels wide at most places, left out for about one pair of columns
    // in four so that they look like words.
    const bool letters = (y == 5 || y == 7 || y == 9) && within(x, 7, 18) && hash(x / 2, y, 70) % 4 != 0;
    p.put(x, y, letters ? shade(woods, 1) : shade(woods, y == 10 ? 3 : 4));
  });
  return p;
}

picture well() {
  picture p = plain_grass();
  const auto oval = [](int x, int y, double cy, double rx, double ry) {
    return std::pow((x + 0.5 - 12.0) / rx, 2) + std::pow((y + 0.5 - cy) / ry, 2) <= 1.0;
  };
  const shape top = [&](int x, int y) { return oval(x, y, 10.0, 9.0, 5.5); };
  // The well's outer form is the upper oval, the same oval three rows lower, and the block between
  // their sides, which gives a short drum.
  const shape body = [&](int x, int y) {
    return top(x, y) || oval(x, y, 13.0, 9.0, 5.5) || (within(x, 3, 21) && within(y, 10, 14));
  };
  shadow_of(p, body, 2, 2, 2);
  each_pixel(p, [&](int x, int y) {
    if (!body(x, y)) return;
    if (on_rim(body, x, y)) return p.put(x, y, shade(stones, 1));
    // Tested from the middle outwards: the opening first, then the ring of stones around it, and
    // what remains is the front. The opening's upper half is darker, as its edge shades it.
    if (oval(x, y, 10.0, 5.5, 2.8)) return p.put(x, y, shade(waters, y < 10 ? 0 : 1));
    if (top(x, y)) return p.put(x, y, wall_top_pixel(x, y + 1));
    p.put(x, y, wall_face_pixel(x, y));
  });
  for (int y = 1; y <= 11; ++y) {
    p.put(3, y, shade(woods, 4));
    p.put(4, y, shade(woods, 2));
    p.put(19, y, shade(woods, 4));
    p.put(20, y, shade(woods, 2));
  }
  // The beam is drawn after the posts, so it covers their tops.
  for (int x = 2; x <= 21; ++x) {
    p.put(x, 1, shade(woods, 5));
    p.put(x, 2, shade(woods, 2));
  }
  for (int y = 3; y <= 6; ++y) p.put(12, y, shade(plasters, 5));
  for (int x = 10; x <= 14; ++x) {
    p.put(x, 7, shade(woods, 4));
    p.put(x, 8, shade(woods, 2));
  }
  return p;
}

}  // namespace worldart
