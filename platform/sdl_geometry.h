// Where the 320 x 200 picture sits in a window and how window points and
// screen pixels map onto each other. A VGA monitor stretched mode 13h to
// fill a 4:3 tube, so the picture is shown 4:3, not 16:10, and a window of
// any other shape gets black bars.
#ifndef PLATFORM_SDL_GEOMETRY_H
#define PLATFORM_SDL_GEOMETRY_H

namespace pc {

struct extent {
  int width;
  int height;
};

struct point {
  int x;
  int y;
};

struct area {
  int x;
  int y;
  int width;
  int height;
};

inline bool operator==(point a, point b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(point a, point b) { return !(a == b); }

// The window a session opens with: 960 x 720, or the largest 4:3 size
// that fits the usable desktop when that is smaller.
extent initial_window_size(extent usable_desktop);

// The largest 4:3 rectangle centred in a window (or drawable) of this size.
area picture_area(extent window);

// The screen pixel (0..319, 0..199) shown at a window point; points over
// the bars or beyond the window read as the nearest edge pixel.
point screen_pixel_at(const area& picture, point window_point);

// The window point at the centre of a screen pixel.
point window_point_of(const area& picture, point screen_pixel);

}  // namespace pc

#endif
