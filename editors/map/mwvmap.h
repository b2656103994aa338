// The overview: the whole map at one pixel per cell, each cell in the
// colour that occurs most often in its block's picture, with a frame
// around the 10 x 10 cells the map editor's window shows.
#ifndef MAP_MWVMAP_H
#define MAP_MWVMAP_H

#include <cstdint>

class mapweave;
class tileweave;

// The colour of a cell that refers to a tile set the map does not have or
// to a block its tile set lacks: bright magenta in the default palette,
// which no ordinary picture of the ground passes for.
constexpr unsigned char MISSINGBLOCK_OVERVIEW_COLOR = 13;
// The frame around the editor's window.
constexpr unsigned char OVERVIEW_FRAME_COLOR = 31;

// The colour with the most pixels among the 480 of a block's picture; on
// a tie the lowest colour number.
unsigned char mostfrequentcolor(const std::uint8_t* bitmap);

class mapweave_map {
 public:
  mapweave_map() = default;

  void setmwv(mapweave* m) { mwv = m; }
  // The map's first tile set; tile set t is the t-th one from here.
  void settwv(tileweave* t) { twv = t; }
  void setposx(int x) { posx = x; }
  void setposy(int y) { posy = y; }

  // Draws the map from the screen's top-left corner, one pixel a cell;
  // what lies beyond the screen's 320 columns and 200 rows is left out.
  void show();
  // Clears the screen, shows the overview with the window's frame and
  // waits, the pointer shown, for a key (read and thrown away) or button
  // 1 or 2; clears the screen again on the way out.
  void activate();
  // Whether the overview was left with the left button on a cell of the
  // map, and which.
  bool getclicked(int& x, int& y) const;

 private:
  const tileweave* firsttileweave() const;
  int tileweavecount() const;
  void filltable(unsigned char* table, int sets) const;
  void drawcells(const unsigned char* table, int sets) const;
  // Draws the frame until a key or a button comes: true for a key.
  bool waitforkeyorbutton() const;

  mapweave* mwv = nullptr;
  tileweave* twv = nullptr;
  int clickedx = -1;
  int clickedy = -1;
  int posx = 0;
  int posy = 0;
};

#endif
