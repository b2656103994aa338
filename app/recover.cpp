#include "app/recover.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editors/map/mapflow.h"
#include "editors/pixel/paletteshow.h"
#include "gui/guifunc.h"
#include "model/files/binio.h"
#include "model/files/config.h"
#include "model/files/fileio.h"
#include "model/files/history.h"
#include "model/files/recovery.h"
#include "model/files/registry.h"
#include "model/files/serial.h"
#include "model/map/mwv.h"
#include "model/map/session.h"
#include "platform/dosfs.h"
#include "platform/hostfiles.h"
#include "platform/pathnames.h"
#include "platform/pc.h"

namespace {

constexpr std::uint64_t DEFAULT_INTERVAL_MS = 10000;
constexpr long LONGEST_INTERVAL_S = 24 * 60 * 60;

// MAPWEAVE_RECOVERY_SECONDS, a whole number of seconds, sets how long a
// change waits for its copy (tests make it short).
std::uint64_t interval_ms() {
  const std::string value = pc::environment_value("MAPWEAVE_RECOVERY_SECONDS");
  if (value.empty() || value.size() > 5 || value.find_first_not_of("0123456789") != std::string::npos)
    return DEFAULT_INTERVAL_MS;
  const long seconds = std::stol(value);
  if (seconds < 1 || seconds > LONGEST_INTERVAL_S) return DEFAULT_INTERVAL_MS;
  return static_cast<std::uint64_t>(seconds) * 1000;
}

std::string pathof(const io_file& document) {
  char path[MAX_PATH_LENGTH];
  return document.getdefault_path().getpath(path);
}

using contents = std::vector<unsigned char>;

// A step of the history a recovery copy kept: the document's whole
// contents before and after it. Put back, the contents are replaced
// whole, which the map editor alone may do (the tile set and pixel
// editors hold on to the blocks).
class recovered_step : public history_step {
 public:
  recovered_step(io_file& document, const char* what, contents before, contents after)
      : history_step(document, what), before_(std::move(before)), after_(std::move(after)) {}
  bool put(io_file& document, bool undoing) override {
    return document.readsnapshot(undoing ? before_ : after_) == NO_ERROR;
  }
  std::size_t bytes() const override { return sizeof *this + before_.size() + after_.size(); }
  history_reach reach() const override { return history_reach::map_editor; }
  const contents& before() const { return before_; }

 private:
  contents before_;
  contents after_;
};

// A palette's colours are shown from the registers, which a whole new
// set of its contents would not reach: its steps are not kept.
bool keepssteps(const io_file& document) {
  return document.keepscopy() && std::strcmp(document.getdefault_mask(), "*.HWV") != 0;
}

}  // namespace

// Keeps the copies of the documents that hold changes: which copy holds
// which contents (by identity) at which version, so that a copy is written
// only when its document changed since, and removed when the contents it
// holds are saved or let go.
class recovery_keeper::state : public document_listener {
 public:
  void prepare(const recovery::store& s, document_registry& of, const mapweave* m, edit_history* h);
  void watch() { watching = store.usable(); }
  void stop();
  // The copy a recovered document was read from is its copy.
  void adopt(const io_file& document, const std::string& name);
  void removeall();
  void writechanged();
  void putpending();
  void alarm();

  void changed(io_file& document) override;
  void saved(io_file& document) override;
  void replaced(io_file& document, const filepath& oldpath) override;

 private:
  struct kept {
    long identity;
    std::string name;
    long version;
  };

  bool ready();
  void tidy();
  void arm();
  void keep(io_file& document);
  void forget(std::size_t k);
  void droporphans();
  void notemap();
  kept* keptfor(const io_file& document);
  void notecontents(io_file& document);
  bool contentsat(const io_file& document, const history_step& step, contents& into) const;
  std::vector<recovery::saved_step> stepsof(io_file& document) const;
  std::vector<recovery::saved_step> stepswithpending(io_file& document) const;
  bool filecontents(const io_file& document, contents& into) const;
  void prunecontents();

  recovery::store store;
  edit_history* history = nullptr;
  // The contents of each document at each version the keeper saw, by
  // identity and version, so that its steps can be kept with its copy;
  // and the contents of its file, before the first change it heard of,
  // with the version that change gave.
  std::map<std::pair<long, long>, contents> seen;
  std::size_t seenbytes = 0;
  struct base {
    long versionafter;
    contents bytes;
  };
  std::map<long, base> bases;
  document_registry* documents = nullptr;  // the session's, while it watches
  const mapweave* map = nullptr;
  bool watching = false;
  bool folderready = false;
  std::uint64_t interval = DEFAULT_INTERVAL_MS;
  std::uint64_t due = 0;
  std::vector<kept> copies;
  bool manifested = false;
  std::string manifestmap;
};

