// The tile set document: its file, what failed loads, saves and
// allocations leave, picture import, the block count dialog and the
// drawing of blocks, driven by the scripted machine.
#include "editors/files/docflow.h"
#include "editors/tileset/blockdraw.h"
#include "editors/tileset/twvedit.h"
#include "editors/tileset/twvflow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/toolkit.h"
#include "platform/keys.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/files.h"
#include "support/harness.h"
#include "support/tileblocks.h"

namespace {

using testing_support::blockbytes;
using testing_support::bmpfile;
using testing_support::BROWSER_BUTTON_Y;
using testing_support::BROWSER_CANCEL_X;
using testing_support::bytes;
using testing_support::COUNT_OK_X;
using testing_support::COUNT_OK_Y;
using testing_support::encode;
using testing_support::errorbox;
using testing_support::font_glyphs;
using testing_support::machine_test;
using testing_support::MESSAGE_OK_X;
using testing_support::MESSAGE_OK_Y;
using testing_support::picturepixels;
using testing_support::read_bytes;
using testing_support::sampleblock;
using testing_support::storage_refusal;
using testing_support::twvfile;
using testing_support::world_folder;
using testing_support::write_bytes;

// The pointer is fetched after the resize, which may have moved the blocks to other storage.
void fill(tileweave& set, int count) {
  ASSERT_EQ(set.resizeblocks(count), NO_ERROR);
  for (int i = 0; i < count; ++i) set.getblocks()[i] = sampleblock(i);
}

// The expected contents of a set: sample blocks 0..count-1, then cleared blocks up to total.
// samples(3, 5) is three samples and two cleared blocks, 5 * 495 = 2475 bytes.
bytes samples(int count, int total) {
  bytes out;
  for (int i = 0; i < total; ++i) {
    const bytes b = encode(i < count ? sampleblock(i) : tileweaveblock{});
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// Counts the entries directly in the folder, so that a test notices a temporary file left behind
// by a save.
long filesin(const world_folder& world) {
  return std::distance(std::filesystem::directory_iterator(world.path()), {});
}

// The folder is a member, so it is mounted as drive C: before any SetUp runs, and deleted only
// after TearDown has mounted the start directory again.
class twv_test : public machine_test {
 protected:
  world_folder world;
};

TEST_F(twv_test, a_new_tile_set_saved_at_once_is_the_header_and_32_zero_blocks) {
  tileweave set;
  EXPECT_STREQ(set.getdefault_mask(), "*.TWV");
  EXPECT_STREQ(set.getfile_type_string(), "Tileweave");
  ASSERT_EQ(set.save("NEW.TWV").code, NO_ERROR);
  bytes expected{'T', 'F', 'F', 1, 32};
  // The 5 header bytes and 32 blocks of 495 make 15845; resize fills everything after the header
  // with zeros.
  expected.resize(15845, 0);
  EXPECT_EQ(read_bytes(world / "NEW.TWV"), expected);
  EXPECT_EQ(filesin(world), 1) << "nothing is left beside the file";
}

// The last block is used, so a wrong block size anywhere before it would shift the bytes compared.
// It starts at 5 + 31 * 495 = 15350, and its 15 attribute bytes come before the 480 of its
// picture.
TEST_F(twv_test, attributes_are_written_field_by_field_little_endian_and_read_back) {
  tileweave set;
  set.getblocks()[31] = sampleblock(0);
  ASSERT_EQ(set.save("ATTR.TWV").code, NO_ERROR);
  const bytes file = read_bytes(world / "ATTR.TWV");
  ASSERT_EQ(file.size(), 15845u);
  const bytes fields(file.begin() + 5 + 31 * 495, file.begin() + 5 + 31 * 495 + 15);
  EXPECT_EQ(fields, (bytes{IMPASSABLE_BIT, 1, 2, 0x34, 0x12, 0x00, 0xBE, 0x07, 0x00, 0xA0, 0xA1, 0xA2, 0xA3,
                           0xA4, 0xA5}));
  tileweave loaded;
  ASSERT_EQ(loaded.load("ATTR.TWV").code, NO_ERROR);
  EXPECT_EQ(loaded.getblock(31).farjmpnum, 0x1234);
  EXPECT_EQ(blockbytes(loaded), blockbytes(set));
}

// The header keeps the count in one byte, so 255 is the most a file can state. The blocks take 255
// * 495 = 126225 bytes, more than a 16-bit size can hold. Asking for a block past the end gives a
// cleared block, not a failure.
TEST_F(twv_test, a_file_of_255_blocks_loads_them_all) {
  const bytes file = twvfile("TFF", 1, 255, 255);
  ASSERT_EQ(file.size(), 5u + 126225u);
  write_bytes(world / "FULL.TWV", file);
  tileweave set;
  ASSERT_EQ(set.load("FULL.TWV").code, NO_ERROR);
  EXPECT_EQ(set.getnumofblocks(), 255);
  EXPECT_EQ(blockbytes(set), bytes(file.begin() + 5, file.end()));
  EXPECT_EQ(encode(set.getblock(254)), encode(sampleblock(254))) << "block 254 is the last";
  EXPECT_FALSE(set.hasblock(255));
  EXPECT_EQ(encode(set.getblock(255)), encode(tileweaveblock{}));
}

TEST_F(twv_test, resizing_keeps_the_blocks_that_remain_and_clears_new_ones) {
  tileweave set;
  fill(set, 3);
  ASSERT_EQ(set.resizeblocks(5), NO_ERROR);
  EXPECT_EQ(blockbytes(set), samples(3, 5));
  ASSERT_EQ(set.resizeblocks(2), NO_ERROR);
  EXPECT_EQ(blockbytes(set), samples(2, 2));
  // Growing again after the cut to 2 shows that block 2, dropped by the shrink, comes back cleared
  // and not with its old contents.
  ASSERT_EQ(set.resizeblocks(255), NO_ERROR);
  EXPECT_EQ(blockbytes(set), samples(2, 255));
  // The counts just outside 1..255 and a negative one are refused with the set untouched, and the
  // empty output below shows that no error box came up.
  for (int refused : {0, 256, -1}) {
    EXPECT_EQ(set.resizeblocks(refused), GENERIC_ERROR) << refused;
    EXPECT_EQ(set.getnumofblocks(), 255) << refused;
  }
  EXPECT_EQ(machine.output(), "");
}

// A new set of a count given in code: no question, nothing on the screen.
TEST_F(twv_test, create_makes_the_count_of_cleared_blocks_it_is_given_without_asking) {
  tileweave set;
  fill(set, 3);
  // Unlike resizeblocks, create keeps nothing: all 40 blocks are cleared, the first three
  // included.
  ASSERT_TRUE(set.create(40).ok());
  EXPECT_EQ(blockbytes(set), samples(0, 40)) << "the previous blocks are gone";
  ASSERT_TRUE(set.create().ok());
  EXPECT_EQ(set.getnumofblocks(), DEFAULTTWVBLOCKS);
  // A refused count comes back as an outcome for the caller to show; create itself prints nothing.
  for (int refused : {0, 256, -1}) {
    const outcome result = set.create(refused);
    EXPECT_EQ(result.code, GENERIC_ERROR) << refused;
    EXPECT_EQ(set.getnumofblocks(), DEFAULTTWVBLOCKS) << refused;
  }
  EXPECT_EQ(machine.output(), "");
  EXPECT_EQ(machine.steps_left(), 0u);
}

// Sets that trade places (a map's list reordered) trade all that goes
// with their contents: the changed mark, and the identity the history
// names them by.
TEST_F(twv_test, a_trade_takes_the_changed_mark_and_identity_with_the_blocks) {
  tileweave edited, kept;
  fill(edited, 3);
  fill(kept, 2);
  // Both sets were filled but only this one is marked, so the test also relies on fill leaving the
  // mark alone.
  edited.markchanged();
  const long identity = edited.getidentity();
  edited.swapwith(kept);
  EXPECT_EQ(kept.getnumofblocks(), 3);
  EXPECT_TRUE(kept.getchanged());
  EXPECT_FALSE(edited.getchanged());
  EXPECT_EQ(kept.getidentity(), identity);
}

// The reason of an outcome in the error box, as the flows show it.
int shown(const outcome& result) {
  // load, save and create only return their reason, so the box has to be raised here; the "resize"
  // case below gets its box without this helper.
  showoutcome(result);
  return result.code;
}

TEST_F(twv_test, without_memory_an_operation_leaves_the_set_as_it_was) {
  write_bytes(world / "TEN.TWV", twvfile("TFF", 1, 10, 10));
  struct failure_case {
    const char* name;
    std::function<int(tileweave&)> run;
    const char* message;
  } cases[] = {
      {"resize", [](tileweave& s) { return s.resizeblocks(10); }, "Unable to allocate memory"},
      {"load", [](tileweave& s) { return shown(s.load("TEN.TWV")); },
       "Unable to allocate memory for new tileweave"},
      {"create", [](tileweave& s) { return shown(s.create()); },
       "Unable to allocate memory for tileweave blocks"},
  };
  // Each case gets a new set, filled before the refusal is armed, because building and filling it
  // ask for storage too. The refusal ends with the pass through the loop, so the next set can be
  // built.
  for (const failure_case& c : cases) {
    tileweave set;
    fill(set, 3);
    const tileweaveblock* storage = set.getblocks();
    machine.clear_output();
    // The error box waits for a key; it must be in the script before the operation runs.
    machine.key(' ');
    storage_refusal refusal(1);
    EXPECT_EQ(c.run(set), MEMORY_ERROR) << c.name;
    EXPECT_EQ(machine.output(), errorbox(c.message)) << c.name;
    EXPECT_EQ(set.getnumofblocks(), 3) << c.name;
    // The same address shows that the old storage was kept, not replaced by a copy.
    EXPECT_EQ(set.getblocks(), storage) << c.name;
    EXPECT_EQ(blockbytes(set), samples(3, 3)) << c.name;
  }
}

// Starts each test with a set whose constructor was refused its storage. The refusal is local to
// SetUp, so requests made in the test body are met again.
class storageless_test : public twv_test {
 protected:
  void SetUp() override {
    // The machine must be installed first: the constructor below raises an error box, which prints
    // to the machine and takes the scripted key from it.
    twv_test::SetUp();
    machine.key(' ');
    storage_refusal refusal(1);
    set = std::make_unique<tileweave>();
  }
  // A pointer, because a plain member would be built before SetUp, with neither the machine nor
  // the refusal in place.
  std::unique_ptr<tileweave> set;
};

// Every question put to such a set has a harmless answer: no blocks, a null pointer, a cleared
// block for any number asked here, and the general mask and type name instead of those of a tile
// set.
TEST_F(storageless_test, a_set_without_storage_says_so_once_and_has_no_blocks) {
  EXPECT_EQ(machine.output(), errorbox("Unable to allocate memory for tileweave blocks"));
  EXPECT_EQ(set->getnumofblocks(), 0);
  EXPECT_EQ(set->getheader().numofblocks, 0);
  EXPECT_EQ(set->getblocks(), nullptr);
  EXPECT_FALSE(set->hasblock(0));
  EXPECT_EQ(encode(set->getblock(0)), encode(tileweaveblock{}));
  EXPECT_STREQ(set->getdefault_mask(), "*.*");
  EXPECT_STREQ(set->getfile_type_string(), "file");
  EXPECT_EQ(importbmp(*set, 0), GENERIC_ERROR) << "no prompt for a block it does not have";
  // The key scripted in SetUp was used by the one error box, and importbmp asked for nothing more.
  EXPECT_EQ(machine.steps_left(), 0u);
}

TEST_F(storageless_test, a_set_without_storage_never_writes_over_a_file) {
  write_bytes(world / "KEEP.TWV", twvfile("TFF", 1, 3, 3));
  const bytes old = read_bytes(world / "KEEP.TWV");
  // The box from the constructor is still in the output; without this the comparison below would
  // see two boxes.
  machine.clear_output();
  machine.key(' ');
  EXPECT_EQ(shown(set->save("KEEP.TWV")), GENERIC_ERROR);
  EXPECT_EQ(machine.output(), errorbox("Tileweave has no blocks to save"));
  // The old bytes and the single entry in the folder show that the save gave up without touching
  // the file or leaving another beside it.
  EXPECT_EQ(read_bytes(world / "KEEP.TWV"), old);
  EXPECT_EQ(filesin(world), 1);
}

TEST_F(storageless_test, a_load_or_a_resize_gives_a_set_without_storage_its_blocks) {
  write_bytes(world / "THREE.TWV", twvfile("TFF", 1, 3, 3));
  ASSERT_EQ(set->load("THREE.TWV").code, NO_ERROR);
  EXPECT_EQ(blockbytes(*set), samples(3, 3));
  // This key is for the box that the second set's constructor raises.
  machine.key(' ');
  std::unique_ptr<tileweave> other;
  {
    // The inner block ends this refusal before resizeblocks asks for storage.
    storage_refusal again(1);
    other = std::make_unique<tileweave>();
  }
  ASSERT_EQ(other->resizeblocks(4), NO_ERROR);
  EXPECT_EQ(blockbytes(*other), samples(0, 4));
}

// Not one of the missing pattern's colours (0, 13, 15), so a cell left undrawn cannot pass for a
// drawn one.
constexpr int BACKGROUND = 2;

// Adds a screen to the fixture: the system font, the graphics mode, a plain background and the
// pointer. The tests script all answers first and then call the function under test, which uses
// them up as it polls for input.
class twv_screen_test : public twv_test {
 protected:
  void SetUp() override {
    twv_test::SetUp();
    testing_support::make_system_font(textfont());
    initvga();
    drawbox(0, 0, 320, 200, BACKGROUND, BACKGROUND);
    showmouse();
    machine.set_settling_polls(4);
    // Taken last, so that it includes whatever showing the pointer put on the screen.
    before = screen();
  }
  // 320 x 200 pixels, one byte each.
  bytes screen() const { return {machine.screen(), machine.screen() + 64000}; }
  bool shows(const std::string& text) const { return machine.find_text(glyphs, text).has_value(); }

  void answercount(const std::string& text) { testing_support::answercount(machine, text); }
  void choosefile(const std::string& name) { testing_support::choosefile(machine, name); }
  // Once question is up, answers it with key.
  void answer(const std::string& question, char key) { machine.wait_for_text(glyphs, question).key(key); }

  // Built before SetUp makes the font, which works because it looks up the toolkit's font each
  // time it is asked.
  font_glyphs glyphs;
  bytes before;
};

TEST_F(twv_screen_test, the_count_dialog_opens_with_the_count_and_closes_only_on_1_to_255) {
  tileweave set;
  fill(set, 32);
  bool opened = false;
  std::vector<bool> stillopen;
  // Runs as a script step while the dialog is up. The count is looked for only in the area around
  // its field, so a "32" elsewhere on the screen would not do.
  machine.call([&] {
    opened = shows("Tileweave Settings") && shows("Blocks:") &&
             machine.find_text(glyphs, "32", 100, 80, 220, 105).has_value();
  });
  // The nearest counts outside the range. After each, the title must still be on the screen, which
  // shows that OK did not close the box.
  for (const char* refused : {"0", "256"}) {
    answercount(refused);
    machine.wait_polls(3).call([&] { stillopen.push_back(shows("Tileweave Settings")); });
  }
  answercount("255");
  // Up to here steps were only queued; the dialog opens now and takes them in order. The steps
  // refer to the locals above, which therefore have to outlive this call.
  adjust_num_of_blocks(&set);
  EXPECT_TRUE(opened);
  EXPECT_EQ(stillopen, (std::vector<bool>{true, true}));
  // No step left means that the dialog stayed open until the last answer; had it closed on an
  // earlier one, the rest would still be queued.
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_EQ(set.getnumofblocks(), 255);
  EXPECT_EQ(blockbytes(set), samples(32, 255));
  EXPECT_EQ(screen(), before) << "the box puts back what lay under it";
  EXPECT_TRUE(getmouseshown());
}

TEST_F(twv_screen_test, the_count_dialog_resizes_keeping_the_blocks_that_remain) {
  struct count_case {
    const char* name;
    std::function<void()> answer;
    int count;
  } cases[] = {
      {"OK with the count unchanged", [&] { machine.click(COUNT_OK_X, COUNT_OK_Y); }, 40},
      {"shrinking to 10", [&] { answercount("10"); }, 10},
      {"growing to 50", [&] { answercount("50"); }, 50},
  };
  for (const count_case& c : cases) {
    tileweave set;
    fill(set, 40);
    c.answer();
    adjust_num_of_blocks(&set);
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
    EXPECT_EQ(set.getnumofblocks(), c.count) << c.name;
    // The smaller of the two counts survives: 10 samples after shrinking to 10, and 40 samples
    // with 10 cleared blocks after growing to 50.
    EXPECT_EQ(blockbytes(set), samples(std::min(40, c.count), c.count)) << c.name;
  }
}

TEST_F(twv_screen_test, create_gives_the_chosen_number_of_zero_blocks) {
  write_bytes(world / "OLD.TWV", twvfile("TFF", 1, 3, 3));
  tileweave set;
  ASSERT_EQ(set.load("OLD.TWV").code, NO_ERROR);
  bool startsat32 = false;
  // The set holds 3 blocks, yet the dialog for a new set opens with the usual 32.
  machine.call([&] { startsat32 = machine.find_text(glyphs, "32", 100, 80, 220, 105).has_value(); });
  bool refused256 = false;
  answercount("256");
  machine.wait_polls(3).call([&] { refused256 = shows("Tileweave Settings"); });
  answercount("40");
  EXPECT_EQ(make_tileweave(set), NO_ERROR);
  EXPECT_TRUE(startsat32);
  EXPECT_TRUE(refused256) << "a set holds at most 255 blocks";
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_EQ(set.getnumofblocks(), 40);
  EXPECT_EQ(blockbytes(set), samples(0, 40)) << "the previous blocks are gone";
  // The signature is compared by its three bytes, as in the file, without relying on a terminator.
  EXPECT_EQ(std::memcmp(set.getheader().sig, "TFF", 3), 0);
  EXPECT_EQ(set.getheader().version, 1);
}

TEST_F(twv_screen_test, create_without_storage_for_the_chosen_count_keeps_the_set) {
  write_bytes(world / "OLD.TWV", twvfile("TFF", 1, 3, 3));
  tileweave set;
  ASSERT_EQ(set.load("OLD.TWV").code, NO_ERROR);
  const tileweaveblock* storage = set.getblocks();
  // Armed from inside the dialog: the storage requested before the question is still granted, and
  // the request for the 40 blocks is the one that fails. Armed before the call, it would hit the
  // earlier request instead.
  machine.call([] { storage_refusal::arm(); });
  answercount("40");
  bool said = false;
  const char* message = "Unable to allocate memory for tileweave blocks";
  // The script waits for the message, records that it was seen, and only then clicks its OK
  // button.
  machine.wait_for_text(glyphs, message).call([&] { said = machine.find_text(glyphs, message).has_value(); });
  machine.click(160, 120);
  EXPECT_EQ(make_tileweave(set), MEMORY_ERROR);
  EXPECT_TRUE(said);
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_EQ(set.getnumofblocks(), 3);
  // The loaded blocks are still in their old storage, although other storage had been obtained in
  // the meantime.
  EXPECT_EQ(set.getblocks(), storage);
  storage_refusal reset(0);
}

// The storage made sure of before the question is the set's when the
// user keeps the usual count: no second request that could fail.
TEST_F(twv_screen_test, create_of_the_usual_count_keeps_the_storage_made_before_the_question) {
  tileweave set;
  // The refusal is set for the next request, so make_tileweave could not return NO_ERROR if it
  // asked for storage again after the answer.
  machine.call([] { storage_refusal::arm(); });
  answercount("32");
  EXPECT_EQ(make_tileweave(set), NO_ERROR);
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_EQ(set.getnumofblocks(), 32);
  EXPECT_EQ(blockbytes(set), samples(0, 32));
  // The refusal was never used up, so it is still armed; this clears it.
  storage_refusal reset(0);
}

// Compares the set as saved before and after the import, so a change to any attribute or any other
// block would show as well.
TEST_F(twv_screen_test, importbmp_replaces_only_the_picture_of_the_block) {
  write_bytes(world / "BLOCK.BMP", bmpfile(24, 20));
  tileweave set;
  fill(set, 8);
  ASSERT_EQ(set.save("BEFORE.TWV").code, NO_ERROR);
  // The name is typed without its extension and in lower case; the browser has to arrive at
  // BLOCK.BMP.
  choosefile("block");
  EXPECT_EQ(importbmp(set, 5), NO_ERROR);
  EXPECT_EQ(machine.steps_left(), 0u);
  ASSERT_EQ(set.save("AFTER.TWV").code, NO_ERROR);
  const bytes old = read_bytes(world / "BEFORE.TWV");
  const bytes now = read_bytes(world / "AFTER.TWV");
  ASSERT_EQ(now.size(), old.size());
  // Block 5 starts at 5 + 5 * 495 = 2480; 15 attribute bytes later its picture runs from 2495 up
  // to 2975.
  const std::size_t picture = 5 + 5 * 495 + 15;
  EXPECT_EQ(bytes(now.begin(), now.begin() + picture), bytes(old.begin(), old.begin() + picture));
  // The BMP stores its bottom row first and the block its top row first, so equality also shows
  // that the rows were turned round.
  EXPECT_EQ(bytes(now.begin() + picture, now.begin() + picture + 480), picturepixels(24, 20));
  EXPECT_EQ(bytes(now.begin() + picture + 480, now.end()), bytes(old.begin() + picture + 480, old.end()));
}

TEST_F(twv_screen_test, an_import_without_a_fitting_picture_leaves_the_block) {
  // Too large in both directions; a fitting picture is 24 x 20.
  write_bytes(world / "BIG.BMP", bmpfile(32, 32));
  struct import_case {
    const char* name;
    std::function<void()> answer;
    const char* shown;
    int result;
  } cases[] = {
      {"32 x 32", [&] { choosefile("big"); }, "Bitmap must be 24x20 pixels!", INVALID_FILE_ERROR},
      {"the browser cancelled", [&] { machine.click(BROWSER_CANCEL_X, BROWSER_BUTTON_Y); }, nullptr, CANCEL},
      {"a missing picture, created",
       [&] {
         choosefile("gone");
         answer("GONE.BMP doesn't exist.  Create it?", 'y');
       },
       "I'm sorry. I cannot create a bmp at this time", GENERIC_ERROR},
      {"a missing picture, not created",
       [&] {
         choosefile("gone");
         answer("GONE.BMP doesn't exist.  Create it?", 'n');
       },
       nullptr, GENERIC_ERROR},
  };
  // One set serves all cases, since each must leave its blocks as they were.
  tileweave set;
  fill(set, 8);
  for (const import_case& c : cases) {
    bool shown = false;
    c.answer();
    // A null text means that no message is expected, so no click is scripted for one; a leftover
    // click would fail the steps_left check.
    if (c.shown)
      machine.wait_for_text(glyphs, c.shown)
          .call([&] { shown = shows(c.shown); })
          .click(MESSAGE_OK_X, MESSAGE_OK_Y);
    EXPECT_EQ(importbmp(set, 5), c.result) << c.name;
    EXPECT_EQ(shown, c.shown != nullptr) << c.name;
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
    EXPECT_EQ(blockbytes(set), samples(8, 8)) << c.name;
    EXPECT_EQ(screen(), before) << c.name;
  }
}

// The cell's rectangle on the screen, row by row.
bytes cellpixels(const pc::scripted_machine& m, int posx, int posy) {
  // A cell is 24 x 20 pixels: cell (3, 2) covers x 72..95 and y 40..59. The cell has to lie wholly
  // on the screen.
  bytes out;
  for (int y = posy * 20; y < posy * 20 + 20; ++y)
    for (int x = posx * 24; x < posx * 24 + 24; ++x) out.push_back(static_cast<unsigned char>(m.pixel(x, y)));
  return out;
}

// The screen with everything outside the cell's rectangle as it was.
bool onlycellchanged(const pc::scripted_machine& m, const bytes& before, int posx, int posy) {
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      // Whole-number division gives the cell of a pixel: (100, 50) is in cell (4, 2). The last
      // column, 13, is only 8 pixels wide here, x 312..319.
      const bool incell = x / 24 == posx && y / 20 == posy;
      if (!incell && m.pixel(x, y) != before[y * 320 + x]) return false;
    }
  return true;
}

TEST_F(twv_screen_test, a_block_is_copied_to_its_cell) {
  tileweave set;
  fill(set, 8);
  write_tileweaveblock(&set, 7, 3, 2);
  const tileweaveblock seven = sampleblock(7);
  // The picture's 480 bytes appear on the screen unchanged, row by row.
  EXPECT_EQ(cellpixels(machine, 3, 2), bytes(seven.bitmap, seven.bitmap + 480));
  EXPECT_TRUE(onlycellchanged(machine, before, 3, 2));
}

TEST_F(twv_screen_test, a_cell_without_its_block_shows_the_missing_pattern) {
  // This first drawing is the model that the cases below are compared with.
  write_missingblock(0, 0);
  const bytes pattern = cellpixels(machine, 0, 0);
  EXPECT_EQ(std::set<unsigned char>(pattern.begin(), pattern.end()), (std::set<unsigned char>{0, 13, 15}));
  // The four corners of the cell: 19 * 24 + 23 = 479 is its last pixel.
  for (int corner : {0, 23, 19 * 24, 19 * 24 + 23})
    EXPECT_EQ(pattern[corner], 15) << "the cross, at " << corner;
  EXPECT_GT(std::count(pattern.begin(), pattern.end(), 13), 150);
  EXPECT_GT(std::count(pattern.begin(), pattern.end(), 0), 150);
  // Row 10, columns 1 and 5, lie in neighbouring squares: columns 0..3 and 4..7.
  EXPECT_EQ(pattern[10 * 24 + 1], 13) << "squares of 4 alternate";
  EXPECT_EQ(pattern[10 * 24 + 5], 0) << "squares of 4 alternate";

  tileweave set;
  struct missing_case {
    const char* name;
    const tileweave* twv;
    // The numbers just past either end of a 32-block set, and 255, which even the fullest set
    // lacks.
    int blocknum;
  } cases[] = {{"no tile set", nullptr, 0},
               {"block 32 of 32", &set, 32},
               {"block -1", &set, -1},
               {"block 255", &set, 255}};
  for (const missing_case& c : cases) {
    // Wipes the pattern left by the previous case, so that one which draws nothing fails.
    drawbox(0, 0, 320, 200, BACKGROUND, BACKGROUND);
    // Cell (4, 5) starts at (96, 100), which is 24 squares across and 25 down. Squares counted
    // from the corner of the screen would have their colours swapped here against cell (0, 0), so
    // the pattern has to start from the cell's own corner.
    write_tileweaveblock(c.twv, c.blocknum, 4, 5);
    EXPECT_EQ(cellpixels(machine, 4, 5), pattern) << c.name;
    EXPECT_TRUE(onlycellchanged(machine, before, 4, 5)) << c.name;
  }
}

TEST_F(twv_screen_test, nothing_is_drawn_outside_the_screen) {
  tileweave set;
  fill(set, 1);
  // This cell starts at (312, 180): all 20 rows fit on the screen, but only 8 of the 24 columns.
  write_tileweaveblock(&set, 0, 13, 9);
  const tileweaveblock zero = sampleblock(0);
  // The picture's rows stay 24 bytes apart although 8 are drawn; stepping by the clipped width
  // would slant the picture.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(machine.pixel(312 + x, 180 + y), zero.bitmap[y * 24 + x]) << x << "," << y;
  EXPECT_TRUE(onlycellchanged(machine, before, 13, 9));

  const bytes drawn = screen();
  // The first cells beyond each edge, then extremes: INT_MAX times 24 or 20 overflows an int, so
  // the cell numbers need checking before they are turned into pixels.
  const std::pair<int, int> offscreen[] = {{14, 0},      {-1, 0},      {0, 10},           {0, -1},
                                           {INT_MAX, 0}, {0, INT_MAX}, {INT_MIN, INT_MIN}};
  for (auto [posx, posy] : offscreen) {
    write_tileweaveblock(&set, 0, posx, posy);
    write_missingblock(posx, posy);
    // Compared with the screen after the clipped drawing, so a pixel wrapped round to another row
    // would show.
    EXPECT_EQ(screen(), drawn) << posx << "," << posy;
  }
}

}  // namespace
