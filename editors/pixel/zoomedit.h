// The pixel editor: block pictures enlarged on a full screen and painted
// pixel by pixel, on one block of a tile set (the block repeated in every
// cell, to show how it tiles) or on a square region of a map. Beside the
// view: the tool panel and the palette box with its colour dialog and
// colour fade.
#ifndef PIXELEDITOR_ZOOMEDIT_H
#define PIXELEDITOR_ZOOMEDIT_H

#include <cstddef>
#include <memory>
#include <string>

#include "editors/files/session.h"
#include "editors/pixel/painttools.h"
#include "editors/pixel/palettebox.h"
#include "gui/gui.h"
#include "model/tileset/twv.h"

class mapweave;

constexpr int IMAGEPOSX = 100;
constexpr int IMAGEPOSY = 12;
constexpr int MAXZOOMBLOCKSX = 8;
constexpr int MAXZOOMBLOCKSY = 8;
constexpr int MAXZOOMCELLS = MAXZOOMBLOCKSX * MAXZOOMBLOCKSY;
constexpr int MAXZOOMIMAGESIZE = MAXZOOMBLOCKSX * TWVBLOCKWIDTH * MAXZOOMBLOCKSY * TWVBLOCKHEIGHT;
constexpr int GRIDWIDTH = 1;
constexpr int GRIDHEIGHT = 1;

enum class zoomeditor_tool {
  pixelpaint = 0,
  linedraw = 1,
  areapaint = 2,
  colorinject = 3,
  solidboxpaint = 4,
  hollowboxpaint = 5,
  bitmappaint = 6,
  bitmapinject = 7,
};

enum class zoomeditor_command {
  nothing = 0,
  scroll_up = 1,
  scroll_down = 2,
  scroll_left = 3,
  scroll_right = 4,
  pixelpaint_tool = 5,
  linedraw_tool = 6,
  areapaint_tool = 7,
  colorinject_tool = 8,
  solidboxpaint_tool = 9,
  hollowboxpaint_tool = 10,
  bitmappaint_tool = 11,
  bitmapinject_tool = 12,
  switch_palette = 13,
  equalize_palette = 14,
  toggle_grid = 15,
  increase_zoom = 16,
  decrease_zoom = 17,
  refresh_screen = 18,
  restore_snapshot = 19,  // U: the pictures as the last snapshot of the view had them
  quit = 20,
  history_undo = 21,
  history_redo = 22,
  show_keys = 23,
};

class zoomeditor {
 public:
  // Its changes are steps of the session's history, its colours those of
  // the palette the session's screen shows.
  explicit zoomeditor(program_session& session);

  // Set-up by the opener, before edit().
  void settileweave(tileweave* b) { twv = b; }
  void settwvnum(int n);
  void setblocknum(int num);
  void setmapweave(mapweave* w) { mwv = w; }
  void setmwvposx(int x) { mwvposx = x; }
  void setmwvposy(int y) { mwvposy = y; }
  void setcolor1(int c) { color1 = c; }
  void setcolor2(int c) { color2 = c; }
  // Runs the editor until Esc; the screen is cleared on leaving. Without
  // its two buffers it returns at once (the constructor has said why).
  void edit();

  int getzoomlevel() const { return zoomlevel; }
  zoomeditor_tool getselected_tool() const { return selected_tool; }
  int getzoomblocksx() const { return zoomblocksx; }
  int getzoomblocksy() const { return zoomblocksy; }
  int getgridwidth() const { return gridwidth; }
  int getgridheight() const { return gridheight; }
  int getcolor1() const { return color1; }
  int getcolor2() const { return color2; }
  int gettopcolor() const { return palette.gettopcolor(); }
  int getpalette_page() const { return palette.getpage(); }
  int getblocknum(int bnum) const { return blocknum[bnum]; }
  int gettwvnum(int bnum) const { return twvnum[bnum]; }
  int getbitmapsizex() const { return bitmapsizex; }
  int getbitmapsizey() const { return bitmapsizey; }
  const unsigned char* getbitmapbuffer() const { return bitmapbuffer.get(); }
  int getmwvposx() const { return mwvposx; }
  int getmwvposy() const { return mwvposy; }
  const phantom_host& getimage_box() const { return image_box; }

  // The command loop and its parts.
  zoomeditor_command runcommand(zoomeditor_command command);
  zoomeditor_command parse_keyboard();
  zoomeditor_command parse_editor_control();
  void execute_image_box();

  // The view.
  void updatezoom();
  void updateblocks();
  void showimage();
  void showblock(int bnum);
  void showpixel(int pixelx, int pixely, int bnum);
  void move_up();
  void move_down();
  void move_left();
  void move_right();

  // Screen, image and block coordinates; the first two return 1 for a
  // point on a grid gap.
  int screen_2_block(int screenx, int screeny, int& blockx, int& blocky, int& bnum) const;
  int screen_2_image(int screenx, int screeny, int& imagex, int& imagey) const;
  int image_2_block(int imagex, int imagey, int& blockx, int& blocky, int& bnum) const;
  int image_2_screen(int imagex, int imagey, int& screenx, int& screeny) const;

  void changeblockpixel(int newval, int blockx, int blocky, int bnum);
  void changeimagepixel(int newval, int imagex, int imagey);
  void print_coordinates();
  // Where the pointer is: "block 34 pixel 5, 7", in a map region
  // "cell 12, 7 pixel 5, 7"; off the picture the view's first block or
  // cell.
  std::string where() const;
  void erase_coordinates();
  void updateundobuffer();
  void restoreundobuffer();

