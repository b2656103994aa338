#include "app/title.h"

#include "gui/status.h"
#include "model/files/history.h"
#include "model/map/mwv.h"
#include "platform/pc.h"

namespace {

const char* const PROGRAM = "Mapweave";

mapweave* followed = nullptr;
const edit_history* history = nullptr;  // whose messages the title shows

bool messagefresh() {
  return history && history->message()[0] != '\0' &&
         pc::timer_ms() < history->messagetime() + edit_history::MESSAGE_MS;
}

void update() {
  if (!pc::installed_machine) return;  // between runs, with no machine yet
  if (!followed) {
    pc::set_title(PROGRAM);
    return;
  }
  const bool fresh = messagefresh();
  pc::set_title(title_of(*followed, getstatus(), fresh ? history->message() : nullptr));
  if (fresh) pc::set_alarm(pc::ALARM_TITLE, history->messagetime() + edit_history::MESSAGE_MS, update);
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
  history = nullptr;
}

void follow_title(edit_history& steps, mapweave* map) {
  followed = map;
  history = &steps;
  io_file::listen(&listener);
  steps.setannouncer(update);
  setstatusannouncer(update);
  update();
}
