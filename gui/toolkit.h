// What the screens of one run draw and read with: the font every widget
// draws in unless given another, the record of the pointer the screens
// poll into, and a press that ended a text field, still to be handed on.
// The program makes one for each run (the session holds it) and the
// newest that lives is the one in use; a run that starts after another
// finds an empty font, no press and the pointer's record at the corner,
// whatever the earlier one left. None is made const: the screens write
// into the one in use.
#ifndef GUI_TOOLKIT_H
#define GUI_TOOLKIT_H

#include "model/files/fontfile.h"
#include "screen/mouse.h"

class toolkit {
 public:
  toolkit();
  // The toolkit in use before this one is in use again; one that goes
  // while a newer one is in use leaves that one in use.
  ~toolkit();
  toolkit(const toolkit&) = delete;
  toolkit& operator=(const toolkit&) = delete;

  font text;
  mouseinfo pointer{};
  bool endingpress = false;

 private:
  toolkit* before;
};

// The toolkit in use; making a widget or drawing text with none is a
// fault of the program, which then stops with a message.
toolkit& toolkit_in_use();
// The font of the toolkit in use.
inline font& textfont() { return toolkit_in_use().text; }

#endif
