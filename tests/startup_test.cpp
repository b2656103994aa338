#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main.h"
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

const std::vector<unsigned char> EMPTY_TABLE = {'S', 'F', 'F', 2, 0, 0};

class startup_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    machine.set_settling_polls(4);
    testing_support::make_system_font(basefont);
  }
  void make_world_font() { ASSERT_EQ(basefont.save("basefont.fff"), NO_ERROR); }
  void make_tables(std::initializer_list<const char*> names) {
    for (const char* name : names) write_bytes(world / name, EMPTY_TABLE);
  }
  void make_config() { write_bytes(world / "CONFIG.MED", std::vector<unsigned char>(80, 0)); }
  // Looks for a text while the program runs, remembering whether it showed.
  void expect_on_screen(const std::string& text, bool& seen) {
    machine.call([this, text, &seen] { seen = machine.find_text(glyphs, text).has_value(); });
  }
  world_folder world;
  font_glyphs glyphs{basefont};
};

TEST_F(startup_test, without_the_font_file_the_program_only_says_so) {
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(machine.output(), "Unable to load font file");
  EXPECT_EQ(machine.mode_changes(), 0) << "no graphics screen was set up";
}

TEST_F(startup_test, with_its_files_the_program_asks_nothing_and_ends_in_text_mode) {
  make_world_font();
  make_config();
  make_tables({"MWV.TBL", "TWV.TBL", "HWV.TBL"});
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(machine.output(), "");
  EXPECT_EQ(machine.mode_changes(), 2) << "mode 13h, then back to text";
  EXPECT_EQ(getvideomode(), VIDEO_MODE_TEXT);
  EXPECT_FALSE(machine.pointer_visible());
}

TEST_F(startup_test, a_missing_configuration_is_set_in_its_dialog_and_saved_whatever_the_answer) {
  for (int answer : {'y', 'n'}) {
    make_world_font();
    make_tables({"MWV.TBL", "TWV.TBL", "HWV.TBL"});
    std::filesystem::remove(world / "CONFIG.MED");
    bool asked = false, dialog = false;
    expect_on_screen("CONFIG.MED doesn't exist.  Create it?", asked);
    machine.key(answer);
    machine.wait_polls(5);
    expect_on_screen("Editor Configuration", dialog);
    machine.click(CONFIG_OK_X, CONFIG_OK_Y);
    EXPECT_EQ(mapweave_main(), 0);
    EXPECT_TRUE(asked) << char(answer);
    EXPECT_TRUE(dialog) << char(answer);
    EXPECT_EQ(read_bytes(world / "CONFIG.MED").size(), 80u) << char(answer);
  }
}

TEST_F(startup_test, a_missing_table_is_edited_and_written_whatever_the_answer) {
  for (int answer : {'y', 'n'}) {
    make_world_font();
    make_config();
    make_tables({"TWV.TBL", "HWV.TBL"});
    std::filesystem::remove(world / "MWV.TBL");
    bool asked = false, editor = false;
    expect_on_screen("MWV.TBL doesn't exist.  Create it?", asked);
    machine.key(answer);
    machine.wait_polls(5);
    expect_on_screen("Mapweave Serial Table", editor);
    machine.click(TABLE_OK_X, TABLE_OK_Y);
    EXPECT_EQ(mapweave_main(), 0);
    EXPECT_TRUE(asked) << char(answer);
    EXPECT_TRUE(editor) << char(answer);
    EXPECT_EQ(read_bytes(world / "MWV.TBL"), EMPTY_TABLE) << char(answer);
  }
}

TEST_F(startup_test, an_unreadable_table_is_reported_then_edited_and_written_again) {
  make_world_font();
  make_config();
  make_tables({"MWV.TBL", "HWV.TBL"});
  write_bytes(world / "TWV.TBL", {'X', 'Y', 'Z', 2, 0, 0});
  bool reported = false, editor = false;
  expect_on_screen("Invalid serial table file", reported);
  machine.click(ERROR_OK_X, ERROR_OK_Y).wait_polls(5);
  expect_on_screen("Tileweave Serial Table", editor);
  machine.click(TABLE_OK_X, TABLE_OK_Y);
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_TRUE(reported);
  EXPECT_TRUE(editor);
  EXPECT_EQ(read_bytes(world / "TWV.TBL"), EMPTY_TABLE);
}

}  // namespace
