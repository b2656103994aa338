/*
 * Turns the program's arguments into a command_line and runs the command it names.
 * parse_command_line reads the options in front of the command and hands the rest to
 * parse_command_options, which checks operand counts against the same table the help text is built
 * from. A line that asks for help or the version, or is wrong, is answered by
 * answer_without_world. run_command serves the others: it mounts the world folder and settles an
 * interrupted import before a command touches the world's files. The commands print their own
 * messages and return the process's exit status, so a nonzero status passed up a call chain has
 * already been explained to the user.
 */
#include "app/cli.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/command_parts.h"
#include "app/compare_commands.h"
#include "app/merge_commands.h"
#include "app/outputs.h"
#include "app/tiled_extension.h"
#include "app/world_commands.h"
#include "model/export/picture.h"
#include "model/export/sheetimport.h"
#include "model/export/tiled.h"
#include "model/files/binio.h"
#include "model/files/bmp.h"
#include "model/files/config.h"
#include "model/files/fontfile.h"
#include "model/files/notices.h"
#include "model/files/serial.h"
#include "model/import/tiled_import.h"
#include "model/map/mwv.h"
#include "model/map/mwvparts.h"
#include "model/map/worldcheck.h"
#include "model/palette/hwv.h"
#include "model/tileset/blockfields.h"
#include "model/tileset/twv.h"
#include "platform/dosfs.h"
#include "platform/hostfiles.h"
#include "platform/installed.h"
#include "platform/pathnames.h"
#include "platform/pc.h"
#include "platform/png_reader.h"
#include "platform/png_writer.h"
#include "platform/version.h"

