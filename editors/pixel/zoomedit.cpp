#include "editors/pixel/zoomedit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editors/files/diskmerge.h"
#include "editors/files/docflow.h"
#include "editors/pixel/painttools.h"
#include "editors/pixel/zoomkeys.h"
#include "gui/guifunc.h"
#include "gui/status.h"
#include "gui/toolkit.h"
#include "model/files/history.h"
#include "model/map/mwv.h"
#include "model/tileset/twvundo.h"
#include "platform/keys.h"
#include "platform/pc.h"
#include "platform/storage.h"
#include "screen/mouse.h"
#include "screen/vga.h"

using cmd = zoomeditor_command;
using tool = zoomeditor_tool;

namespace {

constexpr int PANEL_X = 0;
constexpr int PANEL_Y = 12;
constexpr int PANEL_SIZE = 93;
constexpr int TOOLBUTTON_SIZE = 20;
constexpr int READOUT_WIDTH = 50;
constexpr int READOUT_TEXT_COLOR = 31;
constexpr int READOUT_BACKGROUND_COLOR = 16;
constexpr int BAND_COLOR = 31;
constexpr int STAMP_FRAME_COLOR = 15;
constexpr int MAXZOOMLEVEL = 5;

// Cells across (and down) and screen pixels per block pixel, by level.
struct zoomgeometry {
  int blocks;
  int magnification;
};
constexpr zoomgeometry LEVELS[MAXZOOMLEVEL] = {{8, 1}, {4, 2}, {3, 3}, {2, 4}, {1, 8}};

bool buttondown() { return mousestatus().button1 || mousestatus().button2; }

// A filled rectangle in any colour: drawbox leaves the inside alone for
// colour 0, so the rows go one by one, each its own one-row box.
void fillrect(int x, int y, int width, int height, unsigned char color) {
  for (int row = 0; row < height; ++row) drawbox(x, y + row, width, 1, color, color);
}

}  // namespace

// Set-up.

zoomeditor::zoomeditor(program_session& of) : session(of), history(of.history) {
  for (int& b : blocknum) b = -1;
  for (int& b : undoblocknum) b = -1;
  placebuttons();
  bitmapbuffer = pc::newstorage<unsigned char>(MAXZOOMIMAGESIZE, true);
  if (!bitmapbuffer) errmsg("Error allocating memory for bitmap buffer");
  undobuffer = pc::newstorage<unsigned char>(MAXZOOMIMAGESIZE, true);
  if (!undobuffer) errmsg("Error allocating memory for undo buffer");
}

void zoomeditor::placebuttons() {
  struct panelbutton {
    textbutton* b;
    const char* label;
    int x;
    int y;
    int* num;  // its number in the tool set, for the tool buttons
  };
  const panelbutton buttons[] = {
      {&paintpixelbutton, "P", 3, 3, &paintpixelnum},
      {&paintlinebutton, "L", 25, 3, &paintlinenum},
      {&paintareabutton, "A", 47, 3, &paintareanum},
      {&injectcolorbutton, "C", 69, 3, &injectcolornum},
      {&paintsolidboxbutton, "S", 3, 25, &paintsolidboxnum},
      {&painthollowboxbutton, "H", 25, 25, &painthollowboxnum},
      {&paintbitmapbutton, "B", 47, 25, &paintbitmapnum},
      {&injectbitmapbutton, "I", 69, 25, &injectbitmapnum},
      {&gridbutton, "G", 3, 47, nullptr},
      {&snapshotbutton, "U", 3, 69, nullptr},
      {&equalizebutton, "=", 25, 69, nullptr},
  };
  editor_control.setlengthx(PANEL_SIZE);
  editor_control.setlengthy(PANEL_SIZE);
  editor_control.setx(PANEL_X);
  editor_control.sety(PANEL_Y);
  for (const panelbutton& p : buttons) {
    p.b->setparent(&editor_control);
    p.b->setfont(&textfont());
    place(*p.b, p.label, p.x, p.y, TOOLBUTTON_SIZE, TOOLBUTTON_SIZE);
    p.b->setstayspressed(p.b != &snapshotbutton && p.b != &equalizebutton);
    if (p.num) *p.num = toolset.addbutton(p.b);
  }
  toolset.setselection(paintpixelnum);
  paintpixelbutton.setpressed(1);
}

void zoomeditor::settwvnum(int n) {
  for (int& t : twvnum) t = n;
}

void zoomeditor::setblocknum(int num) {
  for (int& b : blocknum) b = num;
}

// The command loop.

void zoomeditor::edit() {
  if (!bitmapbuffer || !undobuffer) return;
  updatezoom();
  showmouse();
  getmousestatus();
  for (bool quit = false; !quit;) {
    // Back from another program: everything shown may have been loaded anew.
    if (offer_changes_on_focus(session.documents)) {
      updatezoom();
      showmouse();
    }
    const bool key = pc::kbhit();
    const bool button = buttondown();
    const int wheel = mousestatus().wheel;
    if (key || button || wheel) {
      hidemouse();
      wheelzoom(wheel);
      cmd command = key ? parse_keyboard() : cmd::nothing;
      if (button) command = runbutton(command);
      runcommand(command);
      // A held button must not repeat what it did on the next pass.
      if (button) waitforrelease();
      showmouse();
      quit = command == cmd::quit;
    }
    getmousestatus();
    print_coordinates();
  }
  hidemouse();
  clrscreen();
}

