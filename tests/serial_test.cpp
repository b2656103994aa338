// The serial table: its file, its refusals and what a failed save
// leaves; and its editor dialog, driven through the scripted machine's
// mouse together with the file browser it opens.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editors/files/docflow.h"
#include "editors/files/serialedit.h"
#include "gui/toolkit.h"
#include "model/files/errors.h"
#include "model/files/serial.h"
#include "platform/keys.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/files.h"
#include "support/harness.h"

namespace {

using testing_support::font_glyphs;
using testing_support::machine_test;
using testing_support::read_bytes;
using testing_support::world_folder;
using testing_support::write_bytes;
using bytes = std::vector<unsigned char>;

// The editor's box stands at (75, 25); its buttons are 40 x 20 at box x 120.
constexpr int BOX_X = 75;
constexpr int BOX_Y = 25;
// Clicks aim at the middle of a button: box x 120 plus half of its 40 pixels gives 140, so screen
// x 215. The four buttons share this column, their middles 30 apart.
constexpr int BUTTON_X = BOX_X + 140;
constexpr int OK_Y = BOX_Y + 35;
constexpr int EDIT_Y = BOX_Y + 65;
constexpr int ADD_Y = BOX_Y + 95;
constexpr int DELETE_Y = BOX_Y + 125;
// The list and the name field are given by their top left corners, not by a point to click: the
// helpers add the row, or the size of the area to search.
constexpr int LIST_X = BOX_X + 10;
constexpr int LIST_Y = BOX_Y + 45;
constexpr int NAMEFIELD_X = BOX_X + 10;
constexpr int NAMEFIELD_Y = BOX_Y + 25;

// The file browser at (30, 5): its file list at box (140, 75), its name
// field at box (138, 50), OK at box (80, 160) and Cancel at box (140, 160).
constexpr int BROWSER_FILES_X = 30 + 170;
// The x lies 30 pixels inside the file list, ready to click, but the y is the list's top edge, to
// which filerow() adds the row.
constexpr int BROWSER_FILES_Y = 5 + 75;
constexpr int BROWSER_NAME_X = 30 + 138 + 40;
constexpr int BROWSER_NAME_Y = 5 + 50 + 6;
// Button middles again: OK at box x 80 plus 20 is 100, and y 160 plus 10 is 170.
constexpr int BROWSER_OK_X = 30 + 100;
constexpr int BROWSER_CANCEL_X = 30 + 160;
constexpr int BROWSER_BUTTON_Y = 5 + 170;

// The 80 bytes of an entry as a table holds them: the path, its
// terminator, filler that means nothing but must travel through a save
// unchanged, and the last byte a terminator.
bytes entrybytes(const std::string& path, unsigned char filler = 'x') {
  bytes field(MAX_PATH_LENGTH, filler);
  // The + 1 copies the terminator too, so a path may have at most MAX_PATH_LENGTH - 1 characters.
  // "C:\X.TWV" fills bytes 0 to 7, the terminator is byte 8, and filler runs from byte 9 to the
  // last but one.
  std::memcpy(field.data(), path.c_str(), path.size() + 1);
  field.back() = 0;
  return field;
}

// The header says what count says, whatever entries holds, so a test can write a header that
// disagrees with what follows. The count goes low byte first in two bytes: 3 becomes 03 00, and -1
// becomes FF FF.
bytes tablefile(int version, int count, const std::vector<bytes>& entries) {
  bytes file = {'S',
                'F',
                'F',
                static_cast<unsigned char>(version),
                static_cast<unsigned char>(count & 0xFF),
                static_cast<unsigned char>((count >> 8) & 0xFF)};
  for (const bytes& e : entries) file.insert(file.end(), e.begin(), e.end());
  return file;
}

// The reason of an outcome in the error box, as the flows show it.
int shown(const outcome& result) {
  // The error box waits for an answer, so a test queues answer_error() before it calls this.
  showoutcome(result);
  return result.code;
}

// Writes the first paths.size() slots, then sets the count. There may be at most
// MAX_SERIAL_ENTRIES paths.
void fill(serial_table& table, const std::vector<std::string>& paths) {
  for (std::size_t i = 0; i < paths.size(); ++i) {
    filepath p;
    p.setpath(paths[i].c_str());
    table.setentry(static_cast<int>(i), p);
  }
  table.setnum_of_entries(static_cast<int>(paths.size()));
}

std::vector<std::string> pathsof(const serial_table& table) {
  std::vector<std::string> paths;
  for (int i = 0; i < table.getnum_of_entries(); ++i) {
    // Cleared for each entry, so that a refused getpath() would give an empty string here and not
    // the path before it.
    char path[MAX_PATH_LENGTH] = {};
    table.getpath(i, path);
    paths.push_back(path);
  }
  return paths;
}

// Lists names and not contents: a test that must know a file is unchanged compares its bytes as
// well.
std::vector<std::string> folderlisting(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  return names;
}

// A test here first queues its clicks, keys and checks on the machine, then calls the dialog,
// which uses them up as it polls. The checks therefore run in the middle of that call, and the
// locals they capture by reference must live until it returns. Where steps_left() is compared with
// 0, the test also proves that the dialog did not close before the script was through.
class serial_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    // listrow() and filerow() measure this font while a test is still queuing its clicks, so it
    // has to be in place before the test body begins.
    testing_support::make_system_font(textfont());
    initvga();
    drawbox(0, 0, 320, 200, 2, 2);
    // The screen is 320 x 200 at one byte a pixel, hence 64000. The copy is taken after the
    // background is drawn and before the pointer is shown; screen_restored() compares with it once
    // a dialog has closed.
    before.assign(machine.screen(), machine.screen() + 64000);
    showmouse();
    // The dialogs build on these two: the type gives the titles "Tileweave Serial Table" and
    // "Select Tileweave", the mask limits the browser's list and supplies the extension for a name
    // typed without one.
    table.setmember_file_type("Tileweave");
    table.setmember_default_mask("*.TWV");
  }

  bool shows(const std::string& text) const { return machine.find_text(glyphs, text).has_value(); }
  bool shows_in(const std::string& text, int left, int top, int width, int height) const {
    // find_text() takes the right and bottom edges, not a size.
    return machine.find_text(glyphs, text, left, top, left + width, top + height).has_value();
  }
  bool screen_restored() const { return std::memcmp(before.data(), machine.screen(), before.size()) == 0; }

  // Lets whatever the last step started come to rest before the next
  // one: a dialog closing, the one under it redrawing and polling again.
  void settle() { machine.wait_polls(20); }
  // For a change that brings no new text to wait for, such as a list redrawn after a delete; where
  // a dialog or a message is to come up, look_for() waits for the text itself.
  void look(std::function<void()> check) {
    settle();
    machine.call(std::move(check));
  }
  // Checks the screen once text is up: a dialog's title or a message.
  void look_for(const std::string& text, std::function<void()> check) {
    // A text that never comes ends the run with script_ended, which names the text, so the check
    // is not reached on a wrong screen.
    machine.wait_for_text(glyphs, text).call(std::move(check));
  }

  // Expects the error box with message; answers it with its OK button.
  void answer_error(const std::string& message, bool& seen) {
    // Cleared while the script is being written, so a flag used again in a loop cannot carry over
    // a true from the round before. The check below runs after this method has returned: it holds
    // its own copy of message, but seen stays the caller's variable.
    seen = false;
    look_for(message, [this, message, &seen] { seen = shows("Error") && shows(message); });
    machine.click(160, 120);
  }

  // The middle of item row r of the editor's list and of the browser's file list.
  int listrow(int r) const {
    // Rows start 2 pixels below the list's top and are one pixel taller than the font; half the
    // font's height more hits the middle. With a font 8 high, row 2 is at 70 + 2 + 18 + 4 = 94.
    return LIST_Y + 2 + r * (textfont().getheight() + 1) + textfont().getheight() / 2;
  }
  int filerow(int r) const {
    return BROWSER_FILES_Y + 2 + r * (textfont().getheight() + 1) + textfont().getheight() / 2;
  }
  void clicklist(int r) {
    settle();
    machine.click(LIST_X + 30, listrow(r));
  }
  void clickbutton(int y) {
    settle();
    machine.click(BUTTON_X, y);
  }
  void clickbrowser(int x) {
    settle();
    machine.click(x, BROWSER_BUTTON_Y);
  }
  // A selected entry's name stands both here and in the list, so each is searched in its own
  // rectangle. They do not overlap: this one covers y 50 to 67, and the list starts at 70.
  bool namefield_shows(const std::string& name) const {
    return shows_in(name, NAMEFIELD_X, NAMEFIELD_Y, 70, 17);
  }
  bool list_shows(const std::string& name) const { return shows_in(name, LIST_X, LIST_Y, 85, 90); }

  // Picks a file of the browser's list and confirms with OK.
  void pickfile(int row) {
    // The row counts the files the browser lists, which are those that fit the mask, not all the
    // files of the folder.
    settle();
    machine.click(BROWSER_FILES_X, filerow(row));
    clickbrowser(BROWSER_OK_X);
  }
  // Types a name into the browser's name field and confirms with OK.
  void typefile(const std::string& name) {
    settle();
    // The click comes first, to put the keys into the name field.
    machine.click(BROWSER_NAME_X, BROWSER_NAME_Y).type(name).key(keys::ENTER);
    clickbrowser(BROWSER_OK_X);
  }

  // Its folder is drive C: for the code under test: what is saved as KEEP.TBL is read back at
  // world / "KEEP.TBL", and a file picked there gets a path beginning with C:\.
  world_folder world;
  serial_table table;
  std::vector<unsigned char> before;
  font_glyphs glyphs;
};

