/*
 * Runs a dialog that edits a map's header and tile set numbers on copies held in the dialog
 * object. The caller puts the copies in with setdata and settwvnumbers, calls activate, and reads
 * them back according to getlastchoice. The button handlers change the copies at once, while size
 * and neighbour numbers stay in their boxes until takefields reads them after an accepted Ok;
 * Cancel restores what activate kept at its start. While a map in a registry is edited, a pending
 * edit lets the fields that are valid at that moment go straight into the map.
 */
#include "editors/map/mwvcntrl.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "editors/files/docflow.h"
#include "editors/files/serialedit.h"
#include "editors/map/mapflow.h"
#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "model/files/registry.h"
#include "model/files/serial.h"
#include "screen/mouse.h"

namespace {

constexpr int BUTTON_WIDTH = 35;
constexpr int BUTTON_HEIGHT = 20;
constexpr int CLOSE_BUTTON_WIDTH = 40;

// Serial numbers count from 0: a table of 3 entries takes 0 to 2, an empty one takes nothing.
bool intable(const serial_table& table, int serial) {
  return serial >= 0 && serial < table.getnum_of_entries();
}

// A text centred on column x.
void centretext(guitext& t, const char* text, int x, int y) {
  // Half the width is rounded down: a text 31 wide centred on 210 starts at 195.
  place(t, text, x - textfont().getwidth(text) / 2, y);
}

// The serial number the serial table editor's answer stands for.
int chosen(int selection, int none) { return selection < 0 ? none : selection; }

}  // namespace

mapweave_control_box::mapweave_control_box(world_tables& worldtables) : tables(worldtables) {
  // The list reads its strings through these pointers into the object itself, so a copied dialog
  // would still point at the names of the first one.
  for (int n = 0; n < MAXTWVS; ++n) namelist[n] = names[n];
  placewidgets();
}

// Called once, by the constructor. The list and the palette's name box get the addresses of
// namelist and hwvname here; later changes write into those buffers and call show, without setting
// the strings again.
void mapweave_control_box::placewidgets() {
  cbox.setlengthx(WIDTH);
  cbox.setlengthy(HEIGHT);
  cbox.setx(X);
  cbox.sety(Y);
  cbox.setfont(&textfont());
  cbox.settitle("Mapweave Settings");
  place(tileweave_text, "Tileweaves", 10, 20);
  tileweave_list.setfont(&textfont());
  tileweave_list.setstring(namelist);
  // The list stays empty until fillfields knows how many tile sets the map has.
  tileweave_list.setnumofitems(0);
  tileweave_list.setselection(0);
  place(tileweave_list, 10, 40, 100, 65);
  place(editbutton, "Edit", 120, 40, BUTTON_WIDTH, BUTTON_HEIGHT);
  place(addbutton, "Add", 120, 63, BUTTON_WIDTH, BUTTON_HEIGHT);
  place(deletebutton, "Del", 120, 86, BUTTON_WIDTH, BUTTON_HEIGHT);
  place(palette_text, "Hueweave", 10, 120);
  place(hwvtablebutton, "Edit", 90, 134, BUTTON_WIDTH, BUTTON_HEIGHT);
  hwvnamebox.setpromptstring("");
  hwvnamebox.setpromptfont(&textfont());
  hwvnamebox.setinputfont(&textfont());
  hwvnamebox.setinputstring(hwvname);
  hwvnamebox.setmaxlength(MAX_MASK_LENGTH);
  // The name is for display only; the palette changes through the button beside it, which sets the
  // serial number the name comes from.
  hwvnamebox.seteditable(FALSE);
  hwvnamebox.setx(10);
  hwvnamebox.sety(135);
  hwvnamebox.setlengthx(70);
  centretext(sizetext, "Size", 210, 120);
  place(widthbox, "Width", 140, 135, 60);
  place(heightbox, "Height", 210, 135, 60);
  centretext(neighbor_text, "Neighbors", 230, 20);
  place(abovebox, "Above", 170, 35, 80);
  place(belowbox, "Below", 170, 55, 80);
  place(leftbox, "Left", 170, 75, 80);
  place(rightbox, "Right", 170, 95, 80);
  // With WIDTH 290 the middle is 145: Ok covers 95 to 135 and Cancel starts at 155, so each stands
  // 10 from the middle.
  place(okbutton, "Ok", WIDTH / 2 - 50, 165, CLOSE_BUTTON_WIDTH, BUTTON_HEIGHT);
  place(cancelbutton, "Cancel", WIDTH / 2 + 10, 165, CLOSE_BUTTON_WIDTH, BUTTON_HEIGHT);
  place(line2, 0, 115, WIDTH - 1, 0);
  place(line3, 0, 157, WIDTH - 1, 0);
  place(line4, 160, 15, 0, 100);
  place(line5, 130, 115, 0, 42);
}

