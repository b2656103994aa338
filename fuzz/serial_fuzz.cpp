// A serial table file, loaded through the table's own load; then every
// entry's path and file name asked for, as a map's load does, and the
// table's dialog drawn with the entries' names.
#include "editors/files/serialedit.h"
#include "fuzz/support.h"
#include "model/files/serial.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::session s("INPUT.TBL", data, size);
  serial_table table;
  int loaded = -1;
  s.step([&] { loaded = table.load(s.path()).code; });
  if (loaded != NO_ERROR) return 0;
  s.step([&] {
    char path[MAX_PATH_LENGTH];
    char name[MAX_MASK_LENGTH];
    for (int n = -1; n <= MAX_SERIAL_ENTRIES; ++n) {
      table.getpath(n, path);
      table.getfilename(n, name);
    }
  });
  s.step([&] { edit_serial_table(table); });
  return 0;
}
