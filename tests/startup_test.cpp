#include <gtest/gtest.h>

#include "app/main.h"
#include "screen/vga.h"
#include "support/harness.h"

namespace {

using testing_support::machine_test;
using testing_support::world_folder;

class startup_test : public machine_test {
 protected:
  world_folder world;
};

TEST_F(startup_test, without_the_font_file_the_program_only_says_so) {
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(machine.output(), "Unable to load font file");
  EXPECT_EQ(machine.mode_changes(), 0) << "no graphics screen was set up";
}

TEST_F(startup_test, with_the_font_the_program_brings_up_the_screen_and_mouse_and_ends_in_text_mode) {
  font f;
  testing_support::make_test_font(f);
  ASSERT_EQ(f.save("basefont.fff"), NO_ERROR);
  EXPECT_EQ(mapweave_main(), 0);
  EXPECT_EQ(machine.output(), "");
  EXPECT_EQ(machine.mode_changes(), 2) << "mode 13h, then back to text";
  EXPECT_EQ(getvideomode(), VIDEO_MODE_TEXT);
  EXPECT_FALSE(machine.pointer_visible());
}

}  // namespace
