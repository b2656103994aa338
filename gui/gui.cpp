/*
 * Draws the dialog boxes, messages and widgets and carries out their mouse handling. Widgets
 * register with a host, which shows them in the order they were added and offers a press or a
 * wheel turn to those under the pointer. Widget positions are relative to the host; screenx and
 * screeny add its corner. A guibox or quickmessage saves the screen beneath it on show and writes
 * it back on hide, so overlapping ones have to be hidden in reverse order. Sizes that depend on
 * the font are worked out when a widget is shown, so a list box or check box should be shown
 * before it is pressed.
 */
#include "gui/gui.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "model/files/errors.h"
#include "platform/pc.h"
#include "screen/mouse.h"
#include "screen/vga.h"

void place(guiobject& w, int x, int y, int width, int height) {
  w.setx(x);
  w.sety(y);
  w.setlengthx(width);
  w.setlengthy(height);
}

void place(textbutton& b, const char* label, int x, int y, int width, int height) {
  b.setstring(label);
  place(b, x, y, width, height);
}

void place(guitext& t, const char* text, int x, int y) {
  t.setstring(text);
  t.setx(x);
  t.sety(y);
}

// Takes no height: setinputfont sets it from the input box's own.
void place(textinputbox& b, const char* prompt, int x, int y, int width) {
  b.setpromptstring(prompt);
  b.setpromptfont(&textfont());
  b.setinputfont(&textfont());
  b.setx(x);
  b.sety(y);
  b.setlengthx(width);
}

namespace {

// Lines along an axis, length pixels long; nothing when length < 1.
void horizontalline(int x, int y, int length, unsigned char c) {
  if (length > 0) drawbox(x, y, length, 1, c, c);
}

void verticalline(int x, int y, int length, unsigned char c) {
  if (length > 0) drawbox(x, y, 1, length, c, c);
}

// A save area for a screen rectangle, or null when there is no memory.
std::unique_ptr<unsigned char[]> allocatescreenarea(int width, int height) {
  // Negative sides count as 0 and at least one byte is asked for, so a null result means out of
  // memory and nothing else.
  const long bytes = static_cast<long>(std::max(width, 0)) * std::max(height, 0);
  return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[std::max(bytes, 1L)]);
}

}  // namespace

// Widgets.

guiobject::guiobject(guihost* h) : hasparent(1), parent(h) { index = h->addobject(this); }

// Works once: with a host already set the call does nothing, so a widget is not registered twice.
// The index is -1 when the host had no room.
void guiobject::setparent(guihost* h) {
  if (hasparent) return;
  parent = h;
  index = h->addobject(this);
  hasparent = 1;
}

// Without a host the widget's own coordinates are taken as screen coordinates.
int guiobject::screenx() const { return (parent ? parent->getx() : 0) + x; }

int guiobject::screeny() const { return (parent ? parent->gety() : 0) + y; }

// Hosts.

int guihost::addobject(guiobject* obj) {
  if (numofobjects >= MAXOBJECTS) {
    errmsg("Error: sufficent guibox space was not allocated");
    return -1;
  }
  // The host stores the bare pointer, so the widget has to live as long as the host uses it. The
  // slot number returned is what activateobjects later reports for a press.
  object[numofobjects] = obj;
  return numofobjects++;
}

// CENTERED works the position out from the present length: with a screen 320 wide and a length of
// 100, x becomes 160 - 50 = 110.
void guihost::setx(int x1) {
  centered = x1 == CENTERED;
  x = centered ? SCREENWIDTH / 2 - lengthx / 2 : x1;
}

void guihost::sety(int y1) {
  centered = y1 == CENTERED;
  y = centered ? SCREENHEIGHT / 2 - lengthy / 2 : y1;
}

// A centred host is centred again here, so its length may be set after its position.
void guihost::setlengthx(int lx) {
  lengthx = lx;
  if (centered) x = SCREENWIDTH / 2 - lx / 2;
}

