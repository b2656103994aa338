// The editor configuration: which map to open at start, kept between runs
// in CONFIG.MED (the 80 bytes of one path) in the current directory, and
// the "Editor Configuration" dialog that changes it.
#ifndef FILES_CONFIG_H
#define FILES_CONFIG_H

#include "files/fileio.h"

constexpr int CONFIG_FILE_SIZE = MAX_PATH_LENGTH;
constexpr char CONFIG_FILE[] = "CONFIG.MED";
// What the commands say of a CONFIG.MED that load() refuses.
constexpr char CONFIG_REFUSED[] = "is shorter than the 80 bytes of a configuration";
static_assert(CONFIG_FILE_SIZE == 80, "CONFIG_REFUSED tells the size");

class config : public io_file {
 public:
  config();

  // Runs the dialog, then saves under the document's own name.
  int create() override;
  // Writes the 80 bytes beside the old file and swaps them in only when
  // complete; reports its failures in the error box.
  int save(const char* path) override;
  // Reads the 80 bytes; says nothing on failure (start-up shows the
  // dialog instead). A short file leaves mwvfile as it was.
  int load(const char* path) override;

  filepath getmwvfile() const { return mwvfile; }
  // The map file picked in the file browser: 0 when mwvfile was set, -1
  // when the browser was cancelled or gave no name.
  int browse_filename();
  // The "Editor Configuration" dialog: OK, or CANCEL with mwvfile as it
  // was on entry. Changes only the object in memory.
  int edit();

 private:
  struct dialog;
  // What the click just handled changed: OK or CANCEL when the dialog
  // ends, 0 while it goes on.
  int handleclick(dialog& d);

  filepath mwvfile;
};

// The one configuration of the program.
extern config fileconfig;

#endif
