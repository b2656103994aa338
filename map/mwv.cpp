#include "map/mwv.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "files/binio.h"
#include "files/bmp.h"
#include "files/config.h"
#include "files/serial.h"
#include "gui/guifunc.h"
#include "map/mwvcntrl.h"
#include "map/mwvmap.h"
#include "pixeleditor/zoomedit.h"
#include "platform/dosfs.h"
#include "platform/keys.h"
#include "platform/pc.h"
#include "platform/storage.h"
#include "screen/mouse.h"
#include "screen/vga.h"

namespace {

using cells = std::unique_ptr<unsigned char[]>;

constexpr int VERSION = 1;
constexpr int MAXSIDE = 255;

template <typename T>
T refuse(const char* message, T result) {
  errmsg(message);
  return result;
}

bool fitsside(int side) { return side >= 0 && side <= MAXSIDE; }

bool readheader(binreader& in, mwvheader& h) {
  in.bytes(h.sig, sizeof h.sig);
  h.version = in.u8();
  h.palette_serial_num = in.u16();
  h.num_of_tileweaves = in.u8();
  h.width = in.u8();
  h.height = in.u8();
  h.topborder = in.u16();
  h.bottomborder = in.u16();
  h.leftborder = in.u16();
  h.rightborder = in.u16();
  in.bytes(h.reserved, sizeof h.reserved);
  return !in.failed();
}

void writeheader(binwriter& out, const mwvheader& h) {
  out.bytes(h.sig, sizeof h.sig);
  out.u8(h.version);
  out.u16(h.palette_serial_num);
  out.u8(h.num_of_tileweaves);
  out.u8(h.width);
  out.u8(h.height);
  out.u16(h.topborder);
  out.u16(h.bottomborder);
  out.u16(h.leftborder);
  out.u16(h.rightborder);
  out.bytes(h.reserved, sizeof h.reserved);
}

// Only MAXTWVS tile sets can be held, and a map without one shows
// nothing: such counts make the file no map of ours.
int checkheader(const mwvheader& h) {
  if (std::memcmp(h.sig, "MFF", sizeof h.sig) != 0)
    return refuse("Invalid Mapweave File", INVALID_FORMAT_ERROR);
  if (h.version != VERSION) return refuse("This editor supports Mapweave format 1", INVALID_FORMAT_ERROR);
  if (h.num_of_tileweaves == 0 || h.num_of_tileweaves > MAXTWVS)
    return refuse("Invalid Mapweave File", INVALID_FORMAT_ERROR);
  return NO_ERROR;
}

int tileweavecount(const mwvheader& h) {
  return h.num_of_tileweaves < MAXTWVS ? h.num_of_tileweaves : MAXTWVS;
}

}  // namespace

cells mapweave::newcells(int count, bool cleared) {
  return pc::newstorage<unsigned char>(count > 0 ? static_cast<std::size_t>(count) : 0, cleared);
}

mapweave::mapweave() {
  block_data = newcells(getcellcount());
  tileweave_data = newcells(getcellcount());
  if (!block_data || !tileweave_data) {
    errmsg("Unable to allocate memory for mapweave");
    pc::exit(255);
  }
  arraywidth = header.width;
  arrayheight = header.height;
  setdefault_mask("*.MWV");
  setfile_type_string("Mapweave");
}

const tileweave* mapweave::tileweave_of(int cell) const {
  if (cell < 0 || cell >= getcellcount()) return nullptr;
  const int index = tileweave_data[cell];
  return index < tileweavecount(header) ? &bitdata[index] : nullptr;
}

int mapweave::resizecells(int width, int height) {
  if (!fitsside(width) || !fitsside(height)) return GENERIC_ERROR;
  cells blocks = newcells(width * height);
  cells sets = newcells(width * height);
  if (!blocks || !sets) return MEMORY_ERROR;
  header.width = static_cast<unsigned char>(width);
  header.height = static_cast<unsigned char>(height);
  adoptcells(std::move(blocks), std::move(sets));
  return NO_ERROR;
}

void mapweave::adoptcells(cells blocks, cells sets) {
  block_data = std::move(blocks);
  tileweave_data = std::move(sets);
  arraywidth = header.width;
  arrayheight = header.height;
}