TEST_F(serial_test, a_new_table_has_its_default_words_and_no_entries) {
  // A table not set up by the fixture. It has two masks: "*.*" is for the files its entries name,
  // "*.TBL" for the table's own file.
  serial_table fresh;
  char type[MAX_FILE_TYPE_LENGTH];
  char mask[MAX_MASK_LENGTH];
  EXPECT_EQ(fresh.getnum_of_entries(), 0);
  EXPECT_STREQ(fresh.getmember_file_type(type), "File");
  EXPECT_STREQ(fresh.getmember_default_mask(mask), "*.*");
  EXPECT_STREQ(fresh.getdefault_mask(), "*.TBL");
  EXPECT_STREQ(fresh.getfile_type_string(), "Table");
}

TEST_F(serial_test, a_missing_table_is_created_through_the_editor_and_saved_at_once) {
  bool titled = false;
  machine.key('y');  // the create question
  look_for("Tileweave Serial Table", [&] { titled = shows("Tileweave Serial Table"); });
  clickbutton(OK_Y);
  // The function handed to docflow is what makes the missing table once the question is answered
  // with yes. Closing the editor with OK is enough to write the file: the signature, version 2 and
  // a count of 0, six bytes with no entries.
  EXPECT_EQ(docflow(table, [this] { make_serial_table(table); }).quickload("TWV.TBL"), 0);
  EXPECT_TRUE(titled);
  EXPECT_EQ(read_bytes(world / "TWV.TBL"), (bytes{'S', 'F', 'F', 2, 0, 0}));
  EXPECT_EQ(machine.steps_left(), 0u);
}