namespace {

// The usage text of render spells this limit out as a plain 8, so the two have to change together.
constexpr int MAX_SCALE = 8;

// One row of the command table. shape_of finds it by name, parse_command_options holds the
// operands against its bounds, and the two texts go into the help; usage alone is also printed
// under the error of a wrong line.
struct command_shape {
  const char* name;
  // Both bounds are inclusive and are tested once all options are read: 2 and 2 means exactly two
  // operands, 0 and 1 means one that may be left out.
  std::size_t least;  // operands
  std::size_t most;
  // A command with two forms holds both here, with the line break and the indent of the second
  // written into the string, since the printing code indents the start alone.
  const char* usage;  // the command's line of the usage text
  // Continuation lines bring their own six spaces, as usage_text indents just the first.
  const char* what;   // and the line under it
};

// A line without a command is the editor's.
constexpr const char* EDITOR_USAGE = "mapweave [-C WORLD] [--fullscreen] [WORLD]";

// The rows appear in the help in this order. A new command needs a row here to be recognised, its
// options in parse_command_options and a branch in run_command; without that branch it would fall
// through to info.
constexpr command_shape COMMANDS[] = {
    {"render", 2, 2,
     "mapweave [-C WORLD] render [--scale N] MAP OUT.png\n  mapweave render --all [--scale N] WORLD OUTDIR",
     "the whole map as a picture, 24 x 20 pixels a cell (N x that, N from 1 to 8); --all: every\n"
     "      map of MWV.TBL as OUTDIR/<map>.png, listed in OUTDIR/render-index.json"},
    {"sheet", 2, 2, "mapweave [-C WORLD] sheet [--palette PAL] [--columns N] TILESET OUT.png",
     "the tile set's blocks in a grid, N to a row (default 10), in the colours of PAL\n"
     "      (default: palette serial 0 of HWV.TBL, else the VGA colours)"},
    {"import-sheet", 2, 2, "mapweave [-C WORLD] import-sheet [--columns N] [--palette PAL] SHEET TILESET",
     "the blocks' pictures from SHEET (PNG or 8-bit BMP, anywhere) in sheet's layout, N to a\n"
     "      row (default: as many as it is wide); its colours matched to PAL's registers (default:\n"
     "      the palette the sheet records, else as for sheet)"},
    {"export", 2, 2,
     "mapweave [-C WORLD] export [--json | --format tmx|json] MAP OUTDIR\n"
     "  mapweave export --all [--json | --format tmx|json] WORLD OUTDIR",
     "the map for Tiled: OUTDIR/<map>.tmx, a .tsx per slot and a .png per tile set\n"
     "      (--json: .tmj and .tsj, Tiled's JSON files); prints the map file's path; --all: every\n"
     "      map of MWV.TBL, a tile set the maps share written once, listed in OUTDIR/export-index.json"},
    {"import", 2, 2,
     "mapweave [-C WORLD] import [--tilesets] [--merge BASE | --force] MAP.tmx|MAP.tmj TARGET.MWV",
     "a Tiled map back as the map TARGET.MWV, exactly, or refused naming the first cell or element at\n"
     "      fault; --tilesets also writes the block attributes changed in Tiled since the export. A\n"
     "      target or tile set changed after the export is refused; --merge BASE (the map as exported,\n"
     "      .MWV or the export's .tmx) merges both sides' changes, --force takes Tiled's as it is"},
    {"check", 0, 1, "mapweave [-C WORLD] check [WORLD | [--tilesets [--merge BASE]] MAP.tmx|MAP.tmj]",
     "checks every table, map, tile set and palette of the world; or says whether import would\n"
     "      take the Tiled map, with import's messages, writing nothing"},
    {"info", 1, 1, "mapweave [-C WORLD] info FILE",
     "what a map, tile set, palette, table, font, picture or CONFIG.MED holds"},
    {"diff", 2, 2, "mapweave [-C WORLD] diff [--picture OUT.png] OLD NEW",
     "what changed from OLD to NEW (two maps, tile sets, palettes, tables or configurations, in\n"
     "      the world or anywhere); --picture: a map's OLD on the left and NEW on the right, a tile\n"
     "      set's sheet or a palette's swatches of NEW, every changed cell, block or register framed.\n"
     "      Exit status as diff's: 0 the same, 1 they differ, 2 trouble"},
    {"textconv", 1, 1, "mapweave [-C WORLD] textconv FILE",
     "the file (in the world or anywhere) as text: a line per map row, per block and per block\n"
     "      row (git's textconv)"},
    {"merge", 3, 3, "mapweave merge BASE OURS THEIRS [-o OUT] [--path PATH]",
     "the three-way merge of a map, tile set, palette, table or CONFIG.MED, written over OURS (or OUT);\n"
     "      with conflicts ours is kept in each, they are listed on stderr and in PATH.conflicts\n"
     "      (PATH: the file's name in the work tree, default OUT); exit 1 then, 2 when refused"},
    {"git-setup", 0, 1, "mapweave git-setup [WORLD]",
     "sets up the git repository of WORLD (default: the current folder) to compare and merge the\n"
     "      world's files with mapweave: the lines missing in WORLD/.gitattributes, and its drivers"},
    {"tiled-extension", 0, 1, "mapweave tiled-extension [--install [--force] | --cache-for MAP]",
     "where the Tiled extension installed with the program is; --install links it into the user's\n"
     "      Tiled extensions folder (--force: over another file of that name); --cache-for: MAP's world\n"
     "      folder (the nearest at or above it holding TWV.TBL) and the extension's folder for it"},
};

// Returns null for a name that is no command, which is how parse_command_line tells a command from
// the editor's world folder. A folder that is itself called render must therefore be given as
// ./render, after -C or after --.
const command_shape* shape_of(const std::string& name) {
  for (const command_shape& s : COMMANDS)
    if (name == s.name) return &s;
  return nullptr;
}

// Works on a copy and keeps all that was read so far. The command's name in particular survives,
// so that answer_without_world can show the usage of that command instead of the editor's.
command_line wrong(command_line line, const std::string& why) {
  line.what = command_line::kind::wrong;
  line.error = why;
  return line;
}

// A whole number in [low, high]; false for anything else.
bool number_in(const std::string& text, int low, int high, int& value) {
  // Six digits at most keeps std::stoi within the range of int, so it cannot throw here. Signs and
  // blanks fail the digit test below; leading zeros pass, so 007 is 7.
  if (text.empty() || text.size() > 6) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  // The value is stored before its range is tested, so a refused number is left in value. The
  // callers return a wrong line then and do not use it.
  value = std::stoi(text);
  return value >= low && value <= high;
}

// An option's value: "--name=value" or "--name value".
bool option_value(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                  std::string& value, bool& missing) {
  const std::string& arg = args[i];
  missing = false;
  if (arg == name) {
    // The name as the last argument is still a match: true with missing set lets the caller say
    // what the option takes, where false would have it reported as an unknown option.
    if (i + 1 >= args.size()) {
      missing = true;
      return true;
    }
    // Moves the caller's index onto the value, so that its loop does not read the value again as
    // an operand. The value is taken whatever it looks like, even with a leading dash.
    value = args[++i];
    return true;
  }
  // The equals sign is part of the comparison, so a longer name that starts alike does not match.
  // For --scale=3 the first 8 characters are compared and the value is what follows them, 3;
  // --scale= gives an empty value, which the callers refuse.
  if (arg.compare(0, name.size() + 1, name + "=") == 0) {
    value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

bool takes_sheet_options(const command_line& line) {
  return line.command == "sheet" || line.command == "import-sheet";
}

// Reads what follows the command's name, starting at i; options and operands may be mixed. The
// checks on counts and on options that exclude each other come after the loop, so they do not
// depend on the order the user typed. The last steps move an operand that is really the world
// folder into line.world.
command_line parse_command_options(command_line line, const std::vector<std::string>& args, std::size_t i) {
  bool options_end = false;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument and a lone dash are shorter than two characters and count as operands, as
    // does everything after --.
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      line.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    // Help wins over whatever follows it and over the operand counts, but an error earlier in the
    // line has already returned.
    if (arg == "-h" || arg == "--help") {
      line.what = command_line::kind::help;
      return line;
    }
    // In the chain below the command is tested before option_value is called, because that call
    // may step i forward. An option of another command thus ends in the last branch with i
    // untouched.
    std::string value;
    bool missing = false;
    if (line.command == "render" && option_value(args, i, "--scale", value, missing)) {
      // Zero, an empty value and 9 all fail here; the number goes straight into line.scale when it
      // is accepted.
      if (missing || !number_in(value, 1, MAX_SCALE, line.scale))
        return wrong(line, "--scale takes a whole number from 1 to " + std::to_string(MAX_SCALE));
    } else if (takes_sheet_options(line) && option_value(args, i, "--columns", value, missing)) {
      if (missing || !number_in(value, 1, TWVMAXBLOCKS - 1, line.columns))
        return wrong(line, "--columns takes a whole number from 1 to " + std::to_string(TWVMAXBLOCKS - 1));
      // Remembers that the number was asked for. The sheet command uses line.columns either way,
      // but import-sheet works the number out from the sheet's width when none was given.
      line.columns_given = true;
    } else if (line.command == "export" && arg == "--json") {
      line.json = true;
    } else if (line.command == "export" && option_value(args, i, "--format", value, missing)) {
      if (missing || (value != "tmx" && value != "json")) return wrong(line, "--format takes tmx or json");
      // The last of --json and --format decides: --json --format tmx ends as tmx.
      line.json = value == "json";
    } else if (takes_sheet_options(line) && option_value(args, i, "--palette", value, missing)) {
      if (missing || value.empty()) return wrong(line, "--palette takes a palette file");
      line.palette = value;
    } else if ((line.command == "import" || line.command == "check") && arg == "--tilesets") {
      line.tilesets = true;
    } else if ((line.command == "render" || line.command == "export") && arg == "--all") {
      line.all = true;
    } else if (line.command == "diff" && option_value(args, i, "--picture", value, missing)) {
      if (missing || value.empty()) return wrong(line, "--picture takes a PNG file to write");
      line.picture = value;
    } else if (line.command == "tiled-extension" && arg == "--install") {
      line.install = true;
    } else if ((line.command == "import" || line.command == "check") &&
               option_value(args, i, "--merge", value, missing)) {
      if (missing || value.empty()) return wrong(line, "--merge takes the map as it was exported");
      line.base = value;
    } else if ((line.command == "tiled-extension" || line.command == "import") && arg == "--force") {
      line.force = true;
    } else if (line.command == "tiled-extension" && arg == "--cache-for") {
      line.cache_for = true;
    } else if (line.command == "merge" && option_value(args, i, "-o", value, missing)) {
      if (missing || value.empty()) return wrong(line, "-o takes the file the result goes to");
      line.output = value;
    } else if (line.command == "merge" && option_value(args, i, "--path", value, missing)) {
      if (missing || value.empty()) return wrong(line, "--path takes the file's name in the work tree");
      line.path = value;
    } else {
      // Reached by options that no command knows and by those that belong to another command, such
      // as --scale with export.
      return wrong(line, "'" + arg + "' is no option of " + line.command);
    }
  }
  // parse_command_line comes here only after shape_of has found this very name, so the pointer is
  // not null.
  const command_shape& shape = *shape_of(line.command);
  if (line.operands.size() < shape.least) return wrong(line, line.command + " needs more operands");
  if (line.operands.size() > shape.most) return wrong(line, line.command + " takes fewer operands");
  if (line.command == "import" && line.force && !line.base.empty())
    return wrong(line, "--merge and --force are two things to ask: merge, or take Tiled's map as it is");
  if (line.command == "tiled-extension") {
    if (line.force && !line.install) return wrong(line, "--force is for --install");
    if (line.install && line.cache_for) return wrong(line, "--install and --cache-for are two things to ask");
    // The table allows no more than one operand here, so this compares two yes-or-no answers:
    // --cache-for without a map fails with the first message, a map without --cache-for with the
    // second.
    if (line.cache_for != (line.operands.size() == 1))
      return wrong(line, line.cache_for ? "--cache-for needs a map file"
                                        : "tiled-extension takes a map only with --cache-for");
  }
  if (line.all) {
    // With --all the first operand is a world folder, so -C would name a second one. The operand
    // also stays in the list, which keeps OUTDIR at index 1 as in the form for a single map.
    if (line.world_given)
      return wrong(line, "the world folder is given twice (-C and " + line.command + " --all WORLD)");
    line.world = line.operands[0];
    line.world_given = true;
  }
  // An optional operand of git-setup is the world folder itself; without it the world given with
  // -C or the default holds.
  if (line.command == "git-setup" && !line.operands.empty()) {
    if (line.world_given) return wrong(line, "the world folder is given twice (-C and git-setup WORLD)");
    line.world = line.operands[0];
    line.world_given = true;
  }
  if (line.command == "check" && !line.base.empty() && !line.tilesets)
    return wrong(line, "--merge is for checking a Tiled map's tile sets (with --tilesets)");
  // The operand is tested for being there before its name is looked at, since check may have none.
  if (line.command == "check" && line.tilesets &&
      (line.operands.empty() || !is_tiled_map_name(line.operands[0])))
    return wrong(line, "--tilesets is for checking a Tiled map (.tmx, .tmj)");
  // The operand's name decides what check does. With a Tiled map's name it stays a file to be
  // checked against the world; anything else is taken as the world folder, and so cannot stand
  // beside -C.
  if (line.command == "check" && !line.operands.empty() && !is_tiled_map_name(line.operands[0])) {
    if (line.world_given) return wrong(line, "the world folder is given twice (-C and check WORLD)");
    line.world = line.operands[0];
    line.world_given = true;
  }
  return line;
}

}  // namespace

// Reads the options in front of the command. The first argument that is neither an option nor a
// command ends the loop and is taken as the editor's world folder. Options after that folder are
// not read: WORLD --fullscreen is refused by the last check, as a second folder would be.
command_line parse_command_line(const std::vector<std::string>& args) {
  command_line line;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      line.what = command_line::kind::help;
      return line;
    }
    if (arg == "-V" || arg == "--version") {
      line.what = command_line::kind::version;
      return line;
    }
    if (arg == "-C") {
      // The empty value is refused along with the missing one, before the index moves onto it.
      if (i + 1 >= args.size() || args[i + 1].empty()) return wrong(line, "-C needs a world folder");
      if (line.world_given) return wrong(line, "-C is given twice");
      line.world = args[++i];
      line.world_given = true;
      continue;
    }
    if (arg == "--fullscreen") {
      line.fullscreen = true;
      continue;
    }
    if (arg == "--") {
      // Steps past the mark, so that the next argument is the world folder even when it starts
      // with a dash or is spelled like a command.
      ++i;
      break;
    }
    if (!arg.empty() && arg[0] == '-') return wrong(line, "unknown option '" + arg + "'");
    if (shape_of(arg)) {
      // --fullscreen in front of a command is caught here; behind one, parse_command_options
      // refuses it as no option of that command.
      if (line.fullscreen) return wrong(line, "--fullscreen is for the editor, not for " + arg);
      line.what = command_line::kind::command;
      line.command = arg;
      // From here on the other parser owns the line: options such as -C are no longer known once
      // the command's name has been read.
      return parse_command_options(line, args, i + 1);
    }
    // Leaves i on this argument, which the code below then takes as the world folder.
    break;
  }
  // The editor: at most one world folder.
  if (i < args.size()) {
    if (line.world_given) return wrong(line, "the world folder is given twice (-C and WORLD)");
    // The step past the folder is what makes the next test see a leftover argument.
    line.world = args[i++];
    line.world_given = true;
  }
  if (i < args.size()) return wrong(line, "the editor takes one world folder, not '" + args[i] + "' too");
  return line;
}

