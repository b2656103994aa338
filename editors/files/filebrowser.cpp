#include "editors/files/filebrowser.h"

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>

#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "platform/dosfs.h"
#include "platform/pathnames.h"
#include "screen/mouse.h"
#include "screen/vga.h"

namespace {

constexpr int BROWSEBOX_X = 30;
constexpr int BROWSEBOX_Y = 5;
constexpr int BROWSEBOX_WIDTH = 260;
constexpr int BROWSEBOX_HEIGHT = 190;
constexpr int DIRLINE_WIDTH = 240;
constexpr int DRIVE_COUNT = 26;

void placefield(textinputbox& field, char* text, int x) {
  field.setpromptstring("");
  field.setinputstring(text);
  field.setmaxlength(MAX_MASK_LENGTH);
  field.setinputfont(&textfont());
  field.setpromptfont(&textfont());
  field.setx(x);
  field.sety(50);
  field.setlengthx(93);
}

// A refusal of the name field, said as a sentence of its own.
void saywhy(std::string reason) {
  reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
  errmsg(reason.c_str());
}

}  // namespace

filebrowser::filebrowser() {
  for (int i = 0; i < MAX_LIST_LENGTH; ++i) {
    flistptr[i] = flist[i];
    dlistptr[i] = dlist[i];
  }
  browsebox.setlengthx(BROWSEBOX_WIDTH);
  browsebox.setlengthy(BROWSEBOX_HEIGHT);
  browsebox.setx(BROWSEBOX_X);
  browsebox.sety(BROWSEBOX_Y);
  browsebox.settitle(boxtitle);
  for (guiobject* w : std::initializer_list<guiobject*>{&dirtext, &fmasktitle, &fmaskbox, &fnametitle,
                                                        &fnamebox, &filelist, &dirlist, &okbut, &cancelbut})
    w->setparent(&browsebox);
  dirtext.setx(10);
  dirtext.sety(20);
  fmasktitle.setstring("File Mask");
  fmasktitle.setx(10);
  fmasktitle.sety(37);
  placefield(fmaskbox, filemask, 8);
  fnametitle.setstring("Filename");
  fnametitle.setx(140);
  fnametitle.sety(37);
  placefield(fnamebox, fnamestr, 138);
  place(dirlist, 10, 75, 110, 74);
  dirlist.setstring(dlistptr);
  place(filelist, 140, 75, 110, 74);
  filelist.setstring(flistptr);
  place(okbut, "OK", BROWSEBOX_WIDTH / 2 - 50, BROWSEBOX_HEIGHT - 30, 40, 20);
  place(cancelbut, "Cancel", BROWSEBOX_WIDTH / 2 + 10, BROWSEBOX_HEIGHT - 30, 40, 20);
}

void filebrowser::setboxtitle(const char* t) {
  copybounded(boxtitle, sizeof boxtitle, t);
  browsebox.settitle(boxtitle);
}

void filebrowser::setfilemask(const char* m) { copybounded(filemask, sizeof filemask, m); }

void filebrowser::startbeside(const filepath& file) {
  char path[MAX_PATH_LENGTH];
  const std::string canonical = dos::canonical_path(file.getpath(path));
  const std::string folder = canonical.substr(0, pc::name_start(canonical, pc::path_rules::dos));
  startdir[0] = '\0';
  // Its "." is found only when the folder is there and is a folder.
  if (folder.empty() || folder.size() >= sizeof startdir ||
      dos::existing_host_path((folder + ".").c_str()).empty())
    return;
  copybounded(startdir, sizeof startdir, folder.c_str());
}

void filebrowser::initialize() {
  char drive[MAX_DRIVE_LENGTH] = {static_cast<char>('A' + dos::getdisk()), ':', '\0'};
  char dir[MAX_DIR_LENGTH + 1] = {};
  if (startdir[0] != '\0')
    copybounded(dir, sizeof dir, startdir);
  else
    dos::getcurdir(0, dir);
  fnamestr[0] = '\0';
  typedname[0] = '\0';
  refusal.clear();
  current_selection.setdrive(drive);
  current_selection.setdir(dir);
  current_selection.setfilename(fnamestr);
  fnamebox.setinputstring(fnamestr);
  refreshlists();
  refreshscreenstructs();
}

// Where the lists are read from: the drive and directory of the selection.
static std::string browsedfolder(const filepath& selection) {
  char drive[MAX_DRIVE_LENGTH];
  char dir[MAX_DIR_LENGTH];
  return std::string(selection.getdrive(drive)) + selection.getdir(dir);
}

void filebrowser::listdirectories(const char* where) {
  dos::ffblk found;
  for (int more = dos::findfirst((std::string(where) + "*.*").c_str(), &found, dos::FA_DIREC);
       more == 0 && numofdirs < MAX_LIST_LENGTH; more = dos::findnext(&found))
    if (found.ff_attrib & dos::FA_DIREC) copybounded(dlist[numofdirs++], MAX_MASK_LENGTH, found.ff_name);
}

// A drive exists when it can be made the current one.
void filebrowser::listdrives() {
  const int remembered = dos::getdisk();
  for (int drive = 0; drive < DRIVE_COUNT && numofdirs < MAX_LIST_LENGTH; ++drive) {
    dos::setdisk(drive);
    if (dos::getdisk() != drive) continue;
    const char name[3] = {static_cast<char>('A' + drive), ':', '\0'};
    copybounded(dlist[numofdirs++], MAX_MASK_LENGTH, name);
  }
  dos::setdisk(remembered);
}

