#include "tileset/twv.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "files/binio.h"
#include "files/bmp.h"
#include "gui/gui.h"
#include "gui/guifunc.h"
#include "platform/dosfs.h"
#include "platform/storage.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "tileset/twvcount.h"

namespace {

constexpr int TWVVERSION = 1;

// The missing block pattern: a checkerboard of light magenta and black
// squares of 4 pixels under a white cross from corner to corner. A map's
// palette starts at register 64 unless its file says otherwise, so
// registers 0..15 keep the video BIOS's colours and the pattern looks the
// same whatever palette is up.
constexpr unsigned char MISSINGBLOCK_LIGHT_COLOR = 13;
constexpr unsigned char MISSINGBLOCK_DARK_COLOR = 0;
constexpr unsigned char MISSINGBLOCK_CROSS_COLOR = 15;
constexpr int MISSINGBLOCK_SQUARE = 4;

int refuse(const char* message, int result) {
  errmsg(message);
  return result;
}

void readheader(binreader& in, twvheader& header) {
  in.bytes(header.sig, sizeof header.sig);
  header.version = in.u8();
  header.numofblocks = in.u8();
}

// Only a header the editor can use passes: a tile set of no blocks
// cannot be painted with, so such a file is refused like a foreign one.
int checkheader(const twvheader& header, const char*& why) {
  if (std::memcmp(header.sig, "TFF", sizeof header.sig) != 0)
    return refusedread("Not a valid Tileweave File", INVALID_FORMAT_ERROR, why);
  if (header.version != TWVVERSION)
    return refusedread("This editor supports Tileweave format 1", INVALID_FORMAT_ERROR, why);
  if (header.numofblocks == 0) return refusedread("Tileweave file has no blocks", INVALID_FORMAT_ERROR, why);
  return NO_ERROR;
}

void readblock(binreader& in, tileweaveblock& b) {
  b.infobyte = in.u8();
  b.jumpx = in.u8();
  b.jumpy = in.u8();
  b.farjmpnum = in.u16();
  b.monsterdomain = in.u16();
  b.eventnum = in.u16();
  in.bytes(b.reserved, sizeof b.reserved);
  in.bytes(b.bitmap, sizeof b.bitmap);
}

void writeheader(binwriter& out, const twvheader& header) {
  out.bytes(header.sig, sizeof header.sig);
  out.u8(header.version);
  out.u8(header.numofblocks);
}

void writeblock(binwriter& out, const tileweaveblock& b) {
  out.u8(b.infobyte);
  out.u8(b.jumpx);
  out.u8(b.jumpy);
  out.u16(b.farjmpnum);
  out.u16(b.monsterdomain);
  out.u16(b.eventnum);
  out.bytes(b.reserved, sizeof b.reserved);
  out.bytes(b.bitmap, sizeof b.bitmap);
}

using blockpicture = std::array<unsigned char, TWVBITMAPSIZE>;

blockpicture makemissingpattern() {
  blockpicture picture{};
  for (int y = 0; y < TWVBLOCKHEIGHT; ++y)
    for (int x = 0; x < TWVBLOCKWIDTH; ++x) {
      const bool light = (x / MISSINGBLOCK_SQUARE + y / MISSINGBLOCK_SQUARE) % 2 == 0;
      picture[y * TWVBLOCKWIDTH + x] = light ? MISSINGBLOCK_LIGHT_COLOR : MISSINGBLOCK_DARK_COLOR;
    }
  // One pixel a column along both diagonals, corner to corner.
  for (int x = 0; x < TWVBLOCKWIDTH; ++x) {
    const int y = x * (TWVBLOCKHEIGHT - 1) / (TWVBLOCKWIDTH - 1);
    picture[y * TWVBLOCKWIDTH + x] = MISSINGBLOCK_CROSS_COLOR;
    picture[(TWVBLOCKHEIGHT - 1 - y) * TWVBLOCKWIDTH + x] = MISSINGBLOCK_CROSS_COLOR;
  }
  return picture;
}

// Cells wholly off the screen are left before their pixel position is
// worked out, so no cell number can overflow it.
bool cellonscreen(int posx, int posy) {
  constexpr int columns = (SCREENWIDTH + TWVBLOCKWIDTH - 1) / TWVBLOCKWIDTH;
  constexpr int rows = (SCREENHEIGHT + TWVBLOCKHEIGHT - 1) / TWVBLOCKHEIGHT;
  return posx >= 0 && posx < columns && posy >= 0 && posy < rows;
}

// writefixedbitmap copies whole rows and clips a cell cut by the edge of the
// screen.
void writecell(int posx, int posy, const unsigned char* picture) {
  if (!cellonscreen(posx, posy)) return;
  writefixedbitmap<TWVBLOCKWIDTH, TWVBLOCKHEIGHT>(posx * TWVBLOCKWIDTH, posy * TWVBLOCKHEIGHT, picture);
}

}  // namespace

std::unique_ptr<tileweaveblock[]> tileweave::newblocks(int count) {
  return pc::newstorage<tileweaveblock>(count > 0 ? static_cast<std::size_t>(count) : 0, true);
}

// Without storage the set has no blocks and keeps the base's mask and
// type word; a later load, create or resize can give it storage.
tileweave::tileweave() {
  block = newblocks(DEFAULTTWVBLOCKS);
  if (!block) {
    header.numofblocks = 0;
    errmsg("Unable to allocate memory for tileweave blocks");
    return;
  }
  setdefault_mask("*.TWV");
  setfile_type_string("Tileweave");
}

