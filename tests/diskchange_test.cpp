// The editor against the disk: a file another program changed or removed
// after the editor read it is never written over without a question, and
// coming back to the window offers to load a changed file that has no
// changes of the editor's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/main.h"
#include "editors/files/diskmerge.h"
#include "gui/marks.h"
#include "gui/toolkit.h"
#include "model/files/fileio.h"
#include "model/map/mwv.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"
#include "platform/keys.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_bytes;
using testing_support::write_bytes;
using bytes = std::vector<unsigned char>;

constexpr int BASE_BLOCK = 5;
constexpr int THEIR_BLOCK = 6;
constexpr int THEIR_X = 10;
constexpr int THEIR_Y = 10;
constexpr int STAMP_X = 2;
constexpr int STAMP_Y = 2;

int cell(const mapweave& map, int x, int y) { return map.getblock_data(y * map.getwidth() + x); }

// The whole program on a world of one map whose cells all show one block,
// and the map as another program changes it (one cell far from the one
// the test stamps).
class disk_change_test : public testing_support::machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    machine.set_settling_polls(4);
    tileweave tiles;
    mapweave map;
    ASSERT_EQ(map.create().code, NO_ERROR);
    for (int i = 0; i < map.getcellcount(); ++i) map.getblock_data()[i] = BASE_BLOCK;
    testing_support::write_one_map_world(world.path(), tiles, map);
    map_before = read_bytes(world / "WORLD.MWV");
    map.getblock_data()[THEIR_Y * map.getwidth() + THEIR_X] = THEIR_BLOCK;
    theirs = saved_as_bytes(map);
    map.getblock_data()[STAMP_Y * map.getwidth() + STAMP_X] = THEIR_BLOCK;
    theirs_over_mine = saved_as_bytes(map);
  }
  bytes saved_as_bytes(mapweave& map) {
    EXPECT_EQ(map.save("THEIRS.MWV").code, NO_ERROR);
    const bytes contents = read_bytes(world / "THEIRS.MWV");
    fs::remove(world / "THEIRS.MWV");
    EXPECT_NE(contents, map_before);
    return contents;
  }

  void wait_for(const std::string& text) { machine.wait_for_text(glyphs, text); }
  void close_about() {
    wait_for("Mapweave Editor");
    machine.key(keys::ENTER).wait_polls(5);
  }
  void change_on_disk(const bytes& contents) {
    machine.call([this, &contents] { write_bytes(world / "WORLD.MWV", contents); });
  }
  void stamp() {
    machine.move(STAMP_X * 24 + 12, STAMP_Y * 20 + 10)
        .press(pc::mouse_button::right)
        .release(pc::mouse_button::right);
    machine.wait_polls(5);
  }
  // S asks about the map, then its tile set and its palette.
  // The pixels of a window cell in the conflict frame's rim colour.
  int rim_pixels_in_cell(int x, int y) const {
    int count = 0;
    for (int row = y * 20; row < y * 20 + 20; ++row)
      for (int column = x * 24; column < x * 24 + 24; ++column)
        count += machine.screen()[row * 320 + column] == MARK_RIM_COLOR ? 1 : 0;
    return count;
  }
  void save() { machine.key('s').key('y'); }
  void keep_the_others() { machine.key('n').key('n').wait_polls(5); }
  void quit_saving_nothing() { machine.key(keys::ESC).key('y').key('n'); }
  // A cell of the map file as it is at the end.
  static int savedcell(int x, int y) {
    mapweave map;
    EXPECT_EQ(map.load("WORLD.MWV").code, NO_ERROR);
    return cell(map, x, y);
  }

  testing_support::world_folder world;
  testing_support::font_glyphs glyphs;
  bytes map_before;
  // Another program's change of a cell far from the stamp, and of that
  // cell and the stamp's.
  bytes theirs;
  bytes theirs_over_mine;
};

// The reproduction: the map changed on disk, one cell stamped, S, Yes.
// Changes apart are merged, and the save writes both.
TEST_F(disk_change_test, a_save_over_a_file_changed_apart_on_disk_merges_and_says_so) {
  close_about();
  change_on_disk(theirs);
  stamp();
  save();
  wait_for("merged with the file on disk: 1 cell from the file, 1 of yours");
  machine.key(keys::ESC).wait_polls(5);
  keep_the_others();
  machine.key(keys::ESC).key('y');
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_NE(savedcell(STAMP_X, STAMP_Y), BASE_BLOCK) << "the stamp is saved";
  EXPECT_EQ(savedcell(THEIR_X, THEIR_Y), THEIR_BLOCK) << "and the other program's change kept";
}

// Their change of the stamped cell meets the stamp: Keep mine writes the
// editor's map; Take theirs loads the file's and writes nothing; Cancel
// writes nothing.
class save_over_changed_file_test : public disk_change_test, public testing::WithParamInterface<char> {};

