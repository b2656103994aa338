// The editor configuration: its 80-byte file, what a failed load or save
// leaves, and the dialog with its file browser, driven by the scripted
// machine.
#include "gui/toolkit.h"
#include "model/files/config.h"
#include "editors/files/configdialog.h"
#include "editors/files/docflow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/files.h"
#include "support/harness.h"

namespace {

using testing_support::configbytes;
using testing_support::font_glyphs;
using testing_support::machine_test;
using testing_support::read_bytes;
using testing_support::write_bytes;

// Screen points of the configuration dialog (box at 45,55) and of the file
// browser (box at 30,5).
constexpr int NAME_FIELD_X = 150, NAME_FIELD_Y = 80;
constexpr int BROWSE_X = 245, BROWSE_Y = 85;
constexpr int DIALOG_OK_X = 130, DIALOG_CANCEL_X = 190, DIALOG_BUTTON_Y = 110;
constexpr int BROWSER_NAME_X = 188, BROWSER_NAME_Y = 60;
constexpr int BROWSER_FIRST_FILE_X = 200, BROWSER_FIRST_FILE_Y = 87;
constexpr int BROWSER_OK_X = 130, BROWSER_CANCEL_X = 190, BROWSER_BUTTON_Y = 175;

std::string mwvpath(const config& c) {
  char path[MAX_PATH_LENGTH];
  return c.getmwvfile().getpath(path);
}

class config_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    testing_support::make_system_font(textfont());
  }
  // Gives c a map path the way a run would: from a configuration file.
  void seed(config& c, const std::string& path) {
    write_bytes(world / "SEED.MED", configbytes(path));
    ASSERT_EQ(c.load("C:\\SEED.MED").code, NO_ERROR);
    ASSERT_EQ(mwvpath(c), path);
  }
  void startdialogs() {
    initvga();
    drawbox(0, 0, 320, 200, 2, 2);
    before.assign(machine.screen(), machine.screen() + 64000);
    showmouse();
  }
  bool screen_restored() const { return std::memcmp(before.data(), machine.screen(), before.size()) == 0; }
  bool shows(const std::string& text) const { return machine.find_text(glyphs, text).has_value(); }
  // Waits until the browser has closed and the configuration dialog is
  // back, so that the next click goes to the dialog.
  void letbrowserclose() { machine.wait_for_text(glyphs, "Editor Configuration"); }
  // Brings the cursor of the name field being edited to its start, from
  // wherever the click put it.
  void tofieldstart() {
    for (int i = 0; i < MAX_MASK_LENGTH; ++i) machine.extended_key(keys::SCAN_LEFT);
  }
  // Empties the name field being edited.
  void clearnamefield() {
    tofieldstart();
    for (int i = 0; i < MAX_MASK_LENGTH; ++i) machine.extended_key(keys::SCAN_DELETE);
  }

  testing_support::world_folder world;
  font_glyphs glyphs;
  std::vector<unsigned char> before;
};

TEST_F(config_test, a_new_configuration_saves_itself_as_config_med_without_asking) {
  config c;
  EXPECT_EQ(docflow(c).quicksave(), 0);  // in text mode a question would wait for a key and end the run
  EXPECT_EQ(read_bytes(world / "CONFIG.MED"), std::vector<unsigned char>(CONFIG_FILE_SIZE, 0));
  EXPECT_TRUE(c.getmwvfile().empty());
}