// The commands' part is built from COMMANDS, so a new row shows up by itself. The paragraphs
// around it are fixed text and have to be kept in step by hand, as with the exit statuses and the
// default waiting time.
std::string usage_text() {
  std::string commands;
  for (const command_shape& s : COMMANDS)
    commands += std::string("  ") + s.usage + "\n      " + s.what + "\n";
  return std::string("Usage:\n  ") + EDITOR_USAGE +
         "\n"
         "      the editor, on the world folder WORLD (default: the current folder)\n" +
         commands +
         "  mapweave --help | -h\n"
         "  mapweave --version | -V\n"
         "\n"
         "-C WORLD sets the world folder (drive C: of the tables); MAP, TILESET, PAL and FILE are\n"
         "paths inside it, relative to the current folder and found whatever their case.\n"
         "Exit status: 0 done, 1 a problem in the files, 2 a wrong command line.\n"
         "\n"
         "The editor keeps a copy of each map, tile set and palette with unsaved changes in\n"
         "$XDG_STATE_HOME/mapweave/recovery/ (default ~/.local/state/mapweave/recovery/), a folder\n"
         "for each world, and offers them at the next start; MAPWEAVE_RECOVERY_SECONDS (default 10)\n"
         "is how long a change waits for its copy. The commands never look at them.\n";
}

std::string version_text() { return std::string("mapweave ") + PROGRAM_VERSION + "\n"; }

// Answers the lines that need no world. Help and version go to stdout with status 0, so they can
// be piped; anything else is treated as an error and goes to stderr with EXIT_USAGE, which makes
// this the wrong place for a line that holds a command to run.
int answer_without_world(const command_line& line) {
  switch (line.what) {
    case command_line::kind::help: std::fputs(usage_text().c_str(), stdout); return 0;
    case command_line::kind::version: std::fputs(version_text().c_str(), stdout); return 0;
    default: {
      // An error found before any command was read leaves line.command empty; the lookup then
      // gives null and the editor's usage is shown.
      const command_shape* shape = shape_of(line.command);
      std::fprintf(stderr, "mapweave: %s\n", line.error.c_str());
      std::fprintf(stderr, "Usage: %s\n", shape ? shape->usage : EDITOR_USAGE);
      std::fprintf(stderr, "Try 'mapweave --help'.\n");
      return EXIT_USAGE;
    }
  }
}

