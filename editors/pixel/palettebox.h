// The pixel editor's palette box: 8 x 8 swatches of one page of the
// colours it offers (64..127, or 128..191 on the second page), the marks
// of the two colours the mouse buttons paint with, and what changes a
// colour: the Set Color dialog and the gradient. Colours change in the
// palette on the screen, which shows them at once, and each change is
// one step of the history; with no palette on the screen (a tile set
// edited on its own) they change in the registers alone.
#ifndef EDITORS_PIXEL_PALETTEBOX_H
#define EDITORS_PIXEL_PALETTEBOX_H

#include "gui/gui.h"
#include "model/map/session.h"

constexpr int PALETTEPOSX = 0;
constexpr int PALETTEPOSY = 115;
constexpr int PALETTECOLUMNS = 8;
constexpr int PALETTEROWS = 8;
constexpr int PALETTEBOXWIDTH = 11;
constexpr int PALETTEBOXHEIGHT = 10;
constexpr int PALETTEBORDERCOLOR = 24;
constexpr int COLOR1BOXCOLOR = 31;
constexpr int COLOR2BOXCOLOR = 31;

class palettebox {
 public:
  // The colours are those of the palette the session's screen shows, and
  // each change is a step of its history.
  explicit palettebox(model_session& session);
  palettebox(const palettebox&) = delete;
  palettebox& operator=(const palettebox&) = delete;

  // The swatches of the page, the marks of the chosen colours on it, and
  // the page switch beside them.
  void show(int color1, int color2);
  bool pointedat() const;
  bool pointedatswitch() const;
  // A press on a swatch chooses its colour for the button pressed; a
  // second press on the colour that button has opens Set Color for it.
  void press(int& color1, int& color2);
  void pressswitch();
  void switchpage(int color1, int color2);
  int gettopcolor() const { return topcolor; }
  int getpage() const { return page; }

  // The Set Color dialog for colour col. A stop from outside while it is
  // up puts the numbers as they stand into the palette (its edit
  // pending), so that its recovery copy holds them.
  void setcolor(int col);
  // Whether both chosen colours are ones the palette box offers.
  static bool fadeable(int color1, int color2);
  // The colours from the lower chosen one to the upper fade from one to
  // the other; nothing changes unless both are offered here.
  void fade(int color1, int color2);
  // The gradient command: the fade as one step of the history, or a
  // message saying why there is none.
  void gradient(int color1, int color2);

 private:
  model_session& session;
  int topcolor;
  int page = 0;
  phantom_host swatches;
  button switchbutton;
};

#endif
