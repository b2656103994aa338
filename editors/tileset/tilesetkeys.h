// The keys of the tile set editor: what each key does there and what F1
// shows for it.
#ifndef EDITORS_TILESET_TILESETKEYS_H
#define EDITORS_TILESET_TILESETKEYS_H

#include "editors/tileset/twvedit.h"
#include "gui/keyhelp.h"

const keytable<tileweave_command>& tileseteditor_keys();

#endif
