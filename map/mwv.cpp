#include "map/mwv.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "files/binio.h"
#include "files/serial.h"
#include "gui/guifunc.h"
#include "map/mwvcntrl.h"
#include "platform/dosfs.h"
#include "platform/pc.h"
#include "platform/storage.h"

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
int checkheader(const mwvheader& h, const char*& why) {
  if (std::memcmp(h.sig, "MFF", sizeof h.sig) != 0)
    return refusedread("Invalid Mapweave File", INVALID_FORMAT_ERROR, why);
  if (h.version != VERSION)
    return refusedread("This editor supports Mapweave format 1", INVALID_FORMAT_ERROR, why);
  if (h.num_of_tileweaves == 0 || h.num_of_tileweaves > MAXTWVS)
    return refusedread("Invalid Mapweave File", INVALID_FORMAT_ERROR, why);
  return NO_ERROR;
}

int tileweavecount(const mwvheader& h) { return std::min<int>(h.num_of_tileweaves, MAXTWVS); }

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
  const struct making {
    explicit making(bool& f) : flag(f) { flag = true; }
    ~making() { flag = false; }
    bool& flag;
  } during(creating);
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

// While create() runs, the header holds the new map's size and parts and
// the arrays the old map's cells: a copy written then (on an alarm or a
// stop, which come at any poll of its dialogs) would read past the arrays
// and hold neither map, so none is written.
int mapweave::writecontents(std::FILE* file) {
  if (creating) return GENERIC_ERROR;
  binwriter out(file);
  writeheader(out, header);
  out.bytes(tileweave_serial_num, header.num_of_tileweaves);
  out.bytes(block_data.get(), getcellcount());
  out.bytes(tileweave_data.get(), getcellcount());
  return out.finish() ? NO_ERROR : FILE_WRITE_ERROR;
}

// Written beside the old file, which is replaced only once the whole new
// file is on the disk.
int mapweave::save(const char* path) {
  dos::replacement file(path);
  if (!file.file()) return refuse("Couldn't open file", FILE_OPEN_ERROR);
  if (writecontents(file.file()) != NO_ERROR || !file.commit())
    return refuse("Error writing to file", FILE_WRITE_ERROR);
  return NO_ERROR;
}

int mapweave::load(const char* path) {
  file_handle file(dos::fopen(path, "rb"));
  if (!file) return refuse("Couldn't open file", FILE_OPEN_ERROR);
  const char* why = "";
  const int result = readcontents(file.get(), false, why);
  return result == NO_ERROR ? NO_ERROR : refuse(why, result);
}

// Read into new storage and taken over only when the whole file is good,
// so a file that fails leaves the map as it was.
int mapweave::readcontents(std::FILE* file, bool whole, const char*& why) {
  binreader in(file);
  mwvheader loaded;
  if (!readheader(in, loaded)) return refusedread("Error reading file", FILE_READ_ERROR, why);
  const int checked = checkheader(loaded, why);
  if (checked != NO_ERROR) return checked;
  const int count = loaded.width * loaded.height;
  // Every byte of both arrays comes from the file.
  cells blocks = newcells(count, false);
  cells sets = newcells(count, false);
  if (!blocks || !sets) return refusedread("Error allocating memory for new mapweave", MEMORY_ERROR, why);
  unsigned char serials[MAXTWVS];
  in.bytes(serials, loaded.num_of_tileweaves);
  in.bytes(blocks.get(), count);
  in.bytes(sets.get(), count);
  if (in.failed() || (whole && !in.atend())) return refusedread("Error reading file", FILE_READ_ERROR, why);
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
bool offered(io_file& document) { return document.offersave(); }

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
// puts wrong ones right in the settings dialog until all are good. A
// number put right is a change the file does not hold yet.
int mapweave::load_tileweaves() {
  char path[MAX_PATH_LENGTH];
  for (int n = 0; n < tileweavecount(header);) {
    if (twvtable.getpath(tileweave_serial_num[n], path) == 0) {
      ++n;
      continue;
    }
    putmessage("Message", "Invalid tileweave serial number");
    if (edit_mapweave_config(this) == OK) markchanged();
    n = 0;
  }
  if (release_displaced(getparts(), TILEWEAVES) != OK) return GENERIC_ERROR;
  return settle_tileweaves();
}

int mapweave::load_hueweave() {
  char path[MAX_PATH_LENGTH];
  while (hwvtable.getpath(header.palette_serial_num, path) != 0) {
    putmessage("Message", "Invalid hueweave serial number");
    if (edit_mapweave_config(this) == OK) markchanged();
  }
  if (release_displaced(getparts(), HUEWEAVE) != OK) return GENERIC_ERROR;
  return settle_hueweave();
}

// Each set is offered as the file it holds, whatever the table now says
// the number stands for; a set that holds no file has nothing to save.
// The map's lastchoice follows each answer; Cancel ends the questions.
int mapweave::save_tileweaves(bool onlychanged) {
  lastchoice = NO;
  for (int n = 0; n < tileweavecount(header); ++n) {
    if (!bitdata[n].getholdsfile() || (onlychanged && !bitdata[n].getchanged())) continue;
    if (bitdata[n].promptsave() != 0) return refuse("Error saving tileweave", GENERIC_ERROR);
    lastchoice = bitdata[n].getlastchoice();
    if (lastchoice == CANCEL) return 0;
  }
  return 0;
}

bool mapweave::anychanged() const {
  if (getchanged() || paldata.getchanged()) return true;
  for (int n = 0; n < tileweavecount(header); ++n)
    if (bitdata[n].getchanged()) return true;
  return false;
}

int mapweave::save_hueweave(bool onlychanged) {
  lastchoice = NO;
  if (!paldata.getholdsfile() || (onlychanged && !paldata.getchanged())) return 0;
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
  s.file = getstate();
  return true;
}

void mapweave::restore(snapshot& s) {
  header = s.header;
  std::memcpy(tileweave_serial_num, s.serials, sizeof s.serials);
  adoptcells(std::move(s.blocks), std::move(s.sets));
  restorename(s);
}

void mapweave::restorename(const snapshot& s) { setstate(s.file); }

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
  next.count = std::min<int>(chosen.num_of_tileweaves, MAXTWVS);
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

int kept(int old, int held, int now) { return std::max(std::min({old, held, now}), 0); }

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
