#include "tools/icon.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct rgba {
  int r, g, b, a;
};

rgba at(const std::vector<std::uint32_t>& pixels, int size, double x, double y) {
  const int px = static_cast<int>(x * size), py = static_cast<int>(y * size);
  const std::uint32_t p = pixels[static_cast<std::size_t>(py) * size + px];
  return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF),
          static_cast<int>(p >> 24)};
}

// The middle of map cell (column, row), as a fraction of the side.
double cell_middle(int index) {
  const double cell = (icon::MAP_RIGHT - icon::MAP_LEFT) / icon::CELLS;
  return icon::MAP_LEFT + (index + 0.5) * cell;
}

// A point on the pencil's axis, `along` from its tip (0..1).
void on_pencil(double along, double& x, double& y) {
  x = icon::TIP_X + (icon::END_X - icon::TIP_X) * along;
  y = icon::TIP_Y + (icon::END_Y - icon::TIP_Y) * along;
}

class icon_test : public ::testing::TestWithParam<int> {};

TEST_P(icon_test, the_icon_is_the_same_picture_at_every_size) {
  const int size = GetParam();
  const std::vector<std::uint32_t> pixels = icon::draw(size);
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size) * size);

  // Transparent outside the rounded sheet, opaque on it.
  for (double x : {0.0, 1.0 - 1.0 / size})
    for (double y : {0.0, 1.0 - 1.0 / size}) EXPECT_EQ(at(pixels, size, x, y).a, 0) << x << "," << y;
  EXPECT_EQ(at(pixels, size, 0.5, 0.07).a, 255);

  // Each cell shows its ground: water blue, grass green, sand light and
  // warm, stone grey.
  const double cell = (icon::MAP_RIGHT - icon::MAP_LEFT) / icon::CELLS;
  const rgba water = at(pixels, size, icon::MAP_LEFT + 2 * cell + 0.05, icon::MAP_LEFT + 0.05);
  EXPECT_GT(water.b, water.r + 40) << "water at the top right, left of the eraser";
  const rgba grass = at(pixels, size, cell_middle(0) + 0.03, cell_middle(1) + 0.02);
  EXPECT_GT(grass.g, grass.r + 30);
  EXPECT_GT(grass.g, grass.b + 30) << "grass on the left";
  const rgba sand = at(pixels, size, cell_middle(2) + 0.05, cell_middle(2) + 0.05);
  EXPECT_GT(sand.r, 150);
  EXPECT_GT(sand.r, sand.b + 40) << "sand at the bottom right";
  EXPECT_EQ(icon::cell_ground(0, 2), icon::ground::stone);

  // The grid: dark between two cells.
  const double border = icon::MAP_LEFT + cell;
  const rgba line = at(pixels, size, border, cell_middle(0) - 0.08);
  EXPECT_LT(line.r + line.g + line.b, 3 * 60) << "grid line between the first two columns";

  // The pencil: a yellow body, a pink eraser, a dark tip.
  double x, y;
  on_pencil((icon::WOOD_END + icon::BODY_END) / 2, x, y);
  const rgba body = at(pixels, size, x, y);
  EXPECT_GT(body.r, 200);
  EXPECT_GT(body.g, 140);
  EXPECT_LT(body.b, 80) << "the pencil's body is yellow";
  on_pencil((icon::FERRULE_END + 1.0) / 2, x, y);
  const rgba eraser = at(pixels, size, x, y);
  EXPECT_GT(eraser.r, eraser.g + 60) << "the eraser is pink";
  on_pencil(0.02, x, y);
  const rgba tip = at(pixels, size, x, y);
  EXPECT_LT(tip.r + tip.g + tip.b, 3 * 90) << "the tip is dark";
}

INSTANTIATE_TEST_SUITE_P(sizes, icon_test, ::testing::Values(32, 64, 256));

}  // namespace