// Only the area the press began in acts: a tool may leave the pointer
// anywhere, and what lies there must not take the press as well.
zoomeditor_command zoomeditor::runbutton(zoomeditor_command keyed) {
  const bool onswitch = palette.pointedatswitch();
  if (mouse_is_in(editor_control)) return parse_editor_control();
  if (palette.pointedat()) {
    execute_palette_box();
  } else if (mouse_is_in(image_box)) {
    execute_image_box();
  } else if (onswitch) {
    palette.pressswitch();
    return cmd::switch_palette;
  }
  return keyed;
}

zoomeditor_command zoomeditor::parse_keyboard() {
  return zoomeditor_keys().commandof(readkey(), cmd::nothing);
}

zoomeditor_command zoomeditor::parse_editor_control() {
  const struct {
    textbutton* b;
    cmd command;
  } order[] = {
      {&paintpixelbutton, cmd::pixelpaint_tool},       {&paintlinebutton, cmd::linedraw_tool},
      {&paintareabutton, cmd::areapaint_tool},         {&injectcolorbutton, cmd::colorinject_tool},
      {&paintsolidboxbutton, cmd::solidboxpaint_tool}, {&painthollowboxbutton, cmd::hollowboxpaint_tool},
      {&paintbitmapbutton, cmd::bitmappaint_tool},     {&injectbitmapbutton, cmd::bitmapinject_tool},
      {&snapshotbutton, cmd::restore_snapshot},        {&gridbutton, cmd::toggle_grid},
      {&equalizebutton, cmd::equalize_palette},
  };
  editor_control.activate();
  cmd command = cmd::nothing;
  for (const auto& o : order) {
    if (!o.b->getwasclicked()) continue;
    o.b->resetwasclicked();
    command = o.command;
  }
  while (mousestatus().button1) getmousestatus();
  return command;
}

void zoomeditor::execute_image_box() {
  switch (selected_tool) {
    case tool::pixelpaint: aspicturestep("stroke", [&] { paintpixel(); }); break;
    case tool::linedraw: aspicturestep("line", [&] { paintline(); }); break;
    case tool::areapaint: aspicturestep("fill", [&] { fillarea(); }); break;
    case tool::colorinject: injectcolor(); break;
    case tool::solidboxpaint: aspicturestep("box", [&] { paintsolidbox(); }); break;
    case tool::hollowboxpaint: aspicturestep("box", [&] { painthollowbox(); }); break;
    case tool::bitmappaint: aspicturestep("bitmap stamp", [&] { paintbitmap(); }); break;
    case tool::bitmapinject: injectbitmap(); break;
  }
}

// Every block the view shows is taken before the change; the blocks it
// changed, of one tile set or several, become one step.
template <typename F>
void zoomeditor::aspicturestep(const char* what, F&& change) {
  std::unique_ptr<blocks_change> taken[MAXZOOMCELLS];
  int count = 0;
  tileweave* uncaptured = nullptr;
  for (int bnum = 0; bnum < cellcount(); ++bnum) {
    if (!pictureof(bnum)) continue;
    tileweave& set = twv[twvnum[bnum]];
    bool seen = false;
    for (int k = 0; k < count && !seen; ++k)
      seen = &taken[k]->getset() == &set && taken[k]->getfirst() == blocknum[bnum];
    if (seen) continue;
    taken[count].reset(new (std::nothrow) blocks_change(set, blocknum[bnum], 1));
    if (taken[count])
      ++count;
    else
      uncaptured = &set;
  }
  change();
  const std::string described = describe(what);
  history.begingroup();
  for (int k = 0; k < count; ++k) {
    taken[k]->commit(history, described.c_str());
    taken[k]->getset().endpendingedit();
  }
  history.endgroup();
  // A block that could not be taken before the change still changed: the
  // history starts again (with its message) and the set counts as changed.
  if (uncaptured) history.record(nullptr, *uncaptured);
}

std::string zoomeditor::describe(const char* what) const {
  if (mwv) return std::string(what) + " at " + std::to_string(mwvposx) + ", " + std::to_string(mwvposy);
  return std::string(what) + " on block " + std::to_string(blocknum[0]);
}

void zoomeditor::movehistory(bool undoing) {
  if (undoing)
    history.undo(history_reach::anywhere);
  else
    history.redo(history_reach::anywhere);
  updateblocks();
  showpalettebox();
}

zoomeditor_command zoomeditor::runcommand(zoomeditor_command command) {
  if (viewcommand(command)) return command;
  switch (command) {
    case cmd::pixelpaint_tool:
    case cmd::linedraw_tool:
    case cmd::areapaint_tool:
    case cmd::colorinject_tool:
    case cmd::solidboxpaint_tool:
    case cmd::hollowboxpaint_tool:
    case cmd::bitmappaint_tool:
    case cmd::bitmapinject_tool: selecttool(command); break;
    case cmd::switch_palette: switch_palette_page(); break;
    case cmd::equalize_palette: palette.gradient(color1, color2); break;
    case cmd::restore_snapshot: aspicturestep("view snapshot back", [&] { restoreundobuffer(); }); break;
    case cmd::history_undo: movehistory(true); break;
    case cmd::history_redo: movehistory(false); break;
    case cmd::show_keys: zoomeditor_keys().show(); break;
    default: break;
  }
  return command;
}

