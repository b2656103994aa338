// Recovery copies: the names the store gives, and the whole program run
// as a user runs it on a world of its own, with a state folder of its own,
// through changes, waits on virtual time, crashes (a run whose script
// ends), requests to stop from outside and the next start's question.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/main.h"
#include "app/recover.h"
#include "gui/toolkit.h"
#include "model/files/config.h"
#include "model/files/fileio.h"
#include "model/files/recovery.h"
#include "model/files/registry.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"
#include "platform/dosfs.h"
#include "platform/hostfiles.h"
#include "platform/keys.h"
#include "screen/vga.h"
#include "support/harness.h"
#include "support/tileblocks.h"

namespace {

namespace fs = std::filesystem;
using testing_support::font_glyphs;
using testing_support::machine_test;
using testing_support::read_bytes;
using testing_support::world_folder;
using testing_support::write_bytes;
using bytes = std::vector<unsigned char>;

TEST(recovery_names, a_world_folder_is_named_from_its_whole_path) {
  const struct key_case {
    const char* path;
    const char* key;
  } cases[] = {
      {"/home/ann/games/island", "home-ann-games-island"},
      {"/home/ann/my-game", "home-ann-my%2Dgame"},
      {"/home/ann/my/game", "home-ann-my-game"},
      {"/srv/worlds/Big World (2)", "srv-worlds-Big%20World%20%282%29"},
      {"/home/ann/100%", "home-ann-100%25"},
      {"/.hidden/w.1", "%2Ehidden-w.1"},
      {"/", "-"},
  };
  for (const key_case& c : cases) EXPECT_EQ(recovery::world_key(c.path), c.key) << c.path;
  // A path too long for a folder's name keeps its end, after a hash of the
  // whole path, so that two such paths still differ.
  const std::string deep = "/" + std::string(300, 'a');
  const std::string key = recovery::world_key(deep + "/x-y");
  EXPECT_LT(key.size(), 255u);
  EXPECT_EQ(key.substr(key.size() - 7), "a-x%2Dy");
  EXPECT_NE(key, recovery::world_key(deep + "/x/y"));
}

// The store on a state folder of its own: what it says of a copy it could
// not put on the disk, and what a setting aside leaves behind.
class recovery_store_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    state = fs::temp_directory_path() / ("mapweave-store-" + std::to_string(std::random_device{}()));
    store = recovery::store(state.string(), pc::real_path(world.path()));
    ASSERT_TRUE(store.makefolder());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(state, ignored);
    machine_test::TearDown();
  }
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (const recovery::copy& c : store.list()) names.push_back(c.name);
    return names;
  }
  bool in_folder(const std::string& name) const { return fs::exists(store.path_of(name)); }
  // What is left in the store's folder beside the copies: temporaries.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(store.folder()))
      if (e.path().filename().string().find("~new") != std::string::npos)
        names.push_back(e.path().filename());
    return names;
  }

  world_folder world;
  fs::path state;
  recovery::store store;
};

// A copy that did not reach the disk is said to have failed, whatever
// step failed: a full disk while it is written, a folder where it goes.
// Nothing is left that the next start would take for a copy.
TEST_F(recovery_store_test, a_copy_that_could_not_be_put_on_the_disk_is_not_believed) {
  mapweave map;
  ASSERT_EQ(store.write(map, "GOOD.MWV"), "");
  {
    const testing_support::file_size_limit full(100);
    EXPECT_NE(store.write(map, "FULL.MWV"), "") << "a full disk while the map is written";
    // One block fits in the stream's buffer: the disk refuses it only
    // when the copy is committed.
    tileweave small;
    ASSERT_EQ(small.resizeblocks(1), NO_ERROR);
    EXPECT_NE(store.write(small, "FULL.TWV"), "") << "a full disk at the commit";
  }
  fs::create_directories(fs::path(store.path_of("FOLDER.MWV")) / "inside");
  EXPECT_NE(store.write(map, "FOLDER.MWV"), "") << "a folder in the way";
  EXPECT_EQ(listed(), (std::vector<std::string>{"GOOD.MWV"}));
  EXPECT_FALSE(in_folder("FULL.MWV"));
  EXPECT_FALSE(in_folder("FULL.TWV"));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  mapweave back;
  EXPECT_EQ(store.read(store.list()[0], back, nullptr), NO_ERROR) << "the good copy is whole";
}

// The manifest goes with the last copy set aside, never while a copy is
// left that the next start should offer, nor when the copies could not
// all be moved.
TEST_F(recovery_store_test, setting_aside_moves_the_manifest_only_with_the_last_copy) {
  mapweave map;
  ASSERT_EQ(store.write(map, "A.MWV"), "");
  ASSERT_EQ(store.write(map, "B.TWV"), "");
  ASSERT_EQ(store.writemanifest("A.MWV"), "");
  std::string open;
  EXPECT_EQ(store.setaside({"A.MWV"}, 1000), "");
  EXPECT_TRUE(store.readmanifest(open)) << "B.TWV is still there to offer";
  EXPECT_EQ(open, "A.MWV");
  EXPECT_NE(store.setaside({"GONE.MWV", "B.TWV"}, 1000), "") << "a copy that is not there";
  EXPECT_TRUE(store.readmanifest(open)) << "B.TWV was not moved";
  EXPECT_EQ(listed(), (std::vector<std::string>{"B.TWV"}));
  EXPECT_EQ(store.setaside({"B.TWV"}, 1000), "");
  EXPECT_FALSE(store.readmanifest(open)) << "it went with the last copy";
  EXPECT_EQ(listed(), std::vector<std::string>{});
}

