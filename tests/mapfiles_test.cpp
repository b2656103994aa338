// The map editor's file commands driven as a user drives them, with the
// bytes of every file checked afterwards: New, Load, Save and Quit with
// tile sets and palettes that hold unsaved edits, with questions answered
// Cancel and with saves the disk refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editors/map/mapflow.h"
#include "editors/map/mwvedit.h"
#include "gui/toolkit.h"
#include "model/files/history.h"
#include "model/files/serial.h"
#include "model/map/mwvundo.h"
#include "platform/keys.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"

namespace {

using testing_support::font_glyphs;
using testing_support::machine_test;
using testing_support::read_bytes;
using testing_support::world_folder;
using testing_support::write_bytes;
using bytes = std::vector<unsigned char>;
using cmd = mapweave_command;

constexpr int SETTINGS_OK_X = 15 + 115, SETTINGS_CANCEL_X = 15 + 175, SETTINGS_OK_Y = 5 + 175;
constexpr int BROWSER_NAME_X = 200, BROWSER_NAME_Y = 60;
constexpr int BROWSER_OK_X = 130, BROWSER_CANCEL_X = 190, BROWSER_BUTTON_Y = 175;
constexpr int ERROR_OK_X = 160, ERROR_OK_Y = 120;
constexpr int FIRST_COLOR = 64, COLORS = 4;
constexpr unsigned char EDITED = 99;

// A tile set of `blocks` blocks whose pixels are all `colour`.
bytes tileweavefile(int blocks, unsigned char colour) {
  bytes out = {'T', 'F', 'F', 1, static_cast<unsigned char>(blocks)};
  for (int b = 0; b < blocks; ++b) {
    out.resize(out.size() + 15, 0);
    out.resize(out.size() + 480, colour);
  }
  return out;
}

bytes palettefile(int seed) {
  bytes out = {'P', 'F', 'F', 1, FIRST_COLOR, 0, COLORS, 0};
  for (int i = 0; i < 3 * COLORS; ++i) out.push_back(static_cast<unsigned char>((seed + 7 * i) % 64));
  return out;
}

// A 16 x 16 map naming tile set `set` and palette `palette`.
bytes mapfile(int set, int palette) {
  bytes out = {'M', 'F', 'F', 1, static_cast<unsigned char>(palette), 0, 1, 16, 16};
  out.resize(20, 0);
  out.push_back(static_cast<unsigned char>(set));
  out.resize(out.size() + 2 * 256, 0);
  return out;
}

void filltable(serial_table& table, std::initializer_list<const char*> names) {
  int i = 0;
  for (const char* name : names) {
    filepath p;
    p.setpath(name);
    table.setentry(i++, p);
  }
  table.setnum_of_entries(i);
}

// A world of two tile sets A and B, two palettes P0 and P1 and two maps:
// MAP.MWV on B and P1 (open in the editor), OTHER.MWV on A and P0.
class map_files_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    machine.set_settling_polls(4);
    testing_support::make_system_font(textfont());
    initvga();
    filltable(session.tables.sets, {"A.TWV", "B.TWV"});
    filltable(session.tables.palettes, {"P0.HWV", "P1.HWV"});
    session.tables.sets.setdefault_filename("TWV.TBL");
    session.tables.palettes.setdefault_filename("HWV.TBL");
    write_bytes(world / "A.TWV", tileweavefile(1, 1));
    write_bytes(world / "B.TWV", tileweavefile(10, 2));
    write_bytes(world / "P0.HWV", palettefile(0));
    write_bytes(world / "P1.HWV", palettefile(30));
    write_bytes(world / "MAP.MWV", mapfile(1, 1));
    write_bytes(world / "OTHER.MWV", mapfile(0, 0));
    ASSERT_EQ(mapweaveflow(session, map).quickload("MAP.MWV"), 0);
    ASSERT_EQ(load_hueweave(session, map), 0);
    ASSERT_EQ(load_tileweaves(session, map), 0);
    editor.setmwvdata(&map);
    showmouse();
    before = files();
  }
  // An unsaved edit in the tile set and one in the palette (on the
  // screen), with the map changed as well: every document has something
  // to lose.
  void edit() {
    map.tilesets[0].getblocks()[0].bitmap[0] = EDITED;
    map.palette.setcolor(FIRST_COLOR, rgbcolor{EDITED % 64, 0, 0});
    changeall();
  }
  void changeall() {
    map.markchanged();
    for (tileweave& set : map.tilesets) set.markchanged();
    map.palette.markchanged();
  }
  bool tileset_edited() const {
    return map.tilesets[0].getnumofblocks() == 10 && map.tilesets[0].getblocks()[0].bitmap[0] == EDITED;
  }
  bool palette_edited() const { return machine.registers()[3 * FIRST_COLOR] == EDITED % 64; }
  std::vector<bytes> files() const {
    std::vector<bytes> all;
    for (const char* name : {"A.TWV", "B.TWV", "P0.HWV", "P1.HWV", "MAP.MWV", "OTHER.MWV"})
      all.push_back(read_bytes(world / name));
    return all;
  }
  // Answers a question once it shows, noting that it did.
  void answer(const std::string& question, char key, std::vector<std::string>& asked) {
    machine.wait_for_text(glyphs, question).call([this, question, &asked] {
      if (machine.find_text(glyphs, question)) asked.push_back(question);
    });
    machine.key(key);
  }
  void close_error(const std::string& message, std::vector<std::string>& seen) {
    machine.wait_for_text(glyphs, message).call([this, message, &seen] {
      if (machine.find_text(glyphs, message)) seen.push_back(message);
    });
    machine.click(ERROR_OK_X, ERROR_OK_Y);
  }
  // Dialogs that are answered by a click once they are up.
  void in_browser() { machine.wait_for_text(glyphs, "Directory: "); }
  void in_settings() { machine.wait_for_text(glyphs, "Mapweave Settings"); }
  void pick_in_browser(const std::string& name) {
    in_browser();
    machine.click(BROWSER_NAME_X, BROWSER_NAME_Y).type(name).key(keys::ENTER);
    // The browser takes the Enter in its name field before OK.
    machine.wait_polls(5).click(BROWSER_OK_X, BROWSER_BUTTON_Y);
  }
  // New up to its settings dialog, which Ok closes: No to saving the map.
  void new_map(std::vector<std::string>& asked) {
    press('n');
    answer("Save MAP.MWV?", 'n', asked);
    in_settings();
    machine.click(SETTINGS_OK_X, SETTINGS_OK_Y);
  }
  // Load of NEW.MWV, which is not there, up to the settings of the map the
  // create question makes: No to saving the map, Yes to creating.
  void load_a_new_map(std::vector<std::string>& asked) {
    press('l');
    pick_in_browser("NEW.MWV");
    answer("Save MAP.MWV?", 'n', asked);
    answer("NEW.MWV doesn't exist.  Create it?", 'y', asked);
    in_settings();
  }
  // Answers Yes to the question of Quit.
  void confirm_quit() { machine.wait_for_text(glyphs, "Exit to DOS").key('y'); }
  // The command key comes first in the script, the answers after it; go()
  // then carries the command out.
  void press(int key) { machine.key(key); }
  cmd go() {
    hidemouse();
    const cmd done = editor.runcommand(editor.parse_keyboard());
    showmouse();
    return done;
  }

  world_folder world;
  font_glyphs glyphs;
  mapweave map;
  mapweave_editor editor{session};
  std::vector<bytes> before;
};

