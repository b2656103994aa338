// The map settings dialog driven through the scripted machine's mouse and
// keyboard, together with the serial table editor it opens and what
// edit_mapweave_config does with its answer: resizing, the save questions
// about the old tile sets and palette, loading the new ones; and the two
// callers that run it on their own, create_mapweave(session, ) and load_hueweave(session, ).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editors/map/mapflow.h"
#include "gui/gui.h"
#include "gui/toolkit.h"
#include "model/files/errors.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "platform/keys.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"
#include "support/tileblocks.h"

namespace {

using testing_support::font_glyphs;
using testing_support::machine_test;
using testing_support::read_bytes;
using testing_support::world_folder;
using testing_support::write_bytes;
using bytes = std::vector<unsigned char>;

// The dialog at (15, 5); centres of its buttons and the right end of its
// number fields, where a click lands in the field.
constexpr int BOX_X = 15, BOX_Y = 5;
constexpr int LIST_X = BOX_X + 10, LIST_Y = BOX_Y + 40;
constexpr int SET_BUTTON_X = BOX_X + 137;
constexpr int EDIT_Y = BOX_Y + 50, ADD_Y = BOX_Y + 73, DEL_Y = BOX_Y + 96;
constexpr int PALETTE_EDIT_X = BOX_X + 107, PALETTE_EDIT_Y = BOX_Y + 144;
constexpr int PALETTE_NAME_X = BOX_X + 10, PALETTE_NAME_Y = BOX_Y + 135;
constexpr int OK_X = BOX_X + 115, CANCEL_X = BOX_X + 175, CLOSE_Y = BOX_Y + 175;
struct field {
  int x, y;
};
constexpr field WIDTH{BOX_X + 195, BOX_Y + 135}, HEIGHT{BOX_X + 265, BOX_Y + 135};
constexpr field ABOVE{BOX_X + 245, BOX_Y + 35}, BELOW{BOX_X + 245, BOX_Y + 55};
constexpr field LEFT{BOX_X + 245, BOX_Y + 75}, RIGHT{BOX_X + 245, BOX_Y + 95};

// The serial table editor at (75, 25): its list and its Ok button.
constexpr int TABLE_LIST_X = 75 + 40, TABLE_LIST_Y = 25 + 45;
constexpr int TABLE_OK_X = 75 + 140, TABLE_OK_Y = 25 + 35;

constexpr int ERROR_OK_X = 160, ERROR_OK_Y = 120;
constexpr int FIRST_COLOR = 64, COLORS = 4;
constexpr unsigned char EDITED = 77;

bytes tileweavefile(int blocks) {
  bytes out = {'T', 'F', 'F', 1, static_cast<unsigned char>(blocks)};
  out.resize(out.size() + 495 * blocks, 0);
  return out;
}

bytes colours(int seed) {
  bytes out(3 * COLORS);
  for (int i = 0; i < 3 * COLORS; ++i) out[i] = static_cast<unsigned char>((seed + 5 * i) % 64);
  return out;
}

bytes palettefile(const bytes& colors) {
  const unsigned char header[] = {'P', 'F', 'F', 1, FIRST_COLOR, 0, COLORS, 0};
  bytes out(header, header + sizeof header);
  for (unsigned char c : colors) out.push_back(c);
  return out;
}

void filltable(serial_table& table, const std::vector<const char*>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    filepath p;
    p.setpath(names[i]);
    table.setentry(static_cast<int>(i), p);
  }
  table.setnum_of_entries(static_cast<int>(names.size()));
}

bytes blocksof(mapweave& m) { return bytes(m.getblock_data(), m.getblock_data() + m.getcellcount()); }