class recovery_paths_test : public machine_test {
 protected:
  world_folder world;
};

// Every spelling of one file gives one copy, and the copy gives back the
// file; a document without a name has a copy no file can have.
TEST_F(recovery_paths_test, each_file_has_one_copy_name_whatever_its_spelling) {
  fs::create_directories(world / "MAPS");
  const struct name_case {
    const char* path;
    const char* copy;
  } cases[] = {
      {"ISLAND.MWV", "ISLAND.MWV"},
      {"island.mwv", "ISLAND.MWV"},
      {"C:\\ISLAND.MWV", "ISLAND.MWV"},
      {"MAPS\\ISLAND.MWV", "MAPS+ISLAND.MWV"},
      {"c:/maps/./island.mwv", "MAPS+ISLAND.MWV"},
      {"\\MAPS\\OLD\\..\\ISLAND.MWV", "MAPS+ISLAND.MWV"},
      {"MAPS\\ISLANDERS.MWVX", "MAPS+ISLANDER.MWV"},
      {"..\\..\\TILES\\FOREST.TWV", "TILES+FOREST.TWV"},
  };
  for (const name_case& c : cases) {
    EXPECT_EQ(recovery::copy_name(dos::canonical_path(c.path)), c.copy) << c.path;
    EXPECT_EQ(recovery::copy_name(recovery::dos_path_of(c.copy).c_str()), c.copy) << c.path;
  }
  EXPECT_EQ(recovery::dos_path_of("MAPS+ISLAND.MWV"), "\\MAPS\\ISLAND.MWV");
  ASSERT_EQ(dos::chdir("MAPS"), 0);
  EXPECT_EQ(dos::canonical_path("ISLAND.MWV"), "\\MAPS\\ISLAND.MWV") << "from the current directory";
  for (const char* refused : {"D:\\ISLAND.MWV", "BAD NAME.MWV", "A.B.C", ""})
    EXPECT_EQ(dos::canonical_path(refused), "") << refused;

  mapweave unnamed;
  EXPECT_EQ(recovery::copy_name_of(unnamed), "unnamed.mwv");
  EXPECT_EQ(recovery::dos_path_of("unnamed.mwv"), "");
  tileweave named;
  named.setdefault_filename("FOREST.TWV");
  EXPECT_EQ(recovery::copy_name_of(named), "") << "its contents do not belong to the file yet";
  serial_table table;
  table.setdefault_filename("MWV.TBL");
  EXPECT_EQ(recovery::copy_name_of(table), "") << "tables keep no copies";
}

TEST(recovery_names, folders_set_aside_are_named_for_their_time_in_utc) {
  EXPECT_EQ(recovery::aside_name(0), "1970-01-01T00-00-00Z");
  EXPECT_EQ(recovery::aside_name(951782400), "2000-02-29T00-00-00Z");
  EXPECT_EQ(recovery::aside_name(1798190504), "2026-12-25T09-21-44Z");
  EXPECT_EQ(recovery::aside_name(-1), "1969-12-31T23-59-59Z");
}

// Screen pixel (60, 50) is in map cell (2, 2); (84, 70) in cell (3, 3).
constexpr int CELL_X = 2 * 24 + 12, CELL_Y = 2 * 20 + 10;
constexpr int OTHER_X = 3 * 24 + 12, OTHER_Y = 3 * 20 + 10;
constexpr int ERROR_OK_X = 160, ERROR_OK_Y = 120;
constexpr int MAP_BLOCK = 3;
// Block k of the world's tile set is all colour k + 1.
constexpr int colour_of_block(int k) { return k + 1; }
constexpr int CHANGED_COLOUR = 9;
constexpr int CHANGED_REGISTER = 70;