TEST_F(serial_test, saving_writes_the_header_and_each_entry_as_held_and_loads_back) {
  // Each entry has a different filler behind its terminator, so a save that tidied up those bytes
  // would be found out.
  const std::vector<bytes> held = {entrybytes("C:\\GAME\\TILES\\FOREST.TWV"),
                                   entrybytes("C:\\CAVE.TWV", 0xEE), entrybytes("TOWN.TWV", 0)};
  for (int i = 0; i < 3; ++i) {
    filepath p;
    // setbytes() is given the whole field, filler included; fill() passes on a path alone and
    // would not test this.
    p.setbytes(reinterpret_cast<const char*>(held[i].data()));
    table.setentry(i, p);
  }
  table.setnum_of_entries(3);
  ASSERT_EQ(table.save("THREE.TBL").code, NO_ERROR);
  const bytes written = read_bytes(world / "THREE.TBL");
  // 6 bytes of header and 3 entries of 80.
  EXPECT_EQ(written.size(), 246u);
  EXPECT_EQ(written, tablefile(2, 3, held));

  serial_table loaded;
  ASSERT_EQ(loaded.load("THREE.TBL").code, NO_ERROR);
  EXPECT_EQ(pathsof(loaded),
            (std::vector<std::string>{"C:\\GAME\\TILES\\FOREST.TWV", "C:\\CAVE.TWV", "TOWN.TWV"}));
  // Compared as raw memory, since a string comparison would stop at the terminator and miss the
  // filler.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(std::memcmp(loaded.getentry(i).getbytes(), held[i].data(), MAX_PATH_LENGTH), 0) << i;
}