  // The paint tools, each called with a button down in the view.
  void paintpixel();
  void paintline();
  void injectcolor();
  void fillarea();
  void paintsolidbox();
  void painthollowbox();
  void paintbitmap();
  void injectbitmap();
  void getline(int& topx, int& topy, int& bottomx, int& bottomy);
  void getbox(int& topx, int& topy, int& bottomx, int& bottomy);
  void changeline(int x1, int y1, int x2, int y2, int color);

  // The palette box (editors/pixel/palettebox.h).
  void showpalettebox() { palette.show(color1, color2); }
  void execute_palette_box() { palette.press(color1, color2); }
  void switch_palette_page() { palette.switchpage(color1, color2); }
  void change_palette(int col) { palette.setcolor(col); }
  void fade_palette() { palette.fade(color1, color2); }
  // Whether both chosen colours are ones the palette box offers.
  bool fadeable() const { return palettebox::fadeable(color1, color2); }

 private:
  void placebuttons();
  // Runs a change of the view's pictures as one step of the history.
  template <typename F>
  void aspicturestep(const char* what, F&& change);
  std::string describe(const char* what) const;
  void movehistory(bool undoing);
  zoomeditor_command runbutton(zoomeditor_command keyed);
  bool viewcommand(zoomeditor_command command);
  void wheelzoom(int steps);
  void selecttool(zoomeditor_command command);
  void toggle_grid();
  void movedview(bool moved);
  void scrollview(int& position, int direction, int shown, int mapside);
  void stepblock(int direction);

  int imagewidth() const { return zoomblocksx * TWVBLOCKWIDTH; }
  int imageheight() const { return zoomblocksy * TWVBLOCKHEIGHT; }
  int cellcount() const { return zoomblocksx * zoomblocksy; }
  bool inimage(int imagex, int imagey) const;
  int tileweavecount() const;
  unsigned char* pictureof(int bnum) const;
  int pixelcolor(int pixelx, int pixely, int bnum) const;
  int imagepixel(int imagex, int imagey) const;
  void cellcorner(int bnum, int& x, int& y) const;
  int lastpicturex() const;
  int lastpicturey() const;
  void clamppointer() const;
  void screen_2_picture(int screenx, int screeny, int& imagex, int& imagey) const;
  int pressedcolor() const;
  void paintbox(bool solid);
  void rubberband(bool box, int& topx, int& topy, int& bottomx, int& bottomy);
  int linebandbytes(int x1, int y1, int x2, int y2) const;
  void showlineband(int x1, int y1, int x2, int y2, unsigned char* saved) const;
  void hidelineband(int x1, int y1, int x2, int y2, const unsigned char* saved) const;
  bool growbuffer(std::unique_ptr<unsigned char[]>& buffer, std::size_t& capacity, int needed) const;
  void waitformove(int x, int y);
  void picturerect(int ax, int ay, int bx, int by, int& left, int& top, int& right, int& bottom) const;
  pictureview clipview(unsigned char* bytes) const;
  void putbitmap(int atx, int aty, unsigned char* bytes);
  pictureview takeview();
  void putview(const pixelrect& changed, int colour);
  bool showframe(int atx, int aty, std::unique_ptr<unsigned char[]>& outline, std::size_t& capacity,
                 int frame[4]) const;
  void followpointer(int& curx, int& cury);

  int zoomlevel = 3;
  zoomeditor_tool selected_tool = zoomeditor_tool::pixelpaint;
  int zoomblocksx = 3;
  int zoomblocksy = 3;
  int zoompixelwidth = 3;
  int zoompixelheight = 3;
  int zoomblockwidth = 3 * TWVBLOCKWIDTH;
  int zoomblockheight = 3 * TWVBLOCKHEIGHT;
  int gridwidth = 0;
  int gridheight = 0;
  int coordshown = 0;
  int color1 = 64;
  int color2 = 80;
  guipanel editor_control;
  textbutton paintpixelbutton;
  textbutton paintlinebutton;
  textbutton paintareabutton;
  textbutton injectcolorbutton;
  textbutton paintsolidboxbutton;
  textbutton painthollowboxbutton;
  textbutton paintbitmapbutton;
  textbutton injectbitmapbutton;
  radio_button_set toolset;
  int paintpixelnum = 0;
  int paintlinenum = 0;
  int paintareanum = 0;
  int injectcolornum = 0;
  int paintsolidboxnum = 0;
  int painthollowboxnum = 0;
  int paintbitmapnum = 0;
  int injectbitmapnum = 0;
  textbutton snapshotbutton;
  textbutton gridbutton;
  textbutton equalizebutton;
  program_session& session;
  edit_history& history;
  palettebox palette{session};
  phantom_host image_box;
  int blocknum[MAXZOOMCELLS];
  int twvnum[MAXZOOMCELLS] = {};
  std::unique_ptr<unsigned char[]> undobuffer;
  // The cells the snapshot was taken from: undo writes back only into
  // those that still show the same block.
  int undoblocknum[MAXZOOMCELLS];
  int undotwvnum[MAXZOOMCELLS] = {};
  std::unique_ptr<unsigned char[]> bitmapbuffer;
  int bitmapsizex = 0;
  int bitmapsizey = 0;
  tileweave* twv = nullptr;
  mapweave* mwv = nullptr;
  int mwvposx = 0;
  int mwvposy = 0;
  // The block pixel the read-out shows; -1 while it shows nothing, so the
  // first position after an erase is always printed.
  int lastx = -1;
  int lasty = -1;
  // The picture the paint tools work on (takeview), and its holes. Part of
  // the editor, so that painting never waits on storage of its own.
  unsigned char viewbytes[MAXZOOMIMAGESIZE] = {};
  unsigned char viewholes[MAXZOOMIMAGESIZE] = {};
};

#endif
