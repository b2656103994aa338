// What the Tiled extension installed with the program asks of it: where
// the extension is, putting it in the user's Tiled extensions folder, and
// for a map file, its world folder and the folder the extension's Tiled
// files of it are kept in.
#ifndef APP_TILED_EXTENSION_H
#define APP_TILED_EXTENSION_H

#include <string>

constexpr const char* TILED_EXTENSION_NAME = "mapweave.js";

// The extension in the program's data folder (<data>/tiled/mapweave.js);
// empty when it is not there.
std::string installed_tiled_extension(const std::string& data_folder);

// The user's Tiled extensions folder: <config>/tiled/extensions.
std::string tiled_extensions_folder(const std::string& config_folder);

// Links the extension into the folder (made when it is not there) as
// mapweave.js. A link there to the same file is left; another file of
// that name is replaced only when forced. 0 or the exit status; said is
// what to tell the user.
int install_tiled_extension(const std::string& extension, const std::string& folder, bool force,
                            std::string& said);

// The world folder of a map file (there or not): the nearest folder, its
// own first and then each one above it, that holds a TWV.TBL (in any
// case), as the tables name the map's tile sets; empty when none does.
std::string world_of_map(const std::string& map_file);

// Where the extension keeps the Tiled files of a map of that world:
// <cache>/mapweave/tiled/<hash of the world and the map's real path>-<map
// name>, one folder for each map.
std::string tiled_cache_of(const std::string& cache_folder, const std::string& world,
                           const std::string& map_file);

// Whether a host path (there or not) lies in the folder, links followed:
// the cache must not lie in the world.
bool is_inside(const std::string& path, const std::string& folder);

#endif