TEST_F(serial_test, getpath_and_getfilename_answer_only_for_entries_in_use) {
  fill(table, {"C:\\GAME\\TILES\\FOREST.TWV", "C:\\B.TWV", "C:\\C.TWV"});
  char path[MAX_PATH_LENGTH] = "untouched";
  char name[MAX_MASK_LENGTH] = "untouched";
  EXPECT_EQ(table.getpath(0, path), 0);
  EXPECT_STREQ(path, "C:\\GAME\\TILES\\FOREST.TWV");
  EXPECT_EQ(table.getfilename(0, name), 0);
  EXPECT_STREQ(name, "FOREST.TWV");
  // The first number past the count, one below zero, and one past the last slot a table has. The
  // buffers are new in each round, to show that a refusal leaves them untouched.
  for (int n : {3, -1, MAX_SERIAL_ENTRIES}) {
    char p[MAX_PATH_LENGTH] = "untouched";
    char f[MAX_MASK_LENGTH] = "untouched";
    EXPECT_EQ(table.getpath(n, p), -1) << n;
    EXPECT_EQ(table.getfilename(n, f), -1) << n;
    EXPECT_STREQ(p, "untouched") << n;
    EXPECT_STREQ(f, "untouched") << n;
  }
}

TEST_F(serial_test, an_entry_without_terminator_is_cut_to_79_characters) {
  // The field is made here without entrybytes(), which would put a terminator in its last byte.
  // All 80 bytes are letters; the last gives way to the terminator, leaving 79.
  write_bytes(world / "LONG.TBL", tablefile(2, 1, {bytes(MAX_PATH_LENGTH, 'A')}));
  ASSERT_EQ(table.load("LONG.TBL").code, NO_ERROR);
  EXPECT_EQ(pathsof(table), (std::vector<std::string>{std::string(79, 'A')}));
}

TEST_F(serial_test, a_file_that_does_not_fit_is_refused_and_the_table_kept) {
  struct refusal_case {
    const char* name;
    bytes file;
    int result;
    std::string message;
  };
  // All 41 entries are really in the file, so it is refused for its count, one more than a table
  // holds, and not for ending too soon.
  const std::vector<bytes> fortyone(41, entrybytes("C:\\X.TWV"));
  const refusal_case cases[] = {
      {"signature", {'S', 'F', 'X', 2, 0, 0}, INVALID_FORMAT_ERROR, "Invalid serial table file"},
      {"version 1", tablefile(1, 1, {entrybytes("C:\\X.TWV")}), INVALID_FORMAT_ERROR,
       "Serial table version 1 is not supported (2 expected)"},
      {"version 200", tablefile(200, 0, {}), INVALID_FORMAT_ERROR,
       "Serial table version 200 is not supported (2 expected)"},
      {"count -1", tablefile(2, -1, {}), INVALID_FORMAT_ERROR, "Invalid serial table file"},
      {"count 41", tablefile(2, 41, fortyone), INVALID_FORMAT_ERROR, "Invalid serial table file"},
      {"header cut short", {'S', 'F', 'F', 2}, FILE_READ_ERROR, "Error reading serial table file"},
      {"missing", {}, FILE_OPEN_ERROR, "Error opening serial table file"},
  };
  for (const refusal_case& c : cases) {
    // Filled anew in each round, so that one case which did change the table cannot make the next
    // ones fail.
    fill(table, {"C:\\OLD\\A.TWV", "C:\\OLD\\B.TWV"});
    // The file of the round before has to go: the case "missing" has no bytes and writes nothing,
    // and would otherwise find the shortened header there.
    std::filesystem::remove(world / "BAD.TBL");
    if (!c.file.empty()) write_bytes(world / "BAD.TBL", c.file);
    bool seen = false;
    answer_error(c.message, seen);
    EXPECT_EQ(shown(table.load("BAD.TBL")), c.result) << c.name;
    EXPECT_TRUE(seen) << c.name;
    EXPECT_EQ(pathsof(table), (std::vector<std::string>{"C:\\OLD\\A.TWV", "C:\\OLD\\B.TWV"})) << c.name;
    EXPECT_LE(textfont().getwidth(c.message.c_str()) + 40, 320) << c.name << ": the box fits on the screen";
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
  }
}

