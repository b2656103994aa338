#include "gui/keyhelp.h"

#include <algorithm>
#include <string>

#include "gui/font.h"
#include "gui/gui.h"
#include "gui/guifunc.h"
#include "platform/pc.h"
#include "screen/mouse.h"
#include "screen/vga.h"

namespace {

// clang-format off
// The box shows the first half of a list on the left, the rest on the
// right, so each list puts its long keys first and its letters after.
const keyline MAP_EDITOR[] = {
    {"Arrows", "move the cursor"},
    {"Shift+arrows", "cursor size"},
    {"Ctrl+arrows", "scroll the view"},
    {"Wheel", "scroll up, down"},
    {"Shift+wheel", "scroll across"},
    {"Left click", "move the cursor"},
    {"Right click", "stamp there"},
    {"Space", "stamp the buffer"},
    {"Enter", "pick up the cells"},
    {"+ -", "step the cell's block"},
    {"Ctrl+pad + -", "step the tile set"},
    {"Ctrl+Z Ctrl+Y", "undo, redo"},
    {"F1", "these keys"},
    {"Esc", "quit"},
    {"B", "tile set editor"},
    {"E", "pixel editor"},
    {"T", "attribute marks on, off"},
    {"M", "overview map"},
    {"V", "BMP viewer"},
    {"L S N", "load, save, new map"},
    {"C", "map settings"},
    {"W", "editor configuration"},
    {"A", "about"},
    {"Cross mark", "impassable, top left", impassable_mark},
    {"Arrow mark", "local jump, top right", localjump_mark},
    {"Ring mark", "far jump, bottom right", farjump_mark},
    {"Square mark", "monsters, bottom left", monster_mark},
    {"! mark", "special event, middle", event_mark},
};

const keyline TILESET_EDITOR[] = {
    {"Arrows, click", "move the cursor"},
    {"Enter", "copy the block"},
    {"Space", "put the copy down"},
    {"S", "save the set"},
    {"A", "about"},
    {"Ctrl+Z Ctrl+Y", "undo, redo"},
    {"F1", "these keys"},
    {"Esc", "back to the map"},
    {"P", "block to the map"},
    {"T", "block attributes"},
    {"E", "pixel editor"},
    {"B", "BMP into the block"},
    {"C", "clear the block"},
    {"M", "mirror left to right"},
    {"F", "flip top to bottom"},
    {"V", "BMP viewer"},
};

const keyline PIXEL_EDITOR[] = {
    {"Left button", "paint colour 1"},
    {"Right button", "paint colour 2"},
    {"Arrows", "move the view"},
    {"+ - wheel", "zoom in, out"},
    {"G", "grid"},
    {"R", "redraw"},
    {"U", "undo to the view"},
    {"Ctrl+Z Ctrl+Y", "undo, redo"},
    {"F1", "these keys"},
    {"Esc", "back"},
    {"P", "pixels"},
    {"L", "line"},
    {"A", "fill an area"},
    {"C", "take a colour"},
    {"S H", "solid, hollow box"},
    {"B", "stamp the bitmap"},
    {"I", "take a bitmap"},
    {"W", "other palette page"},
    {"=", "gradient of 1 to 2"},
};

const keyline OVERVIEW[] = {
    {"Left click", "go to that cell"},
    {"Right click", "back to the map"},
    {"Any other key", "back to the map"},
    {"F1", "these keys"},
};

const keyline BMP_VIEWER[] = {
    {"Any key, click", "back"},
    {"F1", "these keys"},
};
// clang-format on

template <int N>
constexpr keylist listof(keyscreen s, const char* name, const keyline (&lines)[N]) {
  return {s, name, lines, N};
}

const keylist LISTS[KEYSCREENS] = {
    listof(keyscreen::map_editor, "Map editor", MAP_EDITOR),
    listof(keyscreen::tileset_editor, "Tile set editor", TILESET_EDITOR),
    listof(keyscreen::pixel_editor, "Pixel editor", PIXEL_EDITOR),
    listof(keyscreen::overview, "Overview", OVERVIEW),
    listof(keyscreen::bmp_viewer, "BMP viewer", BMP_VIEWER),
};

constexpr int MARGIN = 6;
constexpr int COLUMN_GAP = 12;
constexpr int KEYS_GAP = 6;
constexpr int LINE_GAP = 0;
constexpr int KEYS_COLOR = 31;
constexpr int DOES_COLOR = 16;
constexpr int MARK_ROOM = MARK_SIZE + 3;

int lineheight() {
  const int text = basefont.getheight() + LINE_GAP;
  return text > MARK_SIZE + 1 ? text : MARK_SIZE + 1;
}

// A legend line shows its mark where the keys go.
int keyswidth(const keyline& line) { return line.mark >= 0 ? MARK_ROOM : basefont.getwidth(line.keys); }

// The title's line in the font, its dashes as plain ones. Too long for
// the screen it goes without the program's name first, then loses its
// end.
std::string titleline(int room) {
  std::string line = pc::title();
  const std::string dash = "\xE2\x80\x94";
  for (std::size_t at = line.find(dash); at != std::string::npos; at = line.find(dash))
    line.replace(at, dash.size(), "-");
  const std::string program = "Mapweave - ";
  if (basefont.getwidth(line.c_str()) > room && line.compare(0, program.size(), program) == 0)
    line.erase(0, program.size());
  while (!line.empty() && basefont.getwidth(line.c_str()) > room) line.pop_back();
  return line;
}

// Two columns: the first takes the larger half of the lines.
struct keyslayout {
  int rows = 0;
  int keys[2] = {0, 0};  // the widest keys of each column
  int does[2] = {0, 0};  // and the widest meaning
  int width() const {
    return 2 * MARGIN + keys[0] + KEYS_GAP + does[0] + COLUMN_GAP + keys[1] + KEYS_GAP + does[1];
  }
};

keyslayout layout(const keylist& list) {
  keyslayout l;
  l.rows = (list.count + 1) / 2;
  for (int i = 0; i < list.count; ++i) {
    const int column = i < l.rows ? 0 : 1;
    const int k = keyswidth(list.lines[i]);
    const int d = basefont.getwidth(list.lines[i].does);
    if (k > l.keys[column]) l.keys[column] = k;
    if (d > l.does[column]) l.does[column] = d;
  }
  return l;
}

void drawline(const keyline& line, int x, int y, int keyscolumn) {
  if (line.mark >= 0)
    drawmark(static_cast<attribute_mark>(line.mark), x, y + (basefont.getheight() - MARK_SIZE) / 2);
  else
    printstring(basefont, line.keys, x, y, KEYS_COLOR);
  printstring(basefont, line.does, x + keyscolumn + KEYS_GAP, y, DOES_COLOR);
}

}  // namespace