// The world: WORLD.MWV (64 x 64, every cell block 3 of GROUND.TWV) with
// its palette COLOURS.HWV, the tables and a configuration naming the map;
// a state folder of the test's own stands for the user's.
class recovery_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    machine.set_settling_polls(4);
    testing_support::make_system_font(textfont());
    ASSERT_EQ(textfont().save("basefont.fff"), NO_ERROR);
    write_table("MWV.TBL", "WORLD.MWV");
    write_table("TWV.TBL", "GROUND.TWV");
    write_table("HWV.TBL", "COLOURS.HWV");
    tileweave tiles;
    for (int k = 0; k < tiles.getnumofblocks(); ++k)
      for (unsigned char& pixel : tiles.getblocks()[k].bitmap) pixel = colour_of_block(k);
    ASSERT_EQ(tiles.save("GROUND.TWV").code, NO_ERROR);
    hueweave colours;
    ASSERT_EQ(colours.save("COLOURS.HWV").code, NO_ERROR);
    mapweave map;
    for (int i = 0; i < map.getcellcount(); ++i) map.getblock_data()[i] = MAP_BLOCK;
    ASSERT_EQ(map.save("WORLD.MWV").code, NO_ERROR);
    configure("WORLD.MWV");
    map_before = read_bytes(world / "WORLD.MWV");
    state = fs::temp_directory_path() / ("mapweave-state-" + std::to_string(std::random_device{}()));
    machine.set_state_folder(state.string());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(state, ignored);
    machine_test::TearDown();
  }
  void write_table(const char* name, const char* entry) { testing_support::write_table(name, entry); }
  void configure(const std::string& map) {
    bytes config(80, 0);
    std::copy(map.begin(), map.end(), config.begin());
    write_bytes(world / "CONFIG.MED", config);
  }
  fs::path copies() const { return state / "recovery" / recovery::world_key(pc::real_path(world.path())); }
  fs::path copy_of(const std::string& name) const { return copies() / name; }
  std::vector<fs::path> set_aside() const {
    std::vector<fs::path> found;
    if (!fs::is_directory(copies() / "aside")) return found;
    for (const auto& folder : fs::directory_iterator(copies() / "aside"))
      for (const auto& file : fs::directory_iterator(folder.path())) found.push_back(file.path());
    return found;
  }
  // The map file as a save of the map with these cells stamped writes it.
  struct cell {
    int x, y;
  };
  bytes stamped_map(std::initializer_list<cell> cells = {{2, 2}}) const {
    bytes expected = map_before;
    for (const cell& c : cells) {
      expected[20 + 1 + c.y * 64 + c.x] = 0;
      expected[20 + 1 + 4096 + c.y * 64 + c.x] = 0;
    }
    return expected;
  }

  void wait_for(const std::string& text) { machine.wait_for_text(glyphs, text); }
  void close_about() {
    wait_for("Mapweave Editor");
    machine.key(keys::ENTER).wait_polls(5);
  }
  // A right click on a cell in the view stamps the block buffer as it
  // starts (block 0 of tile set 0) there.
  void stamp(int x = 2, int y = 2) {
    machine.move(x * 24 + 12, y * 20 + 10).press(pc::mouse_button::right).release(pc::mouse_button::right);
    machine.wait_polls(5);
  }
  void let_time_pass(unsigned ms) { machine.pass_ms(ms).wait_polls(5); }
  // "Exit to DOS", then No to each of the save questions: one for each
  // document that changed.
  void quit_without_saving(int changed) {
    machine.wait_polls(5).key(keys::ESC).key('y');
    for (int i = 0; i < changed; ++i) machine.key('n');
  }
  // A run of the program that ends as a crash would: in the middle.
  void crash() { EXPECT_THROW(mapweave_main(), pc::script_ended); }
  void answer_recovery(char answer, std::vector<std::string> listed = {}) {
    wait_for("Recover unsaved changes?");
    machine.call([this, listed] {
      for (const std::string& name : listed) shown.push_back(machine.find_text(glyphs, name).has_value());
    });
    machine.key(answer);
  }
  // No map configured: the browser for maps comes first, and Cancel there
  // starts a new map.
  void close_about_after_the_browser() {
    wait_for("Load Mapweave");
    machine.click(190, 175);
    close_about();
  }
  void look_at_cells() {
    machine.call([this] {
      cell_colour = machine.pixel(CELL_X, CELL_Y);
      other_colour = machine.pixel(OTHER_X, OTHER_Y);
    });
  }
  // A run that stamps cell (2, 2), waits for its copy and crashes.
  void crash_with_a_stamped_copy() {
    close_about();
    stamp();
    let_time_pass(10000);
    crash();
    ASSERT_TRUE(fs::exists(copy_of("WORLD.MWV")));
  }

  world_folder world;
  fs::path state;
  bytes map_before;
  font_glyphs glyphs;
  std::vector<bool> shown;
  int cell_colour = -1;
  int other_colour = -1;
};

// The first change after a copy sets the alarm: changes while it runs
// wait for it, and the first one after it waits the whole interval again.
TEST_F(recovery_test, changes_are_copied_an_interval_after_the_first_and_the_copy_goes_at_a_normal_quit) {
  std::vector<bytes> seen;
  const auto look = [&] { machine.call([&] { seen.push_back(read_bytes(copy_of("WORLD.MWV"))); }); };
  close_about();
  stamp(2, 2);  // at 0 s: the alarm for 10 s
  let_time_pass(5000);
  stamp(3, 3);
  let_time_pass(4000);
  look();  // 9 s: nothing yet
  let_time_pass(1000);
  look();  // 10 s: both
  let_time_pass(1000);
  stamp(4, 4);  // at 11 s: the alarm for 21 s
  let_time_pass(9000);
  look();  // 20 s: still both
  let_time_pass(1000);
  look();  // 21 s: all three
  quit_without_saving(1);
  EXPECT_EQ(mapweave_main(), 0);
  const std::vector<bytes> expected = {{},
                                       stamped_map({{2, 2}, {3, 3}}),
                                       stamped_map({{2, 2}, {3, 3}}),
                                       stamped_map({{2, 2}, {3, 3}, {4, 4}})};
  EXPECT_EQ(seen, expected) << "the copy holds what a save of the map writes";
  EXPECT_EQ(read_bytes(world / "WORLD.MWV"), map_before) << "the timer never writes the map's own file";
  EXPECT_FALSE(fs::exists(copies())) << "the user chose not to save: no copy is left";
  EXPECT_EQ(machine.errors(), "");
}