void guihost::setlengthy(int ly) {
  lengthy = ly;
  if (centered) y = SCREENHEIGHT / 2 - ly / 2;
}

void guihost::showobjects() {
  for (int i = 0; i < numofobjects; ++i) object[i]->show();
}

// The left and top edges do not count: with left 10 and width 5 the pointer is in at 11 to 14. A
// width or height of 1 is never hit.
bool pointerstrictlyin(int left, int top, int width, int height) {
  return left < mousestatus().x && mousestatus().x < left + width && top < mousestatus().y &&
         mousestatus().y < top + height;
}

// A widget under the pointer that does not take the wheel is passed over and the search goes on,
// unlike a press, which ends at the first widget hit.
bool guihost::turnwheel(int steps) {
  for (int i = 0; i < numofobjects; ++i) {
    guiobject* o = object[i];
    if (pointerstrictlyin(x + o->getx(), y + o->gety(), o->getlengthx(), o->getlengthy()) &&
        o->turnwheel(steps))
      return true;
  }
  return false;
}

// Where widgets overlap, the one added first gets the press. Returns its index once its activate
// is done, or -1 when the press hit none.
int guihost::activateobjects() {
  for (int i = 0; i < numofobjects; ++i) {
    guiobject* o = object[i];
    if (pointerstrictlyin(x + o->getx(), y + o->gety(), o->getlengthx(), o->getlengthy())) {
      o->activate();
      return i;
    }
  }
  return -1;
}

// Counts the left and top edges as inside, which pointerstrictlyin does not.
int mouse_is_in(const guihost& h) {
  const bool inside = h.getx() <= mousestatus().x && mousestatus().x < h.getx() + h.getlengthx() &&
                      h.gety() <= mousestatus().y && mousestatus().y < h.gety() + h.getlengthy();
  return inside ? TRUE : FALSE;
}

// Dialog boxes.

const char* guibox::settitle(const char* t) {
  copybounded(title, sizeof title, t);
  return title;
}

// Room for the title two rows down, its shadow one row lower and the
// bar's bottom line, as the system font has in BOXTITLEHEIGHT.
int guibox::gettitleheight() const {
  // A font 8 pixels high needs 13 rows; BOXTITLEHEIGHT is the least the bar gets.
  const int needed = basefont->getheight() + 5;
  return std::max(needed, BOXTITLEHEIGHT);
}

void guibox::drawframe() {
  drawbox(x, y, lengthx, lengthy, GUIBOX_FRAME_COLOR, GUIBOX_FILL_COLOR);
  drawbox(x, y, lengthx, gettitleheight(), GUIBOX_FRAME_COLOR, GUIBOX_TITLEBAR_COLOR);
  const int w = basefont->getwidth(title);
  // The shadow goes first, one pixel right and down, so that the title lies over it.
  printstring(*basefont, title, x + lengthx / 2 - w / 2 + 1, y + 3, SHADOW_COLOR);
  printstring(*basefont, title, x + lengthx / 2 - w / 2, y + 2, BOXTITLE_COLOR);
}

// The screen is saved before anything is drawn. Call hide before showing again, as drag does: a
// second show would save the box itself as its background.
int guibox::show() {
  background = allocatescreenarea(lengthx, lengthy);
  if (!background) {
    closevga();
    pc::print("Error allocating memory for guibox!\n");
    return MEMORY_ERROR;
  }
  storebitmap(x, y, lengthx, lengthy, background.get());
  drawframe();
  showobjects();
  return NO_ERROR;
}

// Giving up the saved area marks the box as hidden, so a second hide does nothing.
void guibox::hide() {
  if (!background) return;
  writebitmap(x, y, lengthx, lengthy, background.get());
  background.reset();
}

// The title bar is tested first, so a widget lying under it gets no press there. A finished drag
// returns -1, the same as a press that hit no widget.
int guibox::activate() {
  if (pointerstrictlyin(x, y, lengthx, gettitleheight())) return drag();
  return activateobjects();
}

