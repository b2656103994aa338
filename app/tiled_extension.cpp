/*
 * Finds the Tiled extension, links it into a folder, and works out the world and cache folder of a
 * map file. The functions share no state: paths go in and come out as strings, and an empty result
 * means there is no such place. Folders are resolved to their real paths before they are compared
 * or hashed, so that a link and its target count as one.
 */
#include "app/tiled_extension.h"

#include <cctype>

#include "model/export/tiled.h"
#include "platform/hostfiles.h"
#include "platform/pathnames.h"

std::string installed_tiled_extension(const std::string& data_folder) {
  if (data_folder.empty()) return "";
  const std::string path = data_folder + "/tiled/" + TILED_EXTENSION_NAME;
  return pc::exists(path) && !pc::is_directory(path) ? path : "";
}

std::string tiled_extensions_folder(const std::string& config_folder) {
  return config_folder.empty() ? "" : config_folder + "/tiled/extensions";
}

int install_tiled_extension(const std::string& extension, const std::string& folder, bool force,
                            std::string& said) {
  const std::string link = folder + "/" + TILED_EXTENSION_NAME;
  const bool there = pc::is_link(link) || pc::exists(link);
  // Asked before force is looked at, so a link that is already right is left alone and counts as
  // success even when forced.
  if (there && pc::same_file(link, extension)) {
    said = link + " already leads to " + extension;
    return 0;
  }
  if (there && !force) {
    said = link + ": another file of that name is there; --force replaces it";
    return 1;
  }
  // Each step runs only while why is empty, so the first failure is the one told. The old entry is
  // removed only once the folder is there, and a folder of that name is refused even when forced.
  std::string why = pc::make_directories(folder);
  if (why.empty() && there && pc::is_directory(link)) why = "it is a folder";
  if (why.empty() && there && !pc::remove_file(link)) why = "it cannot be removed";
  if (why.empty()) why = pc::make_link(extension, link);
  if (!why.empty()) {
    said = link + ": cannot be made: " + why;
    return 1;
  }
  said = link + " -> " + extension;
  return 0;
}

namespace {

bool holds_tile_set_table(const std::string& folder) {
  for (const pc::folder_entry& e : pc::folder_entries(folder)) {
    std::string name = e.name;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!e.folder && name == "TWV.TBL") return true;
  }
  return false;
}

}  // namespace

std::string world_of_map(const std::string& map_file) {
  std::string folder = pc::real_path(pc::host_folder(map_file));
  // For a map in /w/maps this tries /w/maps, /w and then /, which is searched too before the loop
  // ends. A map folder without a real path gives an empty result at once.
  while (!folder.empty()) {
    if (holds_tile_set_table(folder)) return folder;
    if (folder == "/") break;
    folder = pc::host_folder(folder);
  }
  return "";
}

std::string tiled_cache_of(const std::string& cache_folder, const std::string& world,
                           const std::string& map_file) {
  if (cache_folder.empty()) return "";
  const std::string file(pc::name_without_folder(map_file, pc::path_rules::host));
  const std::string name = tiled_base_name(file);
  // The map by its folder's real path and its name: every spelling of one
  // map shares a folder, and two maps of one name in two folders do not.
  const std::string folder = pc::real_path(pc::host_folder(map_file));
  const std::string identity =
      pc::real_path(world) + "\n" + (folder.empty() ? pc::host_folder(map_file) : folder) + "/" + file;
  return cache_folder + "/mapweave/tiled/" + tiled_hash(identity) + "-" + (name.empty() ? "map" : name);
}

bool is_inside(const std::string& path, const std::string& folder) {
  const std::string real = pc::real_path(folder);
  if (real.empty()) return false;
  // The path's longest start that exists, by its real path.
  std::string start = path;
  // With only /w there, /w/new/x is cut back to /w and so counts as inside /w. A relative path cut
  // back to nothing is judged from the current folder.
  while (!start.empty() && start != "/" && start != "." && pc::real_path(start).empty())
    start = pc::host_folder(start);
  const std::string resolved = pc::real_path(start.empty() ? "." : start);
  // Inside is below the folder's name and its slash, so that /w2 is not
  // inside /w; the root's name is its slash.
  const std::string below = real == "/" ? real : real + "/";
  return resolved == real || resolved.compare(0, below.size(), below) == 0;
}
