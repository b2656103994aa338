#include "editors/pixel/palettebox.h"

#include <algorithm>
#include <string>

#include "editors/pixel/painttools.h"
#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "model/files/registry.h"
#include "model/palette/hwvundo.h"
#include "screen/mouse.h"
#include "screen/vga.h"

namespace {

// Swatches are drawn one pixel closer than their size, so neighbours
// share their border lines.
constexpr int PALETTE_STEPX = PALETTEBOXWIDTH - 1;
constexpr int PALETTE_STEPY = PALETTEBOXHEIGHT - 1;
constexpr int PALETTE_PAGE_COLORS = PALETTECOLUMNS * PALETTEROWS;
constexpr int FIRST_PAGE_COLOR = 64;
constexpr int PALETTE_BOX_WIDTH = 80;
constexpr int PALETTE_BOX_HEIGHT = 72;
constexpr int SWITCH_BUTTON_X = 82;
constexpr int SWITCH_BUTTON_WIDTH = 15;

// The colours the palette box offers: the only ones the fade may change,
// so that the interface colours below and the fixed colours above stay.
constexpr int FADE_FIRST_COLOR = FIRST_PAGE_COLOR;
constexpr int FADE_LAST_COLOR = FIRST_PAGE_COLOR + 2 * PALETTE_PAGE_COLORS - 1;

bool buttondown() { return mousestatus().button1 || mousestatus().button2; }

rgbcolor colorof(const palette_screen& screen, int reg) {
  if (const hueweave* palette = screen.shown()) return palette->getcolor(reg);
  char red, green, blue;
  getpalreg(red, green, blue, reg);
  return rgbcolor{static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                  static_cast<unsigned char>(blue)};
}

void putcolor(const palette_screen& screen, int reg, rgbcolor color) {
  if (hueweave* palette = screen.shown()) return palette->setcolor(reg, color);
  setpalreg(static_cast<char>(color.red), static_cast<char>(color.green), static_cast<char>(color.blue), reg);
}

}  // namespace

palettebox::palettebox(model_session& of) : session(of), topcolor(FIRST_PAGE_COLOR) {
  swatches.setlengthx(PALETTE_BOX_WIDTH);
  swatches.setlengthy(PALETTE_BOX_HEIGHT);
  swatches.setx(PALETTEPOSX);
  swatches.sety(PALETTEPOSY);
  switchbutton.setparent(&swatches);
  place(switchbutton, SWITCH_BUTTON_X, 0, SWITCH_BUTTON_WIDTH, PALETTE_BOX_HEIGHT);
}

void palettebox::show(int color1, int color2) {
  for (int i = 0; i < PALETTEROWS; ++i)
    for (int j = 0; j < PALETTECOLUMNS; ++j)
      drawbox(PALETTEPOSX + j * PALETTE_STEPX, PALETTEPOSY + i * PALETTE_STEPY, PALETTEBOXWIDTH,
              PALETTEBOXHEIGHT, PALETTEBORDERCOLOR,
              static_cast<unsigned char>(topcolor + i * PALETTECOLUMNS + j));
  const int d1 = color1 - topcolor;
  if (d1 >= 0 && d1 < PALETTE_PAGE_COLORS)
    drawbox(PALETTEPOSX + (d1 % PALETTECOLUMNS) * PALETTE_STEPX,
            PALETTEPOSY + (d1 / PALETTECOLUMNS) * PALETTE_STEPY, PALETTEBOXWIDTH, PALETTEBOXHEIGHT,
            COLOR1BOXCOLOR, static_cast<unsigned char>(color1));
  const int d2 = color2 - topcolor;
  if (d2 >= 0 && d2 < PALETTE_PAGE_COLORS)
    drawbox(PALETTEPOSX + (d2 % PALETTECOLUMNS) * PALETTE_STEPX + 1,
            PALETTEPOSY + (d2 / PALETTECOLUMNS) * PALETTE_STEPY + 1, PALETTEBOXWIDTH - 2,
            PALETTEBOXHEIGHT - 2, COLOR2BOXCOLOR, static_cast<unsigned char>(color2));
  swatches.show();
}

bool palettebox::pointedat() const { return mouse_is_in(swatches); }

// The switch lies beside the swatches, outside the host it belongs to.
bool palettebox::pointedatswitch() const {
  const int x = swatches.getx() + switchbutton.getx();
  const int y = swatches.gety() + switchbutton.gety();
  return x <= mousestatus().x && mousestatus().x < x + switchbutton.getlengthx() && y <= mousestatus().y &&
         mousestatus().y < y + switchbutton.getlengthy();
}