TEST_P(save_over_changed_file_test, asks_and_writes_only_what_the_answer_says) {
  const char answer = GetParam();
  bool asked = false;
  int stamp_framed = 0;
  int other_framed = 0;
  close_about();
  change_on_disk(theirs_over_mine);
  stamp();
  save();
  wait_for("WORLD.MWV was changed on disk.");
  machine.call([&] {
    asked = true;
    stamp_framed = rim_pixels_in_cell(STAMP_X, STAMP_Y);
    other_framed = rim_pixels_in_cell(STAMP_X + 2, STAMP_Y + 2);
  });
  machine.key(answer).wait_polls(5);
  if (answer == 'c') {
    quit_saving_nothing();
  } else {
    keep_the_others();
    machine.key(keys::ESC).key('y');
  }
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_TRUE(asked);
  EXPECT_GT(stamp_framed, 0) << "the cell where the changes meet is marked while the box asks";
  EXPECT_EQ(other_framed, 0);
  if (answer == 'k') {
    EXPECT_NE(savedcell(STAMP_X, STAMP_Y), BASE_BLOCK) << "the stamp is saved";
    EXPECT_EQ(savedcell(THEIR_X, THEIR_Y), BASE_BLOCK) << "mine, as asked";
  } else {
    EXPECT_EQ(read_bytes(world / "WORLD.MWV"), theirs_over_mine) << "the other program's change stays";
  }
}

INSTANTIATE_TEST_SUITE_P(answers, save_over_changed_file_test, testing::Values('k', 't', 'c'));

class save_over_removed_file_test : public disk_change_test, public testing::WithParamInterface<char> {};

TEST_P(save_over_removed_file_test, asks_before_writing_it_again) {
  const char answer = GetParam();
  close_about();
  machine.call([this] { fs::remove(world / "WORLD.MWV"); });
  stamp();
  save();
  wait_for("WORLD.MWV was removed or cannot be read.");
  machine.key(answer).wait_polls(5);
  if (answer == 'y') {
    keep_the_others();
    machine.key(keys::ESC).key('y');
  } else {
    quit_saving_nothing();
  }
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(fs::exists(world / "WORLD.MWV"), answer == 'y');
}

INSTANTIATE_TEST_SUITE_P(answers, save_over_removed_file_test, testing::Values('y', 'n'));

// Yes loads the other program's version: a save after it keeps their cell
// and has nothing to merge. No leaves the editor's version, and the save
// that follows merges their change in.
class focus_after_change_test : public disk_change_test, public testing::WithParamInterface<char> {};

TEST_P(focus_after_change_test, offers_to_load_the_file_changed_outside) {
  const char answer = GetParam();
  bool merged_at_save = true;
  close_about();
  change_on_disk(theirs);
  machine.gain_focus();
  wait_for("WORLD.MWV was changed by another program.");
  machine.key(answer).wait_polls(5);
  stamp();
  save();
  machine.wait_polls(20).call([&] { merged_at_save = machine.find_text(glyphs, "merged with the file").has_value(); });
  if (answer == 'n') machine.key(keys::ESC).wait_polls(5);
  keep_the_others();
  machine.key(keys::ESC).key('y');
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(merged_at_save, answer == 'n');
  EXPECT_NE(savedcell(STAMP_X, STAMP_Y), BASE_BLOCK);
  EXPECT_EQ(savedcell(THEIR_X, THEIR_Y), THEIR_BLOCK);
}

INSTANTIATE_TEST_SUITE_P(answers, focus_after_change_test, testing::Values('y', 'n'));

// A map changed here and on disk, apart, is merged when the window comes
// back, and the save that follows writes the merge without asking again.
TEST_F(disk_change_test, coming_back_to_the_window_merges_a_change_outside_into_the_editors) {
  bool merged_again_at_save = true;
  close_about();
  stamp();
  change_on_disk(theirs);
  machine.gain_focus();
  wait_for("merged with the file on disk: 1 cell from the file, 1 of yours");
  machine.key(keys::ESC).wait_polls(5);
  save();
  machine.wait_polls(20).call(
      [&] { merged_again_at_save = machine.find_text(glyphs, "merged with the file").has_value(); });
  keep_the_others();
  machine.key(keys::ESC).key('y');
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_FALSE(merged_again_at_save);
  EXPECT_NE(savedcell(STAMP_X, STAMP_Y), BASE_BLOCK);
  EXPECT_EQ(savedcell(THEIR_X, THEIR_Y), THEIR_BLOCK);
}

// Only the bytes count: a file written again as it was is no change.
TEST_F(disk_change_test, a_file_rewritten_with_the_same_bytes_is_not_taken_as_changed) {
  bool asked = true;
  close_about();
  machine.call([this] { write_bytes(world / "WORLD.MWV", map_before); });
  machine.gain_focus().wait_polls(20);
  machine.call([&] { asked = machine.find_text(glyphs, "changed by another program").has_value(); });
  stamp();
  save();
  keep_the_others();
  machine.key(keys::ESC).key('y');
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_FALSE(asked);
  EXPECT_NE(savedcell(STAMP_X, STAMP_Y), BASE_BLOCK);
}

