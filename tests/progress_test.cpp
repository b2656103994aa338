// The progress line of a run over a world's maps: nothing for a log or a
// short run, one line written over in place for someone watching, and
// nothing left of it at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/progress.h"

namespace {

using clock_type = progress_line::clock;

std::string written(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

TEST(progress_line_test, shows_a_long_run_to_a_terminal_only_and_takes_itself_away) {
  const clock_type::time_point start{};
  const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
  const std::string first = "render: 1 of 3 maps";
  const std::string erased = "\r" + std::string(first.size(), ' ') + "\r";
  const struct {
    bool watched;
    int first_ms, second_ms;
    std::string expected;
  } cases[] = {
      {false, 1500, 2500, ""},                                          // a log or a pipe
      {true, 400, 900, ""},                                             // done within the second
      {true, 400, 1200, "render: 2 of 3 maps\r                   \r"},  // shown once it is long
      {true, 1100, 1200, first + erased + "render: 2 of 3 maps\r                   \r"},
  };
  for (const auto& c : cases) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
      progress_line line(file, c.watched, "render", 3, start);
      line.show(1, at(c.first_ms));
      line.show(2, at(c.second_ms));
    }
    EXPECT_EQ(written(file), c.expected) << c.watched << " " << c.first_ms << " " << c.second_ms;
    std::fclose(file);
  }
}

}  // namespace