// Moves an outline with the pointer until the button is released, kept on
// the screen by holding the pointer back, then moves the box there.
int guibox::drag() {
  const int smx = mousestatus().x;
  const int smy = mousestatus().y;
  // One byte for each pixel along the four sides, which is all saveoutline has to keep: 300 for a
  // box of 100 x 50.
  std::unique_ptr<unsigned char[]> rectbuffer(new (std::nothrow) unsigned char[2 * lengthx + 2 * lengthy]);
  if (!rectbuffer) {
    errmsg("Could not allocate memory for rectangle");
    return MEMORY_ERROR;
  }
  int xdiff = 0;
  int ydiff = 0;
  // Each pass works the offset out from where the press began, limits it, draws the outline over
  // saved pixels, waits for a move or the release and puts the pixels back. The outline is
  // therefore gone from the screen when the loop ends.
  while (mousestatus().button1) {
    xdiff = mousestatus().x - smx;
    ydiff = mousestatus().y - smy;
    // On a screen 320 wide, a box at 200 that is 100 long may move right by 20 at most; a pull of
    // 40 is cut to that and the pointer set back to match.
    if (x + xdiff + lengthx >= SCREENWIDTH) {
      xdiff = SCREENWIDTH - lengthx - x;
      setmousepos(smx + xdiff, mousestatus().y);
    }
    if (y + ydiff + lengthy >= SCREENHEIGHT) {
      ydiff = SCREENHEIGHT - lengthy - y;
      setmousepos(mousestatus().x, smy + ydiff);
    }
    // Tested after the right edge, so a box wider than the screen ends at its left edge; the top
    // is handled the same way below.
    if (x + xdiff < 0) {
      xdiff = -x;
      setmousepos(smx + xdiff, mousestatus().y);
    }
    if (y + ydiff < 0) {
      ydiff = -y;
      setmousepos(mousestatus().x, smy + ydiff);
    }
    saveoutline(x + xdiff, y + ydiff, lengthx, lengthy, rectbuffer.get());
    drawbox(x + xdiff, y + ydiff, lengthx, lengthy, MOVINGBOX_COLOR, 0);
    const int lastmx = mousestatus().x;
    const int lastmy = mousestatus().y;
    do {
      getmousestatus();
    } while (mousestatus().x == lastmx && mousestatus().y == lastmy && mousestatus().button1);
    restoreoutline(x + xdiff, y + ydiff, lengthx, lengthy, rectbuffer.get());
  }
  // hide has to come before the move, because it writes the background back at x and y. show then
  // saves the screen at the new place and redraws the widgets, which follow since they are placed
  // relative to the box.
  hide();
  x += xdiff;
  y += ydiff;
  show();
  return -1;
}

namespace {

// Lays the rows out from the box's bottom up, each only ever moved up:
// the last row (the buttons) ends a gap above the bottom and every row
// ends a gap above the next, so that none covers another; what does not
// fit runs up over the title bar and off the screen.
void pullup(boxrow* rows, int count, int boxheight) {
  int top = boxheight;
  for (int i = count - 1; i >= 0; --i) {
    // The lowest start that still leaves the gap below: were the gap 4 and the box 200 high, a
    // last row 12 high could start no lower than 184.
    const int highest = top - BOXROW_GAP - rows[i].height;
    if (rows[i].y > highest) rows[i].y = highest;
    top = rows[i].y;
  }
}

}  // namespace

// Expects the rows from top to bottom, with y counted from the box's top, and changes y in place.
// Returns the height the box should have: the wanted one if the rows end above it, otherwise what
// they need, up to the screen's height.
int layoutrows(const guibox& box, boxrow* rows, int count, int wantedheight) {
  int bottom = box.gettitleheight();
  for (int i = 0; i < count; ++i) {
    // A row that starts above the end of the one before it, or inside the title bar, is pushed
    // down; others keep their place. With a title bar of 13 and a gap of 4, a first row at 10
    // moves to 17.
    if (rows[i].y < bottom) rows[i].y = bottom + BOXROW_GAP;
    bottom = rows[i].y + rows[i].height;
  }
  if (bottom < wantedheight) return wantedheight;
  const int needed = bottom + BOXROW_GAP;
  if (needed <= SCREENHEIGHT) return needed;
  pullup(rows, count, SCREENHEIGHT);
  return SCREENHEIGHT;
}

