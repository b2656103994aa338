/*
 * Takes DOS paths apart and rebuilds them, asks the save and create questions, and runs the file
 * browser through which a document is loaded or saved. Saving and loading start at the quick and
 * prompt methods of io_file, which take the path from default_path or from the browser, then go
 * through savefile() or loadfile() to the save() or load() of the document type. Success updates
 * the version numbers and tells the registered listeners. The user's last answer stays in
 * lastchoice, because several methods return 0 both for a finished job and for a cancelled one.
 * The browser keeps its state in current_selection, so drive and directory must be set there
 * before its lists are read.
 */
#include "files/fileio.h"
#include "files/filebrowser.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>

#include "files/binio.h"
#include "gui/guifunc.h"
#include "platform/dosfs.h"
#include "platform/hostfiles.h"
#include "platform/keys.h"
#include "platform/pathnames.h"
#include "platform/pc.h"
#include "screen/mouse.h"
#include "screen/vga.h"

// File paths.

struct filepath::parts {
  // The parts keep their punctuation: "C:\MAPS\TOWN.MAP" splits into "C:", "\MAPS\", "TOWN" and
  // ".MAP". Joined in order they give the path again, unless a part was cut to its limit.
  std::string drive;
  std::string dir;
  std::string name;
  std::string ext;
};

namespace {

// Lengths in characters, without the terminator. The extension's 4 include its dot, so a whole
// file name takes 8 + 4 = 12.
constexpr std::size_t DRIVE_LIMIT = 2;
constexpr std::size_t DIR_LIMIT = 65;
constexpr std::size_t NAME_LIMIT = 8;
constexpr std::size_t EXT_LIMIT = 4;
constexpr std::size_t FILENAME_LIMIT = 12;

bool isseparator(char c) { return pc::is_folder_separator(c, pc::path_rules::dos); }

std::string cut(const std::string& text, std::size_t limit) { return text.substr(0, limit); }

void copyout(char* dest, int size, const std::string& text) { copybounded(dest, size, text.c_str()); }

}  // namespace

// The DOS splitting rule: drive, directory up to the last separator,
// then name and extension of the last component ("." and ".." belong to
// the directory).
filepath::parts filepath::split() const {
  // strnlen stops at the end of the field, so a path that fills all its bytes without a terminator
  // is still read within bounds.
  std::string text(path, strnlen(path, MAX_PATH_LENGTH));
  // Leading blanks are not part of the path; a field of blanks counts as empty, and every part
  // then comes out empty.
  const std::size_t first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first);
  parts p;
  std::size_t start = 0;
  if (text.size() >= 2 && text[1] == ':') {
    p.drive = text.substr(0, 2);
    start = 2;
  }
  // A drive DOS would not take (no letter) is still this path's drive.
  const std::size_t last = std::max(start, pc::name_start(text, pc::path_rules::dos));
  // The last component starts no earlier than the end of the drive, so "C:TOWN.MAP" gives the name
  // "TOWN" and an empty directory.
  std::string component = text.substr(last);
  std::string directory = text.substr(start, last - start);
  // Without this step the search for a dot below would take ".." apart into the name "." and the
  // extension ".".
  if (component == "." || component == "..") {
    directory += component;
    component.clear();
  }
  // The last dot starts the extension: "A.B.C" gives "A.B" and ".C". A component without a dot is
  // all name.
  const std::size_t dot = component.rfind('.');
  if (dot != std::string::npos) {
    p.ext = component.substr(dot);
    component.erase(dot);
  }
  // Cutting comes after the split, so a long name does not spill into the extension:
  // "LONGFILENAME.TEXT" becomes "LONGFILE" and ".TEX".
  p.dir = cut(directory, DIR_LIMIT);
  p.name = cut(component, NAME_LIMIT);
  p.ext = cut(p.ext, EXT_LIMIT);
  p.drive = cut(p.drive, DRIVE_LIMIT);
  return p;
}

