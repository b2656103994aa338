// The keys of a screen: one table per screen, whose rows say which keys
// give which of the screen's commands and what F1 shows for them. The
// screen looks its keys up in it, the F1 box is drawn from it, and the
// manual page and the guide are checked against it.
#ifndef GUI_KEYHELP_H
#define GUI_KEYHELP_H

#include "gui/guifunc.h"
#include "gui/marks.h"

// One line of the keys box.
struct keyline {
  const char* keys;  // what to press: "Ctrl+arrows"; null: a row F1 does not show
  const char* does;  // what it does: "scroll the view"
  // The lines of the map editor's legend show their mark first.
  int mark = -1;
};

// Whether a key asks for Shift held, or for it not held, to mean what its
// row says.
enum class keyshift { either, held, free };

// One key as readkey gives it.
struct keychord {
  int code = -1;  // its character, 0 for an extended key; below 0 for no key
  int scan = 0;   // an extended key's scan code
  keyshift shift = keyshift::either;
  bool anycase = false;  // a letter, in either case
  bool matches(const keypress& k) const;
};

// The character c itself: 'U' is not 'u'.
constexpr keychord character(int c) { return {c, 0, keyshift::either, false}; }
constexpr keychord character(int c, keyshift s) { return {c, 0, s, false}; }
// The letter c in either case.
constexpr keychord letter(char c) { return {c, 0, keyshift::either, true}; }
// The letter c in either case, with Shift held or not.
constexpr keychord letter(char c, keyshift s) { return {c, 0, s, true}; }
// An extended key: 0, then this scan code.
constexpr keychord extended(int scan, keyshift s = keyshift::either) { return {0, scan, s, false}; }

template <class Command>
struct keybinding {
  keychord key;
  Command command;
};

// The most keys one line of the box stands for ("Arrows": four).
constexpr int MAXKEYSALINE = 4;

// One line of the box and the keys it stands for; a line of the pointer
// or the wheel binds no key.
template <class Command>
struct keyrow {
  keyline help;
  keybinding<Command> bound[MAXKEYSALINE] = {};
};

// The lines of one screen's box, as showkeys draws them.
constexpr int MAXKEYLINES = 32;
struct keylist {
  const char* name = "";  // "Map editor"
  int count = 0;
  keyline lines[MAXKEYLINES] = {};
};

// Shows the lines of list in a box over the screen until a key or a click
// of either button, and leaves the screen as it was. Where the machine
// shows no title (the whole screen), the title's line heads the box.
void showkeys(const keylist& list);

template <class Command>
class keytable {
 public:
  template <int N>
  constexpr keytable(const char* name, const keyrow<Command> (&rows)[N])
      : name_(name), rows_(rows), count_(N) {
    static_assert(N <= MAXKEYLINES, "more lines than the box takes");
  }

  // The command of the key k: that of the first row that binds it, or
  // none for a key no row binds.
  Command commandof(const keypress& k, Command none) const {
    for (int i = 0; i < count_; ++i)
      for (const keybinding<Command>& b : rows_[i].bound)
        if (b.key.matches(k)) return b.command;
    return none;
  }

  // The lines F1 shows, in the table's order.
  keylist help() const {
    keylist list;
    list.name = name_;
    for (int i = 0; i < count_ && list.count < MAXKEYLINES; ++i)
      if (rows_[i].help.keys) list.lines[list.count++] = rows_[i].help;
    return list;
  }

  void show() const { showkeys(help()); }

 private:
  const char* name_;
  const keyrow<Command>* rows_;
  int count_;
};

#endif