// On a screen 200 high, a box of 80 at 150 moves up to 120, while a box of 240 gives -40 and is
// put at 0.
int keptonscreen(int y, int height) {
  // Not a clamp: a box taller than the screen stands at its top.
  return std::max(std::min(y, SCREENHEIGHT - height), 0);
}

// Leaves room above and below the text for the border line and the BUTTON_INDENTATION lines of the
// raised edge.
int textbuttonheight(const font& f, int wanted) {
  const int needed = f.getheight() + 2 * (BUTTON_INDENTATION + 1);
  return std::max(needed, wanted);
}

// Saves nothing of the screen beneath it, unlike a guibox.
int guipanel::show() {
  drawbox(x, y, lengthx, lengthy, GUIBOX_FRAME_COLOR, GUIBOX_FILL_COLOR);
  showobjects();
  return NO_ERROR;
}

int phantom_host::show() {
  showobjects();
  return NO_ERROR;
}

// Quick messages.

quickmessage::quickmessage() {
  // The message lies in the middle of the 320 x 200 screen: 110 + 100 / 2 = 160 and 75 + 50 / 2 =
  // 100.
  lengthx = 100;
  lengthy = 50;
  x = 110;
  y = 75;
}

const char* quickmessage::setmessage(const char* m) {
  copybounded(message, sizeof message, m);
  return message;
}

int quickmessage::show() {
  // Outside the graphics mode the message is printed as text, and hide then has no background to
  // write back.
  if (getvideomode() != VIDEO_MODE_13H) {
    pc::print(message);
    return NO_ERROR;
  }
  background = allocatescreenarea(lengthx, lengthy);
  if (!background) {
    errmsg("Error allocating message memory");
    return MEMORY_ERROR;
  }
  storebitmap(x, y, lengthx, lengthy, background.get());
  drawbox(x, y, lengthx, lengthy, QUICKMESSAGE_BORDER_COLOR, QUICKMESSAGE_FILL_COLOR);
  const int w = basefont->getwidth(message);
  const int h = basefont->getheight();
  printstring(*basefont, message, x + lengthx / 2 - w / 2, y + lengthy / 2 - h / 2,
              QUICKMESSAGE_MESSAGE_COLOR);
  return NO_ERROR;
}

int quickmessage::hide() {
  if (getvideomode() == VIDEO_MODE_13H && background) {
    writebitmap(x, y, lengthx, lengthy, background.get());
    background.reset();
  }
  return NO_ERROR;
}

// Buttons.

void button::draw() {
  const int X = screenx();
  const int Y = screeny();
  // Swapping the two edge colours is what makes the button look pushed in.
  const unsigned char tl = pressed ? BUTTONBOTTOM_COLOR : BUTTONTOP_COLOR;
  const unsigned char br = pressed ? BUTTONTOP_COLOR : BUTTONBOTTOM_COLOR;
  drawbox(X, Y, lengthx, lengthy, BOXBORDER_COLOR, BUTTONFILL_COLOR);
  // Ring 0 is the border drawbox drew. The lower right lines start one pixel further along, so the
  // top right and bottom left corners keep the upper left colour.
  for (int i = 1; i <= BUTTON_INDENTATION; ++i) {
    horizontalline(X + i, Y + i, lengthx - 2 * i, tl);
    verticalline(X + i, Y + i, lengthy - 2 * i, tl);
    verticalline(X + lengthx - i - 1, Y + i + 1, lengthy - 2 * i - 1, br);
    horizontalline(X + i + 1, Y + lengthy - i - 1, lengthx - 2 * i - 1, br);
  }
}

