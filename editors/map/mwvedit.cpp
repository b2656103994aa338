#include "editors/map/mwvedit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "editors/files/bmpview.h"
#include "editors/files/configdialog.h"
#include "editors/files/diskmerge.h"
#include "editors/files/docflow.h"
#include "editors/files/session.h"
#include "editors/map/mapflow.h"
#include "editors/map/mapkeys.h"
#include "editors/map/mwvcntrl.h"
#include "editors/map/mwvmap.h"
#include "editors/pixel/paletteshow.h"
#include "editors/pixel/zoomedit.h"
#include "editors/tileset/blockdraw.h"
#include "editors/tileset/twvedit.h"
#include "gui/guifunc.h"
#include "gui/marks.h"
#include "gui/status.h"
#include "gui/toolkit.h"
#include "model/files/bmp.h"
#include "model/files/config.h"
#include "model/files/serial.h"
#include "model/map/mwvparts.h"
#include "model/map/mwvundo.h"
#include "model/tileset/blockfields.h"
#include "platform/pc.h"
#include "screen/mouse.h"
#include "screen/vga.h"

using cmd = mapweave_command;

namespace {

constexpr int PANEL_X = 240;
constexpr int PANEL_WIDTH = 80;
constexpr int MAP_AREA_WIDTH = MWVSCREENWIDTH * TWVBLOCKWIDTH;
constexpr int MAP_CURSOR_COLOR = 15;
constexpr unsigned SCROLL_PAUSE_MS = 50;

struct panel_button {
  textbutton* button;
  const char* label;
  int x;
  int y;
  int width;
  int height;
};

void placetext(guitext& t, guihost& host, const char* text, int x, int y) {
  t.setparent(&host);
  place(t, text, x, y);
}

void placebutton(const panel_button& b, guihost& host) {
  b.button->setparent(&host);
  place(*b.button, b.label, b.x, b.y, b.width, b.height);
}

// Which mark shows which of a block's flags.
const struct {
  block_field_id flag;
  attribute_mark mark;
} FLAG_MARKS[] = {{BLOCK_IMPASSABLE, impassable_mark},
                  {BLOCK_LOCALJUMP, localjump_mark},
                  {BLOCK_FARJUMP, farjump_mark},
                  {BLOCK_MONSTER, monster_mark},
                  {BLOCK_EVENT, event_mark}};

// The marks of a block's flags over screen cell (column, row); only the
// screen has them.
void drawmarks(const tileweave* set, int block, int column, int row) {
  if (!set || !set->hasblock(block)) return;
  const tileweaveblock& attributes = set->getblocks()[block];
  for (const auto& f : FLAG_MARKS) {
    if (!block_field_value(attributes, block_field_of(f.flag))) continue;
    int x, y;
    markplace(f.mark, TWVBLOCKWIDTH, TWVBLOCKHEIGHT, x, y);
    drawmark(f.mark, column * TWVBLOCKWIDTH + x, row * TWVBLOCKHEIGHT + y);
  }
}

// How the history names an action on a cell.
std::string at(const char* action, int x, int y) {
  return std::string(action) + " at " + std::to_string(x) + ", " + std::to_string(y);
}

// The pointer resting on an edge of the screen scrolls that way; at a
// corner the later test wins. A pointer that left the window reads as the
// edge it crossed but rests on none: the view stays, and the loop waits
// for input instead of scrolling.
mapweave_command edgescroll() {
  if (mousestatus().outside) return cmd::nothing;
  mapweave_command command = cmd::nothing;
  if (mousestatus().x == 0) command = cmd::scroll_left;
  if (mousestatus().y == 0) command = cmd::scroll_up;
  if (mousestatus().x == SCREENWIDTH - 1) command = cmd::scroll_right;
  if (mousestatus().y == SCREENHEIGHT - 1) command = cmd::scroll_down;
  return command;
}

}  // namespace

