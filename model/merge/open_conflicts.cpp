#include "model/merge/open_conflicts.h"

#include <cstdio>
#include <new>

#include "model/map/worldcheck.h"
#include "model/tileset/blockfields.h"
#include "platform/dosfs.h"
#include "platform/hostfiles.h"

namespace {

constexpr bool same_text(const char* a, const char* b) {
  for (; *a || *b; ++a, ++b)
    if (*a != *b) return false;
  return true;
}
// The world check looks for conflict files from below this floor.
static_assert(same_text(CHECK_CONFLICTS_SUFFIX, CONFLICTS_SUFFIX), "one ending for conflict files");

// Cells and blocks as the keys of one ordered index: row by row for cells.
constexpr int ROW_KEYS = 1 << 16;
// A map's width and height are one byte each.
constexpr int MAP_SIDE = 256;

// The conflict file comes from the disk: a place outside every map or tile
// set is no cell or block, so that its key neither overflows nor stands
// for another place: such a conflict is one of no place, which only
// keeping ours resolves.
bool iscell(const merge_conflict& c) {
  return c.field.empty() && c.block < 0 && c.x >= 0 && c.y >= 0 && c.x < MAP_SIDE && c.y < MAP_SIDE;
}
bool isblock(const merge_conflict& c) { return c.block >= 0 && c.block < TWVMAXBLOCKS; }

// Where a unit is, as much as a step needs to write it again.
struct unit_place {
  std::string field;
  int x = -1;
  int y = -1;
  int block = -1;
};

unit_place placeof(const merge_conflict& c) { return {c.field, c.x, c.y, c.block}; }

// A map's header fields that are plain values of the map's own; the
// others (its palette, tile sets and size) bring other files or cells
// with them, which the map settings look after.
std::uint16_t* neighbour(mwvheader& h, const std::string& field) {
  if (field == "topborder") return &h.topborder;
  if (field == "bottomborder") return &h.bottomborder;
  if (field == "leftborder") return &h.leftborder;
  if (field == "rightborder") return &h.rightborder;
  return nullptr;
}

const block_field* blockfield(const std::string& key) {
  for (const block_field& f : BLOCK_FIELDS)
    if (key == f.key) return &f;
  return nullptr;
}

// The value of a unit of a map now, in the form of theirs_value; false
// for a unit the editor does not write.
bool mapvalue(const mapweave& map, const unit_place& u, std::vector<long>& value) {
  mwvheader header = map.header;  // neighbour() hands out a field to write
  if (u.field.empty()) {
    if (u.x < 0 || u.y < 0 || u.x >= map.getwidth() || u.y >= map.getheight()) return false;
    const int cell = u.y * map.getwidth() + u.x;
    value = {map.gettileweave_data(cell), map.getblock_data(cell)};
    return true;
  }
  if (const std::uint16_t* n = neighbour(header, u.field)) {
    value = {*n};
    return true;
  }
  if (u.field != "reserved") return false;
  value.assign(std::begin(header.reserved), std::end(header.reserved));
  return true;
}

void putmapvalue(mapweave& map, const unit_place& u, const std::vector<long>& value) {
  if (u.field.empty()) {
    const int cell = u.y * map.getwidth() + u.x;
    map.gettileweave_data()[cell] = static_cast<unsigned char>(value[0]);
    map.getblock_data()[cell] = static_cast<unsigned char>(value[1]);
  } else if (std::uint16_t* n = neighbour(map.header, u.field)) {
    *n = static_cast<std::uint16_t>(value[0]);
  } else {
    for (std::size_t k = 0; k < value.size(); ++k)
      map.header.reserved[k] = static_cast<unsigned char>(value[k]);
  }
}

bool setvalue(const tileweave& set, const unit_place& u, std::vector<long>& value) {
  if (!set.hasblock(u.block)) return false;
  const tileweaveblock& b = set.getblocks()[u.block];
  if (u.field == "pixel") {
    if (u.x < 0 || u.y < 0 || u.x >= TWVBLOCKWIDTH || u.y >= TWVBLOCKHEIGHT) return false;
    value = {b.bitmap[u.y * TWVBLOCKWIDTH + u.x]};
    return true;
  }
  const block_field* f = blockfield(u.field);
  if (!f) return false;
  if (f->kind == block_field::reserved)
    value.assign(std::begin(b.reserved), std::end(b.reserved));
  else
    value = {block_field_value(b, *f)};
  return true;
}

void putsetvalue(tileweave& set, const unit_place& u, const std::vector<long>& value) {
  tileweaveblock& b = set.getblocks()[u.block];
  const block_field* f = u.field == "pixel" ? nullptr : blockfield(u.field);
  if (!f)
    b.bitmap[u.y * TWVBLOCKWIDTH + u.x] = static_cast<std::uint8_t>(value[0]);
  else if (f->kind == block_field::reserved)
    for (std::size_t k = 0; k < value.size(); ++k) b.reserved[k] = static_cast<std::uint8_t>(value[k]);
  else
    set_block_field_value(b, *f, value[0]);
}

bool unitvalue(const io_file& document, document_kind kind, const unit_place& u, std::vector<long>& value) {
  if (kind == document_kind::map) return mapvalue(static_cast<const mapweave&>(document), u, value);
  if (kind == document_kind::tileset) return setvalue(static_cast<const tileweave&>(document), u, value);
  return false;
}

// Writes a value unitvalue read from the same unit, or one of that form.
void putunit(io_file& document, document_kind kind, const unit_place& u, const std::vector<long>& value) {
  if (kind == document_kind::map) putmapvalue(static_cast<mapweave&>(document), u, value);
  if (kind == document_kind::tileset) putsetvalue(static_cast<tileweave&>(document), u, value);
}

// A unit is written again only where it still has the form it had.
bool fits(const io_file& document, document_kind kind, const unit_place& u, std::size_t size) {
  std::vector<long> now;
  return unitvalue(document, kind, u, now) && now.size() == size;
}

}  // namespace

