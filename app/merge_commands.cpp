#include "app/merge_commands.h"

#include <fnmatch.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_parts.h"
#include "model/files/binio.h"
#include "model/map/mwvparts.h"
#include "model/merge/conflicts.h"
#include "model/merge/kinds.h"
#include "model/merge/merge.h"
#include "platform/hostfiles.h"
#include "platform/installed.h"
#include "platform/programs.h"

namespace commands {

namespace {

// A merge's statuses, as git's merge drivers give them: any but 0 makes
// git stop at the file with our side in it.
constexpr int EXIT_CONFLICTS = 1;
constexpr int EXIT_REFUSED = 2;

// The three versions of a file a merge reads (git hands over temporary
// files, named as it pleases), where the result goes, and the name of the
// file in the work tree, which the conflict file is named after.
struct merge_files {
  std::string base;
  std::string ours;
  std::string theirs;
  std::string out;
  std::string path;
};

const char* const SIDE_WORDS[] = {"the base", "ours", "theirs"};

bool text_of(const std::string& path, std::string& text);

// Whether the file is there and holds no byte.
bool empty_file(const std::string& path) {
  const file_handle file(pc::open_to_read(path));
  return file && std::fgetc(file.get()) == EOF;
}

// A side as the user knows it: the work tree's file and the side, when
// git named the file (its temporary copies' names mean nothing).
std::string side_name(const merge_files& files, bool path_given, int side, const std::string& file) {
  return path_given ? files.path + " (" + SIDE_WORDS[side] + ")" : file;
}

// The contents as the document's own file holds them; false when they
// cannot be made.
bool contents_of(io_file& document, std::string& bytes) {
  const file_handle file(std::tmpfile());
  if (!file || document.writecontents(file.get()) != NO_ERROR) return false;
  std::rewind(file.get());
  bytes.clear();
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
  return !std::ferror(file.get());
}

// The kind of one side, from its first bytes, else from the name the file
// has in the work tree; false when the file cannot be read.
bool kind_of_side(const std::string& file, const std::string& name, document_kind& kind) {
  const file_handle opened(pc::open_to_read(file));
  if (!opened) return false;
  unsigned char head[3] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, opened.get());
  kind = kind_of_file(head, got, name);
  return true;
}

// The one kind of the three files; none (told) when a file cannot be
// read, is of no kind a merge takes, or is of another kind than ours.
document_kind kind_of_merge(const merge_files& files, bool path_given) {
  const std::string* sides[] = {&files.base, &files.ours, &files.theirs};
  document_kind kinds[3] = {};
  for (int s = 0; s < 3; ++s) {
    const std::string& name = path_given ? files.path : *sides[s];
    if (!kind_of_side(*sides[s], name, kinds[s])) {
      tell(side_name(files, path_given, s, *sides[s]), "cannot be read");
      return document_kind::none;
    }
    if (kinds[s] == document_kind::none) {
      tell(side_name(files, path_given, s, *sides[s]), "is no map, tile set, palette, serial table or configuration");
      return document_kind::none;
    }
  }
  for (int s : {0, 2}) {
    if (kinds[s] == kinds[1]) continue;
    tell("", std::string(SIDE_WORDS[s]) + " (" + *sides[s] + ") is a " + kind_words(kinds[s]) + ", ours (" +
                 files.ours + ") a " + kind_words(kinds[1]) + ": a merge takes three files of one kind");
    return document_kind::none;
  }
  return kinds[1];
}

// "cell 10, 3: ours tile set 0 block 7, theirs tile set 0 block 9 (base
// tile set 0 block 2)".
std::string conflict_words(const merge_conflict& c) {
  return c.unit + ": ours " + c.ours + ", theirs " + c.theirs + " (base " + c.base + ")";
}

// The result in its place, and with conflicts their file beside the work
// tree's file, each made whole beside its place before either is put
// there; 0 or the status, told.
int write_merge(const merge_files& files, const conflict_file& conflicts, const std::string& bytes) {
  std::vector<pc::output_file> outputs;
  if (!conflicts.conflicts.empty())
    outputs.push_back({conflicts_path_of(files.path), conflicts_text(conflicts)});
  outputs.push_back({files.out, bytes});
  std::string failed;
  const std::string why = pc::replace_files(outputs, failed);
  if (why.empty()) return 0;
  tell(failed, "cannot be written: " + why);
  return EXIT_REFUSED;
}

template <class Document>
using merge_of = merge_result (*)(const Document&, const Document&, const Document&, Document&);

// Maps and tile sets are large: the four documents live on the heap.
template <class Document>
int merge_documents(const merge_files& files, document_kind kind, merge_of<Document> merge) {
  std::unique_ptr<Document> sides[3] = {std::make_unique<Document>(), std::make_unique<Document>(),
                                        std::make_unique<Document>()};
  const std::string* names[] = {&files.base, &files.ours, &files.theirs};
  for (int s = 0; s < 3; ++s) {
    if (sides[s]->readhostfile(*names[s]) == NO_ERROR) continue;
    tell(side_name(files, !files.path.empty() && files.path != files.out, s, *names[s]),
         std::string("cannot be read as a ") + kind_words(kind));
    return EXIT_REFUSED;
  }
  auto into = std::make_unique<Document>();
  const merge_result result = merge(*sides[0], *sides[1], *sides[2], *into);
  std::string bytes;
  if (!result.ok() || !contents_of(*into, bytes)) {
    tell(files.path,
         "cannot be merged: " + (result.ok() ? std::string("the result could not be made") : result.why));
    return EXIT_REFUSED;
  }
  const conflict_file conflicts{files.path, kind, result.conflicts, fingerprint_of(bytes)};
  if (const int status = write_merge(files, conflicts, bytes)) return status;
  if (result.conflicts.empty()) return 0;
  for (const merge_conflict& c : result.conflicts) tell(files.path, conflict_words(c));
  tell(files.path, counted(static_cast<int>(result.conflicts.size()), "conflict", "conflicts") +
                       ", ours kept in each, listed in " + conflicts_path_of(files.path));
  return EXIT_CONFLICTS;
}

int merge_of_kind(const merge_files& files, document_kind kind) {
  switch (kind) {
    case document_kind::map: return merge_documents<mapweave>(files, kind, merge_maps);
    case document_kind::tileset: return merge_documents<tileweave>(files, kind, merge_tilesets);
    case document_kind::palette: return merge_documents<hueweave>(files, kind, merge_palettes);
    case document_kind::table: return merge_documents<serial_table>(files, kind, merge_tables);
    case document_kind::configuration: return merge_documents<config>(files, kind, merge_configurations);
    case document_kind::none: break;
  }
  return EXIT_REFUSED;
}

// A result sent elsewhere than over ours (-o) never replaces a file that
// is not of the merge's kind: that file would be lost.
bool out_takes(const merge_files& files, bool path_given, document_kind kind) {
  if (!pc::exists(files.out) || pc::same_file(files.out, files.ours)) return true;
  document_kind there = document_kind::none;
  if (kind_of_side(files.out, path_given ? files.path : files.out, there) && there == kind) return true;
  tell(files.out, std::string(there == document_kind::none ? "is no " : "is a ") +
                      kind_words(there == document_kind::none ? kind : there) + ": the merge of a " +
                      kind_words(kind) + " is not written over it");
  return false;
}

}  // namespace