TEST_F(serial_test, a_file_ending_inside_an_entry_keeps_the_header_and_complete_entries) {
  fill(table, {"C:\\OLD\\A.TWV", "C:\\OLD\\B.TWV", "C:\\OLD\\C.TWV", "C:\\OLD\\D.TWV"});
  // The header promises three entries, but the file holds two and 30 bytes of the third. The count
  // becomes 3, slots 0 and 1 are new, slot 2 keeps the old C.TWV, and the old D.TWV falls outside
  // the count.
  bytes file = tablefile(2, 3, {entrybytes("C:\\NEW\\A.TWV"), entrybytes("C:\\NEW\\B.TWV")});
  const bytes partial = entrybytes("C:\\NEW\\C.TWV");
  file.insert(file.end(), partial.begin(), partial.begin() + 30);
  write_bytes(world / "CUT.TBL", file);
  bool seen = false;
  answer_error("Error reading serial table file", seen);
  EXPECT_EQ(shown(table.load("CUT.TBL")), FILE_READ_ERROR);
  EXPECT_TRUE(seen);
  EXPECT_EQ(pathsof(table), (std::vector<std::string>{"C:\\NEW\\A.TWV", "C:\\NEW\\B.TWV", "C:\\OLD\\C.TWV"}));
}

TEST_F(serial_test, a_failed_save_reports_and_leaves_the_old_file) {
  fill(table, {"C:\\A.TWV", "C:\\B.TWV", "C:\\C.TWV"});
  ASSERT_EQ(table.save("KEEP.TBL").code, NO_ERROR);
  const bytes old = read_bytes(world / "KEEP.TBL");
  fill(table, {"C:\\D.TWV", "C:\\E.TWV", "C:\\F.TWV", "C:\\G.TWV"});
  // Taken before the failing saves, so that a partly written file left in the folder would show as
  // a difference.
  const std::vector<std::string> listing = folderlisting(world.path());

  // The first save opens its output but cannot finish it: four entries need 6 + 4 x 80 = 326 bytes
  // and the limit is 100. The second names a folder that does not exist and already fails at
  // opening.
  struct failure_case {
    const char* path;
    int result;
    const char* message;
  } cases[] = {{"KEEP.TBL", FILE_WRITE_ERROR, "Error writing serial table"},
               {"C:\\NOWHERE\\KEEP.TBL", FILE_OPEN_ERROR, "Error opening serial table for output"}};
  for (const failure_case& c : cases) {
    bool seen = false;
    answer_error(c.message, seen);
    int result = NO_ERROR;
    {
      // The limit lives in a block of its own, so it is gone before the files are looked at below.
      const testing_support::file_size_limit limit(100);
      result = shown(table.save(c.path));
    }
    EXPECT_EQ(result, c.result) << c.path;
    EXPECT_TRUE(seen) << c.path;
    EXPECT_EQ(read_bytes(world / "KEEP.TBL"), old) << c.path;
    EXPECT_EQ(folderlisting(world.path()), listing) << c.path << ": nothing was left beside it";
  }
}

TEST_F(serial_test, add_takes_the_whole_path_of_the_file_picked) {
  // One file fits the mask and one does not, so row 0 of the browser must be FOREST.TWV. A single
  // byte will do as content, since the table takes the path and not a tile set.
  write_bytes(world / "FOREST.TWV", {1});
  write_bytes(world / "TOWN.MWV", {1});
  bool browsing = false;
  bool listed = false;
  clickbutton(ADD_Y);
  look_for("Select Tileweave", [&] { browsing = shows("Select Tileweave") && !shows("TOWN.MWV"); });
  pickfile(0);
  // Selects the new entry, which puts its name into the name field and makes 0 the number the
  // editor returns.
  clicklist(0);
  look([&] { listed = list_shows("FOREST.TWV") && namefield_shows("FOREST.TWV"); });
  clickbutton(OK_Y);
  EXPECT_EQ(edit_serial_table(table), 0);
  EXPECT_TRUE(browsing);
  EXPECT_TRUE(listed);
  EXPECT_EQ(pathsof(table), (std::vector<std::string>{"C:\\FOREST.TWV"}));
  EXPECT_EQ(machine.steps_left(), 0u);
}