// The DOS merging rule; the result is cut to fit the 80-byte field.
void filepath::merge(const parts& p) {
  // Empty parts add nothing. Missing punctuation is supplied: drive "C", directory "\MAPS", name
  // "TOWN" and extension "MAP" give "C:\MAPS\TOWN.MAP", the same as if the colon, closing
  // separator and dot had been there.
  std::string text;
  if (!p.drive.empty()) text += std::string(1, p.drive[0]) + ":";
  if (!p.dir.empty()) {
    text += p.dir;
    if (!isseparator(p.dir.back())) text += '\\';
  }
  text += p.name;
  if (!p.ext.empty()) text += (p.ext[0] == '.' ? "" : ".") + p.ext;
  copyout(path, sizeof path, text);
}

// Like the setters below, it splits the path, replaces its part and merges again. The other parts
// therefore pass through the limits and the blank stripping of split() too.
void filepath::setdrive(const char* d) {
  parts p = split();
  p.drive = d;
  merge(p);
}

// Works in the caller's buffer: a directory without a leading backslash is moved up one byte to
// make room for it, so the buffer needs one byte to spare. "MAPS" becomes "\MAPS", and merge()
// adds the closing separator.
void filepath::setdir(char* d) {
  if (d[0] != '\\') {
    std::memmove(d + 1, d, std::strlen(d) + 1);
    d[0] = '\\';
  }
  parts p = split();
  p.dir = d;
  merge(p);
}

void filepath::setname(const char* n) {
  parts p = split();
  p.name = n;
  merge(p);
}

void filepath::setext(const char* e) {
  parts p = split();
  p.ext = e;
  merge(p);
}

// Replaces name and extension together and keeps drive and directory. A name without a dot clears
// the old extension, and an empty string clears both, which the browser uses to empty its
// selection. The first dot divides here, not the last as in split().
void filepath::setfilename(const char* f) {
  parts p = split();
  const std::string name = cut(f, FILENAME_LIMIT);
  const std::size_t dot = name.find('.');
  p.name = name.substr(0, dot);
  p.ext = dot == std::string::npos ? std::string() : cut(name.substr(dot), EXT_LIMIT);
  merge(p);
}

void filepath::setpath(const char* p) { copybounded(path, sizeof path, p); }

// For a fixed-size record: the caller must supply as many bytes as the field holds, terminated or
// not. The last byte is overwritten so that the stored path ends inside the field.
void filepath::setbytes(const char* bytes) {
  std::memcpy(path, bytes, sizeof path);
  path[MAX_PATH_LENGTH - 1] = '\0';
}

char* filepath::getdrive(char* dest) const {
  copyout(dest, MAX_DRIVE_LENGTH, split().drive);
  return dest;
}

// The result starts with a backslash even where the path has none; a path without a directory
// gives "\". The buffer must hold MAX_DIR_LENGTH bytes.
char* filepath::getdir(char* dest) const {
  const std::string dir = split().dir;
  copyout(dest, MAX_DIR_LENGTH, (dir.empty() || dir[0] != '\\') ? "\\" + dir : dir);
  return dest;
}

char* filepath::getname(char* dest) const {
  copyout(dest, MAX_NAME_LENGTH, split().name);
  return dest;
}

char* filepath::getext(char* dest) const {
  copyout(dest, MAX_EXT_LENGTH, split().ext);
  return dest;
}

char* filepath::getfilename(char* dest) const {
  const parts p = split();
  copyout(dest, MAX_MASK_LENGTH, p.name + p.ext);
  return dest;
}

char* filepath::getpath(char* dest) const {
  copybounded(dest, MAX_PATH_LENGTH, path);
  return dest;
}

// Completes a name typed without an extension: "TOWN" under the mask "*.MAP" becomes "TOWN.MAP". A
// path that has an extension, or a mask without a dot, leaves the path alone.
void applymaskextension(filepath& path, const char* mask) {
  char ext[MAX_EXT_LENGTH];
  if (path.getext(ext)[0] != '\0') return;
  const char* dot = std::strchr(mask, '.');
  if (dot) path.setext(dot);
}

