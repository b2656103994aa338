/*
 * Sizes, draws and runs the modal box that lists a screen's keys. showkeys measures the list with
 * layout, shows a guibox of the resulting size, then paints the heading and lines straight onto
 * the screen, so they must come after the box is shown and while the pointer is hidden.
 * keychord::matches stands apart from the drawing: keytable uses it to turn a key into a command.
 */
#include "gui/keyhelp.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "gui/font.h"
#include "gui/gui.h"
#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "platform/pc.h"
#include "screen/mouse.h"
#include "screen/vga.h"

namespace {

constexpr int MARGIN = 6;
constexpr int COLUMN_GAP = 12;
constexpr int KEYS_GAP = 6;
constexpr int LINE_GAP = 0;
constexpr int KEYS_COLOR = 31;
constexpr int DOES_COLOR = 16;
constexpr int MARK_ROOM = MARK_SIZE + 3;

// One pixel more than a mark at the least, so that marks on neighbouring rows do not touch.
int lineheight() {
  const int text = textfont().getheight() + LINE_GAP;
  return text > MARK_SIZE + 1 ? text : MARK_SIZE + 1;
}

// A legend line shows its mark where the keys go.
int keyswidth(const keyline& line) { return line.mark >= 0 ? MARK_ROOM : textfont().getwidth(line.keys); }

// The title's line in the font, its dashes as plain ones. Too long for
// the screen it goes without the program's name first, then loses its
// end.
std::string titleline(int room) {
  std::string line = pc::title();
  const std::string dash = "\xE2\x80\x94";
  // Each dash is three bytes of UTF-8 and becomes one '-', so searching again from the start comes
  // to an end.
  for (std::size_t at = line.find(dash); at != std::string::npos; at = line.find(dash))
    line.replace(at, dash.size(), "-");
  const std::string program = "Mapweave - ";
  if (textfont().getwidth(line.c_str()) > room && line.compare(0, program.size(), program) == 0)
    line.erase(0, program.size());
  while (!line.empty() && textfont().getwidth(line.c_str()) > room) line.pop_back();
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
    const int d = textfont().getwidth(list.lines[i].does);
    if (k > l.keys[column]) l.keys[column] = k;
    if (d > l.does[column]) l.does[column] = d;
  }
  return l;
}

void drawline(const keyline& line, int x, int y, int keyscolumn) {
  // The mark is centred on the text's height: beside a font 9 high it starts 1 pixel down.
  if (line.mark >= 0)
    drawmark(static_cast<attribute_mark>(line.mark), x, y + (textfont().getheight() - MARK_SIZE) / 2);
  else
    printstring(textfont(), line.keys, x, y, KEYS_COLOR);
  printstring(textfont(), line.does, x + keyscolumn + KEYS_GAP, y, DOES_COLOR);
}

}  // namespace

bool keychord::matches(const keypress& k) const {
  // The unused places of a keyrow hold code -1, which is also what waitforkeyorclick returns for a
  // click; without the first test the two would match.
  if (code < 0 || (k.code != code && !(anycase && std::tolower(k.code) == std::tolower(code)))) return false;
  if (code == 0 && k.scan != scan) return false;
  // Shift is not part of the keypress but read here, so a key has to be matched while Shift is
  // still as it was when typed.
  return shift == keyshift::either || shiftheld() == (shift == keyshift::held);
}

void showkeys(const keylist& list) {
  const keyslayout l = layout(list);
  const pointer_keeper pointer;
  hidemouse();
  guibox box;
  const std::string title = std::string(list.name) + " keys";
  box.settitle(title.c_str());
  // The box grows for the title's line: it is the user's only sight of it.
  const std::string heading = pc::shows_title() ? "" : titleline(SCREENWIDTH - 2 * MARGIN);
  int width = textfont().getwidth(heading.c_str()) + 2 * MARGIN;
  if (l.width() > width) width = std::min(l.width(), SCREENWIDTH);
  // Rows start below the box's title and, where there is one, the heading's line.
  const int top = box.gettitleheight() + 4 + (heading.empty() ? 0 : lineheight() + 2);
  const int height = top + l.rows * lineheight() + 4;
  box.setlengthx(width);
  box.setlengthy(std::min(height, SCREENHEIGHT));
  box.setx((SCREENWIDTH - box.getlengthx()) / 2);
  box.sety((SCREENHEIGHT - box.getlengthy()) / 2);
  // pointer goes out of scope on this path too, which undoes the hiding above.
  if (box.show() != NO_ERROR) return;
  const int x = box.getx() + MARGIN;
  if (!heading.empty())
    printstring(textfont(), heading.c_str(), x, box.gety() + box.gettitleheight() + 3, KEYS_COLOR);
  const int secondx = x + l.keys[0] + KEYS_GAP + l.does[0] + COLUMN_GAP;
  for (int i = 0; i < list.count; ++i) {
    const int column = i < l.rows ? 0 : 1;
    const int row = column == 0 ? i : i - l.rows;
    // Passing the column's widest keys lines up the meanings within each column.
    drawline(list.lines[i], column == 0 ? x : secondx, box.gety() + top + row * lineheight(), l.keys[column]);
  }
  showmouse();
  waitforkeyorclick();
  closedialog(box);
}