// A save takes the copy away, and the world's folder with it when it was
// the last; the next change is kept again all the same.
TEST_F(recovery_test, changes_after_a_save_are_copied_again) {
  close_about();
  stamp(2, 2);
  let_time_pass(10000);
  machine.key('s').key('y').key('n').key('n').wait_polls(5);
  machine.call([&] { EXPECT_FALSE(fs::exists(copy_of("WORLD.MWV"))) << "the save took the copy"; });
  stamp(3, 3);
  let_time_pass(10000);
  crash();
  EXPECT_EQ(read_bytes(copy_of("WORLD.MWV")), stamped_map({{2, 2}, {3, 3}}));
  EXPECT_EQ(machine.errors(), "");
}

TEST_F(recovery_test, after_a_crash_yes_brings_the_change_back_and_a_save_writes_it_and_removes_the_copy) {
  crash_with_a_stamped_copy();
  bytes file_while_recovered;
  bool copy_while_recovered = false, copy_after_save = true;
  answer_recovery('y', {"WORLD.MWV"});
  close_about();
  look_at_cells();
  machine.call([&] {
    file_while_recovered = read_bytes(world / "WORLD.MWV");
    copy_while_recovered = fs::exists(copy_of("WORLD.MWV"));
  });
  machine.key('s').key('y').key('n').key('n').wait_polls(5);
  machine.call([&] { copy_after_save = fs::exists(copy_of("WORLD.MWV")); });
  quit_without_saving(0);
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(shown, std::vector<bool>{true}) << "the question names the map";
  EXPECT_EQ(cell_colour, colour_of_block(0)) << "the stamped cell is back";
  EXPECT_EQ(other_colour, colour_of_block(MAP_BLOCK));
  EXPECT_EQ(file_while_recovered, map_before) << "the file stays as it was until it is saved";
  EXPECT_TRUE(copy_while_recovered) << "and so does the copy";
  EXPECT_FALSE(copy_after_save);
  EXPECT_EQ(read_bytes(world / "WORLD.MWV"), stamped_map());
  EXPECT_FALSE(fs::exists(copies()));
}

// Three stamps copied, then a crash: after Yes, Ctrl+Z steps back through
// them as it would have in the run that made them.
TEST_F(recovery_test, yes_brings_back_the_history_of_a_recovered_map) {
  close_about();
  for (int x = 1; x <= 3; ++x) stamp(x, 2);
  let_time_pass(10000);
  crash();
  ASSERT_TRUE(fs::exists(copy_of("WORLD.MWV~steps")));
  std::vector<bytes> saved;
  answer_recovery('y', {"WORLD.MWV"});
  close_about();
  machine.key(keys::CTRL_Z).key(keys::CTRL_Z).wait_polls(5);
  machine.key('s').key('y').key('n').key('n').wait_polls(5);
  machine.call([&] { saved.push_back(read_bytes(world / "WORLD.MWV")); });
  machine.key(keys::CTRL_Z).wait_polls(5);
  machine.key('s').key('y').key('n').key('n').wait_polls(5);
  machine.call([&] { saved.push_back(read_bytes(world / "WORLD.MWV")); });
  quit_without_saving(0);
  EXPECT_EQ(mapweave_main(), 0);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0], stamped_map({{1, 2}})) << "two stamps undone";
  EXPECT_EQ(saved[1], map_before) << "all three";
  EXPECT_FALSE(fs::exists(copies()));
}

// A file of steps that is not whole and good is left out: the copy comes
// back all the same, without a history to undo.
TEST_F(recovery_test, a_damaged_history_is_ignored_and_the_copy_still_recovered) {
  const struct damage_case {
    const char* what;
    void (*damage)(bytes&);
  } cases[] = {
      {"cut short", [](bytes& b) { b.resize(b.size() - 10); }},
      {"another signature", [](bytes& b) { b[0] = 'X'; }},
      {"a count past the steps there", [](bytes& b) { b[8] = 200; }},
      {"contents that are no map",
       [](bytes& b) {
         const unsigned char signature[] = {'M', 'F', 'F'};
         *std::search(b.begin(), b.end(), std::begin(signature), std::end(signature)) = 'X';
       }},
      {"bytes after the steps", [](bytes& b) { b.push_back(0); }},
  };
  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(state);
    write_bytes(world / "WORLD.MWV", map_before);
    close_about();
    stamp(1, 2);
    stamp(2, 2);
    let_time_pass(10000);
    crash();
    bytes steps = read_bytes(copy_of("WORLD.MWV~steps"));
    ASSERT_GT(steps.size(), 4096u);
    c.damage(steps);
    write_bytes(copy_of("WORLD.MWV~steps"), steps);
    answer_recovery('y', {"WORLD.MWV"});
    close_about();
    machine.key(keys::CTRL_Z).wait_polls(5);
    machine.key('s').key('y').key('n').key('n').wait_polls(5);
    quit_without_saving(0);
    EXPECT_EQ(mapweave_main(), 0);
    EXPECT_EQ(read_bytes(world / "WORLD.MWV"), stamped_map({{1, 2}, {2, 2}})) << "nothing was undone";
  }
}