// New names tile set 0 and palette 0 again: the sets of the old map are
// offered under their own names and A and P0 are read, so Yes to "Save
// A.TWV?" and "Save P0.HWV?" writes A's blocks and P0's colours.
TEST_F(map_files_test, new_then_save_writes_each_file_only_with_its_own_contents) {
  edit();
  std::vector<std::string> asked;
  new_map(asked);
  answer("Save B.TWV?", 'n', asked);
  answer("Save P1.HWV?", 'n', asked);
  EXPECT_EQ(go(), cmd::new_mapweave);
  EXPECT_EQ(map.tilesets[0].getnumofblocks(), 1) << "A.TWV was read";
  EXPECT_EQ(machine.registers()[3 * FIRST_COLOR], palettefile(0)[8]) << "P0.HWV is up";

  // The new map has no file: Save asks for one instead of writing the blank
  // map over MAP.MWV.
  press('s');
  pick_in_browser("FRESH.MWV");
  answer("Save A.TWV?", 'y', asked);
  answer("Save P0.HWV?", 'y', asked);
  EXPECT_EQ(go(), cmd::save_mapweave);
  EXPECT_EQ(asked, (std::vector<std::string>{"Save MAP.MWV?", "Save B.TWV?", "Save P1.HWV?", "Save A.TWV?",
                                             "Save P0.HWV?"}));
  EXPECT_EQ(files(), before) << "MAP kept; A and P0 were written with what they hold; B and P1 kept";
  mapweave fresh;
  ASSERT_TRUE(fresh.load("FRESH.MWV").ok()) << "the new map went to the file the browser named";
  EXPECT_EQ(fresh.getwidth(), DEFAULT_MAPWEAVE_WIDTH);
  EXPECT_EQ(machine.steps_left(), 0u);
}

