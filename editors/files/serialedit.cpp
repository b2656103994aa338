#include "editors/files/serialedit.h"

#include <string>
#include <vector>

#include "editors/files/docflow.h"
#include "editors/files/filebrowser.h"
#include "gui/gui.h"
#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "model/map/mwvparts.h"
#include "platform/keys.h"
#include "screen/mouse.h"

// The modal dialog over one table: a list of the entries' file names,
// the name of the selected one, and Ok, Edit, Add and Delete. Every
// change stays in the table; there is no Cancel.
class serial_table_editor {
 public:
  serial_table_editor();
  void settable(serial_table* t) { table = t; }
  void setworld(const world_tables* w) { world = w; }

  // The serial number selected when the dialog closes, or -1.
  int edit();
  // 0 when entry index was set from the file browser, -1 when not.
  int browse_filename(int index);
  // 0 when an entry was appended, -1 when not.
  int addentry();
  void editentry(int index);
  void deleteentry(int index);

 private:
  void placewidgets();
  void fillnames();
  void showname(int index);
  bool handleclick();
  void editselected();
  void addnew();
  void deleteselected();
  bool deleteagreed(int index);

  serial_table* table = nullptr;
  const world_tables* world = nullptr;
  bool calledoff = false;
  // Held in the object, so the list never needs memory it could fail to get.
  char filenames[MAX_SERIAL_ENTRIES][MAX_MASK_LENGTH] = {};
  char* filelist[MAX_SERIAL_ENTRIES] = {};
  char selected_file[MAX_MASK_LENGTH] = {};
  guibox editbox;
  textinputbox filenamebox;
  listbox filenamelist;
  textbutton okbutton;
  textbutton editbutton;
  textbutton addbutton;
  textbutton deletebutton;
};

// The editor.

namespace {

constexpr int EDITBOX_X = 75;
constexpr int EDITBOX_Y = 25;
constexpr int EDITBOX_WIDTH = 170;
constexpr int EDITBOX_HEIGHT = 150;
constexpr int NAMEFIELD_LENGTH = 8;

}  // namespace

serial_table_editor::serial_table_editor() {
  for (int i = 0; i < MAX_SERIAL_ENTRIES; ++i) filelist[i] = filenames[i];
  placewidgets();
}

void serial_table_editor::placewidgets() {
  editbox.setlengthx(EDITBOX_WIDTH);
  editbox.setlengthy(EDITBOX_HEIGHT);
  editbox.setx(EDITBOX_X);
  editbox.sety(EDITBOX_Y);
  editbox.setfont(&textfont());
  editbox.settitle("Serial Table");
  for (guiobject* w : {static_cast<guiobject*>(&filenamebox), static_cast<guiobject*>(&filenamelist),
                       static_cast<guiobject*>(&okbutton), static_cast<guiobject*>(&editbutton),
                       static_cast<guiobject*>(&addbutton), static_cast<guiobject*>(&deletebutton)})
    w->setparent(&editbox);
  filenamebox.setpromptstring("");
  filenamebox.setpromptfont(&textfont());
  filenamebox.setinputfont(&textfont());
  filenamebox.setinputstring(selected_file);
  filenamebox.setmaxlength(NAMEFIELD_LENGTH);
  filenamebox.seteditable(FALSE);
  filenamebox.setx(10);
  filenamebox.sety(25);
  filenamebox.setlengthx(70);
  filenamelist.setfont(&textfont());
  filenamelist.setstring(filelist);
  place(filenamelist, 10, 45, 100, 90);
  place(okbutton, "Ok", 120, 25, 40, 20);
  place(editbutton, "Edit", 120, 55, 40, 20);
  place(addbutton, "Add", 120, 85, 40, 20);
  place(deletebutton, "Delete", 120, 115, 40, 20);
}

int serial_table_editor::browse_filename(int index) {
  char type[MAX_FILE_TYPE_LENGTH];
  char mask[MAX_MASK_LENGTH];
  char title[MAX_FILE_TYPE_LENGTH];
  table->getmember_default_mask(mask);
  copybounded(title, sizeof title, ("Select " + std::string(table->getmember_file_type(type))).c_str());
  filebrowser browser;
  browser.setboxtitle(title);
  browser.setfilemask(mask);
  const int result = browser.browse();
  filepath chosen = browser.getcurrent_selection();
  char name[MAX_MASK_LENGTH];
  if (result != OK || chosen.getfilename(name)[0] == '\0') return -1;
  applymaskextension(chosen, mask);
  table->setentry(index, chosen);
  table->markchanged();
  return 0;
}

int serial_table_editor::addentry() {
  const int count = table->getnum_of_entries();
  if (count >= MAX_SERIAL_ENTRIES) {
    errmsg("Serial table is full");
    return -1;
  }
  if (browse_filename(count) != 0) return -1;
  table->setnum_of_entries(count + 1);
  return 0;
}

void serial_table_editor::editentry(int index) { browse_filename(index); }

// The later entries move down a place, and so get new serial numbers.
void serial_table_editor::deleteentry(int index) {
  const int count = table->getnum_of_entries();
  if (index < 0 || index >= count) return;
  for (int a = index; a < count - 1; ++a) {
    table->setentry(a, table->getentry(a + 1));
    showname(a);
  }
  const int selection = filenamelist.getselection();
  if (selection >= count - 1) filenamelist.setselection(selection - 1);
  table->setnum_of_entries(count - 1);
  table->markchanged();
  filenamelist.setnumofitems(count - 1);
}

