#include "editors/tileset/twvcount.h"

#include "gui/gui.h"
#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "platform/keys.h"
#include "screen/mouse.h"

namespace {

constexpr int ADJBOX_X = 100;
constexpr int ADJBOX_Y = 65;
constexpr int ADJBOX_WIDTH = 120;
constexpr int ADJBOX_HEIGHT = 70;

struct blockcountdialog {
  explicit blockcountdialog(int count);

  guibox adjbox;
  numeric_entrybox numbox{&adjbox};
  textbutton okbutton{&adjbox};
};

// A font too tall for the rows' places pushes them down and the box
// taller, so that neither the title bar nor the entry covers OK.
blockcountdialog::blockcountdialog(int count) {
  adjbox.setfont(&textfont());
  adjbox.settitle("Tileweave Settings");
  numbox.setpromptstring("Blocks:");
  numbox.setpromptfont(&textfont());
  numbox.setinputfont(&textfont());
  numbox.setnumber(count);
  boxrow rows[] = {{20, numbox.getlengthy()}, {40, textbuttonheight(textfont(), 20)}};
  const int height = layoutrows(adjbox, rows, 2, ADJBOX_HEIGHT);
  adjbox.setlengthx(ADJBOX_WIDTH);
  adjbox.setlengthy(height);
  adjbox.setx(ADJBOX_X);
  adjbox.sety(keptonscreen(ADJBOX_Y, height));
  numbox.setx(10);
  numbox.sety(rows[0].y);
  numbox.setlengthx(100);
  place(okbutton, "OK", ADJBOX_WIDTH / 2 - 20, rows[1].y, 40, rows[1].height);
}

}  // namespace

// There is no Cancel button, and OK with a count outside 1..most leaves
// the dialog open.
int ask_num_of_blocks(int current, int most, bool escapable) {
  const pointer_keeper pointer;
  blockcountdialog d(current);
  hidemouse();
  if (d.adjbox.show() != NO_ERROR) return 0;
  showmouse();
  int chosen = 0;
  dialogloop loop{false,
                  [&] {
                    if (d.okbutton.getwasclicked()) {
                      d.okbutton.resetwasclicked();
                      const int entered = d.numbox.getnumber();
                      if (entered >= 1 && entered <= most) chosen = entered;
                    }
                    return chosen != 0;
                  },
                  nullptr, &d.okbutton};
  // Other keys are dropped, as they are where Esc is OK.
  if (escapable)
    loop.key = [&chosen](const keypress& key) {
      if (key.extended() || key.code != keys::ESC) return false;
      chosen = COUNT_CALLED_OFF;
      return true;
    };
  rundialog(d.adjbox, loop);
  closedialog(d.adjbox);
  dropkeys();  // the dialog reads no keys; typed at it they must not act behind it
  return chosen;
}
