// The widget toolkit: widgets (guiobject and its descendants) placed
// relative to hosts (guihost and its descendants), drawn on the 320 x 200
// screen with the system font, driven by each screen's own polling loop.
//
// The protocol every screen follows: hide the pointer, show the host, show
// the pointer; then poll the mouse, and while button 1 is down over the
// host hide the pointer, call the host's activate() (which runs the
// interaction of the widget under the pointer), wait for the release and
// show the pointer; read the widgets' clicked flags and decide.
#ifndef GUI_GUI_H
#define GUI_GUI_H

#include <memory>

#include "gui/font.h"
#include "gui/str.h"
#include "gui/toolkit.h"
#include "model/files/bounded.h"

constexpr int CENTERED = -1;
constexpr int MAXOBJECTS = 30;

// Boxes, panels and quick messages.
constexpr int GUIBOX_FILL_COLOR = 23;
constexpr int GUIBOX_FRAME_COLOR = 15;
constexpr int GUIBOX_TITLEBAR_COLOR = 21;
constexpr int BOXTITLEHEIGHT = 15;
constexpr int BOXTITLE_COLOR = 31;
constexpr int SHADOW_COLOR = 18;
constexpr int MOVINGBOX_COLOR = 31;
constexpr int GUIBOX_MAX_TITLE_LENGTH = 50;
constexpr int QUICKMESSAGE_BORDER_COLOR = 31;
constexpr int QUICKMESSAGE_FILL_COLOR = 20;
constexpr int QUICKMESSAGE_MESSAGE_COLOR = 31;
constexpr int QUICKMESSAGE_MAX_MESSAGE_LENGTH = 50;

// Buttons and simple widgets.
constexpr int BOXBORDER_COLOR = 16;
constexpr int BUTTONFILL_COLOR = 24;
constexpr int BUTTONTOP_COLOR = 28;
constexpr int BUTTONBOTTOM_COLOR = 20;
constexpr int BUTTON_INDENTATION = 2;
constexpr int TEXTBUTTON_MAX_STRING_LENGTH = 40;
constexpr int TEXTBUTTON_TEXT_COLOR = 31;
constexpr int CHECKBOXBORDER_COLOR = 31;
constexpr int CHECKBOXFILL_COLOR = 16;
constexpr int CHECKBOXLINE_COLOR = 4;
constexpr int CHECKBOXTEXT_COLOR = 31;
constexpr int DEFAULT_CHECKBOX_WIDTH = 10;
constexpr int DEFAULT_CHECKBOX_HEIGHT = 10;
constexpr int CHECKBOX_TEXT_OFFSET = 2;
constexpr int CHECKBOX_MAX_STRING_LENGTH = 50;
constexpr int MAX_RADIO_BUTTONS = 20;
constexpr int GUILINE_COLOR = 31;

// Text display and entry.
constexpr int GUITEXT_MAX_TEXT_LENGTH = 100;
constexpr int GUITEXT_COLOR = 31;
constexpr int INPUTBOX_MAX_PROMPT_LENGTH = 50;
constexpr int PROMPT_COLOR = 31;
constexpr int PROMPT_SPACE = 2;
constexpr int INPUTSTRING_COLOR = 31;
constexpr int CURSOR_COLOR = 31;
constexpr int INPUTBORDER_COLOR = 31;
constexpr int INPUTBOX_COLOR = 16;
constexpr int NUMERIC_ENTRY_LENGTH = 7;

// List box.
constexpr int LISTBOX_BORDER_COLOR = 31;
constexpr int LISTBOX_BACKGROUND_COLOR = 16;
constexpr int LISTBOX_TEXT_COLOR = 31;
constexpr int LISTBOX_SELECTIONBAR_COLOR = 1;
constexpr int LISTBOX_SELECTED_TEXT_COLOR = 31;
constexpr int LISTBOX_SELECTIONBAR_BORDER = 1;
constexpr int LISTBOX_BORDER_OFFSETX = 2;
constexpr int LISTBOX_BORDER_OFFSETY = 2;
constexpr int LISTBOX_TEXT_SPACING = 1;
constexpr int SCROLL_BUTTON_WIDTH = 15;
constexpr int SCROLL_BUTTON_HEIGHT = 15;
constexpr int SCROLL_BUTTON_OFFSET = 2;
constexpr int UP = 1;
constexpr int DOWN = 2;

class guihost;

