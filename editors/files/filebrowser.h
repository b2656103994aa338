// The file browser dialog of the load and save flows.
#ifndef EDITORS_FILES_FILEBROWSER_H
#define EDITORS_FILES_FILEBROWSER_H

#include <string>

#include "gui/gui.h"
#include "model/files/fileio.h"

// The modal dialog in which the user picks a file: directories and
// drives, the files that match a mask, a name and a mask field.
class filebrowser {
 public:
  filebrowser();
  void setboxtitle(const char* t);
  void setfilemask(const char* m);
  void setcurrent_selection(const filepath& p) { current_selection = p; }
  // browse() starts in the folder that holds file, when that folder is
  // there, rather than in the current directory.
  void startbeside(const filepath& file);
  filepath getcurrent_selection() const { return current_selection; }
  int browse();

  // What the lists hold, for those who look at the dialog from outside.
  int getnumoffiles() const { return numoffiles; }
  int getnumofdirs() const { return numofdirs; }
  const char* getfileentry(int i) const { return flist[i]; }
  const char* getdirentry(int i) const { return dlist[i]; }

 private:
  void initialize();
  void movedir(const char* entry);
  void refreshlists();
  void refreshscreenstructs();
  void redrawboxitems();
  void handleclick(int& result);
  void takenamefield();
  bool namerefused() const;
  void listdirectories(const char* where);
  void listdrives();
  void listfiles(const char* where);

  filepath current_selection;
  char filemask[MAX_MASK_LENGTH] = {};
  int numoffiles = 0;
  int numofdirs = 0;
  char flist[MAX_LIST_LENGTH][MAX_MASK_LENGTH] = {};
  char dlist[MAX_LIST_LENGTH][MAX_MASK_LENGTH] = {};
  char* flistptr[MAX_LIST_LENGTH] = {};
  char* dlistptr[MAX_LIST_LENGTH] = {};
  char boxtitle[MAX_FILE_TYPE_LENGTH] = {};
  char fnamestr[MAX_MASK_LENGTH] = {};
  // The name typed in the field: it stays through changes of folder and
  // mask, shown in the field, until a file is picked in the list.
  char typedname[MAX_MASK_LENGTH] = {};
  // Why the field's text was refused as a name; empty while it is taken.
  std::string refusal;
  char dirstring[GUITEXT_MAX_TEXT_LENGTH] = {};
  char startdir[MAX_DIR_LENGTH] = {};  // from the root, '\' at both ends; empty: the current directory
  guibox browsebox;
  guitext dirtext;
  guitext fmasktitle;
  textinputbox fmaskbox;
  guitext fnametitle;
  textinputbox fnamebox;
  listbox filelist;
  listbox dirlist;
  textbutton okbut;
  textbutton cancelbut;
};

#endif
