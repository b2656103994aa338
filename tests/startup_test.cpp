#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/main.h"
#include "gui/toolkit.h"
#include "model/files/config.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"
#include "platform/keys.h"
#include "screen/vga.h"
#include "support/harness.h"

namespace {

using testing_support::font_glyphs;
using testing_support::machine_test;
using testing_support::read_bytes;
using testing_support::world_folder;
using testing_support::write_bytes;

// Where the buttons of the start-up dialogs are on the screen.
constexpr int CONFIG_OK_X = 45 + 65 + 20, CONFIG_OK_Y = 55 + 45 + 10;
constexpr int TABLE_OK_X = 75 + 120 + 20, TABLE_OK_Y = 25 + 25 + 10;
constexpr int ERROR_OK_X = 160, ERROR_OK_Y = 120;
constexpr int BROWSER_CANCEL_X = 190, BROWSER_CANCEL_Y = 175;

const std::vector<unsigned char> EMPTY_TABLE = {'S', 'F', 'F', 2, 0, 0};

class startup_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    machine.set_settling_polls(4);
    testing_support::make_system_font(textfont());
  }
  void make_world_font() { ASSERT_EQ(textfont().save("basefont.fff"), NO_ERROR); }
  // Tables whose entry 0 names a map, a tile set and a palette, with those
  // files, and a configuration naming the map.
  void make_world(bool with_config = true) {
    make_world_font();
    write_table("MWV.TBL", "WORLD.MWV");
    write_table("TWV.TBL", "GROUND.TWV");
    write_table("HWV.TBL", "COLOURS.HWV");
    tileweave tiles;
    ASSERT_EQ(tiles.save("GROUND.TWV").code, NO_ERROR);
    hueweave colours;
    ASSERT_EQ(colours.save("COLOURS.HWV").code, NO_ERROR);
    mapweave map;
    ASSERT_EQ(map.save("WORLD.MWV").code, NO_ERROR);
    if (with_config) make_config("WORLD.MWV");
  }
  void make_tables(std::initializer_list<const char*> names) {
    for (const char* name : names) write_bytes(world / name, EMPTY_TABLE);
  }
  void write_table(const char* name, const char* entry) { testing_support::write_table(name, entry); }
  void make_config(const char* map = "") {
    std::vector<unsigned char> bytes(80, 0);
    for (std::size_t i = 0; map[i]; ++i) bytes[i] = static_cast<unsigned char>(map[i]);
    write_bytes(world / "CONFIG.MED", bytes);
  }
  // Looks for a text while the program runs, remembering whether it showed.
  void expect_on_screen(const std::string& text, bool& seen) {
    machine.call([this, text, &seen] { seen = machine.find_text(glyphs, text).has_value(); });
  }
  // Lets polls pass until text is up.
  void wait_for(const std::string& text) { machine.wait_for_text(glyphs, text); }
  // Closes the about box the editor opens with. The editor behind it
  // shows nothing new to wait for: a few polls let it take the keyboard.
  void close_about() {
    wait_for("Mapweave Editor");
    machine.key(keys::ENTER).wait_polls(5);
  }
  // Closes the about box, then quits with nothing changed: "Exit to DOS"
  // is the only question.
  void quit_from_the_editor() {
    close_about();
    machine.key(keys::ESC).key('y');
  }
  world_folder world;
  font_glyphs glyphs;
};

TEST_F(startup_test, without_the_font_file_the_program_only_says_so_and_fails) {
  EXPECT_EQ(mapweave_main(), 1);
  EXPECT_EQ(machine.output(), "Unable to load font file\n");
  EXPECT_EQ(machine.mode_changes(), 0) << "no graphics screen was set up";
}

