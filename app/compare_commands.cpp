/*
 * Compares two files of one kind, or prints one file as text. Both commands first resolve each
 * name to a path and a document kind, and the kind then picks the class that loads the file and
 * the function that compares or prints it. Helpers shared by the two take the failure status as
 * `trouble`, since a diff fails with DIFF_TROUBLE and a text conversion with EXIT_FILE_PROBLEM. A
 * diff's picture is written before its lines are printed, so a picture that fails leaves no
 * differences on standard output.
 */
#include "app/compare_commands.h"

#include <cctype>
#include <cstdio>

#include "app/command_parts.h"
#include "model/export/diffpicture.h"
#include "model/files/binio.h"
#include "model/files/config.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "model/map/mwvparts.h"
#include "model/merge/diff.h"
#include "model/merge/kinds.h"
#include "model/merge/textform.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"
#include "platform/dosfs.h"
#include "platform/hostfiles.h"

namespace commands {

namespace {

// Columns of a tile set's changes picture, as sheet draws it by default.
constexpr int CHANGES_COLUMNS = 10;

// A file named on the command line: a file of the world (read with its
// loader, whatever the case of its name), else a file of the host as the
// shell named it (read whole, with nothing after it).
struct operand {
  std::string shown;
  // Decides the way of reading: read_operand takes the world's loader when this is set, and
  // host_path when it is empty.
  std::string dos_path;  // empty for a file of the host
  // Filled for a file of the world too, because the look at the first bytes and the guard of the
  // picture work on host paths.
  std::string host_path;
  document_kind kind = document_kind::none;
};

// Only name is put in upper case, so tail must come in upper case already: "ab_config.med" ends in
// "_CONFIG.MED". The sizes are compared first because the subtraction would wrap around for a name
// shorter than tail.
bool ends_in(const std::string& name, const std::string& tail) {
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.size() >= tail.size() && upper.compare(upper.size() - tail.size(), tail.size(), tail) == 0;
}

// Git's temporary copy of CONFIG.MED is named "XXXXXX_CONFIG.MED", and the
// configuration has no signature to tell it by.
document_kind kind_of_operand(const std::string& host_path, const std::string& shown) {
  const file_handle file(pc::open_to_read(host_path));
  unsigned char head[3] = {};
  // A file that cannot be opened counts as 0 bytes, and one shorter than the array gives fewer;
  // got tells kind_of_file how many are real.
  const std::size_t got = file ? std::fread(head, 1, sizeof head, file.get()) : 0;
  const document_kind kind = kind_of_file(head, got, shown);
  // Tried last, so a kind found by kind_of_file wins over the ending of the name.
  if (kind == document_kind::none && ends_in(shown, "_" + std::string(CONFIG_FILE)))
    return document_kind::configuration;
  return kind;
}

// 0, or trouble after saying what is wrong.
int find_operand(const command_line& line, const std::string& file, operand& found, int trouble) {
  found.shown = file;
  const std::string dos_path = pc::world_dos_path(line.world, file);
  // The world comes first: a name found both there and as a host path means the world's file.
  if (!dos_path.empty() && world_file_exists(dos_path)) {
    found.dos_path = dos_path;
    found.host_path = dos::existing_host_path(dos_path.c_str());
  } else if (pc::exists(file)) {
    found.host_path = file;
  } else {
    tell(file, "no such file");
    return trouble;
  }
  // Asked before the first bytes are read, so that a folder gets its own message and not the one
  // about an unknown kind.
  if (pc::is_directory(found.host_path)) {
    tell(file, "is a folder, not a file");
    return trouble;
  }
  found.kind = kind_of_operand(found.host_path, file);
  if (found.kind != document_kind::none) return 0;
  tell(file, "is no map, tile set, palette, serial table or configuration of the editor");
  return trouble;
}

// What a file of the host that readhostfile refused is told as.
std::string host_refusal(int code, document_kind kind) {
  switch (code) {
    case FILE_OPEN_ERROR: return "cannot be opened";
    case INVALID_FORMAT_ERROR:
      return std::string("is no ") + kind_words(kind) + " of a version the editor reads";
    case MEMORY_ERROR: return "there is no memory to read it";
    default:
      return std::string("is not a whole ") + kind_words(kind) + " file (cut short, or bytes after its end)";
  }
}

// 0, or trouble after saying what is wrong.
int read_operand(const operand& o, io_file& document, int trouble) {
  // readhostfile only returns a code, which is put into words here, while read_as reports through
  // told() by itself.
  if (o.dos_path.empty()) {
    const int code = document.readhostfile(o.host_path);
    if (code == NO_ERROR) return 0;
    tell(o.shown, host_refusal(code, o.kind));
    return trouble;
  }
  if (read_as(told(), document, o.dos_path, o.shown)) return 0;
  // The configuration's loader gives no reason of its own.
  if (o.kind == document_kind::configuration) tell(o.shown, CONFIG_REFUSED);
  return trouble;
}

// The status comes from same(), not from the number of lines printed.
int print_differences(const differences& d) {
  for (const difference& each : d.said) std::printf("%s\n", difference_line(each).c_str());
  return d.same() ? DIFF_SAME : DIFF_DIFFERENT;
}

// Enough for palettes, and a start for tile sets; maps use map_reads, since their picture also
// draws on tile sets and a palette.
std::vector<read_file> operand_reads(const operand& a, const operand& b) {
  return {{a.host_path, a.shown}, {b.host_path, b.shown}};
}

// The picture written where --picture says, never over a file the diff
// reads; 0 or trouble.
int write_changes(const command_line& line, const std::vector<read_file>& reads,
                  const indexed_picture& picture) {
  // guarded and write_picture answer with the general exit statuses, such as EXIT_USAGE for a
  // picture too large, so any failure is turned into the diff's own status.
  if (guarded(line, reads, line.picture)) return DIFF_TROUBLE;
  return write_picture(line.picture, picture) ? DIFF_TROUBLE : 0;
}

// The tile set table and the palette table of the world, read when they
// are there, to name what the maps' serial numbers stand for.
struct naming_tables {
  world_tables tables;
  bool sets = false;
  bool palettes = false;
};

int diff_maps_command(const command_line& line, const operand& a, const operand& b) {
  mapweave was;
  mapweave now;
  if (read_operand(a, was, DIFF_TROUBLE) || read_operand(b, now, DIFF_TROUBLE)) return DIFF_TROUBLE;
  naming_tables names;
  // A table that is not there or cannot be read does not stop the comparison: diff_maps then gets
  // a null pointer in its place.
  names.sets = quiet_table(names.tables.sets, "TWV.TBL", line.world);
  names.palettes = quiet_table(names.tables.palettes, "HWV.TBL", line.world);
  const differences d = diff_maps(was, now, names.sets ? &names.tables.sets : nullptr,
                                  names.palettes ? &names.tables.palettes : nullptr);
  if (!line.picture.empty()) {
    world_tables was_tables;
    world_tables now_tables;
    // The parts are needed only for the picture, so maps without cells can be compared as text but
    // are refused with --picture. Each map has its own tables, and they must be filled here before
    // map_reads looks up paths in them.
    if (complete_map(line, was_tables, a.shown, was) || complete_map(line, now_tables, b.shown, now))
      return DIFF_TROUBLE;
    std::vector<read_file> reads = map_reads(line, was_tables, was, {a.host_path, a.shown});
    const std::vector<read_file> more = map_reads(line, now_tables, now, {b.host_path, b.shown});
    // The guard has to know the inputs of both maps, as their tile sets and palettes may differ.
    reads.insert(reads.end(), more.begin(), more.end());
    if (const int status =
            write_changes(line, reads, map_changes_picture(was, now, d, registers_of(&now.palette))))
      return status;
  }
  return print_differences(d);
}

// The colours of a tile set's picture, as sheet takes them by default:
// palette serial 0 of HWV.TBL, else the video BIOS's.
rgb_registers sheet_colours(const command_line& line, std::vector<read_file>& reads) {
  serial_table palettes;
  // Every failure from here on falls back to the default colours and lets the diff go on.
  if (!quiet_table(palettes, "HWV.TBL", line.world) || palettes.getnum_of_entries() == 0)
    return registers_of(nullptr);
  const std::string path = entry_path(palettes, 0);
  hueweave palette;
  if (!world_file_exists(path) || !read_as(told(), palette, path, shown_name(line.world, path)))
    return registers_of(nullptr);
  // Added only once the palette has been read, so that the picture cannot be written over it.
  reads.push_back(world_read(line.world, path));
  return registers_of(&palette);
}

int diff_tilesets_command(const command_line& line, const operand& a, const operand& b) {
  tileweave was;
  tileweave now;
  if (read_operand(a, was, DIFF_TROUBLE) || read_operand(b, now, DIFF_TROUBLE)) return DIFF_TROUBLE;
  const differences d = diff_tilesets(was, now);
  if (!line.picture.empty()) {
    std::vector<read_file> reads = operand_reads(a, b);
    // Must run before write_changes, because it may add the palette to reads.
    const rgb_registers colours = sheet_colours(line, reads);
    if (const int status =
            write_changes(line, reads, tileset_changes_picture(now, d, colours, CHANGES_COLUMNS)))
      return status;
  }
  return print_differences(d);
}

int diff_palettes_command(const command_line& line, const operand& a, const operand& b) {
  hueweave was;
  hueweave now;
  if (read_operand(a, was, DIFF_TROUBLE) || read_operand(b, now, DIFF_TROUBLE)) return DIFF_TROUBLE;
  const differences d = diff_palettes(was, now);
  if (!line.picture.empty())
    if (const int status = write_changes(line, operand_reads(a, b), palette_changes_picture(now, d)))
      return status;
  return print_differences(d);
}

template <class Document>
int diff_without_picture(const operand& a, const operand& b,
                         differences (*compare)(const Document&, const Document&)) {
  Document was;
  Document now;
  if (read_operand(a, was, DIFF_TROUBLE) || read_operand(b, now, DIFF_TROUBLE)) return DIFF_TROUBLE;
  return print_differences(compare(was, now));
}

template <class Document>
int print_text(const operand& o, std::string (*text_of)(const Document&)) {
  Document document;
  // Nothing is printed unless the whole document was read.
  if (read_operand(o, document, EXIT_FILE_PROBLEM)) return EXIT_FILE_PROBLEM;
  std::fputs(text_of(document).c_str(), stdout);
  return 0;
}

}  // namespace

// The line must carry two operands, the older file first: the first is loaded as `was` and the
// second as `now`.
int diff_command(const command_line& line) {
  operand a;
  operand b;
  if (find_operand(line, line.operands[0], a, DIFF_TROUBLE) ||
      find_operand(line, line.operands[1], b, DIFF_TROUBLE))
    return DIFF_TROUBLE;
  // Each comparison loads both files with one class, so the kinds must agree before anything is
  // loaded.
  if (a.kind != b.kind) {
    tell(b.shown, std::string("is a ") + kind_words(b.kind) + " and " + a.shown + " a " + kind_words(a.kind) +
                      ": only two files of one kind are compared");
    return DIFF_TROUBLE;
  }
  const bool drawn =
      a.kind == document_kind::map || a.kind == document_kind::tileset || a.kind == document_kind::palette;
  // Refused rather than ignored, and before either document is loaded.
  if (!line.picture.empty() && !drawn) {
    tell(b.shown, std::string("--picture draws maps, tile sets and palettes, not a ") + kind_words(a.kind));
    return DIFF_TROUBLE;
  }
  switch (a.kind) {
    case document_kind::map: return diff_maps_command(line, a, b);
    case document_kind::tileset: return diff_tilesets_command(line, a, b);
    case document_kind::palette: return diff_palettes_command(line, a, b);
    case document_kind::table: return diff_without_picture<serial_table>(a, b, diff_tables);
    case document_kind::configuration: return diff_without_picture<config>(a, b, diff_configurations);
    // find_operand has already refused this kind, so the case only completes the switch.
    case document_kind::none: break;
  }
  return DIFF_TROUBLE;
}

// Needs one operand. Problems are told through tell, which keeps them out of the converted text on
// standard output.
int textconv_command(const command_line& line) {
  operand o;
  if (find_operand(line, line.operands[0], o, EXIT_FILE_PROBLEM)) return EXIT_FILE_PROBLEM;
  switch (o.kind) {
    case document_kind::map: return print_text<mapweave>(o, map_text);
    case document_kind::tileset: return print_text<tileweave>(o, tileset_text);
    case document_kind::palette: return print_text<hueweave>(o, palette_text);
    case document_kind::table: return print_text<serial_table>(o, table_text);
    case document_kind::configuration: return print_text<config>(o, configuration_text);
    case document_kind::none: break;
  }
  return EXIT_FILE_PROBLEM;
}

}  // namespace commands
