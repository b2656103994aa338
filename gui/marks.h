// The small marks drawn over a map cell to show what its block does in
// the game, and explained in the map editor's keys box. Each has a place
// of its own in the cell and a shape of its own, white on a black rim so
// that it reads over any picture. A cell or a block that a merge left in
// conflict is framed in squares of the same white and black, which the
// cursor's white frame does not hide.
#ifndef GUI_MARKS_H
#define GUI_MARKS_H

enum attribute_mark {
  impassable_mark,
  localjump_mark,
  farjump_mark,
  monster_mark,
  event_mark,
  ATTRIBUTE_MARKS,
  // Not an attribute: the conflict frame as the keys box shows it.
  conflict_mark = ATTRIBUTE_MARKS
};

constexpr int MARK_SIZE = 7;
constexpr int MARK_INK_COLOR = 31;  // the toolkit's white
constexpr int MARK_RIM_COLOR = 16;  // and its black

// Draws mark m with its top-left corner at (x, y).
void drawmark(attribute_mark m, int x, int y);
// The conflict frame of the cell or block whose top-left corner is at
// (x, y): its two outer rings of pixels in squares of two by two.
void drawconflictframe(int x, int y, int width, int height);
// Where mark m goes in a cell of that size, relative to its top-left.
void markplace(attribute_mark m, int cellwidth, int cellheight, int& x, int& y);

#endif
