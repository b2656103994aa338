#include "editors/map/mapflow.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "editors/map/mwvcntrl.h"
#include "editors/pixel/paletteshow.h"
#include "editors/tileset/twvflow.h"
#include "gui/guifunc.h"
#include "model/files/serial.h"
#include "model/map/mwvundo.h"
#include "platform/dosfs.h"

namespace {

std::string fileof(const io_file& document) {
  char path[MAX_PATH_LENGTH];
  return document.getdefault_path().getpath(path);
}

// True when the question was answered without Cancel and any save it
// asked for was made: a failed save counts as Cancel.
bool offered(io_file& document) { return docflow(document).offersave(); }

bool offerdisplaced(mapweave& map, const bool* displaced, bool palettedisplaced) {
  for (int m = 0; m < MAXTWVS; ++m)
    if (displaced[m] && !offered(map.tilesets[m])) return false;
  return !palettedisplaced || offered(map.palette);
}

int tileweavecount(const mapweave& map) { return std::min<int>(map.header.num_of_tileweaves, MAXTWVS); }

// While a create runs its dialog the header and the cells disagree, and
// no recovery copy of the map is written.
struct making {
  explicit making(mapweave& m) : map(m) { map.setcreating(true); }
  ~making() { map.setcreating(false); }
  making(const making&) = delete;
  making& operator=(const making&) = delete;
  mapweave& map;
};

}  // namespace

parts_follower undone_parts_follower(model_session& session) {
  parts_follower follower;
  follower.session = &session;
  follower.release = [](model_session& in, mapweave& map, const mapweave_parts& next) {
    return release_displaced(in, map, next) == OK;
  };
  follower.settle = [](model_session& in, mapweave& map) {
    settle_tileweaves(in, map);
    settle_hueweave(in, map);
  };
  return follower;
}

namespace {

// The path of a map as the table holds it: from the world's root, without
// drive or leading '\\', as the tables of a world are written.
std::string tableform(const std::string& canonical) { return canonical.substr(1); }

bool tablenames(const serial_table& table, const std::string& canonical) {
  char path[MAX_PATH_LENGTH];
  for (int n = 0; n < table.getnum_of_entries(); ++n)
    if (table.getpath(n, path) == 0 && dos::canonical_path(path) == canonical) return true;
  return false;
}

}  // namespace

// A session without a table file has nowhere to add the map to.
void offer_map_table_entry(model_session& session, const mapweave& map) {
  serial_table& maps = session.tables.maps;
  char path[MAX_PATH_LENGTH];
  const std::string canonical = dos::canonical_path(map.getdefault_path().getpath(path));
  if (!maps.gethas_default_filename() || canonical.empty() || tablenames(maps, canonical)) return;
  const int count = maps.getnum_of_entries();
  if (count >= MAX_SERIAL_ENTRIES) {
    putmessage("MWV.TBL", "MWV.TBL is full: the map is saved but not in the table");
    return;
  }
  const std::string question = "MWV.TBL does not name the map. Add it as entry " + std::to_string(count) + "?";
  if (!confirmlist("Add to MWV.TBL", question.c_str(), {tableform(canonical)})) return;
  filepath entry;
  entry.setpath(tableform(canonical).c_str());
  maps.setentry(count, entry);
  maps.setnum_of_entries(count + 1);
  maps.markchanged();
  docflow(maps).quicksave();
}

// A cancelled new map is the old map, cells and all.
int create_mapweave(model_session& session, mapweave& map) {
  const making during(map);
  const mwvheader keptheader = map.header;
  unsigned char keptserials[MAXTWVS];
  std::memcpy(keptserials, map.tileweave_serial_num, sizeof keptserials);
  map.takenewsettings();
  if (edit_mapweave_config(session, &map) == CANCEL) {
    map.header = keptheader;
    std::memcpy(map.tileweave_serial_num, keptserials, sizeof keptserials);
    return CANCEL;
  }
  showoutcome(map.makecells());
  return OK;
}

docflow mapweaveflow(model_session& session, mapweave& map) {
  return docflow(map, [&session, &map] { create_mapweave(session, map); });
}

