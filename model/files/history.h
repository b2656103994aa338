// The session's history of changes, for undo and redo. Each step is one
// action of the user on one document and keeps that document's part the
// action touched, before and after: the rectangle of map cells, the
// blocks, the run of colours from the first changed to the last, or the
// whole map or tile set when its size or settings changed. Steps made by
// one action on several documents (a stroke across blocks of two tile
// sets) form one group and go back and forth together.
#ifndef FILES_HISTORY_H
#define FILES_HISTORY_H

#include <cstddef>
#include <memory>

#include "model/files/fileio.h"

constexpr int HISTORY_WHAT_LENGTH = 48;

// Which screens may undo or redo a step. A step that changes a map's size
// or its tile sets replaces what the tile set and pixel editors work on,
// and one that changes a set's block count what the pixel editor shows.
enum class history_reach { anywhere = 0, editors = 1, map_editor = 2 };

class history_step {
 public:
  history_step(io_file& document, const char* action);
  virtual ~history_step() = default;
  history_step(const history_step&) = delete;
  history_step& operator=(const history_step&) = delete;

  // Puts the document's bytes back as they were before the step (undo) or
  // after it (redo); false when that cannot be done now, and then nothing
  // changed (a question was cancelled, memory was short).
  virtual bool put(io_file& document, bool before) = 0;
  // What the step holds, for the history's memory bound.
  virtual std::size_t bytes() const = 0;
  virtual history_reach reach() const { return history_reach::anywhere; }

  long getidentity() const { return identity; }
  const char* getwhat() const { return description; }
  long getversionbefore() const { return versionbefore; }
  long getversionafter() const { return versionafter; }

 private:
  friend class edit_history;
  long identity;
  long versionbefore;
  long versionafter = 0;
  long group = 0;
  char description[HISTORY_WHAT_LENGTH] = {};
};

class edit_history {
 public:
  static constexpr int CAPACITY = 4096;
  static constexpr std::size_t MEMORY = 64u << 20;
  // How long a message about an undo or redo is worth showing.
  static constexpr unsigned MESSAGE_MS = 2000;

  // Steps name their documents by identity and find them again among
  // the session's documents.
  explicit edit_history(document_registry& of) : documents(of) {}
  edit_history(const edit_history&) = delete;
  edit_history& operator=(const edit_history&) = delete;

  // Takes a step the user has just made on its document (which joins the
  // session's documents when it is in no registry): the steps that
  // could be redone are dropped, the oldest go past the bounds, and the
  // document gets a new version. A null step (no memory for it) drops the
  // whole history with a message; the change itself stands.
  void record(std::unique_ptr<history_step> step, io_file& document);
  // Steps recorded between the two calls are one action.
  void begingroup();
  void endgroup();

  // The newest step done is undone, or the oldest undone redone, if the
  // screen (its reach) may; steps whose document's contents are gone are
  // dropped on the way. True when a step was put; the message says what
  // happened either way.
  bool undo(history_reach screen);
  bool redo(history_reach screen);

  const char* message() const { return said; }
  // The timer's time of the message (empty: none yet).
  unsigned long long messagetime() const { return saidat; }
  // Called whenever the message changes.
  void setannouncer(void (*a)()) { announcer = a; }

  void clear();
  int getcount() const { return count; }
  // The step at index (0 the oldest), for those that keep the history
  // beyond the run (the recovery copies).
  const history_step& getstep(int index) const { return *steps[index]; }
  int getdone() const { return done; }
  std::size_t getbytes() const { return held; }

 private:
  bool move(history_reach screen, bool undoing);
  bool live(int index) const;
  void remove(int index);
  void dropredo();
  void keepbounds();
  void say(const char* prefix, const char* what, const char* where = "");

  document_registry& documents;
  std::unique_ptr<history_step> steps[CAPACITY];
  int count = 0;
  int done = 0;
  std::size_t held = 0;
  long nextgroup = 1;
  long opengroup = 0;
  int groupdepth = 0;
  char said[HISTORY_WHAT_LENGTH + 48] = {};
  unsigned long long saidat = 0;
  void (*announcer)() = nullptr;
};

#endif
