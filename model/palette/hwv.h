// The palette document: a colour for each of the 256 VGA colour registers,
// and the run of them its file holds (first register and count). The
// palette editor changes the document's colours, and the document shows
// them in the registers; saving, recovery copies and undo work on the
// document alone.
#ifndef PALETTE_HWV_H
#define PALETTE_HWV_H

#include <cstdint>
#include <memory>

#include "model/files/fileio.h"
#include "model/files/rgbcolor.h"

class bmp;
class palette_screen;

constexpr int PALETTE_REGISTERS = 256;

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
  // The screen showing it shows no palette afterwards.
  ~hueweave() override;

  outcome create() override;
  outcome save(const char* path) override;
  outcome load(const char* path) override;
  bool keepscopy() const override { return true; }
  // What a save would write now (the palette's run is left as it is).
  int writecontents(std::FILE* file) override;

  // Back to the colours a new palette has, holding no file.
  void release();
  // Whoever shows a palette hears of each colour it takes while it is
  // shown (an edit, an undo), so the screen follows the document.
  class display {
   public:
    virtual ~display() = default;
    virtual void showcolor(int reg, rgbcolor color) = 0;
  };
  // The palette is shown on a screen: shown holds the 3 x 256 components
  // the registers show now, its run put up, and the others become the
  // palette's colours there. It remembers its editable colours as shown,
  // so that a save can tell which ones the user changed since; to tells of
  // later changes while the screen shows it.
  void takeshown(const unsigned char* shown, palette_screen& screen, display* to);
  // Colours start .. start + count - 1 of a picture become the run; else
  // an error code, with why set to what tells the user.
  int takecolors(const bmp& picture, int start, int count, const char*& why);
  // All 256 colours become colors, as given, and first .. first + count - 1
  // the run (a merge's result); GENERIC_ERROR for a run outside the
  // registers, MEMORY_ERROR without room, the palette as it was then.
  int takeregisters(const rgbcolor* colors, int first, int count);

  // The colour the palette gives register reg (0 to 255).
  rgbcolor getcolor(int reg) const;
  // A register keeps six bits of each component, and so does the palette;
  // the palette on the screen shows the new colour at once.
  void setcolor(int reg, rgbcolor color);

  const hwvheader& getheader() const { return header; }
  int getfirst_color() const { return header.first_color; }
  int getnum_of_colors() const { return header.num_of_colors; }
  // Entry k of the run, the colour of register first_color + k.
  const rgbcolor* getcolors() const { return col ? col.get() + header.first_color : nullptr; }

 protected:
  int readcontents(std::FILE* file, bool whole, const char*& why) override;

 private:
  // The registers the palette editor offers: a run set outside them is
  // kept as it is, edits inside them are saved.
  static constexpr int FIRST_EDITABLE = 64;
  static constexpr int EDITABLE = 128;

  // The run a save writes: the file's, widened to every editable colour
  // changed since it was shown.
  void changedrun(int& first, int& count) const;
  bool onscreen() const;

  hwvheader header;
  // All 256 colours, register by register; null without memory for them.
  std::unique_ptr<rgbcolor[]> col;
  bool shown = false;
  friend class palette_screen;
  palette_screen* screen = nullptr;  // the last it was shown on
  rgbcolor showncolors[EDITABLE] = {};
};

// Whether first .. first + count - 1 are all colour registers.
bool palette_run_fits(int first, int count);

// Which palette a screen shows: the last one put up there, as long as it
// holds the contents it had then, and whoever shows its colours.
class palette_screen {
 public:
  palette_screen() = default;
  // The palette it showed is shown nowhere afterwards.
  ~palette_screen();
  palette_screen(const palette_screen&) = delete;
  palette_screen& operator=(const palette_screen&) = delete;

  // Null when no palette is shown.
  hueweave* shown() const;
  hueweave::display* display() const { return to; }
  void take(hueweave& palette, hueweave::display* display);
  void forget();

 private:
  friend class hueweave;
  // The palette is going: the screen shows none.
  void letgo(const hueweave& going);

  // The palette taken, alive as long as it is not null: a palette going
  // lets go of its screen, and a screen going of its palette.
  hueweave* palette = nullptr;
  long identity = 0;
  hueweave::display* to = nullptr;
};

#endif
