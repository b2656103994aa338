// Maps: a grid of cells, each naming one block of one of the map's tile
// sets, kept in "MFF" files with the serial numbers of its tile sets and
// palette, and the map settings entry points. The map editor is in
// map/mwvedit.h.
#ifndef MAP_MWV_H
#define MAP_MWV_H

#include <cstdint>
#include <memory>

#include "files/fileio.h"
#include "palette/hwv.h"
#include "tileset/twv.h"

constexpr int MAXTWVS = 8;
constexpr int DEFAULT_MAPWEAVE_WIDTH = 64;
constexpr int DEFAULT_MAPWEAVE_HEIGHT = 64;
constexpr int MWVHEADERSIZE = 20;
constexpr int MWVSCREENWIDTH = 10;
constexpr int MWVSCREENHEIGHT = 10;
constexpr int MAXCURSORSIZEX = 10;
constexpr int MAXCURSORSIZEY = 10;

struct mwvheader {
  unsigned char sig[3] = {'M', 'F', 'F'};
  unsigned char version = 1;
  std::uint16_t palette_serial_num = 0;
  unsigned char num_of_tileweaves = 1;
  unsigned char width = DEFAULT_MAPWEAVE_WIDTH;
  unsigned char height = DEFAULT_MAPWEAVE_HEIGHT;
  std::uint16_t topborder = 0;
  std::uint16_t bottomborder = 0;
  std::uint16_t leftborder = 0;
  std::uint16_t rightborder = 0;
  unsigned char reserved[3] = {0, 0, 0};
};

// What a map names besides its cells: the serial numbers of its tile sets
// and of its palette.
struct mapweave_parts {
  int count = 1;
  unsigned char serials[MAXTWVS] = {};
  std::uint16_t palette = 0;
};

class mapweave : public io_file {
 public:
  // Which of a map's objects a call is about.
  static constexpr int TILEWEAVES = 1;
  static constexpr int HUEWEAVE = 2;

  mapweave();

  int create() override;
  int save(const char* path) override;
  int load(const char* path) override;
  bool keepscopy() const override { return true; }
  int writecontents(std::FILE* file) override;

  int load_tileweaves();
  int load_hueweave();
  // The save questions of the map's tile sets and of its palette; with
  // onlychanged those that did not change are not asked about.
  int save_tileweaves(bool onlychanged = false);
  int save_hueweave(bool onlychanged = false);
  // The map, one of its tile sets or its palette changed.
  bool anychanged() const;

  // A tile set or the palette is only ever saved as the file it holds.
  // Before the map names other files, the objects that would hold a file
  // the map no longer names are offered for saving under their own names
  // and then let go; OK, or CANCEL (nothing changed) when a question was
  // cancelled or a save failed.
  mapweave_parts getparts() const;
  int release_displaced(const mapweave_parts& next, int which = TILEWEAVES | HUEWEAVE);
  // Loads the files the map names that its objects do not hold yet; a
  // set held in another place of the list moves instead of being read
  // again. 0, or -1 when a load failed. The palette is put up again only
  // when it was loaded: one that already holds its file keeps the colours
  // it shows, edits included.
  int settle_tileweaves();
  int settle_hueweave();

  // How many maps load and create have brought in, so a caller can tell
  // whether a prompted load replaced the map.
  long getarrivals() const { return arrivals; }

  // A copy of the map for putting it back when a command that replaced
  // it is called off.
  struct snapshot {
    mwvheader header;
    unsigned char serials[MAXTWVS] = {};
    std::unique_ptr<unsigned char[]> blocks;
    std::unique_ptr<unsigned char[]> sets;
    io_file::state file;
  };
  // False (with the error box) when there is no memory for the copy.
  bool takesnapshot(snapshot& s) const;
  void restore(snapshot& s);
  void restorename(const snapshot& s);

  int getnum_of_tileweaves() const { return header.num_of_tileweaves; }
  int getwidth() const { return header.width; }
  int getheight() const { return header.height; }
  int getcellcount() const { return header.width * header.height; }
  unsigned char* getblock_data() { return block_data.get(); }
  unsigned char* gettileweave_data() { return tileweave_data.get(); }
  const unsigned char* getblock_data() const { return block_data.get(); }
  const unsigned char* gettileweave_data() const { return tileweave_data.get(); }
  int getblock_data(int i) const { return block_data[i]; }
  int gettileweave_data(int i) const { return tileweave_data[i]; }

  // The map editor and the map settings work on these directly.
  mwvheader header;
  unsigned char tileweave_serial_num[256] = {};
  tileweave bitdata[MAXTWVS];
  hueweave paldata;

  // The tile set a cell shows, or null when the cell lies outside the map
  // or its index names no tile set of the map; whether the set has the
  // cell's block is for the caller to ask (tileweave::hasblock).
  const tileweave* tileweave_of(int cell) const;

  // Makes both cell arrays width x height cells (0..255 each) and the
  // header's size that, all cleared; MEMORY_ERROR (arrays and header
  // unchanged) when it fails.
  int resizecells(int width, int height);
  // Takes over cell arrays of the header's size (used by changesize).
  void adoptcells(std::unique_ptr<unsigned char[]> blocks, std::unique_ptr<unsigned char[]> sets);
  // The size the cell arrays have. It is the header's at all times but
  // one: while create() runs the settings dialog, the header already says
  // 64 x 64 and the arrays still hold the previous map.
  int getarraywidth() const { return arraywidth; }
  int getarrayheight() const { return arrayheight; }
  // Cleared cell storage, or null when there is no memory for it.
  static std::unique_ptr<unsigned char[]> newcells(int count, bool cleared = true);

 protected:
  int readcontents(std::FILE* file, bool whole, const char*& why) override;

 private:
  struct wanted;
  bool settled(int n, const wanted& w) const;
  int holderof(int n, const wanted& w, const bool* taken) const;
  void settleslot(int n, const wanted& w, int& result);
  bool offerdisplaced(const bool* displaced, bool palettedisplaced);

  std::unique_ptr<unsigned char[]> block_data;
  std::unique_ptr<unsigned char[]> tileweave_data;
  int arraywidth = 0;
  int arrayheight = 0;
  long arrivals = 0;
  bool creating = false;
};

// The map settings dialog on a map, with what follows from its answer:
// OK or CANCEL.
int edit_mapweave_config(mapweave* mwvdata);
// Resizes the cell arrays from the old size to the new one (the header
// already holds the new size), keeping the top-left cells; a failure
// leaves the header and the arrays in agreement at the old size.
int changesize(mapweave* mwvdata, int oldwidth, int oldheight, int newwidth, int newheight);

#endif