// The copies go aside into a folder named for the time; folders set aside
// a week ago or longer are removed at the start, newer ones and folders
// the program did not name are left.
TEST_F(recovery_test, after_a_crash_no_sets_the_copy_aside_and_the_editor_starts_on_the_file) {
  crash_with_a_stamped_copy();
  const fs::path aside = copies() / "aside";
  const std::int64_t now = pc::seconds_since_1970();
  const fs::path old = aside / recovery::aside_name(now - recovery::ASIDE_SECONDS - 60);
  const fs::path recent = aside / recovery::aside_name(now - recovery::ASIDE_SECONDS + 3600);
  const fs::path foreign = aside / "kept by hand";
  for (const fs::path& folder : {old, recent, foreign}) {
    fs::create_directories(folder);
    write_bytes(folder / "OLD.MWV", {1, 2, 3});
  }
  answer_recovery('n');
  close_about();
  look_at_cells();
  quit_without_saving(0);
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(cell_colour, colour_of_block(MAP_BLOCK)) << "the map is the file's";
  EXPECT_EQ(read_bytes(world / "WORLD.MWV"), map_before);
  EXPECT_FALSE(fs::exists(copy_of("WORLD.MWV")));
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(recent / "OLD.MWV"));
  EXPECT_TRUE(fs::exists(foreign / "OLD.MWV"));
  std::vector<fs::path> moved;
  for (const fs::path& file : set_aside())
    if (file.parent_path() != recent && file.parent_path() != foreign) moved.push_back(file.filename());
  std::sort(moved.begin(), moved.end());
  EXPECT_EQ(moved, (std::vector<fs::path>{"WORLD.MWV", "WORLD.MWV~steps", "manifest"}))
      << "the copy goes aside with its steps";
}

// On the scripted machine the process stays; the status is the one a
// shell gives a process the signal ended (128 and its number).
TEST_F(recovery_test, a_request_to_stop_writes_the_copies_at_once_and_ends_by_its_signal) {
  close_about();
  stamp();
  machine.stop_from_outside(SIGHUP);
  int status = -1;
  try {
    mapweave_main();
  } catch (const pc::program_exit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 128 + SIGHUP);
  EXPECT_EQ(read_bytes(copy_of("WORLD.MWV")), stamped_map());
  EXPECT_EQ(read_bytes(world / "WORLD.MWV"), map_before);
}

io_file* document_named(const document_registry& documents, const char* path);

// A stroke in the pixel editor whose button is still down at the signal
// has changed the set's pixels, but no step records it yet: the copy
// holds it all the same, whether it is the first change since the set
// was read or one after a copy was written.
class stroke_at_a_stop_test : public recovery_test {
 protected:
  void stop_in_a_stroke(bool copied_before) {
    const bytes set_before = read_bytes(world / "GROUND.TWV");
    bytes earlier_copy;
    close_about();
    machine.key('b').wait_polls(5).key('e');
    wait_for("G");
    if (copied_before) {
      machine.move(103, 15).press().move(115, 15).release();
      let_time_pass(10000);
      machine.call([&] { earlier_copy = read_bytes(copy_of("GROUND.TWV")); });
    }
    machine.move(103, 40).press().move(115, 40).move(130, 42).stop_from_outside(SIGTERM).wait_polls(5);
    int status = -1;
    try {
      mapweave_main();
    } catch (const pc::program_exit& e) {
      status = e.status;
    }
    EXPECT_EQ(status, 128 + SIGTERM);
    ASSERT_TRUE(fs::exists(copy_of("GROUND.TWV")));
    const bytes copy = read_bytes(copy_of("GROUND.TWV"));
    EXPECT_EQ(copy.size(), set_before.size());
    EXPECT_NE(copy, set_before) << "the stroke is in the copy";
    if (copied_before) {
      EXPECT_NE(copy, earlier_copy) << "the copy was written again for the stroke";
    }
    EXPECT_EQ(read_bytes(world / "GROUND.TWV"), set_before);
  }
};

TEST_F(stroke_at_a_stop_test, the_first_change_since_the_set_was_read) { stop_in_a_stroke(false); }

TEST_F(stroke_at_a_stop_test, a_change_after_a_copy_was_written) { stop_in_a_stroke(true); }

// "Block Attributes" up at the signal: the fields as they are go into
// the block before the copy is written. After Yes the copy's block holds
// them, and Ctrl+Z takes that edit back alone.
TEST_F(stroke_at_a_stop_test, a_dialog_up_at_a_stop_has_its_fields_in_the_copy_and_in_the_history) {
  const bytes set_before = read_bytes(world / "GROUND.TWV");
  close_about();
  machine.key('b').wait_polls(5).key('t');
  wait_for("Block Attributes");
  machine.click(75, 50).wait_polls(5).stop_from_outside(SIGTERM).wait_polls(5);
  EXPECT_THROW(mapweave_main(), pc::program_exit);
  ASSERT_TRUE(fs::exists(copy_of("GROUND.TWV")));
  const bytes copy = read_bytes(copy_of("GROUND.TWV"));
  EXPECT_NE(copy, set_before) << "the ticked box is in the copy";
  std::vector<unsigned char> recovered, undone;
  std::string said;
  answer_recovery('y', {"GROUND.TWV"});
  close_about();
  machine.call([&] { document_named(session.documents, "GROUND.TWV")->writesnapshot(recovered); });
  machine.key(keys::CTRL_Z).wait_polls(5);
  machine.call([&] {
    document_named(session.documents, "GROUND.TWV")->writesnapshot(undone);
    said = session.history.message();
  });
  quit_without_saving(1);
  EXPECT_EQ(mapweave_main(session), 0);
  EXPECT_EQ(recovered, copy) << "Yes brought the copy back";
  EXPECT_EQ(undone, set_before) << "Ctrl+Z took the dialog's edit back";
  EXPECT_EQ(said, "Undo: edit under way at the stop");
  EXPECT_EQ(read_bytes(world / "GROUND.TWV"), set_before);
}