bytes pattern(int count) {
  bytes out(count);
  for (int i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(i * 3 + 1);
  return out;
}

// A 20 x 20 map of numbered cells with tile sets 0 .. count - 1 and
// palette 0.
void makemap(mapweave& m, int count) {
  ASSERT_EQ(m.resizecells(20, 20), NO_ERROR);
  std::memcpy(m.getblock_data(), pattern(400).data(), 400);
  m.header.num_of_tileweaves = static_cast<unsigned char>(count);
  for (int n = 0; n < count; ++n) m.tileweave_serial_num[n] = static_cast<unsigned char>(n);
}

class mwvcntrl_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    machine.set_settling_polls(4);
    testing_support::make_system_font(textfont());
    initvga();
    showmouse();
    session.tables.sets.setmember_file_type("Tileweave");
    session.tables.sets.setmember_default_mask("*.TWV");
    session.tables.sets.setdefault_filename("TWV.TBL");
    filltable(session.tables.sets, {"A.TWV", "B.TWV", "C.TWV"});
    session.tables.palettes.setmember_file_type("Hueweave");
    session.tables.palettes.setmember_default_mask("*.HWV");
    session.tables.palettes.setdefault_filename("HWV.TBL");
    filltable(session.tables.palettes, {"P1.HWV", "P2.HWV"});
  }

  bool shows(const std::string& text) const { return machine.find_text(glyphs, text).has_value(); }
  bool shows_in(const std::string& text, int left, int top, int width, int height) const {
    return machine.find_text(glyphs, text, left, top, left + width, top + height).has_value();
  }
  // Checks the screen once it has come to rest.
  void look(std::function<void()> check) { machine.wait_polls(5).call(std::move(check)); }
  // Checks the screen once text is up: a question, a message or a dialog.
  void look_for(const std::string& text, std::function<void()> check) {
    machine.wait_for_text(glyphs, text).call(std::move(check));
  }
  // Each click waits for the screen to come to rest first, so that the
  // last polls of a closing dialog do not take it.
  void click(int x, int y) { machine.wait_polls(5).click(x, y); }
  // Replaces the number in a field.
  void enter(field f, const std::string& number) {
    machine.wait_polls(5);
    testing_support::retype(machine, f.x, f.y + 5, number);
  }
  int row(int top, int r) const {
    return top + 2 + r * (textfont().getheight() + 1) + textfont().getheight() / 2;
  }
  void clicklist(int r) { click(LIST_X + 30, row(LIST_Y, r)); }
  // Picks entry r in the serial table editor and closes it with Ok.
  void choose(int r) {
    click(TABLE_LIST_X, row(TABLE_LIST_Y, r));
    click(TABLE_OK_X, TABLE_OK_Y);
  }
  // Expects an error box or message with this text; closes it with OK.
  void answer(const std::string& message, int& seen) {
    look_for(message, [this, message, &seen] { seen += shows(message) ? 1 : 0; });
    click(ERROR_OK_X, ERROR_OK_Y);
  }
  // The tile set files A, B and C (2, 3 and 4 blocks) and the palettes
  // P1 and P2 on the disk.
  void writeparts() {
    const char* sets[] = {"A.TWV", "B.TWV", "C.TWV"};
    for (int n = 0; n < 3; ++n) write_bytes(world / sets[n], tileweavefile(2 + n));
    write_bytes(world / "P1.HWV", palettefile(colours(1)));
    write_bytes(world / "P2.HWV", palettefile(colours(2)));
  }
  // A map whose tile sets and palette were loaded, with an unsaved edit in
  // every tile set and the palette changed too.
  void loadparts(mapweave& m) {
    writeparts();
    ASSERT_EQ(load_hueweave(session, m), 0);
    ASSERT_EQ(load_tileweaves(session, m), 0);
    for (int n = 0; n < m.getnum_of_tileweaves(); ++n) {
      m.tilesets[n].getblocks()[0].bitmap[0] = EDITED;
      m.tilesets[n].markchanged();
    }
    m.palette.markchanged();
  }
  bool edited(const tileweave& t) const {
    return t.getnumofblocks() > 0 && t.getblocks()[0].bitmap[0] == EDITED;
  }
  std::vector<bytes> files() const {
    std::vector<bytes> all;
    for (const char* name : {"A.TWV", "B.TWV", "C.TWV", "P1.HWV", "P2.HWV"})
      all.push_back(read_bytes(world / name));
    return all;
  }
  bytes registers() const {
    return bytes(machine.registers() + 3 * FIRST_COLOR, machine.registers() + 3 * (FIRST_COLOR + COLORS));
  }

  world_folder world;
  font_glyphs glyphs;
};