struct open_conflicts::state {
  conflict_file file;
  std::string host;      // the conflict file
  std::string document;  // the document's canonical DOS path
  std::vector<char> open;
  int remaining = 0;
  bool changed = false;                     // which are open differs from what the file says
  std::map<int, std::vector<int>> byplace;  // cells (row by row) or blocks

  void setopen(int i, bool now) {
    if ((open[i] != 0) == now) return;
    open[i] = now;
    remaining += now ? 1 : -1;
    changed = true;
  }
};

namespace {

struct resolution {
  int index;
  unit_place unit;
  bool writes;
  std::vector<long> before;
  std::vector<long> after;
};

class resolution_step : public history_step {
 public:
  resolution_step(io_file& document, const char* what, document_kind of,
                  const std::shared_ptr<open_conflicts::state>& conflicts, std::vector<resolution> done)
      : history_step(document, what), kind(of), held(conflicts), resolved(std::move(done)) {}

  // Once the conflicts have been read again (the document's contents
  // came from its file anew) the step has no list to open or close; the
  // values go back all the same.
  bool put(io_file& document, bool undoing) override {
    for (const resolution& r : resolved)
      if (r.writes && !fits(document, kind, r.unit, r.before.size())) return false;
    for (const resolution& r : resolved)
      if (r.writes) putunit(document, kind, r.unit, undoing ? r.before : r.after);
    if (const auto conflicts = held.lock())
      for (const resolution& r : resolved) conflicts->setopen(r.index, undoing);
    return true;
  }
  std::size_t bytes() const override {
    std::size_t size = sizeof *this;
    for (const resolution& r : resolved)
      size += sizeof r + r.unit.field.size() + (r.before.size() + r.after.size()) * sizeof(long);
    return size;
  }

