/*
 * Builds the window title and sets it again when a document, the history or the status line
 * reports a change. These reports end in update, which reads the map and session that follow_title
 * stored as plain pointers. Both must stay alive while followed, so forget_title has to come
 * before either goes.
 */
#include "app/title.h"

#include "editors/files/session.h"
#include "gui/status.h"
#include "model/files/history.h"
#include "model/files/registry.h"
#include "model/map/mwv.h"
#include "platform/pc.h"

namespace {

const char* const PROGRAM = "Mapweave";

mapweave* followed = nullptr;
const program_session* run = nullptr;  // whose history and status line the title shows

bool messagefresh() {
  return run->history.message()[0] != '\0' &&
         pc::timer_ms() < run->history.messagetime() + edit_history::MESSAGE_MS;
}

void update() {
  if (!run) return;  // between runs: there is no title to keep
  if (!followed) {
    pc::set_title(PROGRAM);
    return;
  }
  const bool fresh = messagefresh();
  pc::set_title(title_of(*followed, run->status.get(), fresh ? run->history.message() : nullptr));
  // The alarm is set for the moment messagefresh turns false, its test being a strict less-than,
  // so that update then drops the message.
  if (fresh) pc::set_alarm(pc::ALARM_TITLE, run->history.messagetime() + edit_history::MESSAGE_MS, update);
}

class title_listener : public document_listener {
 public:
  void changed(io_file&) override { update(); }
  void saved(io_file&) override { update(); }
  void replaced(io_file&, const filepath&) override { update(); }
};

title_listener listener;

}  // namespace

std::string title_of(const mapweave& map, const std::string& where, const char* message) {
  std::string title = std::string(PROGRAM) + STATUS_DASH;
  title += map.shownname("(new map)");
  if (map.anychanged()) title += " *";
  if (!where.empty()) title += STATUS_DASH + where;
  if (message && *message) title += std::string(STATUS_DASH) + message;
  return title;
}

void forget_title() {
  followed = nullptr;
  run = nullptr;
}

void follow_title(program_session& session, mapweave* map) {
  // Both pointers are set before the listeners, so an update they cause finds the new session.
  followed = map;
  run = &session;
  session.documents.listen(&listener);
  session.history.setannouncer(update);
  session.status.setannouncer(update);
  update();
}
