// Reading a map's tile sets and palette through the serial tables when
// nobody is there to answer: no question is asked and no dialog runs.
// Every problem is reported about the file it concerns; the caller
// decides how it is shown.
#ifndef MAP_MWVPARTS_H
#define MAP_MWVPARTS_H

#include <string>
#include <vector>

#include "model/files/report.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"

// What the commands say of a map of width or height 0: there is nothing
// to draw or to export.
constexpr char MAP_WITHOUT_CELLS[] = "the map has no cells";

// How a file of the world is named to the user: the world folder as the
// user gave it (nothing for the current folder), then its DOS path
// without the drive, with '/' between names.
std::string shown_name(const std::string& world, const std::string& dos_path);

// The noun that goes with a count of n: one for 1, many for any other.
const char* noun_for(int n, const char* one, const char* many);
// The count and its noun, as the commands print counts: "1 block",
// "0 blocks", "2 blocks".
std::string counted(int n, const char* one, const char* many);

// Whether a DOS path names a file or folder of the world.
bool world_file_exists(const std::string& dos_path);

// Reads a document (a map, tile set, palette, table, picture or the
// configuration) with its own loader, what goes wrong reported about the
// file as shown names it; true when it was read.
bool read_as(report& told, io_file& document, const std::string& dos_path, const std::string& shown);

// Reads a table of the world folder (MWV.TBL, TWV.TBL, HWV.TBL) with its
// own loader; false, reported, when it is missing or cannot be read.
bool read_table(report& told, serial_table& table, const char* file, const std::string& world);

// The path table entry serial names; empty when it is no entry.
std::string entry_path(const serial_table& table, int serial);

// The maps of the world (the files of the map table that can be read)
// whose tile set or palette numbers would name other files if entry
// serial of the tile set or palette table went and the later entries
// moved down: those that name the entry itself, and those that name only
// later ones; each by its file's name.
struct serial_users {
  std::vector<std::string> naming;
  std::vector<std::string> after;
  bool empty() const { return naming.empty() && after.empty(); }
};
// table is tables.sets or tables.palettes; any other table has no users.
serial_users maps_after_entry(const world_tables& tables, const serial_table& table, int serial);

// Reads into a loaded map the tile set of each of its slots and its
// palette, through the tables of tile sets and palettes (read here); true
// when every one could be had. map_name names the map in what is
// reported.
bool read_map_parts(report& told, mapweave& map, world_tables& tables, const std::string& map_name,
                    const std::string& world);

#endif
