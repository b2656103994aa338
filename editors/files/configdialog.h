// The "Editor Configuration" dialog: which map the editor opens at start.
#ifndef EDITORS_FILES_CONFIGDIALOG_H
#define EDITORS_FILES_CONFIGDIALOG_H

#include "model/files/config.h"

// The map file picked in the file browser: 0 when the configuration took
// it, -1 when the browser was cancelled or gave no name.
int browse_configured_map(config& c);
// OK, or CANCEL with the configuration as it was on entry. Changes only
// the object in memory.
int edit_configuration(config& c);
// The dialog, then a save under the configuration's own name: what the
// create question's Yes makes of a missing configuration.
void make_configuration(config& c);

#endif
