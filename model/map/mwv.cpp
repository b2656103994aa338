#include "model/map/mwv.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "model/files/binio.h"
#include "model/files/notices.h"
#include "model/files/registry.h"
#include "model/files/serial.h"
#include "platform/dosfs.h"
#include "platform/pc.h"
#include "platform/storage.h"

namespace {

using cells = std::unique_ptr<unsigned char[]>;

constexpr int VERSION = 1;
constexpr int MAXSIDE = 255;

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
    notice("Unable to allocate memory for mapweave");
    pc::exit(255);
  }
  arraywidth = header.width;
  arrayheight = header.height;
  setdefault_mask("*.MWV");
  setfile_type_string("Mapweave");
}

void mapweave::joined(document_registry& of) {
  for (tileweave& set : tilesets) of.add(set);
  of.add(palette);
}

const tileweave* mapweave::tileweave_of(int cell) const {
  if (cell < 0 || cell >= getcellcount()) return nullptr;
  const int index = tileweave_data[cell];
  return index < tileweavecount(header) ? &tilesets[index] : nullptr;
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

void mapweave::takenewsettings() {
  header.width = DEFAULT_MAPWEAVE_WIDTH;
  header.height = DEFAULT_MAPWEAVE_HEIGHT;
  header.palette_serial_num = 0;
  header.num_of_tileweaves = 1;
  header.topborder = header.bottomborder = header.leftborder = header.rightborder = 0;
  tileweave_serial_num[0] = 0;
}

// Without memory for the new size the map keeps the size its arrays have,
// every cell cleared.
outcome mapweave::makecells() {
  outcome result = outcome::success();
  if (resizecells(header.width, header.height) != NO_ERROR) {
    result = outcome::failure(MEMORY_ERROR, nullptr, "Error allocating memory for new mapweave");
    header.width = static_cast<unsigned char>(arraywidth);
    header.height = static_cast<unsigned char>(arrayheight);
    std::memset(block_data.get(), 0, getcellcount());
    std::memset(tileweave_data.get(), 0, getcellcount());
  }
  ++arrivals;
  return result;
}

outcome mapweave::create() {
  takenewsettings();
  return makecells();
}

// While a create runs its dialog (setcreating), the header holds the new
// map's size and parts and the arrays the old map's cells: a copy written
// then (on an alarm or a stop, which come at any poll of its dialogs)
// would read past the arrays and hold neither map, so none is written.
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
outcome mapweave::save(const char* path) {
  dos::replacement file(path);
  if (!file.file()) return outcome::failure(FILE_OPEN_ERROR, path, "Couldn't open file");
  if (writecontents(file.file()) != NO_ERROR || !file.commit())
    return outcome::failure(FILE_WRITE_ERROR, path, "Error writing to file");
  return outcome::success();
}

outcome mapweave::load(const char* path) { return readfile(path, "Couldn't open file"); }

// Read into new storage and taken over only when the whole file is good,
// so a file that fails leaves the map as it was.
int mapweave::readcontents(std::FILE* file, bool whole, const char*& why) {
  binreader in(file, binreader::read_ahead);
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

}  // namespace

mapweave::wanted::wanted(const mapweave_parts& parts, const world_tables& tables) : count(parts.count) {
  for (int n = 0; n < count; ++n) wantedpath(tables.sets, parts.serials[n], tileweave[n]);
  wantedpath(tables.palettes, parts.palette, hueweave);
}

mapweave_parts mapweave::getparts() const {
  mapweave_parts parts;
  parts.count = tileweavecount(header);
  std::memcpy(parts.serials, tileweave_serial_num, sizeof parts.serials);
  parts.palette = header.palette_serial_num;
  return parts;
}

bool mapweave::settled(int n, const wanted& w) const {
  return n < w.count && w.tileweave[n][0] != '\0' && samefile(fileof(tilesets[n]).c_str(), w.tileweave[n]);
}

// Another slot whose set is the file slot n wants and is not wanted where
// it is; -1 when there is none.
int mapweave::holderof(int n, const wanted& w, const bool* taken) const {
  for (int m = 0; m < MAXTWVS; ++m) {
    if (m == n || taken[m] || !tilesets[m].getholdsfile() || settled(m, w)) continue;
    if (samefile(fileof(tilesets[m]).c_str(), w.tileweave[n])) return m;
  }
  return -1;
}

void mapweave::finddisplaced(const mapweave_parts& next, const world_tables& tables, int which,
                             bool* displaced, bool& palettedisplaced) const {
  const wanted w(next, tables);
  bool kept[MAXTWVS] = {};
  for (int n = 0; n < w.count; ++n) {
    if (settled(n, w)) {
      kept[n] = true;
      continue;
    }
    const int holder = holderof(n, w, kept);
    if (holder >= 0) kept[holder] = true;
  }
  // Only a slot of the map can hold a set a New made.
  const int count = tileweavecount(header);
  for (int m = 0; m < MAXTWVS; ++m) {
    const bool holding = tilesets[m].getholdsfile() || (m < count && tilesets[m].getunfiled());
    displaced[m] = (which & TILEWEAVES) && holding && !kept[m];
  }
  palettedisplaced =
      (which & HUEWEAVE) && palette.getholdsfile() && !samefile(fileof(palette).c_str(), w.hueweave);
}

void mapweave::letgo(const bool* displaced, bool palettedisplaced) {
  for (int m = 0; m < MAXTWVS; ++m)
    if (displaced[m]) tilesets[m].release();
  if (palettedisplaced) palette.release();
}

// A set that a later slot wants is moved there before this slot is read
// over, so it is neither lost nor read again; true when slot n then has
// its file.
bool mapweave::movetoslot(int n, const wanted& w) {
  const bool none[MAXTWVS] = {};
  const int holder = holderof(n, w, none);
  if (holder >= 0) {
    tilesets[n].swapwith(tilesets[holder]);
    return true;
  }
  for (int k = n + 1; k < w.count && tilesets[n].getholdsfile();) {
    if (!settled(k, w) && samefile(fileof(tilesets[n]).c_str(), w.tileweave[k])) {
      tilesets[n].swapwith(tilesets[k]);
      k = n + 1;
    } else {
      ++k;
    }
  }
  return false;
}

bool mapweave::anychanged() const {
  if (getchanged() || palette.getchanged()) return true;
  for (int n = 0; n < tileweavecount(header); ++n)
    if (tilesets[n].getchanged()) return true;
  return false;
}

bool mapweave::takesnapshot(snapshot& s) const {
  s.blocks = newcells(getcellcount(), false);
  s.sets = newcells(getcellcount(), false);
  if (!s.blocks || !s.sets) return false;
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
