// What the Tiled extension asks of the program: the world a map file is
// in, the folder its Tiled files are kept in, and the extension linked
// into the user's Tiled.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/tiled_extension.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

void touch(const fs::path& file, const std::string& text = "") {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

std::string text_of(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The nearest folder at or above the map's that holds a TWV.TBL, in any
// case; a map that is not there yet has one as well.
TEST(tiled_extension_test, a_maps_world_is_the_nearest_folder_with_the_tile_set_table) {
  testing_support::world_folder root;
  const fs::path top = fs::canonical(root.path());
  touch(top / "north/TWV.TBL");
  touch(top / "north/MAPS/TOWN.MWV");
  touch(top / "north/MAPS/deep/CAVE.MWV");
  touch(top / "south/twv.tbl");
  touch(top / "south/SEA.MWV");
  touch(top / "nowhere/LOST.MWV");
  fs::create_directories(top / "north/MAPS/TWV.TBL");  // a folder of that name is no table
  const struct {
    fs::path map;
    fs::path world;  // empty: none
  } cases[] = {
      {top / "north/MAPS/TOWN.MWV", top / "north"},
      {top / "north/MAPS/deep/CAVE.MWV", top / "north"},
      {top / "north/MAPS/NEW.MWV", top / "north"},
      {top / "south/SEA.MWV", top / "south"},
      {top / "nowhere/LOST.MWV", ""},
      {top / "gone/X.MWV", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(world_of_map(c.map.string()), c.world.string()) << c.map;
}

// One folder a world and map, under the cache folder, never in the world.
TEST(tiled_extension_test, each_world_and_map_has_a_cache_folder_of_its_own) {
  testing_support::world_folder root;
  const fs::path top = fs::canonical(root.path());
  fs::create_directories(top / "a/MAPS/sub");
  fs::create_directories(top / "b/MAPS");
  const std::string cache = (top / "cache").string();
  const std::string island =
      tiled_cache_of(cache, (top / "a").string(), (top / "a/MAPS/ISLAND.MWV").string());
  EXPECT_EQ(island.rfind(cache + "/mapweave/tiled/", 0), 0u) << island;
  EXPECT_EQ(island.substr(island.size() - 7), "-island") << island;
  EXPECT_NE(island, tiled_cache_of(cache, (top / "b").string(), (top / "b/MAPS/ISLAND.MWV").string()));
  EXPECT_NE(island, tiled_cache_of(cache, (top / "a").string(), (top / "a/MAPS/ISLET.MWV").string()));
  EXPECT_EQ(island,
            tiled_cache_of(cache, (top / "a/.").string(), (top / "a/MAPS/sub/../ISLAND.MWV").string()))
      << "the world and the map by their real paths";
  EXPECT_NE(island, tiled_cache_of(cache, (top / "a").string(), (top / "a/MAPS/sub/ISLAND.MWV").string()))
      << "two maps of one name in two folders";
  EXPECT_EQ(tiled_cache_of("", (top / "a").string(), "X.MWV"), "");
}

// The cache may not lie in the world: a path is inside a folder when its
// longest start that exists is, links followed. A sibling whose name
// starts with the folder's (world2 beside world) is outside, there or
// not, and everything is inside the root folder.
TEST(tiled_extension_test, a_path_is_inside_a_folder_by_its_real_path) {
  testing_support::world_folder root;
  const fs::path top = fs::canonical(root.path());
  fs::create_directories(top / "world/MAPS");
  fs::create_directories(top / "world2/cache");
  fs::create_directories(top / "elsewhere");
  fs::create_directory_symlink(top / "world", top / "link");
  fs::create_directory_symlink(top / "world2", top / "link2");
  const struct {
    fs::path path;
    bool inside;
  } cases[] = {{top / "world/.cache/mapweave/tiled/x", true},
               {top / "world", true},
               {top / "link/new/folder", true},
               {top / "worldly/cache", false},
               {top / "world2", false},
               {top / "world2/cache", false},
               {top / "world2/cache/new", false},
               {top / "link2/cache", false},
               {top / "elsewhere/cache", false},
               {top / "world/../elsewhere/c", false}};
  for (const auto& c : cases)
    EXPECT_EQ(is_inside(c.path.string(), (top / "world").string()), c.inside) << c.path;
  EXPECT_TRUE(is_inside((top / "world2/cache").string(), "/"));
  EXPECT_TRUE(is_inside("/", "/"));
}

// A link is made where there is none, left where it leads to the
// extension, and another file of the name stays unless forced.
TEST(tiled_extension_test, install_links_the_extension_and_keeps_another_file_unless_forced) {
  testing_support::world_folder root;
  const fs::path extension = root / "share/mapweave/tiled/mapweave.js";
  touch(extension, "the extension");
  const fs::path folder = root / "config/tiled/extensions";
  const fs::path link = folder / "mapweave.js";
  std::string said;
  ASSERT_EQ(install_tiled_extension(extension.string(), folder.string(), false, said), 0) << said;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), extension);
  EXPECT_EQ(install_tiled_extension(extension.string(), folder.string(), false, said), 0);
  EXPECT_NE(said.find("already leads to"), std::string::npos) << said;

  fs::remove(link);
  touch(link, "a script of the user's");
  EXPECT_EQ(install_tiled_extension(extension.string(), folder.string(), false, said), 1);
  EXPECT_NE(said.find("--force replaces it"), std::string::npos) << said;
  EXPECT_EQ(text_of(link), "a script of the user's");
  EXPECT_EQ(install_tiled_extension(extension.string(), folder.string(), true, said), 0) << said;
  EXPECT_EQ(fs::read_symlink(link), extension);

  fs::remove(link);
  fs::create_symlink(root / "nowhere.js", link);  // a link that leads nowhere is another file too
  EXPECT_EQ(install_tiled_extension(extension.string(), folder.string(), false, said), 1);
  EXPECT_EQ(fs::read_symlink(link), root / "nowhere.js");
  EXPECT_EQ(install_tiled_extension(extension.string(), folder.string(), true, said), 0) << said;
  EXPECT_EQ(fs::read_symlink(link), extension);
}

}  // namespace