// The widgets go into the panel in a fixed order: their slots are the
// commands' rows of the table in activate().
mapweave_control_panel::mapweave_control_panel() {
  cpanel.setlengthx(PANEL_WIDTH);
  cpanel.setlengthy(SCREENHEIGHT);
  cpanel.setx(PANEL_X);
  cpanel.sety(0);
  placetext(mapweave_text, cpanel, "Mapweave", 6, 3);
  placebutton({&loadbutton, "Load", 6, 18, 32, 20}, cpanel);
  placebutton({&savebutton, "Save", 42, 18, 32, 20}, cpanel);
  placebutton({&newbutton, "New", 6, 43, 32, 20}, cpanel);
  placebutton({&controlbutton, "Ctrl", 42, 43, 32, 20}, cpanel);
  placetext(tileweave_text, cpanel, "Tileweave", 6, 73);
  placebutton({&edittwvbutton, "Edit", 6, 88, 32, 20}, cpanel);
  placebutton({&editimagebutton, "Img", 42, 88, 32, 20}, cpanel);
  placebutton({&dectwvbutton, "-", 6, 113, 15, 15}, cpanel);
  placebutton({&inctwvbutton, "+", 59, 113, 15, 15}, cpanel);
  tileweavenumber.setparent(&cpanel);
  tileweavenumber.setpromptstring("");
  tileweavenumber.setpromptfont(&textfont());
  tileweavenumber.setinputfont(&textfont());
  tileweavenumber.setnumber(1);
  tileweavenumber.seteditable(FALSE);
  tileweavenumber.setx(23);
  tileweavenumber.sety(113);
  tileweavenumber.setlengthx(30);
  placetext(misc_text, cpanel, "Misc", 6, 138);
  placebutton({&mapbutton, "Map", 6, 153, 32, 20}, cpanel);
  placebutton({&bmpbutton, "Bmp", 6, 178, 32, 20}, cpanel);
  placebutton({&configbutton, "Conf", 42, 153, 32, 20}, cpanel);
  placebutton({&aboutbutton, "Abt", 42, 178, 32, 20}, cpanel);
}

mapweave_command mapweave_control_panel::activate() {
  // The table is laid out as the panel's slots are.
  // clang-format off
  static const mapweave_command by_slot[] = {
      cmd::nothing,          cmd::load_mapweave, cmd::save_mapweave,  cmd::new_mapweave,
      cmd::control_mapweave, cmd::nothing,       cmd::edit_tileweave, cmd::edit_image,
      cmd::decrement_current_tileweave, cmd::increment_current_tileweave, cmd::nothing, cmd::nothing,
      cmd::show_map,         cmd::show_bmp,      cmd::editor_config,  cmd::show_about};
  // clang-format on
  return panelcommand(cpanel, by_slot, cmd::nothing);
}

mapweave_editor::mapweave_editor(program_session& of) : session(of) {}

void mapweave_editor::setmwvdata(mapweave* m) {
  mwvdata = m;
  conflicts.follow(session.documents, *m);
}

void mapweave_editor::writescreen(int xc, int yc) {
  const int width = mwvdata->getwidth();
  const int height = mwvdata->getheight();
  for (int row = 0; row < MWVSCREENHEIGHT; ++row)
    for (int column = 0; column < MWVSCREENWIDTH; ++column) {
      const int x = xc + column;
      const int y = yc + row;
      if (x < 0 || y < 0 || x >= width || y >= height) {
        // Only a map smaller than the window leaves window cells without a
        // map cell; they are cleared rather than left showing what was there.
        write_emptyblock(column, row);
        continue;
      }
      const int i = y * width + x;
      write_tileweaveblock(mwvdata->tileweave_of(i), mwvdata->getblock_data(i), column, row);
      if (conflicts.ofmap().atcell(x, y) >= 0)
        drawconflictframe(column * TWVBLOCKWIDTH, row * TWVBLOCKHEIGHT, TWVBLOCKWIDTH, TWVBLOCKHEIGHT);
      if (showmarks) drawmarks(mwvdata->tileweave_of(i), mwvdata->getblock_data(i), column, row);
    }
}