// Copies MAXTWVS bytes however few tile sets the map uses, so s must be at least that long.
void mapweave_control_box::settwvnumbers(const unsigned char* s) {
  std::memcpy(tileweave_serial_num, s, sizeof tileweave_serial_num);
}

// Writes MAXTWVS bytes, the unused slots included; activate relies on this to keep a full copy for
// Cancel.
void mapweave_control_box::gettwvnumbers(unsigned char* d) const {
  std::memcpy(d, tileweave_serial_num, sizeof tileweave_serial_num);
}

// Name n shows the file of tile set n, or nothing when the table has no
// such entry.
void mapweave_control_box::nametileweave(int n) {
  if (tables.sets.getfilename(tileweave_serial_num[n], names[n]) != 0) names[n][0] = '\0';
}

void mapweave_control_box::namehueweave() {
  // On failure the buffer is emptied, or the box would go on showing the palette chosen before.
  if (tables.palettes.getfilename(data.palette_serial_num, hwvname) != 0) hwvname[0] = '\0';
}

// Goes one way, from the copies to the widgets; takefields is the way back for the numbers. Names
// are looked up for all MAXTWVS slots, but the list shows only as many as the header counts.
void mapweave_control_box::fillfields() {
  for (int n = 0; n < MAXTWVS; ++n) nametileweave(n);
  tileweave_list.setnumofitems(data.num_of_tileweaves);
  namehueweave();
  widthbox.setnumber(data.width);
  heightbox.setnumber(data.height);
  abovebox.setnumber(data.topborder);
  belowbox.setnumber(data.bottomborder);
  leftbox.setnumber(data.leftborder);
  rightbox.setnumber(data.rightborder);
}

// The serial table is saved at once: what the user did in its editor
// stays done whatever the dialog's answer.
void mapweave_control_box::editselected() {
  const int selection = tileweave_list.getselection();
  // With no usable selection there is no slot to write to, so the table editor is not opened.
  if (selection < 0 || selection >= data.num_of_tileweaves) return;
  // Set before the table editor opens, so it also stands when the user leaves the slot as it was.
  twvchanged = TRUE;
  // Closed with nothing selected, the table leaves the slot as it was.
  tileweave_serial_num[selection] = static_cast<unsigned char>(
      chosen(edit_serial_table(tables.sets, &tables), tileweave_serial_num[selection]));
  docflow(tables.sets).quicksave();
  nametileweave(selection);
  tileweave_list.show();
}

void mapweave_control_box::addtileweave() {
  if (data.num_of_tileweaves >= MAXTWVS) {
    errmsg("Tileweave Limit Reached");
    return;
  }
  twvchanged = TRUE;
  // The slot is taken before the user chooses. With 2 tile sets the new one gets index 2 and the
  // count becomes 3; closing the table without a choice leaves NO_TILEWEAVE there, with an empty
  // name, for the user to edit or delete before Ok is accepted.
  const int added = data.num_of_tileweaves++;
  tileweave_serial_num[added] =
      static_cast<unsigned char>(chosen(edit_serial_table(tables.sets, &tables), NO_TILEWEAVE));
  docflow(tables.sets).quicksave();
  nametileweave(added);
  tileweave_list.setnumofitems(data.num_of_tileweaves);
  tileweave_list.setselection(added);
  tileweave_list.show();
}

// The later tile sets move up a place; the cells keep their indices.
void mapweave_control_box::deleteselected() {
  if (data.num_of_tileweaves <= 1) {
    errmsg("Must have at least 1 tileweave");
    return;
  }
  const int selection = tileweave_list.getselection();
  if (selection < 0 || selection >= data.num_of_tileweaves) return;
  twvchanged = TRUE;
  // Deleting index 0 of 4, 7, 9 puts 7 in slot 0 and 9 in slot 1. Slot 2 still holds 9, but the
  // lowered count leaves it out.
  for (int n = selection; n < data.num_of_tileweaves - 1; ++n) {
    tileweave_serial_num[n] = tileweave_serial_num[n + 1];
    // The names move with the numbers, since the list shows the names array by position.
    nametileweave(n);
  }
  --data.num_of_tileweaves;
  // Deleting the last entry would leave the selection past the end; with 3 tile sets and index 2
  // deleted it goes to 1.
  if (selection >= data.num_of_tileweaves) tileweave_list.setselection(data.num_of_tileweaves - 1);
  tileweave_list.setnumofitems(data.num_of_tileweaves);
  tileweave_list.show();
}

