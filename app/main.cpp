#include "app/main.h"

#include "app/title.h"
#include "gui/status.h"

#include "app/recover.h"

#include <string>
#include <vector>

#include "editors/files/configdialog.h"
#include "editors/files/docflow.h"
#include "editors/files/serialedit.h"
#include "editors/files/session.h"
#include "editors/map/mapflow.h"
#include "editors/map/mwvedit.h"
#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "model/files/config.h"
#include "model/files/errors.h"
#include "model/files/notices.h"
#include "model/files/recovery.h"
#include "model/files/serial.h"
#include "model/map/mwvundo.h"
#include "model/palette/hwv.h"
#include "platform/dosfs.h"
#include "platform/hostfiles.h"
#include "platform/installed.h"
#include "platform/pc.h"
#include "platform/worldlock.h"
#include "screen/mouse.h"
#include "screen/vga.h"

namespace {

// Without a pointer device no dialog can be closed, so the program says
// why in text mode, waits for a key there and ends.
void start_pointer() {
  if (initmouse()) return;
  closevga();
  errmsg("No mouse driver installed!");
  pc::exit(1);
}

// The configuration names the map to open; when it cannot be read the
// user sets it in the configuration dialog, which is then saved.
void load_configuration(config& configuration) {
  if (docflow(configuration, [&configuration] { make_configuration(configuration); }).quickload() != 0) {
    edit_configuration(configuration);
    docflow(configuration).quicksave();
  }
}

struct table_setup {
  serial_table& table;
  const char* member_file_type;
  const char* member_default_mask;
  const char* file;
};

// The tables through which maps name their tile sets and palettes; one
// that cannot be read is edited and saved under its name.
void load_tables(world_tables& world) {
  table_setup tables[] = {{world.maps, "Mapweave", "*.MWV", "MWV.TBL"},
                          {world.sets, "Tileweave", "*.TWV", "TWV.TBL"},
                          {world.palettes, "Hueweave", "*.HWV", "HWV.TBL"}};
  for (table_setup& t : tables) {
    t.table.setmember_file_type(t.member_file_type);
    t.table.setmember_default_mask(t.member_default_mask);
  }
  for (table_setup& t : tables) {
    serial_table& table = t.table;
    if (docflow(table, [&table] { make_serial_table(table); }).quickload(t.file) == 0) continue;
    edit_serial_table(table);
    docflow(table).quicksave(t.file);
  }
}

// Opens the configured map, or lets the user pick one when none is
// configured; false when the configured map cannot be had.
bool open_map(model_session& session, mapweave& map) {
  const filepath configured = session.configuration.getmwvfile();
  char name[MAX_MASK_LENGTH];
  char path[MAX_PATH_LENGTH];
  configured.getfilename(name);
  configured.getpath(path);
  if (name[0] == '\0') {
    mapweaveflow(session, map).promptload();
    return true;
  }
  return mapweaveflow(session, map).quickload(path) == 0;
}

// One editor to a world: this run holds the lock of the world folder (the
// current folder, by its real path) while it lasts. When another editor
// holds it, the user opens the world read-only or quits; read-only saves
// nothing and keeps and offers no recovery copies, so the other editor's
// copies are never set aside. Without a folder for locks, or where none
// can be made, the editor runs as it would without.
class world_hold {
 public:
  world_hold() = default;
  ~world_hold() { refuse_saves(""); }
  world_hold(const world_hold&) = delete;
  world_hold& operator=(const world_hold&) = delete;

  // False when the user chose to quit.
  bool take();
  bool read_only() const { return read_only_; }

 private:
  bool open_read_only();

  pc::world_lock lock;
  bool read_only_ = false;
};

bool world_hold::take() {
  const std::string folder = pc::lock_folder();
  if (folder.empty()) return true;
  const std::string world = pc::real_path(dos::existing_host_path("\\"));
  const std::string path = folder + "/" + recovery::world_key(world) + ".lock";
  switch (lock.take(path)) {
    case pc::world_lock::result::taken: return true;
    case pc::world_lock::result::held: return open_read_only();
    case pc::world_lock::result::not_available: break;
  }
  const std::string said = "mapweave: the world is not locked against a second editor: " + path + ": ";
  pc::print_error((said + lock.why() + "\n").c_str());
  return true;
}

bool world_hold::open_read_only() {
  std::string other = "The world is open in another Mapweave";
  if (lock.holder() > 0) other += " (process " + std::to_string(lock.holder()) + ")";
  const std::vector<std::string> choices = {"Yes opens it read-only, saving nothing.", "No quits."};
  if (confirmlist("Mapweave", other.c_str(), choices) != 1) return false;
  read_only_ = true;
  refuse_saves(other);
  return true;
}

void say_goodbye() {
  putmessage("Orvik's Message (according to Dunmar)", "We have a problem");
  putmessage("Ba Bye", "Ba Bye");
  putmessage("Wait! One more thing", "I think I stayed up too late tonight");
}

// The copies of what the user chose not to save go once the editor has
// asked about every document.
// The title follows the map from the moment it is open.
void run_editor(program_session& session, recovery_keeper& copies, mapweave& map) {
  follow_title(session, &map);
  load_hueweave(session, map);
  load_tileweaves(session, map);
  mapweave_editor editor(session);
  editor.setmwvdata(&map);
  editor.edit();
  end_recovery(copies);
}

// The title and the keeper of recovery copies belong to one run of the
// editor on its map, however it ends: the keeper listens to its session's
// documents only while the run lasts and the title follows nothing after
// it; the history's steps go before the map and its documents do.
struct editor_run {
  explicit editor_run(program_session& of) : session(of) { follow_title(session, nullptr); }
  ~editor_run() {
    follow_title(session, nullptr);
    forget_title();
    stop_recovery(copies);
    session.history.clear();
  }
  editor_run(const editor_run&) = delete;
  editor_run& operator=(const editor_run&) = delete;
  program_session& session;
  recovery_keeper copies;
};

}  // namespace

int mapweave_main() {
  program_session session;
  return mapweave_main(session);
}

int mapweave_main(program_session& session) {
  notices_heard_by hearing(errmsg);
  take_stop_requests();
  // A new world folder gets the font installed with the program.
  pc::copy_installed_file(FONT_FILE);
  if (session.kit.text.load(FONT_FILE) != NO_ERROR) {
    pc::print("Unable to load font file\n");
    return 1;
  }
  initvga();
  start_pointer();
  world_hold hold;
  if (!hold.take()) {
    hidemouse();
    closevga();
    return 0;
  }
  load_configuration(session.configuration);
  mapweave map;
  session.documents.add(map);
  editor_run run(session);
  load_tables(session.tables);
  const bool opened =
      hold.read_only() ? open_map(session, map) : start_recovery(run.copies, session, map, open_map);
  if (opened)
    run_editor(session, run.copies, map);
  else
    say_goodbye();
  stop_recovery(run.copies);
  hidemouse();
  closevga();
  return 0;
}

