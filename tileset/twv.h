// Tile sets: numbered 24 x 20 blocks with the game attributes of the
// cells that show them, kept in "TFF" files, and drawing a block on the
// screen. The tile set editor and its dialogs are in tileset/twvedit.h.
#ifndef TILESET_TWV_H
#define TILESET_TWV_H

#include <cstdint>
#include <memory>

#include "files/fileio.h"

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

class tileweave : public io_file {
 public:
  tileweave();

  int create() override;
  int save(const char* path) override;
  int load(const char* path) override;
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
  int importbmp(int blocknum);

 protected:
  int readcontents(std::FILE* file, bool whole, const char*& why) override;

 private:
  // Block storage of count blocks, every field zero; null when there is
  // no memory for it.
  static std::unique_ptr<tileweaveblock[]> newblocks(int count);

  twvheader header;
  std::unique_ptr<tileweaveblock[]> block;
};

// Copies block blocknum of twv to the screen cell (posx, posy), 24 x 20
// pixels a cell. A block the set does not have is drawn as the missing
// block pattern.
void write_tileweaveblock(const tileweave* twv, int blocknum, int posx, int posy);
// The pattern drawn for a cell that refers to no block: it must not pass
// for a picture.
void write_missingblock(int posx, int posy);
// That pattern as a 24 x 20 picture, for screens that draw cells their
// own way (enlarged, or between grid lines).
const unsigned char* missingblockpicture();
// Clears a screen cell that shows nothing, so that it keeps no old picture.
void write_emptyblock(int posx, int posy);
#endif
