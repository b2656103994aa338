// What the fuzz targets share: a world folder mounted as drive C: for the
// whole run, the editor's own font, and one input at a time on a scripted
// machine whose script answers error boxes and then ends.
#ifndef FUZZ_SUPPORT_H
#define FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "editors/files/session.h"
#include "platform/scripted.h"

namespace fuzzing {

// One input: a fresh scripted machine in use, a session of its own (its
// toolkit holding the editor's font), the screen in graphics mode with the mouse
// driver reset, and the bytes written to `name` in the world folder.
class session {
 public:
  session(const char* name, const std::uint8_t* data, std::size_t size);
  ~session();
  session(const session&) = delete;
  session& operator=(const session&) = delete;

  // The DOS name the bytes were written under.
  const char* path() const { return name_.c_str(); }
  pc::scripted_machine& machine() { return machine_; }
  // The tables, configuration, history, screen palette, toolkit and
  // status line of this run alone.
  program_session& model() { return model_; }

  // Runs one step of what a user does. An error box or a dialog waits for
  // the script, which clicks where an error box's OK is a few times and
  // then ends: the machine's script_ended (or an exit the program asked
  // for) ends only this step.
  void step(const std::function<void()>& what);

 private:
  std::string name_;
  pc::scripted_machine machine_;
  program_session model_;
};

}  // namespace fuzzing

#endif