class guiobject;
// Puts a widget at (x, y) of its host with the given size.
void place(guiobject& w, int x, int y, int width, int height);
class textbutton;
class guitext;
// The same for a text button, with its label.
void place(textbutton& b, const char* label, int x, int y, int width, int height);
// Puts a text at (x, y) of its host; it takes the size of the text.
void place(guitext& t, const char* text, int x, int y);
class textinputbox;
// Puts an entry with its prompt at (x, y) of its host, width wide; prompt
// and input in the system font.
void place(textinputbox& b, const char* prompt, int x, int y, int width);

class guiobject {
 public:
  guiobject() = default;
  explicit guiobject(guihost* h);
  virtual ~guiobject() = default;
  guiobject(const guiobject&) = delete;
  guiobject& operator=(const guiobject&) = delete;

  virtual void setparent(guihost* h);
  virtual void setx(int a) { x = a; }
  virtual void sety(int a) { y = a; }
  virtual void setlengthx(int a) { lengthx = a; }
  virtual void setlengthy(int a) { lengthy = a; }
  virtual void show() = 0;
  virtual void activate() { wasclicked = 1; }
  // Takes wheel steps turned over the widget (positive down); whether it
  // did anything with them.
  virtual bool turnwheel(int) { return false; }

  int getindex() const { return index; }
  int getx() const { return x; }
  int gety() const { return y; }
  int getlengthx() const { return lengthx; }
  int getlengthy() const { return lengthy; }
  int getwasclicked() const { return wasclicked; }
  void resetwasclicked() { wasclicked = 0; }
  // Counts as clicked, as a key standing for the widget makes it.
  void setwasclicked() { wasclicked = 1; }
  guihost* getparent() const { return parent; }

 protected:
  // The widget's corner on the screen: its host's corner plus its own.
  int screenx() const;
  int screeny() const;

  int hasparent = 0;
  int wasclicked = 0;
  int index = -1;
  guihost* parent = nullptr;
  int x = 0;
  int y = 0;
  int lengthx = 0;
  int lengthy = 0;
};

class guihost {
 public:
  guihost() = default;
  guihost(const guihost&) = delete;
  guihost& operator=(const guihost&) = delete;

  int addobject(guiobject* obj);
  void setx(int x1);
  void sety(int y1);
  void setlengthx(int lx);
  void setlengthy(int ly);
  int getx() const { return x; }
  int gety() const { return y; }
  int getlengthx() const { return lengthx; }
  int getlengthy() const { return lengthy; }
  int getnumofobjects() const { return numofobjects; }
  // Hands wheel steps to the first widget in slot order that holds the
  // pointer strictly and takes them; whether one did.
  bool turnwheel(int steps);

 protected:
  // Shows every widget in slot order.
  void showobjects();
  // The first widget in slot order that holds the pointer strictly (its
  // left column and top row excluded) is activated; its slot, or -1.
  int activateobjects();

  int centered = 0;
  int x = 0;
  int y = 0;
  int lengthx = 0;
  int lengthy = 0;
  int numofobjects = 0;
  guiobject* object[MAXOBJECTS] = {};
};

// Whether the pointer in mousestatus() lies strictly inside the rectangle:
// its left column and top row, like its right and bottom edges, are out.
bool pointerstrictlyin(int left, int top, int width, int height);

// TRUE when the pointer in mousestatus() lies in the host's rectangle (left
// and top edges inside, right and bottom outside), else FALSE.
int mouse_is_in(const guihost& h);

// A movable dialog box with a title bar; it saves the screen under it
// while it is shown.
class guibox : public guihost {
 public:
  const char* settitle(const char* t);
  void setfont(font* f) { basefont = f; }
  const char* gettitle() const { return title; }
  // BOXTITLEHEIGHT, or more when the title's font needs it.
  int gettitleheight() const;
  int show();
  void hide();
  int activate();

 private:
  void drawframe();
  int drag();

  char title[GUIBOX_MAX_TITLE_LENGTH] = {};
  std::unique_ptr<unsigned char[]> background;
  font* basefont = &textfont();
};

// The standard boxes are laid out for the system font: each row (a line
// of text, an entry, a row of buttons) has a wanted place, and the box a
// wanted height. A row keeps its place unless what is above it, the title
// bar included, reaches into it; only then does it move down, to
// BOXROW_GAP rows below that, and the rows below it follow by the same
// rule. So a box is where it was made to be wherever its font fits, and
// under taller text no row covers another.
constexpr int BOXROW_GAP = 5;