const keylist* allkeylists() { return LISTS; }

const keylist& keysof(keyscreen s) { return LISTS[static_cast<int>(s)]; }

void showkeys(keyscreen s) {
  const keylist& list = keysof(s);
  const keyslayout l = layout(list);
  const pointer_keeper pointer;
  hidemouse();
  guibox box;
  const std::string title = std::string(list.name) + " keys";
  box.settitle(title.c_str());
  // The box grows for the title's line: it is the user's only sight of it.
  const std::string heading = pc::shows_title() ? "" : titleline(SCREENWIDTH - 2 * MARGIN);
  int width = basefont.getwidth(heading.c_str()) + 2 * MARGIN;
  if (l.width() > width) width = std::min(l.width(), SCREENWIDTH);
  const int top = box.gettitleheight() + 4 + (heading.empty() ? 0 : lineheight() + 2);
  const int height = top + l.rows * lineheight() + 4;
  box.setlengthx(width);
  box.setlengthy(std::min(height, SCREENHEIGHT));
  box.setx((SCREENWIDTH - box.getlengthx()) / 2);
  box.sety((SCREENHEIGHT - box.getlengthy()) / 2);
  if (box.show() != NO_ERROR) return;
  const int x = box.getx() + MARGIN;
  if (!heading.empty())
    printstring(basefont, heading.c_str(), x, box.gety() + box.gettitleheight() + 3, KEYS_COLOR);
  const int secondx = x + l.keys[0] + KEYS_GAP + l.does[0] + COLUMN_GAP;
  for (int i = 0; i < list.count; ++i) {
    const int column = i < l.rows ? 0 : 1;
    const int row = column == 0 ? i : i - l.rows;
    drawline(list.lines[i], column == 0 ? x : secondx, box.gety() + top + row * lineheight(), l.keys[column]);
  }
  showmouse();
  waitforkeyorclick();
  closedialog(box);
}
