// The keys of the pixel editor: what each key does there and what F1
// shows for it.
#ifndef EDITORS_PIXEL_ZOOMKEYS_H
#define EDITORS_PIXEL_ZOOMKEYS_H

#include "editors/pixel/zoomedit.h"
#include "gui/keyhelp.h"

const keytable<zoomeditor_command>& zoomeditor_keys();

#endif