// The wheel zooms as + and - do, a level a step: turned away from the user
// in, towards the user out.
void zoomeditor::wheelzoom(int steps) {
  for (; steps < 0; ++steps) runcommand(cmd::increase_zoom);
  for (; steps > 0; --steps) runcommand(cmd::decrease_zoom);
}

bool zoomeditor::viewcommand(zoomeditor_command command) {
  switch (command) {
    case cmd::scroll_up: move_up(); return true;
    case cmd::scroll_down: move_down(); return true;
    case cmd::scroll_left: move_left(); return true;
    case cmd::scroll_right: move_right(); return true;
    case cmd::toggle_grid: toggle_grid(); return true;
    case cmd::increase_zoom:
      zoomlevel = std::min(zoomlevel + 1, MAXZOOMLEVEL);
      updatezoom();
      return true;
    case cmd::decrease_zoom:
      zoomlevel = std::max(zoomlevel - 1, 1);
      updatezoom();
      return true;
    case cmd::refresh_screen: updatezoom(); return true;
    default: return false;
  }
}

void zoomeditor::selecttool(zoomeditor_command command) {
  const int numbers[] = {paintpixelnum,    paintlinenum,      paintareanum,   injectcolornum,
                         paintsolidboxnum, painthollowboxnum, paintbitmapnum, injectbitmapnum};
  const int index = static_cast<int>(command) - static_cast<int>(cmd::pixelpaint_tool);
  selected_tool = static_cast<tool>(index);
  toolset.setselection(numbers[index]);
  toolset.updatebuttons();
  updateundobuffer();
}

void zoomeditor::toggle_grid() {
  const bool on = gridwidth == 0;
  gridwidth = on ? GRIDWIDTH : 0;
  gridheight = on ? GRIDHEIGHT : 0;
  gridbutton.setpressed(on);
  updatezoom();
}

// The view.

void zoomeditor::updatezoom() {
  const zoomgeometry& g = LEVELS[zoomlevel - 1];
  zoomblocksx = zoomblocksy = g.blocks;
  zoompixelwidth = zoompixelheight = g.magnification;
  zoomblockwidth = zoompixelwidth * TWVBLOCKWIDTH;
  zoomblockheight = zoompixelheight * TWVBLOCKHEIGHT;
  image_box.setlengthx(zoomblocksx * (zoomblockwidth + gridwidth));
  image_box.setlengthy(zoomblocksy * (zoomblockheight + gridheight));
  image_box.setx(IMAGEPOSX);
  image_box.sety(IMAGEPOSY);
  clrscreen();
  coordshown = 0;
  lastx = lasty = -1;  // the read-out went with the rest of the screen
  editor_control.show();
  showpalettebox();
  updateblocks();
  updateundobuffer();
}

void zoomeditor::updateblocks() {
  if (mwv) {
    const int width = mwv->getwidth();
    const int height = mwv->getheight();
    for (int y = 0; y < zoomblocksy; ++y)
      for (int x = 0; x < zoomblocksx; ++x) {
        const int bnum = y * zoomblocksx + x;
        const int row = mwvposy + y;
        const int column = mwvposx + x;
        const bool inside = row >= 0 && row < height && column >= 0 && column < width;
        blocknum[bnum] = inside ? mwv->getblock_data(row * width + column) : -1;
        twvnum[bnum] = inside ? mwv->gettileweave_data(row * width + column) : 0;
      }
  }
  showimage();
}

void zoomeditor::showimage() {
  for (int bnum = 0; bnum < cellcount(); ++bnum) showblock(bnum);
}

void zoomeditor::showblock(int bnum) {
  if (blocknum[bnum] < 0) return;
  if (zoompixelwidth == 1) {
    int x, y;
    cellcorner(bnum, x, y);
    const unsigned char* picture = pictureof(bnum);
    writefixedbitmap<TWVBLOCKWIDTH, TWVBLOCKHEIGHT>(x, y, picture ? picture : missingblockpicture());
    return;
  }
  for (int pixely = 0; pixely < TWVBLOCKHEIGHT; ++pixely)
    for (int pixelx = 0; pixelx < TWVBLOCKWIDTH; ++pixelx) showpixel(pixelx, pixely, bnum);
}

void zoomeditor::showpixel(int pixelx, int pixely, int bnum) {
  if (blocknum[bnum] < 0) return;
  int x, y;
  cellcorner(bnum, x, y);
  fillrect(x + pixelx * zoompixelwidth, y + pixely * zoompixelheight, zoompixelwidth, zoompixelheight,
           static_cast<unsigned char>(pixelcolor(pixelx, pixely, bnum)));
}

void zoomeditor::cellcorner(int bnum, int& x, int& y) const {
  x = IMAGEPOSX + (bnum % zoomblocksx) * (zoomblockwidth + gridwidth);
  y = IMAGEPOSY + (bnum / zoomblocksx) * (zoomblockheight + gridheight);
}

// The tile sets a cell may name: in block mode only the one being
// edited, in map-region mode those the map counts, never past its array.
int zoomeditor::tileweavecount() const {
  if (!mwv) return 1;
  return std::min(mwv->getnum_of_tileweaves(), MAXTWVS);
}

// The picture a cell shows, or null for a cell with no block or one whose
// tile set or block does not exist: such a cell is never read or written.
unsigned char* zoomeditor::pictureof(int bnum) const {
  if (bnum < 0 || bnum >= MAXZOOMCELLS || blocknum[bnum] < 0 || !twv) return nullptr;
  if (twvnum[bnum] < 0 || twvnum[bnum] >= tileweavecount()) return nullptr;
  tileweave& set = twv[twvnum[bnum]];
  return set.hasblock(blocknum[bnum]) ? set.getblocks()[blocknum[bnum]].bitmap : nullptr;
}

