// Undo and redo through the whole program on the scripted machine: what
// each editor's actions do to the files once saved, the changed mark in
// the window title, and which save questions are asked on the way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main.h"
#include "editors/pixel/paletteshow.h"
#include "gui/gui.h"
#include "gui/status.h"
#include "gui/toolkit.h"
#include "model/files/config.h"
#include "model/files/history.h"
#include "model/files/notices.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "model/map/mwvundo.h"
#include "model/palette/hwv.h"
#include "model/palette/hwvundo.h"
#include "model/tileset/twv.h"
#include "model/tileset/twvundo.h"
#include "platform/keys.h"
#include "platform/storage.h"
#include "screen/vga.h"
#include "support/files.h"
#include "support/harness.h"
#include "support/tileblocks.h"

namespace {

using bytes = std::vector<unsigned char>;
using testing_support::font_glyphs;
using testing_support::machine_test;
using testing_support::read_bytes;
using testing_support::write_bytes;

constexpr const char* TITLE = "Mapweave \xE2\x80\x94 WORLD.MWV";
// The block attributes dialog (box at 60,25), the map settings (box at
// 15,5) and the pixel editor's view and Set Color dialog.
constexpr int SPECIAL_EVENT_X = 75, SPECIAL_EVENT_Y = 50, ATTRIBUTES_OK_X = 130, ATTRIBUTES_OK_Y = 155;
constexpr int WIDTH_X = 15 + 195, WIDTH_Y = 5 + 135, SETTINGS_OK_X = 15 + 115, SETTINGS_OK_Y = 5 + 175;
constexpr int TILESET_NEW_X = 240 + 6 + 16, TILESET_CTRL_X = 240 + 42 + 16, TILESET_PANEL_Y = 43 + 10;
constexpr int SWATCH_X = 5, SWATCH_Y = 120, RED_X = 70, RED_Y = 59, SET_COLOR_OK_X = 55, SET_COLOR_OK_Y = 125;

// A picture of its own for each block, different left from right.
bytes blockpicture(int block) {
  bytes picture(24 * 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x)
      picture[y * 24 + x] = static_cast<unsigned char>(64 + (x * 3 + y * 5 + block * 7) % 64);
  return picture;
}

class history_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    machine.set_settling_polls(4);
    tileweave tiles;
    ASSERT_EQ(tiles.resizeblocks(8), NO_ERROR);
    for (int b = 0; b < 8; ++b) {
      const bytes picture = blockpicture(b);
      std::copy(picture.begin(), picture.end(), tiles.getblocks()[b].bitmap);
    }
    mapweave map;
    for (int i = 0; i < map.getcellcount(); ++i) map.getblock_data()[i] = 3;
    testing_support::write_one_map_world(world.path(), tiles, map);
    original_map = read_bytes(world / "WORLD.MWV");
    original_set = read_bytes(world / "GROUND.TWV");
    original_palette = read_bytes(world / "COLOURS.HWV");
    wait_for("Mapweave Editor");
    machine.key(keys::ENTER).wait_polls(5);
  }
  void wait_for(const std::string& text) { machine.wait_for_text(glyphs, text); }
  // C, a new width in the map settings, OK.
  void resize_to(const char* width) {
    machine.key('c');
    wait_for("Mapweave Settings");
    testing_support::retype(machine, WIDTH_X, WIDTH_Y + 5, width);
    machine.click(SETTINGS_OK_X, SETTINGS_OK_Y).wait_polls(5);
  }
  void undo(int times = 1) {
    for (int i = 0; i < times; ++i) machine.key(keys::CTRL_Z);
  }
  void redo(int times = 1) {
    for (int i = 0; i < times; ++i) machine.key(keys::CTRL_Y);
  }
  // S in the map editor: the map's question, then the set's and the
  // palette's, answered in that order.
  void save(const char* answers) {
    machine.key('s');
    for (const char* a = answers; *a; ++a) machine.key(*a);
    machine.wait_polls(5);
  }
  // What the title says at this point of the script about the map,
  // without where the user is (the title tests see to that part), kept
  // under a name.
  void note_title(const std::string& name) {
    machine.call([this, name] {
      std::string t = machine.title();
      const std::string where = STATUS_DASH + session.status.get();
      const std::size_t at = t.find(where);
      if (!session.status.get().empty() && at != std::string::npos) t.erase(at, where.size());
      titles.push_back(name + ": " + t);
    });
  }
  void note_file(const char* file, std::vector<bytes>& into) {
    machine.call([this, file, &into] { into.push_back(read_bytes(world / file)); });
  }
  void quit(const char* answers = "") {
    machine.key(keys::ESC).key('y');
    for (const char* a = answers; *a; ++a) machine.key(*a);
  }
  void run() {
    EXPECT_EQ(mapweave_main(session), 0);
    EXPECT_EQ(machine.steps_left(), 0u) << "every question the script answers was asked";
  }

  testing_support::world_folder world;
  font_glyphs glyphs;
  bytes original_map, original_set, original_palette;
  std::vector<std::string> titles;
};