// Without a pointer device no dialog could be closed.
TEST_F(startup_test, without_a_mouse_driver_the_program_says_so_in_text_mode_and_ends) {
  make_world();
  machine.set_mouse_driver(false);
  machine.key(' ');
  try {
    mapweave_main();
    FAIL() << "the program went on without a pointer";
  } catch (const pc::program_exit& e) {
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_EQ(getvideomode(), VIDEO_MODE_TEXT);
  EXPECT_EQ(machine.output(), "\nError\nNo mouse driver installed!\nPress any key to continue...\n");
  EXPECT_EQ(machine.steps_left(), 0u) << "the message waited for the key";
}

TEST_F(startup_test, with_its_files_the_program_runs_the_editor_and_ends_in_text_mode) {
  make_world();
  bool editing = false;
  machine.wait_for_text(glyphs, "Mapweave Editor").call([&] {
    editing = machine.find_text(glyphs, "Mapweave Editor").has_value();
  });
  quit_from_the_editor();
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_TRUE(editing) << "the editor opens with its about box";
  EXPECT_EQ(machine.output(), "");
  EXPECT_EQ(machine.mode_changes(), 2) << "mode 13h, then back to text";
  EXPECT_EQ(getvideomode(), VIDEO_MODE_TEXT);
  EXPECT_FALSE(machine.pointer_visible());
  EXPECT_EQ(machine.steps_left(), 0u);
}

TEST_F(startup_test, a_missing_configuration_is_set_in_its_dialog_and_saved_whatever_the_answer) {
  for (int answer : {'y', 'n'}) {
    make_world(false);
    std::filesystem::remove(world / "CONFIG.MED");
    bool asked = false, dialog = false, browsing = false;
    expect_on_screen("CONFIG.MED doesn't exist.  Create it?", asked);
    machine.key(answer);
    wait_for("Editor Configuration");
    expect_on_screen("Editor Configuration", dialog);
    machine.click(CONFIG_OK_X, CONFIG_OK_Y);
    wait_for("Load Mapweave");
    // No map named: the browser for maps comes before the editor.
    expect_on_screen("Load Mapweave", browsing);
    machine.click(BROWSER_CANCEL_X, BROWSER_CANCEL_Y);
    // The editor runs on a new map without a name; nothing changed, so
    // quitting asks only "Exit to DOS" and writes no map.
    close_about();
    machine.key(keys::ESC).key('y');
    EXPECT_EQ(mapweave_main(), 0);
    EXPECT_EQ(machine.steps_left(), 0u) << char(answer);
    EXPECT_FALSE(std::filesystem::exists(world / "FRESH.MWV")) << char(answer);
    EXPECT_TRUE(asked) << char(answer);
    EXPECT_TRUE(dialog) << char(answer);
    EXPECT_TRUE(browsing) << char(answer);
    EXPECT_EQ(read_bytes(world / "CONFIG.MED").size(), 80u) << char(answer);
  }
}

TEST_F(startup_test, a_missing_table_is_edited_and_written_whatever_the_answer) {
  for (int answer : {'y', 'n'}) {
    make_world();
    std::filesystem::remove(world / "MWV.TBL");
    bool asked = false, editor = false;
    expect_on_screen("MWV.TBL doesn't exist.  Create it?", asked);
    machine.key(answer);
    wait_for("Mapweave Serial Table");
    expect_on_screen("Mapweave Serial Table", editor);
    machine.click(TABLE_OK_X, TABLE_OK_Y);
    quit_from_the_editor();
    EXPECT_EQ(mapweave_main(), 0);
    EXPECT_TRUE(asked) << char(answer);
    EXPECT_TRUE(editor) << char(answer);
    EXPECT_EQ(read_bytes(world / "MWV.TBL"), EMPTY_TABLE) << char(answer);
  }
}

TEST_F(startup_test, an_unreadable_table_is_reported_then_edited_and_written_again) {
  make_world();
  write_bytes(world / "MWV.TBL", {'X', 'Y', 'Z', 2, 0, 0});
  bool reported = false, editor = false;
  expect_on_screen("Invalid serial table file", reported);
  machine.click(ERROR_OK_X, ERROR_OK_Y);
  wait_for("Mapweave Serial Table");
  expect_on_screen("Mapweave Serial Table", editor);
  machine.click(TABLE_OK_X, TABLE_OK_Y);
  quit_from_the_editor();
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_TRUE(reported);
  EXPECT_TRUE(editor);
  EXPECT_EQ(read_bytes(world / "MWV.TBL"), EMPTY_TABLE);
}

TEST_F(startup_test, a_configured_map_that_cannot_be_had_ends_with_three_boxes_in_text_mode) {
  make_world();
  make_config("GONE.MWV");
  std::vector<std::string> seen;
  auto look = [&](const char* text) {
    machine.wait_for_text(glyphs, text).call([&, text] {
      if (machine.find_text(glyphs, text)) seen.push_back(text);
    });
  };
  machine.key('n');  // "GONE.MWV doesn't exist.  Create it?"
  look("We have a problem");
  machine.click(ERROR_OK_X, ERROR_OK_Y);
  look("Ba Bye");
  machine.click(ERROR_OK_X, ERROR_OK_Y);
  look("I think I stayed up too late tonight");
  machine.click(ERROR_OK_X, ERROR_OK_Y);
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"We have a problem", "Ba Bye",
                                            "I think I stayed up too late tonight"}));
  EXPECT_EQ(getvideomode(), VIDEO_MODE_TEXT);
}