int zoomeditor::pixelcolor(int pixelx, int pixely, int bnum) const {
  const unsigned char* picture = pictureof(bnum);
  return (picture ? picture : missingblockpicture())[pixely * TWVBLOCKWIDTH + pixelx];
}

bool zoomeditor::inimage(int imagex, int imagey) const {
  return imagex >= 0 && imagex < imagewidth() && imagey >= 0 && imagey < imageheight();
}

// The colour stored at an image pixel; -1 outside the image and in cells
// that have no picture.
int zoomeditor::imagepixel(int imagex, int imagey) const {
  if (!inimage(imagex, imagey)) return -1;
  int blockx, blocky, bnum;
  image_2_block(imagex, imagey, blockx, blocky, bnum);
  const unsigned char* picture = pictureof(bnum);
  return picture ? picture[blocky * TWVBLOCKWIDTH + blockx] : -1;
}

// The view's pictures side by side, as the paint tools see them: cells
// without a picture are holes.
pictureview zoomeditor::takeview() {
  const int width = imagewidth();
  for (int bnum = 0; bnum < cellcount(); ++bnum) {
    const unsigned char* picture = pictureof(bnum);
    const int left = (bnum % zoomblocksx) * TWVBLOCKWIDTH;
    const int top = (bnum / zoomblocksx) * TWVBLOCKHEIGHT;
    for (int row = 0; row < TWVBLOCKHEIGHT; ++row) {
      unsigned char* bytes = viewbytes + (top + row) * width + left;
      unsigned char* holes = viewholes + (top + row) * width + left;
      if (picture)
        std::memcpy(bytes, picture + row * TWVBLOCKWIDTH, TWVBLOCKWIDTH);
      else
        std::memset(bytes, 0, TWVBLOCKWIDTH);
      std::memset(holes, picture ? 0 : 1, TWVBLOCKWIDTH);
    }
  }
  return {width, imageheight(), viewbytes, viewholes};
}

// A block shown in several cells is one picture under all of them, so a
// pixel of one copy that a tool left alone may still show what another
// copy's pixel held before it was painted: it must not go back over it.
// A tool of one colour (colour 0 and up) painted only pixels of that
// colour, and those of them that had it already keep it, so those are
// what is written. A clip (colour -1) painted every pixel of changed, and
// they are written row after row as the clip lies, so that of two that
// land on one block pixel the later one stays, as when written one by one.
void zoomeditor::putview(const pixelrect& changed, int colour) {
  for (int y = changed.top; y <= changed.bottom; ++y)
    for (int x = changed.left; x <= changed.right; ++x) {
      const unsigned char painted = viewbytes[y * imagewidth() + x];
      if (colour < 0 || painted == static_cast<unsigned char>(colour)) changeimagepixel(painted, x, y);
    }
}

// Navigation. The view may scroll until the map's last row and column
// are in it; a view opened nearer the edge extends past it.

void zoomeditor::move_up() { scrollview(mwvposy, -1, zoomblocksy, mwv ? mwv->getheight() : 0); }

void zoomeditor::move_down() { scrollview(mwvposy, 1, zoomblocksy, mwv ? mwv->getheight() : 0); }

void zoomeditor::move_left() { scrollview(mwvposx, -1, zoomblocksx, mwv ? mwv->getwidth() : 0); }

void zoomeditor::move_right() { scrollview(mwvposx, 1, zoomblocksx, mwv ? mwv->getwidth() : 0); }

// Moves the view's corner one cell along one axis of the map, or in block
// mode steps to the previous or next block.
void zoomeditor::scrollview(int& position, int direction, int shown, int mapside) {
  if (!mwv) return stepblock(direction);
  const bool moved = direction < 0 ? position > 0 : position + shown < mapside;
  if (moved) position += direction;
  movedview(moved);
}

void zoomeditor::stepblock(int direction) {
  const int current = blocknum[0];
  const tileweave* set = twv && twvnum[0] >= 0 && twvnum[0] < tileweavecount() ? &twv[twvnum[0]] : nullptr;
  const bool moved = direction < 0 ? current > 0 : set && current < set->getnumofblocks() - 1;
  if (moved) setblocknum(current + direction);
  movedview(moved);
}

// A snapshot of other blocks than those shown would write them into
// whatever the view shows now; so a view that moved takes a new one.
void zoomeditor::movedview(bool moved) {
  updateblocks();
  if (moved) updateundobuffer();
}

// Coordinates.

int zoomeditor::screen_2_block(int screenx, int screeny, int& blockx, int& blocky, int& bnum) const {
  const int totalwidth = zoomblockwidth + gridwidth;
  const int totalheight = zoomblockheight + gridheight;
  const int relx = screenx - IMAGEPOSX;
  const int rely = screeny - IMAGEPOSY;
  blockx = (relx % totalwidth) / zoompixelwidth;
  blocky = (rely % totalheight) / zoompixelheight;
  bnum = (rely / totalheight) * zoomblocksx + relx / totalwidth;
  return relx % totalwidth >= zoomblockwidth || rely % totalheight >= zoomblockheight ? 1 : 0;
}