void mapweave_editor::showcursor() {
  drawbox((xpos - xcorner) * TWVBLOCKWIDTH, (ypos - ycorner) * TWVBLOCKHEIGHT, blocksizex * TWVBLOCKWIDTH,
          blocksizey * TWVBLOCKHEIGHT, MAP_CURSOR_COLOR, 0);
}

void mapweave_editor::showscreen() {
  writescreen(xcorner, ycorner);
  control_panel.show();
  showcursor();
  setmousepos(SCREENWIDTH / 2, SCREENHEIGHT / 2);
  session.status.set(where());
}

void mapweave_editor::refresh() {
  writescreen(xcorner, ycorner);
  showcursor();
  session.status.set(where());
}

std::string mapweave_editor::where() const { return cellwhere() + conflictwhere(); }

std::string mapweave_editor::cellwhere() const {
  std::string text = "cell " + std::to_string(xpos) + ", " + std::to_string(ypos) + STATUS_DASH;
  if (xpos >= mwvdata->getwidth() || ypos >= mwvdata->getheight()) return text + "no cell";
  const int cell = ypos * mwvdata->getwidth() + xpos;
  const int block = mwvdata->getblock_data()[cell];
  const tileweave* set = mwvdata->tileweave_of(cell);
  if (!set) return text + "missing: no tile set " + std::to_string(mwvdata->gettileweave_data()[cell] + 1);
  const std::string name = set->shownname("(new tile set)");
  if (!set->hasblock(block)) return text + "missing: " + name + " has no block " + std::to_string(block);
  return text + name + " block " + std::to_string(block);
}

std::string mapweave_editor::conflictwhere() const {
  const open_conflicts& open = conflicts.ofmap();
  const int here = open.remaining();
  const int sets = conflicts.intilesets();
  if (here + sets == 0) return "";
  std::string text;
  const int at = open.atcell(xpos, ypos);
  int x, y;
  const int unplaced = open.nextcell(xpos, ypos, x, y) ? -1 : open.firstunplaced();
  if (at >= 0) text += STATUS_DASH + ("theirs: " + open.conflict(at).theirs);
  if (unplaced >= 0)
    text += STATUS_DASH + open.conflict(unplaced).unit + ", theirs: " + open.conflict(unplaced).theirs;
  if (here == 0)
    return text + STATUS_DASH + counted(sets, "conflict left", "conflicts left") + " in tile sets";
  text += STATUS_DASH + counted(here, "conflict left", "conflicts left");
  if (sets > 0) text += ", " + std::to_string(sets) + " in tile sets";
  return text;
}

// The cells where a change on disk met the user's are framed while the
// save asks about them.
void mapweave_editor::markdiskconflicts(const io_file& document, const std::vector<merge_conflict>& cells) {
  if (&document != mwvdata) return;
  hidemouse();
  writescreen(xcorner, ycorner);
  for (const merge_conflict& c : cells) {
    const int column = c.x - xcorner;
    const int row = c.y - ycorner;
    if (!c.field.empty() || c.y < 0 || column < 0 || row < 0 || column >= MWVSCREENWIDTH || row >= MWVSCREENHEIGHT)
      continue;
    drawconflictframe(column * TWVBLOCKWIDTH, row * TWVBLOCKHEIGHT, TWVBLOCKWIDTH, TWVBLOCKHEIGHT);
  }
  showcursor();
  showmouse();
}

