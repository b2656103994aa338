// The tile set editor and its control panel.
#include <cstring>
#include <string>

#include "editors/files/bmpview.h"
#include "editors/files/diskmerge.h"
#include "editors/files/docflow.h"
#include "editors/pixel/zoomedit.h"
#include "editors/tileset/blated.h"
#include "editors/tileset/blockdraw.h"
#include "editors/tileset/tilesetkeys.h"
#include "editors/tileset/twvcount.h"
#include "editors/tileset/twvedit.h"
#include "editors/tileset/twvflow.h"
#include "gui/guifunc.h"
#include "gui/marks.h"
#include "gui/status.h"
#include "model/files/bmp.h"
#include "model/files/history.h"
#include "model/map/mwvparts.h"
#include "model/tileset/twvundo.h"
#include "platform/pc.h"
#include "screen/mouse.h"
#include "screen/vga.h"

namespace {

// The dialog and the resize that follows it; MEMORY_ERROR (the count and
// the blocks as they were) when either could not be had.
int runblockcountdialog(tileweave& set) {
  const int count = ask_num_of_blocks(set.getnumofblocks(), TWVMAXBLOCKS - 1);
  if (count == 0) return MEMORY_ERROR;
  return set.resizeblocks(count);
}

}  // namespace

void adjust_num_of_blocks(tileweave* twvdata) {
  if (twvdata) runblockcountdialog(*twvdata);
}

using cmd = tileweave_command;

namespace {

constexpr int PANEL_X = TWVCOLUMNS * TWVBLOCKWIDTH;
constexpr int PANEL_WIDTH = SCREENWIDTH - PANEL_X;
constexpr int PANEL_BUTTON_WIDTH = 32;
constexpr int PANEL_BUTTON_HEIGHT = 20;
constexpr int BLOCK_CURSOR_COLOR = 15;
constexpr int SHOWN_BLOCKS = TWVCOLUMNS * TWVROWS;

void placebutton(textbutton& b, const char* label, int x, int y) {
  place(b, label, x, y, PANEL_BUTTON_WIDTH, PANEL_BUTTON_HEIGHT);
}

// Mirrored left to right, or flipped top to bottom. Every pixel moves, so
// the new picture is built apart and then copied over the old one.
void turnpicture(unsigned char* bitmap, bool mirrored) {
  unsigned char tempblock[TWVBITMAPSIZE];
  for (int r = 0; r < TWVBLOCKHEIGHT; ++r)
    for (int c = 0; c < TWVBLOCKWIDTH; ++c) {
      const int row = mirrored ? r : TWVBLOCKHEIGHT - 1 - r;
      const int column = mirrored ? TWVBLOCKWIDTH - 1 - c : c;
      tempblock[row * TWVBLOCKWIDTH + column] = bitmap[r * TWVBLOCKWIDTH + c];
    }
  std::memcpy(bitmap, tempblock, sizeof tempblock);
}

// How the history names what a command did to a block; null for a
// command that changes no block of its own.
const char* changeof(cmd c) {
  switch (c) {
    case cmd::write_block: return "write block";
    case cmd::import_bitmap: return "bitmap into block";
    case cmd::clear_block: return "clear block";
    case cmd::edit_block_attributes: return "attributes of block";
    case cmd::mirror_block: return "mirror block";
    case cmd::flip_block: return "flip block";
    default: return nullptr;
  }
}

bool actsonblock(cmd c) {
  switch (c) {
    case cmd::store_block:
    case cmd::write_block:
    case cmd::import_bitmap:
    case cmd::clear_block:
    case cmd::edit_image:
    case cmd::edit_block_attributes:
    case cmd::mirror_block:
    case cmd::flip_block: return true;
    default: return false;
  }
}

}  // namespace

// The widgets went into the panel in the order of their slots, which are
// the rows of the table in activate().
tileweave_control_panel::tileweave_control_panel() {
  cpanel.setlengthx(PANEL_WIDTH);
  cpanel.setlengthy(SCREENHEIGHT);
  cpanel.setx(PANEL_X);
  cpanel.sety(0);
  place(tileweave_text, "Tileweave", 6, 3);
  placebutton(loadbutton, "Load", 6, 18);
  placebutton(savebutton, "Save", 42, 18);
  placebutton(newbutton, "New", 6, 43);
  placebutton(controlbutton, "Ctrl", 42, 43);
  place(block_text, "Block", 6, 73);
  placebutton(attribbutton, "Attr", 6, 88);
  placebutton(editimagebutton, "Img", 42, 88);
  placebutton(importbitmapbutton, "Bmp", 6, 113);
  placebutton(clearbutton, "Clear", 42, 113);
  placebutton(mirrorbutton, "Mir", 6, 138);
  placebutton(flipbutton, "Flip", 42, 138);
  place(misc_text, "Misc", 6, 163);
  placebutton(bmpbutton, "Bmp", 6, 178);
  placebutton(aboutbutton, "Abt", 42, 178);
}