int zoomeditor::screen_2_image(int screenx, int screeny, int& imagex, int& imagey) const {
  const int totalwidth = zoomblockwidth + gridwidth;
  const int totalheight = zoomblockheight + gridheight;
  const int relx = screenx - IMAGEPOSX;
  const int rely = screeny - IMAGEPOSY;
  imagex = (relx - (relx / totalwidth) * gridwidth) / zoompixelwidth;
  imagey = (rely - (rely / totalheight) * gridheight) / zoompixelheight;
  return relx % totalwidth >= zoomblockwidth || rely % totalheight >= zoomblockheight ? 1 : 0;
}

int zoomeditor::image_2_block(int imagex, int imagey, int& blockx, int& blocky, int& bnum) const {
  blockx = imagex % TWVBLOCKWIDTH;
  blocky = imagey % TWVBLOCKHEIGHT;
  bnum = (imagey / TWVBLOCKHEIGHT) * zoomblocksx + imagex / TWVBLOCKWIDTH;
  return 0;
}

int zoomeditor::image_2_screen(int imagex, int imagey, int& screenx, int& screeny) const {
  screenx = imagex * zoompixelwidth + (imagex / TWVBLOCKWIDTH) * gridwidth + IMAGEPOSX;
  screeny = imagey * zoompixelheight + (imagey / TWVBLOCKHEIGHT) * gridheight + IMAGEPOSY;
  return 0;
}

// A rubber band's end point as an image pixel: a gap is the first pixel
// of the next cell, and the gap after the last cell is the last pixel.
void zoomeditor::screen_2_picture(int screenx, int screeny, int& imagex, int& imagey) const {
  screen_2_image(screenx, screeny, imagex, imagey);
  imagex = std::clamp(imagex, 0, imagewidth() - 1);
  imagey = std::clamp(imagey, 0, imageheight() - 1);
}

// Writing pixels.

void zoomeditor::changeblockpixel(int newval, int blockx, int blocky, int bnum) {
  unsigned char* picture = pictureof(bnum);
  if (!picture || blockx < 0 || blockx >= TWVBLOCKWIDTH || blocky < 0 || blocky >= TWVBLOCKHEIGHT) return;
  unsigned char& pixel = picture[blocky * TWVBLOCKWIDTH + blockx];
  if (pixel != static_cast<unsigned char>(newval)) twv[twvnum[bnum]].markeditpending();
  pixel = static_cast<unsigned char>(newval);
  showpixel(blockx, blocky, bnum);
  for (int j = 0; j < cellcount(); ++j)
    if (blocknum[j] == blocknum[bnum] && twvnum[j] == twvnum[bnum]) showpixel(blockx, blocky, j);
}

void zoomeditor::changeimagepixel(int newval, int imagex, int imagey) {
  if (!inimage(imagex, imagey)) return;
  int blockx, blocky, bnum;
  image_2_block(imagex, imagey, blockx, blocky, bnum);
  changeblockpixel(newval, blockx, blocky, bnum);
}

// The coordinate read-out.

std::string zoomeditor::where() const {
  int blockx = 0, blocky = 0, bnum = 0;
  const bool onpixel = mouse_is_in(image_box) == TRUE &&
                       screen_2_block(mousestatus().x, mousestatus().y, blockx, blocky, bnum) == 0 && bnum >= 0 &&
                       bnum < cellcount();
  if (!onpixel) bnum = 0;
  std::string text;
  if (mwv) {
    text = "cell " + std::to_string(mwvposx + bnum % zoomblocksx) + ", " +
           std::to_string(mwvposy + bnum / zoomblocksx);
    if (blocknum[bnum] < 0) return text + " (no cell)";
  } else {
    text = "block " + std::to_string(blocknum[bnum]);
  }
  if (onpixel) text += " pixel " + std::to_string(blockx) + ", " + std::to_string(blocky);
  return text;
}

void zoomeditor::print_coordinates() {
  session.status.set(where());
  if (mouse_is_in(image_box) == TRUE) {
    coordshown = 1;
    int blockx, blocky, bnum;
    screen_2_block(mousestatus().x, mousestatus().y, blockx, blocky, bnum);
    if (blockx == lastx && blocky == lasty) return;
    char text[24];  // two numbers of a 16-bit int with ", "
    std::snprintf(text, sizeof text, "%d, %d", blockx, blocky);
    const pointer_keeper pointer;
    hidemouse();
    erase_coordinates();
    lastx = blockx;
    lasty = blocky;
    printstring(textfont(), text, 0, 0, READOUT_TEXT_COLOR);
  } else if (coordshown == 1) {
    coordshown = 0;
    const pointer_keeper pointer;
    hidemouse();
    erase_coordinates();
  }
}

void zoomeditor::erase_coordinates() {
  drawbox(0, 0, READOUT_WIDTH, textfont().getheight(), READOUT_BACKGROUND_COLOR, READOUT_BACKGROUND_COLOR);
  lastx = lasty = -1;
}

// Undo.

void zoomeditor::updateundobuffer() {
  if (!undobuffer) return;
  for (int imagey = 0; imagey < imageheight(); ++imagey)
    for (int imagex = 0; imagex < imagewidth(); ++imagex) {
      const int color = imagepixel(imagex, imagey);
      if (color >= 0) undobuffer[imagex + imagey * imagewidth()] = static_cast<unsigned char>(color);
    }
  for (int bnum = 0; bnum < MAXZOOMCELLS; ++bnum) {
    undoblocknum[bnum] = blocknum[bnum];
    undotwvnum[bnum] = twvnum[bnum];
  }
}