std::string title(const char* mark = "", const char* message = nullptr) {
  std::string t = std::string(TITLE) + mark;
  if (message) t += std::string(" \xE2\x80\x94 ") + message;
  return t;
}

// Five stamps, saved; undone past the save, saved; redone, saved.
TEST_F(history_test, five_stamps_undone_and_redone_leave_the_map_file_as_before_and_after) {
  std::vector<bytes> saved;
  note_title("start");
  for (int x = 1; x <= 5; ++x)
    machine.move(x * 24 + 10, 2 * 20 + 10).press(pc::mouse_button::right).release(pc::mouse_button::right);
  note_title("stamped");
  save("ynn");
  note_file("WORLD.MWV", saved);
  note_title("saved");
  undo(5);
  note_title("undone");
  machine.pass_ms(edit_history::MESSAGE_MS).wait_polls(3);
  note_title("a moment later");
  save("ynn");
  note_file("WORLD.MWV", saved);
  redo(5);
  save("ynn");
  note_file("WORLD.MWV", saved);
  quit();
  run();
  ASSERT_EQ(saved.size(), 3u);
  bytes stamped = original_map;
  for (int x = 1; x <= 5; ++x) stamped[20 + 1 + 2 * 64 + x] = 0;
  EXPECT_EQ(saved[0], stamped);
  EXPECT_EQ(saved[1], original_map) << "five undos";
  EXPECT_EQ(saved[2], stamped) << "five redos";
  EXPECT_EQ(titles, (std::vector<std::string>{
                        "start: " + title(), "stamped: " + title(" *"), "saved: " + title(),
                        "undone: " + title(" *", "Undo: stamp at 1, 2"), "a moment later: " + title(" *")}));
}

// The editor hears the documents' notices itself, whoever heard them
// before it started: a stamp with no memory for its step says so in a box.
TEST_F(history_test, a_step_without_memory_is_told_in_the_running_editor) {
  const notices_heard_by nobody(nullptr);
  machine.call([] { pc::refuse_storage(1, 1); });  // the copy after the stamp
  machine.move(1 * 24 + 10, 2 * 20 + 10).press(pc::mouse_button::right).release(pc::mouse_button::right);
  wait_for("Not enough memory");
  machine.click(160, 120).wait_polls(5);
  quit("n");
  run();
}

// A stroke, a line and a box on block 0, then three undos: the set is as
// it was, so nothing is marked changed and Quit asks nothing.
TEST_F(history_test, three_strokes_in_the_pixel_editor_undone_leave_the_tile_set_as_it_was) {
  machine.key('b').wait_polls(5).key('e');
  wait_for("G");
  machine.move(103, 15).press().move(115, 15).move(130, 18).release();
  machine.key('l').move(103, 30).press().move(150, 50).release();
  machine.key('s').move(106, 40).press().move(140, 60).release();
  note_title("painted");
  undo(3);
  note_title("undone");
  machine.key(keys::ESC).wait_polls(5).key(keys::ESC).wait_polls(5);
  save("yyn");
  quit();
  run();
  EXPECT_EQ(read_bytes(world / "GROUND.TWV"), original_set);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0], "painted: " + title(" *"));
  EXPECT_EQ(titles[1], "undone: " + title("", "Undo: stroke on block 0"));
}

// Mirror and an OK in Block Attributes, each undone; the attributes are
// redone, the mirror not: a new change drops what could have been redone.
TEST_F(history_test, mirror_and_block_attributes_are_undone_in_the_tile_set_editor) {
  std::vector<bytes> saved;
  machine.key('b').wait_polls(5).key('m');
  note_title("mirrored");
  undo();
  note_title("mirror undone");
  machine.key('t');
  wait_for("Block Attributes");
  machine.click(SPECIAL_EVENT_X, SPECIAL_EVENT_Y).click(ATTRIBUTES_OK_X, ATTRIBUTES_OK_Y).wait_polls(5);
  note_title("attributes");
  undo();
  note_title("attributes undone");
  machine.key(keys::ESC).wait_polls(5);
  save("nyn");
  note_file("GROUND.TWV", saved);
  redo(2);  // the second finds nothing to redo
  save("nyn");
  note_file("GROUND.TWV", saved);
  quit();
  run();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0], original_set);
  bytes redone = original_set;
  redone[5] = 32;  // block 0's attributes: a special event; its picture as it was
  EXPECT_EQ(saved[1], redone);
  EXPECT_EQ(titles, (std::vector<std::string>{
                        "mirrored: " + title(" *"), "mirror undone: " + title("", "Undo: mirror block 0"),
                        "attributes: " + title(" *"),
                        "attributes undone: " + title("", "Undo: attributes of block 0")}));
}