tileweave_command tileweave_control_panel::activate() {
  // clang-format off
  static const cmd by_slot[] = {
      cmd::nothing,          cmd::load_tileweave,        cmd::save_tileweave, cmd::new_tileweave,
      cmd::control_tileweave, cmd::nothing,              cmd::edit_block_attributes, cmd::edit_image,
      cmd::import_bitmap,    cmd::clear_block,           cmd::mirror_block,   cmd::flip_block,
      cmd::nothing,          cmd::show_bmp,              cmd::show_about};
  // clang-format on
  return panelcommand(cpanel, by_slot, cmd::nothing);
}

tileweave_editor::tileweave_editor(program_session& of) : session(of), history(of.history) {}

void tileweave_editor::edit() {
  keepcursoronblock();
  keepcursorshown();
  hidemouse();
  showscreen();
  showmouse();
  bool quitting = false;
  while (!quitting) {
    getmousestatus();
    if (offer_changes_on_focus(session.documents)) lookatdisk();
    const bool key = pc::kbhit();
    if (!key && !mousestatus().button1) continue;
    hidemouse();
    cmd command = cmd::nothing;
    if (key) command = parse_keyboard();
    if (mousestatus().button1) command = parse_mouse();
    quitting = runcommand(command) == cmd::quit;
    display_blocks();
    showcursor();
    waitforrelease();
    showmouse();
  }
  hidemouse();
}

// Back from another program: the set loaded anew may have fewer blocks.
void tileweave_editor::lookatdisk() {
  keepcursoronblock();
  keepcursorshown();
  redraw();
  showmouse();
}

void tileweave_editor::showscreen() {
  control_panel.show();
  display_blocks();
  showcursor();
}

// Cells past the last block are cleared, so that a set that scrolled or
// shrank leaves no old pictures behind.
void tileweave_editor::display_blocks() {
  for (int cell = 0; cell < SHOWN_BLOCKS; ++cell) {
    const int i = firstblock + cell;
    if (twvdata->hasblock(i)) {
      write_tileweaveblock(twvdata, i, cell % TWVCOLUMNS, cell / TWVCOLUMNS);
      if (conflicts && conflicts->inblock(i) > 0)
        drawconflictframe(cell % TWVCOLUMNS * TWVBLOCKWIDTH, cell / TWVCOLUMNS * TWVBLOCKHEIGHT,
                          TWVBLOCKWIDTH, TWVBLOCKHEIGHT);
    } else
      write_emptyblock(cell % TWVCOLUMNS, cell / TWVCOLUMNS);
  }
}

void tileweave_editor::showcursor() {
  session.status.set(where());
  if (!currentblock()) return;
  const int row = ypos - firstblock / TWVCOLUMNS;
  drawbox(xpos * TWVBLOCKWIDTH, row * TWVBLOCKHEIGHT, TWVBLOCKWIDTH, TWVBLOCKHEIGHT, BLOCK_CURSOR_COLOR, 0);
}

std::string tileweave_editor::where() const {
  const std::string name = twvdata->shownname("(new tile set)");
  const int count = twvdata->getnumofblocks();
  if (!twvdata->hasblock(editnum)) return name + " has no blocks";
  return name + " block " + std::to_string(editnum) + " of " + std::to_string(count) + conflictwhere();
}

std::string tileweave_editor::conflictwhere() const {
  if (!conflicts || conflicts->remaining() == 0) return "";
  std::string text;
  if (const int here = conflicts->inblock(editnum))
    text += STATUS_DASH + counted(here, "conflict in the block", "conflicts in the block");
  const int unplaced = conflicts->nextblock(editnum) < 0 ? conflicts->firstunplaced() : -1;
  if (unplaced >= 0)
    text += STATUS_DASH + conflicts->conflict(unplaced).unit +
            ", theirs: " + conflicts->conflict(unplaced).theirs;
  return text + STATUS_DASH + counted(conflicts->remaining(), "conflict left", "conflicts left");
}

