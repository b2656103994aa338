// The stretch of the 320 x 200 frame onto a window's surface (scaling
// up): every screen pixel shown, in order, in runs that differ by at most one target
// pixel, crisp squares at whole factors, the pixel the pointer is warped
// to showing that pixel, and nothing drawn over the bars.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/frame.h"
#include "platform/sdl_geometry.h"

namespace {

constexpr std::uint32_t BAR = 0xDEADBEEFu;

// Each frame pixel holds its own place: column in the low 16 bits, row
// in the high ones.
std::vector<std::uint32_t> numbered_frame() {
  std::vector<std::uint32_t> frame(pc::SCREEN_BYTES);
  for (int y = 0; y < pc::SCREEN_ROWS; ++y)
    for (int x = 0; x < pc::SCREEN_COLUMNS; ++x)
      frame[y * pc::SCREEN_COLUMNS + x] =
          (static_cast<std::uint32_t>(y) << 16) | static_cast<std::uint32_t>(x);
  return frame;
}

struct target {
  target(int w, int h, int padding) : width(w), height(h), pitch((w + padding) * 4), bytes(pitch * h) {
    for (std::size_t i = 0; i < bytes.size(); i += 4) std::memcpy(&bytes[i], &BAR, 4);
  }
  std::uint32_t at(int x, int y) const {
    std::uint32_t value;
    std::memcpy(&value, &bytes[static_cast<std::size_t>(y) * pitch + x * 4], 4);
    return value;
  }
  int width;
  int height;
  int pitch;
  std::vector<std::uint8_t> bytes;
};

pc::point shown(std::uint32_t value) {
  return {static_cast<int>(value & 0xFFFF), static_cast<int>(value >> 16)};
}

// Draws into a target of this size (rows a few pixels longer than the
// window, as surfaces may have) and checks what every pixel shows.
void check_stretch(int window_width, int window_height) {
  SCOPED_TRACE(testing::Message() << window_width << " x " << window_height);
  const pc::area picture = pc::picture_area({window_width, window_height});
  target surface(window_width, window_height, 3);
  const std::vector<std::uint32_t> frame = numbered_frame();
  pc::stretch_frame(frame.data(), surface.bytes.data(), surface.pitch, picture);

  std::vector<int> column_runs(pc::SCREEN_COLUMNS);
  std::vector<int> row_runs(pc::SCREEN_ROWS);
  for (int y = 0; y < surface.height; ++y) {
    for (int x = 0; x < surface.pitch / 4; ++x) {
      const bool inside =
          x >= picture.x && x < picture.x + picture.width && y >= picture.y && y < picture.y + picture.height;
      const std::uint32_t value = surface.at(x, y);
      if (!inside) {
        ASSERT_EQ(value, BAR) << "drawn outside the picture at " << x << ", " << y;
        continue;
      }
      const pc::point p = shown(value);
      ASSERT_LT(p.x, pc::SCREEN_COLUMNS);
      ASSERT_LT(p.y, pc::SCREEN_ROWS);
      if (x > picture.x) {
        const int step = p.x - shown(surface.at(x - 1, y)).x;
        ASSERT_TRUE(step == 0 || step == 1) << "columns out of order at " << x << ", " << y;
      }
      if (y > picture.y) {
        const int step = p.y - shown(surface.at(x, y - 1)).y;
        ASSERT_TRUE(step == 0 || step == 1) << "rows out of order at " << x << ", " << y;
      }
      if (y == picture.y) ++column_runs[p.x];
      if (x == picture.x) ++row_runs[p.y];
    }
  }
  const auto check_runs = [](const std::vector<int>& runs, int span, const char* what) {
    const int shortest = span / static_cast<int>(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i)
      EXPECT_TRUE(runs[i] == shortest || runs[i] == shortest + 1)
          << what << " " << i << " is " << runs[i] << " pixels wide";
  };
  check_runs(column_runs, picture.width, "column");
  check_runs(row_runs, picture.height, "row");

  // Where the pointer is put for a pixel, that pixel shows, once each
  // pixel spans two target pixels or more (below that the pointer's
  // left-edge mapping and the picture's centre sampling may part by one).
  if (picture.width < 2 * pc::SCREEN_COLUMNS || picture.height < 2 * pc::SCREEN_ROWS) return;
  for (int y = 0; y < pc::SCREEN_ROWS; y += 7)
    for (int x = 0; x < pc::SCREEN_COLUMNS; x += 3) {
      const pc::point warp = pc::window_point_of(picture, {x, y});
      const pc::point p = shown(surface.at(warp.x, warp.y));
      EXPECT_TRUE(p.x == x && p.y == y) << "pixel " << x << ", " << y << " shows " << p.x << ", " << p.y;
    }
}

TEST(frame_test, stretch_shows_every_screen_pixel_in_order_inside_the_picture_only) {
  check_stretch(960, 720);    // the usual window, 3 x
  check_stretch(1920, 1440);  // a full screen, 6 x
  check_stretch(400, 300);    // 1.25 x by 1.5 x
  check_stretch(1200, 600);   // 2.5 x with bars at the sides
  check_stretch(1001, 900);   // odd sizes, bars above and below
  check_stretch(333, 250);
}

TEST(frame_test, stretch_by_a_whole_factor_makes_crisp_squares) {
  const std::vector<std::uint32_t> frame = numbered_frame();
  for (const int factor : {2, 3, 4, 5, 6}) {
    const pc::area picture{7, 5, pc::SCREEN_COLUMNS * factor, pc::SCREEN_ROWS * factor};
    target surface(picture.x + picture.width, picture.y + picture.height, 0);
    pc::stretch_frame(frame.data(), surface.bytes.data(), surface.pitch, picture);
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        ASSERT_EQ(surface.at(picture.x + x, picture.y + y),
                  frame[(y / factor) * pc::SCREEN_COLUMNS + x / factor])
            << "factor " << factor << " at " << x << ", " << y;
  }
}

}  // namespace
