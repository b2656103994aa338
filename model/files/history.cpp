#include "model/files/history.h"

#include <cstdio>
#include <cstring>

#include "model/files/notices.h"
#include "model/files/registry.h"
#include "platform/pc.h"

history_step::history_step(io_file& document, const char* action)
    : identity(document.getidentity()), versionbefore(document.getversion()) {
  std::snprintf(description, sizeof description, "%s", action ? action : "");
}

void edit_history::record(std::unique_ptr<history_step> step, io_file& document) {
  if (!document.getregistry()) documents.add(document);
  if (!step) {
    clear();
    notice("Not enough memory to keep the history; it starts again");
    document.markchanged();
    return;
  }
  dropredo();
  said[0] = '\0';  // what the last undo did is no news once the user acts again
  document.markchanged();
  step->versionafter = document.getversion();
  step->group = opengroup ? opengroup : nextgroup++;
  held += step->bytes();
  if (count == CAPACITY) remove(0);
  steps[count++] = std::move(step);
  done = count;
  keepbounds();
}

void edit_history::begingroup() {
  if (groupdepth++ == 0) opengroup = nextgroup++;
}

void edit_history::endgroup() {
  if (groupdepth > 0 && --groupdepth == 0) opengroup = 0;
}

bool edit_history::undo(history_reach screen) { return move(screen, true); }

bool edit_history::redo(history_reach screen) { return move(screen, false); }

// A group goes as a whole: it is checked for reach before any of its
// steps is put, and a step that cannot be put stops it where it is.
bool edit_history::move(history_reach screen, bool undoing) {
  const char* verb = undoing ? "Undo: " : "Redo: ";
  for (;;) {
    const int at = undoing ? done - 1 : done;
    if (at < 0 || at >= count) {
      say(undoing ? "Nothing to undo" : "Nothing to redo", "");
      return false;
    }
    if (!live(at)) {
      remove(at);
      continue;
    }
    const long group = steps[at]->group;
    int end = at;  // the last step of the group, in the direction of travel
    for (int k = at; k >= 0 && k < count && steps[k]->group == group; k += undoing ? -1 : 1) {
      if (static_cast<int>(steps[k]->reach()) > static_cast<int>(screen)) {
        say(verb, steps[k]->getwhat(),
            steps[k]->reach() == history_reach::map_editor ? " (in the map editor)"
                                                           : " (in the map or tile set editor)");
        return false;
      }
      end = k;
    }
    bool moved = false;
    for (int k = at;; k += undoing ? -1 : 1) {
      history_step& s = *steps[k];
      io_file* document = documents.withidentity(s.identity);
      if (document) {
        if (!s.put(*document, undoing)) break;
        document->setversion(undoing ? s.versionbefore : s.versionafter);
      }
      done = undoing ? k : k + 1;
      moved = true;
      if (k == end) break;
    }
    say(verb, steps[at]->getwhat(), moved ? "" : " (not possible now)");
    return moved;
  }
}

bool edit_history::live(int index) const { return documents.withidentity(steps[index]->identity) != nullptr; }

void edit_history::remove(int index) {
  held -= steps[index]->bytes();
  for (int k = index; k + 1 < count; ++k) steps[k] = std::move(steps[k + 1]);
  steps[--count].reset();
  if (done > index) --done;
}

void edit_history::dropredo() {
  while (count > done) remove(count - 1);
}

// The newest step stays whatever it costs: an edit is never refused for
// the history's sake.
void edit_history::keepbounds() {
  while (count > 1 && held > MEMORY) remove(0);
}

void edit_history::say(const char* prefix, const char* what, const char* where) {
  std::snprintf(said, sizeof said, "%s%s%s", prefix, what, where);
  saidat = pc::timer_ms();
  if (announcer) announcer();
}

void edit_history::clear() {
  while (count > 0) remove(count - 1);
  done = 0;
  held = 0;
  said[0] = '\0';
  saidat = 0;
}