// The cells stay as they are until the dialog has said OK: a cancelled
// new map is the old map, cells and all.
int mapweave::create() {
  const mwvheader keptheader = header;
  unsigned char keptserials[MAXTWVS];
  std::memcpy(keptserials, tileweave_serial_num, sizeof keptserials);
  header.width = DEFAULT_MAPWEAVE_WIDTH;
  header.height = DEFAULT_MAPWEAVE_HEIGHT;
  header.palette_serial_num = 0;
  header.num_of_tileweaves = 1;
  header.topborder = header.bottomborder = header.leftborder = header.rightborder = 0;
  tileweave_serial_num[0] = 0;
  if (edit_mapweave_config(this) == CANCEL) {
    header = keptheader;
    std::memcpy(tileweave_serial_num, keptserials, sizeof keptserials);
    return CANCEL;
  }
  if (resizecells(header.width, header.height) != NO_ERROR) {
    errmsg("Error allocating memory for new mapweave");
    header.width = static_cast<unsigned char>(arraywidth);
    header.height = static_cast<unsigned char>(arrayheight);
    std::memset(block_data.get(), 0, getcellcount());
    std::memset(tileweave_data.get(), 0, getcellcount());
  }
  ++arrivals;
  return OK;
}

// Written beside the old file, which is replaced only once the whole new
// file is on the disk.
int mapweave::save(const char* path) {
  dos::replacement file(path);
  if (!file.file()) return refuse("Couldn't open file", FILE_OPEN_ERROR);
  binwriter out(file.file());
  writeheader(out, header);
  out.bytes(tileweave_serial_num, header.num_of_tileweaves);
  out.bytes(block_data.get(), getcellcount());
  out.bytes(tileweave_data.get(), getcellcount());
  if (out.failed() || !file.commit()) return refuse("Error writing to file", FILE_WRITE_ERROR);
  return NO_ERROR;
}

// Read into new storage and taken over only when the whole file is good,
// so a file that fails leaves the map as it was.
int mapweave::load(const char* path) {
  file_handle file(dos::fopen(path, "rb"));
  if (!file) return refuse("Couldn't open file", FILE_OPEN_ERROR);
  binreader in(file.get());
  mwvheader loaded;
  if (!readheader(in, loaded)) return refuse("Error reading file", FILE_READ_ERROR);
  const int checked = checkheader(loaded);
  if (checked != NO_ERROR) return checked;
  const int count = loaded.width * loaded.height;
  // Every byte of both arrays comes from the file.
  cells blocks = newcells(count, false);
  cells sets = newcells(count, false);
  if (!blocks || !sets) return refuse("Error allocating memory for new mapweave", MEMORY_ERROR);
  unsigned char serials[MAXTWVS];
  in.bytes(serials, loaded.num_of_tileweaves);
  in.bytes(blocks.get(), count);
  in.bytes(sets.get(), count);
  if (in.failed()) return refuse("Error reading file", FILE_READ_ERROR);
  header = loaded;
  std::memcpy(tileweave_serial_num, serials, loaded.num_of_tileweaves);
  adoptcells(std::move(blocks), std::move(sets));
  ++arrivals;
  return NO_ERROR;
}

namespace {

// The file a serial number stands for in a table; empty when the table
// has no such entry.
void wantedpath(const serial_table& table, int serial, char* dest) {
  if (table.getpath(serial, dest) != 0) dest[0] = '\0';
}

std::string fileof(const io_file& document) {
  char path[MAX_PATH_LENGTH];
  return document.getdefault_path().getpath(path);
}

// True when the question was answered without Cancel and any save it
// asked for was made: a failed save counts as Cancel.
bool offered(io_file& document) { return document.promptsave() == 0 && document.getlastchoice() != CANCEL; }

}  // namespace

// The files a map's parts name, slot by slot.
struct mapweave::wanted {
  explicit wanted(const mapweave_parts& parts) : count(parts.count) {
    for (int n = 0; n < count; ++n) wantedpath(twvtable, parts.serials[n], tileweave[n]);
    wantedpath(hwvtable, parts.palette, hueweave);
  }
  int count;
  char tileweave[MAXTWVS][MAX_PATH_LENGTH] = {};
  char hueweave[MAX_PATH_LENGTH] = {};
};

