// An editor configuration file, loaded through the configuration's own
// load; then the map it names asked for, as start-up does, and the
// "Editor Configuration" dialog drawn with it.
#include "editors/files/configdialog.h"
#include "fuzz/support.h"
#include "model/files/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::session s("CONFIG.MED", data, size);
  config c;
  int loaded = -1;
  s.step([&] { loaded = c.load(s.path()).code; });
  if (loaded != NO_ERROR) return 0;
  s.step([&] {
    char path[MAX_PATH_LENGTH];
    c.getmwvfile().getpath(path);
  });
  s.step([&] { edit_configuration(c); });
  return 0;
}