TEST_F(config_test, load_takes_the_80_bytes_and_save_writes_them_back) {
  struct roundtrip_case {
    std::vector<unsigned char> file;
    std::string path;
  } cases[] = {{configbytes("C:\\GAME\\MAPS\\TOWN.MWV"), "C:\\GAME\\MAPS\\TOWN.MWV"},
               {configbytes("TOWN.MWV", 0xAA), "TOWN.MWV"},
               {configbytes("", 0x55), ""},
               // no terminator in the file at all: the last byte gives way to one
               {std::vector<unsigned char>(CONFIG_FILE_SIZE, 'A'), std::string(79, 'A')}};
  for (const roundtrip_case& c : cases) {
    write_bytes(world / "CONFIG.MED", c.file);
    config loaded;
    ASSERT_EQ(loaded.load("C:\\CONFIG.MED").code, NO_ERROR) << c.path;
    EXPECT_EQ(mwvpath(loaded), c.path);
    ASSERT_EQ(loaded.save("C:\\OUT.MED").code, NO_ERROR) << c.path;
    const std::vector<unsigned char> saved = read_bytes(world / "OUT.MED");
    ASSERT_EQ(saved.size(), std::size_t{CONFIG_FILE_SIZE}) << c.path;
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + c.path.size()), c.path);
    EXPECT_EQ(saved[c.path.size()], 0) << "the path is terminated in the file: " << c.path;
  }
  EXPECT_EQ(machine.output(), "") << "no message on success";
}

TEST_F(config_test, browse_filename_takes_only_a_name_given_with_ok) {
  write_bytes(world / "FOREST.MWV", {1, 2, 3});
  write_bytes(world / "NOTES.TXT", {1});
  struct browse_case {
    const char* what;
    std::function<void()> script;
    int result;
    const char* path;
  } cases[] = {
      {"cancel",
       [&] {
         machine.click(BROWSER_FIRST_FILE_X, BROWSER_FIRST_FILE_Y).click(BROWSER_CANCEL_X, BROWSER_BUTTON_Y);
       },
       -1, "C:\\MAPS\\OLD.MWV"},
      {"ok without a name", [&] { machine.click(BROWSER_OK_X, BROWSER_BUTTON_Y); }, -1, "C:\\MAPS\\OLD.MWV"},
      {"picked from the list",
       [&] {
         machine.click(BROWSER_FIRST_FILE_X, BROWSER_FIRST_FILE_Y).click(BROWSER_OK_X, BROWSER_BUTTON_Y);
       },
       0, "C:\\FOREST.MWV"},
      {"typed without extension",
       [&] {
         machine.click(BROWSER_NAME_X, BROWSER_NAME_Y)
             .type("cave")
             .key(keys::ENTER)
             .click(BROWSER_OK_X, BROWSER_BUTTON_Y);
       },
       0, "C:\\CAVE.MWV"},
  };
  startdialogs();
  for (const browse_case& b : cases) {
    config c;
    seed(c, "C:\\MAPS\\OLD.MWV");
    bool titled = false;
    bool lists_only_maps = false;
    machine.call([&] {
      titled = shows("Select Mapweave");
      lists_only_maps = shows("FOREST.MWV") && !shows("NOTES.TXT");
    });
    b.script();
    EXPECT_EQ(browse_configured_map(c), b.result) << b.what;
    EXPECT_EQ(mwvpath(c), b.path) << b.what;
    EXPECT_TRUE(titled) << b.what;
    EXPECT_TRUE(lists_only_maps) << b.what;
    EXPECT_EQ(machine.steps_left(), 0u) << b.what;
  }
}