// Questions in boxes: a line of text above a row of buttons, each with a
// letter that answers it from the keyboard.

namespace {

// One answer. The result must not be 0, since 0 means that the question is still open, and the key
// must be a capital, since keyanswer() raises what was typed before comparing.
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
  // The rows pass through layoutrows() before the text and the buttons take their positions from
  // them, so the box height and its contents come from one layout.
  boxrow rows[] = {{20, basefont.getheight()}, {40, textbuttonheight(basefont, 20)}};
  box.setlengthx(width);
  box.setlengthy(layoutrows(box, rows, 2, 70));
  box.setx(CENTERED);
  box.sety(CENTERED);
  box.settitle(title.c_str());
  text.setstring(question.c_str());
  // Centring needs the text's length, so the string has to be set first.
  text.setx(width / 2 - text.getlengthx() / 2);
  text.sety(rows[0].y);
  // Button i stands for choice i; clickanswer() relies on the two arrays running in step.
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
      // The flag is cleared as it is read, so one click gives one answer.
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
    // CANCEL wins over NO in whatever order the choices stand. For Yes, No, Cancel, Save As the
    // answer goes from NO to CANCEL; for Yes and No it stays NO. With neither present Esc answers
    // nothing.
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
  // Both callbacks below write this variable by reference, and the dialog ends as soon as one of
  // them makes it nonzero.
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

// The returned string is a copy, so it outlives the local buffer that getfilename() fills.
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
  // The verb is joined directly to the file name, so it has to bring its own closing blank, as in
  // "Saving ".
  filenotice(const char* verb, const filepath& p) {
    notice.setmessage((verb + filenameof(p)).c_str());
    notice.setlengthx(120);
    notice.setx(CENTERED);
    notice.show();
  }
  // Hiding in the destructor takes the notice down on every way out of savefile() and loadfile(),
  // the failing ones included.
  ~filenotice() { notice.hide(); }

 private:
  quickmessage notice;
};

}  // namespace

// The document base.

namespace {

// Listeners are borrowed, not owned; a null slot is free.
document_listener* listeners[4] = {};

template <typename F>
void tell(F&& f) {
  for (document_listener* l : listeners)
    if (l) f(*l);
}

}  // namespace

// Head of the list of all living documents, linked through nextlive. The constructor puts each one
// in front and the destructor takes it out.
io_file* io_file::documents = nullptr;

// Identities and versions draw on this one counter, so no number is handed out twice. The first is
// 1, which leaves 0 free to mean "saved as no version" in savedversion.
long io_file::newversion() {
  static long last = 0;
  return ++last;
}

// savedversion starts as a copy of version, so a new document has nothing to save.
io_file::io_file() : identity(newversion()), version(newversion()), savedversion(version) {
  nextlive = documents;
  documents = this;
}

io_file::~io_file() {
  // Walks the links rather than the documents, so that taking out the first one updates the head
  // with the same assignment as any other.
  for (io_file** at = &documents; *at; at = &(*at)->nextlive)
    if (*at == this) {
      *at = nextlive;
      break;
    }
}

// arrived() gives a document a new identity, so an id noted before a load finds nothing
// afterwards, unless setstate() or swapfilewith() has brought it back.
io_file* io_file::withidentity(long id) {
  for (io_file* d = documents; d; d = d->nextlive)
    if (d->identity == id) return d;
  return nullptr;
}

// Registering twice takes one slot: slots fill from the front and are emptied together, so an
// existing entry is met before a free slot. When all four belong to others the call changes
// nothing.
void io_file::listen(document_listener* l) {
  for (document_listener*& slot : listeners)
    if (!slot || slot == l) {
      slot = l;
      return;
    }
}

void io_file::forgetlisteners() {
  for (document_listener*& slot : listeners) slot = nullptr;
}

void io_file::markchanged() {
  version = newversion();
  tell([&](document_listener& l) { l.changed(*this); });
}

