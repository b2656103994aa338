// guidepics <folder>: the pictures of docs/guide.md. It makes the sample
// world in a folder of its own, runs the whole program on it on the
// scripted machine and takes a picture of each screen the guide shows,
// then runs the program once more in a folder that holds only the font,
// as a designer's first start in a new world folder does, and once on the
// sample world with conflicts a merge left in the island. Every picture
// is written into folder as <name>.png; the same program makes the same
// pictures every time.
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/main.h"
#include "gui/font.h"
#include "gui/toolkit.h"
#include "model/files/config.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "model/merge/conflicts.h"
#include "platform/dosfs.h"
#include "platform/headless.h"
#include "platform/hostfiles.h"
#include "platform/keys.h"
#include "platform/scripted.h"
#include "screen/mouse.h"
#include "tools/world.h"

namespace {

namespace fs = std::filesystem;
using pc::mouse_button;

// The program's font, for waiting until a text is on the screen.
class glyphs : public pc::scripted_machine::glyph_source {
 public:
  int height() const override { return textfont().getheight(); }
  int spacing() const override { return textfont().gethspacing(); }
  int width(unsigned char code) const override { return textfont().getwidth(static_cast<char>(code)); }
  bool ink(unsigned char code, int row, int column) const override {
    const fontblock* g = textfont().glyph(static_cast<char>(code));
    return g && g->bitmap && g->bitmap[row * g->charwidth + column] != 0;
  }
};

const glyphs font_glyphs;

// Where the buttons of the dialogs are on the screen.
constexpr int SETTINGS_TILESET_EDIT_X = 15 + 120 + 17, SETTINGS_TILESET_EDIT_Y = 5 + 40 + 10;
constexpr int SETTINGS_OK_X = 15 + 95 + 20, SETTINGS_OK_Y = 5 + 165 + 10;
constexpr int SETTINGS_CANCEL_X = 15 + 155 + 20, SETTINGS_CANCEL_Y = 5 + 165 + 10;
constexpr int TABLE_OK_X = 75 + 120 + 20, TABLE_OK_Y = 25 + 25 + 10;
constexpr int ATTRIBUTES_CANCEL_X = 60 + 100 + 10 + 20, ATTRIBUTES_CANCEL_Y = 25 + 120 + 10;
constexpr int SET_COLOR_CANCEL_X = 20 + 65 + 10 + 20, SET_COLOR_CANCEL_Y = 35 + 80 + 10;
constexpr int BROWSER_CANCEL_X = 30 + 130 + 10 + 20, BROWSER_CANCEL_Y = 5 + 160 + 10;
constexpr int CONFIG_FIELD_X = 45 + 10 + 120, CONFIG_FIELD_Y = 55 + 20 + 4;
constexpr int TABLE_ADD_X = 75 + 120 + 20, TABLE_ADD_Y = 25 + 85 + 10;
constexpr int BROWSER_NAME_X = 30 + 138 + 40, BROWSER_NAME_Y = 5 + 50 + 4;
constexpr int BROWSER_OK_X = 30 + 80 + 20, BROWSER_OK_Y = 5 + 160 + 10;
constexpr int BLOCK_COUNT_OK_X = 160, BLOCK_COUNT_OK_Y = 115;
constexpr int CONFIG_OK_X = 45 + 65 + 20, CONFIG_OK_Y = 55 + 45 + 10;
// A swatch of the pixel editor's palette box.
constexpr int SWATCH_X = 25, SWATCH_Y = 128;

void wait_for(pc::scripted_machine& m, const std::string& text) { m.wait_for_text(font_glyphs, text); }

// A picture once the screen has settled.
void picture(pc::scripted_machine& m, const std::string& name, int pointer_x, int pointer_y) {
  m.move(pointer_x, pointer_y).wait_polls(5).snapshot(name);
}

// The sample world: the map editor on the island and every screen the
// guide shows, then a quit with nothing to save.
void sample_world_script(pc::scripted_machine& m) {
  wait_for(m, "Mapweave Editor");
  picture(m, "about", 200, 140);
  m.key(keys::ENTER).wait_polls(5);

  // The village: the view scrolled there, the cursor on a cottage's
  // roof and grown to cover the cottage.
  for (int i = 0; i < 22; ++i) m.extended_key(keys::SCAN_CTRL_RIGHT);
  for (int i = 0; i < 20; ++i) m.extended_key(keys::SCAN_CTRL_DOWN);
  m.click(6 * 24 + 12, 6 * 20 + 10);
  for (int i = 0; i < 2; ++i) m.extended_key(keys::SCAN_RIGHT, pc::SHIFT_LEFT);
  for (int i = 0; i < 2; ++i) m.extended_key(keys::SCAN_DOWN, pc::SHIFT_LEFT);
  picture(m, "map-editor", 270, 100);

  // The attribute marks, and the keys box over them as the whole screen
  // shows it, headed by the title's line.
  m.key('T');
  picture(m, "attribute-marks", 270, 100);
  m.call([&m] { m.set_shows_title(false); });
  m.extended_key(keys::SCAN_F1);
  wait_for(m, "Map editor keys");
  picture(m, "keys", 300, 195);
  m.key('x').call([&m] { m.set_shows_title(true); });
  m.key('T').wait_polls(5);

  // The map settings, and the tile set table through its Edit.
  m.key('C');
  wait_for(m, "Mapweave Settings");
  picture(m, "map-settings", 300, 60);
  m.click(SETTINGS_TILESET_EDIT_X, SETTINGS_TILESET_EDIT_Y);
  wait_for(m, "Tileweave Serial Table");
  picture(m, "serial-table", 270, 150);
  m.click(TABLE_OK_X, TABLE_OK_Y);
  wait_for(m, "Mapweave Settings");
  m.click(SETTINGS_CANCEL_X, SETTINGS_CANCEL_Y).wait_polls(5);

  // The overview.
  m.key('M');
  picture(m, "overview", 300, 180);
  m.key('x').wait_polls(5);

  // The village tile set in the tile set editor, the cursor on a door,
  // and that door's attributes.
  m.extended_key(keys::SCAN_CTRL_KEYPAD_PLUS);
  m.key('B');
  wait_for(m, "Attr");
  m.extended_key(keys::SCAN_DOWN).extended_key(keys::SCAN_DOWN).extended_key(keys::SCAN_RIGHT);
  picture(m, "tileset-editor", 300, 160);
  m.key('T');
  wait_for(m, "Block Attributes");
  picture(m, "block-attributes", 290, 190);
  m.click(ATTRIBUTES_CANCEL_X, ATTRIBUTES_CANCEL_Y).wait_polls(5);
  m.key(keys::ESC);
  wait_for(m, "Mapweave");

  // The pixel editor on the cottage, with the grid, and Set Color.
  m.key('E');
  wait_for(m, "G");
  m.key('G');
  picture(m, "pixel-editor", 200, 100);
  m.click(SWATCH_X, SWATCH_Y).click(SWATCH_X, SWATCH_Y);
  wait_for(m, "Set Color");
  picture(m, "set-color", 200, 150);
  m.click(SET_COLOR_CANCEL_X, SET_COLOR_CANCEL_Y).wait_polls(5);
  m.key(keys::ESC);
  wait_for(m, "Mapweave");

  // The file browser of Load, which opens in the maps folder, where the
  // island is; Cancel reads nothing.
  m.key('L');
  wait_for(m, "Load Mapweave");
  picture(m, "file-browser", 290, 100);
  m.click(BROWSER_CANCEL_X, BROWSER_CANCEL_Y).wait_polls(5);

  // A save question, called off.
  m.key('S');
  wait_for(m, "Save ISLAND.MWV?");
  picture(m, "save-question", 160, 130);
  m.key('c').wait_polls(5);

  // Quitting: nothing was changed, so nothing is asked about after
  // "Exit to DOS".
  m.key(keys::ESC);
  wait_for(m, "Exit to DOS");
  picture(m, "exit", 160, 130);
  m.key('y');
}

// A stamp in the sample world, kept in a recovery copy when the program is
// stopped from outside, as a logout stops it.
void stopped_run_script(pc::scripted_machine& m) {
  wait_for(m, "Mapweave Editor");
  m.key(keys::ENTER).wait_polls(5);
  m.move(4 * 24 + 12, 4 * 20 + 10).press(pc::mouse_button::right).release(pc::mouse_button::right);
  m.wait_polls(5).stop_from_outside(SIGHUP).wait_polls(5);
}

// The next start: the question about the copy, answered No.
void recovery_question_script(pc::scripted_machine& m) {
  wait_for(m, "Recover unsaved changes?");
  picture(m, "recover", 160, 150);
  m.key('n');
  wait_for(m, "Mapweave Editor");
  m.key(keys::ENTER).wait_polls(5);
  m.key(keys::ESC);
  wait_for(m, "Exit to DOS");
  m.key('y');
}

// A folder with only the font: the questions and dialogs of a first
// start, answered as the guide tells a designer to (FIRST.MWV, FIRST.TWV
// and FIRST.HWV named, made and saved).
void first_run_script(pc::scripted_machine& m) {
  wait_for(m, "CONFIG.MED doesn't exist.  Create it?");
  picture(m, "first-run", 160, 150);
  m.key('y');
  wait_for(m, "Editor Configuration");
  m.click(CONFIG_FIELD_X, CONFIG_FIELD_Y).type("FIRST.MWV").key(keys::ENTER);
  picture(m, "configuration", 160, 150);
  m.click(CONFIG_OK_X, CONFIG_OK_Y);
  for (const char* table : {"MWV", "TWV", "HWV"}) {
    wait_for(m, std::string(table) + ".TBL doesn't exist.  Create it?");
    m.key('y');
    wait_for(m, "Serial Table");
    m.click(TABLE_ADD_X, TABLE_ADD_Y);
    wait_for(m, "Select");
    m.click(BROWSER_NAME_X, BROWSER_NAME_Y).type("FIRST").key(keys::ENTER);
    m.click(BROWSER_OK_X, BROWSER_OK_Y);
    wait_for(m, std::string("FIRST.") + table);
    if (std::string(table) == "HWV") picture(m, "first-table", 270, 150);
    m.click(TABLE_OK_X, TABLE_OK_Y);
  }
  // A new map opens in its settings.
  wait_for(m, "FIRST.MWV doesn't exist.  Create it?");
  m.key('y');
  wait_for(m, "Mapweave Settings");
  m.click(SETTINGS_OK_X, SETTINGS_OK_Y);
  wait_for(m, "FIRST.TWV doesn't exist.  Create it?");
  m.key('y');
  wait_for(m, "Tileweave Settings");
  m.click(BLOCK_COUNT_OK_X, BLOCK_COUNT_OK_Y);
  wait_for(m, "FIRST.HWV doesn't exist.  Create it?");
  m.key('y');
  wait_for(m, "Mapweave Editor");
  m.key(keys::ENTER).wait_polls(5);
  m.key(keys::ESC);
  wait_for(m, "Exit to DOS");
  m.key('y');
  for (const char* file : {"FIRST.MWV", "FIRST.TWV", "FIRST.HWV"}) {
    wait_for(m, std::string("Save ") + file + "?");
    m.key('y');
  }
}

// The island as a merge left it (conflicts_of_island): the view on the
// village, where the cells both sides changed are framed, and J takes
// the cursor to the first of them.
void conflicts_script(pc::scripted_machine& m) {
  wait_for(m, "Mapweave Editor");
  m.key(keys::ENTER).wait_polls(5);
  for (int i = 0; i < 22; ++i) m.extended_key(keys::SCAN_CTRL_RIGHT);
  for (int i = 0; i < 20; ++i) m.extended_key(keys::SCAN_CTRL_DOWN);
  m.key('J');
  picture(m, "conflict-marks", 270, 100);
  m.key(keys::ESC);
  wait_for(m, "Exit to DOS");
  m.key('y');
}

// A conflict file beside the island: five cells of the village where
// their side put the block of the cell below.
std::string conflicts_of_island(const fs::path& world) {
  pc::headless_machine quiet;
  pc::use_machine(&quiet);
  dos::mount(world.string());
  mapweave island;
  std::string error;
  if (island.load(mkworld::ISLAND).ok()) {
    const auto words = [&](int cell) {
      return "slot " + std::to_string(island.gettileweave_data(cell) + 1) + " block " +
             std::to_string(island.getblock_data(cell));
    };
    conflict_file file;
    file.file = "MAPS/ISLAND.MWV";
    file.kind = document_kind::map;
    for (const auto& at : {std::make_pair(25, 22), std::make_pair(26, 22), std::make_pair(28, 25),
                           std::make_pair(24, 27), std::make_pair(29, 27)}) {
      const int cell = at.second * island.getwidth() + at.first;
      const int below = cell + island.getwidth();
      merge_conflict c;
      c.unit = "cell " + std::to_string(at.first) + ", " + std::to_string(at.second);
      c.base = c.ours = words(cell);
      c.theirs = words(below);
      c.x = at.first;
      c.y = at.second;
      c.theirs_value = {island.gettileweave_data(below), island.getblock_data(below)};
      file.conflicts.push_back(c);
    }
    const std::string host = conflicts_path_of(dos::existing_host_path(mkworld::ISLAND));
    error = pc::replace_file(host, conflicts_text(file));
  } else {
    error = "the island cannot be read";
  }
  pc::use_machine(nullptr);
  return error;
}

// Runs the program in the world folder on the machine; what went wrong,
// or the empty string.
std::string run(pc::scripted_machine& m, const std::string& world) {
  dos::mount(world);
  try {
    if (mapweave_main() != 0) return "the program did not end well";
  } catch (const std::exception& e) {
    return e.what();
  }
  if (m.steps_left() != 0) return "the program ended before the script";
  return "";
}

// Runs the program until a stop from outside (SIGHUP) ends it, by that
// signal as far as a machine that keeps the process can.
std::string run_until_stopped(const std::string& world) {
  dos::mount(world);
  try {
    mapweave_main();
  } catch (const pc::program_exit& e) {
    return e.status == 128 + SIGHUP ? "" : "the stop did not end the program by its signal";
  } catch (const std::exception& e) {
    return e.what();
  }
  return "the program was not stopped";
}

fs::path fresh_folder() {
  std::random_device seed;
  fs::path p =
      fs::temp_directory_path() / ("mapweave-guidepics-" + std::to_string(seed()) + std::to_string(seed()));
  fs::create_directories(p);
  return p;
}

// The sample maps whole, as `mapweave render` draws them.
std::string render_sample_maps(const fs::path& world, const fs::path& out) {
  pc::headless_machine quiet;
  pc::use_machine(&quiet);
  std::string error;
  for (const char* name : {"ISLAND", "ISLET"}) {
    const fs::path map = world / "MAPS" / (std::string(name) + ".MWV");
    fs::path picture = out / (std::string("map-") + name + ".png");
    std::string lower = picture.filename().string();
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    picture.replace_filename(lower);
    const command_line line =
        parse_command_line({"-C", world.string(), "render", map.string(), picture.string()});
    if (run_command(line) != 0) {
      error = std::string("rendering ") + name;
      break;
    }
  }
  pc::use_machine(nullptr);
  return error;
}

// The islet's path led on eastwards and a rock set on the grass to the
// south, drawn as `mapweave diff --picture` draws the change: the islet
// before it on the left, after it on the right with the changed cells
// framed. It changes the sample world's islet, so it comes last.
std::string diff_sample_map(const fs::path& world, const fs::path& scratch, const fs::path& out) {
  const fs::path map = world / "MAPS" / "ISLET.MWV";
  const fs::path before = scratch / "ISLET-before.MWV";
  std::error_code failed;
  fs::copy_file(map, before, failed);
  std::ifstream in(map, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  if (failed || bytes.size() < 20) return "copying the islet";
  const std::size_t width = static_cast<unsigned char>(bytes[7]);
  const std::size_t blocks = 20 + static_cast<unsigned char>(bytes[6]);
  const std::size_t sets = blocks + width * static_cast<unsigned char>(bytes[8]);
  auto copy_cell = [&](std::size_t from_x, std::size_t from_y, std::size_t to_x, std::size_t to_y) {
    bytes[blocks + to_y * width + to_x] = bytes[blocks + from_y * width + from_x];
    bytes[sets + to_y * width + to_x] = bytes[sets + from_y * width + from_x];
  };
  for (std::size_t x = 19; x <= 22; ++x) copy_cell(10, 15, x, 15);
  copy_cell(19, 13, 9, 20);
  std::ofstream(map, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  pc::headless_machine quiet;
  pc::use_machine(&quiet);
  const command_line line =
      parse_command_line({"-C", world.string(), "diff", "--picture", (out / "diff-islet.png").string(),
                          before.string(), map.string()});
  const int status = run_command(line);
  pc::use_machine(nullptr);
  return status == 1 ? "" : "the islet's diff";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: guidepics <folder>\n");
    return EXIT_FAILURE;
  }
  const fs::path out = fs::absolute(argv[1]);
  std::error_code failed;
  fs::create_directories(out, failed);
  const fs::path scratch = fresh_folder();
  const fs::path sample = scratch / "sample";
  const fs::path empty = scratch / "empty";
  std::string error;
  {
    pc::scripted_machine quiet;
    quiet.type("    ");
    pc::use_machine(&quiet);
    error = mkworld::make_world(sample.string());
    pc::use_machine(nullptr);
    if (!error.empty()) error = "the sample world: " + error;
  }
  if (error.empty()) {
    pc::scripted_machine m;
    m.set_output_folder(out.string());
    m.set_name("guidepics-sample-world");
    m.set_settling_polls(4);
    pc::use_machine(&m);
    sample_world_script(m);
    error = run(m, sample.string());
    pc::use_machine(nullptr);
    if (!error.empty()) error = "the sample world: " + error;
  }
  // The recovery question, after a run stopped from outside.
  for (int pass = 0; pass < 2 && error.empty(); ++pass) {
    pc::scripted_machine m;
    m.set_output_folder(out.string());
    m.set_name(pass == 0 ? "guidepics-stopped" : "guidepics-recovery");
    m.set_settling_polls(4);
    m.set_state_folder((scratch / "state").string());
    pc::use_machine(&m);
    if (pass == 0) {
      stopped_run_script(m);
      error = run_until_stopped(sample.string());
    } else {
      recovery_question_script(m);
      error = run(m, sample.string());
    }
    pc::use_machine(nullptr);
    if (!error.empty()) error = "the recovery question: " + error;
  }
  if (error.empty()) {
    fs::create_directories(empty);
    fs::copy_file(sample / mkworld::FONT, empty / mkworld::FONT);
    pc::scripted_machine m;
    m.set_output_folder(out.string());
    m.set_name("guidepics-first-run");
    m.set_settling_polls(4);
    pc::use_machine(&m);
    first_run_script(m);
    error = run(m, empty.string());
    pc::use_machine(nullptr);
    if (!error.empty()) error = "the first run: " + error;
  }
  if (error.empty()) error = conflicts_of_island(sample);
  if (error.empty()) {
    pc::scripted_machine m;
    m.set_output_folder(out.string());
    m.set_name("guidepics-conflicts");
    m.set_settling_polls(4);
    pc::use_machine(&m);
    conflicts_script(m);
    error = run(m, sample.string());
    pc::use_machine(nullptr);
    if (!error.empty()) error = "the conflicts: " + error;
  }
  if (error.empty()) error = render_sample_maps(sample, out);
  if (error.empty()) error = diff_sample_map(sample, scratch, out);
  fs::remove_all(scratch, failed);
  if (!error.empty()) {
    std::fprintf(stderr, "guidepics: %s\n", error.c_str());
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