mapweave_parts mapweave::getparts() const {
  mapweave_parts parts;
  parts.count = tileweavecount(header);
  std::memcpy(parts.serials, tileweave_serial_num, sizeof parts.serials);
  parts.palette = header.palette_serial_num;
  return parts;
}

// Slot n has its file, or has tried it: a load that failed is not
// repeated (nor its create question asked again) until the number changes.
bool mapweave::settled(int n, const wanted& w) const {
  return n < w.count && w.tileweave[n][0] != '\0' && samefile(fileof(bitdata[n]).c_str(), w.tileweave[n]);
}

// Another slot whose set is the file slot n wants and is not wanted where
// it is; -1 when there is none.
int mapweave::holderof(int n, const wanted& w, const bool* taken) const {
  for (int m = 0; m < MAXTWVS; ++m) {
    if (m == n || taken[m] || !bitdata[m].getholdsfile() || settled(m, w)) continue;
    if (samefile(fileof(bitdata[m]).c_str(), w.tileweave[n])) return m;
  }
  return -1;
}

bool mapweave::offerdisplaced(const bool* displaced, bool palettedisplaced) {
  for (int m = 0; m < MAXTWVS; ++m)
    if (displaced[m] && !offered(bitdata[m])) return false;
  return !palettedisplaced || offered(paldata);
}

// Every question is answered before anything is let go, so a Cancel at
// the last one leaves every object as it was.
int mapweave::release_displaced(const mapweave_parts& next, int which) {
  const wanted w(next);
  bool kept[MAXTWVS] = {};
  for (int n = 0; n < w.count; ++n) {
    if (settled(n, w)) {
      kept[n] = true;
      continue;
    }
    const int holder = holderof(n, w, kept);
    if (holder >= 0) kept[holder] = true;
  }
  bool displaced[MAXTWVS] = {};
  for (int m = 0; m < MAXTWVS; ++m)
    displaced[m] = (which & TILEWEAVES) && bitdata[m].getholdsfile() && !kept[m];
  const bool palettedisplaced =
      (which & HUEWEAVE) && paldata.getholdsfile() && !samefile(fileof(paldata).c_str(), w.hueweave);
  if (!offerdisplaced(displaced, palettedisplaced)) {
    lastchoice = CANCEL;
    return CANCEL;
  }
  for (int m = 0; m < MAXTWVS; ++m)
    if (displaced[m]) bitdata[m].release();
  if (palettedisplaced) paldata.release();
  return OK;
}

// A set that a later slot wants is moved there before this slot is read
// over, so it is neither lost nor read again.
void mapweave::settleslot(int n, const wanted& w, int& result) {
  const bool none[MAXTWVS] = {};
  const int holder = holderof(n, w, none);
  if (holder >= 0) return bitdata[n].swapwith(bitdata[holder]);
  for (int k = n + 1; k < w.count && bitdata[n].getholdsfile();) {
    if (!settled(k, w) && samefile(fileof(bitdata[n]).c_str(), w.tileweave[k])) {
      bitdata[n].swapwith(bitdata[k]);
      k = n + 1;
    } else {
      ++k;
    }
  }
  if (bitdata[n].quickload(w.tileweave[n]) != 0) {
    errmsg("Error loading tileweave");
    result = -1;
  }
}

// -1 also for a set that an earlier load could not read.
int mapweave::settle_tileweaves() {
  const wanted w(getparts());
  int result = 0;
  for (int n = 0; n < w.count; ++n)
    if (!settled(n, w)) settleslot(n, w, result);
  for (int n = 0; n < w.count; ++n)
    if (!bitdata[n].getholdsfile()) result = -1;
  return result;
}

int mapweave::settle_hueweave() {
  char path[MAX_PATH_LENGTH];
  wantedpath(hwvtable, header.palette_serial_num, path);
  if (path[0] == '\0') return GENERIC_ERROR;
  if (samefile(fileof(paldata).c_str(), path)) return paldata.getholdsfile() ? 0 : -1;
  int result = 0;
  if (paldata.quickload(path) != 0) {
    errmsg("Error loading hueweave");
    result = -1;
  }
  paldata.setpal();
  return result;
}

