// The "Block Attributes" dialog on the scripted machine: the flags it
// shows, what OK writes back, what Cancel leaves, and where its rows are
// with the system font.
#include "editors/tileset/blated.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gui/toolkit.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"
#include "support/tileblocks.h"

namespace {

using testing_support::bytes;
using testing_support::encode;
using testing_support::font_glyphs;
using testing_support::machine_test;
using testing_support::sampleblock;

// The rows of the dialog, top to bottom: a flag and the number beside it.
enum row { EVENT, MONSTERS, FARJUMP, LOCALJUMP, IMPASSABLE };
constexpr int NUMBER_OF_ROWS = 5;

// Screen points of the dialog, whose box is at (60, 25).
constexpr int BOX_X = 60, BOX_Y = 25;
constexpr int FLAG_X = BOX_X + 10;
constexpr int ENTRY_X = BOX_X + 100 + 80;
constexpr int OK_X = BOX_X + 50 + 20, CANCEL_X = BOX_X + 110 + 20, BUTTON_Y = BOX_Y + 120 + 10;
// Rows are 20 pixels apart, the first 20 below the box's top: EVENT is at y 45 and IMPASSABLE at y
// 125.
int row_y(int r) { return BOX_Y + 20 + 20 * r; }

// Puts the dialog over a plain screen with the pointer shown. Input is queued on the machine first
// and played when a test calls edit_twvblock_attributes.
class blated_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    testing_support::make_system_font(textfont());
    initvga();
    drawbox(0, 0, 320, 200, 2, 2);
    showmouse();
    machine.set_settling_polls(4);
    // Taken last, once the screen is one flat colour, so that anything the dialog leaves behind
    // differs from it.
    before.assign(machine.screen(), machine.screen() + 64000);
  }
  void toggle(int r) { machine.click(FLAG_X + 5, row_y(r) + 5); }
  void retype(int r, const std::string& text) {
    testing_support::retype(machine, ENTRY_X, row_y(r) + 3, text);
  }
  // Which check boxes show their cross while the dialog is up, top row
  // first.
  void record_checked(std::vector<bool>& checked) {
    // This runs while the dialog is up, after record_checked has returned, so checked must outlive
    // the dialog call.
    machine.call([this, &checked] {
      // A check box is centred in a row as tall as the taller of font and box: a font 4 pixels
      // taller moves it down by 2.
      const int inset =
          (std::max(textfont().getheight(), DEFAULT_CHECKBOX_HEIGHT) - DEFAULT_CHECKBOX_HEIGHT) / 2;
      for (int r = 0; r < NUMBER_OF_ROWS; ++r)
        checked.push_back(machine.pixel(FLAG_X + 4, row_y(r) + inset + 4) == CHECKBOXLINE_COLOR);
    });
  }
  bool screen_restored() const { return bytes(machine.screen(), machine.screen() + 64000) == before; }

  bytes before;
  font_glyphs glyphs;
};

// The five flags cover the bits of 0x2F. The others, 0x10, 0x40 and 0x80, have no check box and
// must survive OK: 0x50 with all flags checked gives 0x7F, and 0x92 with Monsters (0x08) added
// gives 0x9A.
TEST_F(blated_test, the_flags_show_their_bits_and_ok_changes_only_the_bits_shown) {
  struct flag_case {
    const char* name;
    int infobyte;
    std::vector<int> toggled;
    std::vector<bool> shown;
    int expected;
  } cases[] = {
      {"0x25 without Far Jump", 0x25, {FARJUMP}, {true, false, true, false, true}, 0x21},
      {"0x50 with every flag checked",
       0x50,
       {EVENT, MONSTERS, FARJUMP, LOCALJUMP, IMPASSABLE},
       {false, false, false, false, false},
       0x7F},
      {"0x7F with every flag cleared",
       0x7F,
       {EVENT, MONSTERS, FARJUMP, LOCALJUMP, IMPASSABLE},
       {true, true, true, true, true},
       0x50},
      {"0x92 with Monsters checked", 0x92, {MONSTERS}, {false, false, false, true, false}, 0x9A},
  };
  for (const flag_case& c : cases) {
    tileweaveblock block = sampleblock(4);
    block.infobyte = static_cast<std::uint8_t>(c.infobyte);
    tileweaveblock expected = block;
    expected.infobyte = static_cast<std::uint8_t>(c.expected);
    std::vector<bool> shown;
    // Queued before the toggles, so it sees the flags as the dialog first drew them from infobyte.
    record_checked(shown);
    for (int r : c.toggled) toggle(r);
    machine.click(OK_X, BUTTON_Y);
    edit_twvblock_attributes(&block);
    // No step left over means the dialog stayed open for the whole script, up to its last click.
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
    EXPECT_EQ(shown, c.shown) << c.name;
    // Comparing the encoded blocks also catches a change to a field other than infobyte.
    EXPECT_EQ(encode(block), encode(expected)) << c.name;
  }
}

