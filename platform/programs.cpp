/*
 * Runs a program, looked up through PATH, as a child process and collects its standard output
 * through a pipe until end of file, then waits for its exit status. Newlines at the end of the
 * output are dropped.
 */
#include "platform/programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace pc {

namespace {

// The arguments as a program's argument vector, ended by a null.
std::vector<char*> argument_vector(std::vector<std::string>& arguments) {
  std::vector<char*> vector;
  // These point into the strings themselves, so the caller must keep them alive and unchanged
  // until the spawn.
  for (std::string& a : arguments) vector.push_back(&a[0]);
  vector.push_back(nullptr);
  return vector;
}

int waited_status(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // A child ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_all(int from) {
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got > 0)
      out.append(buffer, static_cast<std::size_t>(got));
    else if (got == 0 || errno != EINTR)
      break;
  }
  return out;
}

}  // namespace

program_run run_program(const std::vector<std::string>& arguments, bool quiet) {
  program_run run;
  if (arguments.empty()) return run;
  std::vector<std::string> words = arguments;
  std::vector<char*> argv = argument_vector(words);
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a write end, read_all would never see end of file.
  close(ends[1]);
  if (spawned == 0) {
    // Read before waiting: a child blocked on a full pipe would never exit.
    run.out = read_all(ends[0]);
    run.status = waited_status(pid);
  }
  close(ends[0]);
  while (!run.out.empty() && run.out.back() == '\n') run.out.pop_back();
  return run;
}

}  // namespace pc
