// The pixel editor's paint tools as functions over a picture: each takes
// the picture and where and in what colour to paint, paints it, and says
// which rectangle of it it painted. They know nothing of the screen, the
// pointer or the documents; the editor turns the pointer into calls and
// writes what they painted into the blocks.
#ifndef EDITORS_PIXEL_PAINTTOOLS_H
#define EDITORS_PIXEL_PAINTTOOLS_H

// width x height pixels, one byte each, row after row. Pixels marked in
// holes (where the picture has nothing, such as a cell without a block)
// are never painted and never joined by a fill.
struct pictureview {
  int width = 0;
  int height = 0;
  unsigned char* bytes = nullptr;
  const unsigned char* holes = nullptr;  // one byte a pixel, not 0 for a hole; null for none
};

// A rectangle of pixels, its edges included; empty when right < left or
// bottom < top.
struct pixelrect {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
  bool empty() const { return right < left || bottom < top; }
};

struct pixelpoint {
  int x;
  int y;
};

// Plots a line from (x1, y1) to (x2, y2), both ends included, stepping
// along the axis that changes more and by the error term along the other.
// Lines of pixels, the line's rubber band and the colour fade all step
// this way.
template <class Plot>
void steppedline(int x1, int y1, int x2, int y2, Plot plot) {
  const int xdiff = x2 > x1 ? x2 - x1 : x1 - x2;
  const int ydiff = y2 > y1 ? y2 - y1 : y1 - y2;
  const int xdir = x2 >= x1 ? 1 : -1;
  const int ydir = y2 >= y1 ? 1 : -1;
  const bool alongx = xdiff > ydiff;
  const int major = alongx ? xdiff : ydiff;
  const int minor = alongx ? ydiff : xdiff;
  int curx = x1;
  int cury = y1;
  int errorterm = 2 * minor <= major ? major / 2 : 0;
  for (int i = 0; i <= major; ++i) {
    errorterm += minor;
    if (errorterm > major) {
      (alongx ? cury : curx) += alongx ? ydir : xdir;
      errorterm -= major;
    }
    plot(curx, cury);
    (alongx ? curx : cury) += alongx ? xdir : ydir;
  }
}

// Each returns the rectangle of the pixels it painted, cut to the picture
// (empty when it painted none); pixels outside the picture are left out.

pixelrect paintdot(pictureview& p, int x, int y, unsigned char colour);
pixelrect paintline(pictureview& p, int x1, int y1, int x2, int y2, unsigned char colour);
// The first point, then a line on to each next one: a drag whose pointer
// reports lie apart stays connected.
pixelrect paintstroke(pictureview& p, const pixelpoint* points, int count, unsigned char colour);
// The outline of the box from (left, top) to (right, bottom).
pixelrect paintbox(pictureview& p, const pixelrect& box, unsigned char colour);
// Every pixel of the box.
pixelrect fillbox(pictureview& p, const pixelrect& box, unsigned char colour);
// The 4-connected pixels of the colour of (x, y), within bounds, take the
// colour; nothing when (x, y) is a hole, outside bounds or has the colour
// already. The region is found on the picture as it was before any of it
// was painted. queue and seen each hold width x height entries.
pixelrect fillarea(pictureview& p, int x, int y, unsigned char colour, const pixelrect& bounds, int* queue,
                   unsigned char* seen);
// The pixels of the picture from (left, top), as many as clip has, into
// clip; pixels outside the picture and holes come as colour 0.
void takeclip(const pictureview& p, int left, int top, pictureview& clip);
// Every pixel of clip, with its top-left corner at (atx, aty); colour 0
// is a colour like any other.
pixelrect putclip(pictureview& p, const pictureview& clip, int atx, int aty);

#endif