namespace commands {

// The folder a host path names its last part in, as written.
std::string folder_as_written(const std::string& path) {
  // MAPS/A.MWV gives MAPS, and A.MWV gives the current folder as a dot. Links are not followed, so
  // the answer can be shown to the user in his own spelling.
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For /A.MWV the cut would leave an empty string, so the root is returned by itself.
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the path, as written, passes through a link that lies in the
// world: to the user it is a file of the world, though the link leads
// out of it, where the world has no file.
bool link_leads_out(const std::string& world, const std::string& path) {
  // The world is resolved once, because a link may sit directly in its root, and the folder of
  // such a link is recognised below by comparing real paths.
  const std::string root = pc::real_path(world);
  // Tries ever longer prefixes: for a/b/c these are a, a/b and a/b/c. The search starts at 1 so
  // that the slash of an absolute path does not count as the end of a part.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string prefix = path.substr(0, end);
    if (!prefix.empty() && pc::is_link(prefix)) {
      const std::string folder = folder_as_written(prefix);
      // What counts is where the link lies, not where it leads: its folder must be the world's
      // root or have a DOS path in the world.
      if (pc::real_path(folder) == root || !pc::world_dos_path(world, folder).empty()) return true;
    }
    // Tested after the prefix was looked at, since with no slash left the prefix is the whole path
    // and the last part may be the link.
    if (end == std::string::npos) return false;
  }
}

// The status of a file that world_dos_path found outside the world, after
// saying so.
int outside_world(const command_line& line, const std::string& file) {
  // The two answers differ in status too. A link of the world that leads out is a problem in the
  // files, while a path elsewhere is a wrong command line.
  if (link_leads_out(line.world, file)) {
    tell(file, "no such file");
    return EXIT_FILE_PROBLEM;
  }
  std::fprintf(stderr, "mapweave: %s is not inside the world folder %s\n", file.c_str(), line.world.c_str());
  return EXIT_USAGE;
}

// A file the user named, as its DOS path inside the world: 0, or the exit
// status after saying what is wrong.
int locate(const command_line& line, const std::string& file, std::string& dos_path) {
  // An empty DOS path means the file lies outside the world, which has to be told apart from a
  // file that is missing inside it.
  dos_path = pc::world_dos_path(line.world, file);
  if (dos_path.empty()) return outside_world(line, file);
  if (!world_file_exists(dos_path)) {
    tell(file, "no such file");
    return EXIT_FILE_PROBLEM;
  }
  return 0;
}

// Read, located and loaded: 0 or the exit status.
template <class Document>
int open_document(const command_line& line, const std::string& file, Document& document) {
  // The document is read by its DOS path, while messages use the name the user typed. The map,
  // tile set and palette named on the command line all come through here.
  std::string dos_path;
  if (const int status = locate(line, file, dos_path)) return status;
  return read_as(told(), document, dos_path, file) ? 0 : EXIT_FILE_PROBLEM;
}

// A file the user named as an operand, as a read of the command.
read_file operand_read(const command_line& line, const std::string& file) {
  // Pairs the path on the host with the user's spelling of it. The pair goes into the list that
  // guarded weighs an output against, so a file the command reads belongs in that list before
  // anything is written.
  return {world_read(line.world, pc::world_dos_path(line.world, file)).host_path, file};
}

// The map and everything it names; 0 or the exit status.
int open_map(const command_line& line, world_tables& tables, const std::string& file, mapweave& map) {
  // The map has to be loaded first, because complete_map works from the serials found in it.
  if (const int status = open_document(line, file, map)) return status;
  return complete_map(line, tables, file, map);
}

// The order is load, guard, write. guarded is given the map and all it was read from together with
// the output's name, and a refusal leaves before write_picture touches the output.
int render(const command_line& line) {
  world_tables tables;
  mapweave map;
  if (const int status = open_map(line, tables, line.operands[0], map)) return status;
  if (const int status =
          guarded(line, map_reads(line, tables, map, operand_read(line, line.operands[0])), line.operands[1]))
    return status;
  return write_picture(line.operands[1], map_layout(map, registers_of(&map.palette), line.scale));
}

// The text chunk in which sheet records the palette it drew with: the
// palette's path in the world, empty for the VGA colours, so that
// import-sheet reads the sheet back through the same registers.
constexpr const char* SHEET_PALETTE_KEYWORD = "Mapweave palette";

// An entry made of blanks alone names no file, just like an empty one.
bool names_a_file(const std::string& path) { return path.find_first_not_of(' ') != std::string::npos; }

// --palette, or serial 0 of HWV.TBL, or (no table, an empty one, or an
// entry 0 naming no file) none; the palette read is added to reads, name
// is how the palette is named to the user, and recorded its path in the
// world ("" for none).
int sheet_palette(const command_line& line, hueweave& palette, bool& have, std::vector<read_file>& reads,
                  std::string& name, std::string& recorded) {
  // Set before the file is read. When the reading fails the caller leaves by the status and does
  // not look at have.
  have = true;
  name = line.palette;
  if (!line.palette.empty()) {
    reads.push_back(operand_read(line, line.palette));
    recorded = pc::world_dos_path(line.world, line.palette);
    return open_document(line, line.palette, palette);
  }
  // From here on the outcome is the VGA colours unless the table leads to a palette: have stays
  // false and recorded empty on the early returns with 0.
  have = false;
  name = "the VGA colours";
  recorded.clear();
  if (!world_file_exists("HWV.TBL")) return 0;
  serial_table palettes;
  // A missing table is a normal case, but one that is there and cannot be read is an error and
  // does not fall back to the VGA colours.
  if (!read_table(told(), palettes, "HWV.TBL", line.world)) return EXIT_FILE_PROBLEM;
  if (palettes.getnum_of_entries() == 0) return 0;
  const std::string path = entry_path(palettes, 0);
  if (!names_a_file(path)) return 0;
  // Listed before the test for its existence, so the entry is in reads on each path that goes on
  // with a named palette.
  reads.push_back(world_read(line.world, path));
  if (!world_file_exists(path)) {
    // A table that names a file which is gone is reported, unlike an entry that names none:
    // falling back quietly would draw the sheet in other colours than the world's.
    tell(shown_name(line.world, "HWV.TBL"), "serial 0 names " + path + ", which does not exist");
    return EXIT_FILE_PROBLEM;
  }
  have = true;
  name = shown_name(line.world, path);
  recorded = path;
  return read_as(told(), palette, path, name) ? 0 : EXIT_FILE_PROBLEM;
}

// Loads the set, settles on the palette, guards the output against both and draws. The palette's
// path is written into the picture even when it is empty, because an empty record tells
// import-sheet to use the VGA colours, while no record at all makes it choose a palette anew.
int sheet(const command_line& line) {
  tileweave set;
  if (const int status = open_document(line, line.operands[0], set)) return status;
  hueweave palette;
  bool have = false;
  std::vector<read_file> reads = {operand_read(line, line.operands[0])};
  std::string name;
  std::string recorded;
  if (const int status = sheet_palette(line, palette, have, reads, name, recorded)) return status;
  if (const int status = guarded(line, reads, line.operands[1])) return status;
  return write_picture(line.operands[1],
                       tileset_sheet(set, registers_of(have ? &palette : nullptr), line.columns),
                       {{SHEET_PALETTE_KEYWORD, recorded}});
}

// A sheet's pixels as its file gives them: one register a pixel (bytes
// 1), or r, g, b, a (bytes 4).
struct sheet_file {
  int width = 0;
  int height = 0;
  // read_bmp_sheet relies on this default, and sheet_into_set raises it to 4 when pixels have to
  // be matched by colour.
  int bytes = 1;
  std::vector<std::uint8_t> samples;
  // An indexed PNG's own palette, r, g, b an entry.
  std::vector<std::uint8_t> palette;
  // The palette sheet drew it with, by its path in the world ("" for the
  // VGA colours), when the sheet records one.
  bool records_palette = false;
  // An empty string has a meaning of its own, so whether there was a record is kept in the flag
  // above.
  std::string recorded_palette;
};

// The side and pixel limits are handed to the reader, so a picture beyond them is refused with the
// reader's own reason.
int read_png_sheet(const std::string& path, std::FILE* file, sheet_file& sheet) {
  pc::png_picture png;
  const std::string why = pc::read_png(file, MAX_PICTURE_SIDE, bmp::MAX_PIXELS, png);
  if (!why.empty()) {
    tell(path, why);
    return EXIT_FILE_PROBLEM;
  }
  sheet.width = png.width;
  sheet.height = png.height;
  // Pictures that are not indexed arrive as r, g, b, a, and the later steps go by this number.
  sheet.bytes = png.indexed ? 1 : 4;
  sheet.samples = std::move(png.samples);
  // Three bytes an entry: 16 colours give 48 bytes. For other pictures the palette stays empty,
  // which sheet_into_set takes as nothing to compare.
  if (png.indexed) sheet.palette.assign(png.palette, png.palette + 3 * png.palette_size);
  // If several chunks carry the keyword, the last one counts.
  for (const auto& [keyword, text] : png.texts) {
    if (keyword != SHEET_PALETTE_KEYWORD) continue;
    sheet.records_palette = true;
    sheet.recorded_palette = text;
  }
  return 0;
}

// Leaves bytes at 1 and the palette empty. The pixels are thus taken as register numbers, and the
// colours stored in the BMP are not compared with the registers as those of an indexed PNG are.
int read_bmp_sheet(const std::string& path, std::FILE* file, sheet_file& sheet) {
  bmp picture;
  const outcome read = picture.read(file);
  if (!read.ok()) {
    tell(path, read.reason);
    return EXIT_FILE_PROBLEM;
  }
  sheet.width = picture.getwidth();
  sheet.height = picture.getheight();
  // One byte a pixel, row after row without padding; the product is made in size_t, not in int.
  sheet.samples.assign(picture.getbitmap(),
                       picture.getbitmap() + static_cast<std::size_t>(sheet.width) * sheet.height);
  return 0;
}

// The sheet is the user's own file, anywhere: a PNG or a BMP by its
// first bytes, whatever its name.
int read_sheet(const std::string& path, sheet_file& sheet) {
  const file_handle file(pc::open_to_read(path));
  if (!file) {
    // An empty real path means there is nothing at that name, so a failed opening of a file that
    // exists gets the other message.
    tell(path, pc::real_path(path).empty() ? "no such file" : "cannot be read");
    return EXIT_FILE_PROBLEM;
  }
  static const unsigned char png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  unsigned char head[8] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, file.get());
  // Both readers start from the beginning of the file, so the bytes looked at have to be given
  // back.
  std::rewind(file.get());
  if (got == sizeof head && std::memcmp(head, png_signature, sizeof head) == 0)
    return read_png_sheet(path, file.get(), sheet);
  // Two bytes are enough for a BMP, where the PNG test above needs all eight. Testing got keeps a
  // shorter file from being judged by the zeros that fill head.
  if (got >= 2 && head[0] == 'B' && head[1] == 'M') return read_bmp_sheet(path, file.get(), sheet);
  tell(path, "is neither a PNG nor a BMP picture");
  return EXIT_FILE_PROBLEM;
}

// "block 7 is" or "blocks 7 to 9 are".
std::string blocks_from(int first, int last) {
  if (first == last) return "block " + std::to_string(first) + " is";
  return "blocks " + std::to_string(first) + " to " + std::to_string(last) + " are";
}

