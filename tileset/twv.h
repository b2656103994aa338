// Tile sets: numbered 24 x 20 blocks with the game attributes of the
// cells that show them, kept in "TFF" files; the block count dialog;
// drawing a block on the screen; and the tile set editor, the full screen
// on which the blocks of one set are browsed and changed.
#ifndef TILESET_TWV_H
#define TILESET_TWV_H

#include <cstdint>
#include <memory>

#include "files/fileio.h"
#include "gui/gui.h"

constexpr int TWVBLOCKWIDTH = 24;
constexpr int TWVBLOCKHEIGHT = 20;
constexpr int TWVBITMAPSIZE = TWVBLOCKWIDTH * TWVBLOCKHEIGHT;
constexpr int TWVBLOCKSIZE = 495;  // a block as the file holds it
constexpr int TWVHEADERSIZE = 5;
constexpr int TWVMAXBLOCKS = 256;
constexpr int DEFAULTTWVBLOCKS = 32;
constexpr int TWVCOLUMNS = 10;
constexpr int TWVROWS = 10;

constexpr int IMPASSABLE_BIT = 1;
constexpr int LOCALJUMP_BIT = 2;
constexpr int FARJUMP_BIT = 4;
constexpr int MONSTER_BIT = 8;
constexpr int SPECIALEVENT_BIT = 32;

struct twvheader {
  unsigned char sig[3] = {'T', 'F', 'F'};
  unsigned char version = 1;
  unsigned char numofblocks = DEFAULTTWVBLOCKS;
};

struct tileweaveblock {
  std::uint8_t infobyte = 0;
  std::uint8_t jumpx = 0;
  std::uint8_t jumpy = 0;
  std::uint16_t farjmpnum = 0;
  std::uint16_t monsterdomain = 0;
  std::uint16_t eventnum = 0;
  std::uint8_t reserved[6] = {};
  std::uint8_t bitmap[TWVBITMAPSIZE] = {};
};

class tileweave : public io_file {
 public:
  tileweave();

  int create() override;
  int save(const char* path) override;
  int load(const char* path) override;

  int getnumofblocks() const { return header.numofblocks; }
  // A copy of block i; a cleared block for a number the set does not have.
  tileweaveblock getblock(int i) const;
  // The blocks themselves (numofblocks of them), for the editors; null when
  // the set has no block storage.
  tileweaveblock* getblocks() { return block.get(); }
  const tileweaveblock* getblocks() const { return block.get(); }
  bool hasblock(int i) const { return block && i >= 0 && i < header.numofblocks; }
  const twvheader& getheader() const { return header; }

  // Makes the set count blocks (1..255), keeping those that remain and
  // clearing new ones; count and storage stay in agreement when it fails
  // (MEMORY_ERROR).
  int resizeblocks(int count);
  // Gives the blocks back and forgets the file: the set holds nothing.
  void release();
  // Trades blocks and file with another set, so a set can change places
  // in a map's list without being read again.
  void swapwith(tileweave& other);
  int importbmp(int blocknum);

 private:
  // Block storage of count blocks, every field zero; null when there is
  // no memory for it.
  static std::unique_ptr<tileweaveblock[]> newblocks(int count);

  twvheader header;
  std::unique_ptr<tileweaveblock[]> block;
};

// Copies block blocknum of twv to the screen cell (posx, posy), 24 x 20
// pixels a cell. A block the set does not have is drawn as the missing
// block pattern.
void write_tileweaveblock(const tileweave* twv, int blocknum, int posx, int posy);
// The pattern drawn for a cell that refers to no block: it must not pass
// for a picture.
void write_missingblock(int posx, int posy);
// That pattern as a 24 x 20 picture, for screens that draw cells their
// own way (enlarged, or between grid lines).
const unsigned char* missingblockpicture();
// Clears a screen cell that shows nothing, so that it keeps no old picture.
void write_emptyblock(int posx, int posy);
// The "Tileweave Settings" dialog: sets the number of blocks (1..255).
void adjust_num_of_blocks(tileweave* twvdata);
// The same dialog, asking only: the count the user closed it with
// (1..255), or 0 when the box could not be shown. Nothing is resized.
int ask_num_of_blocks(int current);

