/*
 * Paints dots, lines, strokes, boxes, fills and clips into a picture's bytes. All painting passes
 * through plot, which drops pixels outside the picture or on holes and grows the caller's
 * rectangle around the rest. That rectangle encloses the painted pixels, so it can also cover
 * pixels left alone. The fill first collects its region in the caller's queue and seen arrays,
 * then paints it; nothing here allocates memory.
 */
#include "editors/pixel/painttools.h"

#include <algorithm>
#include <cstring>

namespace {

bool within_picture(const pictureview& p, int x, int y) { return x >= 0 && x < p.width && y >= 0 && y < p.height; }

// Indexes holes without a range check, so callers must test within_picture first.
bool hole(const pictureview& p, int x, int y) { return p.holes && p.holes[y * p.width + x] != 0; }

// Grows r to take in (x, y).
void takein(pixelrect& r, int x, int y) {
  // The first pixel replaces the empty rectangle; the min and max below would otherwise stretch it
  // to the default corner (0, 0).
  if (r.empty()) {
    r = {x, y, x, y};
    return;
  }
  r.left = std::min(r.left, x);
  r.top = std::min(r.top, y);
  r.right = std::max(r.right, x);
  r.bottom = std::max(r.bottom, y);
}

void plot(pictureview& p, int x, int y, unsigned char colour, pixelrect& painted) {
  if (!within_picture(p, x, y) || hole(p, x, y)) return;
  p.bytes[y * p.width + x] = colour;
  takein(painted, x, y);
}

}  // namespace

pixelrect paintdot(pictureview& p, int x, int y, unsigned char colour) {
  pixelrect painted;
  plot(p, x, y, colour, painted);
  return painted;
}

pixelrect paintline(pictureview& p, int x1, int y1, int x2, int y2, unsigned char colour) {
  pixelrect painted;
  // From (0, 0) to (3, 1) the error term starts at 1 and passes 3 at the third pixel, giving (0,
  // 0), (1, 0), (2, 1), (3, 1).
  steppedline(x1, y1, x2, y2, [&](int x, int y) { plot(p, x, y, colour, painted); });
  return painted;
}

pixelrect paintstroke(pictureview& p, const pixelpoint* points, int count, unsigned char colour) {
  pixelrect painted;
  if (count < 1) return painted;
  plot(p, points[0].x, points[0].y, colour, painted);
  for (int i = 1; i < count; ++i) {
    const pixelrect line = paintline(p, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, colour);
    // An empty line still has corners (0, 0) and (-1, -1), which must not be taken in.
    if (line.empty()) continue;
    takein(painted, line.left, line.top);
    takein(painted, line.right, line.bottom);
  }
  return painted;
}

pixelrect paintbox(pictureview& p, const pixelrect& box, unsigned char colour) {
  pixelrect painted;
  for (int x = box.left; x <= box.right; ++x) {
    plot(p, x, box.top, colour, painted);
    plot(p, x, box.bottom, colour, painted);
  }
  for (int y = box.top; y <= box.bottom; ++y) {
    plot(p, box.left, y, colour, painted);
    plot(p, box.right, y, colour, painted);
  }
  return painted;
}

pixelrect fillbox(pictureview& p, const pixelrect& box, unsigned char colour) {
  pixelrect painted;
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = box.left; x <= box.right; ++x) plot(p, x, y, colour, painted);
  return painted;
}

// Breadth first, in the caller's storage: a region may be the whole
// picture, too deep for recursion.
pixelrect fillarea(pictureview& p, int x, int y, unsigned char colour, const pixelrect& bounds, int* queue,
                   unsigned char* seen) {
  pixelrect painted;
  const auto within = [&](int px, int py) {
    return within_picture(p, px, py) && px >= bounds.left && px <= bounds.right && py >= bounds.top &&
           py <= bounds.bottom;
  };
  // The bounds test comes first because the other two index by x and y.
  if (!within(x, y) || hole(p, x, y) || p.bytes[y * p.width + x] == colour) return painted;
  const unsigned char old = p.bytes[y * p.width + x];
  std::memset(seen, 0, static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
  int head = 0, tail = 0;
  queue[tail++] = y * p.width + x;
  seen[y * p.width + x] = 1;
  while (head < tail) {
    const int at = queue[head++];
    // Undoes y * width + x: in a picture 10 wide, entry 23 is x 3, y 2.
    const int ax = at % p.width, ay = at / p.width;
    const pixelpoint next[4] = {{ax - 1, ay}, {ax + 1, ay}, {ax, ay - 1}, {ax, ay + 1}};
    for (const pixelpoint& n : next) {
      // Rejects x = -1 or x = width before k is formed, so the fill can't wrap into a neighbouring
      // row.
      if (!within(n.x, n.y) || hole(p, n.x, n.y)) continue;
      const int k = n.y * p.width + n.x;
      if (seen[k] || p.bytes[k] != old) continue;
      // Marked when queued, not when taken out, so a pixel enters once and the queue never exceeds
      // width x height entries.
      seen[k] = 1;
      queue[tail++] = k;
    }
  }
  // Painted only once the region is whole, so that it is found on the
  // picture as it was.
  for (int k = 0; k < tail; ++k) plot(p, queue[k] % p.width, queue[k] / p.width, colour, painted);
  return painted;
}

void takeclip(const pictureview& p, int left, int top, pictureview& clip) {
  for (int y = 0; y < clip.height; ++y)
    for (int x = 0; x < clip.width; ++x) {
      const int px = left + x, py = top + y;
      const bool there = within_picture(p, px, py) && !hole(p, px, py);
      clip.bytes[y * clip.width + x] = there ? p.bytes[py * p.width + px] : 0;
    }
}

// Only p's holes are respected; clip.holes is not consulted.
pixelrect putclip(pictureview& p, const pictureview& clip, int atx, int aty) {
  pixelrect painted;
  for (int y = 0; y < clip.height; ++y)
    for (int x = 0; x < clip.width; ++x) plot(p, atx + x, aty + y, clip.bytes[y * clip.width + x], painted);
  return painted;
}