// filenames[index] takes the file name of the table's entry index.
void serial_table_editor::showname(int index) { table->getentry(index).getfilename(filenames[index]); }

void serial_table_editor::fillnames() {
  for (int i = 0; i < MAX_SERIAL_ENTRIES; ++i) showname(i);
}

void serial_table_editor::editselected() {
  const int selection = filenamelist.getselection();
  if (selection < 0) return;
  editentry(selection);
  showname(selection);
  copybounded(selected_file, sizeof selected_file, filenames[selection]);
  filenamebox.show();
  filenamelist.show();
}

void serial_table_editor::addnew() {
  if (addentry() == 0) showname(table->getnum_of_entries() - 1);
  filenamelist.setnumofitems(table->getnum_of_entries());
  filenamelist.show();
}

namespace {

// "A.MWV", "A.MWV and B.MWV", "A.MWV, B.MWV and C.MWV".
std::string joinednames(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) text += k + 1 == names.size() ? " and " : ", ";
    text += names[k];
  }
  return text;
}

const char* verbfor(const std::vector<std::string>& names) {
  return names.size() == 1 ? " names " : " name ";
}

// "ISLAND.MWV and ISLET.MWV name tile sets after this entry; they will
// show other files. Delete it?"
std::string deletequestion(const serial_users& users, bool tilesets) {
  std::string text;
  if (!users.naming.empty())
    text = joinednames(users.naming) + verbfor(users.naming) + (tilesets ? "this tile set" : "this palette");
  if (!users.after.empty()) {
    if (!text.empty()) text += ", and ";
    const char* later = tilesets ? "tile sets" : users.after.size() == 1 ? "a palette" : "palettes";
    text += joinednames(users.after) + verbfor(users.after) + later + " after this entry";
  }
  const bool one = users.naming.size() + users.after.size() == 1;
  return text + (one ? "; it will show another file." : "; they will show other files.") + " Delete it?";
}

// The words of text in lines that each fit room pixels wide, as far as a
// word does.
std::vector<std::string> wrapped(const std::string& text, int room) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && textfont().getwidth(longer.c_str()) > room) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

constexpr int QUESTION_ROOM = 260;

}  // namespace

// Maps name tile sets and palettes by number: after a Delete, those that
// name the entry or a later one show other files, so they are named and
// the user asked first.
bool serial_table_editor::deleteagreed(int index) {
  if (!world) return true;
  const serial_users users = maps_after_entry(*world, *table, index);
  if (users.empty()) return true;
  std::vector<std::string> lines = wrapped(deletequestion(users, table == &world->sets), QUESTION_ROOM);
  const std::string first = lines.front();
  lines.erase(lines.begin());
  return confirmlist("Delete Entry", first.c_str(), lines) == 1;
}

void serial_table_editor::deleteselected() {
  const int selection = filenamelist.getselection();
  if (selection < 0 || !deleteagreed(selection)) return;
  deleteentry(selection);
  const int now = filenamelist.getselection();
  copybounded(selected_file, sizeof selected_file, now >= 0 ? filenames[now] : "");
  filenamelist.show();
  filenamebox.show();
}

// Acts on the widgets the last click reached; true when the dialog is to
// close.
bool serial_table_editor::handleclick() {
  bool closing = false;
  if (filenamelist.getwasclicked()) {
    filenamelist.resetwasclicked();
    const int selection = filenamelist.getselection();
    if (selection >= 0) {
      copybounded(selected_file, sizeof selected_file, filenames[selection]);
      filenamebox.show();
    }
    if (filenamelist.getdoubleclick()) closing = true;
  }
  if (okbutton.getwasclicked()) {
    okbutton.resetwasclicked();
    closing = true;
  }
  if (editbutton.getwasclicked()) {
    editbutton.resetwasclicked();
    editselected();
  }
  if (addbutton.getwasclicked()) {
    addbutton.resetwasclicked();
    addnew();
  }
  if (deletebutton.getwasclicked()) {
    deletebutton.resetwasclicked();
    deleteselected();
  }
  return closing;
}

int serial_table_editor::edit() {
  const pointer_keeper pointer;
  char type[MAX_FILE_TYPE_LENGTH];
  char title[GUIBOX_MAX_TITLE_LENGTH];
  copybounded(title, sizeof title, (std::string(table->getmember_file_type(type)) + " Serial Table").c_str());
  editbox.settitle(title);
  filenamelist.setnumofitems(table->getnum_of_entries());
  selected_file[0] = '\0';
  fillnames();
  hidemouse();
  if (editbox.show() != NO_ERROR) return -1;
  showmouse();
  // Esc closes the editor as Ok does, but chooses nothing: a map's slot
  // opened on it stays as it was.
  calledoff = false;
  rundialog(editbox, {true, [this] { return handleclick(); },
                      [this](const keypress& key) {
                        calledoff = !key.extended() && key.code == keys::ESC;
                        return calledoff;
                      }});
  closedialog(editbox);
  dropkeys();  // the editor reads no keys of its own
  return calledoff ? -1 : filenamelist.getselection();
}

int edit_serial_table(serial_table& t, const world_tables* world) {
  serial_table_editor editor;
  editor.settable(&t);
  editor.setworld(world);
  return editor.edit();
}

void make_serial_table(serial_table& t) {
  edit_serial_table(t);
  docflow(t).quicksave();
}