// Save As at a tile set's or the palette's question writes a copy: the
// map goes on naming B and P1 through the tables, so they stay the files
// their documents are saved as, with their changes still to save there.
TEST_F(map_files_test, save_as_at_a_tile_set_or_palette_question_writes_a_copy) {
  edit();
  std::vector<std::string> asked;
  press('s');
  answer("Save MAP.MWV?", 'n', asked);
  answer("Save B.TWV?", 'a', asked);
  pick_in_browser("COPY.TWV");
  answer("Save P1.HWV?", 'a', asked);
  pick_in_browser("COPY.HWV");
  EXPECT_EQ(go(), cmd::save_mapweave);
  EXPECT_EQ(files(), before) << "no file of the world was written";
  tileweave copy;
  ASSERT_TRUE(copy.load("COPY.TWV").ok());
  EXPECT_EQ(copy.getnumofblocks(), map.tilesets[0].getnumofblocks());
  EXPECT_EQ(copy.getblocks()[0].bitmap[0], EDITED);
  EXPECT_TRUE(std::filesystem::exists(world / "COPY.HWV"));
  for (io_file* document : {static_cast<io_file*>(&map.tilesets[0]), static_cast<io_file*>(&map.palette)}) {
    EXPECT_TRUE(document->getchanged()) << document->shownname("");
    EXPECT_TRUE(document->getholdsfile()) << document->shownname("");
  }
  EXPECT_EQ(map.tilesets[0].shownname(""), "B.TWV");
  EXPECT_EQ(map.palette.shownname(""), "P1.HWV");
  EXPECT_EQ(machine.steps_left(), 0u);
}

// A map of no file that was edited is asked about before it goes, so No
// can let it go and Cancel keeps it; the browser comes only after Yes.
TEST_F(map_files_test, an_edited_map_of_no_file_is_asked_about_before_it_goes) {
  edit();
  std::vector<std::string> asked;
  new_map(asked);
  answer("Save B.TWV?", 'n', asked);
  answer("Save P1.HWV?", 'n', asked);
  go();
  map.markchanged();
  const long edited = map.getversion();

  press('n');
  answer("Save the new Mapweave?", 'c', asked);
  go();
  EXPECT_EQ(map.getversion(), edited) << "Cancel keeps the edited map";

  press('n');
  answer("Save the new Mapweave?", 'n', asked);
  in_settings();
  machine.click(SETTINGS_OK_X, SETTINGS_OK_Y);
  go();
  EXPECT_NE(map.getversion(), edited) << "No lets it go";
  EXPECT_FALSE(map.getchanged());
  EXPECT_EQ(asked, (std::vector<std::string>{"Save MAP.MWV?", "Save B.TWV?", "Save P1.HWV?",
                                             "Save the new Mapweave?", "Save the new Mapweave?"}));
  EXPECT_EQ(files(), before) << "nothing was written";
  EXPECT_EQ(machine.steps_left(), 0u);
}

// A tile set the tile set editor's New made belongs to no file: the map's
// Save asks where to write it (never over B.TWV, which the map still
// names), and the questions of a New or of Quit ask about it as about a
// new map, No letting it go.
TEST_F(map_files_test, a_tile_set_of_no_file_is_saved_only_under_a_name_chosen_for_it) {
  const auto make_new_set = [this] {
    ASSERT_EQ(map.tilesets[0].resizeblocks(3), NO_ERROR);
    map.tilesets[0].tooknewcontents();
  };
  make_new_set();
  std::vector<std::string> asked;
  press('s');
  answer("Save MAP.MWV?", 'n', asked);
  pick_in_browser("FRESH.TWV");
  answer("Save P1.HWV?", 'n', asked);
  EXPECT_EQ(go(), cmd::save_mapweave);
  EXPECT_EQ(files(), before) << "B.TWV was not written";
  tileweave fresh;
  ASSERT_TRUE(fresh.load("FRESH.TWV").ok());
  EXPECT_EQ(fresh.getnumofblocks(), 3);

  make_new_set();
  press('n');
  in_settings();
  machine.click(SETTINGS_OK_X, SETTINGS_OK_Y);
  answer("Save the new Tileweave?", 'n', asked);
  EXPECT_EQ(go(), cmd::new_mapweave);
  EXPECT_EQ(map.tilesets[0].getnumofblocks(), 1) << "No let the new set go; A.TWV was read";
  EXPECT_EQ(asked, (std::vector<std::string>{"Save MAP.MWV?", "Save P1.HWV?", "Save the new Tileweave?"}));
  EXPECT_EQ(files(), before);
  EXPECT_EQ(machine.steps_left(), 0u);
}

