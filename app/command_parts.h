// What the commands on one map and the commands on a whole world share:
// reading a map with its parts, the guard and writing of outputs, and the
// pieces of an export.
#ifndef APP_COMMAND_PARTS_H
#define APP_COMMAND_PARTS_H

#include <string>
#include <vector>

#include "app/cli.h"
#include "app/outputs.h"
#include "model/export/picture.h"
#include "model/export/tiled.h"
#include "model/files/report.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "platform/hostfiles.h"
#include "platform/png_writer.h"

namespace commands {

// Tells a problem about a file, as one line "FILE: what is wrong" on
// standard error (through the machine, which may also keep it).
void tell(const std::string& file, const std::string& what);
// The same as a warning ("Warning: " before what).
void warn(const std::string& file, const std::string& what);

// What the model reports, told with tell and warn.
report& told();

// The parts of a loaded map, read through the tables, which must have cells; 0 or the exit status.
int complete_map(const command_line& line, world_tables& tables, const std::string& shown, mapweave& map);

// A table of the world read when it is there; false when it is not, or
// cannot be read (told).
bool quiet_table(serial_table& table, const char* file, const std::string& world);

// What a command on a map reads: the map, its tile sets and its palette.
std::vector<read_file> map_reads(const command_line& line, const world_tables& tables, const mapweave& map,
                                 const read_file& map_file);

// 0, or the status of an output that would destroy an input (other than
// `replaced`, which the command replaces on purpose), told.
int guarded(const command_line& line, const std::vector<read_file>& reads, const std::string& output,
            const std::string& replaced = "");

// The bytes written as the file through the one replacement; 0 or the
// exit status, told.
int write_output(const std::string& path, const std::string& bytes);

// A picture written as an indexed PNG, refused when too large; 0 or the
// exit status.
int write_picture(const std::string& path, const block_layout& layout);
// A picture's texts go into its PNG as text chunks.
int write_picture(const std::string& path, const indexed_picture& picture,
                  const std::vector<pc::png_text_entry>& texts = {});
std::string png_of(const indexed_picture& picture, const std::vector<pc::png_text_entry>& texts = {});

// A name inside a host folder.
std::string inside(const std::string& folder, const std::string& name);

// The entries of an export's output folder as the export judges them.
std::vector<tiled_folder_entry> output_folder_entries(const std::string& folder);

// The export's name, format and tile set files, the map named `shown`;
// 0 or the exit status.
int export_names(const command_line& line, const world_tables& tables, const mapweave& map,
                 const std::string& name, const std::string& shown, tiled_request& request);

// Every file of the export made in memory, none of them over a file the
// export reads; 0 or the exit status.
int export_files(const command_line& line, const std::vector<read_file>& reads, const std::string& folder,
                 const tiled_export& out, std::vector<pc::output_file>& files);

}  // namespace commands

#endif