// The event and jump numbers are 16 bits wide and the jump coordinates 8: 70000 becomes 4464, 300
// becomes 44 and 256 becomes 0. 65535 is the largest 16-bit value and stays whole, and 513 would
// turn into 1 if the domain were cut to a byte.
TEST_F(blated_test, ok_cuts_each_number_to_the_width_of_its_field) {
  tileweaveblock block = sampleblock(2);
  tileweaveblock expected = block;
  expected.eventnum = 70000 - 65536;
  expected.monsterdomain = 513;
  expected.farjmpnum = 65535;
  expected.jumpx = 300 - 256;
  expected.jumpy = 0;
  retype(EVENT, "70000");
  retype(MONSTERS, "513");
  // The numbers beside Local Jump and Impassable are the jump's x and y, whatever the flags in
  // those rows say.
  retype(FARJUMP, "65535");
  retype(LOCALJUMP, "300");
  retype(IMPASSABLE, "256");
  machine.click(OK_X, BUTTON_Y);
  edit_twvblock_attributes(&block);
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_EQ(encode(block), encode(expected));
}

// Cancel must drop both flag and number edits, while OK with nothing touched shows that loading
// the fields and writing them back loses nothing.
TEST_F(blated_test, cancel_after_edits_and_ok_untouched_leave_every_byte_of_the_block) {
  struct answer_case {
    const char* name;
    bool edit;
    int button_x;
  } cases[] = {{"Cancel after edits", true, CANCEL_X}, {"OK untouched", false, OK_X}};
  for (const answer_case& c : cases) {
    tileweaveblock block = sampleblock(9);
    const bytes kept = encode(block);
    if (c.edit) {
      toggle(EVENT);
      toggle(IMPASSABLE);
      retype(LOCALJUMP, "12");
      retype(EVENT, "400");
    }
    machine.click(c.button_x, BUTTON_Y);
    edit_twvblock_attributes(&block);
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
    EXPECT_EQ(encode(block), kept) << c.name;
    // Whichever button ends it, the dialog has to put back the pixels it covered and leave the
    // pointer shown, as SetUp had it.
    EXPECT_TRUE(screen_restored()) << c.name;
    EXPECT_TRUE(getmouseshown()) << c.name;
  }
}

TEST_F(blated_test, the_rows_keep_their_places_with_the_system_font) {
  const char* labels[] = {"Special Event", "Monsters", "Far Jump", "Local Jump", "Impassable"};
  const char* prompts[] = {"Event #:", "Domain:", "Jump #:", "Jump X:", "Jump Y:"};
  std::vector<std::string> misplaced;
  bool buttons_placed = false;
  // The places are checked from inside the running dialog, as its pixels are gone once it closes.
  // The results are kept and tested after it returns.
  machine.call([&] {
    // Labels and prompts share the row's line: a number box stands 3
    // rows above its check box, and its prompt 3 rows inside it.
    for (int r = 0; r < NUMBER_OF_ROWS; ++r) {
      // The search band is one font height tall and starts at the row's top, which ties the label
      // to its own row.
      if (!machine.find_text(glyphs, labels[r], FLAG_X + 12, row_y(r), 320, row_y(r) + textfont().getheight()))
        misplaced.push_back(labels[r]);
      // The prompt is looked for only between x 160 and 221, left of the point where retype
      // clicks, x 240.
      if (!machine.find_text(glyphs, prompts[r], BOX_X + 100, row_y(r), BOX_X + 101 + 60,
                             row_y(r) + textfont().getheight()))
        misplaced.push_back(prompts[r]);
    }
    // The buttons' frames start at (50, 120) and (110, 120) of the box.
    buttons_placed = machine.pixel(BOX_X + 50, BOX_Y + 120) == BOXBORDER_COLOR &&
                     machine.pixel(BOX_X + 49, BOX_Y + 120) == GUIBOX_FILL_COLOR &&
                     machine.pixel(BOX_X + 110, BOX_Y + 120) == BOXBORDER_COLOR &&
                     machine.pixel(BOX_X + 110, BOX_Y + 119) == GUIBOX_FILL_COLOR;
  });
  // Ends the dialog, which would otherwise go on waiting for input.
  machine.click(CANCEL_X, BUTTON_Y);
  tileweaveblock block;
  edit_twvblock_attributes(&block);
  // Comparing with an empty list makes a failure name each label or prompt that was not found.
  EXPECT_EQ(misplaced, std::vector<std::string>{});
  EXPECT_TRUE(buttons_placed);
}

}  // namespace
