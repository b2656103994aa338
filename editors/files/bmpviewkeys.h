// The keys of the BMP viewer: F1 shows them, any other key or a click
// goes back.
#ifndef EDITORS_FILES_BMPVIEWKEYS_H
#define EDITORS_FILES_BMPVIEWKEYS_H

#include "gui/keyhelp.h"

enum class bmpviewer_command { back, show_keys };

const keytable<bmpviewer_command>& bmpviewer_keys();

#endif