template <class Document>
bool reads_as(const std::string& file) {
  const std::unique_ptr<Document> document = std::make_unique<Document>();
  return document->readhostfile(file) == NO_ERROR;
}

// Whether the file is a whole, good document of that kind.
bool reads_as(document_kind kind, const std::string& file) {
  switch (kind) {
    case document_kind::map: return reads_as<mapweave>(file);
    case document_kind::tileset: return reads_as<tileweave>(file);
    case document_kind::palette: return reads_as<hueweave>(file);
    case document_kind::table: return reads_as<serial_table>(file);
    case document_kind::configuration: return reads_as<config>(file);
    case document_kind::none: break;
  }
  return false;
}

// git hands over an empty base when both sides added the file: the same
// file is no conflict; two different ones are one conflict of the whole
// file, ours kept, since no unit of the two has a version to start from.
int merge_added_on_both_sides(const merge_files& files, bool path_given) {
  const document_kind kind = kind_of_merge({files.ours, files.ours, files.theirs, files.out, files.path}, path_given);
  if (kind == document_kind::none || !out_takes(files, path_given, kind)) return EXIT_REFUSED;
  for (int side : {1, 2}) {
    const std::string& file = side == 1 ? files.ours : files.theirs;
    if (reads_as(kind, file)) continue;
    tell(side_name(files, path_given, side, file), std::string("cannot be read as a ") + kind_words(kind));
    return EXIT_REFUSED;
  }
  std::string ours, theirs;
  if (!text_of(files.ours, ours) || !text_of(files.theirs, theirs)) {
    tell(files.path, "cannot be read");
    return EXIT_REFUSED;
  }
  conflict_file conflicts{files.path, kind, {}, fingerprint_of(ours)};
  if (ours != theirs) {
    merge_conflict whole;
    whole.unit = "the whole file";
    whole.field = "file";
    whole.base = "none";
    whole.ours = "added by ours";
    whole.theirs = "added by theirs, differently";
    conflicts.conflicts.push_back(whole);
  }
  if (const int status = write_merge(files, conflicts, ours)) return status;
  if (conflicts.conflicts.empty()) return 0;
  tell(files.path, "added on both sides, differently: ours kept, listed in " + conflicts_path_of(files.path) +
                       " (git checkout --theirs takes theirs)");
  return EXIT_CONFLICTS;
}