// Every question is answered before anything is let go, so a Cancel at
// the last one leaves every object as it was.
int release_displaced(model_session& session, mapweave& map, const mapweave_parts& next, int which) {
  bool displaced[MAXTWVS] = {};
  bool palettedisplaced = false;
  map.finddisplaced(next, session.tables, which, displaced, palettedisplaced);
  if (!offerdisplaced(map, displaced, palettedisplaced)) return CANCEL;
  map.letgo(displaced, palettedisplaced);
  return OK;
}

// -1 also for a set that an earlier load could not read.
int settle_tileweaves(model_session& session, mapweave& map) {
  const mapweave::wanted w(map.getparts(), session.tables);
  int result = 0;
  for (int n = 0; n < w.count; ++n) {
    if (map.settled(n, w) || map.movetoslot(n, w)) continue;
    if (tileweaveflow(map.tilesets[n]).quickload(w.tileweave[n]) != 0) {
      errmsg("Error loading tileweave");
      result = -1;
    }
  }
  for (int n = 0; n < w.count; ++n)
    if (!map.tilesets[n].getholdsfile()) result = -1;
  return result;
}

int settle_hueweave(model_session& session, mapweave& map) {
  char path[MAX_PATH_LENGTH];
  if (session.tables.palettes.getpath(map.header.palette_serial_num, path) != 0) return GENERIC_ERROR;
  if (samefile(fileof(map.palette).c_str(), path)) return map.palette.getholdsfile() ? 0 : -1;
  int result = 0;
  if (docflow(map.palette).quickload(path) != 0) {
    errmsg("Error loading hueweave");
    result = -1;
  }
  showpalette(session.palette_shown, map.palette);
  return result;
}

// A number put right is a change the file does not hold yet.
int load_tileweaves(model_session& session, mapweave& map) {
  char path[MAX_PATH_LENGTH];
  for (int n = 0; n < tileweavecount(map);) {
    if (session.tables.sets.getpath(map.tileweave_serial_num[n], path) == 0) {
      ++n;
      continue;
    }
    putmessage("Message", "Invalid tileweave serial number");
    if (edit_mapweave_config(session, &map) == OK) map.markchanged();
    n = 0;
  }
  if (release_displaced(session, map, map.getparts(), mapweave::TILEWEAVES) != OK) return GENERIC_ERROR;
  return settle_tileweaves(session, map);
}

int load_hueweave(model_session& session, mapweave& map) {
  char path[MAX_PATH_LENGTH];
  while (session.tables.palettes.getpath(map.header.palette_serial_num, path) != 0) {
    putmessage("Message", "Invalid hueweave serial number");
    if (edit_mapweave_config(session, &map) == OK) map.markchanged();
  }
  if (release_displaced(session, map, map.getparts(), mapweave::HUEWEAVE) != OK) return GENERIC_ERROR;
  return settle_hueweave(session, map);
}

// Each set is offered as the file it holds, whatever the table now says
// the number stands for; a set that holds no file has nothing to save,
// but for one a New made, which is asked about as a new map is.
int save_tileweaves(mapweave& map, int& lastchoice, bool onlychanged) {
  lastchoice = NO;
  for (int n = 0; n < tileweavecount(map); ++n) {
    tileweave& set = map.tilesets[n];
    if (set.getunfiled()) {
      if (save_new_tileweave(set, lastchoice, !onlychanged) != 0) return GENERIC_ERROR;
      if (lastchoice == CANCEL) return 0;
      continue;
    }
    if (!set.getholdsfile() || (onlychanged && !set.getchanged())) continue;
    docflow flow(set);
    if (flow.promptsavekeepingfile() != 0) {
      errmsg("Error saving tileweave");
      return GENERIC_ERROR;
    }
    lastchoice = flow.getlastchoice();
    if (lastchoice == CANCEL) return 0;
  }
  return 0;
}

