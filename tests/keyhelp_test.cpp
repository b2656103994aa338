// The screens' key tables: the manual page and the guide list each
// screen's keys as its keys box does, the box heads itself with the title
// line on the whole screen, and the rows bind keys with their modifiers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "editors/files/bmpviewkeys.h"
#include "editors/map/mapkeys.h"
#include "editors/pixel/zoomkeys.h"
#include "editors/tileset/tilesetkeys.h"
#include "gui/keyhelp.h"
#include "gui/toolkit.h"
#include "platform/keys.h"
#include "platform/pc.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"

namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// roff takes a plain '-' for a hyphen and '\' for an escape.
std::string roff(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) out += *p == '-' ? "\\-" : *p == '\\' ? "\\e" : std::string(1, *p);
  return out;
}

std::string manualsection(const keylist& list) {
  std::string s = std::string(".SS ") + list.name + "\n";
  for (int i = 0; i < list.count; ++i)
    s += ".TP\n.B \"" + roff(list.lines[i].keys) + "\"\n" + roff(list.lines[i].does) + "\n";
  return s + ".S";  // the next section or subsection follows at once
}

std::string guidetable(const keylist& list) {
  std::string s = std::string("### ") + list.name + "\n\n| keys | what they do |\n|---|---|\n";
  for (int i = 0; i < list.count; ++i)
    s += std::string("| ") + list.lines[i].keys + " | " + list.lines[i].does + " |\n";
  return s + "\n";
}

TEST(keyhelp_test, the_manual_page_and_the_guide_list_every_screen_as_the_keys_box_does) {
  const std::string manual = contents(MAPWEAVE_SOURCE_DIR "/install/mapweave.1");
  const std::string guide = contents(MAPWEAVE_SOURCE_DIR "/docs/guide.md");
  ASSERT_NE(manual.find(".SH KEYS\n"), std::string::npos);
  ASSERT_NE(guide.find("## Keys\n"), std::string::npos);
  const std::string keys = manual.substr(manual.find(".SH KEYS\n"));
  const keylist lists[] = {mapeditor_keys().help(), tileseteditor_keys().help(), zoomeditor_keys().help(),
                           overview_keys().help(), bmpviewer_keys().help()};
  for (const keylist& list : lists) {
    EXPECT_NE(keys.find(manualsection(list)), std::string::npos) << "the manual page's KEYS section needs\n"
                                                                 << manualsection(list);
    EXPECT_NE(guide.find(guidetable(list)), std::string::npos) << "the guide's Keys section needs\n"
                                                               << guidetable(list);
  }
}

class keybox_test : public testing_support::machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    testing_support::make_system_font(textfont());
    initvga();
    initmouse();
  }
  testing_support::font_glyphs glyphs;
};

// On the whole screen the box is headed by the title's line, its dashes
// as plain ones. Too long for the screen, it loses the program's name and
// then its end, here just after a dash: that dash stays whole, and the
// line shows nothing past it.
TEST_F(keybox_test, a_title_line_cut_after_a_dash_keeps_the_dash_whole) {
  const int room = SCREENWIDTH - 2 * 6;  // the screen within the box's margins
  const std::string dash = " \xE2\x80\x94 ";
  std::string first = "WORLD.MWV";
  while (textfont().getwidth((first + " - W").c_str()) <= room) first += 'W';
  pc::set_title("Mapweave" + dash + first + dash + "WWWWWWWW");
  machine.set_shows_title(false);
  const keyrow<int> rows[] = {{{"F1", "these keys"}}};
  const keytable<int> table("Test", rows);
  std::optional<pc::text_match> heading;
  int ink = -1;
  machine.wait_for_text(glyphs, "Test keys").call([&] {
    heading = machine.find_text(glyphs, first + " -");
    if (!heading) return;
    ink = 0;
    for (int y = heading->y; y < heading->y + textfont().getheight(); ++y)
      for (int x = 0; x < SCREENWIDTH; ++x) ink += machine.pixel(x, y) == heading->colour;
  });
  machine.key(keys::ESC);
  table.show();
  ASSERT_TRUE(heading) << "the line up to the dash, its dash a plain one";
  EXPECT_EQ(ink, testing_support::ink_of(textfont(), first + " -")) << "nothing else on the line";
  EXPECT_EQ(machine.steps_left(), 0u);
}

