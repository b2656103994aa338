// A font cut out of a BMP strip the user names (the strip's layout is in
// model/files/fontfile.h).
#ifndef EDITORS_FILES_FONTIMPORT_H
#define EDITORS_FILES_FONTIMPORT_H

#include "model/files/fontfile.h"

// The picture is loaded as the editor loads one, with its questions and
// messages; why a strip is refused goes into the error box. A picture that
// fails to load (or a missing one the user chose to "create", which holds
// no picture) leaves the font untouched.
int importbmp(font& f, const char* filename);

#endif
