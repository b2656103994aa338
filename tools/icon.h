// The program's icon, drawn by code at any size: a sheet of nine map
// cells of the sample world's kinds of ground (grass, water, sand, a
// stone path) divided by the editor's grid, with a pencil lying across it.
#ifndef TOOLS_ICON_H
#define TOOLS_ICON_H

#include <cstdint>
#include <vector>

namespace icon {

// Where things are, as fractions of the icon's side (x and y from the top
// left), so that tests can look at them at any size.
constexpr double SHEET_LEFT = 0.04, SHEET_RIGHT = 0.96;  // the rounded sheet
constexpr double MAP_LEFT = 0.11, MAP_RIGHT = 0.89;      // the 3 x 3 cells, square
constexpr int CELLS = 3;
// The pencil's tip and the end of its eraser.
constexpr double TIP_X = 0.27, TIP_Y = 0.80;
constexpr double END_X = 0.86, END_Y = 0.21;
// Along the pencil from its tip, as fractions of its length: the sharpened
// wood ends and the painted body begins, the body ends at the ferrule,
// the eraser begins.
constexpr double WOOD_END = 0.16, BODY_END = 0.74, FERRULE_END = 0.82;

// The kinds of ground of the cells, row by row.
enum class ground { grass, water, sand, stone };
ground cell_ground(int column, int row);

// The icon as size x size pixels of 0xAARRGGBB (straight alpha; outside
// the sheet fully transparent), each pixel the average of 4 x 4 samples.
std::vector<std::uint32_t> draw(int size);

}  // namespace icon

#endif