// Takes a version number used before instead of a new one. Going back to the number in
// savedversion makes the two equal again, so the document matches its file once more.
void io_file::setversion(long v) {
  version = v;
  tell([&](document_listener& l) { l.changed(*this); });
}

void io_file::markunsaved() {
  savedversion = 0;
  tell([&](document_listener& l) { l.changed(*this); });
}

// Called when the contents have become another document. If the last number given out was 7,
// identity becomes 8 and version 9; savedversion is 9 for contents from a file and 0 otherwise.
// The numbers are set before the listeners are told, so they see the new state.
void io_file::arrived(const filepath& oldpath, bool fromfile) {
  identity = newversion();
  version = newversion();
  savedversion = fromfile ? version : 0;
  tell([&](document_listener& l) { l.replaced(*this, oldpath); });
}

io_file::state io_file::getstate() const {
  return {default_path, has_default_filename, holdsfile, identity, version, savedversion};
}

// Puts back identity and versions as they were instead of drawing new ones. The present path is
// copied before it is overwritten, because the listeners are told which path was replaced. The
// contents are not touched here.
void io_file::setstate(const state& s) {
  const filepath oldpath = default_path;
  default_path = s.path;
  has_default_filename = s.named;
  holdsfile = s.holds;
  identity = s.identity;
  version = s.version;
  savedversion = s.savedversion;
  tell([&](document_listener& l) { l.replaced(*this, oldpath); });
}

void io_file::setdefault_mask(const char* m) { copybounded(default_mask, sizeof default_mask, m); }

void io_file::setfile_type_string(const char* s) {
  copybounded(file_type_string, sizeof file_type_string, s);
}

void io_file::setdefault_filename(const char* f) {
  default_path.setfilename(f);
  has_default_filename = 1;
}

// Replaces the whole path, where setdefault_filename() keeps the drive and directory.
void io_file::takename(const char* name) {
  default_path.setpath(name);
  has_default_filename = TRUE;
}

// Callers of the quick and prompt saves see 0 or -1, whatever code the step below returned.
int io_file::savedresult(int result) { return result == 0 ? 0 : -1; }

int io_file::quicksave() {
  if (has_default_filename) return savedresult(savefile());
  return saveunderchosenname();
}

// The name chosen in the Save browser becomes the document's only when
// the save under it succeeds: a failed save leaves it named (or unnamed)
// as before, so nothing later offers it under a file it never wrote.
int io_file::saveunderchosenname() {
  // getuserfilename() writes the chosen path into default_path, where savefile() looks for it, so
  // the old one has to be kept aside for a failure.
  const filepath oldname = default_path;
  // Leaving the browser without a file returns 0, as a finished save does; lastchoice tells the
  // two apart.
  if (getuserfilename(SAVE) != OK) return 0;
  const int result = savefile();
  if (result == 0)
    has_default_filename = TRUE;
  else
    default_path = oldname;
  return savedresult(result);
}

// takename() marks the document as named, so the save goes straight to that path and the browser
// does not open.
int io_file::quicksave(const char* name) {
  takename(name);
  return quicksave();
}

int io_file::quickload() {
  if (has_default_filename) return savedresult(loadfile());
  if (getuserfilename(LOAD) != OK) return 0;
  const int result = loadfile();
  has_default_filename = TRUE;
  return savedresult(result);
}

int io_file::quickload(const char* name) {
  const filepath previous = default_path;
  takename(name);
  const int result = quickload();
  // A failed load under another name means that the document no longer stands for the file it is
  // named after. When the same file failed to reload, holdsfile keeps its value.
  if (result != 0 && !samefile(pathof(previous).c_str(), name)) holdsfile = FALSE;
  return result;
}

// An unnamed document skips the question and goes to the browser. No and Cancel both return 0
// here, so a caller that must stop on Cancel has to look at lastchoice, as offersave() does.
int io_file::promptsave() {
  if (!has_default_filename) return saveunderchosenname();
  switch (getsavechoice()) {
    case YES: return savedresult(savefile());
    case SAVE_AS: return saveunderchosenname();
    default: return 0;
  }
}