namespace {

// The keeper of the run that is on, which the alarm and a request to stop
// from outside (calls with no one to hand it to) reach.
recovery_keeper* on_duty = nullptr;

void onalarm() {
  if (on_duty) on_duty->kept().alarm();
}

// The process then ends by the signal that asked it to, so that whoever
// started it sees how it ended.
void onstop() {
  if (on_duty) on_duty->kept().putpending();
  if (on_duty) on_duty->kept().writechanged();
  pc::end_as_stopped();
}

}  // namespace

recovery_keeper::recovery_keeper() : kept_(std::make_unique<state>()), before(on_duty) { on_duty = this; }

// One that goes out of order leaves the newer one on duty and is taken
// out of the line the newer ones go back along, so that none of them puts
// it on duty again once it is gone.
recovery_keeper::~recovery_keeper() {
  kept_->stop();
  if (on_duty == this) {
    // A run that ended by a throw (a script that ran out) leaves its
    // alarm set on the machine, which the next run on it would hear.
    if (pc::machine_running()) pc::set_alarm(pc::ALARM_RECOVERY, 0, nullptr);
    on_duty = before;
    return;
  }
  for (recovery_keeper* k = on_duty; k; k = k->before)
    if (k->before == this) k->before = before;
}

void recovery_keeper::state::prepare(const recovery::store& s, document_registry& of, const mapweave* m,
                                     edit_history* h) {
  stop();
  store = s;
  history = h;
  documents = &of;
  documents->listen(this);
  map = m;
  interval = interval_ms();
}

void recovery_keeper::state::stop() {
  watching = false;
  if (documents) documents->unlisten(this);
  documents = nullptr;
  folderready = false;
  due = 0;
  copies.clear();
  manifested = false;
  seen.clear();
  seenbytes = 0;
  bases.clear();
}

void recovery_keeper::state::adopt(const io_file& document, const std::string& name) {
  copies.push_back({document.getidentity(), name, document.getversion()});
}

void recovery_keeper::state::removeall() {
  for (const kept& c : copies) store.remove(c.name);
  copies.clear();
  tidy();
}

// Tidying may take the world's folder away, which the next copy makes
// again.
void recovery_keeper::state::tidy() {
  store.tidy();
  folderready = false;
}

// A state folder that cannot be made (HOME read-only, say) keeps no
// copies, and says nothing: the editor works as it would without.
bool recovery_keeper::state::ready() {
  if (!watching) return false;
  if (!folderready) folderready = store.makefolder();
  return folderready;
}

void recovery_keeper::state::arm() {
  if (due != 0) return;
  due = pc::timer_ms() + interval;
  pc::set_alarm(pc::ALARM_RECOVERY, due, onalarm);
}

void recovery_keeper::state::alarm() {
  due = 0;
  writechanged();
}

void recovery_keeper::state::putpending() {
  if (!watching || !documents) return;
  if (pending_edit* edit = documents->getpendingedit()) edit->putinto();
}

void recovery_keeper::state::writechanged() {
  if (!ready() || !documents) return;
  for (io_file* d = documents->firstdocument(); d; d = d->nextdocument()) keep(*d);
  droporphans();
  notemap();
}

recovery_keeper::state::kept* recovery_keeper::state::keptfor(const io_file& document) {
  for (kept& c : copies)
    if (c.identity == document.getidentity()) return &c;
  return nullptr;
}

void recovery_keeper::state::forget(std::size_t k) {
  store.remove(copies[k].name);
  copies.erase(copies.begin() + static_cast<long>(k));
}

// A document changed back to what it was saved as needs its copy no more.
void recovery_keeper::state::keep(io_file& document) {
  if (!document.keepscopy()) return;
  kept* c = keptfor(document);
  // An edit not over yet (a stroke at a signal) has changed the contents
  // without a new version.
  const bool pending = document.geteditpending();
  const std::string name = document.getchanged() || pending ? recovery::copy_name_of(document) : "";
  if (name.empty()) {
    if (c) forget(static_cast<std::size_t>(c - copies.data()));
    return;
  }
  if (c && c->name == name && c->version == document.getversion() && !pending) return;
  const std::string why = store.write(document, name);
  if (!why.empty()) {
    pc::print_error(
        ("mapweave: no recovery copy of " + pathof(document) + " could be written: " + why + "\n").c_str());
    return;
  }
  if (c && c->name != name) store.remove(c->name);
  // A copy whose steps cannot be written is still a copy: it comes back
  // without its history.
  const std::string whysteps = store.writesteps(name, pending ? stepswithpending(document) : stepsof(document));
  if (!whysteps.empty())
    pc::print_error(("mapweave: the history of " + pathof(document) + " could not be kept: " + whysteps + "\n").c_str());
  if (c)
    *c = {document.getidentity(), name, document.getversion()};
  else
    adopt(document, name);
}

