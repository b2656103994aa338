// The files installed with the program. An install puts the program in
// <prefix>/bin, its data in <prefix>/share/mapweave and its window in
// <prefix>/lib/mapweave/modules; the program finds them from where it is,
// so an install under any prefix works.
#ifndef PLATFORM_INSTALLED_H
#define PLATFORM_INSTALLED_H

#include <string>

namespace pc {

// The host path of the running program (empty when the host does not say).
std::string running_program();

// The data folder of a program at host path `program`:
// <its folder>/../share/mapweave (empty for an empty path).
std::string data_folder_of(const std::string& program);
// Where a program run from its build folder finds the same files:
// <its folder>/share/mapweave (empty for an empty path).
std::string build_data_folder_of(const std::string& program);
// The installed data folder of the program at that path, else its build
// folder's, whichever is there (the installed one when neither is).
std::string existing_data_folder_of(const std::string& program);

// The window module of the program at that path: the installed
// <its folder>/../lib/mapweave/modules/window.so, else the one its build
// folder makes (<its folder>/lib/mapweave/modules/window.so), whichever is
// there; when neither is, the one the program's folder says it should
// have (a folder named bin is an install's; any other, a build folder's),
// so that a message names the file that is missing. Empty for an empty
// path.
std::string window_module_of(const std::string& program);

// Whether the machine's installed data folder has a file `name`.
bool has_installed_file(const char* name);

// When the world folder has no file `name` (a DOS name, found whatever its
// case) and the machine's installed data folder has one, copies it into
// the world folder under that name, written whole before it appears.
// True when it copied; false when the world already had the file, there
// is no installed one, or the copy failed (leaving nothing behind).
bool copy_installed_file(const char* name);

}  // namespace pc

#endif