TEST_F(serial_test, a_name_typed_without_extension_gets_the_member_mask_extension) {
  // None of these files exists, and the browser gives their names all the same. "forest" takes
  // .TWV from the mask, while "cave.bin" has an extension and keeps it; both come back in
  // capitals.
  struct typed_case {
    const char* mask;
    const char* typed;
    const char* path;
  } cases[] = {{"*.TWV", "forest", "C:\\FOREST.TWV"},
               {"*.HWV", "night", "C:\\NIGHT.HWV"},
               {"*.TWV", "cave.bin", "C:\\CAVE.BIN"}};
  for (const typed_case& c : cases) {
    serial_table fresh;
    fresh.setmember_default_mask(c.mask);
    clickbutton(ADD_Y);
    typefile(c.typed);
    clickbutton(OK_Y);
    edit_serial_table(fresh);
    EXPECT_EQ(pathsof(fresh), (std::vector<std::string>{c.path})) << c.typed;
    EXPECT_EQ(machine.steps_left(), 0u) << c.typed;
  }
}

TEST_F(serial_test, add_changes_nothing_when_the_browser_gives_no_file) {
  fill(table, {"C:\\A.TWV"});
  // Two ways out of the browser without a file, Cancel and OK on an empty name. No entry was ever
  // selected, so the editor returns -1.
  clickbutton(ADD_Y);
  clickbrowser(BROWSER_CANCEL_X);
  clickbutton(ADD_Y);
  clickbrowser(BROWSER_OK_X);  // without a name
  clickbutton(OK_Y);
  EXPECT_EQ(edit_serial_table(table), -1);
  EXPECT_EQ(pathsof(table), (std::vector<std::string>{"C:\\A.TWV"}));
  EXPECT_EQ(machine.steps_left(), 0u);
}

TEST_F(serial_test, edit_repoints_the_selected_entry) {
  write_bytes(world / "SWAMP.TWV", {1});
  fill(table, {"C:\\A.TWV", "C:\\B.TWV", "C:\\C.TWV"});
  // Hides the function shown() within this test.
  bool shown = false;
  clicklist(1);
  clickbutton(EDIT_Y);
  pickfile(0);
  // The old name must be gone from the list as well, or an entry added beside it would pass.
  look([&] { shown = namefield_shows("SWAMP.TWV") && list_shows("SWAMP.TWV") && !list_shows("B.TWV"); });
  clickbutton(OK_Y);
  EXPECT_EQ(edit_serial_table(table), 1);
  EXPECT_TRUE(shown);
  EXPECT_EQ(pathsof(table), (std::vector<std::string>{"C:\\A.TWV", "C:\\SWAMP.TWV", "C:\\C.TWV"}));
}

TEST_F(serial_test, delete_moves_the_later_entries_down_and_the_selection_follows) {
  // The selection keeps its number while an entry is left there: deleting 1 of A, B, C brings C
  // down to 1. Deleting 2, the last, leaves nothing at 2, so the selection steps back to 1.
  struct delete_case {
    int row;
    std::vector<std::string> left;
    int selection;
    const char* namefield;
  } cases[] = {{1, {"C:\\A.TWV", "C:\\C.TWV"}, 1, "C.TWV"},
               {2, {"C:\\A.TWV", "C:\\B.TWV"}, 1, "B.TWV"},
               {0, {"C:\\B.TWV", "C:\\C.TWV"}, 0, "B.TWV"}};
  for (const delete_case& c : cases) {
    fill(table, {"C:\\A.TWV", "C:\\B.TWV", "C:\\C.TWV"});
    bool named = false;
    clicklist(c.row);
    clickbutton(DELETE_Y);
    look([&] { named = namefield_shows(c.namefield); });
    clickbutton(OK_Y);
    EXPECT_EQ(edit_serial_table(table), c.selection) << c.row;
    EXPECT_EQ(pathsof(table), c.left) << c.row;
    EXPECT_TRUE(named) << c.row;
  }
}