// Cancel at the questions about the old map's tile set calls New off:
// the map, its tile set and its palette stay as they were in memory, the
// cursor and the view where they were.
TEST_F(map_files_test, cancel_at_an_old_tile_set_question_calls_new_off) {
  edit();
  for (int i = 0; i < 14; ++i) editor.runcommand(cmd::cursor_right);
  for (int i = 0; i < 12; ++i) editor.runcommand(cmd::cursor_down);
  const int xcorner = editor.getxcorner(), ycorner = editor.getycorner();
  ASSERT_GT(xcorner, 0);
  std::vector<std::string> asked;
  new_map(asked);
  answer("Save B.TWV?", 'c', asked);
  go();
  EXPECT_EQ(std::make_pair(editor.getxpos(), editor.getypos()), std::make_pair(14, 12)) << "the cursor stays";
  EXPECT_EQ(std::make_pair(editor.getxcorner(), editor.getycorner()), std::make_pair(xcorner, ycorner))
      << "and so does the view";
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(map.tileweave_serial_num[0], 1);
  EXPECT_EQ(map.header.palette_serial_num, 1);
  EXPECT_TRUE(tileset_edited());
  EXPECT_TRUE(palette_edited());
  EXPECT_EQ(files(), before);
  EXPECT_EQ(machine.steps_left(), 0u);
}

// When no other map comes in, nothing is read again: the edits stay.
TEST_F(map_files_test, a_load_called_off_at_the_maps_question_or_by_its_failed_save_keeps_every_edit) {
  struct case_ {
    const char* name;
    char answer;
    long limit;  // bytes a file may have while the load runs; 0 for no limit
  } cases[] = {{"Cancel", 'c', 0}, {"a save the disk refuses", 'y', 100}};
  for (const case_& c : cases) {
    edit();
    std::vector<std::string> asked, errors;
    press('l');
    pick_in_browser("OTHER.MWV");
    answer("Save MAP.MWV?", c.answer, asked);
    if (c.limit) close_error("Error writing to file", errors);
    {
      const std::unique_ptr<testing_support::file_size_limit> limit(
          c.limit ? new testing_support::file_size_limit(c.limit) : nullptr);
      go();
    }
    EXPECT_EQ(asked.size(), 1u) << c.name;
    EXPECT_EQ(errors.size(), c.limit ? 1u : 0u) << c.name;
    EXPECT_EQ(map.tileweave_serial_num[0], 1) << c.name;
    EXPECT_TRUE(tileset_edited()) << c.name;
    EXPECT_TRUE(palette_edited()) << c.name;
    char path[MAX_PATH_LENGTH];
    EXPECT_STREQ(map.getdefault_path().getpath(path), "MAP.MWV") << c.name;
    EXPECT_EQ(files(), before) << c.name;
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
  }
}

// The map is saved at its question, then the file chosen is no map: Yes
// wrote the map's own file, so it counts as saved; Save As wrote another,
// and the map gets its old name back, which that save did not write.
TEST_F(map_files_test, a_load_that_fails_after_the_map_was_saved_keeps_what_the_save_did) {
  write_bytes(world / "BAD.MWV", bytes(100, 'x'));
  const struct case_ {
    const char* name;
    char answer;
    const char* saved_as;
    bool changed;
  } cases[] = {{"Yes", 'y', nullptr, false}, {"Save As", 'a', "SAVED.MWV", true}};
  for (const case_& c : cases) {
    edit();
    std::vector<std::string> asked, errors;
    press('l');
    pick_in_browser("BAD.MWV");
    answer("Save MAP.MWV?", c.answer, asked);
    if (c.saved_as) pick_in_browser(c.saved_as);
    close_error("Invalid Mapweave File", errors);
    go();
    EXPECT_EQ(errors.size(), 1u) << c.name;
    char path[MAX_PATH_LENGTH];
    EXPECT_STREQ(map.getdefault_path().getpath(path), "MAP.MWV") << c.name;
    EXPECT_EQ(map.getchanged(), c.changed) << c.name;
    if (c.saved_as) {
      EXPECT_TRUE(std::filesystem::exists(world / c.saved_as)) << c.name;
    }
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
  }
}

// Loading another map offers the tile set and palette it does not name;
// Cancel there puts the old map back whole.
TEST_F(map_files_test, cancel_at_the_old_tile_sets_question_after_a_load_puts_the_old_map_back) {
  edit();
  map.getblock_data()[5] = 7;
  std::vector<std::string> asked;
  press('l');
  pick_in_browser("OTHER.MWV");
  answer("Save MAP.MWV?", 'n', asked);
  answer("Save B.TWV?", 'c', asked);
  go();
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(map.tileweave_serial_num[0], 1);
  EXPECT_EQ(map.getblock_data(5), 7) << "the old map's cells are back";
  char path[MAX_PATH_LENGTH];
  EXPECT_STREQ(map.getdefault_path().getpath(path), "MAP.MWV");
  EXPECT_TRUE(tileset_edited());
  EXPECT_TRUE(palette_edited());

  // Answered, the load goes through and the new map's sets are read.
  press('l');
  pick_in_browser("OTHER.MWV");
  answer("Save MAP.MWV?", 'n', asked);
  answer("Save B.TWV?", 'n', asked);
  answer("Save P1.HWV?", 'n', asked);
  go();
  EXPECT_EQ(map.tileweave_serial_num[0], 0);
  EXPECT_EQ(map.tilesets[0].getnumofblocks(), 1);
  EXPECT_EQ(machine.registers()[3 * FIRST_COLOR], palettefile(0)[8]);
  EXPECT_EQ(files(), before);
  EXPECT_EQ(machine.steps_left(), 0u);
}

