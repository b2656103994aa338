// Maps: a grid of cells, each naming one block of one of the map's tile
// sets, kept in "MFF" files with the serial numbers of its tile sets and
// palette. The map's flows (its create with the settings dialog, the
// loads and saves of its tile sets and palette) are in
// editors/map/mapflow.h, the map editor in editors/map/mwvedit.h.
#ifndef MAP_MWV_H
#define MAP_MWV_H

#include <cstdint>
#include <memory>

#include "model/files/fileio.h"
#include "model/files/serial.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"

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

  // A new map of the default settings.
  outcome create() override;
  outcome save(const char* path) override;
  outcome load(const char* path) override;
  bool keepscopy() const override { return true; }
  int writecontents(std::FILE* file) override;

  // The two halves of a create around the settings dialog: the default
  // settings in the header (the cells stay as they are), then cells for
  // the header's size, all cleared; without memory for them the map keeps
  // its arrays' size, cleared. Either way the map counts as arrived.
  void takenewsettings();
  outcome makecells();
  // While set, no recovery copy of the map is written (see writecontents).
  void setcreating(bool on) { creating = on; }

  // The map, one of its tile sets or its palette changed.
  bool anychanged() const;

  // The files a map's parts name, slot by slot, through the serial tables;
  // empty where a table has no such entry.
  struct wanted {
    wanted(const mapweave_parts& parts, const world_tables& tables);
    int count;
    char tileweave[MAXTWVS][MAX_PATH_LENGTH] = {};
    char hueweave[MAX_PATH_LENGTH] = {};
  };
  mapweave_parts getparts() const;
  // Slot n has its file, or has tried it: a load that failed is not
  // repeated (nor its create question asked again) until the number
  // changes.
  bool settled(int n, const wanted& w) const;
  // A tile set or the palette is only ever saved as the file it holds.
  // The objects that would hold a file the parts next no longer name
  // (which: TILEWEAVES, HUEWEAVE or both), with any set a New made that
  // no file holds yet, which the loads would read over; and letting them
  // go.
  void finddisplaced(const mapweave_parts& next, const world_tables& tables, int which, bool* displaced,
                     bool& palettedisplaced) const;
  void letgo(const bool* displaced, bool palettedisplaced);
  // Slot n takes the set it wants from where another slot holds it, or
  // hands on its own set to a later slot that wants it; true when slot n
  // then has its file, false when it is still to be read.
  bool movetoslot(int n, const wanted& w);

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
  // False when there is no memory for the copy.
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
  // Slot n's tile set, the one tileweave_serial_num[n] names.
  tileweave tilesets[MAXTWVS];
  // The palette header.palette names.
  hueweave palette;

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
  // one: while a create runs the settings dialog, the header already says
  // 64 x 64 and the arrays still hold the previous map.
  int getarraywidth() const { return arraywidth; }
  int getarrayheight() const { return arrayheight; }
  // Cleared cell storage, or null when there is no memory for it.
  static std::unique_ptr<unsigned char[]> newcells(int count, bool cleared = true);

 protected:
  int readcontents(std::FILE* file, bool whole, const char*& why) override;
  // Its tile sets and palette are the session's wherever the map is.
  void joined(document_registry& of) override;

 private:
  int holderof(int n, const wanted& w, const bool* taken) const;

  std::unique_ptr<unsigned char[]> block_data;
  std::unique_ptr<unsigned char[]> tileweave_data;
  int arraywidth = 0;
  int arrayheight = 0;
  long arrivals = 0;
  bool creating = false;
};

#endif
