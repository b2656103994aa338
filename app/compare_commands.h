// The commands that compare: diff of two versions of one document, in
// words and as a picture, and the text form git's textconv shows. Both
// take a file of the world, found whatever its case, or any file of the
// host (git hands over temporary files under names of its own).
#ifndef APP_COMPARE_COMMANDS_H
#define APP_COMPARE_COMMANDS_H

#include "app/cli.h"

namespace commands {

// As diff(1): 0 the same, 1 they differ, 2 trouble (a file that cannot be
// read, two kinds of document, a picture that cannot be written).
constexpr int DIFF_SAME = 0;
constexpr int DIFF_DIFFERENT = 1;
constexpr int DIFF_TROUBLE = 2;

int diff_command(const command_line& line);
// 0, or 1 when the file cannot be read.
int textconv_command(const command_line& line);

}  // namespace commands

#endif
