// The recovery copies (model/files/recovery.h) in the running editor: at start,
// the question about copies a run that did not end left behind; while the
// editor runs, a copy of every changed map, tile set and palette written
// on an alarm, and all of them at once on a request to stop from outside
// (a signal), after which the program ends with status 0; at a normal
// quit, the copies of what the user chose not to save removed.
#ifndef APP_RECOVER_H
#define APP_RECOVER_H

#include <memory>

class mapweave;
class model_session;

// The keeper of one run's recovery copies. The newest that lives is the
// one the alarm and a request to stop from outside reach; when it goes it
// keeps no more copies, and those there stay.
class recovery_keeper {
 public:
  recovery_keeper();
  ~recovery_keeper();
  recovery_keeper(const recovery_keeper&) = delete;
  recovery_keeper& operator=(const recovery_keeper&) = delete;

  class state;
  state& kept() { return *kept_; }

 private:
  std::unique_ptr<state> kept_;
  recovery_keeper* before;
};

// A request to stop from outside ends the program at once with status 0,
// after the keeper on duty writes the copies of every changed document.
void take_stop_requests();

// Before the editor starts on its map, the session's tables read. Copies set aside
// more than a week ago are removed, and copies older than their files are
// set aside; when newer ones are left, the user is asked once whether to
// recover them. Yes opens the map that was open, from its copy when it
// has one, and its tile sets and palette from theirs, all of them changed
// documents (the files stay as they are until saved); a damaged copy is
// reported and set aside, and its document read from its file. No sets
// the copies aside. The map is opened with open_map otherwise (or when
// the one that was open cannot be had). From then on changed documents
// keep copies: the keeper listens to the session's documents. Whether the
// map is open.
bool start_recovery(recovery_keeper& keeper, model_session& session, mapweave& map,
                    bool (*open_map)(model_session&, mapweave&));

// The editor ended as the user asked, after its save questions: the
// copies of what was not saved are removed and no more are kept.
void end_recovery(recovery_keeper& keeper);

// No more copies are kept, and those there stay; the keeper no longer
// listens to the session's documents.
void stop_recovery(recovery_keeper& keeper);

#endif
