// The map editor, the program's main screen, with its control panel.
#ifndef MAP_MWVEDIT_H
#define MAP_MWVEDIT_H

#include <string>

#include "editors/files/session.h"
#include "gui/gui.h"
#include "model/map/mwv.h"
#include "model/merge/open_conflicts.h"

class mapweave_map;

// Scoped: every screen has a command enumeration of its own, and their
// value names (nothing, quit, scroll_up...) recur.
enum class mapweave_command {
  nothing = 0,
  cursor_up = 1,
  cursor_down = 2,
  cursor_left = 3,
  cursor_right = 4,
  scroll_up = 5,
  scroll_down = 6,
  scroll_left = 7,
  scroll_right = 8,
  setpos = 9,
  setdata = 10,
  increment_blocksizex = 11,
  increment_blocksizey = 12,
  decrement_blocksizex = 13,
  decrement_blocksizey = 14,
  increment_cursorblock = 15,
  decrement_cursorblock = 16,
  set_cursorblock = 17,
  set_defaultblock = 18,
  load_mapweave = 19,
  save_mapweave = 20,
  new_mapweave = 21,
  control_mapweave = 22,
  edit_image = 23,
  edit_tileweave = 24,
  increment_current_tileweave = 25,
  decrement_current_tileweave = 26,
  show_map = 27,
  show_bmp = 28,
  editor_config = 29,
  show_about = 30,
  quit = 31,
  undo = 32,
  redo = 33,
  show_keys = 34,
  toggle_marks = 35,
  next_conflict = 36,
  keep_ours = 37,
  take_theirs = 38,
  keep_all_ours = 39,
  take_all_theirs = 40,
};

// The map editor follows.
// The strip at the right of the map editor with the buttons of its file,
// tile set and other commands and the number of the current tile set.
class mapweave_control_panel {
 public:
  mapweave_control_panel();
  void show() { cpanel.show(); }
  mapweave_command activate();
  int getx() const { return cpanel.getx(); }
  int gety() const { return cpanel.gety(); }
  int getlengthx() const { return cpanel.getlengthx(); }
  int getlengthy() const { return cpanel.getlengthy(); }
  guipanel& gethost() { return cpanel; }
  numeric_entrybox& gettileweavenumber() { return tileweavenumber; }

 private:
  guipanel cpanel;
  guitext mapweave_text;
  textbutton loadbutton;
  textbutton savebutton;
  textbutton newbutton;
  textbutton controlbutton;
  guitext tileweave_text;
  textbutton edittwvbutton;
  textbutton editimagebutton;
  textbutton dectwvbutton;
  textbutton inctwvbutton;
  numeric_entrybox tileweavenumber;
  guitext misc_text;
  textbutton mapbutton;
  textbutton bmpbutton;
  textbutton configbutton;
  textbutton aboutbutton;
};

// The program's main screen: a 10 x 10-cell window onto the map with a
// cursor of 1 x 1 to 10 x 10 cells, a block buffer to pick blocks up into
// and stamp them down from, and the control panel.
class mapweave_editor {
 public:
  // The editor works in a session: its tables, configuration, history,
  // screen palette and status line.
  explicit mapweave_editor(program_session& session);
  void setmwvdata(mapweave* m);
  void edit();
  void writescreen(int xc, int yc);
  void showcursor();
  void showscreen();
  void refresh();
  mapweave_command parse_keyboard();
  mapweave_command parse_mouse();
  mapweave_command runcommand(mapweave_command c);
  // Where the cursor is: "cell 12, 7 — TERRAIN.TWV block 34", or what the
  // cell lacks; then, while a merge left conflicts, theirs of the cell's
  // and how many are left ("theirs: tile set 0 block 9 — 3 conflicts
  // left").
  std::string where() const;

  int getxpos() const { return xpos; }
  int getypos() const { return ypos; }
  int getxcorner() const { return xcorner; }
  int getycorner() const { return ycorner; }
  int getblocksizex() const { return blocksizex; }
  int getblocksizey() const { return blocksizey; }
  int getcurrent_tileweave() const { return current_tileweave; }
  // The answer the last of the save questions got.
  int getlastchoice() const { return lastchoice; }
  const unsigned char* getblockbuffer() const { return blockbuffer; }
  const unsigned char* gettileweavebuffer() const { return tileweavebuffer; }
  bool getshowmarks() const { return showmarks; }
  mapweave_control_panel& getcontrol_panel() { return control_panel; }

 private:
  bool runcellcommand(mapweave_command c);
  bool runviewcommand(mapweave_command c);
  void wheelscroll(int steps, bool sideways);
  void scrollview(mapweave_command c);
  bool runfilecommand(mapweave_command c);
  mapweave_command confirmquit();
  void editregion();
  bool saveeverything(bool onlychanged);
  void loadmap();
  void stamp(int x, int y);
  void pickup();
  void takepicked(int block);
  void goto_clicked(const mapweave_map& overview);
  void stepblock(int direction);
  void stepcell(int direction);
  void changetileweave(int direction);
  void clamp();
  void keepinrange();
  void lookatdisk();
  void markdiskconflicts(const io_file& document, const std::vector<merge_conflict>& cells);
  bool runconflictcommand(mapweave_command c);
  void tellconflictproblem();
  void tellcannottake(const open_conflicts& open);
  std::string cellwhere() const;
  std::string conflictwhere() const;

  program_session& session;
  mapweave* mwvdata = nullptr;
  int lastchoice = 0;
  int xpos = 0;
  int ypos = 0;
  int xcorner = 0;
  int ycorner = 0;
  int blocksizex = 1;
  int blocksizey = 1;
  unsigned char blockbuffer[MAXCURSORSIZEX * MAXCURSORSIZEY] = {};
  unsigned char tileweavebuffer[MAXCURSORSIZEX * MAXCURSORSIZEY] = {};
  int current_tileweave = 0;
  mapweave_control_panel control_panel;
  int clickxpos = 0;
  int clickypos = 0;
  // T: the attribute marks over the cells.
  bool showmarks = false;
  // The conflicts a merge left in the map and its tile sets.
  map_conflicts conflicts;
};

#endif