// Every serial number is checked before any tile set is read; the user
// puts wrong ones right in the settings dialog until all are good.
int mapweave::load_tileweaves() {
  char path[MAX_PATH_LENGTH];
  for (int n = 0; n < tileweavecount(header);) {
    if (twvtable.getpath(tileweave_serial_num[n], path) == 0) {
      ++n;
      continue;
    }
    putmessage("Message", "Invalid tileweave serial number");
    edit_mapweave_config(this);
    n = 0;
  }
  if (release_displaced(getparts(), TILEWEAVES) != OK) return GENERIC_ERROR;
  return settle_tileweaves();
}

int mapweave::load_hueweave() {
  char path[MAX_PATH_LENGTH];
  while (hwvtable.getpath(header.palette_serial_num, path) != 0) {
    putmessage("Message", "Invalid hueweave serial number");
    edit_mapweave_config(this);
  }
  if (release_displaced(getparts(), HUEWEAVE) != OK) return GENERIC_ERROR;
  return settle_hueweave();
}

// Each set is offered as the file it holds, whatever the table now says
// the number stands for; a set that holds no file has nothing to save.
// The map's lastchoice follows each answer; Cancel ends the questions.
int mapweave::save_tileweaves() {
  for (int n = 0; n < tileweavecount(header); ++n) {
    if (!bitdata[n].getholdsfile()) continue;
    if (bitdata[n].promptsave() != 0) return refuse("Error saving tileweave", GENERIC_ERROR);
    lastchoice = bitdata[n].getlastchoice();
    if (lastchoice == CANCEL) return 0;
  }
  return 0;
}

int mapweave::save_hueweave() {
  if (!paldata.getholdsfile()) return 0;
  if (paldata.promptsave() != 0) return refuse("Error saving hueweave", GENERIC_ERROR);
  lastchoice = paldata.getlastchoice();
  return 0;
}

bool mapweave::takesnapshot(snapshot& s) const {
  s.blocks = newcells(getcellcount(), false);
  s.sets = newcells(getcellcount(), false);
  if (!s.blocks || !s.sets) return refuse("Error allocating memory", false);
  std::memcpy(s.blocks.get(), block_data.get(), getcellcount());
  std::memcpy(s.sets.get(), tileweave_data.get(), getcellcount());
  s.header = header;
  std::memcpy(s.serials, tileweave_serial_num, sizeof s.serials);
  s.path = default_path;
  s.named = has_default_filename;
  s.holds = holdsfile;
  return true;
}

void mapweave::restore(snapshot& s) {
  header = s.header;
  std::memcpy(tileweave_serial_num, s.serials, sizeof s.serials);
  adoptcells(std::move(s.blocks), std::move(s.sets));
  restorename(s);
}

void mapweave::restorename(const snapshot& s) {
  default_path = s.path;
  has_default_filename = s.named;
  holdsfile = s.holds;
}

// Map settings.

// The working copies come back only once the objects the map would no
// longer name have been offered for saving: a Cancel there is a Cancel of
// the dialog, and the map stays as it was.
int edit_mapweave_config(mapweave* mwvdata) {
  const int oldwidth = mwvdata->getwidth();
  const int oldheight = mwvdata->getheight();
  mapweave_control_box box;
  box.setdata(mwvdata->header);
  box.settwvnumbers(mwvdata->tileweave_serial_num);
  box.activate();
  if (box.getlastchoice() != OK) return CANCEL;
  const mwvheader chosen = box.getdata();
  mapweave_parts next;
  next.count = chosen.num_of_tileweaves < MAXTWVS ? chosen.num_of_tileweaves : MAXTWVS;
  box.gettwvnumbers(next.serials);
  next.palette = chosen.palette_serial_num;
  if (mwvdata->release_displaced(next) != OK) return CANCEL;
  mwvdata->header = chosen;
  std::memcpy(mwvdata->tileweave_serial_num, next.serials, sizeof next.serials);
  if (box.getsizechanged())
    changesize(mwvdata, oldwidth, oldheight, mwvdata->getwidth(), mwvdata->getheight());
  mwvdata->settle_tileweaves();
  mwvdata->settle_hueweave();
  return OK;
}

