// The standard dialogs every part of the program uses to talk to the user.
#ifndef GUI_GUIFUNC_H
#define GUI_GUIFUNC_H

void putmessage(const char* title, const char* message);
void errmsg(const char* message);

#endif