// The other dialogs up at a stop: what their fields hold reaches the
// copy of the document they edit, and the file itself stays as it was.
constexpr int SWATCH_X = 5, SWATCH_Y = 120, RED_X = 70, RED_Y = 59;
constexpr int SETTINGS_WIDTH_X = 15 + 195, SETTINGS_WIDTH_Y = 5 + 140;
constexpr int SETTINGS_ABOVE_X = 15 + 225, SETTINGS_ABOVE_Y = 5 + 40;

TEST_F(recovery_test, set_color_up_at_a_stop_has_its_colour_in_the_palettes_copy) {
  const bytes colours_before = read_bytes(world / "COLOURS.HWV");
  close_about();
  machine.key('e');
  wait_for("G");
  machine.click(SWATCH_X, SWATCH_Y);
  wait_for("Set Color");
  testing_support::retype(machine, RED_X, RED_Y, "40");
  machine.wait_polls(5).stop_from_outside(SIGTERM).wait_polls(5);
  EXPECT_THROW(mapweave_main(), pc::program_exit);
  ASSERT_TRUE(fs::exists(copy_of("COLOURS.HWV")));
  hueweave copy;
  ASSERT_EQ(copy.readhostfile(copy_of("COLOURS.HWV").string()), NO_ERROR);
  EXPECT_EQ(copy.getcolor(64).red, 40);
  EXPECT_EQ(read_bytes(world / "COLOURS.HWV"), colours_before);
}

// The new size goes in with the cells resized to it, as Ok resizes them.
TEST_F(recovery_test, the_map_settings_up_at_a_stop_have_their_fields_in_the_maps_copy) {
  close_about();
  machine.key('c');
  wait_for("Mapweave Settings");
  testing_support::retype(machine, SETTINGS_WIDTH_X, SETTINGS_WIDTH_Y, "20");
  testing_support::retype(machine, SETTINGS_ABOVE_X, SETTINGS_ABOVE_Y, "7");
  machine.wait_polls(5).stop_from_outside(SIGTERM).wait_polls(5);
  EXPECT_THROW(mapweave_main(), pc::program_exit);
  ASSERT_TRUE(fs::exists(copy_of("WORLD.MWV")));
  mapweave copy;
  ASSERT_EQ(copy.readhostfile(copy_of("WORLD.MWV").string()), NO_ERROR);
  EXPECT_EQ(copy.getwidth(), 20);
  EXPECT_EQ(copy.getheight(), 64);
  EXPECT_EQ(copy.header.topborder, 7);
  EXPECT_EQ(copy.getblock_data()[19], MAP_BLOCK) << "the cells kept were copied";
  EXPECT_EQ(read_bytes(world / "WORLD.MWV"), map_before);
}

// The keeper of a run that crashed is gone, and nobody is on duty in its
// place: a request to stop then writes nothing and ends with status 0.
TEST_F(recovery_test, a_request_to_stop_after_the_run_writes_nothing_and_ends_with_status_0) {
  crash_with_a_stamped_copy();
  fs::remove(copy_of("WORLD.MWV"));
  machine.request_stop();
  int status = -1;
  try {
    pc::kbhit();
  } catch (const pc::program_exit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(copy_of("WORLD.MWV")));
}

// A keeper that goes hears its documents no more, however its run left
// it: a change after it sets no alarm.
TEST_F(recovery_test, a_keeper_that_goes_stops_listening_to_the_documents) {
  mapweave map;
  session.documents.add(map);
  {
    recovery_keeper keeper;
    ASSERT_TRUE(start_recovery(keeper, session, map, [](model_session&, mapweave&) { return true; }));
    map.markchanged();
    ASSERT_NE(machine.alarm(pc::ALARM_RECOVERY), 0u) << "the keeper heard the change";
    pc::set_alarm(pc::ALARM_RECOVERY, 0, nullptr);
  }
  map.markchanged();
  EXPECT_EQ(machine.alarm(pc::ALARM_RECOVERY), 0u);
}

TEST_F(recovery_test, a_damaged_copy_is_reported_set_aside_and_the_map_read_from_its_file) {
  crash_with_a_stamped_copy();
  const bytes copy = read_bytes(copy_of("WORLD.MWV"));
  const struct damage_case {
    const char* what;
    bytes damaged;
  } cases[] = {
      {"cut short", bytes(copy.begin(), copy.begin() + 100)},
      {"longer than a map",
       [&] {
         bytes longer = copy;
         longer.push_back(0);
         return longer;
       }()},
      {"not a map", bytes(copy.size(), 'x')},
  };
  for (const damage_case& c : cases) {
    fs::remove_all(copies() / "aside");
    write_bytes(copy_of("WORLD.MWV"), c.damaged);
    answer_recovery('y');
    wait_for("Recovery copy of WORLD.MWV is damaged");
    machine.click(ERROR_OK_X, ERROR_OK_Y);
    close_about();
    look_at_cells();
    quit_without_saving(0);  // the damaged copy brought nothing back
    EXPECT_EQ(mapweave_main(), 0) << c.what;
    EXPECT_EQ(cell_colour, colour_of_block(MAP_BLOCK)) << c.what;
    EXPECT_EQ(read_bytes(world / "WORLD.MWV"), map_before) << c.what;
    EXPECT_FALSE(fs::exists(copy_of("WORLD.MWV"))) << c.what;
    bytes moved;
    for (const fs::path& file : set_aside())
      if (file.filename() == "WORLD.MWV") moved = read_bytes(file);
    EXPECT_EQ(moved, c.damaged) << c.what;
    write_bytes(copy_of("WORLD.MWV"), copy);  // for the next case: a copy newer than the map
  }
}