void palettebox::press(int& color1, int& color2) {
  const int column = (mousestatus().x - PALETTEPOSX) / PALETTE_STEPX;
  const int row = (mousestatus().y - PALETTEPOSY) / PALETTE_STEPY;
  const int index = row * PALETTECOLUMNS + column + topcolor;
  if (!buttondown()) return;
  int& chosen = mousestatus().button1 ? color1 : color2;
  const int before = chosen;
  chosen = index;
  show(color1, color2);
  waitforrelease();
  if (chosen != before) return;
  colours_change change(session.palette_shown.shown());
  setcolor(chosen);
  change.commit(session.history, ("colour " + std::to_string(chosen)).c_str());
}

void palettebox::pressswitch() { switchbutton.activate(); }

void palettebox::switchpage(int color1, int color2) {
  page = 1 - page;
  topcolor = PALETTE_PAGE_COLORS * page + FIRST_PAGE_COLOR;
  show(color1, color2);
}

namespace {

constexpr int COLBOX_X = 20;
constexpr int COLBOX_Y = 35;
constexpr int COLBOX_WIDTH = 130;
constexpr int COLBOX_HEIGHT = 105;
constexpr int ENTRY_X = 10;
constexpr int ENTRY_WIDTH = 70;
constexpr int TESTCOLOR_X = 90;
constexpr int TESTCOLOR_WIDTH = 30;
constexpr int TESTCOLOR_HEIGHT = 55;
constexpr int TESTCOLOR_OUTLINE = 31;
constexpr int DIALOG_BUTTON_WIDTH = 40;

// The "Set Color" dialog: three numbers beside a swatch of the colour
// being edited, over OK and Cancel.
struct colordialog {
  colordialog(int col, rgbcolor components);
  bool numberchanged();
  rgbcolor entered();
  guibox colbox;
  numeric_entrybox redbox{&colbox};
  numeric_entrybox greenbox{&colbox};
  numeric_entrybox bluebox{&colbox};
  textbutton okbutton{&colbox};
  textbutton cancelbutton{&colbox};
  colorbox testcolor{&colbox};
};

void placeentry(numeric_entrybox& entry, const char* prompt, int value) {
  entry.setpromptstring(prompt);
  entry.setpromptfont(&textfont());
  entry.setinputfont(&textfont());
  entry.setnumber(value);
  entry.setx(ENTRY_X);
  entry.setlengthx(ENTRY_WIDTH);
}

// A font too tall for the rows' places moves them down, and the swatch
// grows with them.
colordialog::colordialog(int col, rgbcolor components) {
  colbox.setfont(&textfont());
  colbox.settitle("Set Color");
  placeentry(redbox, "Red", components.red);
  placeentry(greenbox, "Green", components.green);
  placeentry(bluebox, "Blue", components.blue);
  boxrow rows[] = {{20, redbox.getlengthy()},
                   {40, greenbox.getlengthy()},
                   {60, bluebox.getlengthy()},
                   {80, textbuttonheight(textfont(), 20)}};
  const int height = layoutrows(colbox, rows, 4, COLBOX_HEIGHT);
  colbox.setlengthx(COLBOX_WIDTH);
  colbox.setlengthy(height);
  colbox.setx(COLBOX_X);
  colbox.sety(keptonscreen(COLBOX_Y, height));
  redbox.sety(rows[0].y);
  greenbox.sety(rows[1].y);
  bluebox.sety(rows[2].y);
  place(okbutton, "OK", COLBOX_WIDTH / 2 - 50, rows[3].y, DIALOG_BUTTON_WIDTH, rows[3].height);
  place(cancelbutton, "Cancel", COLBOX_WIDTH / 2 + 10, rows[3].y, DIALOG_BUTTON_WIDTH, rows[3].height);
  place(testcolor, TESTCOLOR_X, rows[0].y, TESTCOLOR_WIDTH, TESTCOLOR_HEIGHT + rows[2].y - 60);
  testcolor.setoutlinecolor(TESTCOLOR_OUTLINE);
  testcolor.setfillcolor(col);
}

bool colordialog::numberchanged() {
  const bool used = redbox.getwasclicked() || greenbox.getwasclicked() || bluebox.getwasclicked();
  redbox.resetwasclicked();
  greenbox.resetwasclicked();
  bluebox.resetwasclicked();
  return used;
}

// No range is checked: a number keeps its low byte, as a register does.
rgbcolor colordialog::entered() {
  return rgbcolor{static_cast<unsigned char>(redbox.getnumber()),
                  static_cast<unsigned char>(greenbox.getnumber()),
                  static_cast<unsigned char>(bluebox.getnumber())};
}

// The numbers as they stand, typed or entered, go into the palette at a
// stop from outside, so that its recovery copy holds the colour being
// set; the registry holds it while the dialog is up.
class colour_at_a_stop : public pending_edit {
 public:
  colour_at_a_stop(colordialog& d, int reg, hueweave& p, document_registry& r)
      : dialog(d), col(reg), palette(p), documents(r) {
    documents.setpendingedit(this);
  }
  ~colour_at_a_stop() { documents.setpendingedit(nullptr); }
  colour_at_a_stop(const colour_at_a_stop&) = delete;
  colour_at_a_stop& operator=(const colour_at_a_stop&) = delete;
  void putinto() override {
    palette.setcolor(col, dialog.entered());
    palette.markeditpending();
  }

