// Where the user is and what they can press: the window's title on each
// editing screen, and the keys box F1 shows on every screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main.h"
#include "app/title.h"
#include "editors/files/bmpviewkeys.h"
#include "editors/map/mapkeys.h"
#include "editors/pixel/zoomkeys.h"
#include "editors/tileset/tilesetkeys.h"
#include "gui/keyhelp.h"
#include "gui/status.h"
#include "gui/toolkit.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"
#include "platform/keys.h"
#include "support/files.h"
#include "support/harness.h"
#include "support/tileblocks.h"

namespace {

using testing_support::font_glyphs;
using testing_support::machine_test;

// Pixel (5, 7) of the pixel editor's first cell at the zoom it opens
// with: three screen pixels a block pixel, from (100, 12).
constexpr int PIXEL_5_7_X = 100 + 5 * 3 + 1, PIXEL_5_7_Y = 12 + 7 * 3 + 1;
// A cell of the view is 72 x 60 screen pixels there.
constexpr int VIEW_CELL_WIDTH = 24 * 3, VIEW_CELL_HEIGHT = 20 * 3;

// A 64 x 64 map of block 3 of a fifteen-block set, but for two cells
// that name what is not there: (3, 0) a second tile set, (4, 0) block 20.
class status_test : public machine_test {
 protected:
  // The world has to be on disk before the program starts, since the start-up reads it. Key and
  // wait calls here only queue steps, which run later inside mapweave_main; the last two close the
  // about box, so each test's own steps begin in the map editor at cell (0, 0).
  void SetUp() override {
    machine_test::SetUp();
    machine.set_settling_polls(4);
    tileweave tiles;
    ASSERT_EQ(tiles.resizeblocks(15), NO_ERROR);
    mapweave map;
    for (int i = 0; i < map.getcellcount(); ++i) map.getblock_data()[i] = 3;
    // The stored set number counts from 0 while the title counts from 1, so the 1 written here is
    // reported as "no tile set 2".
    map.gettileweave_data()[3] = 1;
    // Fifteen blocks are numbered 0 to 14, so 20 is past the end of a set that does exist, a
    // different complaint from a set that is absent.
    map.getblock_data()[4] = 20;
    testing_support::write_one_map_world(world.path(), tiles, map);
    testing_support::write_bytes(world / "PIC.BMP", testing_support::bmpfile(40, 30));
    machine.wait_for_text(glyphs, "Mapweave Editor");
    machine.key(keys::ENTER).wait_polls(5);
  }
  // The title is read when the script reaches this step, not when note is called. The polls before
  // it give the editor time to handle the preceding input. The step name is captured by value
  // because the argument is gone by the time the lambda runs.
  void note(const std::string& step) {
    machine.wait_polls(3).call([this, step] { seen.push_back(step + ": " + machine.title()); });
  }
  void right(int times) {
    for (int i = 0; i < times; ++i) machine.extended_key(keys::SCAN_RIGHT);
  }

