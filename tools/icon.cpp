#include "tools/icon.h"

#include <algorithm>
#include <cmath>

namespace icon {

namespace {

struct colour {
  double r, g, b, a;
};

constexpr colour opaque(int rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1.0};
}

constexpr double PI = 3.14159265358979323846;
constexpr colour CLEAR{0, 0, 0, 0};
constexpr colour SHEET = opaque(0x27303c);
constexpr colour SHEET_RIM = opaque(0x46566a);
constexpr colour GRID = opaque(0x151a21);
constexpr colour OUTLINE = opaque(0x1b1612);
constexpr colour GRAPHITE = opaque(0x3a3a44);
constexpr colour WOOD = opaque(0xe8c38e);
constexpr colour BODY = opaque(0xf2b321);
constexpr colour BODY_SHADE = opaque(0xc98a12);
constexpr colour FERRULE = opaque(0xb9c0c8);
constexpr colour ERASER = opaque(0xe7788a);

// Deterministic hash noise of our own, 0..1.
double noise(int a, int b, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(a) * 0x9E3779B1u ^
                    static_cast<std::uint32_t>(b) * 0x85EBCA77u ^
                    static_cast<std::uint32_t>(seed) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return (h & 0xFFFF) / 65535.0;
}

colour mix(colour a, colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A ground at (s, t), its cell's own coordinates 0..1, lit from the top left.
colour ground_at(ground kind, double s, double t, int column, int row) {
  const double light = 0.08 * (1.0 - s - t);  // brighter towards the top left
  colour c{};
  switch (kind) {
    case ground::grass: {
      c = opaque(0x4f9a3a);
      // Tufts: short darker strokes on a coarse lattice.
      const int u = static_cast<int>(s * 5), v = static_cast<int>(t * 4);
      const double fu = s * 5 - u, fv = t * 4 - v;
      if (noise(u + column * 5, v + row * 4, 1) > 0.45 && std::fabs(fu - 0.5) < 0.12 && fv > 0.35 && fv < 0.8)
        c = opaque(0x2f6e26);
      break;
    }
    case ground::water: {
      c = opaque(0x2f6fc0);
      // Light crests of waves.
      const double wave = t * 3 + 0.12 * std::sin((s + column) * 3 * PI);
      if (wave - std::floor(wave) < 0.16) c = opaque(0x9cc8f0);
      break;
    }
    case ground::sand: {
      c = opaque(0xe2c77f);
      const int u = static_cast<int>(s * 6), v = static_cast<int>(t * 6);
      if (noise(u + column * 6, v + row * 6, 2) > 0.8) c = opaque(0xb99a55);
      break;
    }
    case ground::stone: {
      // Paving: rows of slabs, every other row shifted by half a slab.
      c = opaque(0x9a9a98);
      const double rows = t * 3;
      const int slab_row = static_cast<int>(rows);
      const double across = s * 2 + (slab_row % 2 ? 0.5 : 0.0);
      if (rows - slab_row < 0.12 || across - std::floor(across) < 0.08) c = opaque(0x5e5e5c);
      break;
    }
  }
  return {std::clamp(c.r + light, 0.0, 1.0), std::clamp(c.g + light, 0.0, 1.0),
          std::clamp(c.b + light, 0.0, 1.0), 1.0};
}

// Whether (x, y) is inside the rounded square from lo to hi, corners of radius r.
bool in_rounded(double x, double y, double lo, double hi, double r) {
  if (x < lo || x > hi || y < lo || y > hi) return false;
  const double cx = std::clamp(x, lo + r, hi - r), cy = std::clamp(y, lo + r, hi - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The pencil at (x, y), or nothing: in its own frame, `along` from the tip
// to the eraser's end (0..1 of its length), `across` from its axis.
bool pencil_at(double x, double y, colour& out) {
  const double dx = END_X - TIP_X, dy = END_Y - TIP_Y;
  const double length = std::sqrt(dx * dx + dy * dy);
  const double ex = dx / length, ey = dy / length;
  const double along = ((x - TIP_X) * ex + (y - TIP_Y) * ey) / length;
  const double across = ((x - TIP_X) * -ey + (y - TIP_Y) * ex) / length;  // positive: lower right side
  const double half = 0.11, outline = 0.035;
  // The sharpened end is a cone from the tip to the body's full width.
  const double width = along < WOOD_END ? half * std::max(along, 0.0) / WOOD_END : half;
  if (along < -outline * 1.6 || along > 1.0 + outline) return false;
  if (std::fabs(across) > width + outline) return false;
  if (along < 0 || along > 1.0 || std::fabs(across) > width) {
    out = OUTLINE;
    return true;
  }
  if (along < WOOD_END * 0.4)
    out = GRAPHITE;
  else if (along < WOOD_END)
    out = WOOD;
  else if (along < BODY_END)
    out = across > half * 0.35 ? BODY_SHADE : BODY;
  else if (along < FERRULE_END)
    out = std::fmod(along * 60, 1.0) < 0.2 ? mix(FERRULE, OUTLINE, 0.4) : FERRULE;
  else
    out = ERASER;
  return true;
}

colour sample(double x, double y) {
  if (!in_rounded(x, y, SHEET_LEFT, SHEET_RIGHT, 0.13)) return CLEAR;
  colour c = in_rounded(x, y, SHEET_LEFT + 0.025, SHEET_RIGHT - 0.025, 0.11) ? SHEET : SHEET_RIM;
  const double cell = (MAP_RIGHT - MAP_LEFT) / CELLS;
  const double grid = 0.018;  // half the width of a grid line
  if (x >= MAP_LEFT - grid && x <= MAP_RIGHT + grid && y >= MAP_LEFT - grid && y <= MAP_RIGHT + grid) {
    c = GRID;
    const double u = (x - MAP_LEFT) / cell, v = (y - MAP_LEFT) / cell;
    const int column = std::clamp(static_cast<int>(std::floor(u)), 0, CELLS - 1);
    const int row = std::clamp(static_cast<int>(std::floor(v)), 0, CELLS - 1);
    const double s = u - column, t = v - row;
    const double margin = grid / cell;
    if (s > margin && s < 1 - margin && t > margin && t < 1 - margin)
      c = ground_at(cell_ground(column, row), s, t, column, row);
  }
  colour pencil{};
  if (pencil_at(x, y, pencil)) c = pencil;
  return c;
}

std::uint8_t byte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

ground cell_ground(int column, int row) {
  static constexpr ground cells[CELLS][CELLS] = {{ground::grass, ground::grass, ground::water},
                                                 {ground::grass, ground::sand, ground::water},
                                                 {ground::stone, ground::sand, ground::sand}};
  return cells[row][column];
}

std::vector<std::uint32_t> draw(int size) {
  constexpr int SAMPLES = 4;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      // Colours are averaged weighted by their coverage (premultiplied).
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < SAMPLES; ++sy)
        for (int sx = 0; sx < SAMPLES; ++sx) {
          const colour c = sample((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      const double alpha = a / (SAMPLES * SAMPLES);
      const std::uint32_t argb = a > 0 ? static_cast<std::uint32_t>(byte(alpha)) << 24 |
                                             static_cast<std::uint32_t>(byte(r / a)) << 16 |
                                             static_cast<std::uint32_t>(byte(g / a)) << 8 | byte(b / a)
                                       : 0;
      pixels[static_cast<std::size_t>(py) * size + px] = argb;
    }
  return pixels;
}

}  // namespace icon
