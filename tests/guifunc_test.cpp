#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/gui.h"
#include "gui/guifunc.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "support/harness.h"

namespace {

using testing_support::font_glyphs;
using testing_support::machine_test;

// The columns of a box's frame (colour 15) on one row of the screen.
struct frame_columns {
  int left = -1;
  int right = -1;
};

class dialog_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    testing_support::make_system_font(basefont);
    initvga();
    drawbox(0, 0, 320, 200, 2, 2);
    before.assign(machine.screen(), machine.screen() + 64000);
    showmouse();
  }
  bool screen_restored() const {
    return std::memcmp(before.data(), machine.screen(), before.size()) == 0;
  }
  frame_columns frame_on_row(int row) const {
    frame_columns seen;
    for (int x = 0; x < 320; ++x)
      if (machine.pixel(x, row) == 15) {
        if (seen.left < 0) seen.left = x;
        seen.right = x;
      }
    return seen;
  }
  bool shows(const std::string& text) const { return machine.find_text(glyphs, text).has_value(); }
  std::vector<unsigned char> before;
  font_glyphs glyphs{basefont};
};

TEST_F(dialog_test, confirm_sizes_its_box_to_its_title_and_answers_y_and_n) {
  struct size_case {
    const char* title;
    int key;
    int answer;
  } cases[] = {{"Exit", 'Y', 1}, {"Clear Block of the Tile Set", 'n', 0}, {"Quit", 'y', 1},
               {"Quit", 'N', 0}};
  for (const size_case& c : cases) {
    const int titlewidth = basefont.getwidth(c.title);
    const int width = titlewidth > 60 ? titlewidth + 40 : 100;
    frame_columns seen;
    bool asks = false;
    machine.call([&] {
      seen = frame_on_row(65 + 69);
      asks = shows("Are you sure?") && shows(c.title);
    });
    machine.key(13).key(27).key(c.key);  // Enter and Esc are no answer
    EXPECT_EQ(confirm(c.title), c.answer) << c.title;
    EXPECT_TRUE(asks) << c.title;
    EXPECT_EQ(seen.left, 160 - width / 2) << c.title;
    EXPECT_EQ(seen.right, 160 - width / 2 + width - 1) << c.title;
    EXPECT_TRUE(screen_restored()) << c.title;
    EXPECT_EQ(getmouseshown(), 1) << "the pointer is shown again, as on entry";
  }
  EXPECT_LE(basefont.getwidth("Exit"), 60) << "the short title really is short";
  EXPECT_GT(basefont.getwidth(cases[1].title), 60);
}

TEST_F(dialog_test, confirm_answers_with_its_buttons) {
  struct button_case {
    const char* label;
    int button_x;  // on the screen: box x 110 plus the button's place in the box
    int answer;
  } cases[] = {{"Yes", 110 + 50 - 35, 1}, {"No", 110 + 50 + 10, 0}};
  for (const button_case& c : cases) {
    hidemouse();  // hidden on entry: stays hidden after
    bool label_on_button = false;
    machine.call([&] {
      auto at = machine.find_text(glyphs, c.label, c.button_x, 105, c.button_x + 25, 125);
      label_on_button = at.has_value() && at->colour == 31;
    });
    machine.click(c.button_x + 12, 65 + 40 + 10);
    EXPECT_EQ(confirm("Quit"), c.answer) << c.label;
    EXPECT_TRUE(label_on_button) << c.label;
    EXPECT_EQ(getmouseshown(), 0);
    EXPECT_TRUE(screen_restored());
  }
}

TEST_F(dialog_test, putmessage_widens_for_long_messages_and_closes_only_with_ok) {
  struct message_case {
    const char* message;
  } cases[] = {{"Saved."}, {"The tile set TILES\\FOREST.TWV could not be read"}};
  for (const message_case& c : cases) {
    const int messagewidth = basefont.getwidth(c.message);
    const int width = messagewidth > 110 ? messagewidth + 40 : 150;
    const int x = 160 - width / 2;
    frame_columns seen;
    bool shown = false;
    machine.call([&] {
      seen = frame_on_row(70 + 69);
      shown = shows(c.message) && shows("Notice");
    });
    machine.click(x + 5, 70 + 30)  // inside the box but on no button
        .click(x + width / 2, 70 + 40 + 10);
    putmessage("Notice", c.message);
    EXPECT_TRUE(shown) << c.message;
    EXPECT_EQ(seen.left, x) << c.message;
    EXPECT_EQ(seen.right, x + width - 1) << c.message;
    EXPECT_EQ(machine.steps_left(), 0u) << "the first click did not close it";
    EXPECT_TRUE(screen_restored());
  }
  EXPECT_GT(basefont.getwidth(cases[1].message), 110);
}

TEST_F(dialog_test, errmsg_is_a_message_titled_error) {
  bool titled = false;
  machine.call([&] { titled = shows("Error") && shows("Couldn't open file"); });
  machine.click(160, 70 + 40 + 10);
  errmsg("Couldn't open file");
  EXPECT_TRUE(titled);
}

TEST_F(dialog_test, putmessage_in_text_mode_prints_and_waits_for_one_key) {
  closevga();
  machine.key('q');
  putmessage("Ba Bye", "See you");
  EXPECT_EQ(machine.output(), "\nBa Bye\nSee you\nPress any key to continue...\n");
  EXPECT_EQ(machine.steps_left(), 0u);
}

TEST_F(dialog_test, getstring_returns_what_was_typed_or_nothing) {
  char buffer[20] = "old text";
  machine.click(85 + 60 + 15, 70 + 45 + 10);
  EXPECT_STREQ(getstring("Name", "Name:", buffer, sizeof buffer), "");
  EXPECT_TRUE(screen_restored());

  const int entry_x = 85 + 10 + basefont.getwidth("Name:") + 2 + 20;
  machine.click(entry_x, 70 + 20 + 5).type("forest").key(13).click(85 + 60 + 15, 70 + 45 + 10);
  EXPECT_STREQ(getstring("Name", "Name:", buffer, sizeof buffer), "forest");
}

TEST_F(dialog_test, about_shows_its_two_lines_and_closes_on_any_key_or_ok) {
  int name_x = -1;
  int version_x = -1;
  machine.call([&] {
    auto name = machine.find_text(glyphs, "Mapweave Editor");
    auto version = machine.find_text(glyphs, "Version 0.82 Beta");
    name_x = name ? name->x : -1;
    version_x = version ? version->x : -1;
  });
  machine.key(13);
  about();
  EXPECT_EQ(name_x, 65 + 95 - basefont.getwidth("Mapweave Editor") / 2);
  EXPECT_EQ(version_x, 65 + 95 - basefont.getwidth("Version 0.82 Beta") / 2);
  EXPECT_TRUE(screen_restored());

  machine.click(65 + 80 + 15, 35 + 100 + 10);
  about();
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_TRUE(screen_restored());
}

}  // namespace
