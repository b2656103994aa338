// Keys at the standard boxes: the boxes that answer keys read every key
// whole and take no scan code for a letter; the others leave no key
// behind when they close, so nothing typed at them reaches the screen
// behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editors/files/configdialog.h"
#include "editors/files/docflow.h"
#include "editors/files/filebrowser.h"
#include "editors/files/serialedit.h"
#include "editors/map/mwvcntrl.h"
#include "editors/pixel/zoomedit.h"
#include "editors/tileset/blated.h"
#include "editors/tileset/twvedit.h"
#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "model/files/config.h"
#include "model/files/fileio.h"
#include "model/files/serial.h"
#include "platform/keys.h"
#include "platform/pc.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"

namespace {

using testing_support::machine_test;

// The scripted machine's key steps wait until the program reads them; a
// person also types at a box that reads no keys, and those keys wait in
// the buffer. typenow puts them there.
class typing_machine : public pc::scripted_machine {
 public:
  void typenow(int code) { push_ascii(code); }
  void typeextendednow(int scan) { push_extended(scan); }
};

// The extended keys below have scan codes whose values are letters the
// boxes answer to: Delete is 'S' (save in the map editor), Right 'M' (the
// overview), F7 'A' (Save As), F9 'C' (Cancel), Alt+F7 'n' (No), Shift+F6
// 'Y' (Yes), Alt+2 'y' and keypad + 'N'.

class boxkeys_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    typist.set_name(std::string(info->test_suite_name()) + "." + info->name());
    pc::use_machine(&typist);
    testing_support::make_system_font(textfont());
    initvga();
    drawbox(0, 0, 320, 200, 2, 2);
    showmouse();
  }
  bool keys_waiting() { return pc::kbhit() != 0; }

  typing_machine typist;
};

// A document with nothing in it, for its save and create questions.
class blank_document : public io_file {
 public:
  outcome create() override { return outcome::success(); }
  outcome save(const char*) override { return outcome::success(); }
  outcome load(const char*) override { return outcome::success(); }
};

TEST_F(boxkeys_test, about_closes_on_any_key_and_reads_all_of_it) {
  struct key_case {
    const char* name;
    int code;  // 0: extended, scan follows
    int scan;
  } cases[] = {{"Delete", 0, keys::SCAN_DELETE},
               {"Right arrow", 0, keys::SCAN_RIGHT},
               {"F7", 0, keys::SCAN_F7},
               {"Enter", keys::ENTER, 0},
               {"a letter", 'q', 0}};
  for (const key_case& c : cases) {
    if (c.code == 0)
      typist.extended_key(c.scan);
    else
      typist.key(c.code);
    about();
    EXPECT_FALSE(keys_waiting()) << c.name;
    EXPECT_EQ(typist.steps_left(), 0u) << c.name;
    if (keys_waiting()) dropkeys();
  }
}

TEST_F(boxkeys_test, confirm_takes_no_extended_key_for_its_letters) {
  struct key_case {
    const char* name;
    int scan;
    int letter;
    int answer;
  } cases[] = {{"Alt+F7 is no 'n'", keys::SCAN_ALT_F7, 'y', 1},
               {"Shift+F6 is no 'Y'", keys::SCAN_SHIFT_F6, 'n', 0},
               {"Alt+2 is no 'y'", keys::SCAN_ALT_2, 'N', 0},
               {"keypad + is no 'N'", keys::SCAN_KEYPAD_PLUS, 'Y', 1}};
  for (const key_case& c : cases) {
    typist.extended_key(c.scan).key(c.letter);
    EXPECT_EQ(confirm("Exit to DOS"), c.answer) << c.name;
    EXPECT_EQ(typist.steps_left(), 0u) << c.name << ": the letter answered";
    EXPECT_FALSE(keys_waiting()) << c.name;
  }
}

TEST_F(boxkeys_test, the_save_and_create_questions_take_no_extended_key_for_a_letter_and_esc_backs_out) {
  blank_document doc;
  doc.setdefault_filename("FOREST.TWV");
  struct question_case {
    const char* name;
    int scan;
    int letter;
    int answer;
    bool create;
  } cases[] = {{"F7 is no Save As", keys::SCAN_F7, 'n', NO, false},
               {"F9 is no Cancel", keys::SCAN_F9, 'y', YES, false},
               {"Alt+F7 is no No", keys::SCAN_ALT_F7, 'a', SAVE_AS, false},
               {"Shift+F6 is no Yes", keys::SCAN_SHIFT_F6, 'c', CANCEL, false},
               {"Shift+F6 creates nothing", keys::SCAN_SHIFT_F6, 'n', NO, true},
               {"Alt+F7 is no No to create", keys::SCAN_ALT_F7, 'Y', YES, true},
               {"Esc is Cancel", keys::SCAN_F9, keys::ESC, CANCEL, false},
               {"Esc creates nothing", keys::SCAN_F9, keys::ESC, NO, true}};
  for (const question_case& c : cases) {
    typist.extended_key(c.scan).key(c.letter);
    EXPECT_EQ(c.create ? docflow(doc).promptcreate() : docflow(doc).getsavechoice(), c.answer) << c.name;
    EXPECT_EQ(typist.steps_left(), 0u) << c.name << ": the letter answered";
    EXPECT_FALSE(keys_waiting()) << c.name;
  }
}