TEST_F(mwvcntrl_test, only_new_neighbours_and_ok_change_the_neighbours_and_nothing_else) {
  mapweave m;
  makemap(m, 1);
  loadparts(m);
  const std::vector<bytes> before = files();
  const unsigned char* cells = m.getblock_data();
  bool titled = false;
  look_for("Mapweave Settings", [&] { titled = shows("Mapweave Settings"); });
  enter(ABOVE, "1");
  enter(BELOW, "300");
  enter(LEFT, "65535");
  enter(RIGHT, "7");
  click(OK_X, CLOSE_Y);
  EXPECT_EQ(edit_mapweave_config(session, &m), OK);
  EXPECT_TRUE(titled);
  EXPECT_EQ(m.header.topborder, 1);
  EXPECT_EQ(m.header.bottomborder, 300);
  EXPECT_EQ(m.header.leftborder, 65535);
  EXPECT_EQ(m.header.rightborder, 7);
  EXPECT_EQ(m.getwidth(), 20);
  EXPECT_EQ(m.getheight(), 20);
  EXPECT_EQ(m.getblock_data(), cells) << "the cells were not reallocated";
  EXPECT_EQ(blocksof(m), pattern(400));
  EXPECT_TRUE(edited(m.tilesets[0])) << "the tile set was not read again";
  EXPECT_EQ(files(), before) << "nothing saved";
  EXPECT_EQ(machine.steps_left(), 0u);
}

// A click outside the field being edited ends its editing and is a click
// of its own: on another field it edits that one, on OK it closes the
// dialog; the keys typed after it never reach the field left behind.
TEST_F(mwvcntrl_test, a_click_elsewhere_ends_the_editing_and_reaches_what_it_lands_on) {
  const struct {
    const char* how;
    bool to_below;  // else straight to OK
    int above, below;
  } cases[] = {{"onto another field", true, 5, 7}, {"onto OK", false, 5, 0}};
  for (const auto& c : cases) {
    mapweave m;
    makemap(m, 1);
    loadparts(m);
    click(ABOVE.x, ABOVE.y + 5);
    machine.type("5");
    if (c.to_below) {
      click(BELOW.x, BELOW.y + 5);
      machine.type("7").key(keys::ENTER);
    }
    click(OK_X, CLOSE_Y);
    EXPECT_EQ(edit_mapweave_config(session, &m), OK) << c.how;
    EXPECT_EQ(m.header.topborder, c.above) << c.how;
    EXPECT_EQ(m.header.bottomborder, c.below) << c.how;
    EXPECT_EQ(machine.steps_left(), 0u) << c.how;
  }
}