void mapweave_control_box::choosehueweave() {
  hwvchanged = TRUE;
  // The palette's number is kept in the header copy, not in an array of its own, so restoring data
  // on Cancel brings it back. A table closed without a choice keeps the present number.
  data.palette_serial_num = static_cast<std::uint16_t>(
      chosen(edit_serial_table(tables.palettes, &tables), data.palette_serial_num));
  docflow(tables.palettes).quicksave();
  namehueweave();
  hwvnamebox.show();
}

// Every check that fails says so; the dialog stays open after any.
bool mapweave_control_box::acceptable() {
  bool good = true;
  // Shows one message for each bad slot, unlike the neighbours below, where the first bad number
  // ends the search.
  for (int n = 0; n < data.num_of_tileweaves; ++n)
    if (!intable(tables.sets, tileweave_serial_num[n])) {
      errmsg("Invalid tileweave numbers found");
      good = false;
    }
  if (!intable(tables.palettes, data.palette_serial_num)) {
    errmsg("Invalid hueweave number");
    good = false;
  }
  // Read from the boxes, because data still has the old size until takefields runs.
  const int width = widthbox.getnumber();
  const int height = heightbox.getnumber();
  // The upper limit is also what one byte holds: 256 would become 0 in takefields.
  if (width < MINSIZE || width > MAXSIZE || height < MINSIZE || height > MAXSIZE) {
    errmsg("Invalid Size");
    good = false;
  }
  // The file keeps each neighbour in 16 bits: a number outside them would
  // come back as another map's.
  for (numeric_entrybox* neighbour : {&abovebox, &belowbox, &leftbox, &rightbox}) {
    const int number = neighbour->getnumber();
    if (number < 0 || number > MAXNEIGHBOR) {
      errmsg("Invalid neighbor number");
      good = false;
      break;
    }
  }
  return good;
}

// Looks at the widgets the last click reached; true when the dialog is to
// close.
bool mapweave_control_box::handleclick() {
  bool closing = false;
  // A click on the list needs no action here; the handlers ask it for its selection when a button
  // is pressed.
  tileweave_list.resetwasclicked();
  if (editbutton.getwasclicked()) {
    // Each click is cleared before it is acted on, so that the next call does not run the same
    // action again.
    editbutton.resetwasclicked();
    editselected();
  }
  if (addbutton.getwasclicked()) {
    addbutton.resetwasclicked();
    addtileweave();
  }
  if (deletebutton.getwasclicked()) {
    deletebutton.resetwasclicked();
    deleteselected();
  }
  if (hwvtablebutton.getwasclicked()) {
    hwvtablebutton.resetwasclicked();
    choosehueweave();
  }
  if (widthbox.getwasclicked() || heightbox.getwasclicked()) {
    widthbox.resetwasclicked();
    heightbox.resetwasclicked();
    // Records that a size box was clicked, not that its number differs.
    sizechanged = TRUE;
  }
  hwvnamebox.resetwasclicked();
  if (okbutton.getwasclicked()) {
    okbutton.resetwasclicked();
    lastchoice = OK;
    // A refused Ok returns false here, and the dialog stays up with the user's entries for
    // correction.
    closing = acceptable();
  }
  if (cancelbutton.getwasclicked()) {
    cancelbutton.resetwasclicked();
    lastchoice = CANCEL;
    closing = true;
  }
  return closing;
}

// Only a closing Ok brings the boxes' numbers into the working header,
// and only after they were found within range.
void mapweave_control_box::takefields() {
  // The narrowing casts depend on acceptable having passed: sides are at most 255 and neighbours
  // at most 65535.
  data.width = static_cast<unsigned char>(widthbox.getnumber());
  data.height = static_cast<unsigned char>(heightbox.getnumber());
  data.topborder = static_cast<std::uint16_t>(abovebox.getnumber());
  data.bottomborder = static_cast<std::uint16_t>(belowbox.getnumber());
  data.leftborder = static_cast<std::uint16_t>(leftbox.getnumber());
  data.rightborder = static_cast<std::uint16_t>(rightbox.getnumber());
}

