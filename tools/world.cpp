// mkworld <world folder>: makes the sample world the editor opens on, a
// file at a time, and only the files that are not there yet: whatever is
// already in the folder (a world being worked on, a file touched up by
// hand) is left as it is.
//
// The world: the editor's font (basefont.fff, cut from basefont.bmp as
// mkfont does it), the daylight palette on registers 64..191, the terrain
// and village tile sets, the island village and the islet east of it,
// the serial tables naming them, and the configuration that opens the
// island. Its pictures are drawn by worldart, its blocks numbered by
// worldsets, its maps laid out by worldmaps.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editors/files/docflow.h"
#include "editors/files/fontimport.h"
#include "gui/toolkit.h"
#include "model/files/binio.h"
#include "model/files/config.h"
#include "model/files/errors.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"
#include "platform/dosfs.h"
#include "platform/machine.h"
#include "platform/scripted.h"
#include "tools/world.h"
#include "tools/worldart.h"
#include "tools/worldmaps.h"

#include "tools/fontmaker.h"

namespace mkworld {

// Every step gives an empty string when all went well, else what failed.
using outcome = std::string;

bool missing(const char* path) { return dos::existing_host_path(path).empty(); }

outcome cannot_write(const char* path) { return std::string("cannot write ") + path; }

// A save's reason goes into the error box, whose message the tool passes
// on after what failed.
outcome written(const ::outcome& saved, const char* path) {
  if (saved.ok()) return "";
  showoutcome(saved);
  return cannot_write(path);
}

outcome make_folders() {
  for (const char* folder : FOLDERS) {
    if (!missing(folder)) continue;
    std::error_code failed;
    std::filesystem::create_directory(dos::creatable_host_path(folder), failed);
    if (failed) return std::string("cannot make the folder ") + folder;
  }
  return "";
}

// The font as mkfont makes it; a picture that is already there (perhaps
// touched up) is what a missing font is cut from.
outcome make_font() {
  const bool no_picture = missing(FONT_PICTURE);
  const bool no_font = missing(FONT);
  if (no_picture && no_font) return mkfont::makefont(FONT_PICTURE, FONT);
  if (no_picture) {
    fontart art;
    const std::string error =
        parsefontart(basefont_art, font::FIRST_CODE, font::IMPORTED_RECORDS, art, basefont_art_first_line);
    if (!error.empty()) return "basefont_art.h: " + error;
    return mkfont::writestrip(FONT_PICTURE, mkfont::drawstrip(art)) ? "" : cannot_write(FONT_PICTURE);
  }
  if (no_font) {
    font imported;
    if (importbmp(imported, FONT_PICTURE) != NO_ERROR)
      return std::string("cannot cut the font out of ") + FONT_PICTURE;
    if (imported.save(FONT) != NO_ERROR) return cannot_write(FONT);
  }
  return "";
}

outcome make_palette() {
  hueweave palette;
  if (palette.getfirst_color() != worldart::FIRST_REGISTER ||
      palette.getnum_of_colors() != worldart::REGISTER_COUNT)
    return "a new palette does not run over registers 64 to 191";
  int reg = worldart::FIRST_REGISTER;
  for (const rgbcolor& c : worldart::world_colors()) palette.setcolor(reg++, c);
  return written(palette.save(PALETTE), PALETTE);
}

outcome make_tileset(const char* path, const std::vector<tileweaveblock>& blocks) {
  tileweave set;
  if (set.resizeblocks(static_cast<int>(blocks.size())) != NO_ERROR)
    return std::string("no room for the blocks of ") + path;
  std::copy(blocks.begin(), blocks.end(), set.getblocks());
  return written(set.save(path), path);
}

outcome make_map(const char* path, const worldmaps::world_map& m) {
  mapweave map;
  if (map.resizecells(m.width, m.height) != NO_ERROR) return std::string("no room for the cells of ") + path;
  map.header.palette_serial_num = PALETTE_SERIAL;
  map.header.num_of_tileweaves = 2;
  map.tileweave_serial_num[worldmaps::TERRAIN_SET] = TERRAIN_SERIAL;
  map.tileweave_serial_num[worldmaps::VILLAGE_SET] = VILLAGE_SERIAL;
  map.header.topborder = static_cast<std::uint16_t>(m.top);
  map.header.bottomborder = static_cast<std::uint16_t>(m.bottom);
  map.header.leftborder = static_cast<std::uint16_t>(m.left);
  map.header.rightborder = static_cast<std::uint16_t>(m.right);
  for (int i = 0; i < map.getcellcount(); ++i) {
    map.getblock_data()[i] = m.cells[static_cast<std::size_t>(i)].block;
    map.gettileweave_data()[i] = m.cells[static_cast<std::size_t>(i)].set;
  }
  return written(map.save(path), path);
}

outcome make_table(const char* path, const std::vector<const char*>& entries) {
  serial_table table;
  for (std::size_t n = 0; n < entries.size(); ++n) {
    filepath entry;
    entry.setpath(entries[n]);
    table.setentry(static_cast<int>(n), entry);
  }
  table.setnum_of_entries(static_cast<int>(entries.size()));
  return written(table.save(path), path);
}

// The configuration document has no way to be told its map but through
// its dialog, so its 80 bytes are written here as config::save writes
// them and read back through config::load.
outcome make_configuration() {
  filepath island;
  island.setpath(ISLAND);
  {
    dos::replacement file(CONFIGURATION);
    if (!file.file()) return cannot_write(CONFIGURATION);
    binwriter out(file.file());
    out.bytes(island.getbytes(), CONFIG_FILE_SIZE);
    if (!out.finish() || !file.commit()) return cannot_write(CONFIGURATION);
  }
  config written;
  char path[MAX_PATH_LENGTH];
  if (written.load(CONFIGURATION).code != NO_ERROR ||
      std::strcmp(written.getmwvfile().getpath(path), ISLAND) != 0)
    return std::string(CONFIGURATION) + " does not read back";
  return "";
}

struct file_step {
  const char* path;
  std::function<outcome()> make;
};

std::vector<file_step> file_steps(const worldmaps::world& w) {
  return {
      {PALETTE, make_palette},
      {TERRAIN, [&w] { return make_tileset(TERRAIN, w.terrain.blocks); }},
      {VILLAGE, [&w] { return make_tileset(VILLAGE, w.village); }},
      {ISLAND, [&w] { return make_map(ISLAND, w.island); }},
      {ISLET, [&w] { return make_map(ISLET, w.islet); }},
      {MAP_TABLE,
       [] {
         return make_table(MAP_TABLE, {ISLAND, ISLET});
       }},
      {TILESET_TABLE,
       [] {
         return make_table(TILESET_TABLE, {TERRAIN, VILLAGE});
       }},
      {PALETTE_TABLE, [] { return make_table(PALETTE_TABLE, {PALETTE}); }},
      {CONFIGURATION, make_configuration},
  };
}

// A document that stopped to ask something its machine had no answer
// for ends up here too, named by the file it was making.
outcome make_file(const file_step& step) {
  try {
    return step.make();
  } catch (const std::exception& e) {
    return cannot_write(step.path) + ": " + e.what();
  }
}

outcome make_files() {
  outcome result = make_folders();
  if (result.empty()) result = make_file({FONT, make_font});
  if (!result.empty()) return result;
  const worldmaps::world w = worldmaps::build_world();
  for (const file_step& step : file_steps(w)) {
    if (!missing(step.path)) continue;
    result = make_file(step);
    if (!result.empty()) return result;
  }
  return "";
}

// Writes the files of the world that folder (a host path) is missing,
// through the machine in use, whose screen and registers it uses.
outcome make_world(const std::string& folder) {
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  if (failed) return "cannot make the folder " + folder;
  dos::mount(folder);
  toolkit screens;  // the font import's notices are boxes (with no font: no text)
  try {
    return make_files();
  } catch (const std::exception& e) {
    return e.what();
  }
}

// The message of the last error box in what the documents said, or an
// empty string when they showed none.
std::string last_error(const std::string& said) {
  const std::string head = "\nError\n";
  const std::size_t at = said.rfind(head);
  if (at == std::string::npos) return "";
  const std::string message = said.substr(at + head.size());
  return message.substr(0, message.find('\n'));
}

}  // namespace mkworld