// A neighbour outside 16 bits would be stored as another number.
TEST_F(mwvcntrl_test, ok_refuses_sizes_outside_16_to_255_and_neighbours_outside_16_bits) {
  struct entry_case {
    field box;
    const char* typed;
    int width, height;    // what the map has afterwards
    const char* refusal;  // null when Ok is taken
  };
  const entry_case cases[] = {
      {WIDTH, "256", 20, 20, "Invalid Size"},
      {WIDTH, "15", 20, 20, "Invalid Size"},
      {HEIGHT, "256", 20, 20, "Invalid Size"},
      {HEIGHT, "0", 20, 20, "Invalid Size"},
      {WIDTH, "255", 255, 20, nullptr},
      {WIDTH, "16", 16, 20, nullptr},
      {HEIGHT, "16", 20, 16, nullptr},
      {ABOVE, "70000", 20, 20, "Invalid neighbor number"},
      {RIGHT, "-1", 20, 20, "Invalid neighbor number"},
      {BELOW, "65536", 20, 20, "Invalid neighbor number"},
  };
  writeparts();
  for (const entry_case& c : cases) {
    mapweave m;
    makemap(m, 1);
    m.header.rightborder = 4;
    enter(c.box, c.typed);
    click(OK_X, CLOSE_Y);
    int refused = 0;
    if (c.refusal) {
      answer(c.refusal, refused);
      click(CANCEL_X, CLOSE_Y);
    }
    EXPECT_EQ(edit_mapweave_config(session, &m), c.refusal ? CANCEL : OK) << c.typed;
    EXPECT_EQ(refused, c.refusal ? 1 : 0) << c.typed;
    EXPECT_EQ(m.getwidth(), c.width) << c.typed;
    EXPECT_EQ(m.getheight(), c.height) << c.typed;
    EXPECT_EQ(m.getarraywidth(), c.width) << c.typed;
    EXPECT_EQ(m.getarrayheight(), c.height) << c.typed;
    EXPECT_EQ(m.getblock_data(0), 1) << c.typed;
    EXPECT_EQ(m.header.topborder, 0) << c.typed;
    EXPECT_EQ(m.header.rightborder, 4) << c.typed;
    EXPECT_EQ(machine.steps_left(), 0u) << c.typed;
  }
}

// Digits typed before a field is clicked are no one's: the width is what
// was typed into it ("77" first, then "32" in the field: 32, not 7732).
TEST_F(mwvcntrl_test, keys_typed_before_a_field_is_clicked_are_dropped) {
  writeparts();
  mapweave m;
  makemap(m, 1);
  machine.wait_polls(3).type("77").wait_polls(3);
  enter(WIDTH, "32");
  click(OK_X, CLOSE_Y);
  EXPECT_EQ(edit_mapweave_config(session, &m), OK);
  EXPECT_EQ(m.getwidth(), 32);
  EXPECT_EQ(machine.steps_left(), 0u);
}

// The old width bounds the columns kept and the old height the rows: a
// map wider than high that grows taller keeps every cell where it was.
TEST_F(mwvcntrl_test, a_map_wider_than_high_keeps_every_cell_when_it_grows_taller) {
  writeparts();
  mapweave m;
  makemap(m, 1);
  ASSERT_EQ(m.resizecells(32, 16), NO_ERROR);
  std::memcpy(m.getblock_data(), pattern(32 * 16).data(), 32 * 16);
  enter(HEIGHT, "20");
  click(OK_X, CLOSE_Y);
  EXPECT_EQ(edit_mapweave_config(session, &m), OK);
  bytes expected = pattern(32 * 16);
  expected.resize(32 * 20, 0);
  EXPECT_EQ(m.getwidth(), 32);
  EXPECT_EQ(m.getheight(), 20);
  EXPECT_EQ(blocksof(m), expected);
  EXPECT_EQ(machine.steps_left(), 0u);
}

TEST_F(mwvcntrl_test, the_list_keeps_between_one_and_eight_tile_sets) {
  struct limit_case {
    int count;
    int button_y;
    const char* message;
  };
  const limit_case cases[] = {{8, ADD_Y, "Tileweave Limit Reached"},
                              {1, DEL_Y, "Must have at least 1 tileweave"}};
  for (const limit_case& c : cases) {
    mapweave m;
    makemap(m, c.count);
    click(SET_BUTTON_X, c.button_y);
    int seen = 0;
    answer(c.message, seen);
    click(CANCEL_X, CLOSE_Y);
    EXPECT_EQ(edit_mapweave_config(session, &m), CANCEL) << c.message;
    EXPECT_EQ(seen, 1) << c.message;
    EXPECT_EQ(m.getnum_of_tileweaves(), c.count) << c.message;
    EXPECT_EQ(machine.steps_left(), 0u) << c.message;
  }
}

