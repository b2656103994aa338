// One run of the editor: the model's part (tables, configuration,
// history, the palette on the screen), the toolkit its screens draw and
// read with (the font, the pointer's record) and the status line of the
// screen that is up. The program makes one for each run and hands it, or the
// part they need, to the screens and flows it opens.
#ifndef EDITORS_FILES_SESSION_H
#define EDITORS_FILES_SESSION_H

#include "gui/status.h"
#include "gui/toolkit.h"
#include "model/map/session.h"

class program_session : public model_session {
 public:
  program_session() = default;

  toolkit kit;
  status_line status;
};

#endif
