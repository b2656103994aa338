// The map document: its file, byte for byte; the files it refuses and
// what a refused or failed load or save leaves; resizing its cells; and
// the save questions about its tile sets.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editors/map/mapflow.h"
#include "gui/toolkit.h"
#include "model/files/errors.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "platform/scripted.h"
#include "screen/vga.h"
#include "support/files.h"
#include "support/harness.h"

namespace {

using testing_support::blocksof;
using testing_support::errorbox;
using testing_support::fileheader;
using testing_support::machine_test;
using testing_support::makesample;
using testing_support::mapfile;
using testing_support::pattern;
using testing_support::read_bytes;
using testing_support::setcells;
using testing_support::setsof;
using testing_support::storage_refusal;
using testing_support::world_folder;
using testing_support::write_bytes;
using bytes = std::vector<unsigned char>;

bool sameheader(const mwvheader& a, const mwvheader& b) {
  return std::memcmp(a.sig, b.sig, 3) == 0 && a.version == b.version &&
         a.palette_serial_num == b.palette_serial_num && a.num_of_tileweaves == b.num_of_tileweaves &&
         a.width == b.width && a.height == b.height && a.topborder == b.topborder &&
         a.bottomborder == b.bottomborder && a.leftborder == b.leftborder && a.rightborder == b.rightborder &&
         std::memcmp(a.reserved, b.reserved, 3) == 0;
}

// Everything a load may change, to compare before and after.
struct mapstate {
  // Copies everything, so later changes to the map do not reach the record. The serial numbers are
  // taken over all 256 places and not just the first num_of_tileweaves, so a write past the map's
  // own count shows up too.
  explicit mapstate(mapweave& m)
      : header(m.header),
        serials(m.tileweave_serial_num, m.tileweave_serial_num + 256),
        blocks(blocksof(m)),
        sets(setsof(m)),
        arraywidth(m.getarraywidth()),
        arrayheight(m.getarrayheight()) {}
  mwvheader header;
  bytes serials;
  bytes blocks;
  bytes sets;
  int arraywidth;
  int arrayheight;
};

void expect_unchanged(const mapstate& before, mapweave& m, const std::string& why) {
  const mapstate now(m);
  EXPECT_TRUE(sameheader(before.header, now.header)) << why;
  EXPECT_EQ(before.serials, now.serials) << why;
  EXPECT_EQ(before.blocks, now.blocks) << why;
  EXPECT_EQ(before.sets, now.sets) << why;
  // The array size is held against the map's own getwidth and getheight rather than the old state,
  // so arrays and header that disagree fail here.
  EXPECT_EQ(now.arraywidth, m.getwidth()) << why;
  EXPECT_EQ(now.arrayheight, m.getheight()) << why;
}

class mwv_test : public machine_test {
 protected:
  world_folder world;
};

TEST_F(mwv_test, a_new_map_is_64_by_64_empty_cells_of_tile_set_0) {
  mapweave m;
  EXPECT_STREQ(m.getdefault_mask(), "*.MWV");
  EXPECT_STREQ(m.getfile_type_string(), "Mapweave");
  EXPECT_EQ(m.getwidth(), 64);
  EXPECT_EQ(m.getheight(), 64);
  EXPECT_EQ(m.getnum_of_tileweaves(), 1);
  EXPECT_EQ(blocksof(m), bytes(4096, 0));
  EXPECT_EQ(setsof(m), bytes(4096, 0));
}

TEST_F(mwv_test, without_memory_for_its_cells_the_map_ends_the_program_with_status_255) {
  // The key answers the error box and has to be queued first, since the constructor does not
  // return.
  machine.key(' ');
  int status = 0;
  try {
    const storage_refusal refusal(1, MAXTWVS);  // its tile sets get their blocks first
    mapweave m;
  } catch (const pc::program_exit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 255);
  EXPECT_EQ(machine.output(), errorbox("Unable to allocate memory for mapweave"));
}

// The file is 20 bytes of header, 2 serial numbers of a byte each, 256 block numbers and 256 tile
// set indices: 20 + 2 + 256 + 256 = 534. The block numbers thus start at 20 + 2 = 22 and the
// indices at 22 + 256 = 278; one more serial number would move both on by one.
TEST_F(mwv_test, a_16_by_16_map_with_two_tile_sets_is_534_bytes_laid_out_field_by_field) {
  mapweave m;
  makesample(m);
  m.getblock_data()[17] = 200;
  ASSERT_EQ(m.save("SAMPLE.MWV").code, NO_ERROR);
  fileheader h;
  h.palette = 0x1234;
  h.count = 2;
  h.neighbours[0] = 0x0102, h.neighbours[1] = 0x0304, h.neighbours[2] = 0xFFFF, h.neighbours[3] = 0x8000;
  h.reserved[0] = 7, h.reserved[1] = 8, h.reserved[2] = 9;
  bytes blocks = pattern(256, 3);
  blocks[17] = 200;
  const bytes written = read_bytes(world / "SAMPLE.MWV");
  ASSERT_EQ(written.size(), 534u);
  EXPECT_EQ(written, mapfile(h, {5, 39}, blocks, pattern(256, 1)));
  EXPECT_EQ(written[22 + 17], 200) << "block numbers start at 22";
  EXPECT_EQ(bytes(written.begin() + 278, written.end()), pattern(256, 1)) << "tile set indices start at 278";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(world.path()), {}), 1)
      << "nothing is left beside the file";

  // A new map has 64 by 64 cells, so the load must bring the arrays down to 16 by 16 as well as
  // fill them.
  mapweave loaded;
  ASSERT_EQ(loaded.load("SAMPLE.MWV").code, NO_ERROR);
  EXPECT_TRUE(sameheader(loaded.header, m.header));
  EXPECT_EQ(loaded.tileweave_serial_num[0], 5);
  EXPECT_EQ(loaded.tileweave_serial_num[1], 39);
  EXPECT_EQ(blocksof(loaded), blocks);
  EXPECT_EQ(setsof(loaded), pattern(256, 1));
  EXPECT_EQ(loaded.getblock_data(17), 200);
  EXPECT_EQ(loaded.getarraywidth(), 16);
  EXPECT_EQ(loaded.getarrayheight(), 16);
}