int merge_command(const command_line& line) {
  merge_files files{line.operands[0], line.operands[1], line.operands[2], line.output, line.path};
  // Like git merge-file, the result goes over ours unless told otherwise.
  if (files.out.empty()) files.out = files.ours;
  const bool path_given = !files.path.empty();
  if (!path_given) files.path = files.out;
  if (empty_file(files.base)) return merge_added_on_both_sides(files, path_given);
  const document_kind kind = kind_of_merge(files, path_given);
  if (kind == document_kind::none || !out_takes(files, path_given, kind)) return EXIT_REFUSED;
  return merge_of_kind(files, kind);
}

namespace {

// git -C WORLD with the arguments, its standard output kept; its errors
// reach ours unless quiet.
pc::program_run run_git(const std::string& world, std::vector<std::string> arguments, bool quiet = false) {
  arguments.insert(arguments.begin(), {"git", "-C", world});
  return pc::run_program(arguments, quiet);
}

// A word for the shell that git runs the drivers through.
std::string shell_quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

constexpr char DRIVER[] = "mapweave";
constexpr char TEXTCONV_ARGUMENTS[] = " textconv";
constexpr char MERGE_ARGUMENTS[] = " merge %O %A %B -o %A --path %P";
constexpr char MERGE_NAME[] = "Mapweave's merge of maps, tile sets, palettes, tables and CONFIG.MED";

// One setting of the repository's configuration; arguments is what
// follows the program in a command that git-setup wrote (empty for one
// that names no program).
struct git_setting {
  std::string key;
  std::string value;
  const char* arguments;
};

std::vector<git_setting> settings_for(const std::string& program) {
  const std::string quoted = shell_quoted(program);
  return {{"diff.mapweave.textconv", quoted + TEXTCONV_ARGUMENTS, TEXTCONV_ARGUMENTS},
          {"merge.mapweave.name", MERGE_NAME, ""},
          {"merge.mapweave.driver", quoted + MERGE_ARGUMENTS, MERGE_ARGUMENTS}};
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether a value is a command git-setup wrote for a mapweave elsewhere
// (the program moved since): a quoted program named mapweave and the
// setting's arguments. Anything else is the user's own.
bool written_by_setup(const std::string& value, const git_setting& setting) {
  const std::string end = std::string(DRIVER) + "'" + setting.arguments;
  if (setting.arguments[0] == '\0' || value.empty() || value[0] != '\'' || !ends_with(value, end))
    return false;
  const std::size_t name = value.size() - end.size();
  return name == 1 || value[name - 1] == '/';
}

// Sets what is missing or was written for a program elsewhere; keeps the
// user's own values (told). False when git fails.
bool set_up_config(const std::string& world, const std::vector<git_setting>& settings, int& changes) {
  for (const git_setting& s : settings) {
    const pc::program_run now = run_git(world, {"config", "--local", "--get", s.key});
    if (now.status == 0 && now.out == s.value) continue;
    if (now.status == 0 && !written_by_setup(now.out, s)) {
      warn("", "git-setup keeps the repository's own " + s.key + ": " + now.out);
      continue;
    }
    if (run_git(world, {"config", "--local", s.key, s.value}).status != 0) {
      tell("", "git could not set " + s.key + " in the repository of " + world);
      return false;
    }
    std::printf("set %s: %s\n", s.key.c_str(), s.value.c_str());
    ++changes;
  }
  return true;
}

// The world's files in any case: git's patterns heed case. -text keeps
// git from ever turning line ends in them.
constexpr const char* ATTRIBUTE_PATTERNS[] = {"*.[Mm][Ww][Vv]", "*.[Tt][Ww][Vv]", "*.[Hh][Ww][Vv]",
                                              "*.[Tt][Bb][Ll]", "[Cc][Oo][Nn][Ff][Ii][Gg].[Mm][Ee][Dd]"};
constexpr char ATTRIBUTES[] = "diff=mapweave merge=mapweave -text";
constexpr char ATTRIBUTES_HEADING[] =
    "# The world's files, compared and merged by mapweave (mapweave git-setup)";

// The pattern a line of .gitattributes gives attributes to; empty for a
// blank line or a comment.
std::string pattern_of(const std::string& line) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line[start] == '#') return "";
  const std::size_t end = line.find_first_of(" \t\r", start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The whole of a host file; false when it is there and cannot be read.
bool text_of(const std::string& path, std::string& text) {
  text.clear();
  if (!pc::exists(path)) return true;
  const file_handle file(pc::open_to_read(path));
  if (!file) return false;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, got);
  return !std::ferror(file.get());
}

// A name the pattern matches, each [Xx] taken as its first or its second
// letter and * as a letter: "A.MWV" and "a.mwv" for "*.[Mm][Ww][Vv]".
std::string sample_of(const char* pattern, bool second) {
  std::string name;
  for (const char* c = pattern; *c; ++c) {
    if (*c == '[' && c[1] && c[2] && c[3] == ']') {
      name += second ? c[2] : c[1];
      c += 3;
    } else {
      name += *c == '*' ? (second ? 'a' : 'A') : *c;
    }
  }
  return name;
}

// Whether a line of the user's sets how git compares or merges the files
// ours gives its attributes to, in a pattern of its own (*.MWV -diff,
// *.mwv binary): git would take whichever line comes last, so ours is not
// added after it.
bool sets_ours_otherwise(const std::string& line, const char* pattern) {
  const std::string own = pattern_of(line);
  if (own.empty() || own == pattern) return false;
  if (fnmatch(own.c_str(), sample_of(pattern, false).c_str(), 0) != 0 &&
      fnmatch(own.c_str(), sample_of(pattern, true).c_str(), 0) != 0)
    return false;
  std::size_t at = line.find(own) + own.size();
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t\r", at);
    if (start == std::string::npos) break;
    const std::size_t end = line.find_first_of(" \t\r", start);
    std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!word.empty() && (word[0] == '-' || word[0] == '!')) word.erase(0, 1);
    word = word.substr(0, word.find('='));
    if (word == "diff" || word == "merge" || word == "binary") return true;
    at = end == std::string::npos ? line.size() : end;
  }
  return false;
}