template <class Command>
struct key_case {
  int code;  // 0: the extended key scan
  int scan;
  int shift;
  Command expected;
};

template <class Command>
void expect_commands(pc::scripted_machine& machine, const keytable<Command>& table,
                     const std::vector<key_case<Command>>& cases, const char* screen) {
  for (const key_case<Command>& c : cases) {
    if (c.code == 0)
      machine.extended_key(c.scan, c.shift);
    else
      machine.key(c.code, c.shift);
    EXPECT_EQ(table.commandof(readkey(), Command::nothing), c.expected)
        << screen << ": key " << c.code << ", scan " << c.scan << ", shift " << c.shift;
  }
}

// What a row binds beyond the key itself: Shift held or not, a letter in
// either case or only the one, a key the box does not list.
TEST_F(keybox_test, each_key_gives_its_screens_command_with_or_without_shift) {
  using map = mapweave_command;
  using tiles = tileweave_command;
  using zoom = zoomeditor_command;
  expect_commands<map>(machine, mapeditor_keys(),
                       {{0, keys::SCAN_UP, 0, map::cursor_up},
                        {0, keys::SCAN_UP, pc::SHIFT_RIGHT, map::decrement_blocksizey},
                        {0, keys::SCAN_RIGHT, pc::SHIFT_LEFT, map::increment_blocksizex},
                        {0, keys::SCAN_CTRL_LEFT, pc::SHIFT_LEFT, map::scroll_left},
                        {0, keys::SCAN_F2, 0, map::nothing},
                        {keys::CTRL_Z, 0, 0, map::undo},
                        {keys::CTRL_Z, 0, pc::SHIFT_LEFT, map::redo},
                        {keys::CTRL_Y, 0, pc::SHIFT_LEFT, map::redo},
                        {'t', 0, 0, map::toggle_marks},
                        {'N', 0, pc::SHIFT_LEFT, map::new_mapweave},
                        {'o', 0, 0, map::keep_ours},
                        {'Y', 0, pc::SHIFT_RIGHT, map::take_all_theirs},
                        {'J', 0, pc::SHIFT_LEFT, map::next_conflict},
                        {'x', 0, 0, map::nothing}},
                       "map editor");
  expect_commands<tiles>(machine, tileseteditor_keys(),
                         {{0, keys::SCAN_LEFT, pc::SHIFT_LEFT, tiles::cursor_left},
                          {keys::CTRL_Z, 0, 0, tiles::undo},
                          {keys::CTRL_Z, 0, pc::SHIFT_RIGHT, tiles::redo},
                          {'l', 0, 0, tiles::load_tileweave},
                          {'p', 0, 0, tiles::pick_block},
                          {'y', 0, 0, tiles::take_theirs},
                          {'O', 0, pc::SHIFT_LEFT, tiles::keep_all_ours}},
                         "tile set editor");
  expect_commands<zoom>(machine, zoomeditor_keys(),
                        {{'U', 0, pc::SHIFT_LEFT, zoom::restore_snapshot},
                         {'u', 0, 0, zoom::nothing},
                         {keys::CTRL_Z, 0, 0, zoom::history_undo},
                         {keys::CTRL_Z, 0, pc::SHIFT_LEFT, zoom::history_redo},
                         {keys::CTRL_Y, 0, 0, zoom::history_redo},
                         {'h', 0, 0, zoom::hollowboxpaint_tool},
                         {'=', 0, 0, zoom::equalize_palette},
                         {0, keys::SCAN_F1, 0, zoom::show_keys}},
                        "pixel editor");
  EXPECT_EQ(machine.steps_left(), 0u);
}

}  // namespace