void zoomeditor::restoreundobuffer() {
  if (!undobuffer) return;
  for (int imagey = 0; imagey < imageheight(); ++imagey)
    for (int imagex = 0; imagex < imagewidth(); ++imagex) {
      int blockx, blocky, bnum;
      image_2_block(imagex, imagey, blockx, blocky, bnum);
      if (blocknum[bnum] != undoblocknum[bnum] || twvnum[bnum] != undotwvnum[bnum]) continue;
      changeimagepixel(undobuffer[imagex + imagey * imagewidth()], imagex, imagey);
    }
}

// The paint tools.

namespace {

// A screen rectangle, width and height in pixels; empty when either is
// below 1.
struct rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool empty() const { return width < 1 || height < 1; }
};

// The bytes saveoutline takes for an outline of that size.
int outlinebytes(const rect& r) { return 2 * (r.width + 1) + 2 * (r.height + 1); }

// The part of the rectangle from (left, top) to (right, bottom), both
// included, that lies on the screen.
rect onscreen(int left, int top, int right, int bottom) {
  rect r;
  r.x = std::max(left, 0);
  r.y = std::max(top, 0);
  r.width = std::min(right, SCREENWIDTH - 1) - r.x + 1;
  r.height = std::min(bottom, SCREENHEIGHT - 1) - r.y + 1;
  return r;
}

}  // namespace

// The colour of a stroke: the left button's when it is down, else the
// right button's.
int zoomeditor::pressedcolor() const { return mousestatus().button1 ? color1 : color2; }

int zoomeditor::lastpicturex() const {
  return IMAGEPOSX + zoomblocksx * zoomblockwidth + (zoomblocksx - 1) * gridwidth - 1;
}

int zoomeditor::lastpicturey() const {
  return IMAGEPOSY + zoomblocksy * zoomblockheight + (zoomblocksy - 1) * gridheight - 1;
}

void zoomeditor::clamppointer() const {
  const int x = std::clamp<int>(mousestatus().x, IMAGEPOSX, lastpicturex());
  const int y = std::clamp<int>(mousestatus().y, IMAGEPOSY, lastpicturey());
  if (x != mousestatus().x || y != mousestatus().y) setmousepos(x, y);
}

// Polls until the pointer leaves (x, y) or both buttons are up.
void zoomeditor::waitformove(int x, int y) {
  do {
    getmousestatus();
    print_coordinates();
  } while (mousestatus().x == x && mousestatus().y == y && buttondown());
}

bool zoomeditor::growbuffer(std::unique_ptr<unsigned char[]>& buffer, std::size_t& capacity,
                            int needed) const {
  const std::size_t size = needed > 0 ? static_cast<std::size_t>(needed) : 1;
  if (buffer && size <= capacity) return true;
  buffer = pc::newstorage<unsigned char>(size, false);
  capacity = buffer ? size : 0;
  return buffer != nullptr;
}

// The 4-connected pixels of the pressed pixel's colour take the pressed
// button's colour: in block mode only inside the pressed cell (the block
// ends at its edge), on a map across the picture, where cells without a
// picture bound the region. Iterative, in storage the size of the view.
void zoomeditor::fillarea() {
  const int color = pressedcolor();
  int startx, starty;
  if (screen_2_image(mousestatus().x, mousestatus().y, startx, starty) != 0 || !inimage(startx, starty)) return;
  const int old = imagepixel(startx, starty);
  if (old < 0 || old == color) return;
  pixelrect bounds{0, 0, imagewidth() - 1, imageheight() - 1};
  if (!mwv) {
    bounds.left = startx - startx % TWVBLOCKWIDTH;
    bounds.top = starty - starty % TWVBLOCKHEIGHT;
    bounds.right = bounds.left + TWVBLOCKWIDTH - 1;
    bounds.bottom = bounds.top + TWVBLOCKHEIGHT - 1;
  }
  const std::size_t pixels = static_cast<std::size_t>(imagewidth() * imageheight());
  std::unique_ptr<int[]> queue = pc::newstorage<int>(pixels, false);
  std::unique_ptr<unsigned char[]> inregion = pc::newstorage<unsigned char>(pixels, true);
  if (!queue || !inregion) {
    errmsg("Not enough memory to fill");
    return;
  }
  pictureview view = takeview();
  putview(::fillarea(view, startx, starty, static_cast<unsigned char>(color), bounds, queue.get(),
                     inregion.get()),
          color);
}

// The pixels between two pointer reports are painted too, along the line
// tool's stepping, so that a fast drag leaves a connected stroke. A grid
// gap paints nothing of its own; leaving the view ends the line there.
void zoomeditor::paintpixel() {
  const int color = pressedcolor();
  bool joined = false;
  int fromx = 0, fromy = 0;
  while (buttondown()) {
    const int x = mousestatus().x;
    const int y = mousestatus().y;
    int imagex, imagey;
    if (mouse_is_in(image_box) != TRUE) {
      joined = false;
    } else if (screen_2_image(x, y, imagex, imagey) == 0 && inimage(imagex, imagey)) {
      const pixelpoint points[2] = {{fromx, fromy}, {imagex, imagey}};
      pictureview view = takeview();
      putview(
          paintstroke(view, joined ? points : points + 1, joined ? 2 : 1, static_cast<unsigned char>(color)),
          color);
      joined = true;
      fromx = imagex;
      fromy = imagey;
    }
    waitformove(x, y);
  }
}