namespace {

// The editor marks the conflicts of a save's merge for as long as it runs,
// however it ends.
struct disk_conflicts_marked {
  explicit disk_conflicts_marked(disk_conflict_marker marker) { mark_disk_conflicts_with(std::move(marker)); }
  ~disk_conflicts_marked() { mark_disk_conflicts_with(nullptr); }
  disk_conflicts_marked(const disk_conflicts_marked&) = delete;
  disk_conflicts_marked& operator=(const disk_conflicts_marked&) = delete;
};

}  // namespace

void mapweave_editor::edit() {
  const disk_conflicts_marked marked(
      [this](const io_file& document, const std::vector<merge_conflict>& cells) { markdiskconflicts(document, cells); });
  keepinrange();
  clamp();
  showpalette(session.palette_shown, mwvdata->palette);
  showscreen();
  about();
  tellconflictproblem();
  showmouse();
  mapweave_command command = cmd::nothing;
  while (command != cmd::quit) {
    getmousestatus();
    if (offer_changes_on_focus(session.documents)) lookatdisk();
    const int wheel = mousestatus().wheel;
    // Shift as it was held while the wheel turned, before a key is read.
    const bool sideways = wheel != 0 && shiftheld();
    const bool key = pc::kbhit();
    const bool button = mousestatus().button1 || mousestatus().button2;
    const bool edge = edgescroll() != cmd::nothing;
    if (!key && !button && !edge && !wheel) continue;
    hidemouse();
    wheelscroll(wheel, sideways);
    command = cmd::nothing;
    if (key) command = parse_keyboard();
    if (button || edge) command = parse_mouse();
    command = runcommand(command);
    refresh();
    waitforrelease();
    showmouse();
  }
}

// Back from another program: a document loaded anew may be of another size.
void mapweave_editor::lookatdisk() {
  keepinrange();
  clamp();
  showscreen();
  showmouse();
}

mapweave_command mapweave_editor::parse_keyboard() {
  return mapeditor_keys().commandof(readkey(), cmd::nothing);
}

mapweave_command mapweave_editor::parse_mouse() {
  const int x = mousestatus().x;
  const int y = mousestatus().y;
  mapweave_command command = cmd::nothing;
  if (mousestatus().button1) {
    if (mouse_is_in(control_panel.gethost())) {
      command = control_panel.activate();
    } else {
      clickxpos = xcorner + x / TWVBLOCKWIDTH;
      clickypos = ycorner + y / TWVBLOCKHEIGHT;
      command = cmd::setpos;
    }
  }
  if (mousestatus().button2 && 0 < x && x < MAP_AREA_WIDTH && 0 < y && y < SCREENHEIGHT) {
    clickxpos = xcorner + x / TWVBLOCKWIDTH;
    clickypos = ycorner + y / TWVBLOCKHEIGHT;
    command = cmd::setdata;
  }
  const mapweave_command edge = edgescroll();
  return edge != cmd::nothing ? edge : command;
}

// One step of the view for each step of the wheel: down towards the user,
// up away; with Shift right and left. The wheel paces itself, so the pause
// that paces a held key or the pointer on an edge is left out.
void mapweave_editor::wheelscroll(int steps, bool sideways) {
  const mapweave_command forward = sideways ? cmd::scroll_right : cmd::scroll_down;
  const mapweave_command back = sideways ? cmd::scroll_left : cmd::scroll_up;
  for (int i = 0; i < steps; ++i) scrollview(forward);
  for (int i = 0; i > steps; --i) scrollview(back);
}

// Puts the block buffer's cells within the cursor size at map cell (x, y)
// and on to the right and down, as far as the map reaches.
void mapweave_editor::stamp(int x, int y) {
  const int width = mwvdata->getwidth();
  const int height = mwvdata->getheight();
  cells_change change(*mwvdata, x, y, blocksizex, blocksizey);
  for (int row = 0; row < blocksizey; ++row)
    for (int column = 0; column < blocksizex; ++column) {
      if (x + column < 0 || y + row < 0 || x + column >= width || y + row >= height) continue;
      const int cell = (y + row) * width + x + column;
      mwvdata->getblock_data()[cell] = blockbuffer[row * MAXCURSORSIZEX + column];
      mwvdata->gettileweave_data()[cell] = tileweavebuffer[row * MAXCURSORSIZEX + column];
    }
  change.commit(session.history, at("stamp", x, y).c_str());
}