// Save asks for a name at once; the questions on the way out ask first
// whether to keep the new set at all ("Save the new Tileweave?").
int save_new_tileweave(tileweave& set, int& lastchoice, bool saving) {
  docflow flow(set);
  const bool went = flow.offersave(saving);
  lastchoice = flow.getlastchoice();
  if (went || lastchoice == CANCEL) return 0;
  errmsg("Error saving tileweave");
  return GENERIC_ERROR;
}

int save_hueweave(mapweave& map, int& lastchoice, bool onlychanged) {
  lastchoice = NO;
  if (!map.palette.getholdsfile() || (onlychanged && !map.palette.getchanged())) return 0;
  docflow flow(map.palette);
  if (flow.promptsavekeepingfile() != 0) {
    errmsg("Error saving hueweave");
    return GENERIC_ERROR;
  }
  lastchoice = flow.getlastchoice();
  return 0;
}

// The working copies come back only once the objects the map would no
// longer name have been offered for saving: a Cancel there is a Cancel of
// the dialog, and the map stays as it was.
int edit_mapweave_config(model_session& session, mapweave* mwvdata) {
  const int oldwidth = mwvdata->getwidth();
  const int oldheight = mwvdata->getheight();
  mapweave_control_box box(session.tables);
  box.setdata(mwvdata->header);
  box.settwvnumbers(mwvdata->tileweave_serial_num);
  box.activate(mwvdata);
  if (box.getlastchoice() != OK) return CANCEL;
  const mwvheader chosen = box.getdata();
  mapweave_parts next;
  next.count = std::min<int>(chosen.num_of_tileweaves, MAXTWVS);
  box.gettwvnumbers(next.serials);
  next.palette = chosen.palette_serial_num;
  if (release_displaced(session, *mwvdata, next) != OK) return CANCEL;
  mwvdata->header = chosen;
  std::memcpy(mwvdata->tileweave_serial_num, next.serials, sizeof next.serials);
  if (box.getsizechanged())
    changesize(mwvdata, oldwidth, oldheight, mwvdata->getwidth(), mwvdata->getheight());
  settle_tileweaves(session, *mwvdata);
  settle_hueweave(session, *mwvdata);
  return OK;
}

namespace {

// Header and arrays agree again at the size the arrays have, which is
// the old size everywhere but inside a create, where it is the size the
// create will replace anyway.
int keeparrays(mapweave* m, const char* message, int result) {
  m->header.width = static_cast<unsigned char>(m->getarraywidth());
  m->header.height = static_cast<unsigned char>(m->getarrayheight());
  if (message) errmsg(message);
  return result;
}

int kept(int old, int held, int now) { return std::max(std::min({old, held, now}), 0); }

bool fitsside(int side) { return side >= 0 && side <= 255; }

}  // namespace

// The cells are read as the arrays lay them out: inside a create the
// header already says 64 x 64 while the arrays still hold the old map,
// so only what they really hold is copied.
int changesize(mapweave* mwvdata, int oldwidth, int oldheight, int newwidth, int newheight) {
  if (!fitsside(newwidth) || !fitsside(newheight)) return keeparrays(mwvdata, nullptr, GENERIC_ERROR);
  std::unique_ptr<unsigned char[]> blocks = mapweave::newcells(newwidth * newheight);
  std::unique_ptr<unsigned char[]> sets = mapweave::newcells(newwidth * newheight);
  if (!blocks || !sets) return keeparrays(mwvdata, "Couldn't reallocate memory", MEMORY_ERROR);
  const int from = mwvdata->getarraywidth();
  const int keptwidth = kept(oldwidth, from, newwidth);
  const int keptheight = kept(oldheight, mwvdata->getarrayheight(), newheight);
  for (int y = 0; y < keptheight; ++y) {
    std::memcpy(blocks.get() + y * newwidth, mwvdata->getblock_data() + y * from, keptwidth);
    std::memcpy(sets.get() + y * newwidth, mwvdata->gettileweave_data() + y * from, keptwidth);
  }
  mwvdata->header.width = static_cast<unsigned char>(newwidth);
  mwvdata->header.height = static_cast<unsigned char>(newheight);
  mwvdata->adoptcells(std::move(blocks), std::move(sets));
  return NO_ERROR;
}