 private:
  document_kind kind;
  std::weak_ptr<open_conflicts::state> held;
  std::vector<resolution> resolved;
};

std::string conflictstext(const open_conflicts::state& s, const std::string& fingerprint) {
  conflict_file left;
  left.file = s.file.file;
  left.kind = s.file.kind;
  left.fingerprint = fingerprint;
  for (std::size_t i = 0; i < s.open.size(); ++i)
    if (s.open[i]) left.conflicts.push_back(s.file.conflicts[i]);
  return conflicts_text(left);
}

// The whole file; false when it cannot be read or is larger than any
// conflict file.
bool readwhole(std::FILE* file, std::string& text) {
  char buffer[1 << 14];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
    if (text.size() > MAX_CONFLICTS_BYTES) return false;
  }
  return std::ferror(file) == 0;
}

// The bytes of a host file; empty when it cannot be read.
std::string hostbytes(const std::string& path) {
  std::string bytes;
  std::FILE* file = path.empty() ? nullptr : pc::open_to_read(path);
  if (!file) return bytes;
  char buffer[1 << 14];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  std::fclose(file);
  return bytes;
}

}  // namespace

open_conflicts::open_conflicts() : held(std::make_shared<state>()) {}

// A fresh state: the steps that resolved the old one's conflicts find it
// gone.
void open_conflicts::clear() { held = std::make_shared<state>(); }

int open_conflicts::read(const char* dospath, document_kind kind, std::string& why) {
  clear();
  const std::string document = dos::existing_host_path(dospath);
  if (document.empty()) return NO_ERROR;
  const std::string host = conflicts_path_of(document);
  if (!pc::exists(host)) return NO_ERROR;
  // The error box has one line for it.
  const std::string name = host.substr(host.find_last_of('/') + 1);
  std::FILE* file = pc::open_to_read(host);
  if (!file) {
    why = name + " cannot be read";
    return FILE_READ_ERROR;
  }
  std::string text;
  const bool whole = readwhole(file, text);
  std::fclose(file);
  if (!whole) {
    why = name + " cannot be read whole";
    return FILE_READ_ERROR;
  }
  auto next = std::make_shared<state>();
  if (const int code = read_conflicts_text(text, next->file, why)) {
    why = name + " is no conflict file";
    return code;
  }
  if (next->file.kind != kind) {
    why = name + " lists the conflicts of a " + kind_words(next->file.kind);
    return INVALID_FORMAT_ERROR;
  }
  if (!next->file.fingerprint.empty() && fingerprint_of(hostbytes(document)) != next->file.fingerprint) {
    why = name + " is of an earlier version of the file: remove it";
    return INVALID_FORMAT_ERROR;
  }
  next->host = host;
  next->document = dos::canonical_path(dospath);
  next->open.assign(next->file.conflicts.size(), 1);
  next->remaining = static_cast<int>(next->open.size());
  for (int i = 0; i < next->remaining; ++i) {
    const merge_conflict& c = next->file.conflicts[i];
    if (kind == document_kind::map && iscell(c)) next->byplace[c.y * ROW_KEYS + c.x].push_back(i);
    if (kind == document_kind::tileset && isblock(c)) next->byplace[c.block].push_back(i);
  }
  held = next;
  return NO_ERROR;
}

int open_conflicts::count() const { return static_cast<int>(held->open.size()); }
int open_conflicts::remaining() const { return held->remaining; }
const merge_conflict& open_conflicts::conflict(int i) const { return held->file.conflicts[i]; }
bool open_conflicts::isopen(int i) const { return held->open[i] != 0; }
const std::string& open_conflicts::hostfile() const { return held->host; }

int open_conflicts::atcell(int x, int y) const {
  const auto found = held->byplace.find(y * ROW_KEYS + x);
  if (held->file.kind != document_kind::map || found == held->byplace.end()) return -1;
  for (int i : found->second)
    if (held->open[i]) return i;
  return -1;
}

int open_conflicts::inblock(int block) const {
  const auto found = held->byplace.find(block);
  if (held->file.kind != document_kind::tileset || found == held->byplace.end()) return 0;
  int open = 0;
  for (int i : found->second) open += held->open[i] != 0;
  return open;
}