// A cell clicked in the overview takes the cursor, with the view around it
// (clamp keeps the view on the map).
void mapweave_editor::goto_clicked(const mapweave_map& overview) {
  int x, y;
  if (!overview.getclicked(x, y)) return;
  xpos = x;
  ypos = y;
  xcorner = x - MWVSCREENWIDTH / 2;
  ycorner = y - MWVSCREENHEIGHT / 2;
}

// A block picked in the tile set editor becomes a 1 x 1 buffer of it.
void mapweave_editor::takepicked(int block) {
  if (block < 0) return;
  blocksizex = blocksizey = 1;
  blockbuffer[0] = static_cast<unsigned char>(block);
  tileweavebuffer[0] = static_cast<unsigned char>(current_tileweave);
}

void mapweave_editor::pickup() {
  const int width = mwvdata->getwidth();
  const int height = mwvdata->getheight();
  for (int row = 0; row < blocksizey; ++row)
    for (int column = 0; column < blocksizex; ++column) {
      if (xpos + column >= width || ypos + row >= height) continue;
      const int cell = (ypos + row) * width + xpos + column;
      blockbuffer[row * MAXCURSORSIZEX + column] = mwvdata->getblock_data()[cell];
      tileweavebuffer[row * MAXCURSORSIZEX + column] = mwvdata->gettileweave_data()[cell];
    }
}

// Steps the block of the cursor's cell through the current tile set; a
// cell of another tile set becomes block 0 of the current one.
void mapweave_editor::stepblock(int direction) {
  if (xpos >= mwvdata->getwidth() || ypos >= mwvdata->getheight()) return;
  cells_change change(*mwvdata, xpos, ypos, 1, 1);
  stepcell(direction);
  change.commit(session.history, at(direction > 0 ? "next block" : "previous block", xpos, ypos).c_str());
}

void mapweave_editor::stepcell(int direction) {
  const int cell = ypos * mwvdata->getwidth() + xpos;
  unsigned char& block = mwvdata->getblock_data()[cell];
  unsigned char& set = mwvdata->gettileweave_data()[cell];
  const int blocks = mwvdata->tilesets[current_tileweave].getnumofblocks();
  if (set != current_tileweave) {
    set = static_cast<unsigned char>(current_tileweave);
    block = 0;
  } else if (direction > 0 && blocks > 0) {
    block = static_cast<unsigned char>(block < blocks - 1 ? block + 1 : blocks - 1);
  } else if (direction < 0) {
    block = static_cast<unsigned char>(block > 0 ? block - 1 : 0);
  }
}

void mapweave_editor::changetileweave(int direction) {
  const int last = mwvdata->getnum_of_tileweaves() - 1;
  if (direction > 0 && current_tileweave < last) ++current_tileweave;
  if (direction < 0 && current_tileweave > 0) --current_tileweave;
  control_panel.gettileweavenumber().setnumber(current_tileweave + 1);
  control_panel.gettileweavenumber().show();
}

bool mapweave_editor::runcellcommand(mapweave_command c) {
  switch (c) {
    case cmd::setpos:
      xpos = clickxpos;
      ypos = clickypos;
      return true;
    case cmd::setdata:
      stamp(clickxpos, clickypos);
      xpos = clickxpos;
      ypos = clickypos;
      return true;
    case cmd::increment_cursorblock: stepblock(1); return true;
    case cmd::decrement_cursorblock: stepblock(-1); return true;
    case cmd::set_cursorblock: stamp(xpos, ypos); return true;
    case cmd::set_defaultblock: pickup(); return true;
    default: return false;
  }
}

