// The commands that let a team keep a world in git: the three-way merge
// of one document (git's merge driver) and the setup of a repository that
// compares and merges the world's files with them.
#ifndef APP_MERGE_COMMANDS_H
#define APP_MERGE_COMMANDS_H

#include "app/cli.h"

namespace commands {

// merge BASE OURS THEIRS [-o OUT] [--path PATH]: 0 merged, 1 merged with
// conflicts (ours kept in each, listed beside the file), 2 refused.
int merge_command(const command_line& line);

// git-setup [WORLD]: the world's .gitattributes lines and the
// repository's drivers, each only where it is missing; 0 or 1.
int git_setup(const command_line& line);

}  // namespace commands

#endif