// Contents that no document holds any more were let go: a load or a
// release replaced them after the user chose not to save them.
void recovery_keeper::state::droporphans() {
  for (std::size_t k = copies.size(); k-- > 0;)
    if (!documents || !documents->withidentity(copies[k].identity)) forget(k);
}

// The manifest names the map that is open whenever there are copies.
void recovery_keeper::state::notemap() {
  if (copies.empty()) {
    tidy();
    manifested = false;
    return;
  }
  const std::string open = map && map->gethas_default_filename() ? pathof(*map) : "";
  if (manifested && open == manifestmap) return;
  const std::string why = store.writemanifest(open);
  if (!why.empty()) {
    pc::print_error(("mapweave: the recovery copies' manifest could not be written: " + why + "\n").c_str());
    return;
  }
  manifested = true;
  manifestmap = open;
}

void recovery_keeper::state::changed(io_file& document) {
  if (!watching || !document.keepscopy()) return;
  notecontents(document);
  arm();
}

// The bytes of the document's own file, which it holds.
bool recovery_keeper::state::filecontents(const io_file& document, contents& into) const {
  into.clear();
  if (!document.getholdsfile()) return false;
  char path[MAX_PATH_LENGTH];
  const std::string file = dos::existing_host_path(document.getdefault_path().getpath(path));
  const file_handle in(file.empty() ? nullptr : pc::open_to_read(file));
  char buffer[65536];
  for (std::size_t got; in && (got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) {
    into.insert(into.end(), buffer, buffer + got);
    if (into.size() > recovery::MOST_STEP_BYTES) return false;
  }
  return !into.empty();
}

// The steps of a document with an edit under way: those done, and the
// edit as one more, so that Ctrl+Z takes it back alone; none where the
// contents before the edit are not known.
std::vector<recovery::saved_step> recovery_keeper::state::stepswithpending(io_file& document) const {
  std::vector<recovery::saved_step> steps = stepsof(document);
  if (!history || !keepssteps(document)) return steps;
  recovery::saved_step pending{history->getdone(), "edit under way at the stop", {}};
  const auto at = seen.find({document.getidentity(), document.getversion()});
  if (at != seen.end())
    pending.before = at->second;
  else if (document.getchanged() || !filecontents(document, pending.before))
    return {};
  steps.push_back(std::move(pending));
  return steps;
}

// Contents in the middle of an edit belong to no version.
void recovery_keeper::state::notecontents(io_file& document) {
  if (!history || !keepssteps(document) || document.geteditpending()) return;
  const long identity = document.getidentity();
  if (bases.find(identity) == bases.end()) {
    // The first change heard of: the contents before it are the file's.
    base b{document.getversion(), {}};
    if (filecontents(document, b.bytes)) bases.emplace(identity, std::move(b));
  }
  contents now;
  if (document.writesnapshot(now) != NO_ERROR) return;
  contents& entry = seen[{identity, document.getversion()}];
  seenbytes -= entry.size();
  seenbytes += now.size();
  entry = std::move(now);
  if (seenbytes > recovery::MOST_STEP_BYTES) prunecontents();
}

// Contents of versions no step of the history names any more go.
void recovery_keeper::state::prunecontents() {
  std::map<std::pair<long, long>, contents> named;
  seenbytes = 0;
  for (int k = 0; history && k < history->getcount(); ++k) {
    const history_step& step = history->getstep(k);
    for (long version : {step.getversionbefore(), step.getversionafter()}) {
      const auto at = seen.find({step.getidentity(), version});
      if (at == seen.end() || named.count(at->first)) continue;
      seenbytes += at->second.size();
      named.emplace(at->first, std::move(at->second));
    }
  }
  seen = std::move(named);
}

bool recovery_keeper::state::contentsat(const io_file& document, const history_step& step, contents& into) const {
  if (const auto* recovered = dynamic_cast<const recovered_step*>(&step)) {
    into = recovered->before();
    return true;
  }
  const auto at = seen.find({document.getidentity(), step.getversionbefore()});
  if (at != seen.end()) {
    into = at->second;
    return true;
  }
  const auto b = bases.find(document.getidentity());
  if (b == bases.end() || b->second.versionafter != step.getversionafter()) return false;
  into = b->second.bytes;
  return true;
}

// The steps done on the document, the newest last, as far back as the
// contents before each are known and the steps follow one another; a
// step that replaced more than contents (a map's size or tile sets, a
// set's block count) ends them.
std::vector<recovery::saved_step> recovery_keeper::state::stepsof(io_file& document) const {
  std::vector<recovery::saved_step> steps;
  if (!history || !keepssteps(document)) return steps;
  long version = document.getversion();
  std::size_t total = 0;
  for (int k = history->getdone() - 1; k >= 0; --k) {
    const history_step& step = history->getstep(k);
    if (step.getidentity() != document.getidentity()) continue;
    const bool recovered = dynamic_cast<const recovered_step*>(&step) != nullptr;
    if (step.getversionafter() != version || (!recovered && step.reach() != history_reach::anywhere)) break;
    recovery::saved_step saved{k, step.getwhat(), {}};
    if (!contentsat(document, step, saved.before)) break;
    total += saved.before.size();
    if (total > recovery::MOST_STEP_BYTES) break;
    steps.push_back(std::move(saved));
    version = step.getversionbefore();
  }
  std::reverse(steps.begin(), steps.end());
  return steps;
}

void recovery_keeper::state::saved(io_file& document) {
  if (!watching) return;
  const std::string name = recovery::copy_name_of(document);
  for (std::size_t k = copies.size(); k-- > 0;)
    if (copies[k].identity == document.getidentity() || copies[k].name == name) forget(k);
  notemap();
}

// Contents put back as they were before a command was called off may hold
// changes again: their copy is written at once.
void recovery_keeper::state::replaced(io_file& document, const filepath&) {
  if (!watching) return;
  droporphans();
  if (document.keepscopy() && document.getchanged())
    writechanged();
  else
    notemap();
}

namespace {

// Start-up.

// A copy without a file is of a new map, or of a new tile set (a New in
// the tile set editor); its name's extension says which.
bool ofnewtileset(const recovery::copy& c) { return c.name == recovery::unnamed_copy_name("*.TWV"); }

std::string shownname(const recovery::copy& c) {
  if (!c.dos_path.empty()) return c.dos_path.substr(1);
  return ofnewtileset(c) ? "a new tile set, never saved" : "a new map, never saved";
}

std::string filenameof(const recovery::copy& c) {
  if (c.dos_path.empty()) return ofnewtileset(c) ? "the new tile set" : "the new map";
  return std::string(pc::name_without_folder(c.dos_path, pc::path_rules::dos));
}

// The copies of one start and which of them were taken or set aside.
struct offered {
  offered(recovery_keeper::state& k, const recovery::store& s, std::vector<recovery::copy> c, std::int64_t t)
      : keeper(k), store(s), copies(std::move(c)), handled(copies.size(), false), now(t) {}
  recovery_keeper::state& keeper;
  const recovery::store& store;
  std::vector<recovery::copy> copies;
  std::vector<bool> handled;
  std::int64_t now;

  int find(const std::string& name) const {
    for (std::size_t k = 0; k < copies.size(); ++k)
      if (copies[k].name == name) return static_cast<int>(k);
    return -1;
  }
  // The steps the copies kept, for the history once every document is
  // read, in the order the history held them.
  struct waiting_step {
    int order;
    io_file* document;
    std::string what;
    contents before;
    contents after;
  };
  std::vector<waiting_step> steps;
  void takesteps(io_file& document, const std::string& name);
  void recordsteps(edit_history& history);

  std::vector<std::string> names(bool all) const {
    std::vector<std::string> result;
    for (std::size_t k = 0; k < copies.size(); ++k)
      if (all || !handled[k]) result.push_back(copies[k].name);
    return result;
  }
  // Reads the copy of the file named path (null: of a document without a
  // name) into the document, if there is one; a damaged one is reported
  // and set aside. Whether the document holds a copy now.
  bool take(io_file& document, const char* path);
};

bool offered::take(io_file& document, const char* path) {
  const std::string name = path ? recovery::copy_name(dos::canonical_path(path))
                                : recovery::unnamed_copy_name(document.getdefault_mask());
  const int k = find(name);
  if (k < 0 || handled[k]) return false;
  handled[k] = true;
  if (store.read(copies[k], document, path) == NO_ERROR) {
    keeper.adopt(document, name);
    takesteps(document, name);
    return true;
  }
  errmsg(("Recovery copy of " + filenameof(copies[k]) + " is damaged").c_str());
  store.setaside({name}, now);
  return false;
}

// Steps that do not all read back into the document as contents (a
// damaged file of them, or one of another document's) are left out, and
// the copy comes back without its history.
void offered::takesteps(io_file& document, const std::string& name) {
  std::vector<recovery::saved_step> saved;
  if (!keepssteps(document) || !store.readsteps(name, saved)) return;
  contents copied;
  if (document.writesnapshot(copied) != NO_ERROR) return;
  bool sound = true;
  for (const recovery::saved_step& step : saved)
    if (sound) sound = document.readsnapshot(step.before) == NO_ERROR;
  if (document.readsnapshot(copied) != NO_ERROR || !sound) return;
  for (std::size_t k = 0; k < saved.size(); ++k)
    steps.push_back({saved[k].order, &document, saved[k].what, saved[k].before,
                     k + 1 < saved.size() ? saved[k + 1].before : copied});
}

void offered::recordsteps(edit_history& history) {
  std::stable_sort(steps.begin(), steps.end(),
                   [](const waiting_step& a, const waiting_step& b) { return a.order < b.order; });
  for (waiting_step& w : steps)
    history.record(std::make_unique<recovered_step>(*w.document, w.what.c_str(), std::move(w.before),
                                                    std::move(w.after)),
                   *w.document);
  steps.clear();
}

// The map that was open, as the manifest names it (the configured one
// when there is no manifest): from its copy, else from its file.
bool openrecoveredmap(offered& o, model_session& session, mapweave& map) {
  std::string open;
  if (!o.store.readmanifest(open)) {
    char configured[MAX_PATH_LENGTH];
    open = session.configuration.getmwvfile().getpath(configured);
  }
  if (o.take(map, open.empty() ? nullptr : open.c_str())) return true;
  return !open.empty() && mapweaveflow(session, map).quickload(open.c_str()) == 0;
}

// The tile sets and the palette the map names through the tables, from
// their copies; the rest is read as the editor reads it.
void recoverparts(offered& o, model_session& session, mapweave& map) {
  char path[MAX_PATH_LENGTH];
  for (int n = 0; n < map.getnum_of_tileweaves(); ++n)
    if (session.tables.sets.getpath(map.tileweave_serial_num[n], path) == 0) o.take(map.tilesets[n], path);
  if (session.tables.palettes.getpath(map.header.palette_serial_num, path) == 0 && o.take(map.palette, path))
    showpalette(session.palette_shown, map.palette);
}

// What is left for the next start: copies older than their files go
// aside without a word; no copies, no question.
std::vector<recovery::copy> newercopies(const recovery::store& store, std::int64_t now) {
  std::vector<recovery::copy> newer;
  std::vector<std::string> older;
  for (const recovery::copy& c : store.list()) {
    if (c.newer)
      newer.push_back(c);
    else
      older.push_back(c.name);
  }
  store.setaside(older, now);
  return newer;
}

bool askrecover(const std::vector<recovery::copy>& copies) {
  std::vector<std::string> lines;
  for (const recovery::copy& c : copies) lines.push_back(shownname(c));
  return confirmlist("Recovery", "Recover unsaved changes?", lines) == 1;
}

std::string worldfolder() { return pc::real_path(dos::existing_host_path("\\")); }

}  // namespace

void take_stop_requests() { pc::set_stop_handler(onstop); }

bool start_recovery(recovery_keeper& keeper, model_session& session, mapweave& map,
                    bool (*open_map)(model_session&, mapweave&)) {
  recovery_keeper::state& k = keeper.kept();
  const recovery::store store(pc::state_folder(), worldfolder());
  k.prepare(store, session.documents, &map, &session.history);
  if (!store.usable()) return open_map(session, map);
  const std::int64_t now = pc::seconds_since_1970();
  store.pruneaside(now);
  offered o(k, store, newercopies(store, now), now);
  if (o.copies.empty() || !askrecover(o.copies)) {
    store.setaside(o.names(true), now);
    store.tidy();
    k.watch();
    return open_map(session, map);
  }
  const bool opened = openrecoveredmap(o, session, map) || open_map(session, map);
  if (opened) {
    recoverparts(o, session, map);
    o.recordsteps(session.history);
    store.setaside(o.names(false), now);
  }
  k.watch();
  return opened;
}

void end_recovery(recovery_keeper& keeper) {
  recovery_keeper::state& k = keeper.kept();
  k.removeall();
  k.stop();
  pc::set_alarm(pc::ALARM_RECOVERY, 0, nullptr);
}

void stop_recovery(recovery_keeper& keeper) { keeper.kept().stop(); }