TEST_F(boxkeys_test, boxes_that_read_no_keys_drop_those_typed_at_them) {
  char buffer[20] = "";
  config settings;
  filebrowser browser;
  serial_table table;
  mapweave_control_box mapsettings{session.tables};
  tileweave set;
  tileweaveblock block;
  struct box_case {
    const char* name;
    std::function<void()> run;
    int ok_x;
    int ok_y;
  } cases[] = {
      {"message", [] { putmessage("Notice", "Saved."); }, 160, 70 + 40 + 10},
      {"error", [] { errmsg("Disk full"); }, 160, 70 + 40 + 10},
      {"input", [&] { getstring("Name", "Name:", buffer, sizeof buffer); }, 85 + 60 + 15, 70 + 45 + 10},
      {"editor configuration", [&] { edit_configuration(settings); }, 45 + 230 / 2 - 50 + 20, 55 + 45 + 10},
      {"file browser, cancelled", [&] { browser.browse(); }, 190, 175},
      {"serial table editor", [&] { edit_serial_table(table); }, 75 + 140, 25 + 35},
      {"map settings, cancelled", [&] { mapsettings.activate(); }, 15 + 175, 5 + 175},
      {"block count", [&] { adjust_num_of_blocks(&set); }, 100 + 120 / 2, 65 + 40 + 10},
      {"block attributes, cancelled", [&] { edit_twvblock_attributes(&block); }, 60 + 110 + 20,
       25 + 120 + 10},
  };
  for (const box_case& c : cases) {
    typist.call([&] {
      typist.typenow('S');
      typist.typeextendednow(keys::SCAN_RIGHT);
      typist.typenow('x');
    });
    typist.click(c.ok_x, c.ok_y);
    c.run();
    EXPECT_EQ(typist.steps_left(), 0u) << c.name << " closed with its OK button";
    EXPECT_FALSE(keys_waiting()) << c.name;
    if (keys_waiting()) dropkeys();
  }
}

// Esc is the Cancel of a dialog that has one and the OK of a box that has
// only OK, also among other keys typed at it.
TEST_F(boxkeys_test, esc_cancels_a_dialog_or_closes_a_box_with_only_ok) {
  char buffer[20] = "";
  config settings;
  filebrowser browser;
  serial_table table;
  mapweave_control_box mapsettings{session.tables};
  tileweave set;
  tileweaveblock block;
  struct esc_case {
    const char* name;
    std::function<int()> run;  // what the dialog answered
    int expected;
  } cases[] = {
      {"message", [] { return putmessage("Notice", "Saved."), 0; }, 0},
      {"input", [&] { return getstring("Name", "Name:", buffer, sizeof buffer)[0]; }, 0},
      {"editor configuration", [&] { return edit_configuration(settings); }, CANCEL},
      {"file browser", [&] { return browser.browse(); }, CANCEL},
      {"serial table editor", [&] { return edit_serial_table(table); }, -1},
      {"map settings", [&] { return mapsettings.activate(), mapsettings.getlastchoice(); }, CANCEL},
      {"block count", [&] { return adjust_num_of_blocks(&set), set.getnumofblocks(); }, DEFAULTTWVBLOCKS},
      {"block attributes",
       [&] {
         block.infobyte = 0;
         edit_twvblock_attributes(&block);
         return static_cast<int>(block.infobyte);
       },
       0},
      {"set color",
       [&] {
         setpalreg(11, 22, 33, 64);
         zoomeditor z{session};
         z.change_palette(64);
         char r, g, b;
         getpalreg(r, g, b, 64);
         return static_cast<int>(r);
       },
       11},
  };
  for (const esc_case& c : cases) {
    typist.call([&] {
      typist.typenow('7');
      typist.typenow(keys::ESC);
      typist.typenow('x');
    });
    EXPECT_EQ(c.run(), c.expected) << c.name;
    EXPECT_EQ(typist.steps_left(), 0u) << c.name;
    EXPECT_FALSE(keys_waiting()) << c.name;
  }
}

// Keys typed while no field is being edited belong to no field: the entry
// clicked next gets only what is typed into it.
TEST_F(boxkeys_test, keys_typed_before_a_field_is_clicked_do_not_reach_it) {
  char buffer[20] = "";
  const int entry_x = 85 + 10 + textfont().getwidth("Name:") + 2 + 20;
  typist.call([&] {
    for (char c : std::string("fox")) typist.typenow(c);
  });
  typist.wait_polls(3)
      .click(entry_x, 70 + 20 + 5)
      .type("cat")
      .key(keys::ENTER)
      .click(85 + 60 + 15, 70 + 45 + 10);
  EXPECT_STREQ(getstring("Name", "Name:", buffer, sizeof buffer), "cat");
  EXPECT_EQ(typist.steps_left(), 0u);
}

}  // namespace
