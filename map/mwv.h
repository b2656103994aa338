// Maps: a grid of cells, each naming one block of one of the map's tile
// sets, kept in "MFF" files with the serial numbers of its tile sets and
// palette; the map settings entry points; and the map editor, the
// program's main screen, with its control panel.
#ifndef MAP_MWV_H
#define MAP_MWV_H

#include <cstdint>
#include <memory>

#include "files/fileio.h"
#include "gui/gui.h"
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

class mapweave : public io_file {
 public:
  mapweave();

  int create() override;
  int save(const char* path) override;
  int load(const char* path) override;

  int load_tileweaves();
  int load_hueweave();
  int save_tileweaves();
  int save_hueweave();

  int getnum_of_tileweaves() const { return header.num_of_tileweaves; }
  int getwidth() const { return header.width; }
  int getheight() const { return header.height; }
  int getcellcount() const { return header.width * header.height; }
  unsigned char* getblock_data() { return block_data.get(); }
  unsigned char* gettileweave_data() { return tileweave_data.get(); }
  int getblock_data(int i) const { return block_data[i]; }
  int gettileweave_data(int i) const { return tileweave_data[i]; }

  // The map editor and the map settings work on these directly.
  mwvheader header;
  unsigned char tileweave_serial_num[256] = {};
  tileweave bitdata[MAXTWVS];
  hueweave paldata;

  // The tile set and block a cell shows, or null when the cell refers to
  // a tile set the map does not have or a block its tile set lacks.
  const tileweave* tileweave_of(int cell) const;

  // Makes both cell arrays width x height cells, as the header says,
  // all cleared; MEMORY_ERROR (arrays and header unchanged) when it fails.
  int resizecells(int width, int height);
  // Takes over cell arrays of the header's size (used by changesize).
  void adoptcells(std::unique_ptr<unsigned char[]> blocks, std::unique_ptr<unsigned char[]> sets);

 private:
  std::unique_ptr<unsigned char[]> block_data;
  std::unique_ptr<unsigned char[]> tileweave_data;
};

// The map settings dialog on a map, with what follows from its answer:
// OK or CANCEL.
int edit_mapweave_config(mapweave* mwvdata);
// Resizes the map to width x height cells, keeping the cells that remain;
// a failure leaves header and cells as they were.
int changesize(mapweave* mwvdata, int width, int height);

enum mapweave_command {
  nothing = 0,
  cursor_up = 1,
  cursor_down = 2,
  cursor_left = 3,
  cursor_right = 4,
  scroll_up = 5,
  scroll_down = 6,
  scroll_left = 7,
  scroll_right = 8,
  setpos = 9,
  setdata = 10,
  increment_blocksizex = 11,
  increment_blocksizey = 12,
  decrement_blocksizex = 13,
  decrement_blocksizey = 14,
  increment_cursorblock = 15,
  decrement_cursorblock = 16,
  set_cursorblock = 17,
  set_defaultblock = 18,
  load_mapweave = 19,
  save_mapweave = 20,
  new_mapweave = 21,
  control_mapweave = 22,
  edit_image = 23,
  edit_tileweave = 24,
  increment_current_tileweave = 25,
  decrement_current_tileweave = 26,
  show_map = 27,
  show_bmp = 28,
  editor_config = 29,
  show_about = 30,
  quit = 31,
};

#endif
