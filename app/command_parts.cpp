#include "app/command_parts.h"

#include <cstdio>
#include <cstring>

#include "model/files/binio.h"
#include "model/map/mwvparts.h"
#include "platform/hostfiles.h"
#include "platform/pc.h"
#include "platform/png_writer.h"

namespace commands {

namespace {

// The machine of the command line writes each message as a line on
// standard error; any other has no one to show a box to here, so the line
// goes there directly.
void say(const std::string& file, const char* title, const std::string& what) {
  pc::message_subject(file);
  if (!pc::machine_took_message(title, what.c_str())) {
    const std::string prefix = std::string(std::strcmp(title, "Error") == 0 ? "" : title) +
                               (std::strcmp(title, "Error") == 0 ? "" : ": ");
    std::fprintf(stderr, "%s: %s%s\n", file.empty() ? "mapweave" : file.c_str(), prefix.c_str(),
                 what.c_str());
  }
  pc::message_subject("");
}

class told_lines : public report {
 public:
  void error(const std::string& file, const std::string& what) override { tell(file, what); }
  void warning(const std::string& file, const std::string& what) override { warn(file, what); }
};

}  // namespace

void tell(const std::string& file, const std::string& what) { say(file, "Error", what); }

void warn(const std::string& file, const std::string& what) { say(file, "Warning", what); }

report& told() {
  static told_lines lines;
  return lines;
}

// What a command on a map reads: the map, its tile sets and its palette.
std::vector<read_file> map_reads(const command_line& line, const world_tables& tables, const mapweave& map,
                                 const read_file& map_file) {
  std::vector<read_file> reads = {map_file};
  for (int k = 0; k < map.getnum_of_tileweaves(); ++k)
    reads.push_back(world_read(line.world, entry_path(tables.sets, map.tileweave_serial_num[k])));
  reads.push_back(world_read(line.world, entry_path(tables.palettes, map.header.palette_serial_num)));
  return reads;
}

// 0, or the status of an output that would destroy an input (other than
// `replaced`, which the command replaces on purpose).
int guarded(const command_line& line, const std::vector<read_file>& reads, const std::string& output,
            const std::string& replaced) {
  const std::string why = output_refusal(line.world, reads, replaced, output);
  if (why.empty()) return 0;
  tell(output, "cannot be written: " + why);
  return EXIT_FILE_PROBLEM;
}

int write_output(const std::string& path, const std::string& bytes) {
  const std::string why = bytes.empty() ? "could not be made" : pc::replace_file(path, bytes);
  if (why.empty()) return 0;
  tell(path, "cannot be written: " + why);
  return EXIT_FILE_PROBLEM;
}

// 0, or the status of a picture too large to be made.
int fits(const std::string& path, int width, int height) {
  if (width <= MAX_PICTURE_SIDE && height <= MAX_PICTURE_SIDE) return 0;
  tell(path, "the picture would be " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels, more than " + std::to_string(MAX_PICTURE_SIDE) + " a side");
  return EXIT_USAGE;
}

std::string png_of(const block_layout& layout) {
  pc::indexed_bands bands;
  bands.width = layout.width();
  bands.height = layout.height();
  bands.band_rows = layout.band_rows();
  bands.palette = layout.colours.rgb;
  bands.draw_band = [&layout](int band, std::uint8_t* pixels) { layout.draw_band(band, pixels); };
  return pc::encode_png_indexed(bands);
}

std::string png_of(const indexed_picture& picture, const std::vector<pc::png_text_entry>& texts) {
  return pc::encode_png_indexed(picture.width, picture.height, picture.pixels.data(), picture.colours.rgb,
                                texts);
}

int write_picture(const std::string& path, const block_layout& layout) {
  if (const int status = fits(path, layout.width(), layout.height())) return status;
  return write_output(path, png_of(layout));
}

int write_picture(const std::string& path, const indexed_picture& picture,
                  const std::vector<pc::png_text_entry>& texts) {
  if (const int status = fits(path, picture.width, picture.height)) return status;
  return write_output(path, png_of(picture, texts));
}

// The parts of a loaded map, which must have cells; 0 or the exit status.
int complete_map(const command_line& line, world_tables& tables, const std::string& shown, mapweave& map) {
  if (!read_map_parts(told(), map, tables, shown, line.world)) return EXIT_FILE_PROBLEM;
  if (map.getcellcount() == 0) {
    tell(shown, MAP_WITHOUT_CELLS);
    return EXIT_FILE_PROBLEM;
  }
  return 0;
}

std::string inside(const std::string& folder, const std::string& name) {
  return folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + name;
}

// The first bytes of a host file; empty when it cannot be read.
std::string file_head(const std::string& path, std::size_t most) {
  const file_handle file(pc::open_to_read(path));
  if (!file) return "";
  std::string head(most, '\0');
  head.resize(std::fread(&head[0], 1, most, file.get()));
  return head;
}

// The entries of the output folder as the export judges them; none when
// it is not there yet.
std::vector<tiled_folder_entry> output_folder_entries(const std::string& folder) {
  std::vector<tiled_folder_entry> entries;
  for (const pc::folder_entry& e : pc::folder_entries(folder)) {
    const bool marked = !e.folder && tiled_marked_kind(e.name);
    entries.push_back({e.name, marked ? file_head(inside(folder, e.name), TILED_MARK_SPAN) : ""});
  }
  return entries;
}

// The export's name, format and tile set files, the map named shown to
// the user; 0 or the exit status.
int export_names(const command_line& line, const world_tables& tables, const mapweave& map,
                 const std::string& name, const std::string& shown, tiled_request& request) {
  request.name = name;
  request.format = line.json ? tiled_format::json : tiled_format::tmx;
  for (int k = 0; k < map.getnum_of_tileweaves(); ++k) {
    const int serial = map.tileweave_serial_num[k];
    request.set_files.push_back(entry_path(tables.sets, serial));
    request.set_hashes.push_back(tiled_file_hash(request.set_files.back()));
    if (tiled_can_carry(request.set_files.back())) continue;
    tell(shown, "tile set serial " + std::to_string(serial) +
                    " names a path with a character other than printable ASCII, which Tiled's files "
                    "cannot carry as it is");
    return EXIT_FILE_PROBLEM;
  }
  return 0;
}

// Every file of the export made in memory, none of them over a file the
// export reads; 0 or the exit status.
int export_files(const command_line& line, const std::vector<read_file>& reads, const std::string& folder,
                 const tiled_export& out, std::vector<pc::output_file>& files) {
  for (const tiled_picture& p : out.pictures) {
    const std::string path = inside(folder, p.name);
    if (const int status = fits(path, p.picture.width, p.picture.height)) return status;
    files.push_back({path, png_of(p.picture)});
  }
  for (const tiled_file& set : out.tilesets) files.push_back({inside(folder, set.name), set.text});
  files.push_back({inside(folder, out.map.name), out.map.text});
  for (const pc::output_file& f : files) {
    if (f.bytes.empty()) {
      tell(f.path, "cannot be written: could not be made");
      return EXIT_FILE_PROBLEM;
    }
    if (const int status = guarded(line, reads, f.path)) return status;
  }
  return 0;
}

bool quiet_table(serial_table& table, const char* file, const std::string& world) {
  return world_file_exists(file) && read_table(told(), table, file, world);
}

}  // namespace commands