// The view moves one cell within the map, taking the cursor along where
// it would leave the view.
void mapweave_editor::scrollview(mapweave_command c) {
  const int width = mwvdata->getwidth();
  const int height = mwvdata->getheight();
  switch (c) {
    case cmd::scroll_up:
      if (ycorner > 0) --ycorner;
      if (ypos + blocksizey > ycorner + MWVSCREENHEIGHT) --ypos;
      break;
    case cmd::scroll_down:
      if (ycorner < height - MWVSCREENHEIGHT) ++ycorner;
      if (ypos < ycorner) ++ypos;
      break;
    case cmd::scroll_left:
      if (xcorner > 0) --xcorner;
      if (xpos + blocksizex > xcorner + MWVSCREENWIDTH) --xpos;
      break;
    case cmd::scroll_right:
      if (xcorner < width - MWVSCREENWIDTH) ++xcorner;
      if (xpos < xcorner) ++xpos;
      break;
    default: break;
  }
}

bool mapweave_editor::runviewcommand(mapweave_command c) {
  switch (c) {
    case cmd::cursor_up: --ypos; return true;
    case cmd::cursor_down: ++ypos; return true;
    case cmd::cursor_left: --xpos; return true;
    case cmd::cursor_right: ++xpos; return true;
    case cmd::scroll_up:
    case cmd::scroll_down:
    case cmd::scroll_left:
    case cmd::scroll_right:
      scrollview(c);
      pc::delay(SCROLL_PAUSE_MS);
      return true;
    case cmd::increment_blocksizex:
      if (blocksizex < MAXCURSORSIZEX) ++blocksizex;
      return true;
    case cmd::increment_blocksizey:
      if (blocksizey < MAXCURSORSIZEY) ++blocksizey;
      return true;
    case cmd::decrement_blocksizex:
      if (blocksizex > 1) --blocksizex;
      return true;
    case cmd::decrement_blocksizey:
      if (blocksizey > 1) --blocksizey;
      return true;
    case cmd::increment_current_tileweave: changetileweave(1); return true;
    case cmd::decrement_current_tileweave: changetileweave(-1); return true;
    default: return false;
  }
}

// A save that fails counts as Cancel: the command stops and the documents
// stay in memory as they were, for another try or another name. The
// questions on the way out are asked only about what changed; Save asks
// about everything.
bool mapweave_editor::saveeverything(bool onlychanged) {
  docflow mapfile = mapweaveflow(session, *mwvdata);
  const io_file::state before = mwvdata->getstate();
  const bool offered = mapfile.offersave(!onlychanged);
  lastchoice = mapfile.getlastchoice();
  if (!offered) return false;
  // A save under another name than before leaves the map named so only
  // when it was written.
  char was[MAX_PATH_LENGTH];
  char now[MAX_PATH_LENGTH];
  before.path.getpath(was);
  mwvdata->getdefault_path().getpath(now);
  if (mwvdata->gethas_default_filename() && (!before.named || !samefile(was, now)))
    offer_map_table_entry(session, *mwvdata);
  if (save_tileweaves(*mwvdata, lastchoice, onlychanged) != 0 || lastchoice == CANCEL) return false;
  return save_hueweave(*mwvdata, lastchoice, onlychanged) == 0 && lastchoice != CANCEL;
}

