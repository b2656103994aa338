// mkworld <world folder>: makes the sample world the editor opens on, a
// file at a time, and only the files that are not there yet (see world.h).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/guifunc.h"
#include "model/files/notices.h"
#include "platform/scripted.h"
#include "tools/world.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkworld <world folder>\n");
    return EXIT_FAILURE;
  }
  // Nothing is shown: a scripted machine takes the screen, the registers
  // and the documents' notices; its spare keys answer the error boxes of
  // a failed save, whose message is passed on.
  pc::scripted_machine quiet;
  quiet.type("    ");
  pc::use_machine(&quiet);
  notices_heard_by hearing(errmsg);
  const std::string error = mkworld::make_world(argv[1]);
  pc::use_machine(nullptr);
  if (!error.empty()) {
    const std::string said = mkworld::last_error(quiet.output());
    std::fprintf(stderr, "mkworld: %s%s\n", error.c_str(), said.empty() ? "" : (" (" + said + ")").c_str());
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