void button::show() {
  // A button that does not stay pressed is always shown up, so the members of a radio_button_set
  // need stayspressed for the setpressed(1) in updatebuttons to last.
  if (!stayspressed) pressed = 0;
  draw();
}

void button::holdpressed() {
  wasclicked = 1;
  pressed = 1;
  draw();
}

// Does not return until the mouse button is released.
void button::activate() {
  holdpressed();
  waitforrelease();
  if (!stayspressed) pressed = 0;
  draw();
}

const char* textbutton::setstring(const char* s) {
  copybounded(string, sizeof string, s);
  return string;
}

void textbutton::drawlabel() {
  const int w = basefont->getwidth(string);
  const int h = basefont->getheight();
  printstring(*basefont, string, screenx() + lengthx / 2 - w / 2, screeny() + lengthy / 2 - h / 2,
              TEXTBUTTON_TEXT_COLOR);
}

void textbutton::show() {
  button::show();
  drawlabel();
}

// Repeats the steps of button::activate because draw fills the whole face, so the label has to be
// drawn again after each draw.
void textbutton::activate() {
  holdpressed();
  drawlabel();
  waitforrelease();
  if (!stayspressed) pressed = 0;
  draw();
  drawlabel();
}

// Check boxes.

const char* checkbox::setstring(const char* s) {
  copybounded(string, sizeof string, s);
  return string;
}

void checkbox::draw() {
  const int X = screenx();
  const int Y = screeny();
  // Centres the square beside taller text: 12 rows with a square of 8 leave 2 above it. show makes
  // lengthy at least boxheight, so this does not go negative.
  const int a = (lengthy - boxheight) / 2;
  drawbox(X, Y + a, boxwidth, boxheight, CHECKBOXBORDER_COLOR, CHECKBOXFILL_COLOR);
  if (!checked) return;
  drawline(X + 1, Y + a + 1, X + boxwidth - 2, Y + a + boxheight - 2, CHECKBOXLINE_COLOR);
  drawline(X + 1, Y + a + boxheight - 2, X + boxwidth - 2, Y + a + 1, CHECKBOXLINE_COLOR);
}

void checkbox::show() {
  // The label counts as part of the width, so a press on the text switches the box too.
  lengthx = basefont->getwidth(string) + boxwidth + CHECKBOX_TEXT_OFFSET;
  lengthy = std::max(basefont->getheight(), boxheight);
  draw();
  printstring(*basefont, string, screenx() + boxwidth + CHECKBOX_TEXT_OFFSET, screeny(), CHECKBOXTEXT_COLOR);
}

void checkbox::activate() {
  wasclicked = 1;
  checked = checked ? 0 : 1;
  show();
  waitforrelease();
}

// Colour swatches, radio button sets, bitmaps and lines.

void colorbox::show() {
  drawbox(screenx(), screeny(), lengthx, lengthy, static_cast<unsigned char>(outlinecolor),
          static_cast<unsigned char>(fillcolor));
}

// Does not wait for the release, unlike the buttons.
void colorbox::activate() {
  show();
  wasclicked = 1;
}

// Returns the number setselection knows the button by, or -1 when the set is full.
int radio_button_set::addbutton(button* b) {
  if (num_of_buttons >= MAX_RADIO_BUTTONS) return -1;
  member_button[num_of_buttons] = b;
  return num_of_buttons++;
}

// Changes nothing on the screen until updatebuttons runs. Call that after each change: going from
// 0 to 1 to 2 without it forgets button 0, which would stay pressed.
void radio_button_set::setselection(int n) {
  oldselection = selected_button;
  selected_button = n;
}

void radio_button_set::updatebuttons() {
  if (oldselection == selected_button) return;
  // The range tests let a number such as -1 stand for no selection.
  if (oldselection >= 0 && oldselection < num_of_buttons) {
    member_button[oldselection]->setpressed(0);
    member_button[oldselection]->show();
  }
  if (selected_button >= 0 && selected_button < num_of_buttons) {
    member_button[selected_button]->setpressed(1);
    member_button[selected_button]->show();
  }
}