TEST_F(serial_test, deleting_the_only_entry_empties_list_and_name_field) {
  fill(table, {"C:\\ONLY.TWV"});
  bool before_delete = false;
  // Starts as true, so that the test fails if the check after the delete never runs.
  bool after_delete = true;
  clicklist(0);
  look([&] { before_delete = list_shows("ONLY.TWV") && namefield_shows("ONLY.TWV"); });
  clickbutton(DELETE_Y);
  look([&] { after_delete = shows("ONLY.TWV"); });
  clickbutton(OK_Y);
  EXPECT_EQ(edit_serial_table(table), -1);
  EXPECT_TRUE(before_delete);
  EXPECT_FALSE(after_delete);
  EXPECT_EQ(table.getnum_of_entries(), 0);
}

TEST_F(serial_test, the_41st_add_shows_that_the_table_is_full) {
  std::vector<std::string> forty;
  for (int i = 0; i < MAX_SERIAL_ENTRIES; ++i) forty.push_back("C:\\T" + std::to_string(i) + ".TWV");
  fill(table, forty);
  bool seen = false;
  // The message comes in place of the browser: no step for a browser is queued, and the script
  // must still come out even.
  clickbutton(ADD_Y);
  answer_error("Serial table is full", seen);
  clickbutton(OK_Y);
  EXPECT_EQ(edit_serial_table(table), -1);
  EXPECT_TRUE(seen);
  EXPECT_EQ(pathsof(table), forty);
  EXPECT_EQ(machine.steps_left(), 0u);
}

TEST_F(serial_test, closing_returns_the_selected_serial_number) {
  // Two clicks on the same row close the editor by themselves, so that case queues no OK; a click
  // left over would show in steps_left().
  struct close_case {
    const char* how;
    std::vector<int> rows_clicked;
    bool with_ok;
    int result;
  } cases[] = {{"Ok on entry 3", {3}, true, 3},
               {"Ok with none selected", {}, true, -1},
               {"double click on entry 2", {2, 2}, false, 2}};
  for (const close_case& c : cases) {
    fill(table, {"C:\\A.TWV", "C:\\B.TWV", "C:\\C.TWV", "C:\\D.TWV", "C:\\E.TWV"});
    for (int row : c.rows_clicked) clicklist(row);
    if (c.with_ok) clickbutton(OK_Y);
    EXPECT_EQ(edit_serial_table(table), c.result) << c.how;
    EXPECT_EQ(machine.steps_left(), 0u) << c.how << ": closed by the last click, not before";
    EXPECT_TRUE(screen_restored()) << c.how;
    // The same count that showmouse() left in SetUp: the dialog hid and showed the pointer equally
    // often.
    EXPECT_EQ(getmouseshown(), 1) << c.how;
  }
}

}  // namespace

namespace {

// A world of three maps on the tile sets and palettes of a table of
// four: ISLAND on sets 0 and 3 and palette 2, ISLET on set 2 and palette
// 0, TOWN on set 0 and palette 0.
class serial_users_test : public serial_test {
 protected:
  void SetUp() override {
    serial_test::SetUp();
    const struct {
      const char* name;
      testing_support::bytes serials;
      int palette;
    } maps[] = {{"ISLAND.MWV", {0, 3}, 2}, {"ISLET.MWV", {2}, 0}, {"TOWN.MWV", {0}, 0}};
    std::vector<std::string> names;
    for (const auto& m : maps) {
      testing_support::fileheader h;
      h.count = static_cast<int>(m.serials.size());
      h.palette = m.palette;
      write_bytes(world / m.name, testing_support::mapfile(h, m.serials, bytes(256, 0), bytes(256, 0)));
      names.push_back(std::string("C:\\") + m.name);
    }
    // The maps table alone names real files, for the editor to read which sets and palettes they
    // use. The other two tables get their entries from delete_entry().
    fill(tables.maps, names);
  }
  // Deletes entry row of the table, answering the question (if it comes)
  // with answer; what the question said, line by line.
  std::vector<std::string> delete_entry(serial_table& t, int row, char answer,
                                        const std::vector<std::string>& expected) {
    // Collects those expected lines that are on the screen, in the order expected, so equality
    // with the expected list means that each of them was shown.
    std::vector<std::string> seen;
    // The paths name no real files: what counts for the question is an entry's number, 0 to 3.
    fill(t, {"C:\\A.X", "C:\\B.X", "C:\\C.X", "C:\\D.X"});
    clicklist(row);
    clickbutton(DELETE_Y);
    // With nothing expected, neither a wait nor a key is queued, and answer goes unused.
    if (!expected.empty()) {
      look_for("Delete Entry", [&] {
        for (const std::string& line : expected)
          if (shows(line)) seen.push_back(line);
      });
      machine.key(answer);
    }
    clickbutton(OK_Y);
    // The editor finds the maps through tables, and t has to be its tile set or palette table for
    // a question to come.
    edit_serial_table(t, &tables);
    EXPECT_EQ(machine.steps_left(), 0u) << row;
    return seen;
  }