bool io_file::offersave(bool always) {
  if (!always && !getchanged()) {
    lastchoice = NO;  // nothing to lose: as if the user had said No
    return true;
  }
  // True means that the caller may go on and replace the contents. A failed save stops it, and so
  // does Cancel, whether pressed in the question or in the Save browser.
  return promptsave() == 0 && lastchoice != CANCEL;
}

int io_file::promptsave(const char* name) {
  takename(name);
  return promptsave();
}

// Returns -1 when no file was chosen, but 0 when the save question for the old document stopped
// the load. The file is chosen first and the question asked afterwards, so leaving the browser
// costs no question.
int io_file::promptload() {
  const filepath oldname = default_path;
  if (getuserfilename(LOAD) != OK) return -1;
  const filepath newname = default_path;
  if (!has_default_filename) {
    has_default_filename = TRUE;
    const int result = loadfile();
    if (result != 0) holdsfile = FALSE;
    return result;
  }
  // The old path goes back before the question, so that the question names the old document and a
  // Yes writes it to its own file, not over the one just picked.
  default_path = oldname;
  if (!offersave()) return 0;
  // A failed load leaves the document as the question left it: under the
  // name it was saved as, if it was, and holding what it held.
  const filepath kept = default_path;
  default_path = newname;
  const int result = loadfile();
  if (result != 0) default_path = kept;
  has_default_filename = TRUE;
  return result;
}

// The name is not loaded directly: it becomes the document's path, and the browser opens beside
// it.
int io_file::promptload(const char* name) {
  takename(name);
  return promptload();
}

int io_file::getsavechoice() {
  static const choice choices[] = {{"Yes", 10, 50, YES, 'Y'},
                                   {"No", 70, 50, NO, 'N'},
                                   {"Cancel", 130, 50, CANCEL, 'C'},
                                   {"Save As", 190, 50, SAVE_AS, 'A'}};
  // Kept in lastchoice because promptsave() does not pass the answer itself on to its callers. The
  // four buttons end at 190 + 50 = 240, which leaves the same margin of 10 in the 250-wide box as
  // on the left.
  lastchoice = askchoice(std::string("Save ") + file_type_string, 250,
                         "Save " + filenameof(default_path) + "?", choices);
  return lastchoice;
}

int io_file::promptcreate() {
  // The buttons lie evenly about the middle, 110: Yes covers 70 to 100 and No 120 to 150.
  static const choice choices[] = {{"Yes", 220 / 2 - 30 - 10, 30, YES, 'Y'},
                                   {"No", 220 / 2 + 10, 30, NO, 'N'}};
  lastchoice = askchoice(std::string("Create ") + file_type_string, 220,
                         filenameof(default_path) + " doesn't exist.  Create it?", choices);
  return lastchoice;
}

// default_path changes only when the browser ends with OK; any other result leaves the document's
// path as it was. Callers that may have to go back therefore save the path before calling.
int io_file::getuserfilename(int function) {
  filebrowser browser;
  browser.setfilemask(default_mask);
  browser.setboxtitle(((function == SAVE ? "Save " : "Load ") + std::string(file_type_string)).c_str());
  // The file to load is most often beside the one the document holds.
  if (function == LOAD && has_default_filename) browser.startbeside(default_path);
  lastchoice = browser.browse();
  if (lastchoice == OK) {
    default_path = browser.getcurrent_selection();
    applymaskextension(default_path, default_mask);
  }
  return lastchoice;
}

int io_file::fileexists() {
  dos::ffblk found;
  // Attribute 0 asks for ordinary files, so a directory of that name does not count as the file.
  return dos::findfirst(pathof(default_path).c_str(), &found, 0) == 0 ? TRUE : FALSE;
}

int io_file::savefile() {
  const filenotice notice("Saving ", default_path);
  // Leaving here keeps savedversion as it was, so a document with unsaved changes still counts as
  // changed after a failed write.
  if (save(pathof(default_path).c_str()) != 0) return -1;
  holdsfile = TRUE;
  // Recorded before the listeners are told, so that they find the document saved.
  savedversion = version;
  tell([&](document_listener& l) { l.saved(*this); });
  return 0;
}