// The new set's zero blocks are taken before the count is asked for and
// again for the count chosen; the set changes only once it has them all.
int tileweave::create() {
  std::unique_ptr<tileweaveblock[]> fresh = newblocks(DEFAULTTWVBLOCKS);
  if (!fresh) return refuse("Unable to allocate memory for tileweave blocks", MEMORY_ERROR);
  const int count = ask_num_of_blocks(DEFAULTTWVBLOCKS, TWVMAXBLOCKS - 1);
  if (count == 0) return MEMORY_ERROR;
  if (count != DEFAULTTWVBLOCKS) fresh = newblocks(count);
  if (!fresh) return refuse("Unable to allocate memory for tileweave blocks", MEMORY_ERROR);
  header = twvheader{};
  header.numofblocks = static_cast<unsigned char>(count);
  block = std::move(fresh);
  return NO_ERROR;
}

void tileweave::swapwith(tileweave& other) {
  std::swap(header, other.header);
  std::swap(block, other.block);
  swapfilewith(other);
}

void tileweave::release() {
  block.reset();
  header.numofblocks = 0;
  forgetfile();
}

tileweaveblock tileweave::getblock(int i) const { return hasblock(i) ? block[i] : tileweaveblock{}; }

int tileweave::resizeblocks(int count) {
  if (count < 1 || count >= TWVMAXBLOCKS) return GENERIC_ERROR;
  if (block && count == header.numofblocks) return NO_ERROR;
  std::unique_ptr<tileweaveblock[]> resized = newblocks(count);
  if (!resized) return refuse("Unable to allocate memory", MEMORY_ERROR);
  std::copy_n(block.get(), std::min(count, getnumofblocks()), resized.get());
  block = std::move(resized);
  header.numofblocks = static_cast<unsigned char>(count);
  return NO_ERROR;
}

int tileweave::writecontents(std::FILE* file) {
  if (!block || header.numofblocks == 0) return GENERIC_ERROR;
  binwriter out(file);
  writeheader(out, header);
  for (int i = 0; i < header.numofblocks; ++i) writeblock(out, block[i]);
  return out.finish() ? NO_ERROR : FILE_WRITE_ERROR;
}

// A set without blocks is never written: the file would hold nothing the
// editor loads, and writing it would replace the user's tile set.
int tileweave::save(const char* path) {
  if (!block || header.numofblocks == 0) return refuse("Tileweave has no blocks to save", GENERIC_ERROR);
  dos::replacement file(path);
  if (!file.file()) return refuse("Error opening file", FILE_OPEN_ERROR);
  if (writecontents(file.file()) != NO_ERROR || !file.commit())
    return refuse("Error writing to file", FILE_WRITE_ERROR);
  return NO_ERROR;
}

int tileweave::load(const char* path) {
  const file_handle file(dos::fopen(path, "rb"));
  if (!file) return refuse("Error opening file", FILE_OPEN_ERROR);
  const char* why = "";
  const int result = readcontents(file.get(), false, why);
  return result == NO_ERROR ? NO_ERROR : refuse(why, result);
}

// Header and blocks are read into storage of their own and taken over
// only when the whole file was good: a load that fails anywhere leaves
// the set as it was, so a later save cannot write half a file's blocks
// over the user's.
int tileweave::readcontents(std::FILE* file, bool whole, const char*& why) {
  binreader in(file);
  twvheader loaded;
  readheader(in, loaded);
  if (in.failed()) return refusedread("Error reading file", FILE_READ_ERROR, why);
  const int checked = checkheader(loaded, why);
  if (checked != NO_ERROR) return checked;
  std::unique_ptr<tileweaveblock[]> blocks = newblocks(loaded.numofblocks);
  if (!blocks) return refusedread("Unable to allocate memory for new tileweave", MEMORY_ERROR, why);
  for (int i = 0; i < loaded.numofblocks; ++i) readblock(in, blocks[i]);
  if (in.failed() || (whole && !in.atend())) return refusedread("Error reading file", FILE_READ_ERROR, why);
  header = loaded;
  block = std::move(blocks);
  return NO_ERROR;
}

// A cancelled browser gives CANCEL; a picture that could not be had (the
// loader has shown why, or a missing file was "created") gives
// GENERIC_ERROR. Either way the block stays as it was.
int tileweave::importbmp(int blocknum) {
  if (!hasblock(blocknum)) return GENERIC_ERROR;
  bmp picture;
  if (picture.promptload() != 0 || !picture.getbitmap())
    return picture.getlastchoice() == CANCEL ? CANCEL : GENERIC_ERROR;
  if (picture.getwidth() != TWVBLOCKWIDTH || picture.getheight() != TWVBLOCKHEIGHT)
    return refuse("Bitmap must be 24x20 pixels!", INVALID_FILE_ERROR);
  std::memcpy(block[blocknum].bitmap, picture.getbitmap(), TWVBITMAPSIZE);
  return NO_ERROR;
}

void write_tileweaveblock(const tileweave* twv, int blocknum, int posx, int posy) {
  if (!twv || !twv->hasblock(blocknum)) return write_missingblock(posx, posy);
  writecell(posx, posy, twv->getblocks()[blocknum].bitmap);
}

void write_missingblock(int posx, int posy) { writecell(posx, posy, missingblockpicture()); }

const unsigned char* missingblockpicture() {
  static const blockpicture pattern = makemissingpattern();
  return pattern.data();
}

void write_emptyblock(int posx, int posy) {
  static const blockpicture empty{};
  writecell(posx, posy, empty.data());
}