// Two Dels after picking the last of A, B, C leave A only if the first
// one moved the selection to B: left on the deleted item the second would
// do nothing, moved to A it would delete A.
TEST_F(mwvcntrl_test, deleting_the_last_tile_sets_offers_them_and_keeps_the_one_that_stays) {
  mapweave m;
  makemap(m, 3);
  loadparts(m);
  clicklist(2);
  click(SET_BUTTON_X, DEL_Y);
  click(SET_BUTTON_X, DEL_Y);
  bool onlya = false;
  look([&] {
    onlya = shows_in("A.TWV", LIST_X, LIST_Y, 85, 65) && !shows_in("B.TWV", LIST_X, LIST_Y, 85, 65);
  });
  click(OK_X, CLOSE_Y);
  std::vector<std::string> asked;
  for (const char* name : {"B.TWV", "C.TWV"}) {
    const std::string question = std::string("Save ") + name + "?";
    look_for(question, [this, question, &asked] {
      if (shows(question)) asked.push_back(question);
    });
    machine.key('n');
  }
  EXPECT_EQ(edit_mapweave_config(session, &m), OK);
  EXPECT_TRUE(onlya);
  EXPECT_EQ(asked, (std::vector<std::string>{"Save B.TWV?", "Save C.TWV?"}))
      << "only the tile sets the map no longer names are offered";
  EXPECT_EQ(m.getnum_of_tileweaves(), 1);
  EXPECT_EQ(m.tileweave_serial_num[0], 0);
  EXPECT_TRUE(edited(m.tilesets[0])) << "A stays in memory, unsaved edit and all";
  EXPECT_EQ(m.tilesets[1].getnumofblocks(), 0) << "B was let go";
  EXPECT_EQ(blocksof(m), pattern(400)) << "cells keep their indices";
  EXPECT_EQ(machine.steps_left(), 0u);
}

// Deleting the first of three moves the other two up a place: they keep
// their contents and are neither offered nor read again.
TEST_F(mwvcntrl_test, deleting_the_first_tile_set_moves_the_others_up_unread) {
  mapweave m;
  makemap(m, 3);
  loadparts(m);
  m.tilesets[2].getblocks()[1].bitmap[0] = EDITED + 1;
  clicklist(0);
  click(SET_BUTTON_X, DEL_Y);
  click(OK_X, CLOSE_Y);
  bool asked = false;
  look_for("Save A.TWV?", [&] { asked = shows("Save A.TWV?"); });
  machine.key('c');
  EXPECT_EQ(edit_mapweave_config(session, &m), CANCEL) << "Cancel at the question calls the dialog off";
  EXPECT_TRUE(asked);
  EXPECT_EQ(m.getnum_of_tileweaves(), 3);
  EXPECT_TRUE(edited(m.tilesets[0]) && m.tilesets[0].getnumofblocks() == 2) << "A is still there";

  clicklist(0);
  click(SET_BUTTON_X, DEL_Y);
  click(OK_X, CLOSE_Y);
  machine.wait_for_text(glyphs, "Save A.TWV?").key('n');
  EXPECT_EQ(edit_mapweave_config(session, &m), OK);
  EXPECT_EQ(m.getnum_of_tileweaves(), 2);
  EXPECT_EQ(m.tilesets[0].getnumofblocks(), 3);
  EXPECT_EQ(m.tilesets[1].getnumofblocks(), 4);
  EXPECT_TRUE(edited(m.tilesets[0]) && edited(m.tilesets[1]));
  EXPECT_TRUE(m.tilesets[0].getchanged() && m.tilesets[1].getchanged()) << "the edits moved count as unsaved";
  EXPECT_EQ(m.tilesets[1].getblocks()[1].bitmap[0], EDITED + 1);
  EXPECT_EQ(machine.steps_left(), 0u);
}

