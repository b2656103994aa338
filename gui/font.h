// Drawing with the system's bitmap font, straight into screen memory in
// one colour.
#ifndef GUI_FONT_H
#define GUI_FONT_H

#include "model/files/fontfile.h"

void printchar(const font& f, char ascii, int x, int y, unsigned char color);
void printstring(const font& f, const char* string, int x, int y, unsigned char color);

#endif