int open_conflicts::firstunplaced() const {
  for (std::size_t i = 0; i < held->open.size(); ++i) {
    const merge_conflict& c = held->file.conflicts[i];
    const bool placed = held->file.kind == document_kind::map ? iscell(c) : isblock(c);
    if (held->open[i] && !placed) return static_cast<int>(i);
  }
  return -1;
}

std::string open_conflicts::untakable() const {
  const int i = firstunplaced();
  if (i < 0) return "";
  const merge_conflict& c = held->file.conflicts[i];
  if (c.field == "file") return "Take theirs with git checkout --theirs, or keep ours: Shift+O";
  std::string value;
  for (std::size_t k = 0; k < c.theirs_value.size(); ++k)
    value += (k == 0 ? "" : " x ") + std::to_string(c.theirs_value[k]);
  return "Set " + c.unit + (value.empty() ? "" : " to " + value) + " yourself, then Shift+O";
}

namespace {

// The first place after key, going round, with an open conflict; -1 none.
int nextplace(const std::map<int, std::vector<int>>& byplace, const std::vector<char>& open, int key) {
  const auto anyopen = [&](const std::vector<int>& at) {
    for (int i : at)
      if (open[i]) return true;
    return false;
  };
  for (auto p = byplace.upper_bound(key); p != byplace.end(); ++p)
    if (anyopen(p->second)) return p->first;
  for (auto p = byplace.begin(); p != byplace.end() && p->first <= key; ++p)
    if (anyopen(p->second)) return p->first;
  return -1;
}

}  // namespace

bool open_conflicts::nextcell(int x, int y, int& nextx, int& nexty) const {
  if (held->file.kind != document_kind::map) return false;
  const int key = nextplace(held->byplace, held->open, y * ROW_KEYS + x);
  if (key < 0) return false;
  nextx = key % ROW_KEYS;
  nexty = key / ROW_KEYS;
  return true;
}

int open_conflicts::nextblock(int block) const {
  if (held->file.kind != document_kind::tileset) return -1;
  return nextplace(held->byplace, held->open, block);
}

int open_conflicts::resolvecells(mapweave& map, edit_history& history, conflict_side side, int x, int y,
                                 int width, int height) {
  if (held->file.kind != document_kind::map) return 0;
  std::vector<int> which;
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column) {
      const auto found = held->byplace.find(row * ROW_KEYS + column);
      if (found != held->byplace.end()) which.insert(which.end(), found->second.begin(), found->second.end());
    }
  const std::string where = width == 1 && height == 1
                                ? " at " + std::to_string(x) + ", " + std::to_string(y)
                                : " from " + std::to_string(x) + ", " + std::to_string(y);
  return resolve(map, history, side, which, where);
}

int open_conflicts::resolveblock(tileweave& set, edit_history& history, conflict_side side, int block) {
  if (held->file.kind != document_kind::tileset) return 0;
  const auto found = held->byplace.find(block);
  if (found == held->byplace.end()) return 0;
  return resolve(set, history, side, found->second, " of block " + std::to_string(block));
}

int open_conflicts::resolveall(io_file& document, edit_history& history, conflict_side side) {
  std::vector<int> which(held->open.size());
  for (std::size_t i = 0; i < which.size(); ++i) which[i] = static_cast<int>(i);
  return resolve(document, history, side, which, " everywhere");
}