// Scoped, as every screen's command enumeration is.
enum class tileweave_command {
  nothing = 0,
  cursor_up = 1,
  cursor_down = 2,
  cursor_left = 3,
  cursor_right = 4,
  setpos = 5,
  store_block = 6,
  write_block = 7,
  import_bitmap = 8,
  save_tileweave = 9,
  load_tileweave = 10,
  new_tileweave = 11,
  control_tileweave = 12,
  clear_block = 13,
  edit_image = 14,
  edit_block_attributes = 15,
  mirror_block = 16,
  flip_block = 17,
  show_map = 18,
  show_bmp = 19,
  editor_config = 20,
  show_about = 21,
  quit = 22,
};

// The strip at the right of the tile set editor with the buttons of its
// file, block and other commands.
class tileweave_control_panel {
 public:
  tileweave_control_panel();
  void show() { cpanel.show(); }
  // The command of the button under the pointer; nothing off the buttons.
  tileweave_command activate();
  guipanel& gethost() { return cpanel; }

 private:
  guipanel cpanel;
  guitext tileweave_text{&cpanel};
  textbutton loadbutton{&cpanel};
  textbutton savebutton{&cpanel};
  textbutton newbutton{&cpanel};
  textbutton controlbutton{&cpanel};
  guitext block_text{&cpanel};
  textbutton attribbutton{&cpanel};
  textbutton editimagebutton{&cpanel};
  textbutton importbitmapbutton{&cpanel};
  textbutton clearbutton{&cpanel};
  textbutton mirrorbutton{&cpanel};
  textbutton flipbutton{&cpanel};
  guitext misc_text{&cpanel};
  textbutton bmpbutton{&cpanel};
  textbutton aboutbutton{&cpanel};
};

// The blocks of one set, ten to a row and ten rows at a time, with a
// cursor on one block, a one-block copy buffer and the control panel.
// A set of more than 100 blocks scrolls by whole rows so that the
// cursor's row is always shown.
class tileweave_editor {
 public:
  tileweave_editor();
  void set_tileweave(tileweave* b) { twvdata = b; }
  void edit();
  void showscreen();
  void display_blocks();
  void showcursor();
  tileweave_command parse_keyboard();
  tileweave_command parse_mouse();
  tileweave_command runcommand(tileweave_command c);
  void clear_twvblock(int num);

  int getxpos() const { return xpos; }
  int getypos() const { return ypos; }
  int geteditnum() const { return editnum; }
  int getfirstblock() const { return firstblock; }
  const tileweaveblock& getblockbuffer() const { return blockbuffer; }
  tileweave_control_panel& getcontrol_panel() { return control_panel; }

 private:
  // The block under the cursor; null when the set has no blocks.
  tileweaveblock* currentblock();
  bool runcursorcommand(tileweave_command c);
  bool runblockcommand(tileweave_command c);
  void runsetcommand(tileweave_command c);
  void cursorright();
  void cursorleft();
  void writebuffer();
  void mirror();
  void flip();
  void newset();
  void editimage();
  void changeblockcount();
  void redraw();
  void keepcursoronblock();
  void keepcursorshown();

  tileweave* twvdata = nullptr;
  int xpos = 0;
  int ypos = 0;
  int clickx = 0;
  int clicky = 0;
  int editnum = 0;
  int firstblock = 0;
  tileweaveblock blockbuffer;
  // Until Enter has stored a block, Space has nothing to put down.
  bool bufferfilled = false;
  tileweave_control_panel control_panel;
};

// Runs the tile set editor on b until the user leaves it with Esc; the
// caller redraws its own screen afterwards.
void edittileweave(tileweave* b);

#endif
