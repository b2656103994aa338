#include "app/world_commands.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/command_parts.h"
#include "app/progress.h"
#include "model/export/world_index.h"
#include "model/files/serial.h"
#include "model/map/mwvparts.h"
#include "model/palette/hwv.h"
#include "platform/dosfs.h"
#include "platform/hostfiles.h"
#include "platform/pc.h"

namespace commands {

namespace {

// One run of a command over the world's maps: the tables, the output
// folder, what the run reads, the index it writes at the end.
class world_run {
 public:
  explicit world_run(const command_line& line) : line_(line) { index_.command = line.command; }

  const std::string& folder() const { return line_.operands[1]; }
  std::vector<world_index_map>& maps() { return index_.maps; }
  world_index& index() { return index_; }
  progress_line& progress() { return *progress_; }
  const world_tables& tables() const { return tables_; }

  // The table read and the folder made; 0 or the exit status.
  int start() {
    if (!read_table(told(), tables_.maps, "MWV.TBL", line_.world)) return EXIT_FILE_PROBLEM;
    for (int n = 0; n < tables_.maps.getnum_of_entries(); ++n)
      index_.maps.push_back({n, entry_path(tables_.maps, n), ""});
    collect_reads();
    if (pc::exists(folder()) && !pc::is_directory(folder())) {
      tell(folder(), "is no folder");
      return EXIT_FILE_PROBLEM;
    }
    const std::string why = pc::make_directories(folder());
    if (!why.empty()) {
      tell(folder(), "cannot be made: " + why);
      return EXIT_FILE_PROBLEM;
    }
    progress_ = std::make_unique<progress_line>(pc::status_line, pc::error_stream_is_terminal(),
                                                line_.command, static_cast<int>(index_.maps.size()));
    return 0;
  }

  // The map of an entry and everything it names; false, told, when it
  // cannot be had.
  bool open(const world_index_map& entry, mapweave& map) {
    const std::string shown = shown_name(line_.world, entry.file);
    if (entry.file.find_first_not_of(' ') == std::string::npos) {
      tell(shown_name(line_.world, "MWV.TBL"), "entry " + std::to_string(entry.serial) + " names no file");
      return false;
    }
    if (!world_file_exists(entry.file)) {
      tell(shown, "no such file");
      return false;
    }
    return read_as(told(), map, entry.file, shown) && complete_map(line_, tables_, shown, map) == 0;
  }

  // 0, or the status of an output that would be a file of the world the
  // run reads (any of the tables' files: each may be read by some map).
  int guard(const std::string& output) const { return guarded(line_, reads_, output); }

  void failed() { failed_ = true; }

  // The index written and its path printed; the status of the run.
  int finish() {
    progress_->hide();
    const std::string path = inside(folder(), world_index_name(line_.command));
    if (guard(path) || write_output(path, world_index_text(index_))) return EXIT_FILE_PROBLEM;
    std::printf("%s\n", path.c_str());
    return failed_ ? EXIT_FILE_PROBLEM : 0;
  }

 private:
  void collect_reads() {
    for (const world_index_map& m : index_.maps)
      if (!m.file.empty()) reads_.push_back(world_read(line_.world, m.file));
    for (serial_table* table : {&tables_.sets, &tables_.palettes}) {
      if (!quiet_table(*table, table == &tables_.sets ? "TWV.TBL" : "HWV.TBL", line_.world)) continue;
      for (int n = 0; n < table->getnum_of_entries(); ++n)
        if (!entry_path(*table, n).empty()) reads_.push_back(world_read(line_.world, entry_path(*table, n)));
    }
  }

  const command_line& line_;
  world_tables tables_;
  world_index index_;
  std::vector<read_file> reads_;
  std::unique_ptr<progress_line> progress_;
  bool failed_ = false;
};

// A whole world's export: the tile sets the maps share, each written once
// for the colours it is shown in, and what has been written of them.
class shared_sets {
 public:
  shared_sets(const command_line& line, const world_tables& tables, const std::string& mark,
              std::set<std::string>& taken)
      : line_(line), tables_(tables), mark_(mark), taken_(taken) {}

  // The shared tile set files for the map's slots, made where they are
  // not yet written (their files added to outputs): a slot whose file
  // the map names in another slot too gets none.
  std::vector<std::string> for_map(const mapweave& map, const rgb_registers& colours,
                                   std::vector<pc::output_file>& outputs) {
    std::vector<std::string> names(static_cast<std::size_t>(map.getnum_of_tileweaves()));
    pending_.clear();
    for (int k = 0; k < map.getnum_of_tileweaves(); ++k) {
      const std::string path = entry_path(tables_.sets, map.tileweave_serial_num[k]);
      if (named_twice(map, path)) continue;
      const key which = {dos::canonical_path(path.c_str()),
                         std::string(reinterpret_cast<const char*>(colours.rgb), sizeof colours.rgb)};
      auto found = written_.find(which);
      if (found == written_.end()) found = make(which, map, k, colours, outputs);
      names[k] = found->second.output;
    }
    return names;
  }

  // The sets made for the last map are on the disk: later maps share them.
  void written(world_index& index) {
    for (const auto& entry : pending_) index.tilesets.push_back(written_.at(entry));
    pending_.clear();
  }

  // They could not be written: a later map makes them again, under the
  // same names.
  void not_written() {
    for (const auto& entry : pending_) {
      const world_index_set& set = written_.at(entry);
      taken_.erase(set.output);
      taken_.erase(set.picture);
      written_.erase(entry);
    }
    pending_.clear();
  }