// A line for each pattern no line of the file names yet; a line of the
// user's for one of them stays as it is, whatever it says, and so does
// one that sets the diff or merge of those files in a pattern of its own
// (said, since those files then are not Mapweave's to compare or merge).
bool set_up_attributes(const std::string& world, int& changes) {
  const std::string path = inside(world, ".gitattributes");
  std::string text;
  if (!text_of(path, text)) {
    tell(path, "cannot be read");
    return false;
  }
  const std::vector<std::string> lines = lines_of(text);
  std::string added;
  for (const char* pattern : ATTRIBUTE_PATTERNS) {
    bool named = false;
    for (const std::string& line : lines) named = named || pattern_of(line) == pattern;
    if (named) continue;
    const std::string* otherwise = nullptr;
    for (const std::string& line : lines)
      if (sets_ours_otherwise(line, pattern)) otherwise = &line;
    if (otherwise) {
      tell(path, "keeps your line \"" + *otherwise + "\": mapweave does not compare or merge " +
                     sample_of(pattern, false).substr(1) + " files while it is there");
      continue;
    }
    added += std::string(pattern) + " " + ATTRIBUTES + "\n";
    std::printf("added to %s: %s %s\n", path.c_str(), pattern, ATTRIBUTES);
    ++changes;
  }
  if (added.empty()) return true;
  if (!text.empty() && text.back() != '\n') text += "\n";
  bool headed = false;
  for (const std::string& line : lines) headed = headed || line == ATTRIBUTES_HEADING;
  if (!headed) text += std::string(ATTRIBUTES_HEADING) + "\n";
  const std::string why = pc::replace_file(path, text + added);
  if (why.empty()) return true;
  tell(path, "cannot be written: " + why);
  return false;
}

