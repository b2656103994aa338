// The serial table editor: the dialog in which the entries of a table
// are listed, added, changed and deleted.
#ifndef FILES_SERIALEDIT_H
#define FILES_SERIALEDIT_H

#include "files/serial.h"
#include "gui/gui.h"

// The modal dialog over one table: a list of the entries' file names,
// the name of the selected one, and Ok, Edit, Add and Delete. Every
// change stays in the table; there is no Cancel.
class serial_table_editor {
 public:
  serial_table_editor();
  void settable(serial_table* t) { table = t; }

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

  serial_table* table = nullptr;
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

#endif