// A new width in the map settings, undone: size and cells come back.
TEST_F(history_test, a_size_change_in_the_map_settings_is_undone_with_its_cells) {
  resize_to("20");
  note_title("resized");
  undo();
  save("ynn");
  quit();
  run();
  EXPECT_EQ(read_bytes(world / "WORLD.MWV"), original_map);
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "resized: " + title(" *"));
}

// OK in the map settings with nothing changed: nothing to undo, nothing
// marked, and Quit asks nothing.
TEST_F(history_test, the_map_settings_closed_unchanged_leave_the_map_unchanged) {
  machine.key('c');
  wait_for("Mapweave Settings");
  machine.click(SETTINGS_OK_X, SETTINGS_OK_Y).wait_polls(5);
  note_title("settings");
  quit();
  run();
  EXPECT_EQ(titles, (std::vector<std::string>{"settings: " + title()}));
  EXPECT_EQ(session.history.getcount(), 0);
}

// A step that replaces what an editor works on waits for the screen that
// may put it: the settings for the map editor, a block count for the map
// or tile set editor. Each is undone there, and nothing is left to save.
TEST_F(history_test, settings_and_block_counts_are_undone_only_where_they_may_be) {
  resize_to("20");
  machine.key('b').wait_polls(5);
  undo();
  note_title("settings in the tile set editor");
  machine.click(TILESET_CTRL_X, TILESET_PANEL_Y);
  wait_for("Tileweave Settings");
  testing_support::answercount(machine, "12");
  machine.wait_polls(5).key('e');
  wait_for("G");
  undo();
  note_title("block count in the pixel editor");
  machine.key(keys::ESC).wait_polls(5);
  undo();
  note_title("block count in the tile set editor");
  machine.key(keys::ESC).wait_polls(5);
  undo();
  note_title("settings in the map editor");
  quit();
  run();
  EXPECT_EQ(titles,
            (std::vector<std::string>{
                "settings in the tile set editor: " + title(" *", "Undo: map settings (in the map editor)"),
                "block count in the pixel editor: " +
                    title(" *", "Undo: block count 8 to 12 (in the map or tile set editor)"),
                "block count in the tile set editor: " + title(" *", "Undo: block count 8 to 12"),
                "settings in the map editor: " + title("", "Undo: map settings")}));
  EXPECT_EQ(read_bytes(world / "WORLD.MWV"), original_map);
  EXPECT_EQ(read_bytes(world / "GROUND.TWV"), original_set);
}

// New in either editor: the steps of the contents it replaced are gone
// with them.
TEST_F(history_test, after_new_the_steps_of_the_old_contents_are_not_undone) {
  machine.move(34, 30).press(pc::mouse_button::right).release(pc::mouse_button::right);
  machine.key('n');
  wait_for("Save WORLD.MWV?");
  machine.key('n');
  wait_for("Mapweave Settings");
  machine.click(SETTINGS_OK_X, SETTINGS_OK_Y).wait_polls(5);
  undo();
  note_title("map");
  machine.key('b').wait_polls(5).key('m');
  machine.click(TILESET_NEW_X, TILESET_PANEL_Y);
  wait_for("Save GROUND.TWV?");
  machine.key('n');
  wait_for("Tileweave Settings");
  testing_support::answercount(machine, "4");
  machine.wait_polls(5);
  undo();
  note_title("tile set");
  machine.key(keys::ESC).wait_polls(5);
  quit("n");  // the new set; the new map is blank and has no file yet
  run();
  const std::string newmap = "Mapweave \xE2\x80\x94 (new map)";
  EXPECT_EQ(titles, (std::vector<std::string>{"map: " + newmap + " \xE2\x80\x94 Nothing to undo",
                                              "tile set: " + newmap + " * \xE2\x80\x94 Nothing to undo"}));
}

// The first save of a new map names it in the title at once, not at the
// next change.
TEST_F(history_test, the_first_save_of_a_new_map_names_it_in_the_title_at_once) {
  machine.key('n');
  wait_for("Mapweave Settings");
  machine.click(SETTINGS_OK_X, SETTINGS_OK_Y).wait_polls(5);
  machine.click(34, 30).key('+').wait_polls(5);
  note_title("stamped");
  machine.key('s');
  wait_for("Save Mapweave");
  testing_support::choosefile(machine, "fresh");
  machine.key('n').key('n').key('n').wait_polls(5);  // the two save questions and MWV.TBL's offer
  note_title("saved");
  quit();
  run();
  EXPECT_TRUE(std::filesystem::exists(world / "FRESH.MWV"));
  EXPECT_EQ(titles, (std::vector<std::string>{"stamped: Mapweave \xE2\x80\x94 (new map) *",
                                              "saved: Mapweave \xE2\x80\x94 FRESH.MWV"}));
}

