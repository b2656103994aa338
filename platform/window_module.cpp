#include "platform/window_module.h"

#include <dlfcn.h>

#include <cstring>

#include "platform/version.h"

namespace pc {

window_machine::window_machine(const std::string& module_path, bool full_screen) {
  if (load(module_path)) machine_ = entry_->open(full_screen);
  if (entry_ && !machine_) error_ = module_path + ": the window module made no machine";
}

window_machine::~window_machine() {
  if (machine_) entry_->close(machine_);
}

// The module stays loaded until the process ends, as the editor's session
// does: unloading SDL2 and what it brings any sooner gains nothing. Every
// symbol is bound at once, so a module that does not fit the program
// fails here, with the loader's reason, rather than halfway through the
// session.
bool window_machine::load(const std::string& module_path) {
  // dlopen takes an empty name for the program itself.
  if (module_path.empty()) {
    error_ = "the host does not say where the program is, so its window module cannot be found";
    return false;
  }
  void* module = dlopen(module_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    error_ = why ? why : module_path + ": cannot be loaded";
    return false;
  }
  void* found = dlsym(module, WINDOW_MODULE_ENTRY);
  if (!found) {
    error_ = module_path + ": no " + WINDOW_MODULE_ENTRY + " in it";
    return false;
  }
  window_module_entry_point entry_point;
  static_assert(sizeof entry_point == sizeof found, "a function pointer fits an object pointer");
  std::memcpy(&entry_point, &found, sizeof entry_point);
  const window_module_entry* entry = entry_point();
  if (!entry || entry->interface != WINDOW_MODULE_INTERFACE ||
      std::strcmp(entry->program_version, PROGRAM_VERSION) != 0) {
    error_ = module_path + ": the window module of another build of mapweave";
    return false;
  }
  entry_ = entry;
  return true;
}

}  // namespace pc
