// The commands on a whole world: every map of MWV.TBL rendered or exported
// into one folder, what each became listed in an index.
#ifndef APP_WORLD_COMMANDS_H
#define APP_WORLD_COMMANDS_H

#include "app/cli.h"

namespace commands {

// render --all and export --all: 0, or 1 when any map failed.
int render_all(const command_line& line);
int export_all(const command_line& line);

}  // namespace commands

#endif