TEST_F(mwv_test, a_255_by_255_map_saves_and_loads_whole) {
  mapweave m;
  ASSERT_EQ(m.resizecells(255, 255), NO_ERROR);
  EXPECT_EQ(m.getcellcount(), 65025);
  // 65025 cells are more than a signed 16-bit count can hold, and the file of 20 + 1 + 130050 =
  // 130071 bytes is more than an unsigned one can. The two arrays get different patterns so that a
  // mix-up between them would show.
  setcells(m, pattern(65025, 11), pattern(65025, 2));
  ASSERT_EQ(m.save("BIG.MWV").code, NO_ERROR);
  EXPECT_EQ(read_bytes(world / "BIG.MWV").size(), 20u + 1 + 2 * 65025);

  mapweave loaded;
  ASSERT_EQ(loaded.load("BIG.MWV").code, NO_ERROR);
  EXPECT_EQ(loaded.getwidth(), 255);
  EXPECT_EQ(loaded.getheight(), 255);
  EXPECT_EQ(blocksof(loaded), pattern(65025, 11));
  EXPECT_EQ(setsof(loaded), pattern(65025, 2));
}

TEST_F(mwv_test, growing_keeps_the_old_cells_top_left_and_shrinking_back_gives_them_again) {
  mapweave m;
  ASSERT_EQ(m.resizecells(16, 16), NO_ERROR);
  setcells(m, pattern(256, 1), pattern(256, 4));
  // changesize wants the new size in the header beforehand and takes the old and the new one as
  // arguments; resizecells sets the header itself.
  m.header.width = 20;
  m.header.height = 18;
  ASSERT_EQ(changesize(&m, 16, 16, 20, 18), NO_ERROR);
  ASSERT_EQ(m.getarraywidth(), 20);
  ASSERT_EQ(m.getarrayheight(), 18);
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool old = x < 16 && y < 16;
      // A row is now 20 cells long, so cell 3,2 moves from 2 * 16 + 3 = 35 to 2 * 20 + 3 = 43;
      // copied straight through, the rows would shear. The cells gained must be 0.
      const int i = y * 20 + x;
      ASSERT_EQ(m.getblock_data(i), old ? pattern(256, 1)[y * 16 + x] : 0) << x << "," << y;
      ASSERT_EQ(m.gettileweave_data(i), old ? pattern(256, 4)[y * 16 + x] : 0) << x << "," << y;
    }
  m.header.width = 16;
  m.header.height = 16;
  ASSERT_EQ(changesize(&m, 20, 18, 16, 16), NO_ERROR);
  EXPECT_EQ(blocksof(m), pattern(256, 1));
  EXPECT_EQ(setsof(m), pattern(256, 4));
}