int io_file::loadfile() {
  if (!fileexists()) {
    // A missing file is offered for creation. Anything but Yes returns FILE_NO_EXIST and leaves
    // contents and versions alone.
    if (promptcreate() != YES) return FILE_NO_EXIST;
    create();
    holdsfile = TRUE;
    // The new contents did not come from a file, so savedversion becomes 0 and the document counts
    // as unsaved.
    arrived(default_path, false);
    return 0;
  }
  const filenotice notice("Loading ", default_path);
  if (load(pathof(default_path).c_str()) != 0) return -1;
  holdsfile = TRUE;
  arrived(default_path, true);
  return 0;
}

// The defaults for document types that do not override this pair: both report GENERIC_ERROR, so
// readhostfile() and recover() fail for such a type.
int io_file::writecontents(std::FILE*) { return GENERIC_ERROR; }

int io_file::readcontents(std::FILE*, bool, const char*& why) {
  why = "This file cannot be read";
  return GENERIC_ERROR;
}

int io_file::readhostfile(const std::string& path) {
  const file_handle file(pc::open_to_read(path));
  if (!file) return FILE_OPEN_ERROR;
  // readcontents() needs somewhere to put its reason; this method passes on the result code alone.
  const char* why = "";
  return readcontents(file.get(), true, why);
}

// Takes the contents from one file and the name from another: the copy is read, but the document
// is named after path, or left unnamed when path is null. Reading comes first, so a failure
// returns before name and versions change.
int io_file::recover(const std::string& copy, const char* path) {
  const int result = readhostfile(copy);
  if (result != NO_ERROR) return result;
  const filepath oldpath = default_path;
  if (path) {
    takename(path);
  } else {
    default_path = filepath();
    has_default_filename = FALSE;
  }
  holdsfile = path ? TRUE : FALSE;
  // Listeners hear of the replacement first and then, from markunsaved(), of the change. Both
  // leave savedversion at 0, since the recovered contents are not what the named file holds.
  arrived(oldpath, false);
  markunsaved();
  return NO_ERROR;
}

// Exchanges the six fields that tie a document to its file; contents are not moved and listeners
// are not told. nextlive stays out of it, because the links belong to the objects and not to their
// files.
void io_file::swapfilewith(io_file& other) {
  std::swap(default_path, other.default_path);
  std::swap(has_default_filename, other.has_default_filename);
  std::swap(holdsfile, other.holdsfile);
  std::swap(identity, other.identity);
  std::swap(version, other.version);
  std::swap(savedversion, other.savedversion);
}

std::string io_file::shownname(const char* unnamed) const {
  if (!has_default_filename) return unnamed;
  char name[MAX_MASK_LENGTH];
  return default_path.getfilename(name);
}

void io_file::forgetfile() {
  const filepath oldpath = default_path;
  default_path = filepath();
  has_default_filename = FALSE;
  holdsfile = FALSE;
  // Counting as loaded makes savedversion equal to version, so the emptied document has nothing to
  // save.
  arrived(oldpath, true);
}

// Compares the spelling, ignoring case and the kind of slash: "c:/maps/a.map" equals
// "C:\MAPS\A.MAP". Nothing is looked up, so "A.MAP" differs from its own full path.
bool samefile(const char* a, const char* b) {
  const auto folded = [](char c) {
    return c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  };
  for (; *a && *b; ++a, ++b)
    if (folded(*a) != folded(*b)) return false;
  // The loop ends with the shorter string; the paths match only if both have ended.
  return *a == *b;
}

// The file browser.

