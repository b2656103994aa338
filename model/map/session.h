// What one run of the program works with: the registry of its documents
// and their listeners, the serial tables through which maps name their
// tile sets and palettes, the configuration that names the map to open,
// the history of changes and the palette the screen shows. Each run makes
// its own, so nothing of one run reaches the next; whatever needs a part
// of it is handed that part.
#ifndef MAP_SESSION_H
#define MAP_SESSION_H

#include "model/files/config.h"
#include "model/files/history.h"
#include "model/files/registry.h"
#include "model/files/serial.h"
#include "model/palette/hwv.h"

class model_session {
 public:
  // The tables and the configuration are the session's documents from
  // the start.
  model_session();
  model_session(const model_session&) = delete;
  model_session& operator=(const model_session&) = delete;

  // First, so that it outlasts the session's own documents; any other
  // leaves it when it goes, or is left in none when the registry goes
  // first.
  document_registry documents;
  world_tables tables;
  config configuration;
  edit_history history{documents};
  palette_screen palette_shown;
};

inline model_session::model_session() {
  documents.add(tables.maps);
  documents.add(tables.sets);
  documents.add(tables.palettes);
  documents.add(configuration);
}

#endif