// However the list changes, each place ends up holding the file its
// number names; a set that stays moves with its edits, unread, and only
// the sets that leave are offered. A set that is in the way of a new one
// moves on to where it is wanted, and on again from there.
TEST_F(mwvcntrl_test, a_changed_list_moves_each_kept_set_to_its_new_place_unread) {
  struct order_case {
    const char* name;
    std::vector<int> before, after;  // serial numbers, place by place
    std::vector<std::string> offered;
    std::vector<int> origin;  // the old place each new place's set comes from; -1: read from the disk
  };
  const order_case cases[] = {
      {"swapped", {0, 1}, {1, 0}, {}, {1, 0}},
      {"a new set in front", {0, 1}, {2, 0}, {"Save B.TWV?"}, {-1, 0}},
      {"moved along a chain", {0, 1, 2}, {3, 2, 0}, {"Save B.TWV?"}, {-1, 2, 0}},
      {"named twice", {0, 0, 1}, {2, 3, 0, 0}, {"Save B.TWV?"}, {-1, -1, 0, 1}},
  };
  const char* names[] = {"A.TWV", "B.TWV", "C.TWV", "D.TWV"};
  filltable(session.tables.sets, {names[0], names[1], names[2], names[3]});
  write_bytes(world / "D.TWV", tileweavefile(5));
  for (const order_case& c : cases) {
    mapweave m;
    makemap(m, static_cast<int>(c.before.size()));
    for (std::size_t n = 0; n < c.before.size(); ++n)
      m.tileweave_serial_num[n] = static_cast<unsigned char>(c.before[n]);
    loadparts(m);
    for (std::size_t n = 0; n < c.before.size(); ++n)
      m.tilesets[n].getblocks()[1].bitmap[0] = static_cast<unsigned char>(10 + n);
    std::vector<std::string> asked;
    for (const std::string& question : c.offered) {
      look_for(question, [this, question, &asked] {
        if (shows(question)) asked.push_back(question);
      });
      machine.key('n');
    }
    mapweave_parts next;
    next.count = static_cast<int>(c.after.size());
    for (int n = 0; n < next.count; ++n) next.serials[n] = static_cast<unsigned char>(c.after[n]);
    EXPECT_EQ(release_displaced(session, m, next), OK) << c.name;
    m.header.num_of_tileweaves = static_cast<unsigned char>(next.count);
    std::memcpy(m.tileweave_serial_num, next.serials, sizeof next.serials);
    EXPECT_EQ(settle_tileweaves(session, m), 0) << c.name;
    EXPECT_EQ(asked, c.offered) << c.name;
    for (int n = 0; n < next.count; ++n) {
      const tileweave& t = m.tilesets[n];
      char path[MAX_PATH_LENGTH];
      EXPECT_STREQ(t.getdefault_path().getpath(path), names[c.after[n]]) << c.name << ", place " << n;
      EXPECT_TRUE(t.getholdsfile()) << c.name << ", place " << n;
      EXPECT_EQ(t.getnumofblocks(), 2 + c.after[n]) << c.name << ", place " << n;
      EXPECT_EQ(edited(t), c.origin[n] >= 0) << c.name << ", place " << n;
      if (c.origin[n] >= 0) {
        EXPECT_EQ(t.getblocks()[1].bitmap[0], 10 + c.origin[n]) << c.name << ", place " << n;
      }
    }
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
  }
}

TEST_F(mwvcntrl_test, a_new_palette_is_chosen_the_old_offered_for_saving_then_the_new_loaded) {
  mapweave m;
  makemap(m, 1);
  loadparts(m);
  click(PALETTE_EDIT_X, PALETTE_EDIT_Y);
  choose(1);
  bool named = false, asked = false;
  bytes during;
  look([&] { named = shows_in("P2.HWV", PALETTE_NAME_X, PALETTE_NAME_Y, 75, 20); });
  click(OK_X, CLOSE_Y);
  look_for("Save P1.HWV?", [&] {
    asked = shows("Save P1.HWV?");
    during = registers();
  });
  machine.key('n');
  EXPECT_EQ(edit_mapweave_config(session, &m), OK);
  EXPECT_TRUE(named);
  EXPECT_TRUE(asked);
  EXPECT_EQ(during, colours(1)) << "the old palette is still up while it is offered for saving";
  EXPECT_EQ(m.header.palette_serial_num, 1);
  EXPECT_EQ(registers(), colours(2));
  EXPECT_EQ(read_bytes(world / "HWV.TBL").size(), 6u + 2 * 80) << "the table was saved at once";
  EXPECT_EQ(machine.steps_left(), 0u);
}