// A map whose last load failed holds no file, and a Cancel after the
// next load puts it back so: its own name and still no file, so that its
// cells are never taken for what is on the disk under that name.
TEST_F(map_files_test, cancel_after_a_load_puts_back_a_map_that_holds_no_file_holding_none) {
  std::vector<std::string> asked;
  answer("GONE.MWV doesn't exist.  Create it?", 'n', asked);
  ASSERT_EQ(mapweaveflow(session, map).quickload("GONE.MWV"), -1);
  ASSERT_FALSE(map.getholdsfile());
  changeall();
  press('l');
  pick_in_browser("OTHER.MWV");
  answer("Save GONE.MWV?", 'n', asked);
  answer("Save B.TWV?", 'c', asked);
  go();
  EXPECT_EQ(asked, (std::vector<std::string>{"GONE.MWV doesn't exist.  Create it?", "Save GONE.MWV?",
                                             "Save B.TWV?"}));
  EXPECT_EQ(map.tileweave_serial_num[0], 1) << "the old map is back";
  char path[MAX_PATH_LENGTH];
  EXPECT_STREQ(map.getdefault_path().getpath(path), "GONE.MWV");
  EXPECT_FALSE(map.getholdsfile());
  EXPECT_EQ(files(), before);
  EXPECT_EQ(machine.steps_left(), 0u);
}

// The palette's question calls a Load off as the tile set's does, and a
// save that fails at either is a Cancel too: the old map comes back whole.
// P1 (20 bytes) cannot be written under 10 bytes, B (4955) under 1000.
TEST_F(map_files_test, a_load_is_called_off_at_the_palettes_question_or_by_a_failed_save_of_an_old_part) {
  struct case_ {
    const char* name;
    char set, palette;  // the answers; 0 for a question that must not come
    long limit;
    std::vector<std::string> errors;
  } cases[] = {
      {"Cancel at the palette", 'n', 'c', 0, {}},
      {"the tile set's save fails", 'y', 0, 1000, {"Error writing to file"}},
      {"the palette's save fails", 'n', 'y', 10, {"Error writing palette file"}},
  };
  for (const case_& c : cases) {
    edit();
    std::vector<std::string> asked, errors;
    press('l');
    pick_in_browser("OTHER.MWV");
    answer("Save MAP.MWV?", 'n', asked);
    answer("Save B.TWV?", c.set, asked);
    if (c.palette) answer("Save P1.HWV?", c.palette, asked);
    for (const std::string& e : c.errors) close_error(e, errors);
    {
      const std::unique_ptr<testing_support::file_size_limit> limit(
          c.limit ? new testing_support::file_size_limit(c.limit) : nullptr);
      go();
    }
    EXPECT_EQ(asked.size(), c.palette ? 3u : 2u) << c.name;
    EXPECT_EQ(errors, c.errors) << c.name;
    EXPECT_EQ(map.tileweave_serial_num[0], 1) << c.name;
    char path[MAX_PATH_LENGTH];
    EXPECT_STREQ(map.getdefault_path().getpath(path), "MAP.MWV") << c.name;
    EXPECT_TRUE(tileset_edited()) << c.name;
    EXPECT_TRUE(palette_edited()) << c.name;
    EXPECT_EQ(files(), before) << c.name;
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
  }
}

// A Load of a name that is not there makes a new map at the create
// question. Its settings cancelled, no map came in: the old one keeps its
// name, so a Save cannot write it as the new file. Taken, the new map has
// the new name and its own tile set and palette.
TEST_F(map_files_test, a_load_that_creates_a_map_names_it_only_when_the_new_map_is_made) {
  edit();
  std::vector<std::string> asked;
  load_a_new_map(asked);
  machine.click(SETTINGS_CANCEL_X, SETTINGS_OK_Y);
  go();
  EXPECT_EQ(asked.size(), 2u);
  char path[MAX_PATH_LENGTH];
  EXPECT_STREQ(map.getdefault_path().getpath(path), "MAP.MWV");
  EXPECT_EQ(map.tileweave_serial_num[0], 1);
  EXPECT_TRUE(tileset_edited());
  EXPECT_TRUE(palette_edited());

  load_a_new_map(asked);
  machine.click(SETTINGS_OK_X, SETTINGS_OK_Y);
  answer("Save B.TWV?", 'n', asked);
  answer("Save P1.HWV?", 'n', asked);
  go();
  EXPECT_EQ(asked.size(), 6u);
  EXPECT_STREQ(map.getdefault_path().getpath(path), "C:\\NEW.MWV") << "the name the browser gave";
  EXPECT_EQ(map.getwidth(), DEFAULT_MAPWEAVE_WIDTH);
  EXPECT_EQ(map.tilesets[0].getnumofblocks(), 1) << "A.TWV was read";
  EXPECT_EQ(machine.registers()[3 * FIRST_COLOR], palettefile(0)[8]) << "P0.HWV is up";
  EXPECT_EQ(files(), before);
  EXPECT_FALSE(std::filesystem::exists(world / "NEW.MWV")) << "made in memory, not saved";
  EXPECT_EQ(machine.steps_left(), 0u);
}

