#include "files/config.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "files/binio.h"
#include "files/filebrowser.h"
#include "gui/gui.h"
#include "gui/guifunc.h"
#include "platform/dosfs.h"
#include "screen/mouse.h"

// Built before main runs: its constructor touches nothing but its own
// members, so the order in which modules are initialised does not matter.
config fileconfig;

namespace {

constexpr char MWV_MASK[] = "*.MWV";
constexpr char MWV_BROWSE_TITLE[] = "Select Mapweave";

// The new bytes go beside the old file, which is replaced only once all
// 80 are on the disk.
int writeconfig(const char* path, const filepath& mwvfile) {
  dos::replacement file(path);
  if (!file.file()) return FILE_OPEN_ERROR;
  binwriter out(file.file());
  out.bytes(mwvfile.getbytes(), CONFIG_FILE_SIZE);
  return out.finish() && file.commit() ? NO_ERROR : FILE_WRITE_ERROR;
}

}  // namespace

// The box of the configuration dialog; the name field edits `name` in
// place.
struct config::dialog {
  static constexpr int X = 45;
  static constexpr int Y = 55;
  static constexpr int WIDTH = 230;
  static constexpr int HEIGHT = 75;

  explicit dialog(const filepath& mwvfile);

  char name[MAX_MASK_LENGTH] = {};
  guibox box;
  textinputbox namefield{&box};
  textbutton browsebutton{&box};
  textbutton okbutton{&box};
  textbutton cancelbutton{&box};
};

config::dialog::dialog(const filepath& mwvfile) {
  mwvfile.getfilename(name);
  box.setlengthx(WIDTH);
  box.setlengthy(HEIGHT);
  box.setx(X);
  box.sety(Y);
  box.settitle("Editor Configuration");
  box.setfont(&basefont);
  namefield.setpromptstring("Mwv file:");
  namefield.setpromptfont(&basefont);
  namefield.setinputfont(&basefont);
  namefield.setinputstring(name);
  namefield.setmaxlength(MAX_MASK_LENGTH);
  namefield.setx(10);
  namefield.sety(20);
  namefield.setlengthx(160);
  place(browsebutton, "Browse", 180, 20, 40, 20);
  place(okbutton, "OK", WIDTH / 2 - 50, 45, 40, 20);
  place(cancelbutton, "Cancel", WIDTH / 2 + 10, 45, 40, 20);
}

config::config() { setdefault_filename(CONFIG_FILE); }

int config::create() {
  edit();
  quicksave();
  return 0;
}

int config::save(const char* path) {
  const int result = writeconfig(path, mwvfile);
  if (result == FILE_OPEN_ERROR) errmsg("Error opening file");
  if (result == FILE_WRITE_ERROR) errmsg("Error writing file");
  return result;
}

// Read into a buffer of its own and taken over only when complete.
int config::load(const char* path) {
  const file_handle file(dos::fopen(path, "rb"));
  if (!file) return FILE_OPEN_ERROR;
  char bytes[CONFIG_FILE_SIZE];
  binreader in(file.get());
  if (!in.bytes(bytes, sizeof bytes)) return FILE_READ_ERROR;
  mwvfile.setbytes(bytes);
  return NO_ERROR;
}

int config::browse_filename() {
  filebrowser browser;
  browser.setboxtitle(MWV_BROWSE_TITLE);
  browser.setfilemask(MWV_MASK);
  const int choice = browser.browse();
  filepath picked = browser.getcurrent_selection();
  char name[MAX_MASK_LENGTH];
  if (choice != OK || picked.getfilename(name)[0] == '\0') return -1;
  applymaskextension(picked, MWV_MASK);
  mwvfile = picked;
  return 0;
}

int config::handleclick(dialog& d) {
  if (d.namefield.getwasclicked()) {
    d.namefield.resetwasclicked();
    uppercase(d.name);
    mwvfile.setfilename(d.name);
    // A map typed without its extension is a map file all the same, as
    // the tables' Add takes it; no name stays no name.
    if (d.name[0] != '\0') {
      applymaskextension(mwvfile, MWV_MASK);
      mwvfile.getfilename(d.name);
    }
    d.namefield.show();
  }
  if (d.browsebutton.getwasclicked()) {
    d.browsebutton.resetwasclicked();
    browse_filename();
    mwvfile.getfilename(d.name);
    d.namefield.show();
  }
  if (d.okbutton.getwasclicked()) {
    d.okbutton.resetwasclicked();
    return OK;
  }
  if (d.cancelbutton.getwasclicked()) {
    d.cancelbutton.resetwasclicked();
    return CANCEL;
  }
  return 0;
}

// Leaves the pointer hidden: the caller redraws its own screen after.
int config::edit() {
  const filepath kept = mwvfile;
  dialog d(mwvfile);
  hidemouse();
  if (d.box.show() != NO_ERROR) return CANCEL;
  showmouse();
  int result = 0;
  rundialog(d.box, {false,
                    [&] {
                      result = handleclick(d);
                      return result != 0;
                    },
                    nullptr, &d.cancelbutton});
  closedialog(d.box);
  dropkeys();
  if (result == CANCEL) mwvfile = kept;
  if (result == OK) markchanged();
  return result;
}
