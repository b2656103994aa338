// The serial table editor: the dialog that edits a table and doubles as a
// chooser of one entry.
#ifndef EDITORS_FILES_SERIALEDIT_H
#define EDITORS_FILES_SERIALEDIT_H

#include "model/files/serial.h"

// Runs the editor on t; the serial number selected when it closed, or -1
// when none was, or when Esc closed it (which chooses nothing). Given the
// world's tables, of which t is one, a Delete that would make maps of the
// world (the files of its map table) name other files asks first.
int edit_serial_table(serial_table& t, const world_tables* world = nullptr);
// The editor on the table as it is, then a save under its name: what the
// create question's Yes makes of a missing table.
void make_serial_table(serial_table& t);

#endif