tileweave_command tileweave_editor::parse_keyboard() {
  if (!pc::kbhit()) return cmd::nothing;
  return tileseteditor_keys().commandof(readkey(), cmd::nothing);
}

// Everything right of the block area belongs to the panel, its frame
// column included.
tileweave_command tileweave_editor::parse_mouse() {
  if (mousestatus().x >= PANEL_X) return control_panel.activate();
  clickx = mousestatus().x / TWVBLOCKWIDTH;
  clicky = firstblock / TWVCOLUMNS + mousestatus().y / TWVBLOCKHEIGHT;
  return cmd::setpos;
}

tileweave_command tileweave_editor::runcommand(tileweave_command c) {
  if (c == cmd::pick_block) {
    if (!picking || !currentblock()) return cmd::nothing;
    picked = editnum;
    return cmd::quit;
  }
  if (!runcursorcommand(c) && !runblockcommand(c) && !runconflictcommand(c)) runsetcommand(c);
  keepcursoronblock();
  keepcursorshown();
  return c;
}

// The reserved bytes are not the editor's to clear.
void tileweave_editor::clear_twvblock(int num) {
  if (!twvdata->hasblock(num)) return;
  tileweaveblock& b = twvdata->getblocks()[num];
  b.infobyte = b.jumpx = b.jumpy = 0;
  b.farjmpnum = b.monsterdomain = b.eventnum = 0;
  std::memset(b.bitmap, 0, sizeof b.bitmap);
}

tileweaveblock* tileweave_editor::currentblock() {
  return twvdata->hasblock(editnum) ? &twvdata->getblocks()[editnum] : nullptr;
}

bool tileweave_editor::runcursorcommand(tileweave_command c) {
  switch (c) {
    case cmd::cursor_up:
      if (ypos > 0) --ypos;
      return true;
    case cmd::cursor_down:
      if ((ypos + 1) * TWVCOLUMNS + xpos < twvdata->getnumofblocks()) ++ypos;
      return true;
    case cmd::cursor_left: cursorleft(); return true;
    case cmd::cursor_right: cursorright(); return true;
    case cmd::setpos:
      xpos = clickx;
      ypos = clicky;
      return true;
    default: return false;
  }
}

void tileweave_editor::cursorleft() {
  if (xpos > 0) {
    --xpos;
  } else if (ypos > 0) {
    --ypos;
    xpos = TWVCOLUMNS - 1;
  }
}

void tileweave_editor::cursorright() {
  const int count = twvdata->getnumofblocks();
  if (xpos < TWVCOLUMNS - 1) {
    if (ypos * TWVCOLUMNS + xpos + 1 < count) ++xpos;
  } else if ((ypos + 1) * TWVCOLUMNS < count) {
    ++ypos;
    xpos = 0;
  }
}

// A set without blocks has nothing for these commands to act on.
bool tileweave_editor::runblockcommand(tileweave_command c) {
  if (!actsonblock(c)) return false;
  tileweaveblock* current = currentblock();
  if (!current) return true;
  blocks_change change(*twvdata, editnum, 1);
  changeblock(c, current);
  if (const char* what = changeof(c))
    change.commit(history, (what + std::string(" ") + std::to_string(editnum)).c_str());
  return true;
}

// The conflicts of the block under the cursor, or of the whole set; the
// cursor goes to the next block in conflict.
bool tileweave_editor::runconflictcommand(tileweave_command c) {
  const conflict_side ours = conflict_side::ours;
  const conflict_side theirs = conflict_side::theirs;
  switch (c) {
    case cmd::next_conflict:
      if (const int next = conflicts ? conflicts->nextblock(editnum) : -1; next >= 0) {
        ypos = next / TWVCOLUMNS;
        xpos = next % TWVCOLUMNS;
      }
      return true;
    case cmd::keep_ours:
    case cmd::take_theirs:
      if (conflicts && currentblock() &&
          conflicts->resolveblock(*twvdata, history, c == cmd::keep_ours ? ours : theirs, editnum) == 0 &&
          c == cmd::take_theirs)
        tellcannottake();
      return true;
    case cmd::keep_all_ours:
    case cmd::take_all_theirs:
      if (!conflicts) return true;
      conflicts->resolveall(*twvdata, history, c == cmd::keep_all_ours ? ours : theirs);
      if (c == cmd::take_all_theirs) tellcannottake();
      return true;
    default: return false;
  }
}

