// The standard dialogs every part of the program uses to talk to the user.
// Each remembers whether the pointer was shown and leaves it so.
#ifndef GUI_GUIFUNC_H
#define GUI_GUIFUNC_H

#include <functional>
#include <string>
#include <vector>

class guibox;
class guiobject;

// Asks "Are you sure?" about the action named by title: 1 for yes, 0 for
// no (Y, N and Esc, which is no, answer too).
int confirm(const char* title);
// Asks a question about the things listed under it, in a box like
// confirm's, over Yes and No (Y and N answer too): 1 for yes, 0 for no.
// As many lines as fit are shown, then "and N more"; a line too wide for
// the screen keeps its end.
int confirmlist(const char* title, const char* question, const std::vector<std::string>& lines);
// A message with an OK button; in text mode it prints and waits for a key.
void putmessage(const char* title, const char* message);
// The error box: a message titled "Error".
void errmsg(const char* message);
// A one-line prompt; returns buffer, holding what was typed.
char* getstring(const char* title, const char* prompt, char* buffer, int maxlength);
// The about box.
void about();

// A whole key from the keyboard: code is its character, or 0 for an
// extended key, whose scan code is then in scan (0 otherwise).
struct keypress {
  int code;
  int scan;
  bool extended() const { return code == 0; }
};
// Waits for a key and reads both of its codes when it is an extended one,
// so that no scan code is left behind to pass for a character.
keypress readkey();
// Waits for a key, read whole, or a press of either button, waited on
// until it is released: returns the key, or code -1 for a click.
keypress waitforkeyorclick();
// Whether either Shift key is held now.
bool shiftheld();
// Throws away every key waiting in the keyboard buffer. A box that does
// not read the keyboard calls it as it closes, so that keys typed at it
// do not start commands in the screen behind it.
void dropkeys();

// What a modal dialog does with the user's input while it is up.
struct dialogloop {
  // Whether a press counts only strictly inside the box (its left column
  // and top row excluded) or anywhere on it.
  bool strict = false;
  // Called after the box took a click: whether that closed the dialog.
  std::function<bool()> clicked;
  // Given, it gets each key typed, read whole, and says whether that
  // closed the dialog; not given, keys typed while no field is being
  // edited are dropped.
  std::function<bool(const keypress&)> key;
  // Without key, the button Esc stands for: Cancel where the dialog has
  // one, else OK (null: Esc is dropped like any other key).
  guiobject* escape = nullptr;
};
// The loop of every modal dialog, run with the box shown and the pointer
// on: it polls the mouse; a left press over the box hides the pointer,
// lets the box take the click, waits for the release and shows the
// pointer again; the wheel goes to the widget under the pointer (a list
// scrolls), and when one takes it that counts as its click. It returns
// once clicked or key says the dialog closed.
void rundialog(guibox& box, const dialogloop& loop);
// Takes a dialog off the screen, the pointer hidden while the box puts
// back what lay under it.
void closedialog(guibox& box);

#endif
