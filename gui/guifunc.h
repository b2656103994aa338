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

#endif
