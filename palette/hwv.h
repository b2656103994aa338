// The palette document: a run of consecutive VGA colour registers, its
// first register and count, and one red/green/blue entry per register.
// The registers are the live copy while editing; the document takes them
// back (getpal) when it is saved and puts them up (setpal) when asked.
#ifndef PALETTE_HWV_H
#define PALETTE_HWV_H

#include <cstdint>
#include <memory>

#include "files/fileio.h"

class bmp;

constexpr int PALETTE_REGISTERS = 256;

// One colour register's intensities, each 0 to 63.
struct rgbcolor {
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
};

// The head of a palette file, 8 bytes on the disk.
struct hwvheader {
  char sig[3] = {'P', 'F', 'F'};
  signed char version = 1;
  std::int16_t first_color = 64;
  std::int16_t num_of_colors = 128;
};

class hueweave : public io_file {
 public:
  static constexpr int HEADER_SIZE = 8;
  static constexpr int VERSION = 1;
  static constexpr int DEFAULT_FIRST_COLOR = 64;
  static constexpr int DEFAULT_NUM_OF_COLORS = 128;

  hueweave();

  outcome create() override;
  outcome save(const char* path) override;
  outcome load(const char* path) override;
  bool keepscopy() const override { return true; }
  // What a save would write now: the colours as the registers hold them
  // (the palette itself is left as it is).
  int writecontents(std::FILE* file) override;

  // Back to the colours a new palette has, holding no file.
  void release();
  // Puts the run into the registers, and remembers what the editable
  // registers then held, so that getpal can tell which ones the user
  // changed since.
  void setpal();
  // The palette whose colours the registers show (the last one put up
  // that still holds those contents); null when there is none.
  static hueweave* shownpalette();
  // No palette counts as put up, as in a new process.
  static void forgetshown();
  // Takes the run back from the registers, first widening it to cover
  // every editable register changed since setpal.
  void getpal();
  // Colours start .. start + count - 1 of a picture become the run; else
  // an error code, with why set to what tells the user.
  int takecolors(const bmp& picture, int start, int count, const char*& why);

  const hwvheader& getheader() const { return header; }
  int getfirst_color() const { return header.first_color; }
  int getnum_of_colors() const { return header.num_of_colors; }
  // Entry k of the run, the colour of register first_color + k.
  const rgbcolor* getcolors() const { return col.get(); }

 protected:
  int readcontents(std::FILE* file, bool whole, const char*& why) override;

 private:
  // The registers the palette editor offers: a run set outside them is
  // kept as it is, edits inside them are saved.
  static constexpr int FIRST_EDITABLE = 64;
  static constexpr int EDITABLE = 128;

  // The run getpal would take back from the registers.
  void changedrun(int& first, int& count) const;

  hwvheader header;
  std::unique_ptr<rgbcolor[]> col;
  bool shown = false;
  static hueweave* lastshown;
  static long lastshownidentity;
  unsigned char shownregisters[3 * EDITABLE] = {};
};

// Whether first .. first + count - 1 are all colour registers.
bool palette_run_fits(int first, int count);

#endif