namespace {

// The registry holds it while the dialog is up, however the dialog ends.
class settings_at_a_stop : public pending_edit {
 public:
  settings_at_a_stop(mapweave_control_box& b, mapweave& m, document_registry& r)
      : box(b), map(m), documents(r) {
    documents.setpendingedit(this);
  }
  // The registry holds a plain pointer to this object, which must be withdrawn before the object
  // goes.
  ~settings_at_a_stop() { documents.setpendingedit(nullptr); }
  settings_at_a_stop(const settings_at_a_stop&) = delete;
  settings_at_a_stop& operator=(const settings_at_a_stop&) = delete;
  // May run with a field half typed, which is why it goes through putfieldsinto, where each value
  // is checked, and not through takefields.
  void putinto() override {
    box.putfieldsinto(map);
    map.markeditpending();
  }

 private:
  mapweave_control_box& box;
  mapweave& map;
  document_registry& documents;
};

// The same limits as in acceptable, but without a message, since putfieldsinto just leaves out
// what does not fit.
bool fitsneighbour(int number) { return number >= 0 && number <= mapweave_control_box::MAXNEIGHBOR; }

bool fitsside(int side) {
  return side >= mapweave_control_box::MINSIZE && side <= mapweave_control_box::MAXSIZE;
}

}  // namespace

// Bad values do not hold back good ones: with 70000 above and 12 below, the map keeps its old top
// neighbour and takes 12 for the bottom.
void mapweave_control_box::putfieldsinto(mapweave& m) {
  // After an add or a delete the slots may no longer match the indices in the map's cells, so then
  // none of the numbers is taken.
  if (data.num_of_tileweaves == m.header.num_of_tileweaves)
    for (int n = 0; n < data.num_of_tileweaves && n < MAXTWVS; ++n)
      if (intable(tables.sets, tileweave_serial_num[n])) m.tileweave_serial_num[n] = tileweave_serial_num[n];
  if (intable(tables.palettes, data.palette_serial_num))
    m.header.palette_serial_num = data.palette_serial_num;
  // This array and boxes are matched by position, so their orders must stay the same: above,
  // below, left, right.
  std::uint16_t* borders[] = {&m.header.topborder, &m.header.bottomborder, &m.header.leftborder,
                              &m.header.rightborder};
  numeric_entrybox* boxes[] = {&abovebox, &belowbox, &leftbox, &rightbox};
  for (int i = 0; i < 4; ++i)
    if (fitsneighbour(boxes[i]->getnumber())) *borders[i] = static_cast<std::uint16_t>(boxes[i]->getnumber());
  const int width = widthbox.getnumber();
  const int height = heightbox.getnumber();
  // Both sides must fit or neither is used: 300 by 40 leaves the size alone. An unchanged size
  // skips the resize.
  if (fitsside(width) && fitsside(height) && (width != m.getwidth() || height != m.getheight()))
    changesize(&m, m.getwidth(), m.getheight(), width, height);
}

void mapweave_control_box::rundialogbox() {
  rundialog(cbox, {false, [this] { return handleclick(); }, nullptr, &cancelbutton});
}

void mapweave_control_box::activate(mapweave* edited) {
  // The handlers write to data and the serial numbers while the dialog runs, so both are kept for
  // Cancel.
  const mwvheader keptdata = data;
  unsigned char keptserials[MAXTWVS];
  gettwvnumbers(keptserials);
  const pointer_keeper pointer;
  fillfields();
  hidemouse();
  // Set beforehand so that a dialog that cannot be shown ends as a Cancel.
  lastchoice = CANCEL;
  if (cbox.show() == NO_ERROR) {
    showmouse();
    // Without a map, or with one in no registry, the dialog runs with no pending edit.
    document_registry* documents = edited ? edited->getregistry() : nullptr;
    if (documents) {
      // Its scope is just the run of the dialog, so the registry has let go of it before the box
      // is closed.
      const settings_at_a_stop atstop(*this, *edited, *documents);
      rundialogbox();
    } else {
      rundialogbox();
    }
    closedialog(cbox);
    dropkeys();  // the dialog reads no keys; typed at it they must not act behind it
  }
  if (lastchoice == OK) {
    takefields();
  } else {
    data = keptdata;
    settwvnumbers(keptserials);
  }
}