// Theirs was asked for and a conflict only the user can resolve that way
// (the block count) is still open: a box says so.
void tileweave_editor::tellcannottake() {
  const std::string why = conflicts ? conflicts->untakable() : "";
  if (!why.empty()) errmsg(why.c_str());
}

void tileweave_editor::changeblock(tileweave_command c, tileweaveblock* current) {
  switch (c) {
    case cmd::store_block:
      blockbuffer = *current;
      bufferfilled = true;
      break;
    case cmd::write_block:
      if (bufferfilled) *current = blockbuffer;
      break;
    case cmd::import_bitmap: importbmp(*twvdata, editnum); break;
    case cmd::clear_block:
      if (confirm("Clear Block")) clear_twvblock(editnum);
      break;
    case cmd::edit_block_attributes: edit_twvblock_attributes(current, twvdata); break;
    case cmd::mirror_block: turnpicture(current->bitmap, true); break;
    case cmd::flip_block: turnpicture(current->bitmap, false); break;
    case cmd::edit_image: editimage(); break;
    default: break;
  }
}

// The pixel editor paints straight into the set's blocks, from the
// current block on.
void tileweave_editor::editimage() {
  {
    zoomeditor zoom(session);
    zoom.settileweave(twvdata);
    zoom.setblocknum(editnum);
    zoom.edit();
  }
  redraw();
}

void tileweave_editor::runsetcommand(tileweave_command c) {
  switch (c) {
    case cmd::save_tileweave: docflow(*twvdata).promptsavekeepingfile(); break;
    case cmd::load_tileweave:
      putmessage("Load Tileweave", "Use the Mapweave Control Panel to load tileweaves");
      break;
    case cmd::new_tileweave: newset(); break;
    case cmd::control_tileweave: changeblockcount(); break;
    case cmd::undo:
      history.undo(history_reach::editors);
      redraw();
      break;
    case cmd::redo:
      history.redo(history_reach::editors);
      redraw();
      break;
    case cmd::show_bmp:
      viewbmp();
      redraw();
      break;
    case cmd::show_about: about(); break;
    case cmd::show_keys: tileseteditor_keys().show(); break;
    default: break;  // nothing, show_map, editor_config and quit do nothing here
  }
}

// As the map editor's New: the set is offered for saving first, and a
// Cancel or a failed save keeps it, as Esc at the block count does, the
// cursor and the view where they were. The new set belongs to no file
// until it is saved under a name the user chooses.
void tileweave_editor::newset() {
  if (!docflow(*twvdata).offersave()) return;
  if (make_tileweave(*twvdata, true) == NO_ERROR) {
    twvdata->tooknewcontents();
    xpos = ypos = firstblock = 0;
  }
  redraw();
}

// The count is asked for before the set changes: a count that drops
// blocks is confirmed first, and No keeps them all. The resize clears
// the blocks it adds.
void tileweave_editor::changeblockcount() {
  const int old = twvdata->getnumofblocks();
  const int count = ask_num_of_blocks(old, TWVMAXBLOCKS - 1);
  if (count != 0 && (count >= old || confirm("Remove Blocks"))) {
    tileset_change change(*twvdata);
    twvdata->resizeblocks(count);
    change.commit(history, ("block count " + std::to_string(old) + " to " + std::to_string(count)).c_str());
  }
  redraw();
}

void tileweave_editor::redraw() {
  clrscreen();
  showscreen();
}

// editnum names a block the set has whenever it has one.
void tileweave_editor::keepcursoronblock() {
  const int count = twvdata->getnumofblocks();
  editnum = ypos * TWVCOLUMNS + xpos;
  if (editnum < count) return;
  editnum = count > 0 ? count - 1 : 0;
  ypos = editnum / TWVCOLUMNS;
  xpos = editnum % TWVCOLUMNS;
}

// The view moves by whole rows, and only as far as the cursor's row needs.
void tileweave_editor::keepcursorshown() {
  const int firstrow = firstblock / TWVCOLUMNS;
  if (ypos < firstrow) firstblock = ypos * TWVCOLUMNS;
  if (ypos >= firstrow + TWVROWS) firstblock = (ypos - TWVROWS + 1) * TWVCOLUMNS;
}

int edittileweave(program_session& session, tileweave* b, bool pickable, open_conflicts* conflicts) {
  if (!b) return -1;
  tileweave_editor editor(session);
  editor.set_tileweave(b);
  editor.setpicking(pickable);
  editor.setconflicts(conflicts);
  editor.edit();
  return editor.getpicked();
}