  testing_support::world_folder world;
  font_glyphs glyphs;
  std::vector<std::string> seen;
};

// Gives the same "step: title" form that note records, so the two lists compare directly. The
// escapes are the UTF-8 bytes of the long dash.
std::string titled(const std::string& step, const std::string& where) {
  return step + ": Mapweave \xE2\x80\x94 WORLD.MWV \xE2\x80\x94 " + where;
}

// The whole walk is queued first and mapweave_main plays it, so positions carry over from step to
// step: right 2 and down 1 give cell (2, 1), up 1 and right 1 give (3, 0), and one more right
// gives (4, 0).
TEST_F(status_test, the_title_follows_the_cursor_and_the_pointer_on_every_editing_screen) {
  note("start");
  right(2);
  machine.extended_key(keys::SCAN_DOWN);
  note("moved");
  machine.extended_key(keys::SCAN_UP);
  right(1);
  note("other set");
  right(1);
  note("no block");
  // The cell under the cursor names a block the set lacks, so the tile set editor is expected to
  // open on block 0.
  machine.key('b');
  note("tile set editor");
  right(3);
  note("block 3");
  // One row down is ten blocks on, hence 3 becomes 13.
  machine.extended_key(keys::SCAN_DOWN);
  note("block 13");
  // The pointer goes to (116, 34), the middle of a 3 x 3 square: (116 - 100) / 3 is 5 and (34 -
  // 12) / 3 is 7.
  machine.key('e').move(PIXEL_5_7_X, PIXEL_5_7_Y);
  note("pixel editor");
  // An x of 20 is left of the picture, which starts at 100, so the pixel part of the title must go
  // while the block stays.
  machine.move(20, 180);
  note("off the picture");
  // One ESC leaves the pixel editor and the next the tile set editor; the map cursor must still be
  // at (4, 0).
  machine.key(keys::ESC).key(keys::ESC);
  note("back");
  machine.key('e').move(PIXEL_5_7_X, PIXEL_5_7_Y);
  note("map region");
  // The title has to name the cell under the pointer, not the cursor's: from (4, 0), two across
  // and one down is (6, 1), with the same pixel inside the cell.
  machine.move(PIXEL_5_7_X + 2 * VIEW_CELL_WIDTH, PIXEL_5_7_Y + VIEW_CELL_HEIGHT);
  note("map region, two across and one down");
  machine.key(keys::ESC);
  // The cursor goes from 4 to 62, so two cells across is 64, one past the last column, 63.
  right(58);
  machine.key('e').move(PIXEL_5_7_X + 2 * VIEW_CELL_WIDTH, PIXEL_5_7_Y);
  note("past the map's edge");
  machine.key(keys::ESC).key(keys::ESC).key('y');

  EXPECT_EQ(mapweave_main(), 0);
  const std::string dash = " \xE2\x80\x94 ";
  EXPECT_EQ(seen, (std::vector<std::string>{
                      titled("start", "cell 0, 0" + dash + "GROUND.TWV block 3"),
                      titled("moved", "cell 2, 1" + dash + "GROUND.TWV block 3"),
                      titled("other set", "cell 3, 0" + dash + "missing: no tile set 2"),
                      titled("no block", "cell 4, 0" + dash + "missing: GROUND.TWV has no block 20"),
                      titled("tile set editor", "GROUND.TWV block 0 of 15"),
                      titled("block 3", "GROUND.TWV block 3 of 15"),
                      titled("block 13", "GROUND.TWV block 13 of 15"),
                      titled("pixel editor", "block 13 pixel 5, 7"),
                      titled("off the picture", "block 13"),
                      titled("back", "cell 4, 0" + dash + "missing: GROUND.TWV has no block 20"),
                      titled("map region", "cell 4, 0 pixel 5, 7"),
                      titled("map region, two across and one down", "cell 6, 1 pixel 5, 7"),
                      titled("past the map's edge", "cell 64, 0 (no cell)"),
                  }));
}

// F1 on a screen: the box names the screen and shows every meaning of
// its list; the key or click that closes it does nothing else, and the
// screen is as it was, in the colours it had.
struct keys_case {
  const char* screen;
  keylist list;
  // These three only queue steps. Each case must end in the map editor, because the next one's
  // open starts from there.
  std::function<void(pc::scripted_machine&)> open;  // from the map editor
  std::function<void(pc::scripted_machine&)> close;
  std::function<void(pc::scripted_machine&)> leave;  // back to the map editor
};

TEST_F(status_test, f1_shows_the_keys_of_each_screen_and_leaves_the_screen_as_it_was) {
  const auto plus = [](pc::scripted_machine& m) { m.key('+'); };
  const auto esc = [](pc::scripted_machine& m) { m.key(keys::ESC); };
  // In the map editor a right click stamps a cell, so closing the box with one at (30, 30) checks
  // that the click is swallowed and does not reach cell (1, 1).
  const keys_case cases[] = {
      {"map editor", mapeditor_keys().help(), [](pc::scripted_machine&) {},
       [](pc::scripted_machine& m) { m.click(30, 30, pc::mouse_button::right); },
       [](pc::scripted_machine&) {}},
      {"tile set editor", tileseteditor_keys().help(), [](pc::scripted_machine& m) { m.key('b'); }, plus,
       esc},
      {"pixel editor", zoomeditor_keys().help(), [](pc::scripted_machine& m) { m.key('e'); }, plus, esc},
      {"overview", overview_keys().help(), [](pc::scripted_machine& m) { m.key('m'); }, plus, esc},
      {"BMP viewer", bmpviewer_keys().help(),
       [this](pc::scripted_machine& m) {
         m.key('v');
         // Cancel on the screen shows that the file dialog is up; input queued without this wait
         // could arrive before it.
         m.wait_for_text(glyphs, "Cancel");
         m.click(188, 60).type("PIC.BMP").key(keys::ENTER).click(130, 175);
       },
       plus, [](pc::scripted_machine& m) { m.click(10, 10); }},
  };
  std::vector<std::string> found;
  for (const keys_case& c : cases) {
    const keylist& list = c.list;
    // One queued step fills these buffers and a later one reads them, both after this loop has
    // ended. Shared ownership, captured by value, keeps them alive until then.
    auto before = std::make_shared<std::vector<unsigned char>>();
    auto colours = std::make_shared<std::vector<unsigned char>>();
    c.open(machine);
    // This copy is taken just before F1, so anything the box leaves behind shows up as a
    // difference. Colours are copied too, three bytes a register, because a changed palette leaves
    // the screen bytes equal.
    machine.wait_polls(5).call([this, before, colours] {
      before->assign(machine.screen(), machine.screen() + pc::SCREEN_BYTES);
      colours->assign(machine.registers(), machine.registers() + 3 * pc::DAC_REGISTERS);
    });
    machine.extended_key(keys::SCAN_F1);
    machine.wait_for_text(glyphs, std::string(list.name) + " keys");
    // Capturing list, found and c by reference works because they refer to objects outside the
    // loop that last until mapweave_main returns.
    machine.call([this, &list, &found, &c] {
      for (int i = 0; i < list.count; ++i)
        if (!machine.find_text(glyphs, list.lines[i].does))
          found.push_back(std::string(c.screen) + " lacks " + list.lines[i].does);
    });
    c.close(machine);
    machine.wait_polls(5).call([this, before, colours, &found, &c] {
      // Differences are collected by screen name, so one run reports every screen that fails.
      if (!std::equal(before->begin(), before->end(), machine.screen()))
        found.push_back(std::string(c.screen) + " changed");
      if (!std::equal(colours->begin(), colours->end(), machine.registers()))
        found.push_back(std::string(c.screen) + " changed colours");
    });
    c.leave(machine);
    machine.wait_polls(5);
  }
  machine.key(keys::ESC).key('y');
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(found, std::vector<std::string>{});
  // Zero steps left proves that the script ran to its end and that no check was skipped.
  EXPECT_EQ(machine.steps_left(), 0u);
}

// On the whole screen, where no title shows, the box is headed by the
// title's line, whole, also over the narrowest list.
TEST_F(status_test, without_a_title_the_keys_box_shows_the_title_line) {
  // The line drawn in the box has plain hyphens where the window title has long dashes.
  const std::string line = "Mapweave - WORLD.MWV - cell 1, 0 - GROUND.TWV block 3";
  std::vector<std::string> shown;
  // The place is captured by value, as the parameter is gone when the step runs; line and shown
  // belong to the test and outlive it.
  const auto note_shown = [&](const char* where) {
    machine.call([&, where] {
      if (machine.find_text(glyphs, line)) shown.push_back(where);
    });
  };
  machine.set_shows_title(false);
  machine.extended_key(keys::SCAN_RIGHT).extended_key(keys::SCAN_F1);
  machine.wait_for_text(glyphs, "Map editor keys");
  note_shown("map editor");
  // The first key only closes the box; the second then reaches the map editor and opens the file
  // dialog.
  machine.key('x').key('v');
  machine.wait_for_text(glyphs, "Cancel");
  machine.click(188, 60).type("PIC.BMP").key(keys::ENTER).click(130, 175);
  machine.wait_polls(5).extended_key(keys::SCAN_F1);
  machine.wait_for_text(glyphs, "BMP viewer keys");
  note_shown("BMP viewer");
  machine.key('x').click(10, 10).wait_polls(5).key(keys::ESC).key('y');
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"map editor", "BMP viewer"}));
}