namespace {

constexpr int BROWSEBOX_X = 30;
constexpr int BROWSEBOX_Y = 5;
constexpr int BROWSEBOX_WIDTH = 260;
constexpr int BROWSEBOX_HEIGHT = 190;
// The box width of 260 less a margin of 10 on either side.
constexpr int DIRLINE_WIDTH = 240;
constexpr int DRIVE_COUNT = 26;

// The field is given the browser's own array, and the browser later reads the text from that
// array, so it must last as long as the field.
void placefield(textinputbox& field, char* text, int x) {
  field.setpromptstring("");
  field.setinputstring(text);
  field.setmaxlength(MAX_MASK_LENGTH);
  field.setinputfont(&basefont);
  field.setpromptfont(&basefont);
  field.setx(x);
  field.sety(50);
  field.setlengthx(93);
}

}  // namespace

void uppercase(char* text) {
  for (char* c = text; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
}

filebrowser::filebrowser() {
  // The list boxes take arrays of pointers. These are set once; refreshing a list rewrites the
  // text they point to.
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
  // The title is copied because the caller may pass a temporary string, as getuserfilename() does.
  copybounded(boxtitle, sizeof boxtitle, t);
  browsebox.settitle(boxtitle);
}

void filebrowser::setfilemask(const char* m) { copybounded(filemask, sizeof filemask, m); }

void filebrowser::startbeside(const filepath& file) {
  char path[MAX_PATH_LENGTH];
  const std::string canonical = dos::canonical_path(file.getpath(path));
  const std::string folder = canonical.substr(0, pc::name_start(canonical, pc::path_rules::dos));
  // Empty means "start in the current directory", which is what remains if a check below fails.
  // The folder keeps its closing separator, as the probe with "." requires.
  startdir[0] = '\0';
  // Its "." is found only when the folder is there and is a folder.
  if (folder.empty() || folder.size() >= sizeof startdir ||
      dos::existing_host_path((folder + ".").c_str()).empty())
    return;
  copybounded(startdir, sizeof startdir, folder.c_str());
}

void filebrowser::initialize() {
  // getdisk() counts from 0 for A, so 2 gives "C:".
  char drive[MAX_DRIVE_LENGTH] = {static_cast<char>('A' + dos::getdisk()), ':', '\0'};
  // The extra byte is for the backslash that setdir() may put in front.
  char dir[MAX_DIR_LENGTH + 1] = {};
  if (startdir[0] != '\0')
    copybounded(dir, sizeof dir, startdir);
  else
    dos::getcurdir(0, dir);
  fnamestr[0] = '\0';
  // The selection has to be complete before refreshlists(), which takes the folder to read from
  // it. The empty file name clears one left from an earlier run.
  current_selection.setdrive(drive);
  current_selection.setdir(dir);
  current_selection.setfilename(fnamestr);
  fnamebox.setinputstring(fnamestr);
  refreshlists();
  refreshscreenstructs();
}

// Where the lists are read from: the drive and directory of the selection.
static std::string browsedfolder(const filepath& selection) {
  // The result ends in a separator, as in "C:\MAPS\", so callers can append a mask directly.
  char drive[MAX_DRIVE_LENGTH];
  char dir[MAX_DIR_LENGTH];
  return std::string(selection.getdrive(drive)) + selection.getdir(dir);
}

// Asking for directories brings ordinary files as well, so each entry's attribute is tested.
// Entries beyond MAX_LIST_LENGTH are left out.
void filebrowser::listdirectories(const char* where) {
  dos::ffblk found;
  for (int more = dos::findfirst((std::string(where) + "*.*").c_str(), &found, dos::FA_DIREC);
       more == 0 && numofdirs < MAX_LIST_LENGTH; more = dos::findnext(&found))
    if (found.ff_attrib & dos::FA_DIREC) copybounded(dlist[numofdirs++], MAX_MASK_LENGTH, found.ff_name);
}

// A drive exists when it can be made the current one.
void filebrowser::listdrives() {
  // Probing changes the current drive, so the one in use is noted here and put back after the
  // loop. Drives follow the directories in the same list and share its limit; the colon in "A:" is
  // how movedir() recognises them.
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
    // Old indexes would point at other entries in the new lists, so nothing is selected.
    list->setselection(-1);
    list->setfirstdisplayed(0);
    list->setbarshown(0);
  }
  fnamestr[0] = '\0';
}