// Edit opens the table with nothing selected; closed so, by OK or Esc, it
// leaves the tile set or the palette the map had.
TEST_F(mwvcntrl_test, a_table_closed_with_nothing_chosen_keeps_what_the_map_had) {
  // Esc chooses nothing even with an entry of the table selected.
  const struct {
    const char* how;
    int x, y;    // the Edit button
    bool ok;     // closed with OK, else Esc
    int picked;  // the table's entry clicked first, or -1
  } cases[] = {{"tile set, OK", SET_BUTTON_X, EDIT_Y, true, -1},
               {"tile set, Esc", SET_BUTTON_X, EDIT_Y, false, -1},
               {"tile set, Esc after picking entry 0", SET_BUTTON_X, EDIT_Y, false, 0},
               {"palette, OK", PALETTE_EDIT_X, PALETTE_EDIT_Y, true, -1},
               {"palette, Esc", PALETTE_EDIT_X, PALETTE_EDIT_Y, false, -1},
               {"palette, Esc after picking entry 0", PALETTE_EDIT_X, PALETTE_EDIT_Y, false, 0}};
  for (const auto& c : cases) {
    mapweave m;
    makemap(m, 2);
    m.tileweave_serial_num[1] = 2;
    m.header.palette_serial_num = 1;
    loadparts(m);
    clicklist(1);
    click(c.x, c.y);
    if (c.picked >= 0) click(TABLE_LIST_X, row(TABLE_LIST_Y, c.picked));
    if (c.ok)
      click(TABLE_OK_X, TABLE_OK_Y);
    else
      machine.wait_polls(5).key(keys::ESC);
    click(OK_X, CLOSE_Y);
    EXPECT_EQ(edit_mapweave_config(session, &m), OK) << c.how;
    EXPECT_EQ(m.tileweave_serial_num[1], 2) << c.how;
    EXPECT_EQ(m.header.palette_serial_num, 1) << c.how;
    EXPECT_EQ(machine.steps_left(), 0u) << c.how;
  }
}

TEST_F(mwvcntrl_test, cancel_after_add_keeps_the_maps_list_and_the_saved_table) {
  mapweave m;
  makemap(m, 1);
  m.tileweave_serial_num[1] = 99;
  click(SET_BUTTON_X, ADD_Y);
  choose(1);
  bool listed = false;
  look([&] { listed = shows_in("B.TWV", LIST_X, LIST_Y, 85, 65); });
  click(CANCEL_X, CLOSE_Y);
  EXPECT_EQ(edit_mapweave_config(session, &m), CANCEL);
  EXPECT_TRUE(listed);
  EXPECT_EQ(m.getnum_of_tileweaves(), 1);
  EXPECT_EQ(m.tileweave_serial_num[0], 0);
  EXPECT_EQ(m.tileweave_serial_num[1], 99);
  EXPECT_EQ(read_bytes(world / "TWV.TBL").size(), 6u + 3 * 80) << "the table was saved at once";
  EXPECT_EQ(machine.steps_left(), 0u);
}

TEST_F(mwvcntrl_test, an_invalid_palette_number_brings_the_dialog_back_until_a_palette_is_chosen) {
  writeparts();
  write_bytes(world / "P2.HWV", palettefile(colours(9)));
  mapweave m;
  makemap(m, 1);
  m.header.palette_serial_num = 5;
  int messages = 0, dialogs = 0;
  const auto dialog = [&] { dialogs += shows("Mapweave Settings") ? 1 : 0; };
  answer("Invalid hueweave serial number", messages);
  look_for("Mapweave Settings", dialog);
  click(CANCEL_X, CLOSE_Y);
  answer("Invalid hueweave serial number", messages);
  look_for("Mapweave Settings", dialog);
  click(PALETTE_EDIT_X, PALETTE_EDIT_Y);
  choose(1);
  click(OK_X, CLOSE_Y);
  // The palette holds no file yet, so nothing is offered for saving: a
  // question would wait for an answer the script does not give.
  EXPECT_EQ(load_hueweave(session, m), 0);
  EXPECT_EQ(messages, 2);
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(m.header.palette_serial_num, 1);
  EXPECT_TRUE(m.getchanged()) << "the number put right is in no file yet";
  EXPECT_EQ(registers(), colours(9));
  EXPECT_EQ(machine.steps_left(), 0u);
}