namespace {

// Header and arrays agree again at the size the arrays have, which is
// the old size everywhere but inside create(), where it is the size
// create() will replace anyway.
int keeparrays(mapweave* m, const char* message, int result) {
  m->header.width = static_cast<unsigned char>(m->getarraywidth());
  m->header.height = static_cast<unsigned char>(m->getarrayheight());
  if (message) errmsg(message);
  return result;
}

int smaller(int a, int b) { return a < b ? a : b; }
int kept(int old, int held, int now) {
  const int side = smaller(smaller(old, held), now);
  return side > 0 ? side : 0;
}

}  // namespace

// The cells are read as the arrays lay them out: inside create() the
// header already says 64 x 64 while the arrays still hold the old map,
// so only what they really hold is copied.
int changesize(mapweave* mwvdata, int oldwidth, int oldheight, int newwidth, int newheight) {
  if (!fitsside(newwidth) || !fitsside(newheight)) return keeparrays(mwvdata, nullptr, GENERIC_ERROR);
  cells blocks = mapweave::newcells(newwidth * newheight);
  cells sets = mapweave::newcells(newwidth * newheight);
  if (!blocks || !sets) return keeparrays(mwvdata, "Couldn't reallocate memory", MEMORY_ERROR);
  const int from = mwvdata->getarraywidth();
  const int keptwidth = kept(oldwidth, from, newwidth);
  const int keptheight = kept(oldheight, mwvdata->getarrayheight(), newheight);
  for (int y = 0; y < keptheight; ++y) {
    std::memcpy(blocks.get() + y * newwidth, mwvdata->getblock_data() + y * from, keptwidth);
    std::memcpy(sets.get() + y * newwidth, mwvdata->gettileweave_data() + y * from, keptwidth);
  }
  mwvdata->header.width = static_cast<unsigned char>(newwidth);
  mwvdata->header.height = static_cast<unsigned char>(newheight);
  mwvdata->adoptcells(std::move(blocks), std::move(sets));
  return NO_ERROR;
}

// The map editor follows.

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

int larger(int a, int b) { return a > b ? a : b; }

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
  tileweavenumber.setpromptfont(&basefont);
  tileweavenumber.setinputfont(&basefont);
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

mapweave_editor::mapweave_editor() = default;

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
}

void mapweave_editor::refresh() {
  writescreen(xcorner, ycorner);
  showcursor();
}

void mapweave_editor::edit() {
  keepinrange();
  clamp();
  mwvdata->paldata.setpal();
  showscreen();
  about();
  showmouse();
  mapweave_command command = cmd::nothing;
  while (command != cmd::quit) {
    getmousestatus();
    const bool key = pc::kbhit();
    const bool button = mousestatus.button1 || mousestatus.button2;
    const bool edge = mousestatus.x == 0 || mousestatus.y == 0 || mousestatus.x == SCREENWIDTH - 1 ||
                      mousestatus.y == SCREENHEIGHT - 1;
    if (!key && !button && !edge) continue;
    hidemouse();
    command = cmd::nothing;
    if (key) command = parse_keyboard();
    if (button || edge) command = parse_mouse();
    command = runcommand(command);
    refresh();
    waitforrelease();
    showmouse();
  }
}

mapweave_command mapweave_editor::parse_keyboard() {
  const int ch = pc::getch();
  if (ch == 0) {
    const int code = static_cast<unsigned char>(pc::getch());
    const bool shifted = (pc::shift_flags() & (pc::SHIFT_RIGHT | pc::SHIFT_LEFT)) != 0;
    switch (code) {
      case keys::SCAN_UP: return shifted ? cmd::decrement_blocksizey : cmd::cursor_up;
      case keys::SCAN_DOWN: return shifted ? cmd::increment_blocksizey : cmd::cursor_down;
      case keys::SCAN_LEFT: return shifted ? cmd::decrement_blocksizex : cmd::cursor_left;
      case keys::SCAN_RIGHT: return shifted ? cmd::increment_blocksizex : cmd::cursor_right;
      case keys::SCAN_CTRL_UP: return cmd::scroll_up;
      case keys::SCAN_CTRL_DOWN: return cmd::scroll_down;
      case keys::SCAN_CTRL_LEFT: return cmd::scroll_left;
      case keys::SCAN_CTRL_RIGHT: return cmd::scroll_right;
      case keys::SCAN_CTRL_KEYPAD_PLUS: return cmd::increment_current_tileweave;
      case keys::SCAN_CTRL_KEYPAD_MINUS: return cmd::decrement_current_tileweave;
      default: return cmd::nothing;
    }
  }
  switch (std::toupper(ch)) {
    case keys::ENTER: return cmd::set_defaultblock;
    case keys::ESC: return cmd::quit;
    case ' ': return cmd::set_cursorblock;
    case '+': return cmd::increment_cursorblock;
    case '-': return cmd::decrement_cursorblock;
    case 'A': return cmd::show_about;
    case 'B': return cmd::edit_tileweave;
    case 'C': return cmd::control_mapweave;
    case 'E': return cmd::edit_image;
    case 'L': return cmd::load_mapweave;
    case 'M': return cmd::show_map;
    case 'N': return cmd::new_mapweave;
    case 'S': return cmd::save_mapweave;
    case 'V': return cmd::show_bmp;
    case 'W': return cmd::editor_config;
    default: return cmd::nothing;
  }
}