 private:
  // The set's file and the colours it is shown in: maps whose palettes
  // show the same colours share the picture.
  using key = std::pair<std::string, std::string>;

  bool named_twice(const mapweave& map, const std::string& path) const {
    int count = 0;
    for (int k = 0; k < map.getnum_of_tileweaves(); ++k)
      count += dos::canonical_path(entry_path(tables_.sets, map.tileweave_serial_num[k]).c_str()) ==
               dos::canonical_path(path.c_str());
    return count > 1;
  }

  // Named after the set; one shown in a second palette after both.
  std::map<key, world_index_set>::iterator make(const key& which, const mapweave& map, int k,
                                                const rgb_registers& colours,
                                                std::vector<pc::output_file>& outputs) {
    const int serial = map.tileweave_serial_num[k];
    const std::string path = entry_path(tables_.sets, serial);
    const int palette = map.header.palette_serial_num;
    std::string stem = tiled_base_name(path);
    palettes_.insert(which);
    if (count_palettes(which.first) > 1) stem += "-" + tiled_base_name(entry_path(tables_.palettes, palette));
    const tiled_format format = line_.json ? tiled_format::json : tiled_format::tmx;
    const tiled_shared_tileset set = tiled_shared_set(map.tilesets[k], path, serial, stem, format, colours,
                                                      mark_, taken_, tiled_file_hash(path));
    outputs.push_back({inside(line_.operands[1], set.picture.name), png_of(set.picture.picture)});
    outputs.push_back({inside(line_.operands[1], set.file.name), set.file.text});
    pending_.push_back(which);
    return written_.emplace(which, world_index_set{serial, path, palette, set.file.name, set.picture.name})
        .first;
  }

  int count_palettes(const std::string& set) const {
    int count = 0;
    for (const auto& p : palettes_) count += p.first == set;
    return count;
  }

  const command_line& line_;
  const world_tables& tables_;
  const std::string mark_;
  std::set<std::string>& taken_;
  std::map<key, world_index_set> written_;
  std::set<key> palettes_;  // every set and colours a shared file was made for
  std::vector<key> pending_;
};

// Map entry's export, the shared sets it needs first among its files;
// all of them written or none. 0 or the exit status.
int export_world_map(const command_line& line, world_run& run, const std::string& mark, shared_sets& sets,
                     std::set<std::string>& taken, world_index_map& entry) {
  mapweave map;
  if (!run.open(entry, map)) return EXIT_FILE_PROBLEM;
  tiled_request request;
  const std::string shown = shown_name(line.world, entry.file);
  const std::string name = tiled_base_name(entry.file);
  if (const int status = export_names(line, run.tables(), map, name.empty() ? "map" : name, shown, request))
    return status;
  request.mark = mark;
  request.map_hash =
      tiled_exported_map(pc::real_path(dos::existing_host_path(entry.file.c_str())), entry.file);
  request.taken = taken;
  const rgb_registers colours = registers_of(&map.palette);
  std::vector<pc::output_file> files;
  request.shared_sets = sets.for_map(map, colours, files);
  const tiled_export out = export_to_tiled(map, request, colours);
  int status = export_files(line, map_reads(line, run.tables(), map, world_read(line.world, entry.file)),
                            run.folder(), out, files);
  for (const pc::output_file& f : files)
    if (!status) status = run.guard(f.path);
  std::string failed;
  const std::string why = status ? "" : pc::replace_files(files, failed);
  if (status || !why.empty()) {
    if (!why.empty()) tell(failed, "cannot be written: " + why);
    sets.not_written();
    return EXIT_FILE_PROBLEM;
  }
  sets.written(run.index());
  for (const pc::output_file& f : files) taken.insert(f.path.substr(f.path.find_last_of('/') + 1));
  entry.output = out.map.name;
  return 0;
}

}  // namespace

int render_all(const command_line& line) {
  world_run run(line);
  if (const int status = run.start()) return status;
  // A Tiled export's pictures in the folder are left be: a map's picture
  // takes another name.
  std::set<std::string> taken = tiled_exported_names(output_folder_entries(run.folder()));
  taken.insert(world_index_name(line.command));
  int done = 0;
  for (world_index_map& entry : run.maps()) {
    mapweave map;
    if (run.open(entry, map)) {
      const std::string name = tiled_free_stem(tiled_base_name(entry.file), {".png"}, taken) + ".png";
      const std::string path = inside(run.folder(), name);
      if (!run.guard(path) && !write_picture(path, map_layout(map, registers_of(&map.palette), line.scale)))
        entry.output = name;
    }
    if (entry.output.empty()) run.failed();
    run.progress().show(++done);
  }
  return run.finish();
}

int export_all(const command_line& line) {
  world_run run(line);
  if (const int status = run.start()) return status;
  const std::string mark = tiled_world_mark(pc::real_path(line.world));
  std::set<std::string> taken = tiled_taken_names(output_folder_entries(run.folder()), mark);
  taken.insert(world_index_name(line.command));
  shared_sets sets(line, run.tables(), mark, taken);
  int done = 0;
  for (world_index_map& entry : run.maps()) {
    if (export_world_map(line, run, mark, sets, taken, entry)) run.failed();
    run.progress().show(++done);
  }
  return run.finish();
}

}  // namespace commands
