/*
 * Checks how the program's own path leads to its data folder and window module, and how an
 * installed file reaches the world folder. The path tests compare plain strings first, then build
 * small folder trees under the temporary folder to show which candidate wins. The loader test
 * feeds unusable modules to a window object and reads its error, and the fixture at the end runs
 * the copy against a machine with two mounted folders. Trees made under the temporary folder carry
 * the process id and are removed before and after use.
 */
#include "platform/installed.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/window_module.h"
#include "support/harness.h"

namespace {

using testing_support::machine_test;
using testing_support::world_folder;
using testing_support::write_bytes;

TEST(installed_test, the_data_folder_is_share_mapweave_beside_the_programs_bin_folder) {
  EXPECT_EQ(pc::data_folder_of("/usr/local/bin/mapweave"), "/usr/local/share/mapweave");
  EXPECT_EQ(pc::data_folder_of("/home/me/apps/bin/mapweave"), "/home/me/apps/share/mapweave");
  // The dot-dot step is folded before the bin folder is left, so bin/../bin/mapweave gives
  // /opt/mw/share/mapweave with no trace of the detour.
  EXPECT_EQ(pc::data_folder_of("/opt/mw/bin/../bin/mapweave"), "/opt/mw/share/mapweave");
  EXPECT_EQ(pc::data_folder_of(""), "");
  // The build variant keeps share inside the program's own folder, where the installed one goes up
  // a level first.
  EXPECT_EQ(pc::build_data_folder_of("/src/mw/build/release/mapweave"),
            "/src/mw/build/release/share/mapweave");
}

// Run from its build folder, the program finds the font made there.
TEST(installed_test, a_program_without_an_installed_data_folder_finds_its_build_folders) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("mapweave-installed-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  // Only the path matters here; no program file is created. The folder "build" serves both rules:
  // the installed candidate is root/share/mapweave, the build one root/build/share/mapweave.
  const std::string program = (root / "build" / "mapweave").string();
  // With neither folder present the installed path still comes back, so a non-empty result does
  // not prove that the folder exists.
  EXPECT_EQ(pc::existing_data_folder_of(program), (root / "share" / "mapweave").string()) << "neither there";
  std::filesystem::create_directories(root / "build" / "share" / "mapweave");
  EXPECT_EQ(pc::existing_data_folder_of(program), (root / "build" / "share" / "mapweave").string());
  // Made second on purpose: the build folder still exists, so the changed answer shows precedence
  // and not just presence.
  std::filesystem::create_directories(root / "share" / "mapweave");
  EXPECT_EQ(pc::existing_data_folder_of(program), (root / "share" / "mapweave").string())
      << "installed first";
  std::filesystem::remove_all(root);
}

// The window module is found as the font is: installed first, else the
// build folder's, else named where the program's folder says it belongs.
TEST(installed_test, the_window_module_is_the_installed_one_else_the_build_folders) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("mapweave-module-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  // Must stay relative, since joining an absolute path with / would discard the root on its left.
  const std::filesystem::path module = std::filesystem::path("lib") / "mapweave" / "modules" / "window.so";
  const std::string program = (root / "bin" / "mapweave").string();
  EXPECT_EQ(pc::window_module_of(""), "");
  EXPECT_EQ(pc::window_module_of(program), (root / module).string()) << "neither there, installed";
  // With no module on disk, the folder name decides: root/bin/mapweave gives root/lib/..., while
  // root/release/mapweave gives root/release/lib/....
  EXPECT_EQ(pc::window_module_of((root / "release" / "mapweave").string()), (root / "release" / module).string())
      << "neither there, built";
  std::filesystem::create_directories((root / "bin" / module).parent_path());
  // One byte is enough, because the lookup goes by the file being there and does not load it.
  write_bytes(root / "bin" / module, {1});
  EXPECT_EQ(pc::window_module_of(program), (root / "bin" / module).string());
  std::filesystem::create_directories((root / module).parent_path());
  write_bytes(root / module, {1});
  EXPECT_EQ(pc::window_module_of(program), (root / module).string()) << "installed first";
  std::filesystem::remove_all(root);
}

// The loader refuses what is not this build's window module, and says
// why; no machine is opened.
TEST(installed_test, the_window_module_loader_refuses_what_is_not_this_builds_module) {
  // Its own folder: other builds may run this test at the same time.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("mapweave-loader-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  // This file exists but is no loadable library, which is a different failure from the missing
  // path.
  write_bytes(root / "window.so", {'n', 'o', 't', ' ', 'E', 'L', 'F'});
  const std::string foreign = FOREIGN_WINDOW_MODULE;
  const struct {
    std::string path;
    std::string error;  // empty: any reason the system's loader gives
  } cases[] = {
      {"", "the host does not say where the program is, so its window module cannot be found"},
      {(root / "missing.so").string(), ""},
      {(root / "window.so").string(), ""},
      {foreign, foreign + ": the window module of another build of mapweave"},
  };
  for (const auto& c : cases) {
    const pc::window_machine window(c.path, false);
    EXPECT_EQ(window.get(), nullptr) << c.path;
    // The system loader's wording varies, so those rows only need some text; the others must match
    // exactly, including the path in front.
    if (c.error.empty())
      EXPECT_FALSE(window.error().empty()) << c.path;
    else
      EXPECT_EQ(window.error(), c.error) << c.path;
  }
  std::filesystem::remove_all(root);
}

TEST(installed_test, the_running_program_is_this_test_program) {
  const std::filesystem::path program = pc::running_program();
  ASSERT_FALSE(program.empty());
  EXPECT_TRUE(program.is_absolute());
  EXPECT_TRUE(std::filesystem::is_regular_file(program)) << program;
  // Tied to the test program's file name, so renaming that program means changing this line.
  EXPECT_EQ(program.filename(), "mapweave_tests");
}

// Members are constructed in declaration order, so swapping the two folders would change which one
// ends up as drive C:.
class installed_file_test : public machine_test {
 protected:
  world_folder installed;  // mounted first, then the world takes drive C:
  world_folder world;
};

TEST_F(installed_file_test, nothing_is_copied_without_an_installed_folder_or_file) {
  EXPECT_FALSE(pc::copy_installed_file("basefont.fff"));
  machine.set_installed_data_folder(installed.path().string());
  // The folder is now set but empty, so this call fails for want of the file, not of the folder.
  EXPECT_FALSE(pc::copy_installed_file("basefont.fff"));
  EXPECT_TRUE(std::filesystem::is_empty(world.path()));
}

TEST_F(installed_file_test, a_missing_world_file_is_copied_once_and_whole) {
  std::vector<unsigned char> bytes(10000);
  // The values wrap at 256, so index 37 gives 259, stored as 3. Zero and newline bytes occur too,
  // which would expose a copy that treats the data as text.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
  write_bytes(installed / "basefont.fff", bytes);
  machine.set_installed_data_folder(installed.path().string());
  EXPECT_TRUE(pc::copy_installed_file("basefont.fff"));
  EXPECT_EQ(testing_support::read_bytes(world / "basefont.fff"), bytes);
  // The other spelling must match the copy already made, even where the host's file names are
  // case-sensitive; false here means nothing was copied.
  EXPECT_FALSE(pc::copy_installed_file("BASEFONT.FFF")) << "the world has it now";
  // Counting entries catches a leftover temporary file or a second copy under the upper-case name,
  // which comparing the bytes would miss.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(world.path())) ++files;
  EXPECT_EQ(files, 1u) << "nothing but the copy is left in the world folder";
}

}  // namespace
