#include "editors/files/configdialog.h"

#include "editors/files/docflow.h"
#include "editors/files/filebrowser.h"
#include "gui/gui.h"
#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "screen/mouse.h"

namespace {

constexpr char MWV_MASK[] = "*.MWV";
constexpr char MWV_BROWSE_TITLE[] = "Select Mapweave";

// The box of the configuration dialog; the name field edits `name` in
// place.
struct configdialog {
  static constexpr int X = 45;
  static constexpr int Y = 55;
  static constexpr int WIDTH = 230;
  static constexpr int HEIGHT = 75;

  explicit configdialog(const filepath& mwvfile);

  char name[MAX_MASK_LENGTH] = {};
  guibox box;
  textinputbox namefield{&box};
  textbutton browsebutton{&box};
  textbutton okbutton{&box};
  textbutton cancelbutton{&box};
};

configdialog::configdialog(const filepath& mwvfile) {
  mwvfile.getfilename(name);
  box.setlengthx(WIDTH);
  box.setlengthy(HEIGHT);
  box.setx(X);
  box.sety(Y);
  box.settitle("Editor Configuration");
  box.setfont(&textfont());
  namefield.setpromptstring("Mwv file:");
  namefield.setpromptfont(&textfont());
  namefield.setinputfont(&textfont());
  namefield.setinputstring(name);
  namefield.setmaxlength(MAX_MASK_LENGTH);
  namefield.setx(10);
  namefield.sety(20);
  namefield.setlengthx(160);
  place(browsebutton, "Browse", 180, 20, 40, 20);
  place(okbutton, "OK", WIDTH / 2 - 50, 45, 40, 20);
  place(cancelbutton, "Cancel", WIDTH / 2 + 10, 45, 40, 20);
}

}  // namespace

int browse_configured_map(config& c) {
  filebrowser browser;
  browser.setboxtitle(MWV_BROWSE_TITLE);
  browser.setfilemask(MWV_MASK);
  const int choice = browser.browse();
  filepath picked = browser.getcurrent_selection();
  char name[MAX_MASK_LENGTH];
  if (choice != OK || picked.getfilename(name)[0] == '\0') return -1;
  applymaskextension(picked, MWV_MASK);
  c.setmwvfile(picked);
  return 0;
}

namespace {

// What the click just handled changed: OK or CANCEL when the dialog ends,
// 0 while it goes on.
int handleclick(config& c, configdialog& d) {
  if (d.namefield.getwasclicked()) {
    d.namefield.resetwasclicked();
    uppercase(d.name);
    filepath typed = c.getmwvfile();
    typed.setfilename(d.name);
    // A map typed without its extension is a map file all the same, as
    // the tables' Add takes it; no name stays no name.
    if (d.name[0] != '\0') {
      applymaskextension(typed, MWV_MASK);
      typed.getfilename(d.name);
    }
    c.setmwvfile(typed);
    d.namefield.show();
  }
  if (d.browsebutton.getwasclicked()) {
    d.browsebutton.resetwasclicked();
    browse_configured_map(c);
    c.getmwvfile().getfilename(d.name);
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

}  // namespace

// Leaves the pointer hidden: the caller redraws its own screen after.
int edit_configuration(config& c) {
  const filepath kept = c.getmwvfile();
  configdialog d(c.getmwvfile());
  hidemouse();
  if (d.box.show() != NO_ERROR) return CANCEL;
  showmouse();
  int result = 0;
  rundialog(d.box, {false,
                    [&] {
                      result = handleclick(c, d);
                      return result != 0;
                    },
                    nullptr, &d.cancelbutton});
  closedialog(d.box);
  dropkeys();
  if (result == CANCEL) c.setmwvfile(kept);
  if (result == OK) c.markchanged();
  return result;
}

void make_configuration(config& c) {
  edit_configuration(c);
  docflow(c).quicksave();
}