// The screen pixels that image pixels (ax, ay) to (bx, by) cover, their
// corners in any order.
void zoomeditor::picturerect(int ax, int ay, int bx, int by, int& left, int& top, int& right,
                             int& bottom) const {
  image_2_screen(std::min(ax, bx), std::min(ay, by), left, top);
  image_2_screen(std::max(ax, bx), std::max(ay, by), right, bottom);
  right += zoompixelwidth - 1;
  bottom += zoompixelheight - 1;
}

// One loop for both rubber bands: a line from the press to where the
// pointer is now, or the outline of the image pixels that a box between
// them covers. What is returned is the press and where the pointer was
// when the buttons came up (for a box, as top-left and bottom-right).
void zoomeditor::rubberband(bool box, int& topx, int& topy, int& bottomx, int& bottomy) {
  clamppointer();
  const int corner1x = mousestatus().x;
  const int corner1y = mousestatus().y;
  std::unique_ptr<unsigned char[]> saved;
  std::size_t capacity = 0;
  for (;;) {
    clamppointer();
    const int corner2x = mousestatus().x;
    const int corner2y = mousestatus().y;
    topx = box ? std::min(corner1x, corner2x) : corner1x;
    topy = box ? std::min(corner1y, corner2y) : corner1y;
    bottomx = box ? std::max(corner1x, corner2x) : corner2x;
    bottomy = box ? std::max(corner1y, corner2y) : corner2y;
    if (!buttondown()) return;
    int ax, ay, bx, by;
    screen_2_picture(topx, topy, ax, ay);
    screen_2_picture(bottomx, bottomy, bx, by);
    rect band;
    if (box) {
      int left, top, right, bottom;
      picturerect(ax, ay, bx, by, left, top, right, bottom);
      band = onscreen(left, top, right, bottom);
    }
    if (!growbuffer(saved, capacity, box ? outlinebytes(band) : linebandbytes(ax, ay, bx, by))) {
      errmsg(box ? "Error Allocating Memory for rectangle buffer"
                 : "Error Allocating Memory for line buffer");
      return;
    }
    if (box) {
      saveoutline(band.x, band.y, band.width, band.height, saved.get());
      drawbox(band.x, band.y, band.width, band.height, BAND_COLOR, 0);
    } else {
      showlineband(ax, ay, bx, by, saved.get());
    }
    waitformove(corner2x, corner2y);
    if (box)
      restoreoutline(band.x, band.y, band.width, band.height, saved.get());
    else
      hidelineband(ax, ay, bx, by, saved.get());
  }
}

// The line's band covers the very image pixels the line will paint, each
// as large as the zoom shows it; what lay under them is kept in saved,
// pixel after pixel (a stepped line never covers a pixel twice).
int zoomeditor::linebandbytes(int x1, int y1, int x2, int y2) const {
  const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1)) + 1;
  return steps * zoompixelwidth * zoompixelheight;
}

void zoomeditor::showlineband(int x1, int y1, int x2, int y2, unsigned char* saved) const {
  const int size = zoompixelwidth * zoompixelheight;
  steppedline(x1, y1, x2, y2, [&](int x, int y) {
    int sx, sy;
    image_2_screen(x, y, sx, sy);
    storebitmap(sx, sy, zoompixelwidth, zoompixelheight, saved);
    drawbox(sx, sy, zoompixelwidth, zoompixelheight, BAND_COLOR, BAND_COLOR);
    saved += size;
  });
}

void zoomeditor::hidelineband(int x1, int y1, int x2, int y2, const unsigned char* saved) const {
  const int size = zoompixelwidth * zoompixelheight;
  steppedline(x1, y1, x2, y2, [&](int x, int y) {
    int sx, sy;
    image_2_screen(x, y, sx, sy);
    writebitmap(sx, sy, zoompixelwidth, zoompixelheight, saved);
    saved += size;
  });
}

void zoomeditor::getline(int& topx, int& topy, int& bottomx, int& bottomy) {
  rubberband(false, topx, topy, bottomx, bottomy);
}

void zoomeditor::getbox(int& topx, int& topy, int& bottomx, int& bottomy) {
  rubberband(true, topx, topy, bottomx, bottomy);
}

void zoomeditor::changeline(int x1, int y1, int x2, int y2, int color) {
  pictureview view = takeview();
  putview(::paintline(view, x1, y1, x2, y2, static_cast<unsigned char>(color)), color);
}

void zoomeditor::paintline() {
  const int color = pressedcolor();
  int topx, topy, bottomx, bottomy;
  getline(topx, topy, bottomx, bottomy);
  int x1, y1, x2, y2;
  screen_2_picture(topx, topy, x1, y1);
  screen_2_picture(bottomx, bottomy, x2, y2);
  changeline(x1, y1, x2, y2, color);
}

void zoomeditor::injectcolor() {
  const bool left = mousestatus().button1 != 0;
  int blockx, blocky, bnum;
  const bool gap = screen_2_block(mousestatus().x, mousestatus().y, blockx, blocky, bnum) == 1;
  const unsigned char* picture = gap || bnum >= cellcount() ? nullptr : pictureof(bnum);
  if (picture) (left ? color1 : color2) = picture[blocky * TWVBLOCKWIDTH + blockx];
  showpalettebox();
  waitforrelease();
}