mapweave_command mapweave_editor::parse_mouse() {
  const int x = mousestatus.x;
  const int y = mousestatus.y;
  mapweave_command command = cmd::nothing;
  if (mousestatus.button1) {
    if (mouse_is_in(control_panel.gethost())) {
      command = control_panel.activate();
    } else {
      clickxpos = xcorner + x / TWVBLOCKWIDTH;
      clickypos = ycorner + y / TWVBLOCKHEIGHT;
      command = cmd::setpos;
    }
  }
  if (mousestatus.button2 && 0 < x && x < MAP_AREA_WIDTH && 0 < y && y < SCREENHEIGHT) {
    clickxpos = xcorner + x / TWVBLOCKWIDTH;
    clickypos = ycorner + y / TWVBLOCKHEIGHT;
    command = cmd::setdata;
  }
  if (x == 0) command = cmd::scroll_left;
  if (y == 0) command = cmd::scroll_up;
  if (x == SCREENWIDTH - 1) command = cmd::scroll_right;
  if (y == SCREENHEIGHT - 1) command = cmd::scroll_down;
  return command;
}

// Puts the block buffer's cells within the cursor size at map cell (x, y)
// and on to the right and down, as far as the map reaches.
void mapweave_editor::stamp(int x, int y) {
  const int width = mwvdata->getwidth();
  const int height = mwvdata->getheight();
  for (int row = 0; row < blocksizey; ++row)
    for (int column = 0; column < blocksizex; ++column) {
      if (x + column < 0 || y + row < 0 || x + column >= width || y + row >= height) continue;
      const int cell = (y + row) * width + x + column;
      mwvdata->getblock_data()[cell] = blockbuffer[row * MAXCURSORSIZEX + column];
      mwvdata->gettileweave_data()[cell] = tileweavebuffer[row * MAXCURSORSIZEX + column];
    }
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
  const int cell = ypos * mwvdata->getwidth() + xpos;
  unsigned char& block = mwvdata->getblock_data()[cell];
  unsigned char& set = mwvdata->gettileweave_data()[cell];
  const int blocks = mwvdata->bitdata[current_tileweave].getnumofblocks();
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

bool mapweave_editor::runviewcommand(mapweave_command c) {
  const int width = mwvdata->getwidth();
  const int height = mwvdata->getheight();
  switch (c) {
    case cmd::cursor_up: --ypos; return true;
    case cmd::cursor_down: ++ypos; return true;
    case cmd::cursor_left: --xpos; return true;
    case cmd::cursor_right: ++xpos; return true;
    case cmd::scroll_up:
      if (ycorner > 0) --ycorner;
      if (ypos + blocksizey > ycorner + MWVSCREENHEIGHT) --ypos;
      pc::delay(SCROLL_PAUSE_MS);
      return true;
    case cmd::scroll_down:
      if (ycorner < height - MWVSCREENHEIGHT) ++ycorner;
      if (ypos < ycorner) ++ypos;
      pc::delay(SCROLL_PAUSE_MS);
      return true;
    case cmd::scroll_left:
      if (xcorner > 0) --xcorner;
      if (xpos + blocksizex > xcorner + MWVSCREENWIDTH) --xpos;
      pc::delay(SCROLL_PAUSE_MS);
      return true;
    case cmd::scroll_right:
      if (xcorner < width - MWVSCREENWIDTH) ++xcorner;
      if (xpos < xcorner) ++xpos;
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
// stay in memory as they were, for another try or another name.
bool mapweave_editor::savemap() { return mwvdata->offersave(); }

bool mapweave_editor::saveeverything() {
  if (!savemap()) return false;
  if (mwvdata->save_tileweaves() != 0 || mwvdata->getlastchoice() == CANCEL) return false;
  return mwvdata->save_hueweave() == 0 && mwvdata->getlastchoice() != CANCEL;
}

// The tile sets and the palette are read only when another map came in;
// a Cancel at the questions about the ones it no longer names puts the
// old map back as it was.
void mapweave_editor::loadmap() {
  mapweave::snapshot before;
  if (!mwvdata->takesnapshot(before)) return;
  const long arrivals = mwvdata->getarrivals();
  mwvdata->promptload();
  if (mwvdata->getarrivals() == arrivals) return mwvdata->restorename(before);
  if (mwvdata->release_displaced(mwvdata->getparts()) != OK) return mwvdata->restore(before);
  mwvdata->load_tileweaves();
  mwvdata->load_hueweave();
}

bool mapweave_editor::runfilecommand(mapweave_command c) {
  switch (c) {
    case cmd::load_mapweave: loadmap(); return true;
    case cmd::save_mapweave: saveeverything(); return true;
    case cmd::new_mapweave:
      if (!savemap()) return true;
      xpos = ypos = xcorner = ycorner = 0;
      mwvdata->create();
      return true;
    case cmd::control_mapweave: edit_mapweave_config(mwvdata); return true;
    case cmd::editor_config:
      if (fileconfig.edit() == OK) fileconfig.quicksave();
      return true;
    default: return false;
  }
}

// The pixel editor opens on the region whose top-left cell is the cursor,
// reaching every tile set of the map through the first.
void mapweave_editor::editregion() {
  zoomeditor zoom;
  zoom.settileweave(&mwvdata->bitdata[0]);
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
  return saveeverything() ? cmd::quit : cmd::nothing;
}

mapweave_command mapweave_editor::runcommand(mapweave_command c) {
  keepinrange();
  if (!runcellcommand(c) && !runviewcommand(c) && !runfilecommand(c)) {
    switch (c) {
      case cmd::show_map: {
        mapweave_map overview;
        overview.setmwv(mwvdata);
        overview.settwv(&mwvdata->bitdata[0]);
        overview.setposx(xcorner);
        overview.setposy(ycorner);
        overview.activate();
        showscreen();
        break;
      }
      case cmd::show_bmp:
        viewbmp();
        showscreen();
        break;
      case cmd::edit_tileweave:
        clrscreen();
        edittileweave(&mwvdata->bitdata[current_tileweave]);
        showscreen();
        break;
      case cmd::show_about: about(); break;
      case cmd::edit_image: editregion(); break;
      case cmd::quit: c = confirmquit(); break;
      default: break;
    }
  }
  keepinrange();
  clamp();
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
  blocksizex = larger(1, smaller(blocksizex, w));
  blocksizey = larger(1, smaller(blocksizey, h));
  xpos = larger(xpos, 0);
  ypos = larger(ypos, 0);
  if (xpos + blocksizex > w) xpos = w - blocksizex;
  if (ypos + blocksizey > h) ypos = h - blocksizey;
  if (xcorner > xpos) xcorner = xpos;
  if (ycorner > ypos) ycorner = ypos;
  if (xpos + blocksizex > xcorner + MWVSCREENWIDTH) xcorner = xpos + blocksizex - MWVSCREENWIDTH;
  if (ypos + blocksizey > ycorner + MWVSCREENHEIGHT) ycorner = ypos + blocksizey - MWVSCREENHEIGHT;
  xcorner = larger(xcorner, 0);
  ycorner = larger(ycorner, 0);
  if (xcorner + MWVSCREENWIDTH > w) xcorner = w - MWVSCREENWIDTH;
  if (ycorner + MWVSCREENHEIGHT > h) ycorner = h - MWVSCREENHEIGHT;
  xcorner = larger(xcorner, 0);
  ycorner = larger(ycorner, 0);
  xpos = larger(xpos, 0);
  ypos = larger(ypos, 0);
}