// A 2 x 2 stamp and a next block, undone: every cell of each comes back.
TEST_F(history_test, a_whole_stamp_and_a_next_block_are_undone) {
  std::vector<bytes> saved;
  machine.extended_key(keys::SCAN_RIGHT, pc::SHIFT_RIGHT).extended_key(keys::SCAN_DOWN, pc::SHIFT_RIGHT);
  machine.move(1 * 24 + 10, 2 * 20 + 10).press(pc::mouse_button::right).release(pc::mouse_button::right);
  machine.click(5 * 24 + 10, 4 * 20 + 10).key('+');
  save("ynn");
  note_file("WORLD.MWV", saved);
  undo(2);
  save("ynn");
  note_file("WORLD.MWV", saved);
  quit();
  run();
  ASSERT_EQ(saved.size(), 2u);
  bytes edited = original_map;
  for (int y = 2; y < 4; ++y)
    for (int x = 1; x < 3; ++x) edited[20 + 1 + y * 64 + x] = 0;
  edited[20 + 1 + 4 * 64 + 5] = 4;
  EXPECT_EQ(saved[0], edited);
  EXPECT_EQ(saved[1], original_map);
}

// A stroke in the pixel editor on a region of the map across block 3 of
// two tile sets is one step: one undo takes both back, on the screen too,
// and each set saved holds its block as it was.
TEST_F(history_test, a_stroke_across_blocks_of_two_tile_sets_is_undone_at_once) {
  std::filesystem::copy_file(world / "GROUND.TWV", world / "SECOND.TWV");
  serial_table sets;
  for (const char* name : {"GROUND.TWV", "SECOND.TWV"}) {
    filepath p;
    p.setpath(name);
    sets.setentry(sets.getnum_of_entries(), p);
    sets.setnum_of_entries(sets.getnum_of_entries() + 1);
  }
  ASSERT_EQ(sets.save("TWV.TBL").code, NO_ERROR);
  mapweave map;
  map.header.num_of_tileweaves = 2;
  map.tileweave_serial_num[1] = 1;
  for (int i = 0; i < map.getcellcount(); ++i) map.getblock_data()[i] = 3;
  map.gettileweave_data()[1] = 1;
  ASSERT_EQ(map.save("WORLD.MWV").code, NO_ERROR);
  const bytes second = read_bytes(world / "SECOND.TWV");
  std::vector<int> shown;
  auto note_pixel = [&] { machine.call([&] { shown.push_back(machine.pixel(150, 20)); }); };
  machine.key('e');
  wait_for("G");
  note_pixel();
  machine.move(150, 20).press().move(195, 20).release().wait_polls(3);
  note_pixel();
  note_title("painted");
  undo();
  machine.wait_polls(3);
  note_pixel();
  note_title("undone");
  machine.key(keys::ESC).wait_polls(5);
  save("nyyn");  // both sets written with what they hold
  quit();
  run();
  EXPECT_EQ(titles, (std::vector<std::string>{"painted: " + title(" *"),
                                              "undone: " + title("", "Undo: stroke at 0, 0")}));
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_NE(shown[1], shown[0]);
  EXPECT_EQ(shown[2], shown[0]) << "the view shows the block as it was";
  EXPECT_EQ(read_bytes(world / "GROUND.TWV"), original_set);
  EXPECT_EQ(read_bytes(world / "SECOND.TWV"), second);
}

// U (the view as it was) and the colour fade are steps of their own.
TEST_F(history_test, the_view_snapshot_and_the_colour_fade_are_undone) {
  std::vector<bytes> registers;
  auto note_colours = [&] {
    machine.call([&] { registers.emplace_back(machine.registers() + 3 * 64, machine.registers() + 3 * 81); });
  };
  machine.key('b').wait_polls(5).key('e');
  wait_for("G");
  machine.move(103, 15).press().move(130, 18).release();
  machine.key('U');
  undo();
  note_title("view snapshot");
  note_colours();
  machine.key('=').wait_polls(3);
  note_colours();
  undo();
  note_title("fade");
  note_colours();
  machine.key(keys::ESC).wait_polls(5).key(keys::ESC).wait_polls(5);
  quit("n");
  run();
  EXPECT_EQ(titles,
            (std::vector<std::string>{"view snapshot: " + title(" *", "Undo: view snapshot back on block 0"),
                                      "fade: " + title(" *", "Undo: colour fade")}));
  ASSERT_EQ(registers.size(), 3u);
  EXPECT_NE(registers[1], registers[0]);
  EXPECT_EQ(registers[2], registers[0]);
}

