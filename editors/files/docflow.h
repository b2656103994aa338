// What the user sees around loading and saving a document: the Load and
// Save browsers, the save question, "... doesn't exist.  Create it?", the
// notice while a file is read or written, and the error box with the
// reason of a load or a save that failed. The documents themselves only
// return outcomes (model/files/fileio.h).
#ifndef EDITORS_FILES_DOCFLOW_H
#define EDITORS_FILES_DOCFLOW_H

#include <functional>
#include <string>

#include "model/files/fileio.h"

// Makes new contents for a document at the create question's Yes, showing
// whatever goes wrong; the document holds its file afterwards either way.
using contentsmaker = std::function<void()>;

// The error box with an outcome's reason; nothing for a success or a
// failure without one.
void showoutcome(const outcome& result);

// While another editor has the world open, this one saves nothing: every
// save is refused, with why in a box titled "Not saved (read-only)"
// (empty: saves go ahead, as at the start of a process).
void refuse_saves(const std::string& why);

class document_registry;

// When the window comes back from another program: every document of the
// registry unchanged here whose file another program changed is offered
// for loading ("TOWN.MWV was changed by another program. Load the new
// version?"); one changed here is merged with the file (and said so), or,
// where their changes meet, asked about (Keep mine / Take theirs / Cancel).
void offer_changed_files(document_registry& documents);
// Asked by each editor's loop on every pass: when the window has come back
// from another program, which may have changed the world's files, the
// pointer is hidden and the registry's documents are offered as
// offer_changed_files offers them. True then, and the caller redraws its
// screen (its documents may hold other contents) and shows the pointer
// again; false, with nothing done, otherwise.
bool offer_changes_on_focus(document_registry& documents);

// The flows on one document. lastchoice is the answer the last question
// or browser of the flow got (YES, NO, CANCEL, SAVE_AS, OK).
class docflow {
 public:
  // Without a maker, the create question's Yes runs the document's own
  // create().
  explicit docflow(io_file& document, contentsmaker maker = nullptr);

  // 0 when saved, or when the user cancelled; -1 when a save failed.
  int quicksave();
  int quicksave(const char* name);
  int promptsave();
  int promptsave(const char* name);
  // For a document that is only ever saved as the file it holds (a map's
  // tile set or palette, which the map names through a table): Save As
  // writes a copy under the chosen name, and the document stays its own
  // file's, its changes still to be saved there.
  int promptsavekeepingfile();
  // The save question asked before the contents are replaced: true when
  // the caller may go on (saved, or No), false after Cancel or a save
  // that failed, which leave the document as it is. An unchanged document
  // is not asked about unless always is set.
  bool offersave(bool always = false);
  int quickload();
  int quickload(const char* name);
  int promptload();
  int promptload(const char* name);

  int getsavechoice();
  int getuserfilename(int function);
  int promptcreate();
  int savefile();
  int loadfile();
  // The offer to load the document's file anew after another program
  // changed it, or the merge with it of a document changed here: true
  // when the document took the file's change.
  bool offerreload();

  int getlastchoice() const { return lastchoice; }

 private:
  int saveunderchosenname();
  // Before a write over the document's file: whether the write may go
  // ahead. A file changed by another program since the document read or
  // wrote it is a question (Keep mine / Take theirs / Cancel), and so is
  // one removed or made unreadable; never a silent write over either.
  bool maywriteover();
  // The merge with the file changed on disk, or the question where it
  // meets the document's changes.
  int mergewithdisk();

  io_file& doc;
  contentsmaker maker;
  int lastchoice = 0;
};

#endif