// The settings dialog that puts the number right reads the sets itself;
// the load that called it reads nothing twice and asks only once whether
// to create a missing file.
TEST_F(mwvcntrl_test, an_invalid_tile_set_number_is_put_right_and_each_set_read_once) {
  write_bytes(world / "P1.HWV", palettefile(colours(1)));
  mapweave m;
  makemap(m, 1);
  m.tileweave_serial_num[0] = 5;
  int messages = 0, created = 0, failed = 0;
  answer("Invalid tileweave serial number", messages);
  clicklist(0);
  click(SET_BUTTON_X, EDIT_Y);
  choose(0);
  click(OK_X, CLOSE_Y);
  const std::string create_a = "A.TWV doesn't exist.  Create it?";
  look_for(create_a, [&] { created += shows(create_a) ? 1 : 0; });
  machine.key('n');
  answer("Error loading tileweave", failed);
  EXPECT_EQ(load_tileweaves(session, m), -1) << "the set could not be had";
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(m.tileweave_serial_num[0], 0);
  EXPECT_TRUE(m.getchanged()) << "the number put right is in no file yet";
  EXPECT_EQ(machine.steps_left(), 0u) << "no second create question";
}

TEST_F(mwvcntrl_test, create_keeps_the_old_map_on_cancel_and_makes_cleared_cells_on_ok) {
  mapweave m;
  makemap(m, 2);
  loadparts(m);
  m.header.topborder = 9;
  bool fresh = false;
  look_for("Mapweave Settings", [&] { fresh = shows_in("64", BOX_X + 140, BOX_Y + 130, 140, 20); });
  click(CANCEL_X, CLOSE_Y);
  EXPECT_EQ(create_mapweave(session, m), CANCEL);
  EXPECT_TRUE(fresh) << "the dialog starts from a 64 x 64 map";
  EXPECT_EQ(m.getwidth(), 20);
  EXPECT_EQ(m.getnum_of_tileweaves(), 2);
  EXPECT_EQ(m.tileweave_serial_num[1], 1);
  EXPECT_EQ(m.header.topborder, 9);
  EXPECT_EQ(blocksof(m), pattern(400));

  EXPECT_TRUE(edited(m.tilesets[1])) << "nothing was read or let go";

  // A size typed into the dialog resizes arrays that still hold 20 x 20.
  // The new map names A alone: B is offered and let go, A stays.
  enter(WIDTH, "100");
  click(OK_X, CLOSE_Y);
  bool offered = false;
  look_for("Save B.TWV?", [&] { offered = shows("Save B.TWV?"); });
  machine.key('n');
  EXPECT_EQ(create_mapweave(session, m), OK);
  EXPECT_TRUE(offered);
  EXPECT_TRUE(edited(m.tilesets[0]));
  EXPECT_EQ(m.tilesets[1].getnumofblocks(), 0);
  EXPECT_EQ(m.getwidth(), 100);
  EXPECT_EQ(m.getheight(), 64);
  EXPECT_EQ(m.getarraywidth(), 100);
  EXPECT_EQ(m.getarrayheight(), 64);
  EXPECT_EQ(m.getnum_of_tileweaves(), 1);
  EXPECT_EQ(m.header.topborder, 0);
  EXPECT_EQ(blocksof(m), bytes(6400, 0));
  EXPECT_EQ(bytes(m.gettileweave_data(), m.gettileweave_data() + 6400), bytes(6400, 0));
  EXPECT_EQ(machine.steps_left(), 0u);
}

}  // namespace