// A colour changed in Set Color: Quit asks about the palette only, and
// Ctrl+Z in the pixel editor takes the colour back.
TEST_F(history_test, only_the_changed_palette_is_asked_about_and_its_colour_undoes) {
  auto set_red = [this](const char* red) {
    machine.click(SWATCH_X, SWATCH_Y);
    wait_for("Set Color");
    testing_support::retype(machine, RED_X, RED_Y, red);
    machine.click(SET_COLOR_OK_X, SET_COLOR_OK_Y).wait_polls(5);
  };
  std::vector<int> reds;
  auto note_red = [&] {
    machine.call([&] {
      char r, g, b;
      getpalreg(r, g, b, 64);
      reds.push_back(r);
    });
  };
  machine.key('e');
  wait_for("G");
  note_red();
  set_red("40");
  note_title("colour set");
  set_red("50");
  undo();
  note_red();
  machine.key(keys::ESC).wait_polls(5);
  machine.key(keys::ESC).key('y');
  wait_for("Save COLOURS.HWV?");
  machine.key('y');
  run();
  ASSERT_EQ(reds.size(), 2u);
  EXPECT_NE(reds[0], 40);
  EXPECT_EQ(reds[1], 40) << "the second colour undone";
  EXPECT_EQ(titles, (std::vector<std::string>{"colour set: " + title(" *")}));
  hueweave saved;
  ASSERT_EQ(saved.load("COLOURS.HWV").code, NO_ERROR);
  EXPECT_EQ(saved.getcolors()[64 - saved.getfirst_color()].red, 40);
  EXPECT_EQ(read_bytes(world / "WORLD.MWV"), original_map);
  EXPECT_EQ(read_bytes(world / "GROUND.TWV"), original_set);
}

}  // namespace

namespace {

// A document of a few numbers, and a step that sets one of them.
class numbers : public io_file {
 public:
  outcome create() override { return outcome::success(); }
  outcome save(const char*) override { return outcome::success(); }
  outcome load(const char*) override { return outcome::success(); }
  // Saved: what it holds now is its file's.
  void keep() {
    takename("NUMBERS.TST");
    savefile();
  }
  int value[4] = {};
};

class number_step : public history_step {
 public:
  number_step(numbers& n, int at, int before, int after, std::size_t held, history_reach screen,
              const bool* refused = nullptr)
      : history_step(n, "number"),
        slot(at),
        was(before),
        now(after),
        size(held),
        where(screen),
        refusing(refused) {}
  bool put(io_file& d, bool undoing) override {
    if (refusing && *refusing) return false;
    static_cast<numbers&>(d).value[slot] = undoing ? was : now;
    return true;
  }
  std::size_t bytes() const override { return size; }
  history_reach reach() const override { return where; }

 private:
  int slot, was, now;
  std::size_t size;
  history_reach where;
  const bool* refusing;
};

class history_unit_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    session.history.clear();
  }
  void TearDown() override {
    session.history.clear();
    machine_test::TearDown();
  }
  void set(numbers& n, int slot, int value, std::size_t size = 16,
           history_reach where = history_reach::anywhere, const bool* refusing = nullptr) {
    const int was = n.value[slot];
    n.value[slot] = value;
    session.history.record(std::make_unique<number_step>(n, slot, was, value, size, where, refusing), n);
  }
  testing_support::world_folder world;
};

TEST_F(history_unit_test, undo_and_redo_follow_the_order_and_the_changed_mark_follows_the_save) {
  numbers n;
  set(n, 0, 1);
  set(n, 1, 2);
  n.keep();
  set(n, 2, 3);
  EXPECT_TRUE(n.getchanged());
  EXPECT_TRUE(session.history.undo(history_reach::anywhere));
  EXPECT_FALSE(n.getchanged()) << "back to what was saved";
  EXPECT_TRUE(session.history.undo(history_reach::anywhere));
  EXPECT_TRUE(n.getchanged()) << "past the save";
  EXPECT_EQ((std::vector<int>(n.value, n.value + 3)), (std::vector<int>{1, 0, 0}));
  EXPECT_TRUE(session.history.redo(history_reach::anywhere));
  EXPECT_FALSE(n.getchanged());
  set(n, 3, 4);  // drops the step that could be redone
  EXPECT_FALSE(session.history.redo(history_reach::anywhere));
  EXPECT_STREQ(session.history.message(), "Nothing to redo");
  EXPECT_EQ((std::vector<int>(n.value, n.value + 4)), (std::vector<int>{1, 2, 0, 4}));
  session.history.undo(history_reach::anywhere);
  session.history.undo(history_reach::anywhere);
  EXPECT_EQ((std::vector<int>(n.value, n.value + 4)), (std::vector<int>{1, 0, 0, 0}))
      << "the dropped step is not undone a second time";
}

TEST_F(history_unit_test, a_group_goes_whole_and_a_step_out_of_reach_stays) {
  numbers a, b;
  session.history.begingroup();
  set(a, 0, 5);
  session.history.begingroup();  // an action made of actions is still one
  set(b, 0, 6);
  session.history.endgroup();
  session.history.endgroup();
  set(a, 1, 7, 16, history_reach::map_editor);
  EXPECT_FALSE(session.history.undo(history_reach::editors));
  EXPECT_EQ(a.value[1], 7) << "not undone outside its screen";
  EXPECT_STREQ(session.history.message(), "Undo: number (in the map editor)");
  EXPECT_TRUE(session.history.undo(history_reach::map_editor));
  EXPECT_TRUE(session.history.undo(history_reach::anywhere));
  EXPECT_EQ(a.value[0], 0);
  EXPECT_EQ(b.value[0], 0) << "both of the group";
  EXPECT_FALSE(session.history.undo(history_reach::anywhere));
  session.history.begingroup();
  set(a, 2, 8, 16, history_reach::map_editor);
  set(b, 2, 9);
  session.history.endgroup();
  EXPECT_FALSE(session.history.undo(history_reach::anywhere));
  EXPECT_EQ(b.value[2], 9) << "its older step is out of reach: nothing of the group goes";
}

