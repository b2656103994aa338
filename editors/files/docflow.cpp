#include "editors/files/docflow.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "editors/files/diskmerge.h"
#include "editors/files/filebrowser.h"
#include "model/files/registry.h"
#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "platform/keys.h"
#include "platform/pc.h"
#include "screen/mouse.h"
#include "screen/vga.h"

// Questions in boxes: a line of text above a row of buttons, each with a
// letter that answers it from the keyboard.

namespace {

struct choice {
  const char* label;
  int x;
  int width;
  int result;
  char key;
};

// The question over its buttons.
template <int N>
struct questionbox {
  questionbox(const std::string& title, int width, const std::string& question, const choice (&choices)[N]);
  guibox box;
  guitext text{&box};
  textbutton buttons[N];
};

template <int N>
questionbox<N>::questionbox(const std::string& title, int width, const std::string& question,
                            const choice (&choices)[N]) {
  boxrow rows[] = {{20, textfont().getheight()}, {40, textbuttonheight(textfont(), 20)}};
  box.setlengthx(width);
  box.setlengthy(layoutrows(box, rows, 2, 70));
  box.setx(CENTERED);
  box.sety(CENTERED);
  box.settitle(title.c_str());
  text.setstring(question.c_str());
  text.setx(width / 2 - text.getlengthx() / 2);
  text.sety(rows[0].y);
  for (int i = 0; i < N; ++i) {
    buttons[i].setparent(&box);
    place(buttons[i], choices[i].label, choices[i].x, rows[1].y, choices[i].width, rows[1].height);
  }
}

// The answer of the button a click pressed, or 0.
template <int N>
int clickanswer(questionbox<N>& q, const choice (&choices)[N]) {
  for (int i = 0; i < N; ++i)
    if (q.buttons[i].getwasclicked()) {
      q.buttons[i].resetwasclicked();
      return choices[i].result;
    }
  return 0;
}

// A choice's letter, in either case, answers, and Esc is Cancel where
// there is one, else No; an extended key (read whole) answers nothing,
// whatever its scan code: 0.
template <int N>
int keyanswer(const keypress& key, const choice (&choices)[N]) {
  if (key.extended()) return 0;
  if (key.code == keys::ESC) {
    int answer = 0;
    for (const choice& c : choices)
      if (c.result == CANCEL || (c.result == NO && answer != CANCEL)) answer = c.result;
    return answer;
  }
  const int letter = std::toupper(key.code);
  for (const choice& c : choices)
    if (letter == c.key) return c.result;
  return 0;
}

// Runs the question until a button or a key answers it.
template <int N>
int askchoice(const std::string& title, int width, const std::string& question, const choice (&choices)[N]) {
  const pointer_keeper pointer;
  questionbox<N> q(title, width, question, choices);
  hidemouse();
  q.box.show();
  showmouse();
  int answer = 0;
  rundialog(q.box, {false,
                    [&] {
                      answer = clickanswer(q, choices);
                      return answer != 0;
                    },
                    [&](const keypress& key) {
                      answer = keyanswer(key, choices);
                      return answer != 0;
                    }});
  closedialog(q.box);
  return answer;
}

std::string filenameof(const filepath& p) {
  char name[MAX_MASK_LENGTH];
  return p.getfilename(name);
}

std::string pathof(const filepath& p) {
  char whole[MAX_PATH_LENGTH];
  return p.getpath(whole);
}

// The notice shown while a file is read or written.
class filenotice {
 public:
  filenotice(const char* verb, const filepath& p) {
    notice.setmessage((verb + filenameof(p)).c_str());
    notice.setlengthx(120);
    notice.setx(CENTERED);
    notice.show();
  }
  ~filenotice() { notice.hide(); }

 private:
  quickmessage notice;
};

}  // namespace

void showoutcome(const outcome& result) {
  if (!result.ok() && result.reason[0] != '\0') errmsg(result.reason);
}

docflow::docflow(io_file& document, contentsmaker m) : doc(document), maker(std::move(m)) {}

namespace {

int savedresult(int result) { return result == 0 ? 0 : -1; }

std::string save_refusal;

}  // namespace

void refuse_saves(const std::string& why) { save_refusal = why; }

int docflow::quicksave() {
  if (doc.gethas_default_filename()) return savedresult(savefile());
  return saveunderchosenname();
}

// The name chosen in the Save browser becomes the document's only when
// the save under it succeeds: a failed save leaves it named (or unnamed)
// as before, so nothing later offers it under a file it never wrote. It
// is the document's while it is written, so that those told of the save
// (the title, the recovery copies) see the name it was saved under.
int docflow::saveunderchosenname() {
  const filepath oldname = doc.getdefault_path();
  const int wasnamed = doc.gethas_default_filename();
  if (getuserfilename(SAVE) != OK) return 0;
  doc.setnamed(TRUE);
  const int result = savefile();
  if (result != 0) {
    doc.setdefault_path(oldname);
    doc.setnamed(wasnamed);
  }
  return savedresult(result);
}