void filebrowser::listfiles(const char* where) {
  dos::ffblk found;
  for (int more = dos::findfirst((std::string(where) + filemask).c_str(), &found, 0);
       more == 0 && numoffiles < MAX_LIST_LENGTH; more = dos::findnext(&found))
    copybounded(flist[numoffiles++], MAX_MASK_LENGTH, found.ff_name);
}

void filebrowser::refreshlists() {
  numoffiles = 0;
  numofdirs = 0;
  const std::string where = browsedfolder(current_selection);
  listdirectories(where.c_str());
  listdrives();
  listfiles(where.c_str());
}

void filebrowser::refreshscreenstructs() {
  copybounded(dirstring, sizeof dirstring, ("Directory: " + browsedfolder(current_selection)).c_str());
  dirtext.setstring(dirstring);
  for (listbox* list : {&dirlist, &filelist}) {
    list->setnumofitems(list == &dirlist ? numofdirs : numoffiles);
    list->setselection(-1);
    list->setfirstdisplayed(0);
    list->setbarshown(0);
  }
  // A refused name is not kept: the field shows the last name taken.
  copybounded(fnamestr, sizeof fnamestr, typedname);
  refusal.clear();
}

void filebrowser::redrawboxitems() {
  drawbox(browsebox.getx() + dirtext.getx(), browsebox.gety() + dirtext.gety(), DIRLINE_WIDTH,
          dirtext.getlengthy(), GUIBOX_FILL_COLOR, GUIBOX_FILL_COLOR);
  dirtext.show();
  fmaskbox.show();
  fnamebox.show();
  filelist.show();
  dirlist.show();
}

void filebrowser::movedir(const char* entry) {
  char drive[MAX_DRIVE_LENGTH];
  char dir[MAX_DIR_LENGTH + MAX_MASK_LENGTH + 2];
  current_selection.getdrive(drive);
  current_selection.getdir(dir);
  if (std::strcmp(entry, "..") == 0) {
    // The closing separator goes, then the folder's own name.
    for (int cuts = 0; cuts < 2; ++cuts)
      if (const std::size_t start = pc::name_start(dir, pc::path_rules::dos)) dir[start - 1] = '\0';
  } else if (std::strcmp(entry, ".") == 0) {
    return;
  } else if (std::strchr(entry, ':')) {
    copybounded(drive, sizeof drive, entry);
    dir[0] = '\0';
    dos::getcurdir(std::toupper(static_cast<unsigned char>(entry[0])) - 64, dir);
  } else {
    copybounded(dir, sizeof dir, (std::string(dir) + entry + "\\").c_str());
  }
  current_selection.setdrive(drive);
  current_selection.setdir(dir);
}

// What the field holds after an edit: a name DOS keeps as it is, which
// becomes the chosen one, or a refusal said at once; a refused name is
// never cut to fit, and none is chosen until the field holds one.
void filebrowser::takenamefield() {
  uppercase(fnamestr);
  fnamebox.show();
  refusal.clear();
  if (fnamebox.getinputbox().getcutshort())
    refusal = "names are up to 8 letters, a dot and 3";
  else if (std::strpbrk(fnamestr, "\\/:"))
    refusal = "a name holds no folder: pick the folder on the left";
  else
    refusal = dos::name_refusal(fnamestr);
  if (!refusal.empty()) {
    typedname[0] = '\0';
    current_selection.setfilename("");
    saywhy(refusal);
    return;
  }
  copybounded(typedname, sizeof typedname, fnamestr);
  current_selection.setfilename(fnamestr);
}

// OK is refused while the field holds a refused name, and says why again.
bool filebrowser::namerefused() const {
  if (refusal.empty()) return false;
  saywhy(refusal);
  return true;
}

void filebrowser::handleclick(int& result) {
  if (fnamebox.getwasclicked()) {
    fnamebox.resetwasclicked();
    takenamefield();
  }
  if (fmaskbox.getwasclicked()) {
    fmaskbox.resetwasclicked();
    refreshlists();
    refreshscreenstructs();
    redrawboxitems();
  }
  if (dirlist.getwasclicked()) {
    dirlist.resetwasclicked();
    if (dirlist.getdoubleclick() && dirlist.getselection() >= 0) {
      movedir(dlist[dirlist.getselection()]);
      refreshlists();
      refreshscreenstructs();
      // A name picked in the folder left behind names no file here, while
      // a typed one is meant for the folder the user goes on to pick: the
      // selection holds what the name field now shows.
      current_selection.setfilename(fnamestr);
      redrawboxitems();
    }
    dirlist.resetdoubleclick();
  }
  if (filelist.getwasclicked()) {
    filelist.resetwasclicked();
    if (filelist.getselection() >= 0) {
      copybounded(fnamestr, sizeof fnamestr, flist[filelist.getselection()]);
      typedname[0] = '\0';
      refusal.clear();
      current_selection.setfilename(fnamestr);
      fnamebox.setinputstring(fnamestr);
      fnamebox.show();
    }
    if (filelist.getdoubleclick()) {
      filelist.resetdoubleclick();
      result = OK;
    }
  }
  if (okbut.getwasclicked()) {
    okbut.resetwasclicked();
    if (!namerefused()) result = OK;
  }
  if (cancelbut.getwasclicked()) {
    cancelbut.resetwasclicked();
    result = CANCEL;
  }
}

int filebrowser::browse() {
  const pointer_keeper pointer;
  initialize();
  hidemouse();
  if (browsebox.show() != NO_ERROR) {
    errmsg("Unable to display file browse box");
    return -1;
  }
  showmouse();
  int result = 0;
  rundialog(browsebox, {true,
                        [&] {
                          handleclick(result);
                          return result != 0;
                        },
                        nullptr, &cancelbut});
  closedialog(browsebox);
  // Keys reach the browser only through its fields while one is edited.
  dropkeys();
  return result;
}