void filebrowser::redrawboxitems() {
  // The line is painted over first, since a shorter path would leave the tail of a longer one
  // standing.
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
  // Two cuts go up one level: "\MAPS\OLD\" becomes "\MAPS\OLD", then "\MAPS". In the root the
  // first cut empties the string and the second finds nothing to cut; setdir() then makes it "\"
  // again.
  if (std::strcmp(entry, "..") == 0) {
    // The closing separator goes, then the folder's own name.
    for (int cuts = 0; cuts < 2; ++cuts)
      if (const std::size_t start = pc::name_start(dir, pc::path_rules::dos)) dir[start - 1] = '\0';
  } else if (std::strcmp(entry, ".") == 0) {
    return;
  } else if (std::strchr(entry, ':')) {
    copybounded(drive, sizeof drive, entry);
    // Emptied first, so that the drive's root is chosen if getcurdir() supplies nothing. Drives
    // are numbered from 1 here: 'C' is 67, and 67 - 64 = 3.
    dir[0] = '\0';
    dos::getcurdir(std::toupper(static_cast<unsigned char>(entry[0])) - 64, dir);
  } else {
    copybounded(dir, sizeof dir, (std::string(dir) + entry + "\\").c_str());
  }
  current_selection.setdrive(drive);
  current_selection.setdir(dir);
}

// Handles the widgets clicked since the last call and sets result when the dialog should end. The
// name field comes before the OK button, so a name entered in the same round is already in
// current_selection when OK closes the box.
void filebrowser::handleclick(int& result) {
  if (fnamebox.getwasclicked()) {
    fnamebox.resetwasclicked();
    uppercase(fnamestr);
    current_selection.setfilename(fnamestr);
    fnamebox.show();
  }
  if (fmaskbox.getwasclicked()) {
    fmaskbox.resetwasclicked();
    refreshlists();
    refreshscreenstructs();
    redrawboxitems();
  }
  if (dirlist.getwasclicked()) {
    dirlist.resetwasclicked();
    // A single click merely selects a folder; a double click opens it. The index is tested because
    // -1 stands for no selection.
    if (dirlist.getdoubleclick() && dirlist.getselection() >= 0) {
      movedir(dlist[dirlist.getselection()]);
      refreshlists();
      refreshscreenstructs();
      // A name picked in the folder left behind names no file here: the
      // selection is as empty as the name field now shows it.
      current_selection.setfilename(fnamestr);
      redrawboxitems();
    }
    dirlist.resetdoubleclick();
  }
  if (filelist.getwasclicked()) {
    filelist.resetwasclicked();
    if (filelist.getselection() >= 0) {
      copybounded(fnamestr, sizeof fnamestr, flist[filelist.getselection()]);
      current_selection.setfilename(fnamestr);
      fnamebox.setinputstring(fnamestr);
      fnamebox.show();
    }
    // The name was copied into the selection just above, so a double click can end the dialog as
    // OK does.
    if (filelist.getdoubleclick()) {
      filelist.resetdoubleclick();
      result = OK;
    }
  }
  if (okbut.getwasclicked()) {
    okbut.resetwasclicked();
    result = OK;
  }
  if (cancelbut.getwasclicked()) {
    cancelbut.resetwasclicked();
    result = CANCEL;
  }
}

// Returns OK, CANCEL, or -1 when the box could not be shown. The chosen path is read afterwards
// with getcurrent_selection().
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

// A null path leaves the file as constructed, and a null reason becomes an empty one. The text
// passes through "%s", so percent signs in it are kept as they are, and a long one is cut to the
// field.
outcome outcome::failure(int code, const char* path, const char* why) {
  outcome result;
  result.code = code;
  if (path != nullptr) result.file.setpath(path);
  std::snprintf(result.reason, sizeof result.reason, "%s", why != nullptr ? why : "");
  return result;
}
