// The keys of the map editor and of the overview: what each key does
// there and what F1 shows for it.
#ifndef EDITORS_MAP_MAPKEYS_H
#define EDITORS_MAP_MAPKEYS_H

#include "editors/map/mwvedit.h"
#include "gui/keyhelp.h"

const keytable<mapweave_command>& mapeditor_keys();

// The overview goes back to the map on any key but F1.
enum class overview_command { back, show_keys };
const keytable<overview_command>& overview_keys();

#endif