void tell_import(const std::string& set_file, const std::string& sheet_file_name,
                 const sheet_outcome& outcome) {
  std::printf("%s: %s from %s, %d of them changed\n", set_file.c_str(),
              counted(outcome.tiles, "block", "blocks").c_str(), sheet_file_name.c_str(), outcome.changed);
  const std::string tiles = counted(outcome.tiles, "tile", "tiles");
  // Blocks count from 0. With 10 blocks before and 12 on the sheet, blocks 10 to 11 are new.
  if (outcome.tiles > outcome.before)
    std::printf("%s: the sheet has %s; %s new, with empty attributes\n", set_file.c_str(), tiles.c_str(),
                blocks_from(outcome.before, outcome.tiles - 1).c_str());
  // With 12 before and 10 on the sheet, blocks 10 to 11 keep their old contents, as a smaller
  // sheet does not shorten the set. Equal numbers print neither line.
  if (outcome.tiles < outcome.before)
    std::printf("%s: the sheet has %s; %s kept as they were\n", set_file.c_str(), tiles.c_str(),
                blocks_from(outcome.tiles, outcome.before - 1).c_str());
}

// The sheet's registers, read into the set; 0 or the exit status, the set
// then as it was.
int sheet_into_set(const command_line& line, sheet_file& file, const hueweave* palette,
                   const std::string& palette_name, tileweave& set, sheet_outcome& outcome) {
  // Three steps follow the palette check: the layout, the pixels as registers, the blocks into the
  // set. A step runs only while why is empty, so the first reason is the one told, and
  // import_sheet comes last.
  const std::string& path = line.operands[0];
  if (!file.palette.empty()) {
    // An indexed PNG's pixel values are register numbers only while its palette still agrees with
    // the registers. A negative answer says it does; otherwise the answer is the number of a
    // colour that differs.
    const int differs = colours_of_a_remade_palette(
        file.samples, file.palette.data(), static_cast<int>(file.palette.size() / 3), registers_of(palette));
    if (differs >= 0) {
      // The samples now hold four bytes a pixel, and sheet_registers must be told so or it would
      // read them as register numbers.
      file.bytes = 4;
      warn(path,
           "its palette shows colour " + std::to_string(differs) +
               " otherwise than the register does (re-ordered by a program?): its pixels are matched by "
               "colour");
    }
  }
  sheet_area area;
  indexed_picture sheet;
  // 0 stands for no number given, which leaves the columns to be worked out from the picture's
  // width.
  std::string why = sheet_area_of(file.width, file.height, line.columns_given ? line.columns : 0, area);
  if (why.empty())
    why = sheet_registers(file.samples.data(), file.bytes, file.width, area, palette, palette_name, sheet);
  if (why.empty()) why = import_sheet(sheet, set, outcome);
  if (why.empty()) return 0;
  tell(path, why);
  return EXIT_FILE_PROBLEM;
}

// import-sheet's palette: --palette, else the one the sheet records, else
// sheet's own choice; as sheet_palette.
int import_palette(const command_line& line, const sheet_file& file, hueweave& palette, bool& have,
                   std::vector<read_file>& reads, std::string& name) {
  std::string recorded;
  // A named palette wins over the record, and so does the default choice when the sheet has no
  // record, as with a BMP. The recorded path is of no use here and is dropped.
  if (!line.palette.empty() || !file.records_palette)
    return sheet_palette(line, palette, have, reads, name, recorded);
  have = false;
  name = "the VGA colours";
  // The sheet was drawn in the VGA colours, so HWV.TBL is not asked even if it has a serial 0 by
  // now.
  if (file.recorded_palette.empty()) return 0;
  const std::string& path = file.recorded_palette;
  reads.push_back(world_read(line.world, path));
  name = shown_name(line.world, path);
  if (!world_file_exists(path)) {
    // The message is laid to the sheet, since the missing name comes from its record and --palette
    // is the way past it.
    tell(line.operands[0], "was drawn in the colours of " + name +
                               ", which does not exist: name the palette to match with --palette");
    return EXIT_FILE_PROBLEM;
  }
  have = true;
  return read_as(told(), palette, path, name) ? 0 : EXIT_FILE_PROBLEM;
}

// Everything is read and worked out in memory before set.save, so a failure up to that point
// leaves the tile set file as it was.
int import_sheet_command(const command_line& line) {
  const std::string& set_file = line.operands[1];
  std::string dos_path;
  if (const int status = locate(line, set_file, dos_path)) return status;
  tileweave set;
  // Read here and not through open_document, because dos_path is needed again for the save.
  if (!read_as(told(), set, dos_path, set_file)) return EXIT_FILE_PROBLEM;
  hueweave palette;
  bool have = false;
  std::string palette_name;
  const read_file target = operand_read(line, set_file);
  // The sheet may lie outside the world, so its host path and its name for messages are the same
  // string.
  std::vector<read_file> reads = {{line.operands[0], line.operands[0]}, target};
  sheet_file file;
  // The sheet comes before the palette because its record may say which palette to load.
  if (const int status = read_sheet(line.operands[0], file)) return status;
  if (const int status = import_palette(line, file, palette, have, reads, palette_name)) return status;
  // The tile set is replaced on purpose; the sheet and the palette never.
  if (const int status = guarded(line, reads, set_file, target.host_path)) return status;
  sheet_outcome outcome;
  if (const int status = sheet_into_set(line, file, have ? &palette : nullptr, palette_name, set, outcome))
    return status;
  // The word struct is needed: the local variable outcome hides the type of that name.
  const struct outcome saved = set.save(dos_path.c_str());
  if (!saved.ok()) {
    tell(set_file, saved.reason);
    return EXIT_FILE_PROBLEM;
  }
  tell_import(set_file, line.operands[0], outcome);
  return 0;
}

// The name the output files take after: the map file's, without folders
// and extension, in lower case.
std::string output_name(const std::string& file) {
  std::string name(pc::name_without_folder(file, pc::path_rules::host));
  // Cuts at the first dot, not the last: Forest.Old.MWV becomes forest. A name that starts with a
  // dot leaves nothing, and map is used instead.
  name = name.substr(0, name.find('.'));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name.empty() ? "map" : name;
}

// The map file as the marks of its export know it: its real path on the
// host, which every spelling of it shares.
std::string map_identity(const command_line& line, const std::string& file) {
  // Goes through the DOS path to the file as the host spells it, so that two spellings that differ
  // in case give one identity.
  const std::string dos_path = pc::world_dos_path(line.world, file);
  return pc::real_path(dos::existing_host_path(dos_path.c_str()));
}

// What the export of the map the user named is asked for; 0 or the exit
// status.
int export_request(const command_line& line, const world_tables& tables, const mapweave& map,
                   tiled_request& request) {
  const std::string& file = line.operands[0];
  if (const int status = export_names(line, tables, map, output_name(file), file, request)) return status;
  // Set before taken is worked out, because the names found in the output folder are judged
  // against this mark.
  request.mark = tiled_mark(map_identity(line, file));
  // settle_import makes its target_hash by the same call with the same kind of arguments. The two
  // have to stay alike, or an unchanged map would look changed.
  request.map_hash = tiled_exported_map(map_identity(line, file), pc::world_dos_path(line.world, file));
  request.taken = tiled_taken_names(output_folder_entries(line.operands[1]), request.mark);
  return 0;
}

