#include "gui/str.h"

#include <algorithm>
#include <cstring>

#include "platform/keys.h"
#include "platform/pc.h"
#include "screen/mouse.h"
#include "screen/vga.h"

bool takeendingpress() {
  bool& pressed = toolkit_in_use().endingpress;
  const bool taken = pressed;
  pressed = false;
  return taken;
}

void stringbox::setstring(char* s) {
  strptr = s;
  strln = s ? static_cast<int>(std::strlen(s)) + 1 : 0;
}

void stringbox::setboxx(int a) {
  boxx = a;
  stringx = a + XINPUT_INDENTATION;
}

void stringbox::setboxy(int a) {
  boxy = a;
  stringy = a + TOP_YINPUT_INDENTATION;
}

void stringbox::setfont(font* f) { strfont = f; }

void stringbox::show() {
  drawbox(boxx, boxy, boxwidth, getboxheight(), bordercolor, boxcolor);
  if (strptr) printstring(*strfont, strptr, stringx, stringy, strcolor);
}

void stringbox::measure() { strln = static_cast<int>(std::strlen(strptr)) + 1; }

// The cursor stands where the text is drawn: codes the font lacks are
// drawn as nothing, so they move it on by nothing; on one of them, as
// after the end, it is a space wide.
void stringbox::drawcursor(int color) {
  cursorposition = 0;
  const int hspace = strfont->gethspacing();
  for (int i = 0; i < strpos && strptr[i]; ++i)
    if (strfont->glyph(strptr[i])) cursorposition += strfont->getwidth(strptr[i]) + hspace;
  const bool drawn = strpos < strln - 1 && strfont->glyph(strptr[strpos]);
  cursorlength = strfont->getwidth(drawn ? strptr[strpos] : ' ');
  const unsigned char c = static_cast<unsigned char>(color);
  drawbox(stringx + cursorposition, stringy + strfont->getheight(), cursorlength, 1, c, c);
}

// The cursor underlines the character it stands on, so a click takes it
// to the character whose room holds the column: its width and the
// spacing after it, as the drawing and the cursor measure it (codes the
// font lacks take nothing). Left of the text is its start, right of it
// its end.
int stringbox::positionat(int x) const {
  if (!strptr) return 0;
  int left = stringx;
  int i = 0;
  for (; strptr[i]; ++i) {
    const char c = strptr[i];
    left += strfont->glyph(c) ? strfont->getwidth(c) + strfont->gethspacing() : 0;
    if (x < left) return i;
  }
  return i;
}

// Removes the character at position; the rest, terminator included,
// moves one place left.
void stringbox::removeat(int position) {
  std::memmove(strptr + position, strptr + position + 1, strln - position - 1);
}

void stringbox::typechar(char ch1, int strwidth) {
  const bool fits =
      boxwidth - strfont->getwidth(ch1) - strfont->getwidth(' ') - XINPUT_INDENTATION > strwidth;
  const bool room = insertmode ? strln < maxlength : strpos < maxlength - 1;
  if (!fits || !room) {
    cutshort = true;
    return;
  }
  if (insertmode) {
    std::memmove(strptr + strpos + 1, strptr + strpos, strln - strpos);
    strptr[strpos++] = ch1;
    return;
  }
  strptr[strpos++] = ch1;
  if (strpos == strln) strptr[strpos] = '\0';
}

bool stringbox::handleextended(int ch2) {
  switch (static_cast<unsigned char>(ch2)) {
    case keys::SCAN_LEFT:
      if (strpos > 0) --strpos;
      return true;
    case keys::SCAN_RIGHT:
      if (strpos < strln - 1) ++strpos;
      return true;
    case keys::SCAN_INSERT: insertmode = !insertmode; return true;
    case keys::SCAN_DELETE:
      if (strpos < strln - 1) removeat(strpos);
      return true;
    default: return false;
  }
}

bool stringbox::handlekey(int ch1) {
  switch (ch1) {
    case keys::ENTER:
    case keys::ESC: return false;
    case 0: return handleextended(pc::getch());
    case keys::BACKSPACE:
      if (strpos > 0) removeat(--strpos);
      return true;
    default:
      // Codes the font cannot draw are not typed.
      if (strfont->glyph(static_cast<char>(ch1))) typechar(static_cast<char>(ch1), strfont->getwidth(strptr));
      return true;
  }
}

bool stringbox::inside(int x, int y) const {
  return boxx <= x && x < boxx + boxwidth && boxy <= y && y < boxy + getboxheight();
}

bool stringbox::waitforinput(bool& held) const {
  for (;;) {
    getmousestatus();
    if (pc::kbhit()) return true;
    if (!mousestatus().button1)
      held = false;
    else if (!held)
      return false;
  }
}

// The pointer shows while the editor waits, so that the user sees where
// a click will go.
char* stringbox::activate() {
  if (!strptr) return strptr;
  const pointer_keeper pointer;
  cutshort = false;
  measure();
  strpos = std::max(std::min(strpos, strln - 1), 0);  // the text may have shrunk since the last edit
  show();
  bool held = mousestatus().button1 != 0;  // the press that began the editing
  bool editing = true;
  while (editing) {
    drawcursor(cursorcolor);
    showmouse();
    const bool key = waitforinput(held);
    hidemouse();
    if (key) {
      editing = handlekey(pc::getch());
    } else if (inside(mousestatus().x, mousestatus().y)) {
      strpos = positionat(mousestatus().x);
      held = true;
    } else {
      toolkit_in_use().endingpress = true;
      editing = false;
    }
    measure();
    show();
  }
  drawcursor(boxcolor);
  return strptr;
}
