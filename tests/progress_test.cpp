// The progress line of a run over a world's maps: nothing for a log or a
// short run, one line kept up between maps for someone watching and gone
// at the end; the headless machine keeps it below the messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/progress.h"
#include "platform/headless.h"

namespace {

TEST(progress_line_test, shows_a_long_run_to_a_terminal_only_and_takes_itself_away) {
  const progress_line::clock::time_point start{};
  const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
  const struct {
    bool watched;
    int first_ms, second_ms;
    std::vector<std::string> drawn;
  } cases[] = {
      {false, 1500, 2500, {}},                         // a log or a pipe
      {true, 400, 900, {}},                            // done within the second
      {true, 400, 1200, {"render: 2 of 3 maps", ""}},  // shown once it is long
      {true,
       1100,
       1200,
       {"render: 1 of 3 maps", "render: 2 of 3 maps", ""}},  // written over, not erased between
  };
  for (const auto& c : cases) {
    std::vector<std::string> drawn;
    {
      progress_line line([&](const std::string& text) { drawn.push_back(text); }, c.watched, "render", 3,
                         start);
      line.show(1, at(c.first_ms));
      line.show(2, at(c.second_ms));
    }
    EXPECT_EQ(drawn, c.drawn) << c.watched << " " << c.first_ms << " " << c.second_ms;
  }
}

std::string written(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

// A message while the line is up goes on a line of its own, and the
// status line comes back under it.
TEST(progress_line_test, the_status_line_stays_below_the_messages) {
  std::FILE* errors = std::tmpfile();
  ASSERT_NE(errors, nullptr);
  {
    pc::headless_machine machine(errors);
    machine.show_status_line("export: 1 of 2 maps");
    machine.set_message_subject("MAPS/GONE.MWV");
    machine.take_message("Error", "no such file");
    machine.show_status_line("export: 2 of 2 maps");
    machine.show_status_line("");
  }
  const std::string wipe1 = "\r" + std::string(19, ' ') + "\r";
  EXPECT_EQ(written(errors), "export: 1 of 2 maps" + wipe1 +
                                 "MAPS/GONE.MWV: no such file\nexport: 1 of 2 maps" + wipe1 +
                                 "export: 2 of 2 maps" + wipe1);
  std::fclose(errors);
}

}  // namespace