// All or nothing: every file is made before any takes its name, and the
// map comes last, so that it never names tile sets that are not there.
// The folder is made only now, and taken away again when the files
// cannot be written, so that a failed export leaves no folder behind.
int write_export(const std::string& folder, const std::vector<pc::output_file>& files) {
  // Asked before make_directory, as afterwards an old folder and a new one look the same.
  const bool made = !pc::is_directory(folder);
  const std::string why = pc::make_directory(folder);
  if (!why.empty()) {
    tell(folder, "cannot be made: " + why);
    return EXIT_FILE_PROBLEM;
  }
  std::string failed;
  const std::string refused = pc::replace_files(files, failed);
  if (refused.empty()) {
    // The map is the last entry, so its path is the one printed. files must not be empty here.
    std::printf("%s\n", files.back().path.c_str());
    return 0;
  }
  // Only a folder made by this call is taken away; one the user already had stays, even if it is
  // empty.
  if (made) pc::remove_empty_folder(folder);
  tell(failed, "cannot be written: " + refused);
  return EXIT_FILE_PROBLEM;
}

// The export is built in memory first. export_files then gets the files that were read along with
// it and fills the list of outputs, or refuses; write_export is the first step that changes the
// disk.
int export_map(const command_line& line) {
  world_tables tables;
  mapweave map;
  if (const int status = open_map(line, tables, line.operands[0], map)) return status;
  tiled_request request;
  if (const int status = export_request(line, tables, map, request)) return status;
  const std::string& folder = line.operands[1];
  const tiled_export out = export_to_tiled(map, request, registers_of(&map.palette));
  std::vector<pc::output_file> files;
  if (const int status = export_files(
          line, map_reads(line, tables, map, operand_read(line, line.operands[0])), folder, out, files))
    return status;
  return write_export(folder, files);
}

// What the first bytes of a file say it is.
std::string kind_of(const std::string& dos_path) {
  const file_handle file(dos::fopen(dos_path.c_str(), "rb"));
  char head[3] = {};
  // Two bytes are enough to go on, since the picture signature is that short; the third is then
  // the zero head was filled with. A file that cannot be opened gives the same empty answer as an
  // unknown one.
  if (!file || std::fread(head, 1, sizeof head, file.get()) < 2) return "";
  // Built with a length, because head has no terminating zero.
  const std::string sig(head, 3);
  if (sig == "MFF" || sig == "TFF" || sig == "PFF" || sig == "SFF" || sig == "FFF") return sig;
  if (head[0] == 'B' && head[1] == 'M') return "BM";
  return "";
}

// Goes by the name in whatever case and folder, and does not look into the file.
bool is_configuration(const std::string& dos_path) {
  std::string name(pc::name_without_folder(dos_path, pc::path_rules::dos));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name == CONFIG_FILE;
}

// "serial 3 (TILES\FOREST.TWV)", the path when the table is there to say.
std::string serial_named(const serial_table& table, bool read, int serial) {
  // Without the table the bare number is all that can be said. With it, an entry without a path is
  // pointed out, so the two cases read differently.
  std::string text = "serial " + std::to_string(serial);
  if (!read) return text;
  const std::string path = entry_path(table, serial);
  return text + (path.empty() ? " (not in the table)" : " (" + path + ")");
}

// "16 x 12 cells": the noun goes with the number of them, width x height.
std::string dimensions(int width, int height, const char* one, const char* many) {
  // The product picks the noun: 1 x 1 is one cell, 16 x 12 makes 192 cells.
  return std::to_string(width) + " x " + std::to_string(height) + " " + noun_for(width * height, one, many);
}

// The Tiled map read and checked against the world; 0 or the exit status.
int prepare_import(const command_line& line, tiled_import& plan) {
  const bool prepared = prepare_tiled_import(told(), line.operands[0], line.world, line.tilesets, plan);
  return prepared ? 0 : EXIT_FILE_PROBLEM;
}

// 0, or the status of a target whose name (or a folder's on the way in
// the world) DOS would cut or refuse: the map is never written under
// another name than the one given, nor one the tables could not name.
int refused_target_name(const std::string& target, const std::string& dos_path) {
  // Goes through the parts between slashes. MAPS/NEW.MWV gives MAPS from 0 to 4 and NEW.MWV from 5
  // to 12; start is then 13, past the size of 12, and the loop ends.
  for (std::size_t start = 0; start <= dos_path.size();) {
    // When no slash is left, find returns npos, and min turns that into the end of the path.
    const std::size_t end = std::min(dos_path.find('/', start), dos_path.size());
    const std::string name = dos_path.substr(start, end - start);
    const std::string why = dos::name_refusal(name);
    if (!why.empty()) {
      // A part with a slash behind it is a folder, and the message then names that folder, as the
      // fault is not in the map's own name.
      const bool folder = end < dos_path.size();
      tell(target, (folder ? "its folder " + name + ": " : "") + why + ": give the " +
                       (folder ? "folder" : "map") + " a name DOS keeps as it is");
      return EXIT_USAGE;
    }
    start = end + 1;
  }
  return 0;
}

// The reports of the base's reading are not the user's: what is wrong in
// it is said once, as the base that cannot be read.
class quiet_report : public report {
 public:
  void error(const std::string&, const std::string& what) override {
    // Later errors are dropped, since the single line about the base has room for one reason.
    if (first.empty()) first = what;
  }
  void warning(const std::string&, const std::string&) override {}
  std::string first;
};

// The target as the disk holds it now (none when dos_path is empty, as
// for check) and the export's base, read for settle_tiled_import; 0 or
// the exit status.
struct import_sides {
  // tiled_against holds pointers into this struct, so it must live until settle_tiled_import has
  // returned.
  mapweave target;
  mapweave base_map;
  tiled_import base_import;
};

// Fills against from --merge, or leaves it without a base when the option was not given. A Tiled
// map sets both base and base_import, an .MWV sets base alone.
int read_import_base(const command_line& line, import_sides& sides, tiled_against& against) {
  if (line.base.empty()) return 0;
  if (is_tiled_map_name(line.base)) {
    quiet_report quiet;
    // Asks for the tile sets whatever the line says, unlike prepare_import, which passes the
    // user's choice on.
    if (!prepare_tiled_import(quiet, line.base, line.world, true, sides.base_import)) {
      tell(line.base, "cannot be read as the export's map: " + quiet.first);
      return EXIT_FILE_PROBLEM;
    }
    against.base = &sides.base_import.map;
    against.base_import = &sides.base_import;
    return 0;
  }
  // The base is opened by its host path, so it may lie outside the world, such as in a copy kept
  // elsewhere.
  if (sides.base_map.readhostfile(line.base) != NO_ERROR) {
    tell(line.base, "cannot be read as a map: give the map as it was exported");
    return EXIT_FILE_PROBLEM;
  }
  against.base = &sides.base_map;
  return 0;
}

// Gathers the three sides of the import, which are Tiled's plan, the target on disk and the base,
// and lets settle_tiled_import decide. A target that does not exist yet is left out of against, as
// is the empty path check_tiled_map passes.
int settle_import(const command_line& line, tiled_import& plan, const std::string& dos_path,
                  const std::string& target) {
  const auto sides = std::make_unique<import_sides>();
  tiled_against against;
  against.force = line.force;
  // With --force the target is replaced as it is, even one that no longer loads.
  if (!line.force && !dos_path.empty() && !dos::existing_host_path(dos_path.c_str()).empty()) {
    if (!read_as(told(), sides->target, dos_path, target)) return EXIT_FILE_PROBLEM;
    against.target = &sides->target;
    // Taken in the same way as the hash an export records, from the map's identity and its DOS
    // path, so that a change since the export can be seen.
    against.target_hash = tiled_exported_map(map_identity(line, target), dos_path);
  }
  if (const int status = read_import_base(line, *sides, against)) return status;
  return settle_tiled_import(told(), plan, against, target) ? 0 : EXIT_FILE_PROBLEM;
}

