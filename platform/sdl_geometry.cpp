#include "platform/sdl_geometry.h"

#include <algorithm>

#include "platform/machine.h"

namespace pc {

namespace {

constexpr extent PREFERRED_WINDOW = {960, 720};

// Rounds towards minus infinity, as window points left of the picture
// must land left of pixel 0 and not on it.
long long floor_div(long long numerator, long long denominator) {
  long long quotient = numerator / denominator;
  if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
  return quotient;
}

long long ceil_div(long long numerator, long long denominator) { return -floor_div(-numerator, denominator); }

// The window offsets showing one screen pixel along one axis run from the
// first offset at or after the pixel's left edge to the last one before
// the next pixel's edge; their middle is the pixel's centre.
int centre_offset(int pixel, int pixels, int span) {
  const long long first = ceil_div(static_cast<long long>(pixel) * span, pixels);
  const long long next = ceil_div(static_cast<long long>(pixel + 1) * span, pixels);
  const long long last = next > first ? next - 1 : first;
  return static_cast<int>((first + last) / 2);
}

int pixel_along(int offset, int pixels, int span) {
  const long long pixel = floor_div(static_cast<long long>(offset) * pixels, span);
  return static_cast<int>(pixel < 0 ? 0 : (pixel >= pixels ? pixels - 1 : pixel));
}

}  // namespace

extent initial_window_size(extent usable_desktop) {
  if (usable_desktop.width >= PREFERRED_WINDOW.width && usable_desktop.height >= PREFERRED_WINDOW.height)
    return PREFERRED_WINDOW;
  const area fit = picture_area(usable_desktop);
  return {fit.width, fit.height};
}

area picture_area(extent window) {
  const int width = std::max(window.width, 1);
  const int height = std::max(window.height, 1);
  area picture{0, 0, width, height};
  if (width * 3 <= height * 4)
    picture.height = width * 3 / 4;
  else
    picture.width = height * 4 / 3;
  if (picture.width < 1) picture.width = 1;
  if (picture.height < 1) picture.height = 1;
  picture.x = (width - picture.width) / 2;
  picture.y = (height - picture.height) / 2;
  return picture;
}

point screen_pixel_at(const area& picture, point window_point) {
  return {pixel_along(window_point.x - picture.x, SCREEN_COLUMNS, picture.width),
          pixel_along(window_point.y - picture.y, SCREEN_ROWS, picture.height)};
}

point window_point_of(const area& picture, point screen_pixel) {
  const int x = std::clamp(screen_pixel.x, 0, SCREEN_COLUMNS - 1);
  const int y = std::clamp(screen_pixel.y, 0, SCREEN_ROWS - 1);
  return {picture.x + centre_offset(x, SCREEN_COLUMNS, picture.width),
          picture.y + centre_offset(y, SCREEN_ROWS, picture.height)};
}

}  // namespace pc