// Load opens beside the map's own file; Save As, and Load for a map
// without a name, open where they always opened, in the current directory.
TEST_F(map_files_test, only_load_opens_its_browser_in_the_folder_of_the_map) {
  std::filesystem::create_directories(world / "MAPS");
  write_bytes(world / "MAPS/TOWN.MWV", mapfile(1, 1));
  ASSERT_EQ(mapweaveflow(session, map).quickload("MAPS\\TOWN.MWV"), 0);
  const struct {
    const char* how;
    bool named;
    char command;  // L, or S answered with Save As
    bool in_maps;
    const char* listed;  // the map file the browser shows
    const char* elsewhere;
  } cases[] = {{"load", true, 'l', true, "TOWN.MWV", "OTHER.MWV"},
               {"save as", true, 's', false, "OTHER.MWV", "TOWN.MWV"},
               {"load without a name", false, 'l', false, "OTHER.MWV", "TOWN.MWV"}};
  for (const auto& c : cases) {
    if (!c.named) map.forgetfile();
    bool in_maps = false, listed = false, elsewhere = false;
    std::vector<std::string> asked;
    press(c.command);
    if (c.command == 's') answer("Save TOWN.MWV?", 'a', asked);
    in_browser();
    machine.call([&] {
      in_maps = machine.find_text(glyphs, "Directory: C:\\MAPS\\").has_value();
      listed = machine.find_text(glyphs, c.listed).has_value();
      elsewhere = machine.find_text(glyphs, c.elsewhere).has_value();
    });
    machine.click(BROWSER_CANCEL_X, BROWSER_BUTTON_Y);
    go();
    EXPECT_EQ(in_maps, c.in_maps) << c.how;
    EXPECT_TRUE(listed) << c.how;
    EXPECT_FALSE(elsewhere) << c.how;
    EXPECT_EQ(machine.steps_left(), 0u) << c.how;
  }
}

// A tile set or palette whose file could not be read holds nothing of
// that file: Save does not offer it, so the file is not written over with
// what happened to be in memory, and settling again does not read it again.
TEST_F(map_files_test, parts_whose_files_could_not_be_read_are_neither_offered_nor_read_again) {
  bytes set = tileweavefile(1, 1), colours = palettefile(0);
  set[0] = colours[0] = 'X';
  write_bytes(world / "A.TWV", set);
  write_bytes(world / "P0.HWV", colours);
  before = files();
  changeall();
  std::vector<std::string> asked, errors;
  press('l');
  pick_in_browser("OTHER.MWV");
  answer("Save MAP.MWV?", 'n', asked);
  answer("Save B.TWV?", 'n', asked);
  answer("Save P1.HWV?", 'n', asked);
  for (const char* e : {"Not a valid Tileweave File", "Error loading tileweave", "Invalid palette file",
                        "Error loading hueweave"})
    close_error(e, errors);
  go();
  EXPECT_EQ(errors.size(), 4u);
  EXPECT_EQ(map.tileweave_serial_num[0], 0);

  press('s');
  answer("Save OTHER.MWV?", 'n', asked);
  go();
  EXPECT_EQ(asked,
            (std::vector<std::string>{"Save MAP.MWV?", "Save B.TWV?", "Save P1.HWV?", "Save OTHER.MWV?"}));
  EXPECT_EQ(settle_tileweaves(session, map), -1);
  EXPECT_EQ(settle_hueweave(session, map), -1);
  EXPECT_EQ(files(), before);
  EXPECT_EQ(machine.steps_left(), 0u);
}

