/*
 * Drives path handling, the file browser and a document's load and save flows through scripted
 * input. A test first queues clicks, keys and checks on the machine, then calls browse() or a
 * docflow method, which works through those steps while it waits for input. Lambdas queued with
 * call() look at the screen while a dialog is up and store what they see in locals, which are
 * tested after the call returns. The fixtures build on one another: browser_test lays out a small
 * world folder and document_test adds text files to it, so row numbers in the scripts depend on
 * what those folders hold.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editors/files/docflow.h"
#include "editors/files/filebrowser.h"
#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "model/files/fileio.h"
#include "platform/dosfs.h"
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

// Joins the five parts with bars so that one string comparison covers them all. Each getter writes
// into a buffer of its own: the pointers may all be fetched before the first is copied, so a
// shared buffer could show the last part several times.
std::string components(const filepath& p) {
  char drive[MAX_DRIVE_LENGTH], dir[MAX_DIR_LENGTH], name[MAX_NAME_LENGTH], ext[MAX_EXT_LENGTH],
      filename[MAX_MASK_LENGTH];
  return std::string(p.getdrive(drive)) + "|" + p.getdir(dir) + "|" + p.getname(name) + "|" + p.getext(ext) +
         "|" + p.getfilename(filename);
}

std::string whole(const filepath& p) {
  char text[MAX_PATH_LENGTH];
  return p.getpath(text);
}

// A path without a directory reads back as "\", not as empty. The extension starts at the last
// dot, so A.B.C gives A.B and .C, while a final ".." belongs to the directory. A name is cut to 8
// letters, LONGFILENAME to LONGFILE, and leading blanks are dropped. Only a backslash separates
// folders from the name in the getters' dir part of the plain cases; dir/sub/ shows that a forward
// slash does too.
TEST(filepath_test, splits_a_path_into_its_components) {
  struct split_case {
    const char* path;
    const char* expected;  // drive|dir|name|ext|filename
  } cases[] = {
      {"C:\\GAME\\MAPS\\TOWN.MWV", "C:|\\GAME\\MAPS\\|TOWN|.MWV|TOWN.MWV"},
      {"TOWN.MWV", "|\\|TOWN|.MWV|TOWN.MWV"},
      {"MAPS\\TOWN.MWV", "|\\MAPS\\|TOWN|.MWV|TOWN.MWV"},
      {"C:\\GAME\\..", "C:|\\GAME\\..|||"},
      {"C:\\P\\LONGFILENAME.TWV", "C:|\\P\\|LONGFILE|.TWV|LONGFILE.TWV"},
      {"  C:\\A\\B.TBL", "C:|\\A\\|B|.TBL|B.TBL"},
      {"C:A.B.C", "C:|\\|A.B|.C|A.B.C"},
      {"dir/sub/file.ext", "|\\dir/sub/|file|.ext|file.ext"},
      {"*.TWV", "|\\|*|.TWV|*.TWV"},
      {"", "|\\|||"},
  };
  for (const split_case& c : cases) {
    filepath p;
    p.setpath(c.path);
    EXPECT_EQ(components(p), c.expected) << c.path;
  }
}

// setext takes the extension with or without its dot, and an empty one removes the dot as well.
// setfilename replaces name and extension together, so NOEXT loses .TBL, while setname keeps it.
// setfilename cuts at 12 characters without regard to the dot: the 11 letters of TOOLONGNAME and
// the dot fill it, and TWVX is lost.
TEST(filepath_test, replaces_one_component_and_keeps_the_others) {
  struct change_case {
    const char* path;
    void (*change)(filepath&);
    const char* expected;
  } cases[] = {
      {"\\A\\B.TWV", [](filepath& p) { p.setdrive("D:"); }, "D:\\A\\B.TWV"},
      {"C:\\A\\B.TWV", [](filepath& p) { p.setdrive(""); }, "\\A\\B.TWV"},
      {"C:\\P\\DAY", [](filepath& p) { p.setext("HWV"); }, "C:\\P\\DAY.HWV"},
      {"C:\\P\\DAY", [](filepath& p) { p.setext(".HWV"); }, "C:\\P\\DAY.HWV"},
      {"C:\\P\\DAY.HWV", [](filepath& p) { p.setext(""); }, "C:\\P\\DAY"},
      {"C:\\P\\OLD.TBL", [](filepath& p) { p.setfilename("NOEXT"); }, "C:\\P\\NOEXT"},
      {"C:\\P\\OLD.TBL", [](filepath& p) { p.setfilename("A.B"); }, "C:\\P\\A.B"},
      {"C:\\P\\OLD.TBL", [](filepath& p) { p.setfilename(""); }, "C:\\P\\"},
      {"C:\\P\\OLD.TBL", [](filepath& p) { p.setname("NEW"); }, "C:\\P\\NEW.TBL"},
      {"C:\\P\\OLD.TBL", [](filepath& p) { p.setfilename("TOOLONGNAME.TWVX"); }, "C:\\P\\TOOLONGNAME."},
  };
  for (const change_case& c : cases) {
    filepath p;
    p.setpath(c.path);
    c.change(p);
    EXPECT_EQ(whole(p), c.expected) << c.path;
  }
}

// setdir writes to its argument, so the caller must pass an array with room for one more
// character. "MAPS" becomes "\MAPS", 6 of the 10 bytes with its terminator; an empty string
// becomes "\", which names the root.
TEST(filepath_test, setdir_puts_a_backslash_in_front_in_the_callers_string) {
  filepath p;
  p.setpath("C:\\X\\TOWN.MWV");
  char dir[10] = "MAPS";
  p.setdir(dir);
  EXPECT_EQ(whole(p), "C:\\MAPS\\TOWN.MWV");
  EXPECT_STREQ(dir, "\\MAPS");
  char root[4] = "";
  p.setdir(root);
  EXPECT_EQ(whole(p), "C:\\TOWN.MWV");
}

// A whole path holds at most 79 characters and a terminator. The first path has 132 characters and
// is cut to 79, and a name of 100 letters cannot push it past that. The bytes given to setbytes
// hold no terminator at all, so the 79 read back show that one is put in.
TEST(filepath_test, long_values_are_cut_to_fit_with_a_terminator) {
  filepath p;
  const std::string longpath = "C:\\" + std::string(120, 'D') + "\\FILE.TWV";
  p.setpath(longpath.c_str());
  EXPECT_EQ(whole(p).size(), 79u);
  p.setname(std::string(100, 'N').c_str());
  EXPECT_EQ(whole(p).size(), 79u);
  char bytes[MAX_PATH_LENGTH];
  std::memset(bytes, 'x', sizeof bytes);
  p.setbytes(bytes);
  EXPECT_EQ(whole(p), std::string(79, 'x'));
}

}  // namespace

namespace {

// Screen positions of the browser's parts (its box stands at (30, 5)).
constexpr int NAME_FIELD_X = 200, NAME_FIELD_Y = 60;
constexpr int MASK_FIELD_X = 70, MASK_FIELD_Y = 60;
constexpr int OK_X = 130, OK_Y = 175;
constexpr int CANCEL_X = 190, CANCEL_Y = 175;
// The middle of a list row, 11 pixels to a row: row 0 is at 87 and row 1 at 98. The directory list
// and the file list share these rows.
int file_row_y(int row) { return 80 + 2 + 11 * row + 5; }
constexpr int FILE_LIST_X = 200;
constexpr int DIR_LIST_X = 70;

// Gives a test a drawn screen, a mouse and a world folder that the browser sees as the root of C:.
// The root holds two folders and four files, and the tests count rows by that content, so a name
// added here moves the rows they click.
class browser_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    testing_support::make_system_font(textfont());
    initvga();
    showmouse();
    std::filesystem::create_directories(world / "GAME" / "MAPS");
    std::filesystem::create_directories(world / "TILES");
    // One name is lower case on the host, so that a list showing WATER.TWV proves the change to
    // upper case. The two extensions let a mask leave something out.
    for (const char* name : {"FOREST.TWV", "water.twv", "DAY.HWV", "NIGHT.HWV"})
      write_bytes(world / name, {1, 2, 3});
    write_bytes(world / "GAME" / "TOWN.MWV", {1});
  }
  std::vector<std::string> dirs(const filebrowser& b) const {
    std::vector<std::string> names;
    for (int i = 0; i < b.getnumofdirs(); ++i) names.push_back(b.getdirentry(i));
    return names;
  }
  std::vector<std::string> files(const filebrowser& b) const {
    std::vector<std::string> names;
    for (int i = 0; i < b.getnumoffiles(); ++i) names.push_back(b.getfileentry(i));
    return names;
  }
  bool shows(const std::string& text) const { return machine.find_text(glyphs, text).has_value(); }
  // What is in the name field, found in its box.
  bool name_field_shows(const std::string& text) const {
    // The search is kept to the field's box because the file list can show the same name at the
    // same time; a search of the whole screen would find it there.
    return machine.find_text(glyphs, text, 168, 55, 264, 72).has_value();
  }
  // Lets the dialog finish handling the click before a check looks at it.
  pc::scripted_machine& settled() { return machine.wait_polls(5); }
  world_folder world;
  font_glyphs glyphs;
};

// The root lists no "." or "..", and the drive comes after the folders. The two .HWV files are
// absent from the list because the mask leaves them out. The lists are read from inside the
// running dialog.
TEST_F(browser_test, lists_directories_then_drives_and_the_files_that_match) {
  filebrowser b;
  b.setfilemask("*.TWV");
  std::vector<std::string> seen_dirs, seen_files;
  bool titled = false;
  b.setboxtitle("Load Tileweave");
  machine.call([&] {
    seen_dirs = dirs(b);
    seen_files = files(b);
    titled = shows("Load Tileweave") && shows("Directory: C:\\");
  });
  machine.click(CANCEL_X, CANCEL_Y);
  EXPECT_EQ(b.browse(), CANCEL);
  EXPECT_TRUE(titled);
  EXPECT_EQ(seen_dirs, (std::vector<std::string>{"GAME", "TILES", "C:"}));
  EXPECT_EQ(seen_files, (std::vector<std::string>{"FOREST.TWV", "WATER.TWV"}));
}

TEST_F(browser_test, moves_into_directories_and_back_up_with_a_double_click) {
  filebrowser b;
  b.setfilemask("*.*");
  std::vector<std::string> in_game, back_at_root;
  bool shows_game = false, shows_root = false;
  machine.click(DIR_LIST_X, file_row_y(0)).click(DIR_LIST_X, file_row_y(0));  // GAME
  settled().call([&] {
    in_game = dirs(b);
    shows_game = shows("Directory: C:\\GAME\\");
  });
  // The rows have changed by now: inside GAME the list is ".", "..", "MAPS", "C:", so row 1 is the
  // way up, where row 0 was GAME in the root.
  machine.click(DIR_LIST_X, file_row_y(1)).click(DIR_LIST_X, file_row_y(1));  // ..
  settled().call([&] {
    back_at_root = dirs(b);
    shows_root = shows("Directory: C:\\");
  });
  machine.click(OK_X, OK_Y);
  EXPECT_EQ(b.browse(), OK);
  EXPECT_EQ(in_game, (std::vector<std::string>{".", "..", "MAPS", "C:"}));
  EXPECT_TRUE(shows_game);
  EXPECT_EQ(back_at_root, (std::vector<std::string>{"GAME", "TILES", "C:"}));
  EXPECT_TRUE(shows_root);
  EXPECT_EQ(whole(b.getcurrent_selection()), "C:\\");
}

TEST_F(browser_test, a_typed_name_is_returned_in_upper_case_in_the_current_directory) {
  // With GAME as the current directory, the result tells three candidates apart: the root, the
  // TILES folder of the old selection, and GAME, which is the one that counts.
  ASSERT_EQ(dos::chdir("GAME"), 0);
  filebrowser b;
  b.setfilemask("*.TWV");
  filepath elsewhere;
  elsewhere.setpath("C:\\TILES\\OLD.TWV");
  b.setcurrent_selection(elsewhere);
  bool name_field_empty = false;
  machine.call([&] { name_field_empty = !name_field_shows("OLD.TWV"); });
  machine.click(NAME_FIELD_X, NAME_FIELD_Y).type("forest.twv").key(keys::ENTER).click(OK_X, OK_Y);
  EXPECT_EQ(b.browse(), OK);
  EXPECT_TRUE(name_field_empty) << "every browse starts with an empty name";
  EXPECT_EQ(whole(b.getcurrent_selection()), "C:\\GAME\\FOREST.TWV");
  ASSERT_EQ(dos::chdir("\\"), 0);
}

// One browser object is used three times. A single click fills the name and still needs OK; a
// double click ends browse() with OK by itself. The last run shows that the name chosen before
// does not carry over: the selection is the directory alone.
TEST_F(browser_test, picking_files_fills_the_name_and_a_double_click_chooses) {
  filebrowser b;
  b.setfilemask("*.TWV");
  bool name_shown = false;
  machine.click(FILE_LIST_X, file_row_y(1));
  settled().call([&] { name_shown = name_field_shows("WATER.TWV"); });
  machine.click(OK_X, OK_Y);
  EXPECT_EQ(b.browse(), OK);
  EXPECT_TRUE(name_shown);
  EXPECT_EQ(whole(b.getcurrent_selection()), "C:\\WATER.TWV");

  machine.click(FILE_LIST_X, file_row_y(0)).click(FILE_LIST_X, file_row_y(0));
  EXPECT_EQ(b.browse(), OK);
  EXPECT_EQ(whole(b.getcurrent_selection()), "C:\\FOREST.TWV");

  machine.click(OK_X, OK_Y);
  EXPECT_EQ(b.browse(), OK);
  EXPECT_EQ(whole(b.getcurrent_selection()), "C:\\") << "OK without a name";
}

// A picked name leaves the field when the mask changes but is still what OK returns, so
// C:\FOREST.TWV comes back though the list holds only .HWV files. A typed name behaves differently
// in the field, where it stays visible through a new mask.
TEST_F(browser_test, a_new_mask_rebuilds_the_files_and_keeps_the_name_picked) {
  filebrowser b;
  b.setfilemask("*.TWV");
  std::vector<std::string> after;
  bool name_cleared = false;
  machine.click(FILE_LIST_X, file_row_y(0));
  // The mask field: erase "*.TWV" and type another.
  machine.click(MASK_FIELD_X, MASK_FIELD_Y);
  // The cursor starts at the front of the field and backspace erases to its left, so it has to
  // pass the 5 characters of "*.TWV" before 5 backspaces can clear them.
  for (int i = 0; i < 5; ++i) machine.extended_key(keys::SCAN_RIGHT);
  for (int i = 0; i < 5; ++i) machine.key(keys::BACKSPACE);
  machine.type("*.HWV").key(keys::ENTER);
  settled().call([&] {
    after = files(b);
    name_cleared = !name_field_shows("FOREST.TWV");
  });
  machine.click(OK_X, OK_Y);
  EXPECT_EQ(b.browse(), OK);
  EXPECT_EQ(after, (std::vector<std::string>{"DAY.HWV", "NIGHT.HWV"}));
  EXPECT_TRUE(name_cleared);
  EXPECT_EQ(whole(b.getcurrent_selection()), "C:\\FOREST.TWV");
}

// Unlike a new mask, a change of folder drops the picked name altogether. If it were kept, OK
// would return C:\GAME\FOREST.TWV, a file that does not exist.
TEST_F(browser_test, a_name_picked_in_one_directory_is_not_chosen_in_another) {
  filebrowser b;
  b.setfilemask("*.TWV");
  bool name_field_empty = false;
  machine.click(FILE_LIST_X, file_row_y(0));                                  // FOREST.TWV
  machine.click(DIR_LIST_X, file_row_y(0)).click(DIR_LIST_X, file_row_y(0));  // GAME
  settled().call([&] { name_field_empty = !name_field_shows("FOREST.TWV"); });
  machine.click(OK_X, OK_Y);
  EXPECT_EQ(b.browse(), OK);
  EXPECT_TRUE(name_field_empty);
  EXPECT_EQ(whole(b.getcurrent_selection()), "C:\\GAME\\") << "GAME holds no FOREST.TWV";
}

// A document of its own for the load and save flows: its file holds one
// line of text; a file reading "bad" is refused.
class test_document : public io_file {
 public:
  // The mask supplies the extension for a name typed without one, so "fresh" is saved as
  // FRESH.TST, and the type string appears in box titles such as "Save Test" and "Create Test".
  test_document() {
    setdefault_mask("*.TST");
    setfile_type_string("Test");
  }
  outcome create() override {
    ++creates;
    contents = "created";
    return outcome::success();
  }
  // The count goes up before the file is opened, so failed attempts are counted too. The failure
  // carries an empty message, and the tests that reach it queue no answer to an error box; a text
  // here would raise a box that their scripts do not close.
  outcome save(const char* path) override {
    ++saves;
    std::FILE* f = dos::fopen(path, "wb");
    if (!f) return outcome::failure(FILE_OPEN_ERROR, path, "");
    std::fputs(contents.c_str(), f);
    std::fclose(f);
    return outcome::success();
  }
  // The contents change only once the file has been accepted, so a refused load leaves the
  // document as it was. At most 39 bytes are read, and the string is built from the count read,
  // not from a terminator.
  outcome load(const char* path) override {
    ++loads;
    std::FILE* f = dos::fopen(path, "rb");
    if (!f) return outcome::failure(FILE_OPEN_ERROR, path, "");
    char text[40] = {};
    const std::size_t got = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    if (std::string(text, got) == "bad") return outcome::failure(INVALID_FORMAT_ERROR, path, "");
    contents.assign(text, got);
    return outcome::success();
  }
  // The path is protected state of the document; this shows it to the tests as the flow leaves it,
  // without a drive or folder if none was given.
  std::string path() const { return whole(default_path); }
  void point_at(const char* p) { default_path.setpath(p); }
  std::string contents = "empty";
  int creates = 0, saves = 0, loads = 0;
};

// A document that saves as the program's own do: beside the old file
// through a replacement, with an error box when there is no file to write.
class replacing_document : public test_document {
 public:
  // Nothing takes the place of the old file until commit() succeeds, and its result decides the
  // outcome. A null file() has to be caught before writing; that is the case the tests reach with
  // an empty name and with a read-only file.
  outcome save(const char* path) override {
    ++saves;
    dos::replacement file(path);
    if (!file.file()) return outcome::failure(FILE_OPEN_ERROR, path, "Error opening file");
    std::fputs(contents.c_str(), file.file());
    return file.commit() ? outcome::success() : outcome::failure(FILE_WRITE_ERROR, path, "");
  }
};

// One that says why it refuses a file.
class telling_document : public test_document {
 public:
  // Passes a success through and keeps the code of a failure, adding only the message. The null
  // terminator and the refusal rule stay with the base class, so both documents refuse the same
  // files.
  outcome load(const char* path) override {
    const outcome read = test_document::load(path);
    return read.ok() ? read : outcome::failure(read.code, path, "Not a test file");
  }
};

// Where errmsg's OK button is.
constexpr int ERROR_OK_X = 160, ERROR_OK_Y = 70 + 40 + 10;

class document_test : public browser_test {
 protected:
  // With the mask *.TST the root lists BAD, NEW and OLD in rows 0, 1 and 2, which is what the
  // scripts click. The three letters in each file tell which one was loaded.
  void SetUp() override {
    browser_test::SetUp();
    write_bytes(world / "OLD.TST", {'o', 'l', 'd'});
    write_bytes(world / "NEW.TST", {'n', 'e', 'w'});
    write_bytes(world / "BAD.TST", {'b', 'a', 'd'});
  }
  std::string text_of(const std::string& name) {
    const auto bytes = read_bytes(world / name);
    return std::string(bytes.begin(), bytes.end());
  }
  // The host names in the world folder, hidden ones too.
  std::vector<std::string> host_names() const {
    // The order of a directory iterator is unspecified, so the names are sorted before they are
    // compared. Hidden names count as well, which lets a comparison before and after a save catch
    // a leftover file.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(world.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // What a search of the world's root lists for mask.
  static std::vector<std::string> listed(const char* mask) {
    std::vector<std::string> names;
    dos::ffblk found;
    // Both search calls return 0 while there is a match, so the loop also ends at once, with an
    // empty list, when nothing matches.
    for (int more = dos::findfirst(mask, &found, 0); more == 0; more = dos::findnext(&found))
      names.emplace_back(found.ff_name);
    return names;
  }
  // Notes whether the error box showed message, then closes it. The box
  // is waited for, since a dialog before it may still be closing.
  void answer_error_box(const char* message, bool& shown) {
    // This only queues steps, so it must come before the call that raises the box, and shown must
    // outlive that call because it is captured by reference. The check stands before the click,
    // while the box is still on the screen.
    machine.wait_for_text(glyphs, message).call([this, message, &shown] { shown = shows(message); });
    machine.click(ERROR_OK_X, ERROR_OK_Y);
  }
  // Once question is up, answers it with key.
  void answer(const std::string& question, char key) { machine.wait_for_text(glyphs, question).key(key); }
};

// A document with a name is written straight away, with no browser. Without one the browser opens,
// and cancelling it returns 0 just as a save does, so only getlastchoice() tells the two apart.
// The cancelled document is then saved through the same flow.
TEST_F(document_test, quicksave_asks_for_a_name_only_when_there_is_none) {
  test_document named;
  named.setdefault_filename("OLD.TST");
  named.contents = "changed";
  EXPECT_EQ(docflow(named).quicksave(), 0);
  EXPECT_EQ(text_of("OLD.TST"), "changed");

  test_document unnamed;
  docflow unnamedflow(unnamed);
  bool browser_titled = false;
  machine.call([&] { browser_titled = shows("Save Test"); });
  machine.click(CANCEL_X, CANCEL_Y);
  EXPECT_EQ(unnamedflow.quicksave(), 0);
  EXPECT_TRUE(browser_titled);
  EXPECT_EQ(unnamedflow.getlastchoice(), CANCEL);
  EXPECT_EQ(unnamed.saves, 0);

  machine.click(NAME_FIELD_X, NAME_FIELD_Y).type("fresh").key(keys::ENTER).click(OK_X, OK_Y);
  EXPECT_EQ(unnamedflow.quicksave(), 0);
  EXPECT_EQ(unnamed.path(), "C:\\FRESH.TST") << "the mask gives the extension";
  EXPECT_TRUE(std::filesystem::exists(world / "FRESH.TST"));
}

// The answers are y, n, a and c in either case, and x is passed over. All four runs return 0,
// whether the file was written, skipped or the question cancelled, so a caller that must know has
// to read getlastchoice(). Save As also gives the document its new name, which the later Y then
// writes to.
TEST_F(document_test, promptsave_follows_the_answer_to_its_question) {
  test_document doc;
  docflow flow(doc);
  doc.setdefault_filename("OLD.TST");
  doc.contents = "mine";
  bool asks = false;
  machine.call([&] { asks = shows("Save OLD.TST?") && shows("Save Test"); });
  machine.key('x').key('n');  // other keys are no answer
  EXPECT_EQ(flow.promptsave(), 0);
  EXPECT_TRUE(asks);
  EXPECT_EQ(flow.getlastchoice(), NO);
  EXPECT_EQ(text_of("OLD.TST"), "old");

  machine.key('a').click(NAME_FIELD_X, NAME_FIELD_Y).type("other.tst").key(keys::ENTER).click(OK_X, OK_Y);
  EXPECT_EQ(flow.promptsave(), 0);
  EXPECT_EQ(text_of("OTHER.TST"), "mine");
  EXPECT_EQ(doc.path(), "C:\\OTHER.TST");

  machine.key('Y');
  doc.contents = "again";
  EXPECT_EQ(flow.promptsave(), 0);
  EXPECT_EQ(text_of("OTHER.TST"), "again");

  machine.key('c');
  EXPECT_EQ(flow.promptsave(), 0);
  EXPECT_EQ(flow.getlastchoice(), CANCEL);
}

// The order is browser, save question, load. Cancelling at the question, or in the Save As browser
// it leads to, returns 0 with nothing read; a failed load or a cancelled first browser returns -1.
TEST_F(document_test, promptload_offers_to_save_the_open_document_first) {
  test_document doc;
  docflow flow(doc);
  doc.setdefault_filename("OLD.TST");
  // The mark brings up the save question. It survives a cancel, a "no" followed by a failed load,
  // and a cancelled Save As, so the next three runs ask again without a new mark.
  doc.markchanged();
  // Cancel at the save question: nothing is loaded, the old name stays.
  machine.click(FILE_LIST_X, file_row_y(1)).click(OK_X, OK_Y);  // NEW.TST
  answer("Save OLD.TST?", 'c');
  EXPECT_EQ(flow.promptload(), 0);
  EXPECT_EQ(doc.loads, 0);
  EXPECT_EQ(doc.path(), "OLD.TST");

  // A failed load of the new file puts the old name back.
  machine.click(FILE_LIST_X, file_row_y(0)).click(OK_X, OK_Y);  // BAD.TST
  answer("Save OLD.TST?", 'n');
  EXPECT_EQ(flow.promptload(), -1);
  EXPECT_EQ(doc.path(), "OLD.TST");

  // Save As cancelled at its browser loads nothing; saved as another file
  // first, a failed load leaves the document under the name it was saved as.
  machine.click(FILE_LIST_X, file_row_y(1)).click(OK_X, OK_Y);
  answer("Save OLD.TST?", 'a');
  machine.click(CANCEL_X, CANCEL_Y);
  EXPECT_EQ(flow.promptload(), 0);
  EXPECT_EQ(doc.loads, 1) << "only BAD.TST was read";
  EXPECT_EQ(doc.path(), "OLD.TST");
  // Two browsers follow each other here: the first picks BAD.TST to load, the second takes the
  // name to save under. The save succeeds before the load fails, so the new name is kept.
  machine.click(FILE_LIST_X, file_row_y(0)).click(OK_X, OK_Y);
  answer("Save OLD.TST?", 'a');
  machine.click(NAME_FIELD_X, NAME_FIELD_Y).type("kept").key(keys::ENTER).click(OK_X, OK_Y);
  EXPECT_EQ(flow.promptload(), -1);
  EXPECT_EQ(doc.path(), "C:\\KEPT.TST");
  EXPECT_EQ(doc.saves, 1);

  doc.markchanged();  // an edit after that save
  // Saving KEPT.TST has added a row: the list is now BAD, KEPT, NEW, OLD, so NEW.TST is in row 2
  // and no longer in row 1.
  machine.click(FILE_LIST_X, file_row_y(2)).click(OK_X, OK_Y);
  answer("Save KEPT.TST?", 'n');
  EXPECT_EQ(flow.promptload(), 0);
  EXPECT_EQ(doc.contents, "new");
  EXPECT_EQ(doc.path(), "C:\\NEW.TST");

  machine.click(CANCEL_X, CANCEL_Y);
  EXPECT_EQ(flow.promptload(), -1) << "a browser not answered with OK";
}

// The document only says why; the flow puts it in the error box, and the
// document keeps what it held.
TEST_F(document_test, the_reason_of_a_refused_load_goes_into_the_error_box) {
  // The script has no step left at the end, which proves that the box came up and was closed. The
  // document does not count as holding a file, since nothing was loaded.
  telling_document doc;
  bool shown = false;
  answer_error_box("Not a test file", shown);
  EXPECT_EQ(docflow(doc).quickload("BAD.TST"), -1);
  EXPECT_TRUE(shown);
  EXPECT_EQ(doc.loads, 1);
  EXPECT_EQ(doc.contents, "empty");
  EXPECT_FALSE(doc.getholdsfile());
  EXPECT_EQ(machine.steps_left(), 0u);
}

// Answering yes calls create(), which fills the document in memory only; it is therefore marked as
// changed and no file appears on the disk.
TEST_F(document_test, a_missing_file_raises_the_create_question) {
  test_document doc;
  docflow flow(doc);
  bool asks = false;
  machine.call([&] { asks = shows("GONE.TST doesn't exist.  Create it?") && shows("Create Test"); });
  machine.key('y');
  EXPECT_EQ(flow.quickload("GONE.TST"), 0);
  EXPECT_TRUE(asks);
  EXPECT_EQ(doc.creates, 1);
  EXPECT_EQ(doc.contents, "created");
  EXPECT_FALSE(std::filesystem::exists(world / "GONE.TST")) << "nothing is written by creating";
  EXPECT_TRUE(doc.getchanged()) << "made for the file, not yet in it";

  machine.key('n');
  EXPECT_EQ(flow.quickload("GONE.TST"), -1);
  machine.key('N');
  // A refusal comes back as -1 from quickload, while loadfile and promptload are expected to
  // return FILE_NO_EXIST.
  EXPECT_EQ(flow.loadfile(), FILE_NO_EXIST);
  EXPECT_EQ(flow.getlastchoice(), NO);

  // The fresh document has no unsaved edits, so no save question comes between the browser and the
  // create question.
  machine.click(NAME_FIELD_X, NAME_FIELD_Y).type("gone").key(keys::ENTER).click(OK_X, OK_Y);
  answer("GONE.TST doesn't exist.  Create it?", 'n');
  test_document fresh;
  EXPECT_EQ(docflow(fresh).promptload(), FILE_NO_EXIST);
}

// Save As in the usual order: the name typed first, then the folder
// picked, as a save dialog takes them; the name field keeps showing the
// name through folders and masks, and OK saves it in the folder reached.
TEST_F(document_test, save_as_keeps_the_typed_name_through_changes_of_folder_and_mask) {
  test_document doc;
  docflow flow(doc);
  doc.contents = "mine";
  bool shown_in_game = false, shown_after_mask = false;
  machine.click(NAME_FIELD_X, NAME_FIELD_Y).type("newmap").key(keys::ENTER);
  machine.click(DIR_LIST_X, file_row_y(0)).click(DIR_LIST_X, file_row_y(0));  // GAME
  settled().call([&] { shown_in_game = shows("Directory: C:\\GAME\\") && name_field_shows("NEWMAP"); });
  machine.click(MASK_FIELD_X, MASK_FIELD_Y);
  for (int i = 0; i < 5; ++i) machine.extended_key(keys::SCAN_RIGHT);
  for (int i = 0; i < 5; ++i) machine.key(keys::BACKSPACE);
  machine.type("*.*").key(keys::ENTER);
  settled().call([&] { shown_after_mask = name_field_shows("NEWMAP"); });
  machine.click(OK_X, OK_Y);
  EXPECT_EQ(flow.quicksave(), 0);
  EXPECT_TRUE(shown_in_game);
  EXPECT_TRUE(shown_after_mask);
  // The extension is still .TST, although the mask field read *.* when OK was clicked.
  EXPECT_EQ(doc.path(), "C:\\GAME\\NEWMAP.TST");
  EXPECT_EQ(text_of("GAME/NEWMAP.TST"), "mine");
}

// A name DOS would cut or refuse is refused where it is typed, and OK is
// refused while the field holds it, each time with the reason; nothing is
// cut to fit and nothing is saved until the name is one DOS keeps.
TEST_F(document_test, a_name_dos_would_cut_or_refuse_is_refused_with_the_reason) {
  // The cases go just past each limit: longname1 has 9 letters before the dot, and village.twvx
  // has 4 after it. The others hold a character or a shape that no length check would catch.
  struct refused_case {
    const char* typed;
    const char* reason;
  } cases[] = {
      {"longname1", "Names are up to 8 letters, a dot and 3"},
      {"village.twvx", "Names are up to 8 letters, a dot and 3"},
      {"longername.tst", "Names are up to 8 letters, a dot and 3"},  // more than the field holds
      {"new map", "The name holds a space, which DOS names cannot"},
      {"tiles\\villa", "A name holds no folder: pick the folder on the left"},
      {"a.b.c", "The name holds a second dot, which DOS names cannot"},
      {"a+b", "The name holds '+', which DOS names cannot"},
      {".tst", "The name has nothing before its dot"},
  };
  // Each name has to be refused twice, on Enter and again on OK, with the same reason. Cancel then
  // closes the browser, which is why quicksave returns 0. An empty script at the end proves that
  // both boxes came up.
  for (const refused_case& c : cases) {
    test_document doc;
    docflow flow(doc);
    bool at_typing = false, at_ok = false;
    machine.click(NAME_FIELD_X, NAME_FIELD_Y).type(c.typed).key(keys::ENTER);
    answer_error_box(c.reason, at_typing);
    machine.click(OK_X, OK_Y);
    answer_error_box(c.reason, at_ok);
    machine.click(CANCEL_X, CANCEL_Y);
    EXPECT_EQ(flow.quicksave(), 0) << c.typed;
    EXPECT_TRUE(at_typing) << c.typed;
    EXPECT_TRUE(at_ok) << c.typed;
    EXPECT_EQ(doc.saves, 0) << c.typed;
    EXPECT_EQ(machine.steps_left(), 0u) << c.typed;
  }
  // The sort goes by character code, so the lower-case water.twv comes after the capitals.
  EXPECT_EQ(host_names(), (std::vector<std::string>{"BAD.TST", "DAY.HWV", "FOREST.TWV", "GAME", "NEW.TST",
                                                     "NIGHT.HWV", "OLD.TST", "TILES", "water.twv"}));

  // A refused name is dropped by a change of folder, with what OK refused.
  {
    // After the change of folder OK is accepted again, and returns the folder alone because the
    // name is gone.
    filebrowser b;
    b.setfilemask("*.TST");
    bool refused = false, field_empty = false;
    machine.click(NAME_FIELD_X, NAME_FIELD_Y).type("new map").key(keys::ENTER);
    answer_error_box("The name holds a space, which DOS names cannot", refused);
    machine.click(DIR_LIST_X, file_row_y(0)).click(DIR_LIST_X, file_row_y(0));  // GAME
    settled().call([&] { field_empty = !name_field_shows("NEW"); });
    machine.click(OK_X, OK_Y);
    EXPECT_EQ(b.browse(), OK);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(field_empty);
    EXPECT_EQ(whole(b.getcurrent_selection()), "C:\\GAME\\");
  }

  // The name put right, the save goes ahead; the longest name fits.
  test_document doc;
  docflow flow(doc);
  bool refused = false;
  machine.click(NAME_FIELD_X, NAME_FIELD_Y).type("new map").key(keys::ENTER);
  answer_error_box("The name holds a space, which DOS names cannot", refused);
  machine.click(NAME_FIELD_X, NAME_FIELD_Y);
  // The refused text is still in the field after the box closes, so its 7 characters must be
  // passed and erased first. The new name has 12, the full 8, dot and 3.
  for (int i = 0; i < 7; ++i) machine.extended_key(keys::SCAN_RIGHT);
  for (int i = 0; i < 7; ++i) machine.key(keys::BACKSPACE);
  machine.type("abcdefgh.tst").key(keys::ENTER).click(OK_X, OK_Y);
  EXPECT_EQ(flow.quicksave(), 0);
  EXPECT_TRUE(refused);
  EXPECT_EQ(doc.path(), "C:\\ABCDEFGH.TST");
  EXPECT_TRUE(std::filesystem::exists(world / "ABCDEFGH.TST"));
}

// Case does not matter, and a relative path starts from the current directory, here the root. A
// folder is not a file, and a name is not looked for in the folders above or below the one given.
TEST_F(document_test, files_are_found_in_the_directory_the_path_names) {
  struct exists_case {
    const char* path;
    int exists;
  } cases[] = {{"C:\\GAME\\TOWN.MWV", TRUE},
               {"game\\town.mwv", TRUE},
               {"TOWN.MWV", FALSE},
               {"C:\\GAME", FALSE},
               {"C:\\GAME\\MAPS\\TOWN.MWV", FALSE}};
  for (const exists_case& c : cases) {
    test_document doc;
    doc.point_at(c.path);
    EXPECT_EQ(doc.fileexists(), c.exists) << c.path;
  }
}

// OK on an empty field still leads to a save, with a path that ends at the folder, and the save
// count of 1 shows it was tried. It is the open that fails. The first document raises an error box
// and the second, with no message, raises none.
TEST_F(document_test, a_save_without_a_name_is_refused_and_writes_nothing) {
  const std::vector<std::string> before = host_names();
  replacing_document replaced;
  bool boxed = false;
  machine.click(OK_X, OK_Y);  // the name field left empty
  answer_error_box("Error opening file", boxed);
  EXPECT_EQ(docflow(replaced).quicksave(), -1);
  EXPECT_TRUE(boxed);
  EXPECT_EQ(replaced.saves, 1);

  test_document in_place;
  machine.click(OK_X, OK_Y);
  EXPECT_EQ(docflow(in_place).quicksave(), -1);
  EXPECT_EQ(in_place.saves, 1);
  EXPECT_EQ(host_names(), before);
  EXPECT_EQ(machine.steps_left(), 0u);
}

// The browser refuses such a name; a path given whole (a table's entry,
// the command line) is cut as DOS cuts it, alike for every use of it.
TEST_F(document_test, a_long_name_is_saved_under_the_8_3_name_that_is_listed_and_loaded) {
  // Nine letters are cut to eight, so ABCDEFGHI is stored as ABCDEFGH. ABCDEFGHIJ, loaded below,
  // is cut to the same eight and reaches the same file: long names that begin alike share one
  // file.
  replacing_document replaced;
  replaced.contents = "beside";
  EXPECT_EQ(docflow(replaced).quicksave("ABCDEFGHI.TST"), 0);
  test_document in_place;
  in_place.contents = "in place";
  EXPECT_EQ(docflow(in_place).quicksave("KLMNOPQRST.TST"), 0);

  EXPECT_EQ(text_of("ABCDEFGH.TST"), "beside");
  EXPECT_EQ(text_of("KLMNOPQR.TST"), "in place");
  EXPECT_EQ(listed("*.TST"),
            (std::vector<std::string>{"ABCDEFGH.TST", "BAD.TST", "KLMNOPQR.TST", "NEW.TST", "OLD.TST"}));
  EXPECT_EQ(replaced.fileexists(), TRUE);
  EXPECT_EQ(in_place.fileexists(), TRUE);

  test_document reader;
  EXPECT_EQ(docflow(reader).quickload("ABCDEFGHIJ.TST"), 0);
  EXPECT_EQ(reader.contents, "beside");
  EXPECT_EQ(reader.creates, 0) << "no question whether to create it";
  EXPECT_EQ(machine.steps_left(), 0u);
}

// On a POSIX host a rename can replace a read-only file, since it needs write access to the folder
// and not to the file. The refusal therefore has to come when the file is opened, as the message
// shows, and not be left to the final step.
TEST_F(document_test, a_save_onto_a_read_only_file_fails_and_leaves_it) {
  ASSERT_EQ(::chmod((world / "OLD.TST").c_str(), 0444), 0);
  const std::vector<std::string> before = host_names();
  replacing_document replaced;
  replaced.setdefault_filename("OLD.TST");
  replaced.contents = "replaced";
  replaced.markchanged();
  bool boxed = false;
  answer_error_box("Error opening file", boxed);
  EXPECT_EQ(docflow(replaced).quicksave(), -1);
  EXPECT_TRUE(boxed);
  EXPECT_TRUE(replaced.getchanged()) << "its edits are still unsaved";
  EXPECT_EQ(replaced.getholdsfile(), FALSE);

  test_document in_place;
  in_place.setdefault_filename("OLD.TST");
  in_place.contents = "in place";
  EXPECT_EQ(docflow(in_place).quicksave(), -1);

  EXPECT_EQ(text_of("OLD.TST"), "old");
  struct stat info;
  ASSERT_EQ(::stat((world / "OLD.TST").c_str(), &info), 0);
  // The mask strips the file type and leaves the permission bits. Together with the text, they
  // show that the old file was not exchanged for a new one.
  EXPECT_EQ(info.st_mode & 07777, 0444u);
  EXPECT_EQ(host_names(), before);
  EXPECT_EQ(machine.steps_left(), 0u);
}

}  // namespace

// A name chosen in the Save browser is taken only by a save that
// succeeds: a failed Save As leaves the old name, a failed first save
// leaves the document unnamed, so nothing later offers it as a file it
// never wrote.
TEST_F(document_test, a_failed_save_under_a_chosen_name_keeps_the_name_it_had) {
  // The browser accepts RO.TST, since it is a proper name, and the failure comes later in the
  // save. The chosen name must then be given up.
  write_bytes(world / "RO.TST", {'r', 'o'});
  ASSERT_EQ(::chmod((world / "RO.TST").c_str(), 0444), 0);
  bool boxed = false;
  replacing_document named;
  named.setdefault_filename("OLD.TST");
  machine.key('a').click(NAME_FIELD_X, NAME_FIELD_Y).type("ro").key(keys::ENTER).click(OK_X, OK_Y);
  answer_error_box("Error opening file", boxed);
  EXPECT_EQ(docflow(named).promptsave(), -1);
  EXPECT_TRUE(boxed);
  EXPECT_EQ(named.path(), "OLD.TST");

  // With no name to ask about, quicksave goes straight to the browser, so this script starts in
  // the name field without the 'a' that the save question needed.
  replacing_document unnamed;
  machine.click(NAME_FIELD_X, NAME_FIELD_Y).type("ro").key(keys::ENTER).click(OK_X, OK_Y);
  answer_error_box("Error opening file", boxed);
  EXPECT_EQ(docflow(unnamed).quicksave(), -1);
  EXPECT_EQ(unnamed.gethas_default_filename(), FALSE);
  EXPECT_EQ(text_of("RO.TST"), "ro");
  EXPECT_EQ(machine.steps_left(), 0u);
}
