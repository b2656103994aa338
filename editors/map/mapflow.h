// The map's flows: a new map through the settings dialog, the settings
// dialog with what follows from its answer, and the loads and save
// questions of the map's tile sets and palette, with the settings dialog
// on serial numbers that name nothing.
#ifndef EDITORS_MAP_MAPFLOW_H
#define EDITORS_MAP_MAPFLOW_H

#include "editors/files/docflow.h"
#include "model/map/mwv.h"
#include "model/map/mwvundo.h"
#include "model/map/session.h"

// The settings dialog on the default settings: OK with new cleared cells
// of the chosen size, or CANCEL with the map as it was, cells and all.
int create_mapweave(model_session& session, mapweave& map);
// The load and save flows on the map itself, whose create question's Yes
// runs create_mapweave.
docflow mapweaveflow(model_session& session, mapweave& map);

// The map settings dialog on a map, with what follows from its answer:
// OK or CANCEL.
int edit_mapweave_config(model_session& session, mapweave* mwvdata);
// Resizes the cell arrays from the old size to the new one (the header
// already holds the new size), keeping the top-left cells; a failure
// leaves the header and the arrays in agreement at the old size.
int changesize(mapweave* mwvdata, int oldwidth, int oldheight, int newwidth, int newheight);

// Every serial number is checked before any tile set is read; the user
// puts wrong ones right in the settings dialog until all are good.
int load_tileweaves(model_session& session, mapweave& map);
int load_hueweave(model_session& session, mapweave& map);
// The save questions of the map's tile sets and of its palette; with
// onlychanged those that did not change are not asked about. lastchoice
// takes the last answer (NO when nothing was asked); Cancel ends them.
int save_tileweaves(mapweave& map, int& lastchoice, bool onlychanged = false);
int save_hueweave(mapweave& map, int& lastchoice, bool onlychanged = false);
// The save question of a set a New made, which belongs to no file: with
// saving (the Save command) straight to the Save browser, else "Save the
// new Tileweave?" first. 0, or -1 (said) when the save failed.
int save_new_tileweave(tileweave& set, int& lastchoice, bool saving);

// Before the map names other files, the objects that would hold a file
// the map no longer names are offered for saving under their own names
// and then let go; OK, or CANCEL (nothing changed) when a question was
// cancelled or a save failed.
int release_displaced(model_session& session, mapweave& map, const mapweave_parts& next,
                      int which = mapweave::TILEWEAVES | mapweave::HUEWEAVE);
// Loads the files the map names that its objects do not hold yet; a
// set held in another place of the list moves instead of being read
// again. 0, or -1 when a load failed. The palette is put up again only
// when it was loaded: one that already holds its file keeps the colours
// it shows, edits included.
int settle_tileweaves(model_session& session, mapweave& map);
int settle_hueweave(model_session& session, mapweave& map);

// After the map was saved under a name MWV.TBL does not name (Save As, or
// the first save of a new map), offers to add it at the table's end and
// saves the table: a map the table lacks can be no map's neighbour, and
// the commands on every map leave it out.
void offer_map_table_entry(model_session& session, const mapweave& map);

// How a map's undone and redone settings put its tile sets and palette in
// line through these flows (model/map/mwvundo.h).
parts_follower undone_parts_follower(model_session& session);

#endif
