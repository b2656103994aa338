// The sample world the editor opens on, made by code (see world.cpp).
#ifndef TOOLS_WORLD_H
#define TOOLS_WORLD_H

#include <string>

namespace mkworld {

// The files, by their DOS paths in the world folder.
constexpr const char* FONT = "basefont.fff";
constexpr const char* FONT_PICTURE = "basefont.bmp";
constexpr const char* PALETTE = "PALETTE\\DAYLIGHT.HWV";
constexpr const char* TERRAIN = "TILES\\TERRAIN.TWV";
constexpr const char* VILLAGE = "TILES\\VILLAGE.TWV";
constexpr const char* ISLAND = "MAPS\\ISLAND.MWV";
constexpr const char* ISLET = "MAPS\\ISLET.MWV";
constexpr const char* MAP_TABLE = "MWV.TBL";
constexpr const char* TILESET_TABLE = "TWV.TBL";
constexpr const char* PALETTE_TABLE = "HWV.TBL";
constexpr const char* CONFIGURATION = "CONFIG.MED";
constexpr const char* FOLDERS[] = {"MAPS", "TILES", "PALETTE"};

// Serial numbers in TWV.TBL and HWV.TBL (those of the maps are
// worldmaps').
constexpr int TERRAIN_SERIAL = 0;
constexpr int VILLAGE_SERIAL = 1;
constexpr int PALETTE_SERIAL = 0;

// Writes the files of the world that are missing into folder; the empty
// string, or what could not be done. Runs on the machine in use, with a
// toolkit of its own.
std::string make_world(const std::string& folder);
// The message of the last error box in what a scripted machine printed.
std::string last_error(const std::string& said);

}  // namespace mkworld

#endif