// The font installed with the program, in a folder of its own outside
// the world, as the machine reports it.
class installed_font {
 public:
  explicit installed_font(pc::scripted_machine& machine, const std::vector<unsigned char>& bytes)
      : folder_(std::filesystem::temp_directory_path() /
                ("mapweave-installed-" + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(folder_);
    write_bytes(folder_ / "basefont.fff", bytes);
    machine.set_installed_data_folder(folder_.string());
  }
  ~installed_font() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  installed_font(const installed_font&) = delete;
  installed_font& operator=(const installed_font&) = delete;

 private:
  std::filesystem::path folder_;
};

// `mapweave` in an empty folder: the installed font is copied in, then
// every missing file is asked for, made in its dialog and written.
TEST_F(startup_test, an_empty_world_folder_gets_the_installed_font_and_is_walked_through_its_files) {
  make_world_font();
  const auto font_bytes = read_bytes(world / "basefont.fff");
  std::filesystem::remove(world / "basefont.fff");
  installed_font installed(machine, font_bytes);
  std::vector<std::string> asked;
  auto answer_yes = [&](const std::string& question) {
    wait_for(question);
    machine.call([&, question] {
      if (machine.find_text(glyphs, question)) asked.push_back(question);
    });
    machine.key('y');
  };
  answer_yes("CONFIG.MED doesn't exist.  Create it?");
  wait_for("Editor Configuration");
  machine.click(CONFIG_OK_X, CONFIG_OK_Y);
  for (const char* table : {"MWV.TBL", "TWV.TBL", "HWV.TBL"}) {
    answer_yes(std::string(table) + " doesn't exist.  Create it?");
    wait_for("Serial Table");
    machine.click(TABLE_OK_X, TABLE_OK_Y);
  }
  // With every file made, the browser offers the maps; the test ends there.
  bool browsing = false;
  wait_for("Load Mapweave");
  expect_on_screen("Load Mapweave", browsing);
  EXPECT_THROW(mapweave_main(), pc::script_ended);
  EXPECT_TRUE(browsing);
  EXPECT_EQ(read_bytes(world / "basefont.fff"), font_bytes);
  EXPECT_EQ(asked, (std::vector<std::string>{
                       "CONFIG.MED doesn't exist.  Create it?", "MWV.TBL doesn't exist.  Create it?",
                       "TWV.TBL doesn't exist.  Create it?", "HWV.TBL doesn't exist.  Create it?"}));
  for (const char* name : {"CONFIG.MED", "MWV.TBL", "TWV.TBL", "HWV.TBL"})
    EXPECT_TRUE(std::filesystem::exists(world / name)) << name;
}

// A world's own font is its own: the installed one never replaces it,
// whatever the case of its name.
TEST_F(startup_test, a_world_font_is_used_as_it_is_and_never_replaced_by_the_installed_one) {
  make_world();
  std::filesystem::rename(world / "basefont.fff", world / "BASEFONT.FFF");
  const auto own = read_bytes(world / "BASEFONT.FFF");
  installed_font installed(machine, {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
  quit_from_the_editor();
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(read_bytes(world / "BASEFONT.FFF"), own);
  EXPECT_FALSE(std::filesystem::exists(world / "basefont.fff"));
  EXPECT_EQ(machine.output(), "");
}

TEST_F(startup_test, the_palette_is_in_the_registers_before_the_tile_sets_load) {
  make_world();
  hueweave colours;
  ASSERT_EQ(colours.load("COLOURS.HWV").code, NO_ERROR);
  // The palette file gets its own colour for register 100.
  colours.setcolor(100, rgbcolor{7, 9, 11});
  colours.save("COLOURS.HWV");
  std::filesystem::remove(world / "GROUND.TWV");
  std::vector<int> register_100;
  wait_for("GROUND.TWV doesn't exist.  Create it?");
  machine.call([&] {
    std::uint8_t r, g, b;
    machine.get_register(100, r, g, b);
    register_100 = {r, g, b};
  });
  machine.key('y');  // "GROUND.TWV doesn't exist.  Create it?"
  wait_for("Tileweave Settings");
  machine.click(160, 115);  // OK in the block count dialog of the new tile set
  close_about();
  machine.key(keys::ESC).key('y').key('n');  // the new set is in no file yet: asked about
  initvga();                                 // the default colours again before the program starts
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(register_100, (std::vector<int>{7, 9, 11}));
}

}  // namespace

namespace {

TEST_F(startup_test, a_stamp_saved_from_the_editor_is_exactly_the_change_in_the_map_file) {
  make_world();
  {
    mapweave map;
    for (int i = 0; i < map.getcellcount(); ++i) map.getblock_data()[i] = 3;
    ASSERT_EQ(map.save("WORLD.MWV").code, NO_ERROR);
  }
  const auto before = read_bytes(world / "WORLD.MWV");
  // Close the about box, right-click map cell (2, 2) with the block buffer
  // as it starts (block 0 of tile set 0), save the map but not its tile set
  // or palette, then quit: nothing is changed any more, so only "Exit to
  // DOS" is asked.
  close_about();
  machine.move(2 * 24 + 10, 2 * 20 + 10).press(pc::mouse_button::right).release(pc::mouse_button::right);
  machine.wait_polls(5).key('s').key('y').key('n').key('n');
  machine.wait_polls(5).key(keys::ESC).key('y');
  EXPECT_EQ(mapweave_main(), 0);
  auto expected = before;
  const int cell = 2 * 64 + 2;
  expected[20 + 1 + cell] = 0;
  ASSERT_NE(expected, before) << "the stamp must make a difference for this test to mean anything";
  expected[20 + 1 + 4096 + cell] = 0;
  EXPECT_EQ(read_bytes(world / "WORLD.MWV"), expected);

  // Start again (a new run, a new session) and quit without saving: the
  // file stays as saved.
  make_config("WORLD.MWV");
  quit_from_the_editor();
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(read_bytes(world / "WORLD.MWV"), expected);
}

}  // namespace