// 0, or the status of a target that cannot be made, after the reason: a
// link to nothing, or a folder that is not there.
int unreachable_target(const std::string& target, const std::string& dos_path) {
  // A path on the host that can be made ends the matter. The rest of the function looks for a
  // reason that can be explained to the user.
  if (!dos::creatable_host_path(dos_path.c_str()).empty()) return 0;
  // is_link looks at the link itself and exists at what it leads to, so both together mean a link
  // to nothing.
  if (pc::is_link(target) && !pc::exists(target)) {
    tell(target,
         "cannot be written: it is a link to a file that is not there: "
         "remove the link, or make the file it leads to");
    return EXIT_FILE_PROBLEM;
  }
  // The folder is looked up by its DOS path but shown as the user wrote it.
  const std::size_t slash = dos_path.find_last_of('/');
  if (slash != std::string::npos && dos::existing_host_path(dos_path.substr(0, slash).c_str()).empty()) {
    tell(target, "cannot be written: its folder " + folder_as_written(target) +
                     " is not there: make the folder, or give a path to one that is");
    return EXIT_FILE_PROBLEM;
  }
  // Neither reason fits, so the target passes here and the later steps have to report what goes
  // wrong.
  return 0;
}

// Tests the target's name and folder before the Tiled map is read, then everything that could
// refuse the target, and writes last. Moving the write, or settle_import behind it, would change
// files before the import is known to be accepted.
int import_map(const command_line& line) {
  const std::string& target = line.operands[1];
  const std::string dos_path = pc::world_dos_path(line.world, target);
  // locate is not used here, as it refuses a file that does not exist and an import may make a new
  // map.
  if (dos_path.empty()) return outside_world(line, target);
  if (const int status = refused_target_name(target, dos_path)) return status;
  if (const int status = unreachable_target(target, dos_path)) return status;
  tiled_import plan;
  if (const int status = prepare_import(line, plan)) return status;
  // A nonempty answer says which of the files read by this import the target is; writing there
  // would destroy the import's own source.
  const std::string input = tiled_import_input_at(plan, dos_path);
  if (!input.empty()) {
    tell(target, "is " + input + ", which the import reads; it is not written");
    return EXIT_FILE_PROBLEM;
  }
  // Nor is it a table, the configuration or the font of the world.
  if (const int status = guarded(line, {}, target)) return status;
  // Uses the tables the plan was prepared with, so prepare_import has to come first.
  const std::string not_a_map = map_target_refusal(line.world, plan.tables, target);
  if (!not_a_map.empty()) {
    tell(target, "cannot be written: " + not_a_map);
    return EXIT_FILE_PROBLEM;
  }
  if (const int status = settle_import(line, plan, dos_path, target)) return status;
  if (!write_tiled_import(told(), plan, dos_path, target)) return EXIT_FILE_PROBLEM;
  // Printed after the write has succeeded, so the list tells what was really done.
  for (const std::string& change : plan.changes) std::printf("%s\n", change.c_str());
  return 0;
}

// Runs the same prepare and settle steps as import_map and stops before the write. The empty names
// stand for no target, so neither a target's contents nor its hash takes part.
int check_tiled_map(const command_line& line) {
  tiled_import plan;
  if (const int status = prepare_import(line, plan)) return status;
  if (const int status = settle_import(line, plan, "", "")) return status;
  for (const std::string& change : plan.changes) std::printf("%s\n", change.c_str());
  std::printf("%s: import would take it: %s, %s\n", line.operands[0].c_str(),
              dimensions(plan.map.getwidth(), plan.map.getheight(), "cell", "cells").c_str(),
              counted(plan.map.getnum_of_tileweaves(), "tile set", "tile sets").c_str());
  return 0;
}

int check(const command_line& line) {
  if (!line.operands.empty() && is_tiled_map_name(line.operands[0])) return check_tiled_map(line);
  // Its documents are read and freed one after the other.
  pc::keep_freed_memory();
  // The default folder is handed over as an empty string, while any other world is passed by name.
  const world_check result = check_world(told(), line.world == "." ? "" : line.world);
  std::printf("%s\n", result.summary.c_str());
  return result.problems > 0 ? EXIT_FILE_PROBLEM : 0;
}

// Needs the map file alone. The tables are read quietly and serve just to put paths beside the
// serials, so the command still works where they are missing or broken.
int info_map(const command_line& line, const std::string& file, const std::string& dos_path) {
  mapweave map;
  if (!read_as(told(), map, dos_path, file)) return EXIT_FILE_PROBLEM;
  world_tables tables;
  const bool sets = quiet_table(tables.sets, "TWV.TBL", line.world);
  const bool palettes = quiet_table(tables.palettes, "HWV.TBL", line.world);
  const mwvheader& h = map.header;
  std::printf("%s: map, %s\n", file.c_str(),
              dimensions(map.getwidth(), map.getheight(), "cell", "cells").c_str());
  std::printf("palette: %s\n", serial_named(tables.palettes, palettes, h.palette_serial_num).c_str());
  // One slot more than there can be tile sets: the last, at MAXTWVS, gathers the cells whose index
  // names none.
  std::vector<int> uses(MAXTWVS + 1, 0);
  for (int cell = 0; cell < map.getcellcount(); ++cell) {
    const int index = map.gettileweave_data(cell);
    // In a map with 3 tile sets, a cell with index 2 counts for the last set, and one with index 3
    // or more goes to the extra slot.
    ++uses[index < map.getnum_of_tileweaves() ? index : MAXTWVS];
  }
  for (int k = 0; k < map.getnum_of_tileweaves(); ++k)
    std::printf("tile set %d: %s, %s\n", k,
                serial_named(tables.sets, sets, map.tileweave_serial_num[k]).c_str(),
                counted(uses[k], "cell", "cells").c_str());
  if (uses[MAXTWVS] > 0)
    std::printf("%s naming no tile set of the map\n", counted(uses[MAXTWVS], "cell", "cells").c_str());
  std::printf("neighbours: above %d, below %d, left %d, right %d\n", h.topborder, h.bottomborder,
              h.leftborder, h.rightborder);
  std::printf("reserved: %02x %02x %02x\n", h.reserved[0], h.reserved[1], h.reserved[2]);
  return 0;
}

int info_tileset(const std::string& file, const std::string& dos_path) {
  tileweave set;
  if (!read_as(told(), set, dos_path, file)) return EXIT_FILE_PROBLEM;
  std::printf("%s: tile set, %s of %d x %d pixels\n", file.c_str(),
              counted(set.getnumofblocks(), "block", "blocks").c_str(), TWVBLOCKWIDTH, TWVBLOCKHEIGHT);
  for (const block_field& flag : BLOCK_FIELDS) {
    if (flag.kind != block_field::flag) continue;
    int count = 0;
    // Adding up the values counts the blocks because a flag is 0 or 1; fields of other kinds are
    // skipped above for that reason.
    for (int n = 0; n < set.getnumofblocks(); ++n) count += block_field_value(set.getblocks()[n], flag);
    std::printf("%s: %s\n", flag.words, counted(count, "block", "blocks").c_str());
  }
  return 0;
}

int info_palette(const std::string& file, const std::string& dos_path) {
  hueweave palette;
  if (!read_as(told(), palette, dos_path, file)) return EXIT_FILE_PROBLEM;
  const int first = palette.getfirst_color();
  const int count = palette.getnum_of_colors();
  std::printf("%s: palette, %s", file.c_str(), counted(count, "colour", "colours").c_str());
  if (count == 1) std::printf(", register %d", first);
  // The last register is included: 32 colours from register 16 on are registers 16 to 47. A
  // palette without colours prints no register at all.
  if (count > 1) std::printf(", registers %d to %d", first, first + count - 1);
  std::printf("\n");
  return 0;
}

int info_table(const std::string& file, const std::string& dos_path) {
  serial_table table;
  if (!read_as(told(), table, dos_path, file)) return EXIT_FILE_PROBLEM;
  const int entries = table.getnum_of_entries();
  std::printf("%s: serial table, %s\n", file.c_str(), counted(entries, "entry", "entries").c_str());
  // The number in front is the serial by which maps name the entry, so counting starts at 0.
  for (int n = 0; n < table.getnum_of_entries(); ++n)
    std::printf("%d: %s\n", n, entry_path(table, n).c_str());
  return 0;
}