// A step that cannot be put now (a question cancelled) leaves the
// document and the history as they were, and can be tried again.
TEST_F(history_unit_test, a_step_that_cannot_be_put_stays_to_be_tried_again) {
  numbers n;
  bool refusing = true;
  set(n, 0, 1, 16, history_reach::anywhere, &refusing);
  n.keep();
  EXPECT_FALSE(session.history.undo(history_reach::anywhere));
  EXPECT_STREQ(session.history.message(), "Undo: number (not possible now)");
  EXPECT_EQ(n.value[0], 1);
  EXPECT_FALSE(n.getchanged());
  refusing = false;
  EXPECT_TRUE(session.history.undo(history_reach::anywhere));
  EXPECT_EQ(n.value[0], 0);
  EXPECT_TRUE(n.getchanged());
}

TEST_F(history_unit_test, steps_of_replaced_contents_are_passed_over) {
  numbers a, b;
  set(a, 0, 1);
  set(b, 0, 2);
  b.tooknewcontents();  // a New: its old contents are gone
  EXPECT_TRUE(session.history.undo(history_reach::anywhere));
  EXPECT_EQ(a.value[0], 0);
  EXPECT_EQ(b.value[0], 2) << "the new contents are not touched";
  EXPECT_EQ(session.history.getcount(), 1);
}

TEST_F(history_unit_test, the_oldest_steps_go_past_the_memory_and_count_bounds) {
  numbers n;
  const std::size_t step = 1u << 20;
  for (int i = 0; i < 100; ++i) set(n, 0, i, step);
  EXPECT_LE(session.history.getbytes(), edit_history::MEMORY);
  const int kept = static_cast<int>(edit_history::MEMORY / step);
  EXPECT_EQ(session.history.getcount(), kept);
  for (int i = 0; i < kept; ++i) session.history.undo(history_reach::anywhere);
  EXPECT_EQ(n.value[0], 100 - kept - 1) << "the newest steps were kept";
  session.history.clear();
  for (int i = 0; i < edit_history::CAPACITY + 10; ++i) set(n, 1, i);
  EXPECT_EQ(session.history.getcount(), edit_history::CAPACITY);
  for (int i = 0; i < edit_history::CAPACITY; ++i) session.history.undo(history_reach::anywhere);
  EXPECT_EQ(n.value[1], 9) << "the first ten went";
}

// No memory for a step: the history starts again with a message, and the
// change itself stands and counts.
TEST_F(history_unit_test, a_step_without_memory_drops_the_history_not_the_edit) {
  mapweave map;
  numbers n;
  set(n, 0, 1);
  machine.key(keys::ENTER);  // the error box of text mode waits for a key
  {
    testing_support::storage_refusal refuse(1, 1);  // the copy after the stamp
    cells_change change(map, 0, 0, 2, 2);
    map.getblock_data()[0] = 9;
    change.commit(session.history, "stamp");
  }
  EXPECT_EQ(map.getblock_data(0), 9);
  EXPECT_TRUE(map.getchanged());
  EXPECT_EQ(session.history.getcount(), 0);
  EXPECT_NE(machine.output().find("Not enough memory to keep the history"), std::string::npos);
}