void guibitmap::show() {
  if (bitmap) writebitmap(screenx(), screeny(), lengthx, lengthy, bitmap);
}

void guibitmap::activate() {
  wasclicked = 1;
  show();
}

// The lengths are distances to the end point, so a 0 in one of them gives a level or upright line.
void guiline::show() {
  const int X = screenx();
  const int Y = screeny();
  drawline(X, Y, X + lengthx, Y + lengthy, GUILINE_COLOR);
}

// Static text.

void guitext::measure() {
  lengthx = basefont->getwidth(text);
  lengthy = basefont->getheight();
}

const char* guitext::setstring(const char* s) {
  copybounded(text, sizeof text, s);
  measure();
  return text;
}

int guitext::getlengthx() {
  measure();
  return lengthx;
}

// Measured again on each call, as in getlengthx, so the size follows the font now in use.
int guitext::getlengthy() {
  measure();
  return lengthy;
}

void guitext::show() {
  measure();
  printstring(*basefont, text, screenx(), screeny(), GUITEXT_COLOR);
}

// Paints over the text in the box's fill colour, as nothing beneath it was saved. The area comes
// from the present text, so hide a text before setting a shorter one.
void guitext::hide() {
  measure();
  drawbox(screenx(), screeny(), lengthx, lengthy, GUIBOX_FILL_COLOR, GUIBOX_FILL_COLOR);
}

void guitext::activate() {
  wasclicked = 1;
  show();
  waitforrelease();
}

// Text entries.

const char* textinputbox::setpromptstring(const char* s) {
  copybounded(promptstring, sizeof promptstring, s);
  return promptstring;
}

void textinputbox::setinputfont(font* f) {
  inputfont = f;
  inputbox.setfont(f);
  lengthy = inputbox.getboxheight();
}

// The caller's buffer is kept by pointer, so it has to last as long as the entry does.
void textinputbox::setinputstring(char* s) {
  inputstring = s;
  inputbox.setstring(s);
}

void textinputbox::setmaxlength(int n) {
  maxlength = n;
  inputbox.setmaxlength(n);
}

// Puts the input box at the entry's own corner; placeinputbox later moves it to the right of the
// prompt.
void textinputbox::setx(int a) {
  guiobject::setx(a);
  inputbox.setboxx(screenx());
}

void textinputbox::sety(int a) {
  guiobject::sety(a);
  inputbox.setboxy(screeny());
}

// Colours, box position and prompt, as both show and activate draw them.
void textinputbox::placeinputbox() {
  inputbox.setstrcolor(INPUTSTRING_COLOR);
  inputbox.setcursorcolor(CURSOR_COLOR);
  inputbox.setboxcolor(INPUTBOX_COLOR);
  inputbox.setbordercolor(INPUTBORDER_COLOR);
  inputbox.setboxx(screenx() + textfont().getwidth(promptstring) + PROMPT_SPACE);
  inputbox.setboxy(screeny());
  printstring(*promptfont, promptstring, screenx(), screeny() + TOP_YINPUT_INDENTATION, PROMPT_COLOR);
}

void textinputbox::show() {
  // The box gets what the prompt leaves of the length: 80 of 120 when the prompt is 40 wide.
  inputbox.setboxwidth(lengthx - promptfont->getwidth(promptstring));
  placeinputbox();
  inputbox.show();
}

// A press puts the cursor at the character pressed; without one (the
// entry activated by the program) the cursor stays where the last edit
// left it.
void textinputbox::activate() {
  wasclicked = 1;
  placeinputbox();
  // An entry that is not editable, or has no string to edit, is marked clicked and gets its prompt
  // drawn, nothing more.
  if (editable != TRUE || !inputbox.getstring()) return;
  if (mousestatus().button1) inputbox.setstrpos(inputbox.positionat(mousestatus().x));
  inputbox.activate();
}

