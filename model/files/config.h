// The editor configuration: which map to open at start, kept between runs
// in CONFIG.MED (the 80 bytes of one path) in the current directory. The
// "Editor Configuration" dialog that changes it is in
// editors/files/configdialog.h.
#ifndef FILES_CONFIG_H
#define FILES_CONFIG_H

#include "model/files/fileio.h"

constexpr int CONFIG_FILE_SIZE = MAX_PATH_LENGTH;
constexpr char CONFIG_FILE[] = "CONFIG.MED";
// What the commands say of a CONFIG.MED that load() refuses.
constexpr char CONFIG_REFUSED[] = "is shorter than the 80 bytes of a configuration";
static_assert(CONFIG_FILE_SIZE == 80, "CONFIG_REFUSED tells the size");

class config : public io_file {
 public:
  config();

  // The configuration as it is: its dialog fills it in.
  outcome create() override;
  // Writes the 80 bytes beside the old file and swaps them in only when
  // complete.
  outcome save(const char* path) override;
  // Reads the 80 bytes; a failure has no reason to show (start-up shows
  // the dialog instead). A short file leaves mwvfile as it was.
  outcome load(const char* path) override;
  // The 80 bytes as save() writes them (a merge's result goes to a file
  // of the host through it).
  int writecontents(std::FILE* file) override;

  filepath getmwvfile() const { return mwvfile; }
  void setmwvfile(const filepath& p) { mwvfile = p; }

 protected:
  // A configuration file of the host (readhostfile): exactly 80 bytes.
  int readcontents(std::FILE* file, bool whole, const char*& why) override;

 private:
  filepath mwvfile;
};

#endif