// The conflict files a merge leaves are resolved, not committed: the
// clone's own exclude file (never the user's .gitignore) keeps them out
// of `git add`.
bool set_up_exclude(const std::string& world, int& changes) {
  const pc::program_run where = run_git(world, {"rev-parse", "--git-path", "info/exclude"});
  if (where.status != 0 || where.out.empty()) {
    tell(world, "the repository's exclude file cannot be found");
    return false;
  }
  const std::string path = where.out[0] == '/' ? where.out : inside(world, where.out);
  std::string text;
  if (!text_of(path, text)) {
    tell(path, "cannot be read");
    return false;
  }
  const std::string pattern = std::string("*") + CONFLICTS_SUFFIX;
  for (const std::string& line : lines_of(text))
    if (line == pattern) return true;
  if (!text.empty() && text.back() != '\n') text += "\n";
  text += "# The lists of conflicts a merge leaves (mapweave git-setup)\n" + pattern + "\n";
  const std::string why = pc::replace_file(path, text);
  if (!why.empty()) {
    tell(path, "cannot be written: " + why);
    return false;
  }
  std::printf("added to %s: %s\n", path.c_str(), pattern.c_str());
  ++changes;
  return true;
}

}  // namespace

int git_setup(const command_line& line) {
  const std::string& world = line.world;
  const pc::program_run inside_tree = run_git(world, {"rev-parse", "--is-inside-work-tree"}, true);
  if (inside_tree.status < 0) {
    tell("", "git cannot be run: is it installed?");
    return EXIT_FILE_PROBLEM;
  }
  if (inside_tree.status != 0 || inside_tree.out != "true") {
    tell(world, "is in no work tree of a git repository (git init makes one)");
    return EXIT_FILE_PROBLEM;
  }
  const std::string program = pc::running_program();
  if (program.empty()) {
    tell("", "the program's own path is unknown, which git needs to run it");
    return EXIT_FILE_PROBLEM;
  }
  if (!pc::exists(inside(world, "MWV.TBL")))
    tell(world, "holds no MWV.TBL: run git-setup in the world's own folder, where its tables are");
  int changes = 0;
  if (!set_up_config(world, settings_for(program), changes) || !set_up_attributes(world, changes) ||
      !set_up_exclude(world, changes))
    return EXIT_FILE_PROBLEM;
  if (changes == 0) std::printf("%s is set up for git already\n", world.c_str());
  return 0;
}

}  // namespace commands