TEST_F(recovery_test, a_copy_older_than_its_file_is_set_aside_without_a_question) {
  crash_with_a_stamped_copy();
  fs::last_write_time(world / "WORLD.MWV",
                      fs::last_write_time(copy_of("WORLD.MWV")) + std::chrono::seconds(1));
  close_about();
  look_at_cells();
  quit_without_saving(0);
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(cell_colour, colour_of_block(MAP_BLOCK));
  EXPECT_FALSE(fs::exists(copy_of("WORLD.MWV")));
  ASSERT_EQ(set_aside().size(), 3u) << "the copy, its steps and the manifest";
}

// The user said No to saving the map and loaded one in its place: the
// changes are let go, and so is their copy.
TEST_F(recovery_test, a_map_replaced_after_no_to_its_save_question_loses_its_copy) {
  write_bytes(world / "OTHER.MWV", map_before);
  bool copied = false, copy_after_load = true;
  close_about();
  stamp();
  let_time_pass(10000);
  machine.call([&] { copied = fs::exists(copy_of("WORLD.MWV")); });
  machine.key('l');
  wait_for("Directory: ");
  machine.click(200, 60).type("OTHER.MWV").key(keys::ENTER).wait_polls(5).click(130, 175);
  wait_for("Save WORLD.MWV?");
  machine.key('n').wait_polls(5);
  machine.call([&] { copy_after_load = fs::exists(copy_of("WORLD.MWV")); });
  quit_without_saving(0);
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_TRUE(copied);
  EXPECT_FALSE(copy_after_load);
  EXPECT_EQ(read_bytes(world / "WORLD.MWV"), map_before);
}

// New's settings dialog is up on a header for the new map while the cells
// are still the old map's: an alarm then writes no copy, and the copy the
// last alarm wrote stays (a 16 x 16 map, smaller than a new map's 64 x 64).
TEST_F(recovery_test, an_alarm_while_a_new_map_is_set_up_keeps_the_last_copy_of_the_old_one) {
  mapweave small;
  ASSERT_EQ(small.resizecells(16, 16), NO_ERROR);
  for (int i = 0; i < small.getcellcount(); ++i) small.getblock_data()[i] = MAP_BLOCK;
  ASSERT_EQ(small.save("WORLD.MWV").code, NO_ERROR);
  bytes expected = read_bytes(world / "WORLD.MWV");
  expected[20 + 1 + 2 * 16 + 2] = 0;  // the first stamp, at (2, 2)
  close_about();
  stamp(2, 2);
  let_time_pass(10000);
  stamp(3, 3);  // sets the alarm again
  machine.key('n');
  wait_for("Save WORLD.MWV?");
  machine.key('n');
  wait_for("Mapweave Settings");
  let_time_pass(10000);
  crash();
  EXPECT_EQ(read_bytes(copy_of("WORLD.MWV")), expected);
}

// Started without a configured map, the editor works on a new map without
// a name: its copy comes back as a new map, saved under the name the
// user gives it.
TEST_F(recovery_test, a_new_map_without_a_name_comes_back_as_one) {
  configure("");
  close_about_after_the_browser();
  machine.key('+').key(keys::ENTER).wait_polls(5);  // cell (0, 0) to block 1, picked up
  stamp();
  let_time_pass(10000);
  crash();
  ASSERT_TRUE(fs::exists(copy_of("unnamed.mwv")));
  answer_recovery('y', {"a new map, never saved"});
  close_about();
  look_at_cells();
  machine.key(keys::ESC).key('y');
  wait_for("Save the new Mapweave?");
  machine.key('y');
  wait_for("Save Mapweave");
  machine.click(200, 60).type("fresh").key(keys::ENTER).wait_polls(5).click(130, 175);
  wait_for("MWV.TBL does not name the map. Add it as entry 1?");
  machine.key('n');
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(shown, std::vector<bool>{true});
  EXPECT_EQ(cell_colour, colour_of_block(1));
  EXPECT_EQ(other_colour, colour_of_block(0));
  const bytes saved = read_bytes(world / "FRESH.MWV");
  ASSERT_EQ(saved.size(), 20u + 1 + 2 * 4096);
  EXPECT_EQ(saved[21 + 2 * 64 + 2], 1);
  EXPECT_FALSE(fs::exists(copies())) << "saved: the copy went";
}

