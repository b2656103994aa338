// What a command may write: never over a file it reads, nor over a file
// of the world that the editor and the commands depend on, whatever the
// output's spelling.
#ifndef APP_OUTPUTS_H
#define APP_OUTPUTS_H

#include <string>
#include <vector>

// A file a command reads: its host path, and its name as the user is told it.
struct read_file {
  std::string host_path;
  std::string shown;
};

// A file of the world (a DOS path) as a command's read.
read_file world_read(const std::string& world, const std::string& dos_path);

// Why the command that reads `reads` may not write `output` (a path as
// the shell gave it), or "" when it may. Refused: one of the reads, or
// the world's tables, configuration or font, named in any case, through
// "." and "..", absolutely or relatively, or by a hard or symbolic link.
// `replaced` is a read the command replaces on purpose (an import's
// target), or empty: the output may be that file, never another read.
std::string output_refusal(const std::string& world, const std::vector<read_file>& reads,
                           const std::string& replaced, const std::string& output);

struct world_tables;

// Why an import may not write a map as `output` (a path as the shell gave
// it), or "" when it may: a file there that is no map by its first bytes,
// or a file the tables name as a tile set or a palette (there or not yet),
// in any spelling or through a link.
std::string map_target_refusal(const std::string& world, const world_tables& tables,
                               const std::string& output);

#endif
