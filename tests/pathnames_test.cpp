/*
 * Checks how a path is split into its last name and the folder before it. The first test runs one
 * table through both the DOS and the host rules, while the second covers folders under host rules
 * alone. Both work on text only and need no files.
 */
#include "platform/pathnames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pc::path_rules;

// DOS takes both slashes and a drive letter; the host takes '/' only, as
// a Linux file's name may hold '\' and ':'.
TEST(path_names_test, the_last_name_follows_the_last_separator_of_its_kind) {
  // A drive prefix counts only when it is a letter, so "1:TOWN.MWV" stays whole. A path that ends
  // in a separator has an empty last name.
  const struct {
    const char* path;
    path_rules rules;
    const char* name;
  } cases[] = {
      {"C:\\MAPS\\TOWN.MWV", path_rules::dos, "TOWN.MWV"},
      {"maps/town.mwv", path_rules::dos, "town.mwv"},
      {"MAPS\\SUB/TOWN.MWV", path_rules::dos, "TOWN.MWV"},
      {"MAPS/SUB\\TOWN.MWV", path_rules::dos, "TOWN.MWV"},
      {"C:TOWN.MWV", path_rules::dos, "TOWN.MWV"},
      {"c:town.mwv", path_rules::dos, "town.mwv"},
      {"1:TOWN.MWV", path_rules::dos, "1:TOWN.MWV"},
      {"TOWN.MWV", path_rules::dos, "TOWN.MWV"},
      {"\\MAPS\\", path_rules::dos, ""},
      {"", path_rules::dos, ""},
      {"maps/town.mwv", path_rules::host, "town.mwv"},
      {"/worlds/maps/town.mwv", path_rules::host, "town.mwv"},
      {"maps\\town.mwv", path_rules::host, "maps\\town.mwv"},
      {"w/my\\town.mwv", path_rules::host, "my\\town.mwv"},
      {"C:town.mwv", path_rules::host, "C:town.mwv"},
      {"/town.mwv", path_rules::host, "town.mwv"},
      {"maps/", path_rules::host, ""},
  };
  for (const auto& c : cases) {
    const bool dos = c.rules == path_rules::dos;
    // The std::string makes this a comparison of characters; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(std::string(pc::name_without_folder(c.path, c.rules)), c.name)
        << c.path << (dos ? " (DOS)" : "");
  }
}

// A name without a slash gives ".", and one directly under the root keeps "/" instead of becoming
// empty. The backslash is an ordinary character here, so "a\t.mwv" lies in ".".
TEST(path_names_test, a_host_name_is_in_the_folder_before_its_last_slash) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"town.mwv", "."},      {"/town.mwv", "/"}, {"maps/town.mwv", "maps"}, {"/w/maps/t.mwv", "/w/maps"},
      {"a\\b/t.mwv", "a\\b"}, {"a\\t.mwv", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::host_folder(c.path), c.folder) << c.path;
}

}  // namespace
