#include "model/tileset/twv.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "model/files/binio.h"
#include "model/files/bmp.h"
#include "model/files/notices.h"
#include "platform/dosfs.h"
#include "platform/storage.h"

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
    notice(NO_BLOCK_MEMORY);
    return;
  }
  setdefault_mask("*.TWV");
  setfile_type_string("Tileweave");
}

outcome tileweave::create() { return create(DEFAULTTWVBLOCKS); }

// The set changes only once it has all its new blocks.
outcome tileweave::create(int count) {
  if (count < 1 || count >= TWVMAXBLOCKS) return outcome::failure(GENERIC_ERROR, nullptr, "");
  return create(count, newblocks(count));
}

outcome tileweave::create(int count, std::unique_ptr<tileweaveblock[]> fresh) {
  if (count < 1 || count >= TWVMAXBLOCKS) return outcome::failure(GENERIC_ERROR, nullptr, "");
  if (!fresh) return outcome::failure(MEMORY_ERROR, nullptr, NO_BLOCK_MEMORY);
  header = twvheader{};
  header.numofblocks = static_cast<unsigned char>(count);
  block = std::move(fresh);
  return outcome::success();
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
  if (!resized) {
    notice("Unable to allocate memory");
    return MEMORY_ERROR;
  }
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
outcome tileweave::save(const char* path) {
  if (!block || header.numofblocks == 0)
    return outcome::failure(GENERIC_ERROR, path, "Tileweave has no blocks to save");
  dos::replacement file(path);
  if (!file.file()) return outcome::failure(FILE_OPEN_ERROR, path, "Error opening file");
  if (writecontents(file.file()) != NO_ERROR || !file.commit())
    return outcome::failure(FILE_WRITE_ERROR, path, "Error writing to file");
  return outcome::success();
}

outcome tileweave::load(const char* path) { return readfile(path, "Error opening file"); }

// Header and blocks are read into storage of their own and taken over
// only when the whole file was good: a load that fails anywhere leaves
// the set as it was, so a later save cannot write half a file's blocks
// over the user's.
int tileweave::readcontents(std::FILE* file, bool whole, const char*& why) {
  binreader in(file, binreader::read_ahead);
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

int tileweave::setpicture(int blocknum, const bmp& picture) {
  if (!hasblock(blocknum) || !picture.getbitmap()) return GENERIC_ERROR;
  if (picture.getwidth() != TWVBLOCKWIDTH || picture.getheight() != TWVBLOCKHEIGHT) return INVALID_FILE_ERROR;
  std::memcpy(block[blocknum].bitmap, picture.getbitmap(), TWVBITMAPSIZE);
  return NO_ERROR;
}

const unsigned char* missingblockpicture() {
  static const blockpicture pattern = makemissingpattern();
  return pattern.data();
}

bool same_blocks(const tileweaveblock& a, const tileweaveblock& b) {
  return a.infobyte == b.infobyte && a.jumpx == b.jumpx && a.jumpy == b.jumpy && a.farjmpnum == b.farjmpnum &&
         a.monsterdomain == b.monsterdomain && a.eventnum == b.eventnum &&
         std::memcmp(a.reserved, b.reserved, sizeof a.reserved) == 0 &&
         std::memcmp(a.bitmap, b.bitmap, sizeof a.bitmap) == 0;
}
