// The editor's window is a module of its own
// (lib/mapweave/modules/window.so, linked with SDL2), loaded only when the
// editor opens it: a command never maps SDL2 and the libraries it brings,
// whose loading took longer than most commands' own work.
#ifndef PLATFORM_WINDOW_MODULE_H
#define PLATFORM_WINDOW_MODULE_H

#include <string>

#include "platform/machine.h"

namespace pc {

// What the module's one entry point hands the program.
struct window_module_entry {
  // The machine the module makes is a class of the program's, so a module
  // is used only with the program it was built with.
  int interface;
  const char* program_version;
  // A machine with the SDL2 window, covering the desktop from the start
  // when asked; and its end.
  machine* (*open)(bool full_screen);
  void (*close)(machine* opened);
};

constexpr int WINDOW_MODULE_INTERFACE = 1;
// The entry point's name; it has C linkage, so the name is plain.
constexpr char WINDOW_MODULE_ENTRY[] = "mapweave_window_module";
using window_module_entry_point = const window_module_entry* (*)();

// The window machine of the module at a path, for the editor's session.
class window_machine {
 public:
  // Loads the module and opens its machine; get() is null and error()
  // says why when either fails.
  window_machine(const std::string& module_path, bool full_screen);
  ~window_machine();
  window_machine(const window_machine&) = delete;
  window_machine& operator=(const window_machine&) = delete;

  machine* get() const { return machine_; }
  const std::string& error() const { return error_; }

 private:
  bool load(const std::string& module_path);

  const window_module_entry* entry_ = nullptr;
  machine* machine_ = nullptr;
  std::string error_;
};

}  // namespace pc

#endif