int docflow::quicksave(const char* name) {
  doc.takename(name);
  return quicksave();
}

int docflow::quickload() {
  if (doc.gethas_default_filename()) return savedresult(loadfile());
  if (getuserfilename(LOAD) != OK) return 0;
  const int result = loadfile();
  doc.setnamed(TRUE);
  return savedresult(result);
}

int docflow::quickload(const char* name) {
  const filepath previous = doc.getdefault_path();
  doc.takename(name);
  const int result = quickload();
  if (result != 0 && !samefile(pathof(previous).c_str(), name)) doc.losefile();
  return result;
}

int docflow::promptsave() {
  if (!doc.gethas_default_filename()) return saveunderchosenname();
  switch (getsavechoice()) {
    case YES: return savedresult(savefile());
    case SAVE_AS: return saveunderchosenname();
    default: return 0;
  }
}

int docflow::promptsavekeepingfile() {
  const io_file::state before = doc.getstate();
  const io_file::filememory remembered = doc.getfilememory();
  const int result = promptsave();
  char was[MAX_PATH_LENGTH];
  char now[MAX_PATH_LENGTH];
  before.path.getpath(was);
  doc.getdefault_path().getpath(now);
  if (before.named && !samefile(was, now)) {
    doc.setstate(before);
    doc.setfilememory(remembered);
  }
  return result;
}

// A document without a name is asked about too before its contents go
// (a new map at Quit), so that No can let it go: the browser alone would
// leave only saving it or calling the command off.
bool docflow::offersave(bool always) {
  if (!always && !doc.getchanged()) {
    lastchoice = NO;  // nothing to lose: as if the user had said No
    return true;
  }
  if (always || doc.gethas_default_filename()) return promptsave() == 0 && lastchoice != CANCEL;
  switch (getsavechoice()) {
    case YES:
    case SAVE_AS: return saveunderchosenname() == 0 && lastchoice != CANCEL;
    default: return lastchoice != CANCEL;
  }
}

int docflow::promptsave(const char* name) {
  doc.takename(name);
  return promptsave();
}

int docflow::promptload() {
  const filepath oldname = doc.getdefault_path();
  if (getuserfilename(LOAD) != OK) return -1;
  const filepath newname = doc.getdefault_path();
  if (!doc.gethas_default_filename()) {
    doc.setnamed(TRUE);
    const int result = loadfile();
    if (result != 0) doc.losefile();
    return result;
  }
  doc.setdefault_path(oldname);
  if (!offersave()) return 0;
  // A failed load leaves the document as the question left it: under the
  // name it was saved as, if it was, and holding what it held.
  const filepath kept = doc.getdefault_path();
  doc.setdefault_path(newname);
  const int result = loadfile();
  if (result != 0) doc.setdefault_path(kept);
  doc.setnamed(TRUE);
  return result;
}

int docflow::promptload(const char* name) {
  doc.takename(name);
  return promptload();
}

int docflow::getsavechoice() {
  static const choice choices[] = {{"Yes", 10, 50, YES, 'Y'},
                                   {"No", 70, 50, NO, 'N'},
                                   {"Cancel", 130, 50, CANCEL, 'C'},
                                   {"Save As", 190, 50, SAVE_AS, 'A'}};
  const std::string what = doc.gethas_default_filename()
                               ? filenameof(doc.getdefault_path())
                               : std::string("the new ") + doc.getfile_type_string();
  lastchoice =
      askchoice(std::string("Save ") + doc.getfile_type_string(), 250, "Save " + what + "?", choices);
  return lastchoice;
}

int docflow::promptcreate() {
  static const choice choices[] = {{"Yes", 220 / 2 - 30 - 10, 30, YES, 'Y'},
                                   {"No", 220 / 2 + 10, 30, NO, 'N'}};
  lastchoice = askchoice(std::string("Create ") + doc.getfile_type_string(), 220,
                         filenameof(doc.getdefault_path()) + " doesn't exist.  Create it?", choices);
  return lastchoice;
}

int docflow::getuserfilename(int function) {
  filebrowser browser;
  browser.setfilemask(doc.getdefault_mask());
  browser.setboxtitle(
      ((function == SAVE ? "Save " : "Load ") + std::string(doc.getfile_type_string())).c_str());
  // The file to load is most often beside the one the document holds.
  if (function == LOAD && doc.gethas_default_filename()) browser.startbeside(doc.getdefault_path());
  lastchoice = browser.browse();
  if (lastchoice == OK) {
    filepath chosen = browser.getcurrent_selection();
    applymaskextension(chosen, doc.getdefault_mask());
    doc.setdefault_path(chosen);
  }
  return lastchoice;
}

