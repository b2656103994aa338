#include "platform/sdl_geometry.h"

#include <gtest/gtest.h>

namespace {

using pc::area;
using pc::extent;
using pc::point;

TEST(sdl_geometry_test, initial_window_size_prefers_nine_sixty_by_seven_twenty_and_shrinks_to_fit_at_4_by_3) {
  struct row {
    extent desktop;
    extent expected;
  };
  const row rows[] = {
      {{1920, 1050}, {960, 720}}, {{960, 720}, {960, 720}},
      {{1024, 700}, {933, 700}},  // too short: height rules
      {{800, 1000}, {800, 600}},  // too narrow: width rules
      {{640, 480}, {640, 480}},
  };
  for (const row& r : rows) {
    const extent size = pc::initial_window_size(r.desktop);
    EXPECT_EQ(size.width, r.expected.width) << r.desktop.width << "x" << r.desktop.height;
    EXPECT_EQ(size.height, r.expected.height) << r.desktop.width << "x" << r.desktop.height;
  }
}

TEST(sdl_geometry_test, picture_area_is_the_largest_centred_4_by_3_rectangle) {
  struct row {
    extent window;
    area expected;
  };
  const row rows[] = {
      {{960, 720}, {0, 0, 960, 720}},
      {{1920, 1080}, {240, 0, 1440, 1080}},  // bars left and right
      {{1280, 1024}, {0, 32, 1280, 960}},    // bars top and bottom
      {{321, 240}, {0, 0, 320, 240}},        // odd spare column goes right
      {{0, 0}, {0, 0, 1, 1}},                // minimised: nothing divides by zero
  };
  for (const row& r : rows) {
    const area a = pc::picture_area(r.window);
    EXPECT_EQ(a.x, r.expected.x) << r.window.width << "x" << r.window.height;
    EXPECT_EQ(a.y, r.expected.y) << r.window.width << "x" << r.window.height;
    EXPECT_EQ(a.width, r.expected.width) << r.window.width << "x" << r.window.height;
    EXPECT_EQ(a.height, r.expected.height) << r.window.width << "x" << r.window.height;
  }
}

TEST(sdl_geometry_test, screen_pixel_at_maps_through_the_picture_and_clamps_bars_and_outside_to_the_edge) {
  const area picture = pc::picture_area({1920, 1080});  // 1440 x 1080 at x 240
  struct row {
    point window;
    point expected;
  };
  const row rows[] = {
      {{240, 0}, {0, 0}},                                  // top left corner of the picture
      {{1679, 1079}, {319, 199}},                          // bottom right corner
      {{244, 5}, {0, 0}},                                  // 4.5 window pixels a column, 5.4 a row
      {{245, 6}, {1, 1}},         {{100, 540}, {0, 100}},  // left bar
      {{1800, 540}, {319, 100}},                           // right bar
      {{-50, -50}, {0, 0}},                                // beyond the window's top left
      {{5000, 3000}, {319, 199}},                          // far beyond the bottom right
  };
  for (const row& r : rows) {
    const point p = pc::screen_pixel_at(picture, r.window);
    EXPECT_EQ(p, r.expected) << "window (" << r.window.x << ", " << r.window.y << ") gave (" << p.x << ", "
                             << p.y << ")";
  }
}

// Warping the host pointer to a pixel must read back as that pixel, or a
// program that sets the pointer sees it jump.
TEST(sdl_geometry_test, window_point_of_reads_back_as_the_same_pixel_for_every_pixel) {
  const extent windows[] = {{320, 240},   {400, 300},   {641, 481}, {960, 720},
                            {1920, 1080}, {1280, 1024}, {333, 777}};
  for (const extent& w : windows) {
    const area picture = pc::picture_area(w);
    int mismatches = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (pc::screen_pixel_at(picture, pc::window_point_of(picture, {x, y})) != point{x, y}) ++mismatches;
    EXPECT_EQ(mismatches, 0) << "window " << w.width << "x" << w.height;
  }
}

TEST(sdl_geometry_test, window_point_of_lies_in_the_middle_of_the_pixels_block) {
  const area picture = pc::picture_area({960, 720});  // 3 x 3.6 window pixels a pixel
  EXPECT_EQ(pc::window_point_of(picture, {0, 0}), (point{1, 1}));
  EXPECT_EQ(pc::window_point_of(picture, {319, 199}), (point{958, 718}));
  EXPECT_EQ(pc::window_point_of(picture, {-3, 400}), (point{1, 718}));  // clamped to the screen
}

}  // namespace
