#include "app/title.h"

#include "files/history.h"
#include "map/mwv.h"
#include "platform/pc.h"

namespace {

const char* const PROGRAM = "Mapweave";
const char* const DASH = " \xE2\x80\x94 ";  // an em dash, in UTF-8

mapweave* followed = nullptr;

bool messagefresh() {
  return history.message()[0] != '\0' && pc::timer_ms() < history.messagetime() + edit_history::MESSAGE_MS;
}

void update() {
  if (!pc::installed_machine) return;  // between runs, with no machine yet
  if (!followed) {
    pc::set_title(PROGRAM);
    return;
  }
  const bool fresh = messagefresh();
  pc::set_title(title_of(*followed, fresh ? history.message() : nullptr));
  if (fresh) pc::set_alarm(pc::ALARM_TITLE, history.messagetime() + edit_history::MESSAGE_MS, update);
}

class title_listener : public document_listener {
 public:
  void changed(io_file&) override { update(); }
  void saved(io_file&) override { update(); }
  void replaced(io_file&, const filepath&) override { update(); }
};

title_listener listener;

}  // namespace

std::string title_of(const mapweave& map, const char* message) {
  std::string title = std::string(PROGRAM) + DASH;
  if (map.gethas_default_filename()) {
    char name[MAX_MASK_LENGTH];
    title += map.getdefault_path().getfilename(name);
  } else {
    title += "(new map)";
  }
  if (map.anychanged()) title += " *";
  if (message && *message) title += std::string(DASH) + message;
  return title;
}

void follow_title(mapweave* map) {
  followed = map;
  io_file::listen(&listener);
  history.setannouncer(update);
  update();
}