void zoomeditor::paintbox(bool solid) {
  int topx, topy, bottomx, bottomy;
  getbox(topx, topy, bottomx, bottomy);
  int left, top, right, bottom;
  screen_2_picture(topx, topy, left, top);
  screen_2_picture(bottomx, bottomy, right, bottom);
  pictureview view = takeview();
  putview(::paintbox(view, {left, top, right, bottom}, static_cast<unsigned char>(color1)), color1);
  if (!solid) return;
  // Taken again: the outline may have changed a block that the inside
  // shows too.
  view = takeview();
  putview(fillbox(view, {left + 1, top + 1, right - 1, bottom - 1}, static_cast<unsigned char>(color2)),
          color2);
}

void zoomeditor::paintsolidbox() { paintbox(true); }

void zoomeditor::painthollowbox() { paintbox(false); }

// Pixels of cells without a picture are taken as colour 0.
void zoomeditor::injectbitmap() {
  int topx, topy, bottomx, bottomy;
  getbox(topx, topy, bottomx, bottomy);
  int left, top, right, bottom;
  screen_2_picture(topx, topy, left, top);
  screen_2_picture(bottomx, bottomy, right, bottom);
  bitmapsizex = right - left + 1;
  bitmapsizey = bottom - top + 1;
  pictureview clip = clipview(bitmapbuffer.get());
  takeclip(takeview(), left, top, clip);
}

// The clip, or a buffer of its size.
pictureview zoomeditor::clipview(unsigned char* bytes) const {
  return {bitmapsizex, bitmapsizey, bytes, nullptr};
}

// Stamps bytes, a clip-sized picture, at image (atx, aty) into the
// blocks; pixels outside the image or on cells without a picture are
// left out.
void zoomeditor::putbitmap(int atx, int aty, unsigned char* bytes) {
  pictureview view = takeview();
  putview(putclip(view, clipview(bytes), atx, aty), -1);
}

// The frame around the clip at image (atx, aty), cut to the screen;
// false when there is no memory for what lies under it.
bool zoomeditor::showframe(int atx, int aty, std::unique_ptr<unsigned char[]>& outline, std::size_t& capacity,
                           int frame[4]) const {
  int topx, topy, bottomx, bottomy;
  image_2_screen(atx, aty, topx, topy);
  image_2_screen(atx + bitmapsizex, aty + bitmapsizey, bottomx, bottomy);
  const rect r = onscreen(topx, topy, bottomx - 1, bottomy - 1);
  frame[0] = r.x;
  frame[1] = r.y;
  frame[2] = r.empty() ? 0 : r.width;
  frame[3] = r.empty() ? 0 : r.height;
  if (r.empty()) return true;
  if (!growbuffer(outline, capacity, outlinebytes(r))) return false;
  saveoutline(r.x, r.y, r.width, r.height, outline.get());
  drawbox(r.x, r.y, r.width, r.height, STAMP_FRAME_COLOR, 0);
  return true;
}

// Polls until the clip's corner, which follows the pointer, moves or the
// left button comes up. The clip is held inside the image (a clip larger
// than the image at its top-left corner) and the pointer with it, but
// never off the screen.
void zoomeditor::followpointer(int& curx, int& cury) {
  const int oldx = curx;
  const int oldy = cury;
  do {
    getmousestatus();
    print_coordinates();
    screen_2_image(mousestatus().x, mousestatus().y, curx, cury);
    if (curx >= 0 && cury >= 0 && curx + bitmapsizex <= imagewidth() && cury + bitmapsizey <= imageheight())
      continue;
    curx = std::min(std::max(curx, 0), imagewidth() - bitmapsizex);
    cury = std::min(std::max(cury, 0), imageheight() - bitmapsizey);
    int screenx, screeny;
    image_2_screen(curx, cury, screenx, screeny);
    setmousepos(std::clamp(screenx, 0, SCREENWIDTH - 1), std::clamp(screeny, 0, SCREENHEIGHT - 1));
  } while (curx == oldx && cury == oldy && mousestatus().button1);
}

// During the drag the clip is written into the blocks and taken out
// again at every move, so the view shows it as it would land; it stays
// where the left button comes up. Only the left button stamps.
void zoomeditor::paintbitmap() {
  if (bitmapsizex == 0 || bitmapsizey == 0) return errmsg("No Bitmap Selected");
  const std::unique_ptr<unsigned char[]> background =
      pc::newstorage<unsigned char>(static_cast<std::size_t>(bitmapsizex * bitmapsizey), true);
  if (!background) return errmsg("Error allocating background buffer");
  if (!mousestatus().button1) return;
  int curx, cury;
  screen_2_image(mousestatus().x, mousestatus().y, curx, cury);
  std::unique_ptr<unsigned char[]> outline;
  std::size_t capacity = 0;
  while (mousestatus().button1) {
    pictureview under = clipview(background.get());
    takeclip(takeview(), curx, cury, under);
    putbitmap(curx, cury, bitmapbuffer.get());
    int frame[4];
    if (!showframe(curx, cury, outline, capacity, frame))
      return errmsg("Error Allocating Memory for rectangle buffer");
    const int oldx = curx;
    const int oldy = cury;
    followpointer(curx, cury);
    if (frame[2] > 0) restoreoutline(frame[0], frame[1], frame[2], frame[3], outline.get());
    putbitmap(oldx, oldy, background.get());
  }
  putbitmap(curx, cury, bitmapbuffer.get());
}