// A name typed without an extension gets the map's, as the tables' Add
// gives it; one with an extension keeps its own, and no name stays none.
TEST_F(config_test, typing_a_name_stores_it_in_upper_case_beside_the_old_map) {
  struct typing_case {
    const char* before;
    const char* typed;
    const char* shown;  // in the field, which shows no extension for no name
    const char* after;
  } cases[] = {{"C:\\GAME\\MAPS\\OLD.MWV", "town.mwv", "TOWN.MWV", "C:\\GAME\\MAPS\\TOWN.MWV"},
               {"", "town.mwv", "TOWN.MWV", "TOWN.MWV"},
               {"", "town", "TOWN.MWV", "TOWN.MWV"},
               {"C:\\GAME\\OLD.MWV", "town.map", "TOWN.MAP", "C:\\GAME\\TOWN.MAP"},
               {"", "", "", ""}};
  startdialogs();
  for (const typing_case& t : cases) {
    config c;
    seed(c, t.before);
    bool field_upper_cased = false;
    machine.click(NAME_FIELD_X, NAME_FIELD_Y);
    clearnamefield();
    machine.type(t.typed).key(keys::ENTER);
    machine.call([&] { field_upper_cased = *t.typed ? shows(t.shown) && !shows(t.typed) : !shows(".MWV"); });
    machine.click(DIALOG_OK_X, DIALOG_BUTTON_Y);
    EXPECT_EQ(edit_configuration(c), OK) << t.typed;
    EXPECT_EQ(mwvpath(c), t.after);
    EXPECT_TRUE(field_upper_cased) << t.typed;
    EXPECT_TRUE(screen_restored()) << t.typed;
    EXPECT_EQ(getmouseshown(), 0) << "the dialog leaves the pointer hidden";
    showmouse();
  }
}

TEST_F(config_test, the_dialog_shows_the_map_name_and_cancel_undoes_every_change) {
  write_bytes(world / "FOREST.MWV", {1, 2, 3});
  struct ending_case {
    int button_x;
    int result;
    const char* path;
  } cases[] = {{DIALOG_OK_X, OK, "C:\\OREST.MWV"}, {DIALOG_CANCEL_X, CANCEL, "C:\\MAPS\\OLD.MWV"}};
  startdialogs();
  for (const ending_case& e : cases) {
    config c;
    seed(c, "C:\\MAPS\\OLD.MWV");
    bool titled_with_old_name = false;
    bool new_name_shown = false;
    machine.call([&] { titled_with_old_name = shows("Editor Configuration") && shows("OLD.MWV"); });
    // Browse, cancel there (nothing changes), browse again and pick the map.
    machine.click(BROWSE_X, BROWSE_Y).click(BROWSER_CANCEL_X, BROWSER_BUTTON_Y);
    letbrowserclose();
    machine.click(BROWSE_X, BROWSE_Y)
        .click(BROWSER_FIRST_FILE_X, BROWSER_FIRST_FILE_Y)
        .click(BROWSER_OK_X, BROWSER_BUTTON_Y);
    letbrowserclose();
    machine.call([&] { new_name_shown = shows("FOREST.MWV") && !shows("OLD.MWV"); });
    // Then Delete takes the first letter in the field: Cancel undoes both.
    machine.click(NAME_FIELD_X, NAME_FIELD_Y);
    tofieldstart();
    machine.extended_key(keys::SCAN_DELETE).key(keys::ENTER);
    machine.click(e.button_x, DIALOG_BUTTON_Y);
    const int result = edit_configuration(c);
    EXPECT_EQ(result, e.result);
    EXPECT_EQ(mwvpath(c), e.path);
    EXPECT_TRUE(titled_with_old_name);
    EXPECT_TRUE(new_name_shown);
    EXPECT_TRUE(screen_restored());
    showmouse();
  }
}

TEST_F(config_test, a_missing_configuration_is_created_through_the_dialog_and_saved) {
  startdialogs();
  config c;
  bool asked = false;
  bool dialog_shown = false;
  machine.call([&] { asked = shows("CONFIG.MED doesn't exist.  Create it?"); });
  machine.key('y');
  machine.call([&] { dialog_shown = shows("Editor Configuration"); });
  machine.click(NAME_FIELD_X, NAME_FIELD_Y).type("town.mwv").key(keys::ENTER);
  machine.click(DIALOG_OK_X, DIALOG_BUTTON_Y);
  docflow flow(c, [&c] { make_configuration(c); });
  EXPECT_EQ(flow.quickload(), 0);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(dialog_shown);
  EXPECT_EQ(flow.getlastchoice(), YES);
  EXPECT_EQ(read_bytes(world / "CONFIG.MED"), configbytes("TOWN.MWV"));
  EXPECT_EQ(machine.steps_left(), 0u);
}

}  // namespace