// The palette's question is the last of Quit; a save there that fails
// keeps the editor running too.
TEST_F(map_files_test, quit_stops_at_a_palette_save_that_fails) {
  edit();
  std::vector<std::string> asked, errors;
  press(keys::ESC);
  confirm_quit();
  answer("Save MAP.MWV?", 'n', asked);
  answer("Save B.TWV?", 'n', asked);
  answer("Save P1.HWV?", 'y', asked);
  close_error("Error writing palette file", errors);
  close_error("Error saving hueweave", errors);
  cmd done;
  {
    const testing_support::file_size_limit limit(10);
    done = go();
  }
  EXPECT_EQ(done, cmd::nothing);
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_TRUE(palette_edited());
  EXPECT_EQ(files(), before);
  EXPECT_EQ(machine.steps_left(), 0u);
}

// A save that fails counts as Cancel: the editor stays, with its edits,
// and the files on the disk are as they were. The map (533 bytes) fits
// under 1000 bytes, the tile set (4955) does not; under 100 neither does.
TEST_F(map_files_test, quit_new_and_save_stop_at_a_save_that_fails) {
  struct case_ {
    int key;
    long limit;
    cmd done;
    std::vector<std::string> errors;
  } cases[] = {
      {keys::ESC, 1000, cmd::nothing, {"Error writing to file", "Error saving tileweave"}},
      {'s', 1000, cmd::save_mapweave, {"Error writing to file", "Error saving tileweave"}},
      {'n', 100, cmd::new_mapweave, {"Error writing to file"}},
  };
  for (const case_& c : cases) {
    edit();
    std::vector<std::string> asked, errors;
    press(c.key);
    if (c.key == keys::ESC) confirm_quit();
    answer("Save MAP.MWV?", 'y', asked);
    if (c.limit > 500) answer("Save B.TWV?", 'y', asked);
    for (const std::string& e : c.errors) close_error(e, errors);
    cmd done;
    {
      const testing_support::file_size_limit limit(c.limit);
      done = go();
    }
    EXPECT_EQ(done, c.done) << c.key;
    EXPECT_EQ(errors, c.errors) << c.key;
    EXPECT_EQ(map.tileweave_serial_num[0], 1) << c.key;
    EXPECT_TRUE(tileset_edited()) << c.key;
    EXPECT_TRUE(palette_edited()) << c.key;
    EXPECT_EQ(files(), before) << c.key << ": the palette was not asked about, the tile set kept";
    EXPECT_EQ(machine.steps_left(), 0u) << c.key;
  }
}

// Save As whose browser is cancelled is a Cancel: the map keeps its name
// and the questions end.
TEST_F(map_files_test, save_as_cancelled_keeps_the_name_and_ends_the_questions) {
  std::vector<std::string> asked;
  press('s');
  answer("Save MAP.MWV?", 'a', asked);
  in_browser();
  machine.click(BROWSER_CANCEL_X, BROWSER_BUTTON_Y);
  go();
  char path[MAX_PATH_LENGTH];
  EXPECT_STREQ(map.getdefault_path().getpath(path), "MAP.MWV");
  EXPECT_EQ(editor.getlastchoice(), CANCEL);
  EXPECT_EQ(files(), before);
  EXPECT_EQ(machine.steps_left(), 0u);
}

// Save As under a name MWV.TBL lacks offers to add it at the table's end,
// which Yes writes; a name the table has, in whatever form, is not asked
// about, and No leaves the table as it was.
TEST_F(map_files_test, save_as_under_a_name_the_maps_table_lacks_offers_to_add_it) {
  const struct {
    const char* name;
    char answer;  // to the offer; 0: none is made
    std::vector<std::string> entries;
  } cases[] = {
      {"NEWMAP.MWV", 'y', {"MAP.MWV", "OTHER.MWV", "NEWMAP.MWV"}},
      {"SPARE.MWV", 'n', {"MAP.MWV", "OTHER.MWV"}},
      {"other.mwv", 0, {"MAP.MWV", "OTHER.MWV"}},
  };
  for (const auto& c : cases) {
    serial_table& maps = session.tables.maps;
    filltable(maps, {"MAP.MWV", "OTHER.MWV"});
    maps.setdefault_filename("MWV.TBL");
    ASSERT_EQ(docflow(maps).quicksave(), 0);
    const bytes table_before = read_bytes(world / "MWV.TBL");
    ASSERT_EQ(mapweaveflow(session, map).quickload("MAP.MWV"), 0);
    std::vector<std::string> asked;
    press('s');
    answer("Save MAP.MWV?", 'a', asked);
    pick_in_browser(c.name);
    if (c.answer) answer("MWV.TBL does not name the map. Add it as entry 2?", c.answer, asked);
    answer("Save B.TWV?", 'n', asked);
    answer("Save P1.HWV?", 'n', asked);
    EXPECT_EQ(go(), cmd::save_mapweave) << c.name;
    EXPECT_EQ(asked.size(), c.answer ? 4u : 3u) << c.name;
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
    serial_table written;
    ASSERT_TRUE(written.load("MWV.TBL").ok()) << c.name;
    std::vector<std::string> entries;
    char path[MAX_PATH_LENGTH];
    for (int n = 0; n < written.getnum_of_entries(); ++n)
      entries.push_back(written.getpath(n, path) == 0 ? path : "?");
    EXPECT_EQ(entries, c.entries) << c.name;
    if (c.answer != 'y') {
      EXPECT_EQ(read_bytes(world / "MWV.TBL"), table_before) << c.name;
    }
  }
}

