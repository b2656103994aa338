// The keys of each screen: the one list F1 shows in a box, and the one
// the manual page and the guide are checked against.
#ifndef GUI_KEYHELP_H
#define GUI_KEYHELP_H

#include "gui/marks.h"

enum class keyscreen { map_editor, tileset_editor, pixel_editor, overview, bmp_viewer };

struct keyline {
  const char* keys;  // what to press: "Ctrl+arrows"
  const char* does;  // what it does: "scroll the view"
  // The lines of the map editor's legend show their mark first.
  int mark = -1;
};

struct keylist {
  keyscreen screen;
  const char* name;  // "Map editor"
  const keyline* lines;
  int count;
};

constexpr int KEYSCREENS = 5;
// Every screen's list, in the order of keyscreen.
const keylist* allkeylists();
const keylist& keysof(keyscreen s);

// Shows the keys of s in a box over the screen until a key or a click of
// either button, and leaves the screen as it was. Where the machine shows
// no title (the whole screen), the title's line heads the box.
void showkeys(keyscreen s);

#endif
