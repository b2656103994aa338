// Other programs of the host, run to their end (git, for the commands
// that set up a world's repository).
#ifndef PLATFORM_PROGRAMS_H
#define PLATFORM_PROGRAMS_H

#include <string>
#include <vector>

namespace pc {

// What a program wrote on its standard output, its last newlines taken
// off, and its exit status: -1 when it could not be started or did not
// exit of itself.
struct program_run {
  int status = -1;
  std::string out;
};

// Runs arguments[0], found on PATH, with the arguments; its errors reach
// ours unless quiet.
program_run run_program(const std::vector<std::string>& arguments, bool quiet);

}  // namespace pc

#endif
