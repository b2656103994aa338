// The "Mapweave Settings" dialog: a map's tile sets and palette (chosen
// through the serial table editor), its size and its four neighbour
// numbers, edited on working copies that the caller takes back on Ok.
#ifndef MAP_MWVCNTRL_H
#define MAP_MWVCNTRL_H

#include "gui/gui.h"
#include "model/files/fileio.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"

class mapweave_control_box {
 public:
  static constexpr int X = 15;
  static constexpr int Y = 5;
  static constexpr int WIDTH = 290;
  static constexpr int HEIGHT = 190;
  static constexpr int MINSIZE = 16;
  static constexpr int MAXSIZE = 255;
  static constexpr int MAXNEIGHBOR = 65535;
  // What a tile set or the palette gets when the serial table editor
  // closes with nothing selected: a number no table holds, so Ok says so.
  static constexpr int NO_TILEWEAVE = 255;
  static constexpr int NO_HUEWEAVE = 65535;

  // The tile sets and the palette are chosen from these tables.
  explicit mapweave_control_box(world_tables& tables);

  void setdata(const mwvheader& h) { data = h; }
  mwvheader getdata() const { return data; }
  // The first MAXTWVS serial numbers of a map, in and out.
  void settwvnumbers(const unsigned char* s);
  void gettwvnumbers(unsigned char* d) const;
  int getsizechanged() const { return sizechanged; }
  int gettwvchanged() const { return twvchanged; }
  int gethwvchanged() const { return hwvchanged; }
  int getlastchoice() const { return lastchoice; }

  // Runs the dialog; on Cancel the working copies are as they were given.
  // With the map it edits (one in a registry), a stop from outside while
  // it is up puts the fields into that map as putfieldsinto does.
  void activate(mapweave* edited = nullptr);
  // The fields as they stand go into m's header and serial numbers as Ok
  // would put them, each only where Ok would take it (a number the
  // tables hold, a neighbour within 16 bits); a new size only with the
  // cells resized to it, and a changed count of tile sets not at all,
  // since m's cells and loaded sets stay as they are.
  void putfieldsinto(mapweave& m);

 private:
  void placewidgets();
  void fillfields();
  void nametileweave(int n);
  void namehueweave();
  bool handleclick();
  void editselected();
  void addtileweave();
  void deleteselected();
  void choosehueweave();
  bool acceptable();
  void takefields();
  void rundialogbox();

  world_tables& tables;
  mwvheader data;
  unsigned char tileweave_serial_num[MAXTWVS] = {};
  int sizechanged = FALSE;
  int twvchanged = FALSE;
  int hwvchanged = FALSE;
  int lastchoice = CANCEL;
  // Held in the object, so the dialog never needs memory it could fail to get.
  char names[MAXTWVS][MAX_MASK_LENGTH] = {};
  char* namelist[MAXTWVS] = {};
  char hwvname[MAX_MASK_LENGTH] = {};

  guibox cbox;
  guitext tileweave_text{&cbox};
  listbox tileweave_list{&cbox};
  textbutton editbutton{&cbox};
  textbutton addbutton{&cbox};
  textbutton deletebutton{&cbox};
  guitext palette_text{&cbox};
  textbutton hwvtablebutton{&cbox};
  textinputbox hwvnamebox{&cbox};
  guitext sizetext{&cbox};
  numeric_entrybox widthbox{&cbox};
  numeric_entrybox heightbox{&cbox};
  guitext neighbor_text{&cbox};
  numeric_entrybox abovebox{&cbox};
  numeric_entrybox belowbox{&cbox};
  numeric_entrybox leftbox{&cbox};
  numeric_entrybox rightbox{&cbox};
  textbutton okbutton{&cbox};
  textbutton cancelbutton{&cbox};
  guiline line2{&cbox};
  guiline line3{&cbox};
  guiline line4{&cbox};
  guiline line5{&cbox};
};

#endif