// From the map editor the pixel editor opens on the region at the cursor;
// what is painted there, undone and painted again, reaches the tile set
// file through the map's Save, and nothing else changes in it. At zoom
// level 3 block pixel (x, y) of the first cell covers screen pixels from
// (100 + 3x, 12 + 3y).
TEST_F(map_files_test, paint_in_the_pixel_editor_then_save_writes_the_block_into_its_tile_set) {
  std::vector<std::string> asked;
  press('e');
  machine.wait_polls(5).click(100 + 3 * 1 + 1, 12 + 3 * 1 + 1);  // pixel (1, 1) in colour 64
  machine.key('U');                                              // taken back
  machine.click(100 + 3 * 2 + 1, 12 + 3 * 1 + 1);                // pixel (2, 1)
  machine.key(keys::ESC);
  go();
  press('s');
  answer("Save MAP.MWV?", 'n', asked);
  answer("Save B.TWV?", 'y', asked);
  answer("Save P1.HWV?", 'n', asked);
  go();
  EXPECT_EQ(asked.size(), 3u);
  bytes expected = tileweavefile(10, 2);
  constexpr int FIRST_PICTURE = 5 + 15;  // the file header, then block 0's attributes
  expected[FIRST_PICTURE + 1 * TWVBLOCKWIDTH + 2] = 64;
  EXPECT_EQ(read_bytes(world / "B.TWV"), expected);
  EXPECT_EQ(read_bytes(world / "MAP.MWV"), before[4]) << "the map itself is unchanged";
  EXPECT_EQ(machine.steps_left(), 0u);
}

// The settings undone and redone in the map editor: the tile set and the
// palette follow the serial numbers back and forth, and a Cancel at the
// question about the set an undo lets go keeps the map as it is.
TEST_F(map_files_test, undoing_the_settings_brings_back_the_tile_set_and_palette_the_map_named) {
  session.history.clear();
  map_change unchanged(map, undone_parts_follower(session));
  unchanged.commit(session.history, "map settings");
  EXPECT_EQ(session.history.getcount(), 0) << "an OK that changed nothing";
  map_change indices(map, undone_parts_follower(session));
  map.gettileweave_data()[5] = 1;
  indices.commit(session.history, "map settings");
  EXPECT_EQ(session.history.getcount(), 1) << "a change of tile set indices only";
  session.history.clear();

  map_change change(map, undone_parts_follower(session));
  map.tileweave_serial_num[0] = 0;    // A.TWV
  map.header.palette_serial_num = 0;  // P0.HWV
  ASSERT_EQ(release_displaced(session, map, map.getparts()), OK);
  ASSERT_EQ(settle_tileweaves(session, map), 0);
  ASSERT_EQ(settle_hueweave(session, map), 0);
  change.commit(session.history, "map settings");
  ASSERT_EQ(map.tilesets[0].getnumofblocks(), 1);
  EXPECT_FALSE(session.history.undo(history_reach::editors)) << "in the map editor only";
  press(keys::CTRL_Z);
  EXPECT_EQ(go(), cmd::undo);
  EXPECT_EQ(map.tilesets[0].getnumofblocks(), 10) << "B.TWV is read again";
  EXPECT_EQ(machine.registers()[3 * FIRST_COLOR], palettefile(30)[8]) << "P1.HWV is up again";
  press(keys::CTRL_Y);
  EXPECT_EQ(go(), cmd::redo);
  ASSERT_EQ(map.tilesets[0].getnumofblocks(), 1);
  EXPECT_EQ(machine.registers()[3 * FIRST_COLOR], palettefile(0)[8]);

  map.tilesets[0].markchanged();
  std::vector<std::string> asked;
  press(keys::CTRL_Z);
  answer("Save A.TWV?", 'c', asked);
  EXPECT_EQ(go(), cmd::undo);
  EXPECT_EQ(asked, (std::vector<std::string>{"Save A.TWV?"}));
  EXPECT_EQ(map.tileweave_serial_num[0], 0);
  EXPECT_EQ(map.tilesets[0].getnumofblocks(), 1) << "A.TWV and its edit stay";
  EXPECT_TRUE(map.tilesets[0].getchanged());
  EXPECT_STREQ(session.history.message(), "Undo: map settings (not possible now)");
  EXPECT_EQ(machine.steps_left(), 0u);
}

}  // namespace