// The rectangle of a cells step is clipped to the map on every side, on
// maps wider than high and higher than wide as on square ones; a commit
// that finds the cells as they were records nothing.
TEST_F(history_unit_test, a_cells_step_covers_its_rectangle_up_to_the_maps_edges) {
  auto cells = [](mapweave& map) {
    bytes all(map.getblock_data(), map.getblock_data() + map.getcellcount());
    all.insert(all.end(), map.gettileweave_data(), map.gettileweave_data() + map.getcellcount());
    return all;
  };
  const struct { int w, h; } shapes[] = {{64, 64}, {5, 3}, {3, 5}};
  for (const auto& shape : shapes) {
    mapweave map;
    ASSERT_EQ(map.resizecells(shape.w, shape.h), NO_ERROR);
    const int w = shape.w, h = shape.h;
    // Every cell its own, so that a cell copied to or from the wrong place shows.
    for (int i = 0; i < map.getcellcount(); ++i) {
      map.getblock_data()[i] = static_cast<unsigned char>(i % 200);
      map.gettileweave_data()[i] = static_cast<unsigned char>(i % 7);
    }
    const struct {
      int x, y, width, height;
    } rectangles[] = {{w - 2, 0, 4, 2},     {-1, -1, 3, 3},    {0, h - 2, 2, 4},
                      {w - 1, h - 1, 3, 3}, {-2, 0, w + 1, 2}, {0, 0, w, h}};
    for (const auto& r : rectangles) {
      const std::string where = std::to_string(w) + " x " + std::to_string(h) + " at " + std::to_string(r.x) +
                                "," + std::to_string(r.y);
      session.history.clear();
      const bytes before = cells(map);
      cells_change change(map, r.x, r.y, r.width, r.height);
      for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, h); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, w); ++x) {
          map.getblock_data()[y * w + x] = 250;
          map.gettileweave_data()[y * w + x] = 7;
        }
      const bytes after = cells(map);
      change.commit(session.history, "stamp");
      EXPECT_TRUE(session.history.undo(history_reach::map_editor)) << where;
      EXPECT_EQ(cells(map), before) << where;
      EXPECT_TRUE(session.history.redo(history_reach::map_editor)) << where;
      EXPECT_EQ(cells(map), after) << where;
      session.history.undo(history_reach::map_editor);
    }
    session.history.clear();
    cells_change unchanged(map, 0, 0, 4, 4);
    unchanged.commit(session.history, "stamp");
    EXPECT_EQ(session.history.getcount(), 0) << w << " x " << h;
    EXPECT_FALSE(map.getchanged()) << "every step undone, and the last commit found nothing";
  }
}

// Any one thing of a document changed alone is a step of its own, and
// the document counts as changed: each field of a map's header, a tile
// set's serial, the block count of a set (its first blocks untouched) and
// the first colour register of a palette.
TEST_F(history_unit_test, each_change_alone_is_one_step_and_marks_its_document_changed) {
  struct documents {
    mapweave map;
    tileweave set;
    hueweave palette;
  };
  // A settings change that edits the map's header alone.
  auto header = [this](void (*edit)(mwvheader&)) {
    return [this, edit](documents& d) -> io_file& {
      map_change change(d.map, parts_follower{});
      edit(d.map.header);
      change.commit(session.history, "map settings");
      return d.map;
    };
  };
  const struct {
    const char* name;
    std::function<io_file&(documents&)> change;
  } cases[] = {
      {"palette serial", header([](mwvheader& h) { h.palette_serial_num = 1; })},
      {"tile set count", header([](mwvheader& h) { h.num_of_tileweaves = 2; })},
      {"top border", header([](mwvheader& h) { h.topborder = 3; })},
      {"bottom border", header([](mwvheader& h) { h.bottomborder = 3; })},
      {"left border", header([](mwvheader& h) { h.leftborder = 3; })},
      {"right border", header([](mwvheader& h) { h.rightborder = 3; })},
      {"reserved", header([](mwvheader& h) { h.reserved[2] = 1; })},
      {"size",
       [this](documents& d) -> io_file& {
         map_change change(d.map, parts_follower{});
         EXPECT_EQ(d.map.resizecells(5, 3), NO_ERROR);
         change.commit(session.history, "map settings");
         return d.map;
       }},
      {"a tile set's serial",
       [this](documents& d) -> io_file& {
         map_change change(d.map, parts_follower{});
         d.map.tileweave_serial_num[0] = 4;
         change.commit(session.history, "map settings");
         return d.map;
       }},
      {"block count 6 to 4",
       [this](documents& d) -> io_file& {
         EXPECT_EQ(d.set.resizeblocks(6), NO_ERROR);
         tileset_change change(d.set);
         EXPECT_EQ(d.set.resizeblocks(4), NO_ERROR);
         change.commit(session.history, "block count 6 to 4");
         return d.set;
       }},
      {"colour register 0",
       [this](documents& d) -> io_file& {
         colours_change change(&d.palette);
         d.palette.setcolor(0, rgbcolor{1, 2, 3});
         change.commit(session.history, "colour 0");
         return d.palette;
       }},
  };
  for (const auto& c : cases) {
    session.history.clear();
    documents d;
    io_file& changed = c.change(d);
    EXPECT_EQ(session.history.getcount(), 1) << c.name;
    EXPECT_TRUE(changed.getchanged()) << c.name;
  }
}

// A set left without blocks (no memory for them) has no state a step
// could go back to, but blocks given to it later are still a change to
// save.
TEST_F(history_unit_test, blocks_given_to_a_set_that_had_none_mark_it_changed) {
  std::unique_ptr<tileweave> set;
  machine.key(' ');  // closes the box that says there is no memory
  {
    const testing_support::storage_refusal refusal(1);
    set = std::make_unique<tileweave>();
  }
  ASSERT_EQ(set->getblocks(), nullptr);
  EXPECT_EQ(machine.steps_left(), 0u);
  tileset_change change(*set);
  ASSERT_EQ(set->resizeblocks(4), NO_ERROR);
  change.commit(session.history, "block count 0 to 4");
  EXPECT_EQ(session.history.getcount(), 0);
  EXPECT_TRUE(set->getchanged());
}