// The reason is shown while the notice is still up, as the file's trouble
// is found.
int docflow::savefile() {
  if (!save_refusal.empty()) {
    putmessage("Not saved (read-only)", save_refusal.c_str());
    return -1;
  }
  if (!maywriteover()) return lastchoice == CANCEL ? -1 : 0;
  const filenotice notice("Saving ", doc.getdefault_path());
  const outcome result = doc.savefile();
  showoutcome(result);
  return result.ok() ? 0 : -1;
}

int docflow::loadfile() {
  if (!doc.fileexists()) {
    if (promptcreate() != YES) return FILE_NO_EXIST;
    if (maker)
      maker();
    else
      showoutcome(doc.create());
    doc.madefile();
    return 0;
  }
  const filenotice notice("Loading ", doc.getdefault_path());
  const outcome result = doc.loadfile();
  showoutcome(result);
  return result.ok() ? 0 : -1;
}

// A change on disk that meets none of the document's is merged in and
// said so, and the save writes the merge; one that meets them is the
// user's to decide. Take theirs loads the file as it is now: the document
// then holds what the file does, so there is nothing left to write and
// the save counts as done.
bool docflow::maywriteover() {
  const std::string name = filenameof(doc.getdefault_path());
  switch (doc.comparewithdisk()) {
    case disk_change::same: return true;
    case disk_change::gone: {
      const std::vector<std::string> lines = {"Yes saves it there again.", "No saves nothing."};
      if (confirmlist("Mapweave", (name + " was removed or cannot be read.").c_str(), lines) == 1) return true;
      lastchoice = CANCEL;
      return false;
    }
    case disk_change::changed: break;
  }
  const int answer = mergewithdisk();
  if (answer == YES) return true;
  lastchoice = answer == NO ? NO : CANCEL;
  return false;
}

// YES when the document holds the merge (said so) or the user keeps
// mine; NO when the file's version was loaded in its place;
// CANCEL otherwise (also a load of it that failed).
int docflow::mergewithdisk() {
  const std::string name = filenameof(doc.getdefault_path());
  const disk_merge merge = merge_with_disk(doc);
  if (merge.merged) {
    putmessage(name.c_str(), merge.said.c_str());
    return YES;
  }
  static const choice choices[] = {{"Keep mine", 10, 70, YES, 'K'},
                                   {"Take theirs", 90, 70, NO, 'T'},
                                   {"Cancel", 170, 70, CANCEL, 'C'}};
  mark_disk_conflicts(doc, merge.conflicting);
  const int answer = askchoice("Changed by another program", 250, name + " was changed on disk.", choices);
  mark_disk_conflicts(doc, {});
  if (answer != NO) return answer;
  const filenotice notice("Loading ", doc.getdefault_path());
  const outcome result = doc.loadfile();
  showoutcome(result);
  return result.ok() ? NO : CANCEL;
}

// Keep mine or Cancel here leave the editor's contents, and the file's
// change is not brought up again until it changes once more; the save
// still asks before it writes over it.
bool docflow::offerreload() {
  if (doc.declined() || doc.comparewithdisk() != disk_change::changed) return false;
  if (doc.getchanged()) {
    const int answer = mergewithdisk();
    const bool took = answer != CANCEL && doc.comparewithdisk() == disk_change::same;
    if (!took) doc.declinechange();
    return took;
  }
  const std::string name = filenameof(doc.getdefault_path());
  const std::vector<std::string> lines = {"Load the new version?"};
  if (confirmlist("Mapweave", (name + " was changed by another program.").c_str(), lines) != 1) {
    doc.declinechange();
    return false;
  }
  const filenotice notice("Loading ", doc.getdefault_path());
  const outcome result = doc.loadfile();
  showoutcome(result);
  return result.ok();
}

// A load may replace documents held inside the one loaded, so each is
// found anew by the contents it held when the offers began.
void offer_changed_files(document_registry& documents) {
  std::vector<long> held;
  for (io_file* d = documents.firstdocument(); d != nullptr; d = d->nextdocument())
    held.push_back(d->getidentity());
  for (const long identity : held)
    if (io_file* d = documents.withidentity(identity)) docflow(*d).offerreload();
}

bool offer_changes_on_focus(document_registry& documents) {
  if (!pc::current().take_focus_gained()) return false;
  hidemouse();
  offer_changed_files(documents);
  return true;
}
