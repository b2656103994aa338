// Tile sets: numbered 24 x 20 blocks with the game attributes of the
// cells that show them, kept in "TFF" files. Drawing blocks on the screen
// is in editors/tileset/blockdraw.h, the tile set editor and its dialogs
// in editors/tileset/twvedit.h.
#ifndef TILESET_TWV_H
#define TILESET_TWV_H

#include <cstdint>
#include <memory>

#include "model/files/fileio.h"

class bmp;

constexpr int TWVBLOCKWIDTH = 24;
constexpr int TWVBLOCKHEIGHT = 20;
constexpr int TWVBITMAPSIZE = TWVBLOCKWIDTH * TWVBLOCKHEIGHT;
constexpr int TWVBLOCKSIZE = 495;  // a block as the file holds it
constexpr int TWVHEADERSIZE = 5;
constexpr int TWVMAXBLOCKS = 256;
constexpr int DEFAULTTWVBLOCKS = 32;
constexpr int TWVCOLUMNS = 10;
constexpr int TWVROWS = 10;

constexpr int IMPASSABLE_BIT = 1;
constexpr int LOCALJUMP_BIT = 2;
constexpr int FARJUMP_BIT = 4;
constexpr int MONSTER_BIT = 8;
constexpr int SPECIALEVENT_BIT = 32;

// Why a set could not have its blocks.
constexpr char NO_BLOCK_MEMORY[] = "Unable to allocate memory for tileweave blocks";

struct twvheader {
  unsigned char sig[3] = {'T', 'F', 'F'};
  unsigned char version = 1;
  unsigned char numofblocks = DEFAULTTWVBLOCKS;
};

struct tileweaveblock {
  std::uint8_t infobyte = 0;
  std::uint8_t jumpx = 0;
  std::uint8_t jumpy = 0;
  std::uint16_t farjmpnum = 0;
  std::uint16_t monsterdomain = 0;
  std::uint16_t eventnum = 0;
  std::uint8_t reserved[6] = {};
  std::uint8_t bitmap[TWVBITMAPSIZE] = {};
};

// Whether two blocks hold the same fields and pixels, field by field (a
// block's padding is no part of it).
bool same_blocks(const tileweaveblock& a, const tileweaveblock& b);

class tileweave : public io_file {
 public:
  tileweave();

  // DEFAULTTWVBLOCKS cleared blocks.
  outcome create() override;
  // count (1..255) cleared blocks; the set as it was when they cannot be
  // had.
  outcome create(int count);
  // The same with storage made beforehand by newblocks(count), so that a
  // caller can make sure of the room before it asks for the count; null
  // storage is a set that cannot be had.
  outcome create(int count, std::unique_ptr<tileweaveblock[]> storage);
  // Block storage of count blocks, every field zero; null when there is
  // no memory for it.
  static std::unique_ptr<tileweaveblock[]> newblocks(int count);
  outcome save(const char* path) override;
  outcome load(const char* path) override;
  bool keepscopy() const override { return true; }
  // NO_ERROR, or GENERIC_ERROR for a set without blocks (see save).
  int writecontents(std::FILE* file) override;

  int getnumofblocks() const { return header.numofblocks; }
  // A copy of block i; a cleared block for a number the set does not have.
  tileweaveblock getblock(int i) const;
  // The blocks themselves (numofblocks of them), for the editors; null when
  // the set has no block storage.
  tileweaveblock* getblocks() { return block.get(); }
  const tileweaveblock* getblocks() const { return block.get(); }
  bool hasblock(int i) const { return block && i >= 0 && i < header.numofblocks; }
  const twvheader& getheader() const { return header; }

  // Makes the set count blocks (1..255), keeping those that remain and
  // clearing new ones; count and storage stay in agreement when it fails
  // (MEMORY_ERROR).
  int resizeblocks(int count);
  // Gives the blocks back and forgets the file: the set holds nothing.
  void release();
  // Trades blocks and file with another set, so a set can change places
  // in a map's list without being read again.
  void swapwith(tileweave& other);
  // The picture of block blocknum becomes picture's: GENERIC_ERROR for a
  // block the set does not have or no picture, INVALID_FILE_ERROR for one
  // that is not 24 x 20; the block stays as it was then.
  int setpicture(int blocknum, const bmp& picture);

 protected:
  int readcontents(std::FILE* file, bool whole, const char*& why) override;

 private:
  twvheader header;
  std::unique_ptr<tileweaveblock[]> block;
};

// The pattern drawn for a cell that refers to no block, as a 24 x 20
// picture: it must not pass for a picture.
const unsigned char* missingblockpicture();

#endif
