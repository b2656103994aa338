// The tile set editor, the full screen on which the blocks of one set are
// browsed and changed, and the block count change it makes.
#ifndef TILESET_TWVEDIT_H
#define TILESET_TWVEDIT_H

#include <string>

#include "editors/files/session.h"
#include "gui/gui.h"
#include "model/merge/open_conflicts.h"
#include "model/tileset/twv.h"

// Asks the number of blocks ("Tileweave Settings", editors/tileset/twvcount.h)
// and resizes the set to it (1..255).
void adjust_num_of_blocks(tileweave* twvdata);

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
  undo = 23,
  redo = 24,
  pick_block = 25,
  show_keys = 26,
  next_conflict = 27,
  keep_ours = 28,
  take_theirs = 29,
  keep_all_ours = 30,
  take_all_theirs = 31,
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
  // Its changes are steps of the session's history.
  explicit tileweave_editor(program_session& session);
  void set_tileweave(tileweave* b) { twvdata = b; }
  // Opened from the map editor, P takes the block under the cursor for
  // its block buffer and leaves; getpicked() says which (-1: none).
  void setpicking(bool on) { picking = on; }
  int getpicked() const { return picked; }
  // The conflicts a merge left in the set (null: none to show).
  void setconflicts(open_conflicts* c) { conflicts = c; }
  void edit();
  void showscreen();
  void display_blocks();
  void showcursor();
  tileweave_command parse_keyboard();
  tileweave_command parse_mouse();
  tileweave_command runcommand(tileweave_command c);
  void clear_twvblock(int num);
  // The block under the cursor: "TERRAIN.TWV block 34 of 75"; then,
  // while a merge left conflicts, the block's and how many are left
  // ("2 conflicts in the block — 5 conflicts left").
  std::string where() const;

  int getxpos() const { return xpos; }
  int getypos() const { return ypos; }
  int geteditnum() const { return editnum; }
  int getfirstblock() const { return firstblock; }
  const tileweaveblock& getblockbuffer() const { return blockbuffer; }
  tileweave_control_panel& getcontrol_panel() { return control_panel; }

 private:
  program_session& session;
  edit_history& history;
  // The block under the cursor; null when the set has no blocks.
  tileweaveblock* currentblock();
  bool runcursorcommand(tileweave_command c);
  bool runblockcommand(tileweave_command c);
  bool runconflictcommand(tileweave_command c);
  void tellcannottake();
  std::string conflictwhere() const;
  void runsetcommand(tileweave_command c);
  void changeblock(tileweave_command c, tileweaveblock* current);
  void cursorright();
  void cursorleft();
  void writebuffer();
  void mirror();
  void flip();
  void newset();
  void editimage();
  void changeblockcount();
  void redraw();
  void lookatdisk();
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
  bool picking = false;
  int picked = -1;
  open_conflicts* conflicts = nullptr;
  tileweave_control_panel control_panel;
};

// Runs the tile set editor on b until the user leaves it with Esc; the
// caller redraws its own screen afterwards. With pickable, P leaves it
// too, with the block under the cursor: its number, or -1 after Esc.
// The editor shows and resolves the set's conflicts, if given.
int edittileweave(program_session& session, tileweave* b, bool pickable = false,
                  open_conflicts* conflicts = nullptr);

#endif