// The merge itself, on a palette: registers changed apart come together;
// one changed both ways is a conflict that leaves the editor's palette as
// it was, to the question.
TEST_F(disk_change_test, a_palette_merges_with_its_file_register_by_register) {
  constexpr int MY_REGISTER = 100;  // inside the run a palette file holds
  const rgbcolor mine{4, 5, 6};
  const rgbcolor theirs_colour{1, 2, 3};
  const struct {
    int their_register;
    bool merges;
  } cases[] = {{MY_REGISTER + 20, true}, {MY_REGISTER, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("their register " + std::to_string(c.their_register));
    hueweave palette;
    palette.takename("COLOURS.HWV");
    ASSERT_TRUE(palette.loadfile().ok());
    hueweave other;
    ASSERT_TRUE(other.load("COLOURS.HWV").ok());
    other.setcolor(c.their_register, theirs_colour);
    ASSERT_TRUE(other.save("COLOURS.HWV").ok());
    palette.setcolor(MY_REGISTER, mine);
    palette.markchanged();
    ASSERT_EQ(palette.comparewithdisk(), disk_change::changed);

    const disk_merge merge = merge_with_disk(palette);
    EXPECT_EQ(merge.merged, c.merges);
    EXPECT_EQ(merge.conflicts, c.merges ? 0 : 1);
    EXPECT_EQ(palette.getcolor(MY_REGISTER).red, mine.red) << "mine stays";
    EXPECT_EQ(palette.getcolor(MY_REGISTER + 20).red, c.merges ? theirs_colour.red : 0);
    EXPECT_EQ(palette.comparewithdisk(), c.merges ? disk_change::same : disk_change::changed)
        << "a merge starts from the file as it is now";
    EXPECT_TRUE(palette.getchanged());
    hueweave blank;
    ASSERT_TRUE(blank.create().ok());
    ASSERT_TRUE(blank.save("COLOURS.HWV").ok());
  }
}

}  // namespace

// Every editor that shows the world's documents asks about them when the
// window comes back, not only the map editor: the tile set changed on
// disk (every block painted one colour) is offered from each screen, and
// Yes shows the new pictures there at once.
struct focus_screen {
  const char* name;
  const char* keys;  // from the map editor to that screen
};
void PrintTo(const focus_screen& screen, std::ostream* out) { *out << screen.name; }

class focus_in_every_editor_test : public disk_change_test, public testing::WithParamInterface<focus_screen> {
 protected:
  static constexpr unsigned char THEIR_COLOUR = 77;
  int their_colour_pixels() const {
    return static_cast<int>(std::count(machine.screen(), machine.screen() + 320 * 200, THEIR_COLOUR));
  }
};

TEST_P(focus_in_every_editor_test, offers_the_tile_set_changed_outside_and_shows_it_loaded) {
  const std::string keys_to_screen = GetParam().keys;
  tileweave tiles;
  ASSERT_EQ(tiles.load("GROUND.TWV").code, NO_ERROR);
  ASSERT_GT(tiles.getnumofblocks(), BASE_BLOCK);
  for (int i = 0; i < tiles.getnumofblocks(); ++i)
    std::memset(tiles.getblocks()[i].bitmap, THEIR_COLOUR, sizeof tiles.getblocks()[i].bitmap);
  ASSERT_EQ(tiles.save("THEIRS.TWV").code, NO_ERROR);
  const bytes their_set = read_bytes(world / "THEIRS.TWV");
  int before = 0;
  int after = 0;
  close_about();
  for (const char k : keys_to_screen) machine.key(k).wait_polls(5);
  machine.call([&] {
    before = their_colour_pixels();
    write_bytes(world / "GROUND.TWV", their_set);
  });
  machine.gain_focus();
  wait_for("GROUND.TWV was changed by another program.");
  machine.key('y').wait_polls(10).call([&] { after = their_colour_pixels(); });
  for (std::size_t k = 0; k < keys_to_screen.size(); ++k) machine.key(keys::ESC).wait_polls(5);
  machine.key(keys::ESC).key('y');
  EXPECT_EQ(mapweave_main(), 0);
  // At least one whole block more shows the colour (the pixel editor's
  // palette shows it all along).
  EXPECT_GE(after - before, TWVBLOCKWIDTH * TWVBLOCKHEIGHT);
}

INSTANTIATE_TEST_SUITE_P(screens, focus_in_every_editor_test,
                         testing::Values(focus_screen{"map_editor", ""}, focus_screen{"tile_set_editor", "b"},
                                         focus_screen{"pixel_editor_of_the_set", "be"},
                                         focus_screen{"pixel_editor_of_the_map", "e"}),
                         [](const testing::TestParamInfo<focus_screen>& p) { return std::string(p.param.name); });