// Every field of a block counts as a change, up to the set's last block;
// a commit that finds the run as it was records nothing.
TEST_F(history_unit_test, a_blocks_step_sees_every_field_of_its_run_up_to_the_last_block) {
  tileweave set;
  ASSERT_EQ(set.resizeblocks(4), NO_ERROR);
  blocks_change unchanged(set, 0, 4);
  unchanged.commit(session.history, "write block");
  EXPECT_EQ(session.history.getcount(), 0);
  EXPECT_FALSE(set.getchanged());
  const struct {
    const char* field;
    void (*edit)(tileweaveblock&);
  } edits[] = {
      {"infobyte", [](tileweaveblock& b) { b.infobyte = 1; }},
      {"jumpx", [](tileweaveblock& b) { b.jumpx = 1; }},
      {"jumpy", [](tileweaveblock& b) { b.jumpy = 1; }},
      {"farjmpnum", [](tileweaveblock& b) { b.farjmpnum = 300; }},
      {"monsterdomain", [](tileweaveblock& b) { b.monsterdomain = 300; }},
      {"eventnum", [](tileweaveblock& b) { b.eventnum = 300; }},
      {"reserved", [](tileweaveblock& b) { b.reserved[5] = 1; }},
      {"bitmap", [](tileweaveblock& b) { b.bitmap[TWVBITMAPSIZE - 1] = 1; }},
  };
  for (const auto& e : edits) {
    session.history.clear();
    blocks_change change(set, 2, 5);  // runs past the end: blocks 2 and 3
    e.edit(set.getblocks()[3]);
    change.commit(session.history, "attributes of block");
    EXPECT_TRUE(session.history.undo(history_reach::editors)) << e.field;
    EXPECT_EQ(testing_support::encode(set.getblocks()[3]), testing_support::encode(tileweaveblock{}))
        << e.field;
  }
}

// A new block count replaces what the pixel editor shows: only the tile
// set and map editors take it back, and forth again with its blocks.
TEST_F(history_unit_test, a_block_count_change_goes_back_and_forth_outside_the_pixel_editor) {
  tileweave set;
  ASSERT_EQ(set.resizeblocks(4), NO_ERROR);
  tileset_change change(set);
  ASSERT_EQ(set.resizeblocks(6), NO_ERROR);
  set.getblocks()[5].eventnum = 9;
  change.commit(session.history, "block count 4 to 6");
  EXPECT_FALSE(session.history.undo(history_reach::anywhere));
  EXPECT_EQ(set.getnumofblocks(), 6);
  EXPECT_TRUE(session.history.undo(history_reach::editors));
  EXPECT_EQ(set.getnumofblocks(), 4);
  EXPECT_TRUE(session.history.redo(history_reach::editors));
  ASSERT_EQ(set.getnumofblocks(), 6);
  EXPECT_EQ(set.getblocks()[5].eventnum, 9);
}

// Colours changed after the palette was replaced by other contents belong
// to no step of the old ones.
TEST_F(history_unit_test, colours_are_recorded_only_for_the_contents_they_were_taken_from) {
  hueweave palette;
  showpalette(session.palette_shown, palette);
  colours_change change(&palette);
  palette.release();
  palette.setcolor(70, rgbcolor{63, 0, 0});
  change.commit(session.history, "colour 70");
  EXPECT_EQ(session.history.getcount(), 0);
}

// A colours step goes back and forth in the palette; the registers follow
// only while that palette is the one on the screen, and colours set on
// the screen behind the palette's back are no part of a step.
TEST_F(history_unit_test, a_colours_step_puts_the_palettes_colours_and_shows_them_when_on_the_screen) {
  const unsigned char grey[3] = {20, 20, 20};
  for (bool onscreen : {true, false}) {
    session.history.clear();
    hueweave palette;
    hueweave other;
    showpalette(session.palette_shown, palette);
    if (!onscreen) showpalette(session.palette_shown, other);
    const rgbcolor was = palette.getcolor(70);
    colours_change change(&palette);
    palette.setcolor(70, rgbcolor{63, 0, 0});
    setpalette(71, 1, grey);
    change.commit(session.history, "colour 70");
    ASSERT_EQ(session.history.getcount(), 1) << onscreen;
    setpalette(70, 1, grey);
    EXPECT_TRUE(session.history.undo(history_reach::anywhere)) << onscreen;
    EXPECT_EQ(palette.getcolor(70).red, was.red) << onscreen;
    EXPECT_EQ(machine.registers()[3 * 70], onscreen ? was.red : 20) << onscreen;
    EXPECT_EQ(machine.registers()[3 * 71], 20) << onscreen;
    EXPECT_TRUE(session.history.redo(history_reach::anywhere)) << onscreen;
    EXPECT_EQ(palette.getcolor(70).red, 63) << onscreen;
    EXPECT_EQ(machine.registers()[3 * 70], onscreen ? 63 : 20) << onscreen;
  }
}

}  // namespace