struct boxrow {
  int y;       // the wanted place in the box; the place given
  int height;  // the rows it needs
};

// Places a box's rows, top to bottom; returns the box's height: the
// wanted one while the last row ends above its bottom frame line, else
// enough for the last row and a gap under it, but never more than the
// screen. A box cut to the screen keeps its last row (the buttons) inside
// it and lets the rows above run up over its title bar.
int layoutrows(const guibox& box, boxrow* rows, int count, int wantedheight);
// The y nearest the wanted one at which a box of that height is on the
// screen.
int keptonscreen(int y, int height);
// A text button's height: the wanted one, or more to hold a label in f
// inside its bevel.
int textbuttonheight(const font& f, int wanted);

// A fixed framed area of an editor screen; it saves nothing.
class guipanel : public guihost {
 public:
  int show();
  int activate() { return activateobjects(); }
};

// The command of an editor panel's widget under the pointer: by_slot[its
// slot], or none off the widgets and outside the panel.
template <typename command, int n>
command panelcommand(guipanel& panel, const command (&by_slot)[n], command none) {
  if (!pointerstrictlyin(panel.getx(), panel.gety(), panel.getlengthx(), panel.getlengthy())) return none;
  const int slot = panel.activate();
  return slot >= 0 && slot < n ? by_slot[slot] : none;
}

// An invisible host: a common origin for its widgets.
class phantom_host : public guihost {
 public:
  int show();
  int activate() { return activateobjects(); }
};

// A one-line notice shown while something is read or written; in text
// mode it prints its text instead.
class quickmessage : public guihost {
 public:
  quickmessage();
  const char* setmessage(const char* m);
  const char* setstring(const char* m) { return setmessage(m); }
  void setfont(font* f) { basefont = f; }
  int show();
  int hide();

 private:
  char message[QUICKMESSAGE_MAX_MESSAGE_LENGTH] = {};
  font* basefont = &textfont();
  std::unique_ptr<unsigned char[]> background;
};

class button : public guiobject {
 public:
  button() = default;
  explicit button(guihost* h) : guiobject(h) {}
  void show() override;
  void activate() override;
  void draw();
  void setpressed(int p) { pressed = p; }
  void setstayspressed(int s) { stayspressed = s; }
  int getpressed() const { return pressed; }

 protected:
  // Pressed while the mouse button is held, wherever the pointer goes.
  void holdpressed();

  int pressed = 0;
  int stayspressed = 0;
};

class textbutton : public button {
 public:
  textbutton() = default;
  explicit textbutton(guihost* h) : button(h) {}
  const char* setstring(const char* s);
  void setfont(font* f) { basefont = f; }
  const char* getstring() const { return string; }
  void show() override;
  void activate() override;

 private:
  void drawlabel();

  char string[TEXTBUTTON_MAX_STRING_LENGTH] = {};
  font* basefont = &textfont();
};

class checkbox : public guiobject {
 public:
  checkbox() = default;
  explicit checkbox(guihost* h) : guiobject(h) {}
  const char* setstring(const char* s);
  void setfont(font* f) { basefont = f; }
  void setchecked(int c) { checked = c; }
  int getchecked() const { return checked; }
  void draw();
  void show() override;
  void activate() override;

 private:
  int boxwidth = DEFAULT_CHECKBOX_WIDTH;
  int boxheight = DEFAULT_CHECKBOX_HEIGHT;
  int checked = 0;
  char string[CHECKBOX_MAX_STRING_LENGTH] = {};
  font* basefont = &textfont();
};

class colorbox : public guiobject {
 public:
  colorbox() = default;
  explicit colorbox(guihost* h) : guiobject(h) {}
  void setoutlinecolor(int c) { outlinecolor = c; }
  void setfillcolor(int c) { fillcolor = c; }
  int getoutlinecolor() const { return outlinecolor; }
  int getfillcolor() const { return fillcolor; }
  void show() override;
  void activate() override;

 private:
  int outlinecolor = 31;
  int fillcolor = 4;
};

// Keeps one of several stay-pressed buttons pressed; not a widget.
class radio_button_set {
 public:
  int addbutton(button* b);  // its number in the set, -1 when the set is full
  void setselection(int n);
  int getselection() const { return selected_button; }
  void updatebuttons();