  world_tables tables;
};

// Maps name entries by number: a Delete that would make maps show other
// files names them and asks; No keeps the entry, Yes deletes it. Maps
// that name only earlier entries, or none of the table, are not asked
// about.
TEST_F(serial_users_test, deleting_an_entry_maps_use_names_them_and_asks_first) {
  // Sets in use are 0 and 3 by ISLAND, 2 by ISLET and 0 by TOWN. Deleting 2 takes ISLET's own set
  // and moves ISLAND's 3 down to 2; deleting 1, which no map names, still moves both 2 and 3. TOWN
  // stays out of each question, since no case deletes entry 0.
  struct users_case {
    const char* name;
    bool sets;  // the tile set table, else the palette table
    int row;
    char answer;
    std::vector<std::string> question;
    int left;  // entries afterwards
  } cases[] = {
      {"set 2, No",
       true,
       2,
       'n',
       {"ISLET.MWV names this tile set, and ISLAND.MWV names",
        "tile sets after this entry; they will show other files.", "Delete it?"},
       4},
      {"set 1, Yes",
       true,
       1,
       'y',
       {"ISLAND.MWV and ISLET.MWV name tile sets after this",
        "entry; they will show other files. Delete it?"},
       3},
      {"set 3, the last one",
       true,
       3,
       'n',
       {"ISLAND.MWV names this tile set; it will show another file.", "Delete it?"},
       4},
      {"palette 1",
       false,
       1,
       'n',
       {"ISLAND.MWV names a palette after this entry; it will", "show another file. Delete it?"},
       4},
  };
  for (const users_case& c : cases) {
    serial_table& t = c.sets ? tables.sets : tables.palettes;
    const std::vector<std::string> seen = delete_entry(t, c.row, c.answer, c.question);
    EXPECT_EQ(seen, c.question) << c.name;
    EXPECT_EQ(t.getnum_of_entries(), c.left) << c.name;
  }
}

TEST_F(serial_users_test, a_delete_that_renumbers_nothing_a_map_names_asks_nothing) {
  // Palette 3 is past every map's; and the map table's own entries, and a
  // table of no world, are no tile set's or palette's.
  delete_entry(tables.palettes, 3, 'n', {});
  // The entry went although the answer given was 'n': no question came for it to answer.
  EXPECT_EQ(tables.palettes.getnum_of_entries(), 3);
  serial_table alone;
  delete_entry(alone, 0, 'n', {});
  EXPECT_EQ(alone.getnum_of_entries(), 3);
}

// Esc closes the editor choosing nothing, whatever is selected: the map
// settings keep the slot it was opened for as it was.
TEST_F(serial_test, esc_closes_the_editor_with_nothing_chosen) {
  fill(table, {"C:\\A.TWV", "C:\\B.TWV", "C:\\C.TWV"});
  // With entry 2 selected, OK would return 2, so the -1 below can come only from Esc.
  clicklist(2);
  settle();
  machine.key(keys::ESC);
  EXPECT_EQ(edit_serial_table(table), -1);
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_EQ(table.getnum_of_entries(), 3);
}

}  // namespace
