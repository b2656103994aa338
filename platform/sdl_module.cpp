// The window module's entry point: what the program finds in window.so.
#include "platform/sdl_machine.h"
#include "platform/version.h"
#include "platform/window_module.h"

namespace {

// Returned as the base type, since the program drives the window only through pc::machine.
pc::machine* open_sdl_machine(bool full_screen) {
  auto* opened = new pc::sdl_machine;
  if (full_screen) opened->start_full_screen();
  return opened;
}

// Deletes through the base type, which works because sdl_machine's destructor overrides a virtual
// one.
void close_sdl_machine(pc::machine* opened) { delete opened; }

constexpr pc::window_module_entry ENTRY = {pc::WINDOW_MODULE_INTERFACE, PROGRAM_VERSION, open_sdl_machine,
                                           close_sdl_machine};

}  // namespace

// The name must match WINDOW_MODULE_ENTRY, which window_machine::load looks up with dlsym.
extern "C" __attribute__((visibility("default"))) const pc::window_module_entry* mapweave_window_module() {
  return &ENTRY;
}