// The parts of the title, each where there is one.
TEST(title_test, the_title_joins_the_map_where_the_user_is_and_a_message) {
  const std::string dash = " \xE2\x80\x94 ";
  // A null message and an empty one must both leave the title without a trailing dash.
  const struct {
    const char* where;
    const char* message;
    std::string title;
  } cases[] = {
      {"", nullptr, "Mapweave" + dash + "(new map)"},
      {"cell 1, 2", nullptr, "Mapweave" + dash + "(new map)" + dash + "cell 1, 2"},
      {"", "Undone: stamp", "Mapweave" + dash + "(new map)" + dash + "Undone: stamp"},
      {"cell 1, 2", "", "Mapweave" + dash + "(new map)" + dash + "cell 1, 2"},
  };
  // A map that was neither loaded nor saved has no file name, which gives "(new map)".
  const mapweave map;
  for (const auto& c : cases) EXPECT_EQ(title_of(map, c.where, c.message), c.title) << c.where;
}

// The title is made again only when the status says something else.
TEST(title_test, the_status_is_announced_only_when_it_changes) {
  // Being static, the counter can be reached by a lambda that captures nothing.
  static int heard = 0;
  status_line status;
  status.setannouncer([] { ++heard; });
  // Calls 1, 3 and 5 are heard. The last repeats an earlier text but differs from the one just
  // before it, and that is the comparison that counts.
  for (const char* where : {"cell 0, 0", "cell 0, 0", "cell 1, 0", "cell 1, 0", "cell 0, 0"})
    status.set(where);
  EXPECT_EQ(heard, 3);
}

}  // namespace
