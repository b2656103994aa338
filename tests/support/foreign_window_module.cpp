// A window module of another build of the program: the entry point and
// the interface the loader looks for, under another version. The loader
// must refuse it before it asks for a machine; it opens none.
#include "platform/window_module.h"

namespace {

pc::machine* open_no_machine(bool) { return nullptr; }
void close_no_machine(pc::machine*) {}

const pc::window_module_entry foreign_entry{pc::WINDOW_MODULE_INTERFACE, "0.0.0-another-build",
                                            open_no_machine, close_no_machine};

}  // namespace

extern "C" __attribute__((visibility("default"))) const pc::window_module_entry* mapweave_window_module() {
  return &foreign_entry;
}