// The tile set editor's New makes a set of no file: its copy is offered
// as the new tile set it is, not as a new map, and No sets it aside.
TEST_F(recovery_test, the_copy_of_a_new_tile_set_is_offered_as_one) {
  const bytes set_before = read_bytes(world / "GROUND.TWV");
  close_about();
  machine.key('b').wait_polls(5).click(240 + 6 + 16, 43 + 10);
  wait_for("Tileweave Settings");
  testing_support::answercount(machine, "4");
  let_time_pass(10000);
  crash();
  ASSERT_TRUE(fs::exists(copy_of("unnamed.twv")));
  answer_recovery('n', {"a new tile set, never saved", "a new map, never saved"});
  close_about();
  quit_without_saving(0);
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
  EXPECT_EQ(read_bytes(world / "GROUND.TWV"), set_before) << "the set's file was not written";
}

// A copy that cannot be written is said on standard error; a state folder
// that cannot be made (a HOME that is no use) or that lies in the world
// keeps no copies, in silence.
TEST_F(recovery_test,
       copies_that_cannot_be_written_are_said_on_standard_error_and_a_state_folder_of_no_use_is_silent) {
  enum class place { folder_in_the_way, under_a_file, inside_the_world };
  const struct failure_case {
    const char* what;
    place where;
    bool said;
  } cases[] = {{"a folder where the copy goes", place::folder_in_the_way, true},
               {"a state folder under a file", place::under_a_file, false},
               {"a state folder inside the world folder", place::inside_the_world, false}};
  for (const failure_case& c : cases) {
    machine.clear_errors();
    if (c.where == place::folder_in_the_way) {
      fs::create_directories(copy_of("WORLD.MWV"));
    } else if (c.where == place::under_a_file) {
      fs::remove_all(state);
      write_bytes(state, {1});
      machine.set_state_folder((state / "below").string());
    } else {
      machine.set_state_folder((world / "state").string());
    }
    close_about();
    stamp();
    let_time_pass(10000);
    quit_without_saving(1);
    EXPECT_EQ(mapweave_main(), 0) << c.what;
    if (c.said) {
      EXPECT_EQ(machine.errors().rfind("mapweave: no recovery copy of WORLD.MWV could be written: ", 0), 0u)
          << c.what << ": " << machine.errors();
    } else {
      EXPECT_EQ(machine.errors(), "") << c.what;
      EXPECT_FALSE(fs::exists(state / "below")) << c.what;
      EXPECT_FALSE(fs::exists(world / "state")) << c.what;
    }
    EXPECT_EQ(read_bytes(world / "WORLD.MWV"), map_before) << c.what;
  }
}

// A document reached through the session's registry, so that the test can
// change a tile set and the palette at once without driving their editors.
io_file* document_named(const document_registry& documents, const char* path) {
  for (io_file* d = documents.firstdocument(); d; d = d->nextdocument()) {
    char name[MAX_PATH_LENGTH];
    if (d->keepscopy() && samefile(d->getdefault_path().getpath(name), path)) return d;
  }
  return nullptr;
}

TEST_F(recovery_test, yes_opens_the_map_that_was_open_with_its_tile_set_and_palette_from_their_copies) {
  const bytes tiles_before = read_bytes(world / "GROUND.TWV");
  const bytes colours_before = read_bytes(world / "COLOURS.HWV");
  bool copied = false;
  close_about();
  machine.call([&] {
    tileweave* tiles = static_cast<tileweave*>(document_named(session.documents, "GROUND.TWV"));
    for (unsigned char& pixel : tiles->getblocks()[MAP_BLOCK].bitmap) pixel = CHANGED_COLOUR;
    tiles->markchanged();
    hueweave* colours = static_cast<hueweave*>(document_named(session.documents, "COLOURS.HWV"));
    colours->setcolor(CHANGED_REGISTER, rgbcolor{1, 2, 3});
    colours->markchanged();
  });
  let_time_pass(10000);
  machine.call([&] {
    copied = fs::exists(copy_of("GROUND.TWV")) && fs::exists(copy_of("COLOURS.HWV")) &&
             !fs::exists(copy_of("WORLD.MWV"));
  });
  EXPECT_THROW(mapweave_main(session), pc::script_ended);  // the run whose documents the test reached
  ASSERT_TRUE(copied) << "a copy for each changed document, none for the map";
  // The configuration now names another map, of other cells: the map that
  // was open is the one that comes back.
  bytes other = map_before;
  std::fill(other.begin() + 21, other.end(), 5);
  write_bytes(world / "OTHER.MWV", other);
  configure("OTHER.MWV");
  std::vector<int> changed_register;
  answer_recovery('y', {"GROUND.TWV", "COLOURS.HWV"});
  close_about();
  look_at_cells();
  machine.call([&] {
    std::uint8_t r, g, b;
    machine.get_register(CHANGED_REGISTER, r, g, b);
    changed_register = {r, g, b};
  });
  quit_without_saving(2);
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(shown, (std::vector<bool>{true, true}));
  EXPECT_EQ(cell_colour, CHANGED_COLOUR) << "WORLD.MWV, with the tile set's change";
  EXPECT_EQ(changed_register, (std::vector<int>{1, 2, 3})) << "the palette's change is in the registers";
  EXPECT_EQ(read_bytes(world / "GROUND.TWV"), tiles_before);
  EXPECT_EQ(read_bytes(world / "COLOURS.HWV"), colours_before);
  EXPECT_FALSE(fs::exists(copies())) << "not saved at the quit: the copies went";
}

}  // namespace