numeric_entrybox::numeric_entrybox() {
  setmaxlength(NUMERIC_ENTRY_LENGTH);
  setnumber(0);
  setinputstring(numstring);
}

numeric_entrybox::numeric_entrybox(guihost* h) : textinputbox(h) {
  setmaxlength(NUMERIC_ENTRY_LENGTH);
  setnumber(0);
  setinputstring(numstring);
}

void numeric_entrybox::setnumber(int n) {
  number = n;
  std::snprintf(numstring, sizeof numstring, "%d", n);
  inputbox.setstring(numstring);
}

// Reads the number back from the edited text. Text that does not start with a number, such as an
// empty entry, leaves the last value standing; 12ab gives 12.
int numeric_entrybox::getnumber() {
  int value = 0;
  if (std::sscanf(numstring, "%d", &value) == 1) number = value;
  return number;
}

// List boxes.

listbox::listbox() { setupbuttons(); }

// The list registers before its two buttons, so activateobjects finds the list first for a press
// on a button inside its area; activate then passes the press on.
listbox::listbox(guihost* h) : guiobject(h) {
  setupbuttons();
  downbutton.setparent(h);
  upbutton.setparent(h);
}

void listbox::setupbuttons() {
  downbutton.sethostbox(this);
  downbutton.setdirection(DOWN);
  downbutton.setlengthx(SCROLL_BUTTON_WIDTH);
  downbutton.setlengthy(SCROLL_BUTTON_HEIGHT);
  upbutton.sethostbox(this);
  upbutton.setdirection(UP);
  upbutton.setlengthx(SCROLL_BUTTON_WIDTH);
  upbutton.setlengthy(SCROLL_BUTTON_HEIGHT);
}

void listbox::setparent(guihost* h) {
  guiobject::setparent(h);
  downbutton.setparent(h);
  upbutton.setparent(h);
}

// Both buttons end up in one column. Were the button 10 wide and the offset 2, a list 100 long
// would have a box of 88 and both buttons 90 from its left.
void listbox::placebuttons() {
  boxwidth = lengthx - SCROLL_BUTTON_WIDTH - SCROLL_BUTTON_OFFSET;
  downbutton.setx(x + lengthx - SCROLL_BUTTON_WIDTH);
  upbutton.setx(x + boxwidth + SCROLL_BUTTON_OFFSET);
}

void listbox::setx(int a) {
  x = a;
  placebuttons();
}

// The up button stands at the list's top and the down button ends at its bottom. Both are placed
// relative to the host, not to the list.
void listbox::sety(int a) {
  y = a;
  upbutton.sety(a);
  downbutton.sety(y + lengthy - SCROLL_BUTTON_HEIGHT);
}

void listbox::setlengthx(int a) {
  lengthx = a;
  placebuttons();
}

void listbox::setlengthy(int a) {
  lengthy = a;
  downbutton.sety(a + y - SCROLL_BUTTON_HEIGHT);
}

void listbox::setselection(int a) {
  selection = a;
  if (a >= 0) barshown = 1;
}