 private:
  button* member_button[MAX_RADIO_BUTTONS] = {};
  int num_of_buttons = 0;
  int selected_button = -1;
  int oldselection = -1;
};

class guibitmap : public guiobject {
 public:
  guibitmap() = default;
  explicit guibitmap(guihost* h) : guiobject(h) {}
  void setbitmap(const unsigned char* b) { bitmap = b; }
  void show() override;
  void activate() override;

 private:
  const unsigned char* bitmap = nullptr;
};

class guiline : public guiobject {
 public:
  guiline() = default;
  explicit guiline(guihost* h) : guiobject(h) {}
  void show() override;
  void activate() override {}
};

class guitext : public guiobject {
 public:
  guitext() = default;
  explicit guitext(guihost* h) : guiobject(h) {}
  const char* setstring(const char* s);
  const char* settext(const char* s) { return setstring(s); }
  void setfont(font* f) { basefont = f; }
  const char* getstring() const { return text; }
  int getlengthx();
  int getlengthy();
  void show() override;
  void hide();
  void activate() override;

 private:
  void measure();

  char text[GUITEXT_MAX_TEXT_LENGTH] = {};
  font* basefont = &textfont();
};

class textinputbox : public guiobject {
 public:
  textinputbox() { lengthy = inputbox.getboxheight(); }
  explicit textinputbox(guihost* h) : guiobject(h) { lengthy = inputbox.getboxheight(); }
  const char* setpromptstring(const char* s);
  void setpromptfont(font* f) { promptfont = f; }
  void setinputfont(font* f);
  void setinputstring(char* s);
  void setmaxlength(int n);
  void seteditable(int e) { editable = e; }
  char* getinputstring() const { return inputstring; }
  stringbox& getinputbox() { return inputbox; }
  void setx(int a) override;
  void sety(int a) override;
  void setlengthx(int a) override { guiobject::setlengthx(a); }
  void show() override;
  void activate() override;

 protected:
  void placeinputbox();

  char promptstring[INPUTBOX_MAX_PROMPT_LENGTH] = {};
  char* inputstring = nullptr;
  int maxlength = 0;
  int editable = -1;
  stringbox inputbox;
  font* promptfont = &textfont();
  font* inputfont = &textfont();
};

class numeric_entrybox : public textinputbox {
 public:
  numeric_entrybox();
  explicit numeric_entrybox(guihost* h);
  void setnumber(int n);
  int getnumber();

 private:
  int number = 0;
  char numstring[NUMERIC_ENTRY_LENGTH] = {};
};

class listbox;

class scroll_button : public button {
 public:
  void sethostbox(listbox* l) { hostbox = l; }
  void setdirection(int d) { direction = d; }
  void activate() override;

 private:
  listbox* hostbox = nullptr;
  int direction = UP;
};

class listbox : public guiobject {
 public:
  listbox();
  explicit listbox(guihost* h);
  void setparent(guihost* h) override;
  void setx(int a) override;
  void sety(int a) override;
  void setlengthx(int a) override;
  void setlengthy(int a) override;
  void show() override;
  void activate() override;
  // Scrolls a row a step, as the scroll buttons do, and counts as clicked
  // as after them.
  bool turnwheel(int steps) override;
  void scrollup();
  void scrolldown();

  void setstring(char** s) { string = s; }
  void setnumofitems(int n) { numofitems = n; }
  void setfont(font* f) { basefont = f; }
  void setfirstdisplayed(int f) { firstdisplayed = f; }
  void setbarshown(int b) { barshown = b; }
  void setselection(int a);
  void resetdoubleclick() { doubleclick = 0; }
  int getselection() const { return selection; }
  int getdoubleclick() const { return doubleclick; }
  int getitemheight() const { return itemheight; }
  int getfirstdisplayed() const { return firstdisplayed; }
  int getnumdisplayed() const { return numdisplayed; }
  int getboxwidth() const { return boxwidth; }
  int getbarshown() const { return barshown; }
  scroll_button& getupbutton() { return upbutton; }
  scroll_button& getdownbutton() { return downbutton; }

 private:
  void setupbuttons();
  void placebuttons();

  char** string = nullptr;
  int numofitems = 0;
  int numdisplayed = 0;
  int itemheight = 0;
  int selection = -1;
  int doubleclick = 0;
  int barshown = 0;
  int firstdisplayed = 0;
  font* basefont = &textfont();
  int boxwidth = 0;
  scroll_button downbutton;
  scroll_button upbutton;
};

#endif