// The tile sets and the palette are read only when another map came in;
// a Cancel at the questions about the ones it no longer names puts the
// old map back as it was. A map that was saved under its own name before
// a load that failed keeps its name and counts as saved; one saved under
// another name (Save As) gets its old name back, which that save did not
// write.
void mapweave_editor::loadmap() {
  mapweave::snapshot before;
  if (!mwvdata->takesnapshot(before)) {
    errmsg("Error allocating memory");
    return;
  }
  const long arrivals = mwvdata->getarrivals();
  mapweaveflow(session, *mwvdata).promptload();
  if (mwvdata->getarrivals() == arrivals) {
    char now[MAX_PATH_LENGTH];
    char was[MAX_PATH_LENGTH];
    mwvdata->getdefault_path().getpath(now);
    before.file.path.getpath(was);
    if (!samefile(now, was) || (mwvdata->gethas_default_filename() != 0) != (before.file.named != 0))
      mwvdata->restorename(before);
    return;
  }
  if (release_displaced(session, *mwvdata, mwvdata->getparts()) != OK) return mwvdata->restore(before);
  load_tileweaves(session, *mwvdata);
  load_hueweave(session, *mwvdata);
}

bool mapweave_editor::runfilecommand(mapweave_command c) {
  switch (c) {
    case cmd::load_mapweave: loadmap(); return true;
    case cmd::save_mapweave: saveeverything(false); return true;
    case cmd::new_mapweave:
      if (!mapweaveflow(session, *mwvdata).offersave()) return true;
      // A new map belongs to no file until it is saved as one: with the old
      // map's name, Save would write the blank map over it. Blank, it has
      // nothing to lose until it is edited, as the map a start without one
      // makes. A New called off leaves the cursor and the view on the old
      // map where they were.
      if (create_mapweave(session, *mwvdata) != CANCEL) {
        mwvdata->forgetfile();
        xpos = ypos = xcorner = ycorner = 0;
      }
      return true;
    case cmd::control_mapweave: {
      // The step, undone or redone, brings its tile sets and palette with
      // the editor's questions.
      map_change change(*mwvdata, undone_parts_follower(session));
      if (edit_mapweave_config(session, mwvdata) == OK) change.commit(session.history, "map settings");
      return true;
    }
    case cmd::undo: session.history.undo(history_reach::map_editor); return true;
    case cmd::redo: session.history.redo(history_reach::map_editor); return true;
    case cmd::editor_config:
      if (edit_configuration(session.configuration) == OK) docflow(session.configuration).quicksave();
      return true;
    default: return false;
  }
}

// The pixel editor opens on the region whose top-left cell is the cursor,
// reaching every tile set of the map through the first.
void mapweave_editor::editregion() {
  zoomeditor zoom(session);
  zoom.settileweave(&mwvdata->tilesets[0]);
  zoom.setmapweave(mwvdata);
  zoom.setmwvposx(xpos);
  zoom.setmwvposy(ypos);
  zoom.edit();
  showscreen();
}

// Quitting is called off by "No" to "Exit to DOS", by Cancel at any of
// the save questions that follow and by a save that fails.
mapweave_command mapweave_editor::confirmquit() {
  if (!confirm("Exit to DOS")) return cmd::nothing;
  return saveeverything(true) ? cmd::quit : cmd::nothing;
}

// The conflicts of the cells under the cursor, or of the whole map; the
// cursor goes to the next cell in conflict.
bool mapweave_editor::runconflictcommand(mapweave_command c) {
  open_conflicts& open = conflicts.ofmap();
  const conflict_side ours = conflict_side::ours;
  const conflict_side theirs = conflict_side::theirs;
  switch (c) {
    case cmd::next_conflict: open.nextcell(xpos, ypos, xpos, ypos); return true;
    case cmd::keep_ours:
    case cmd::take_theirs: {
      const int resolved = open.resolvecells(*mwvdata, session.history, c == cmd::keep_ours ? ours : theirs, xpos,
                                             ypos, blocksizex, blocksizey);
      if (resolved == 0 && c == cmd::take_theirs) tellcannottake(open);
      return true;
    }
    case cmd::keep_all_ours:
    case cmd::take_all_theirs:
      open.resolveall(*mwvdata, session.history, c == cmd::keep_all_ours ? ours : theirs);
      if (c == cmd::take_all_theirs) tellcannottake(open);
      return true;
    default: return false;
  }
}