// Ours is what the document holds: keeping it writes nothing, but is a
// step all the same, which the save that removes the conflict file needs.
int open_conflicts::resolve(io_file& document, edit_history& history, conflict_side side,
                            const std::vector<int>& which, const std::string& where) {
  const document_kind kind = held->file.kind;
  std::vector<resolution> done;
  for (int i : which) {
    if (!held->open[i]) continue;
    const merge_conflict& c = held->file.conflicts[i];
    resolution r{i, placeof(c), false, {}, {}};
    const bool known = unitvalue(document, kind, r.unit, r.before);
    if (side == conflict_side::theirs) {
      if (!known || c.theirs_value.size() != r.before.size()) continue;
      r.after = c.theirs_value;
      r.writes = true;
    } else {
      r.after = r.before;
    }
    done.push_back(std::move(r));
  }
  if (done.empty()) return 0;
  for (const resolution& r : done) {
    if (r.writes) putunit(document, kind, r.unit, r.after);
    held->setopen(r.index, false);
  }
  const int resolved = static_cast<int>(done.size());
  const std::string what = (side == conflict_side::theirs ? "take theirs" : "keep ours") + where;
  history.record(std::unique_ptr<history_step>(
                     new (std::nothrow) resolution_step(document, what.c_str(), kind, held, std::move(done))),
                 document);
  return resolved;
}

std::string open_conflicts::saved(const char* dospath) {
  state& s = *held;
  if (s.host.empty() || dos::canonical_path(dospath) != s.document) return "";
  if (s.remaining == 0) {
    if (pc::exists(s.host) && !pc::remove_file(s.host))
      return s.host.substr(s.host.find_last_of('/') + 1) + " cannot be removed";
  } else {
    // The list follows the file's new bytes, whatever else the save changed.
    const std::string fingerprint = fingerprint_of(hostbytes(dos::existing_host_path(dospath)));
    if (const std::string why = pc::replace_file(s.host, conflictstext(s, fingerprint)); !why.empty()) return why;
  }
  s.changed = false;
  return "";
}

map_conflicts::~map_conflicts() { stop(); }

void map_conflicts::follow(document_registry& documents, mapweave& map) {
  stop();
  registry = &documents;
  followed = &map;
  documents.listen(this);
  reread(map, 0, document_kind::map);
  for (int k = 0; k < MAXTWVS; ++k) reread(map.tilesets[k], 1 + k, document_kind::tileset);
}

void map_conflicts::stop() {
  if (registry) registry->unlisten(this);
  registry = nullptr;
  followed = nullptr;
  mapconflicts.clear();
  for (open_conflicts& c : setconflicts) c.clear();
}

open_conflicts* map_conflicts::oftileset(const tileweave* set) {
  for (int k = 0; followed && k < MAXTWVS; ++k)
    if (set == &followed->tilesets[k]) return &setconflicts[k];
  return nullptr;
}

int map_conflicts::intilesets() const {
  int open = 0;
  for (const open_conflicts& c : setconflicts) open += c.remaining();
  return open;
}

std::string map_conflicts::takeproblem() {
  std::string told;
  told.swap(problem);
  return told;
}

// Only contents that are the file's own have the file's conflicts: a new
// document, or one that came from elsewhere, has none yet.
void map_conflicts::reread(io_file& document, int which, document_kind kind) {
  identities[which] = document.getidentity();
  open_conflicts& into = of(which);
  if (!document.getholdsfile() || document.getchanged()) {
    into.clear();
    return;
  }
  char path[MAX_PATH_LENGTH];
  std::string why;
  if (into.read(document.getdefault_path().getpath(path), kind, why) != NO_ERROR) problem = why;
}

void map_conflicts::saved(io_file& document) {
  char path[MAX_PATH_LENGTH];
  document.getdefault_path().getpath(path);
  std::string why;
  if (&document == followed) why = mapconflicts.saved(path);
  for (int k = 0; followed && k < MAXTWVS; ++k)
    if (&document == &followed->tilesets[k]) why = setconflicts[k].saved(path);
  if (!why.empty()) problem = why;
}

void map_conflicts::replaced(io_file& document, const filepath&) {
  if (!followed) return;
  for (int which = 0; which <= MAXTWVS; ++which) {
    io_file& followedone = which == 0 ? static_cast<io_file&>(*followed) : followed->tilesets[which - 1];
    if (&document != &followedone || document.getidentity() == identities[which]) continue;
    reread(document, which, which == 0 ? document_kind::map : document_kind::tileset);
  }
}
