// What a command over every map of a world wrote, for the build that runs
// it: render-index.json or export-index.json in the output folder (so
// that both commands may share one), one entry a map of MWV.TBL (what it
// became, or that it failed) and one a tile set written for the maps.
#ifndef EXPORT_WORLD_INDEX_H
#define EXPORT_WORLD_INDEX_H

#include <string>
#include <vector>

// "render-index.json", "export-index.json".
std::string world_index_name(const std::string& command);

struct world_index_map {
  int serial = 0;
  std::string file;    // as MWV.TBL names it
  std::string output;  // inside the output folder; empty when it failed
};

struct world_index_set {
  int serial = 0;
  std::string file;  // as TWV.TBL names it
  int palette = 0;   // the serial of the palette it is shown in
  std::string output;
  std::string picture;
};

struct world_index {
  std::string command;  // "render" or "export"
  std::vector<world_index_map> maps;
  std::vector<world_index_set> tilesets;
};

// The index as JSON text, each map with "serial", "file" and "output" or
// "failed": true. A table path is bytes: ASCII stays as it is, a byte
// past it becomes the character of its code (U+0080 to U+00FF).
std::string world_index_text(const world_index& index);

#endif
