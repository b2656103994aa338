// The text form of a document, for git's textconv (`mapweave textconv`):
// a few header lines, then one line per map row, per block one line of
// its attributes and one per pixel row, one line per register or entry.
// Every line names its place ("row 12:", "block 4 row 7:"), so that a
// change shows as the lines of the rows it touched, and the text depends
// on the file's bytes alone (no table, no world), so that the same
// version always reads the same.
#ifndef MERGE_TEXTFORM_H
#define MERGE_TEXTFORM_H

#include <string>

#include "model/files/config.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"

// Cells as tile set index:block, a space between them.
std::string map_text(const mapweave& map);
// Pixels as two hexadecimal digits each (the colour register).
std::string tileset_text(const tileweave& set);
std::string palette_text(const hueweave& palette);
std::string table_text(const serial_table& table);
std::string configuration_text(const config& configuration);
// Bytes as two hexadecimal digits each, a space between them (the
// reserved bytes in both the text form and a comparison's words).
std::string hex_bytes(const unsigned char* bytes, int count);

#endif
