// The line editor: edits a caller's character buffer in place inside a
// framed box, from the keyboard, until Enter, Esc or another extended key.
#ifndef GUI_STR_H
#define GUI_STR_H

#include "gui/font.h"
#include "gui/toolkit.h"

// Whether the last editing ended by a press outside its box, the button
// still down: the dialog takes that press as a click of its own, so one
// click both ends the editing and reaches what it lands on. Asking
// forgets it.
bool takeendingpress();

constexpr int DEFAULT_STRING_COLOR = 31;
constexpr int DEFAULT_CURSOR_COLOR = 31;
constexpr int DEFAULT_BORDER_COLOR = 31;
constexpr int DEFAULT_BOX_COLOR = 16;
constexpr int XINPUT_INDENTATION = 3;
constexpr int TOP_YINPUT_INDENTATION = 3;
constexpr int BOTTOM_YINPUT_INDENTATION = 3;

class stringbox {
 public:
  void setstring(char* s);
  void setmaxlength(int n) { maxlength = n; }
  void setstringx(int a) { stringx = a; }
  void setstringy(int a) { stringy = a; }
  void setboxx(int a);
  void setboxy(int a);
  void setboxwidth(int w) { boxwidth = w; }
  void setstrcolor(int c) { strcolor = static_cast<unsigned char>(c); }
  void setcursorcolor(int c) { cursorcolor = static_cast<unsigned char>(c); }
  void setboxcolor(int c) { boxcolor = static_cast<unsigned char>(c); }
  void setbordercolor(int c) { bordercolor = static_cast<unsigned char>(c); }
  void setstrpos(int p) { strpos = p; }
  void setfont(font* f);
  void setinsertmode(int m) { insertmode = m; }

  char* getstring() const { return strptr; }
  int getmaxlength() const { return maxlength; }
  int getstringx() const { return stringx; }
  int getstringy() const { return stringy; }
  int getboxx() const { return boxx; }
  int getboxy() const { return boxy; }
  int getboxwidth() const { return boxwidth; }
  // The font's height and the rows above and below the text.
  int getboxheight() const {
    return strfont->getheight() + TOP_YINPUT_INDENTATION + BOTTOM_YINPUT_INDENTATION;
  }
  int getstringcolor() const { return strcolor; }
  int getcursorcolor() const { return cursorcolor; }
  int getboxcolor() const { return boxcolor; }
  int getbordercolor() const { return bordercolor; }
  font* getstringfont() const { return strfont; }
  int getstrpos() const { return strpos; }
  int getinsertmode() const { return insertmode; }

  void show();
  void drawcursor(int color);
  // The cursor position of screen column x: the character drawn there,
  // 0 left of the text, the end right of it.
  int positionat(int x) const;
  // Edits the text until Enter, Esc or a special key, or a press of the
  // left button outside the box; a press inside moves the cursor there.
  char* activate();
  // Whether the last editing had a typed character find no room (the
  // field full, or its box): the text is then shorter than what was typed.
  bool getcutshort() const { return cutshort; }

 private:
  // What a key did: go on editing or stop.
  bool handlekey(int ch1);
  bool handleextended(int ch2);
  // Waits for a key (true) or a new press of the left button (false);
  // held says the button is still down from the press before.
  bool waitforinput(bool& held) const;
  bool inside(int x, int y) const;
  void typechar(char ch1, int strwidth);
  void removeat(int position);
  void measure();

  char* strptr = nullptr;
  int strpos = 0;
  bool cutshort = false;
  int maxlength = 0;
  int strln = 0;
  int stringx = 0;
  int stringy = 0;
  int boxx = 0;
  int boxy = 0;
  int boxwidth = 0;
  unsigned char strcolor = DEFAULT_STRING_COLOR;
  unsigned char cursorcolor = DEFAULT_CURSOR_COLOR;
  unsigned char boxcolor = DEFAULT_BOX_COLOR;
  unsigned char bordercolor = DEFAULT_BORDER_COLOR;
  font* strfont = &textfont();
  int cursorposition = 0;
  int cursorlength = 0;
  int insertmode = 1;
};

#endif