int info_font(const std::string& file, const std::string& dos_path) {
  font loaded;
  // The font reports a numeric code and not a text, hence the separate step that turns the code
  // into words.
  const int result = loaded.load(dos_path.c_str());
  if (result != NO_ERROR) {
    tell(file, font_refusal(result));
    return EXIT_FILE_PROBLEM;
  }
  const int gap = loaded.gethspacing();
  std::printf("%s: font, %s %s high, %s between glyphs\n", file.c_str(),
              counted(loaded.getnumofchrs(), "glyph", "glyphs").c_str(),
              counted(loaded.getheight(), "pixel", "pixels").c_str(),
              counted(gap, "pixel", "pixels").c_str());
  return 0;
}

int info_picture(const std::string& file, const std::string& dos_path) {
  bmp picture;
  if (!read_as(told(), picture, dos_path, file)) return EXIT_FILE_PROBLEM;
  std::printf("%s: picture, %s, 256 colours\n", file.c_str(),
              dimensions(picture.getwidth(), picture.getheight(), "pixel", "pixels").c_str());
  return 0;
}

int info_configuration(const std::string& file, const std::string& dos_path) {
  config configuration;
  if (!configuration.load(dos_path.c_str()).ok()) {
    tell(file, CONFIG_REFUSED);
    return EXIT_FILE_PROBLEM;
  }
  // getpath writes into this buffer, and an empty result is shown as (none) below.
  char path[MAX_PATH_LENGTH];
  configuration.getmwvfile().getpath(path);
  std::printf("%s: editor configuration, map to open: %s\n", file.c_str(), path[0] ? path : "(none)");
  return 0;
}

// The name is tested first, because kind_of knows no signature for the configuration. All other
// kinds go by their first bytes, so a map with a different extension is still described as a map.
int info(const command_line& line) {
  const std::string& file = line.operands[0];
  std::string dos_path;
  if (const int status = locate(line, file, dos_path)) return status;
  if (is_configuration(dos_path)) return info_configuration(file, dos_path);
  const std::string kind = kind_of(dos_path);
  if (kind == "MFF") return info_map(line, file, dos_path);
  if (kind == "TFF") return info_tileset(file, dos_path);
  if (kind == "PFF") return info_palette(file, dos_path);
  if (kind == "SFF") return info_table(file, dos_path);
  if (kind == "FFF") return info_font(file, dos_path);
  if (kind == "BM") return info_picture(file, dos_path);
  tell(file, "is no map, tile set, palette, table, font, picture or configuration of the editor");
  return EXIT_FILE_PROBLEM;
}

// The Tiled extension: where it is, linked into the user's Tiled, and the
// folders it reads and writes a map's Tiled files in.
int tiled_extension_command(const command_line& line) {
  // Does one of three things: the folders for a map, the extension's own path, or its
  // installation. No world is mounted when this runs, so the paths here are host paths and the
  // world is found from the map's place.
  if (line.cache_for) {
    const std::string& map = line.operands[0];
    const std::string world = world_of_map(map);
    if (world.empty()) {
      tell(map,
           "no folder at or above it holds a TWV.TBL: it is in no world: open a map of a world folder, "
           "or make one with the editor");
      return EXIT_FILE_PROBLEM;
    }
    const std::string cache = tiled_cache_of(pc::user_cache_folder(), world, map);
    if (cache.empty()) {
      std::fprintf(stderr, "mapweave: there is no cache folder: set XDG_CACHE_HOME or HOME\n");
      return EXIT_FILE_PROBLEM;
    }
    // Refused because the export's files would otherwise end up among the world's own.
    if (is_inside(cache, world)) {
      std::fprintf(stderr,
                   "mapweave: the cache folder %s lies in the world %s: set XDG_CACHE_HOME elsewhere\n",
                   cache.c_str(), world.c_str());
      return EXIT_FILE_PROBLEM;
    }
    // The world comes first and the cache folder second, each on a line of its own; a program that
    // reads this output depends on that order.
    std::printf("%s\n%s\n", world.c_str(), cache.c_str());
    return 0;
  }
  const std::string data = pc::existing_data_folder_of(pc::running_program());
  const std::string extension = installed_tiled_extension(data);
  if (extension.empty()) {
    std::fprintf(stderr,
                 "mapweave: no Tiled extension is installed with the program (there is no %s/tiled/%s)\n",
                 data.c_str(), TILED_EXTENSION_NAME);
    return EXIT_FILE_PROBLEM;
  }
  // Without --install the path is printed and nothing is changed, which makes the bare command a
  // plain question.
  if (!line.install) {
    std::printf("%s\n", extension.c_str());
    return 0;
  }
  const std::string folder = tiled_extensions_folder(pc::user_config_folder());
  if (folder.empty()) {
    std::fprintf(stderr, "mapweave: there is no settings folder for Tiled: set XDG_CONFIG_HOME or HOME\n");
    return EXIT_FILE_PROBLEM;
  }
  std::string said;
  const int status = install_tiled_extension(extension, folder, line.force, said);
  // The status picks the stream and the prefix, so a failure goes to stderr under the program's
  // name and a success to stdout without it.
  std::fprintf(status ? stderr : stdout, "%s%s\n", status ? "mapweave: " : "", said.c_str());
  return status;
}

}  // namespace commands

using namespace commands;

namespace {

// A document's notice, on the command line: a line about the program.
void tell_notice(const char* message) { tell("", message); }

// An import of several files that a kill stopped is finished or undone
// before anything reads the world, so that no command sees half of it.
void settle_import_journal(const std::string& world) {
  // Filled by settle_journal and used for the message about an import that is still running.
  long pid = 0;
  const std::string journal = tiled_import_journal(world);
  switch (pc::settle_journal(journal, pid)) {
    case pc::journal_settled::completed:
      tell(journal, "an import stopped while it renamed its files: its renames are now done");
      break;
    case pc::journal_settled::rolled_back:
      tell(journal, "an import stopped while it wrote its files: its new files are removed, the old kept");
      break;
    case pc::journal_settled::in_use:
      tell(journal, "an import is under way (process " + std::to_string(pid) + ")");
      break;
    // The usual case: there is no import to settle, and nothing is said.
    case pc::journal_settled::nothing: break;
  }
}

}  // namespace

// Expects a line that holds a command, as parsed by parse_command_line. The order of the steps
// matters: notices first, then the two commands that do without a mounted world, then the folder
// test, the mount and the journal, and the other commands last.
int run_command(const command_line& line) {
  // The object has a name so that it lasts until the function returns; an unnamed one would be
  // gone at the end of this statement.
  notices_heard_by hearing(tell_notice);
  // This and merge leave before the folder test, so they also work where line.world is no folder.
  if (line.command == "tiled-extension") return tiled_extension_command(line);
  if (line.command == "merge") return merge_command(line);
  if (!pc::is_directory(line.world)) {
    std::fprintf(stderr, "mapweave: %s: no such world folder\n", line.world.c_str());
    return EXIT_USAGE;
  }
  // The DOS paths the commands use are resolved against the mounted folder, so this comes before
  // any of them.
  dos::mount(line.world);
  settle_import_journal(line.world);
  if (line.command == "render") return line.all ? render_all(line) : render(line);
  if (line.command == "sheet") return sheet(line);
  if (line.command == "import-sheet") return import_sheet_command(line);
  if (line.command == "export") return line.all ? export_all(line) : export_map(line);
  if (line.command == "import") return import_map(line);
  if (line.command == "check") return check(line);
  if (line.command == "diff") return diff_command(line);
  if (line.command == "textconv") return textconv_command(line);
  if (line.command == "git-setup") return git_setup(line);
  // info has no test of its own and takes whatever is left, so a branch for a new command has to
  // stand above this line.
  return info(line);
}
