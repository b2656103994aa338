// The standard dialogs every part of the program uses to talk to the user.
// Each remembers whether the pointer was shown and leaves it so.
#ifndef GUI_GUIFUNC_H
#define GUI_GUIFUNC_H

// Asks "Are you sure?" about the action named by title: 1 for yes, 0 for no.
int confirm(const char* title);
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
// Throws away every key waiting in the keyboard buffer. A box that does
// not read the keyboard calls it as it closes, so that keys typed at it
// do not start commands in the screen behind it.
void dropkeys();

#endif
