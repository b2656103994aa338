// The command line of the one program: which of the editor and the
// commands the user asked for, and the commands themselves.
#ifndef APP_CLI_H
#define APP_CLI_H

#include <string>
#include <vector>

// Exit statuses: a problem in the files, a wrong command line.
constexpr int EXIT_FILE_PROBLEM = 1;
constexpr int EXIT_USAGE = 2;

struct command_line {
  enum class kind { editor, command, help, version, wrong };
  kind what = kind::editor;
  std::string world = ".";  // the world folder as the user named it
  bool world_given = false;
  bool fullscreen = false;
  std::string command;                // render, sheet, import-sheet, export, import, check, info
  std::vector<std::string> operands;  // as the shell gave them
  int scale = 1;
  int columns = 10;
  bool columns_given = false;
  std::string palette;    // --palette, empty when not given
  bool json = false;      // export in Tiled's JSON files
  bool tilesets = false;  // --tilesets of import and check
  bool all = false;       // --all of render and export: every map of the world
  bool install = false;   // tiled-extension --install, --force, --cache-for
  bool force = false;
  bool cache_for = false;
  std::string picture;  // diff --picture, empty when not given
  std::string output;   // merge -o: where the result goes (default: OURS)
  std::string path;     // merge --path: the file's name in the work tree
  std::string base;     // import --merge: the map (or Tiled map) the export was made of
  std::string error;    // why the line is wrong
};

command_line parse_command_line(const std::vector<std::string>& arguments);

// What --help prints: every command.
std::string usage_text();
// What --version prints.
std::string version_text();

// Prints the help or the version, or says why the line is wrong, and gives
// the exit status for each; the editor's line is not for this function.
int answer_without_world(const command_line& line);

// Runs one command on the machine in use (the headless one): its exit
// status.
int run_command(const command_line& line);

#endif