 private:
  colordialog& dialog;
  int col;
  hueweave& palette;
  document_registry& documents;
};

void runcolordialog(colordialog& d, int col, const palette_screen& screen, bool& cancelled) {
  rundialog(d.colbox, {false,
                       [&] {
                         if (d.numberchanged()) putcolor(screen, col, d.entered());
                         const bool ok = d.okbutton.getwasclicked() != 0;
                         cancelled = d.cancelbutton.getwasclicked() != 0;
                         d.okbutton.resetwasclicked();
                         d.cancelbutton.resetwasclicked();
                         return ok || cancelled;
                       },
                       nullptr, &d.cancelbutton});
}

}  // namespace

// Every number entered changes the colour at once, so it changes
// everywhere on the screen while the dialog is up; Cancel puts back what
// the colour was when it opened.
void palettebox::setcolor(int col) {
  const rgbcolor old = colorof(session.palette_shown, col);
  const pointer_keeper pointer;
  colordialog d(col, old);
  hidemouse();
  if (d.colbox.show() != NO_ERROR) return;
  showmouse();
  bool cancelled = false;
  hueweave* palette = session.palette_shown.shown();
  document_registry* documents = palette ? palette->getregistry() : nullptr;
  if (documents) {
    const colour_at_a_stop atstop(d, col, *palette, *documents);
    runcolordialog(d, col, session.palette_shown, cancelled);
  } else {
    runcolordialog(d, col, session.palette_shown, cancelled);
  }
  if (cancelled) putcolor(session.palette_shown, col, old);
  closedialog(d.colbox);
  dropkeys();  // the dialog reads no keys; typed at it they must not act behind it
}

namespace {

// Steps one colour component from the lower colour's value to the upper
// one's against the colour index, as a line from (col1, from) to (col2,
// to) is drawn; a colour stepped more than once keeps the last value.
void fadecomponent(int from, int to, int col1, int col2, unsigned char* out) {
  steppedline(col1, from, col2, to, [out](int c, int value) {
    if (c >= 0 && c < PALETTE_REGISTERS) out[c] = static_cast<unsigned char>(value);
  });
}

}  // namespace

// Only colours the palette box offers are faded: the picker can choose
// any colour, and the interface's own colours must stay.
bool palettebox::fadeable(int color1, int color2) {
  return std::min(color1, color2) >= FADE_FIRST_COLOR && std::max(color1, color2) <= FADE_LAST_COLOR;
}

void palettebox::fade(int color1, int color2) {
  if (!fadeable(color1, color2)) return;
  const int col1 = std::min(color1, color2);
  const int col2 = std::max(color1, color2);
  const rgbcolor low = colorof(session.palette_shown, col1);
  const rgbcolor high = colorof(session.palette_shown, col2);
  unsigned char faded[3][PALETTE_REGISTERS] = {};
  fadecomponent(low.red, high.red, col1, col2, faded[0]);
  fadecomponent(low.green, high.green, col1, col2, faded[1]);
  fadecomponent(low.blue, high.blue, col1, col2, faded[2]);
  for (int c = col1; c <= col2; ++c)
    putcolor(session.palette_shown, c, rgbcolor{faded[0][c], faded[1][c], faded[2][c]});
}

void palettebox::gradient(int color1, int color2) {
  if (!fadeable(color1, color2)) {
    putmessage("Gradient", ("A gradient needs two colours from " + std::to_string(FADE_FIRST_COLOR) + " to " +
                            std::to_string(FADE_LAST_COLOR))
                               .c_str());
    return;
  }
  colours_change change(session.palette_shown.shown());
  fade(color1, color2);
  change.commit(session.history, "colour fade");
}