void listbox::show() {
  // The row height and the number of rows worked out here are also what activate and the scroll
  // methods count with. With a length of 62 and rows of 10, 6 are displayed.
  itemheight = basefont->getheight() + LISTBOX_TEXT_SPACING;
  numdisplayed = itemheight > 0 ? (lengthy - 2) / itemheight : 0;
  // Moves the view just far enough to hold the selection: with 6 rows shown from item 0, selecting
  // 9 makes item 4 the first, so 9 is the last row.
  if (selection != -1 && selection < firstdisplayed) firstdisplayed = selection;
  if (selection >= firstdisplayed + numdisplayed) firstdisplayed = selection - numdisplayed + 1;
  const int X = screenx();
  const int Y = screeny();
  drawbox(X, Y, boxwidth, lengthy, LISTBOX_BORDER_COLOR, LISTBOX_BACKGROUND_COLOR);
  const int textx = X + LISTBOX_BORDER_OFFSETX;
  const int texty = Y + LISTBOX_BORDER_OFFSETY;
  for (int i = firstdisplayed; i < firstdisplayed + numdisplayed && i < numofitems; ++i)
    if (i >= 0 && string && string[i])
      printstring(*basefont, string[i], textx, texty + (i - firstdisplayed) * itemheight, LISTBOX_TEXT_COLOR);
  if (!barshown || selection < 0 || selection >= numofitems || !string || !string[selection]) return;
  const int r = texty + (selection - firstdisplayed) * itemheight;
  // The bar covers the row's text, which is then drawn again in the selected colour.
  drawbox(X + LISTBOX_SELECTIONBAR_BORDER, r - 1, boxwidth - 2 * LISTBOX_SELECTIONBAR_BORDER, itemheight,
          LISTBOX_SELECTIONBAR_COLOR, LISTBOX_SELECTIONBAR_COLOR);
  printstring(*basefont, string[selection], textx, r, LISTBOX_SELECTED_TEXT_COLOR);
}

void listbox::activate() {
  wasclicked = 1;
  const int X = screenx();
  const int Y = screeny();
  // The itemheight test keeps a list not yet shown, whose row height may still be 0, from dividing
  // by zero.
  if (X + LISTBOX_BORDER_OFFSETX < mousestatus().x && mousestatus().x < X + boxwidth && itemheight > 0) {
    const int oldsel = selection;
    // With rows of 10 and item 4 at the top, a press 25 pixels down is row 2, item 6. The strip
    // left over below the last full row counts as that row.
    selection = (mousestatus().y - Y - LISTBOX_BORDER_OFFSETY) / itemheight + firstdisplayed;
    if (selection >= firstdisplayed + numdisplayed) selection = firstdisplayed + numdisplayed - 1;
    // A double click here means a press on the row already selected, however long ago that was; no
    // time is measured.
    doubleclick = selection == oldsel ? 1 : 0;
    // A press below the last item selects the last one; in an empty list this gives -1, no
    // selection.
    if (selection >= numofitems) selection = numofitems - 1;
    barshown = numofitems > 0 ? 1 : 0;
  }
  const int hostx = parent ? parent->getx() : 0;
  const int hosty = parent ? parent->gety() : 0;
  for (scroll_button* b : {&downbutton, &upbutton})
    if (pointerstrictlyin(hostx + b->getx(), hosty + b->gety(), b->getlengthx(), b->getlengthy()))
      b->activate();
  show();
  waitforrelease();
}

// Positive steps scroll down, negative ones up, a row at a time. Returning true ends the host's
// search, even when the list was already at its end.
bool listbox::turnwheel(int steps) {
  for (; steps > 0; --steps) scrolldown();
  for (; steps < 0; ++steps) scrollup();
  wasclicked = 1;
  return true;
}

void listbox::scrolldown() {
  // With 10 items and 6 rows the first row stops at item 4, so the view does not run past the last
  // item.
  if (firstdisplayed >= numofitems - numdisplayed) return;
  ++firstdisplayed;
  // The selection is carried along with the view; left behind, it would make show scroll straight
  // back to it.
  if (selection != -1 && selection < firstdisplayed) selection = firstdisplayed;
  show();
}

void listbox::scrollup() {
  if (firstdisplayed <= 0) return;
  --firstdisplayed;
  const int last = firstdisplayed + numdisplayed - 1;
  // As in scrolldown, a selection that would drop out of view moves to the nearest row still
  // shown.
  if (selection != -1 && selection > last) selection = last;
  show();
}

void scroll_button::activate() {
  // Waits for the release before scrolling, so one press moves the list by one row however long it
  // is held.
  button::activate();
  if (!hostbox) return;
  if (direction == DOWN) hostbox->scrolldown();
  if (direction == UP) hostbox->scrollup();
}