// Theirs was asked for and a conflict only the user can resolve that way
// (the size) is still open: a box says so, rather than nothing happening.
void mapweave_editor::tellcannottake(const open_conflicts& open) {
  const std::string why = open.untakable();
  if (!why.empty()) errmsg(why.c_str());
}

// A conflict file that could not be read shows no conflicts; one that
// could not be written or removed at a save is where it was.
void mapweave_editor::tellconflictproblem() {
  const std::string problem = conflicts.takeproblem();
  if (!problem.empty()) errmsg(problem.c_str());
}

mapweave_command mapweave_editor::runcommand(mapweave_command c) {
  keepinrange();
  if (!runcellcommand(c) && !runviewcommand(c) && !runfilecommand(c) && !runconflictcommand(c)) {
    switch (c) {
      case cmd::show_map: {
        mapweave_map overview;
        overview.setmwv(mwvdata);
        overview.settwv(&mwvdata->tilesets[0]);
        overview.setposx(xcorner);
        overview.setposy(ycorner);
        overview.activate();
        goto_clicked(overview);
        showscreen();
        break;
      }
      case cmd::show_bmp:
        viewbmp();
        showscreen();
        break;
      case cmd::edit_tileweave:
        clrscreen();
        takepicked(edittileweave(session, &mwvdata->tilesets[current_tileweave], true,
                                 conflicts.oftileset(&mwvdata->tilesets[current_tileweave])));
        showscreen();
        break;
      case cmd::show_about: about(); break;
      case cmd::show_keys: mapeditor_keys().show(); break;
      case cmd::toggle_marks: showmarks = !showmarks; break;
      case cmd::edit_image: editregion(); break;
      case cmd::quit: c = confirmquit(); break;
      default: break;
    }
  }
  keepinrange();
  clamp();
  tellconflictproblem();
  return c;
}

// After a load, a new map or a change of the map's tile sets, the current
// tile set and the block buffer must name tile sets the map has, so that
// stamping never writes an index the map lacks.
void mapweave_editor::keepinrange() {
  const int count = mwvdata->getnum_of_tileweaves();
  const int last = count > 0 ? count - 1 : 0;
  if (current_tileweave > last) {
    current_tileweave = last;
    control_panel.gettileweavenumber().setnumber(current_tileweave + 1);
    control_panel.gettileweavenumber().show();
  }
  for (int i = 0; i < MAXCURSORSIZEX * MAXCURSORSIZEY; ++i)
    if (tileweavebuffer[i] >= count) {
      tileweavebuffer[i] = 0;
      blockbuffer[i] = 0;
    }
}

// Keeps the cursor inside the map and the window, and the window inside
// the map; on a map smaller than the window the window stays at its
// top-left corner and the cursor no larger than the map.
void mapweave_editor::clamp() {
  const int w = mwvdata->getwidth();
  const int h = mwvdata->getheight();
  blocksizex = std::max(1, std::min(blocksizex, w));
  blocksizey = std::max(1, std::min(blocksizey, h));
  xpos = std::max(xpos, 0);
  ypos = std::max(ypos, 0);
  xpos = std::min(xpos, w - blocksizex);
  ypos = std::min(ypos, h - blocksizey);
  xcorner = std::min(xcorner, xpos);
  ycorner = std::min(ycorner, ypos);
  xcorner = std::max(xcorner, xpos + blocksizex - MWVSCREENWIDTH);
  ycorner = std::max(ycorner, ypos + blocksizey - MWVSCREENHEIGHT);
  xcorner = std::max(xcorner, 0);
  ycorner = std::max(ycorner, 0);
  xcorner = std::min(xcorner, w - MWVSCREENWIDTH);
  ycorner = std::min(ycorner, h - MWVSCREENHEIGHT);
  xcorner = std::max(xcorner, 0);
  ycorner = std::max(ycorner, 0);
  xpos = std::max(xpos, 0);
  ypos = std::max(ypos, 0);
}
