// The window's title says where the user is on each editing screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main.h"
#include "files/serial.h"
#include "gui/status.h"
#include "map/mwv.h"
#include "palette/hwv.h"
#include "platform/keys.h"
#include "support/files.h"
#include "support/harness.h"
#include "tileset/twv.h"

namespace {

using testing_support::font_glyphs;
using testing_support::machine_test;

// Pixel (5, 7) of the pixel editor's first cell at the zoom it opens
// with: three screen pixels a block pixel, from (100, 12).
constexpr int PIXEL_5_7_X = 100 + 5 * 3 + 1, PIXEL_5_7_Y = 12 + 7 * 3 + 1;

// A 16 x 16 map of block 3 of a fifteen-block set, but for two cells
// that name what is not there: (3, 0) a second tile set, (4, 0) block 20.
class status_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    machine.set_settling_polls(4);
    testing_support::make_system_font(basefont);
    for (serial_table* t : {&mwvtable, &twvtable, &hwvtable}) t->setnum_of_entries(0);
    ASSERT_EQ(basefont.save("basefont.fff"), NO_ERROR);
    testing_support::write_table("MWV.TBL", "WORLD.MWV");
    testing_support::write_table("TWV.TBL", "GROUND.TWV");
    testing_support::write_table("HWV.TBL", "COLOURS.HWV");
    tileweave tiles;
    ASSERT_EQ(tiles.resizeblocks(15), NO_ERROR);
    ASSERT_EQ(tiles.save("GROUND.TWV"), NO_ERROR);
    hueweave colours;
    ASSERT_EQ(colours.save("COLOURS.HWV"), NO_ERROR);
    mapweave map;
    for (int i = 0; i < map.getcellcount(); ++i) map.getblock_data()[i] = 3;
    map.gettileweave_data()[3] = 1;
    map.getblock_data()[4] = 20;
    ASSERT_EQ(map.save("WORLD.MWV"), NO_ERROR);
    testing_support::write_bytes(world / "CONFIG.MED", testing_support::configbytes("WORLD.MWV"));
    machine.wait_for_text(glyphs, "Mapweave Editor");
    machine.key(keys::ENTER).wait_polls(5);
  }
  void note(const std::string& step) {
    machine.wait_polls(3).call([this, step] { seen.push_back(step + ": " + machine.title()); });
  }
  void right(int times) {
    for (int i = 0; i < times; ++i) machine.extended_key(keys::SCAN_RIGHT);
  }

  testing_support::world_folder world;
  font_glyphs glyphs{basefont};
  std::vector<std::string> seen;
};

std::string titled(const std::string& step, const std::string& where) {
  return step + ": Mapweave \xE2\x80\x94 WORLD.MWV \xE2\x80\x94 " + where;
}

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
  machine.key('b');
  note("tile set editor");
  right(3);
  note("block 3");
  machine.extended_key(keys::SCAN_DOWN);
  note("block 13");
  machine.key('e').move(PIXEL_5_7_X, PIXEL_5_7_Y);
  note("pixel editor");
  machine.move(20, 180);
  note("off the picture");
  machine.key(keys::ESC).key(keys::ESC);
  note("back");
  machine.key('e').move(PIXEL_5_7_X, PIXEL_5_7_Y);
  note("map region");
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
                  }));
}

}  // namespace