TEST_F(mwv_test, a_resize_without_memory_leaves_header_and_cells_at_the_old_size) {
  mapweave m;
  ASSERT_EQ(m.resizecells(16, 16), NO_ERROR);
  setcells(m, pattern(256, 1), pattern(256, 4));
  const mapstate before(m);
  {
    // The braces end the refusal before expect_unchanged, whose copies need memory of their own.
    const storage_refusal refusal(1);
    EXPECT_EQ(m.resizecells(30, 30), MEMORY_ERROR);
  }
  expect_unchanged(before, m, "resizecells");
  EXPECT_EQ(machine.output(), "") << "resizecells leaves the telling to its caller";
  // The header already says 20 by 18 when changesize fails, yet the comparison below expects 16 by
  // 16: changesize has to put the old size back.
  m.header.width = 20;
  m.header.height = 18;
  machine.key(' ');
  {
    const storage_refusal refusal(1);
    EXPECT_EQ(changesize(&m, 16, 16, 20, 18), MEMORY_ERROR);
  }
  EXPECT_EQ(machine.output(), errorbox("Couldn't reallocate memory"));
  expect_unchanged(before, m, "changesize");
}

TEST_F(mwv_test, tileweave_of_names_a_set_only_for_indices_the_map_has) {
  mapweave m;
  ASSERT_EQ(m.resizecells(16, 16), NO_ERROR);
  // With three sets the indices 0 to 2 are good: cells 0 and 1 hold 0 and 2, while the 3 in cell 2
  // is the first one too high. Cells -1 and 256 lie just outside the map's 256 cells and must give
  // null as well.
  m.header.num_of_tileweaves = 3;
  const unsigned char indices[] = {0, 2, 3, 7, 200};
  for (int i = 0; i < 5; ++i) m.gettileweave_data()[i] = indices[i];
  EXPECT_EQ(m.tileweave_of(0), &m.tilesets[0]);
  EXPECT_EQ(m.tileweave_of(1), &m.tilesets[2]);
  for (int cell : {2, 3, 4, -1, 256}) EXPECT_EQ(m.tileweave_of(cell), nullptr) << cell;
}

class mwv_save_test : public mwv_test {
 protected:
  void SetUp() override {
    mwv_test::SetUp();
    testing_support::make_system_font(textfont());
    initvga();
    const char* names[] = {"ONE.TWV", "TWO.TWV", "THREE.TWV"};
    // Serial number n stands for names[n], which the test below relies on when it numbers its tile
    // sets 0 to 2.
    for (int i = 0; i < 3; ++i) {
      filepath p;
      p.setpath(names[i]);
      session.tables.sets.setentry(i, p);
    }
    session.tables.sets.setnum_of_entries(3);
  }
  bool asks(const std::string& name) const {
    return machine.find_text(glyphs, "Save " + name + "?").has_value();
  }
  testing_support::font_glyphs glyphs;
};

TEST_F(mwv_save_test, cancel_at_a_tile_set_question_ends_the_questions_and_the_map_keeps_it) {
  mapweave m;
  m.header.num_of_tileweaves = 3;
  for (int n = 0; n < 3; ++n) m.tileweave_serial_num[n] = static_cast<unsigned char>(n);
  for (const char* name : {"ONE.TWV", "TWO.TWV", "THREE.TWV"}) {
    bytes file = {'T', 'F', 'F', 1, 1};
    // A header of 5 bytes and one block of 495 zeros. The bitmap starts 15 bytes into the block,
    // which is why its first byte is looked up at 5 + 15 below.
    file.resize(5 + 495, 0);
    write_bytes(world / name, file);
  }
  ASSERT_EQ(load_tileweaves(session, m), 0);
  // The edits 10, 11 and 12 go straight into the blocks without markchanged, and the questions
  // still have to come.
  for (int n = 0; n < 3; ++n) m.tilesets[n].getblocks()[0].bitmap[0] = static_cast<unsigned char>(10 + n);
  // The three files start out the same, so this copy also serves to check THREE.TWV.
  const bytes two = read_bytes(world / "TWO.TWV");
  bool first = false, second = false;
  // The script must be complete before save_tileweaves runs and uses it. Each call looks at the
  // screen before the key after it answers the question.
  machine.call([&] { first = asks("ONE.TWV"); }).key('y');
  machine.wait_for_text(glyphs, "Save TWO.TWV?").call([&] { second = asks("TWO.TWV"); }).key('c');
  int lastchoice = 0;
  // Cancel is no failure: the result is still 0, and the choice comes back through lastchoice.
  EXPECT_EQ(save_tileweaves(m, lastchoice), 0);
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_EQ(lastchoice, CANCEL);
  EXPECT_EQ(read_bytes(world / "ONE.TWV")[5 + 15], 10) << "Yes saved the first";
  EXPECT_EQ(read_bytes(world / "TWO.TWV"), two);
  EXPECT_EQ(read_bytes(world / "THREE.TWV"), two) << "the third was not asked about";
  EXPECT_EQ(m.tilesets[1].getblocks()[0].bitmap[0], 11) << "a cancelled set keeps its edit";
  EXPECT_EQ(machine.steps_left(), 0u);
}

}  // namespace
