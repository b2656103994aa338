/*
 * Checks the dos:: file functions and the pc:: group replacements against a real temporary folder:
 * tests act through DOS paths and then look at the result with plain host calls. The fixture
 * builds and mounts a fresh world folder for each test, next to a file that must stay out of
 * reach. The program also defines its own rename and fsync, which consult the atomic globals
 * before passing the call to the kernel. Those globals outlive a test, so a test sets one around a
 * single save and clears it before checking. Runs that end or stop at a rename happen in a forked
 * child, whose changes to the globals the parent does not see.
 */
#include "platform/dosfs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>
#include <utime.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/hostfiles.h"

namespace fs = std::filesystem;

namespace {

// While set, every sync of this program fails as on a disk that cannot
// keep what it was given.
std::atomic<bool> failing_syncs{false};

// While set, a rename onto a name ending so fails as on a disk that
// refuses it.
std::atomic<const char*> failing_rename_onto{nullptr};
// While above 0, the process ends at once, as a kill would end it, at that
// rename of the count (1 the next one).
std::atomic<int> killed_at_rename{0};
// With it, the process stops there instead (SIGSTOP), as one at work.
std::atomic<bool> stopped_not_killed{false};

// The length check comes first because text + t - e would otherwise point before the start of
// text. "/w/FOREST.TWV" ends with "FOREST.TWV", while "/w/FOREST.TWV~new" does not, so renaming
// something to the new file's name is not hit.
bool ends_with(const char* text, const char* end) {
  const std::size_t t = std::strlen(text), e = std::strlen(end);
  return t >= e && std::strcmp(text + t - e, end) == 0;
}

}  // namespace

// The host's rename as this test program sees it: the real one unless a
// failure or a kill is asked for.
extern "C" int rename(const char* from, const char* to) {
  // The count is lowered only while above 0, so it rests at 0 when unused or used up. Set to 2,
  // the first rename lowers it to 1 and goes through, and the second lowers it to 0 and stops
  // here, before the disk is touched.
  if (killed_at_rename > 0 && --killed_at_rename == 0) {
    // _exit runs no destructors or exit handlers and flushes no streams, so the disk stays as it
    // was just before this rename. The parent recognises the status 9 as the kill.
    if (!stopped_not_killed) ::_exit(9);
    ::raise(SIGSTOP);
  }
  // Read once into a local, so the null check and the comparison use the same pointer.
  const char* failing = failing_rename_onto;
  if (failing && ends_with(to, failing)) {
    errno = EIO;
    return -1;
  }
  // Goes straight to the kernel because calling rename by name here would call this function
  // again. syscall returns -1 and sets errno on failure, so callers see the usual behaviour of
  // rename.
  return static_cast<int>(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

// The host's fsync as this test program sees it: the real one unless
// failing_syncs is set.
extern "C" int fsync(int fd) {
  // The failure is reported without syncing anything; the bytes written so far stay in the file,
  // and it is up to the caller to discard it.
  if (failing_syncs) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

// The stream is a temporary, so it is flushed and closed at the end of the statement and the
// content can be read by the next one. An existing file is cut to nothing first, and a link is
// written through.
void write_host_file(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened gives "", the same as an empty one, so tests that care about the
// difference also check that the entry exists.
std::string read_host_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// lstat looks at the entry itself, so a link whose target is missing still counts as existing.
// stat would report it as absent and hide a planted link left behind.
bool host_entry_exists(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool host_link(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The host names in a directory, links not followed.
std::set<std::string> host_names(const fs::path& directory) {
  std::set<std::string> names;
  // Names starting with a dot are included, so a leftover .journal shows up when two sets are
  // compared.
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Every entry under folder and the bytes of its files, links not followed
// and the subtree skip left out: what a test compares to show nothing
// there was written.
std::map<std::string, std::string> host_tree(const fs::path& folder, const fs::path& skip) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    // Paths are compared by spelling, so skip must be built from the same folder path the walk
    // starts at, as world_ is from base_.
    if (it->path() == skip) {
      // This must happen before the loop's ++it, which would otherwise step down into the folder.
      // The skipped folder itself gets no entry either.
      it.disable_recursion_pending();
      continue;
    }
    // is_regular_file follows links, so the second test is what keeps a link from being read as
    // its target. Links, folders and other entries are recorded by name with a fixed marker.
    const bool file = it->is_regular_file() && !it->is_symlink();
    tree[it->path().string()] = file ? read_host_file(it->path()) : "<entry>";
  }
  return tree;
}

std::string read_dos_file(const char* path) {
  std::FILE* file = dos::fopen(path, "r");
  // The marker tells a refused open from an empty file, which gives "".
  if (file == nullptr) return "<no file>";
  std::string content;
  // c is an int so that a byte of 0xFF is not taken for EOF.
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) content += static_cast<char>(c);
  std::fclose(file);
  return content;
}

// A world folder with mixed-case names, names that do not fit 8.3, a
// subdirectory, links and a file outside the world next to it.
class dosfs_test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "mapweave-dosfs-XXXXXX").string();
    ASSERT_FALSE(error);
    // mkdtemp overwrites the trailing X's in place, so pattern holds the real folder name only
    // after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    world_ = base_ / "world";
    ASSERT_TRUE(fs::create_directories(world_ / "Maps" / "Deep", error));
    write_host_file(base_ / "SECRET.TXT", "outside");
    write_host_file(world_ / "FOREST.TWV", "forest");
    write_host_file(world_ / "readme", "read me");
    write_host_file(world_ / "Tiles.Til", "tiles");
    // Two names that differ in case alone, so the host file system must tell cases apart. The
    // contents are 5 and 10 bytes long, which lets a test see from the size which of the two was
    // found.
    write_host_file(world_ / "DUP.PAL", "upper");
    write_host_file(world_ / "dup.pal", "lower case");
    write_host_file(world_ / "RO.DAT", "locked");
    ASSERT_EQ(::chmod((world_ / "RO.DAT").c_str(), 0444), 0);
    // Four names that do not fit 8.3, each for its own reason: spaces, a base of ten letters, a
    // second dot, and an extension of seven letters. The listings below expect none of them.
    write_host_file(world_ / "a long name.txt", "");
    write_host_file(world_ / "longername.txt", "");
    write_host_file(world_ / "x.y.z", "");
    write_host_file(world_ / "ext.toolong", "");
    write_host_file(world_ / "Maps" / "level1.map", "level one");
    // A relative link target is resolved from the folder holding the link, so this one leads to
    // the world's own FOREST.TWV. The next link leads to nothing, and the pipe is neither a file
    // nor a folder.
    ASSERT_EQ(::symlink("FOREST.TWV", (world_ / "LINK.TWV").c_str()), 0);
    ASSERT_EQ(::symlink("missing", (world_ / "BROKEN.TWV").c_str()), 0);
    ASSERT_EQ(::mkfifo((world_ / "PIPE").c_str(), 0600), 0);
    // Mounting comes last, once the folder is complete. The tests start from the root directory,
    // so they rely on this call undoing a chdir made by the test before.
    dos::mount(world_.string());
  }

  // remove_all deletes links without following them, so links a test pointed elsewhere do not
  // spread the deletion. A failure here is ignored and does not fail the test.
  void TearDown() override {
    std::error_code error;
    fs::remove_all(base_, error);
  }

  // The host path relative to the world folder, or "" when there is none.
  std::string relative(const std::string& host) const {
    if (host.empty()) return "";
    // Works on the text of the paths alone, without looking at the disk. The world folder itself
    // comes out as ".", which keeps it apart from the "" of a refused path, and a link in the path
    // keeps its own name.
    return fs::path(host).lexically_relative(world_).generic_string();
  }

  // Writes through a replacement and commits; false when either fails.
  static bool replace(const char* path, const char* content) {
    // The object lives only for this call, so a test that lists the folder afterwards sees it with
    // the destructor already run, whether the commit succeeded or not.
    dos::replacement file(path);
    if (file.file() == nullptr) return false;
    std::fputs(content, file.file());
    return file.commit();
  }

  // Holds the world and everything beside it; what lies here outside world_ must come through the
  // link tests unchanged.
  fs::path base_;
  fs::path world_;
};

using listing = std::vector<std::pair<std::string, int>>;

// Runs one search to its end, with block carrying the state from findfirst to findnext. A search
// that finds nothing gives an empty list. The order is kept, so comparing with an expected listing
// checks the order of the results too.
listing find_all(const char* path, int attrib) {
  listing found;
  dos::ffblk block;
  for (int done = dos::findfirst(path, &block, attrib); done == 0; done = dos::findnext(&block)) {
    found.emplace_back(block.ff_name, block.ff_attrib);
  }
  return found;
}

TEST(dos_mask_test, matches_as_dos) {
  struct mask_case {
    const char* mask;
    const char* name;
    bool matches;
  };
  const mask_case cases[] = {
      {"*.*", "FOREST.TWV", true},
      {"*.*", "README", true},
      {"*", "README", true},
      {"*", "FOREST.TWV", false},
      {"*.TWV", "forest.twv", true},
      {"*.TWV", "FOREST.TWX", false},
      {"F*.T*", "FOREST.TWV", true},
      {"FOR*ZZZ.*", "FOREST.X", true},
      {"A?.B", "A.B", true},
      {"A?.B", "AB.B", true},
      {"A?.B", "ABC.B", false},
      {"????????.???", "A", true},
      {"FOREST.TWV", "forest.TWV", true},
      {"FOREST", "FOREST.TWV", false},
      {"FOREST.", "FOREST", true},
      {"*.", "README", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*", "..", true},
      {"*.TWV", ".", false},
      {".", ".", true},
      {"..", "..", true},
      {".", "..", false},
      {"?", "..", false},
      {"??", "..", true},
      {"", "README", false},
  };
  for (const mask_case& c : cases) {
    EXPECT_EQ(dos::mask_matches(c.mask, c.name), c.matches) << c.mask << " vs " << c.name;
  }
  EXPECT_FALSE(dos::mask_matches(nullptr, "A"));
  EXPECT_FALSE(dos::mask_matches("*.*", nullptr));
}

TEST_F(dosfs_test, resolves_existing_paths) {
  // Each expected value is relative to the world, with "" for a refusal. A ".." at the root stays
  // at the root, so "..\SECRET.TXT" asks for a SECRET.TXT inside the world, and there is none. An
  // exact spelling wins over other cases, and "Dup.Pal", matching neither exactly, gets DUP.PAL.
  // Folders must exist even when ".." leaves them again, so "nowhere\..\FOREST.TWV" fails.
  const std::pair<const char*, const char*> cases[] = {
      {"forest.twv", "FOREST.TWV"},
      {"C:\\MAPS\\LEVEL1.MAP", "Maps/level1.map"},
      {"c:/maps//Level1.Map", "Maps/level1.map"},
      {"maps\\deep\\..\\.\\level1.map", "Maps/level1.map"},
      {"MAPS\\", "Maps"},
      {"\\", "."},
      {"..\\..\\FOREST.TWV", "FOREST.TWV"},
      {"..\\SECRET.TXT", ""},
      {"..\\..\\..\\..\\..\\..\\..\\etc\\passwd", ""},
      {"dup.pal", "dup.pal"},
      {"DUP.PAL", "DUP.PAL"},
      {"Dup.Pal", "DUP.PAL"},
      {"D:FOREST.TWV", ""},
      {"A:\\FOREST.TWV", ""},
      {"missing.twv", ""},
      {"nowhere\\..\\FOREST.TWV", ""},
      {"FOREST.TWV\\.", ""},
      {"FOREST.TWV\\x", ""},
      {"", ""},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(relative(dos::existing_host_path(path)), expected) << path;
  }
  EXPECT_EQ(dos::existing_host_path(nullptr), "");
}

TEST_F(dosfs_test, resolves_relative_to_current_directory) {
  ASSERT_EQ(dos::chdir("maps"), 0);
  // A path with a leading backslash starts at the root, with or without the drive. "C:level1.map"
  // has none and starts at the current directory, and "C:" alone names that directory. A plain
  // FOREST.TWV is not looked up at the root as a fallback.
  const std::pair<const char*, const char*> cases[] = {
      {"LEVEL1.MAP", "Maps/level1.map"},
      {"C:level1.map", "Maps/level1.map"},
      {"\\FOREST.TWV", "FOREST.TWV"},
      {"C:\\FOREST.TWV", "FOREST.TWV"},
      {"FOREST.TWV", ""},
      {"..\\FOREST.TWV", "FOREST.TWV"},
      {"C:", "Maps"},
      {"..\\..\\SECRET.TXT", ""},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(relative(dos::existing_host_path(path)), expected) << path;
  }
  // The folder keeps its host spelling although chdir was given "maps", and the new name keeps the
  // case it was asked for.
  EXPECT_EQ(relative(dos::creatable_host_path("NEW.MAP")), "Maps/NEW.MAP");
}

TEST_F(dosfs_test, resolves_creatable_paths) {
  // The folder must exist while the last name need not. If the name exists in another case, the
  // host's spelling is returned, so writing "forest.twv" reuses FOREST.TWV instead of adding a
  // second file. Paths that name a folder or the root are refused, since no file can be created
  // under them.
  const std::pair<const char*, const char*> cases[] = {
      {"NEW.TWV", "NEW.TWV"},
      {"new.twv", "new.twv"},
      {"forest.twv", "FOREST.TWV"},
      {"c:\\maps\\New.Map", "Maps/New.Map"},
      {"maps/deep/x.map", "Maps/Deep/x.map"},
      {"..\\OUT.TWV", "OUT.TWV"},
      {"nowhere\\x.twv", ""},
      {"FOREST.TWV\\x.twv", ""},
      {"maps\\", ""},
      {"\\", ""},
      {"C:", ""},
      {"C:\\..", ""},
      {".", ""},
      {"D:\\X.TWV", ""},
      {"", ""},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(relative(dos::creatable_host_path(path)), expected) << path;
  }
  EXPECT_EQ(dos::creatable_host_path(nullptr), "");
}

TEST_F(dosfs_test, finds_files_at_the_root) {
  // Names come in upper case and sorted. DUP.PAL and dup.pal share one DOS name and appear once,
  // while the broken link, the pipe and the names that do not fit 8.3 are absent. RO.DAT is listed
  // even though the search asks for no attributes.
  const listing files = {
      {"DUP.PAL", dos::FA_ARCH},
      {"FOREST.TWV", dos::FA_ARCH},
      {"LINK.TWV", dos::FA_ARCH},
      {"README", dos::FA_ARCH},
      {"RO.DAT", dos::FA_ARCH | dos::FA_RDONLY},
      {"TILES.TIL", dos::FA_ARCH},
  };
  EXPECT_EQ(find_all("*.*", 0), files);
  EXPECT_EQ(find_all("C:\\*.*", 0), files);

  listing with_directories = files;
  // Position 3 lies after LINK.TWV and before README, which keeps the expected listing sorted;
  // directories are mixed in with the files, not grouped.
  with_directories.insert(with_directories.begin() + 3, {"MAPS", dos::FA_DIREC});
  EXPECT_EQ(find_all("*.*", dos::FA_DIREC), with_directories);
  ASSERT_EQ(dos::chdir("maps"), 0);
  EXPECT_EQ(find_all("..\\*.*", dos::FA_DIREC), with_directories);
}

TEST_F(dosfs_test, filters_by_mask) {
  EXPECT_EQ(find_all("*.twv", 0), (listing{{"FOREST.TWV", dos::FA_ARCH}, {"LINK.TWV", dos::FA_ARCH}}));
  // Without a dot the mask wants an empty extension, so of all the files README alone is left.
  EXPECT_EQ(find_all("*", 0), (listing{{"README", dos::FA_ARCH}}));
  EXPECT_EQ(find_all("*", dos::FA_DIREC), (listing{{"MAPS", dos::FA_DIREC}, {"README", dos::FA_ARCH}}));
  EXPECT_EQ(find_all("t?les.*", 0), (listing{{"TILES.TIL", dos::FA_ARCH}}));
  // Even an exact name does not bring up the pipe, nor the link without a target.
  EXPECT_EQ(find_all("PIPE", 0), listing{});
  EXPECT_EQ(find_all("BROKEN.TWV", 0), listing{});
}

TEST_F(dosfs_test, reports_dot_entries_only_in_subdirectories) {
  write_host_file(world_ / "Maps" / "NOTES", "");
  const listing everything = {{".", dos::FA_DIREC},
                              {"..", dos::FA_DIREC},
                              {"DEEP", dos::FA_DIREC},
                              {"LEVEL1.MAP", dos::FA_ARCH},
                              {"NOTES", dos::FA_ARCH}};
  EXPECT_EQ(find_all("MAPS\\*.*", dos::FA_DIREC), everything);
  EXPECT_EQ(find_all("maps/*.*", 0), (listing{{"LEVEL1.MAP", dos::FA_ARCH}, {"NOTES", dos::FA_ARCH}}));
  // The dot entries have to match the mask like other names, and "*.MAP" does not take them
  // although directories are asked for.
  EXPECT_EQ(find_all("MAPS\\*.MAP", dos::FA_DIREC), (listing{{"LEVEL1.MAP", dos::FA_ARCH}}));
  ASSERT_EQ(dos::chdir("maps"), 0);
  EXPECT_EQ(find_all("*.*", dos::FA_DIREC), everything);
  // The search is made from inside MAPS but lists the root. "." would sort before DUP.PAL, so this
  // first entry shows that the root has no dot entries.
  EXPECT_EQ(find_all("\\*.*", dos::FA_DIREC).front().first, "DUP.PAL");
}

TEST_F(dosfs_test, fills_size_and_dos_timestamp) {
  std::tm local{};
  local.tm_year = 2001 - 1900;
  local.tm_mon = 1;
  local.tm_mday = 3;
  local.tm_hour = 4;
  local.tm_min = 5;
  local.tm_sec = 6;
  // -1 leaves it to mktime to work out whether daylight saving applies, so the stamp means
  // 04:05:06 local time in whatever zone the test runs.
  local.tm_isdst = -1;
  std::time_t stamp = std::mktime(&local);
  const utimbuf times{stamp, stamp};
  ASSERT_EQ(::utime((world_ / "FOREST.TWV").c_str(), &times), 0);

  dos::ffblk block;
  ASSERT_EQ(dos::findfirst("forest.twv", &block, 0), 0);
  EXPECT_STREQ(block.ff_name, "FOREST.TWV");
  EXPECT_EQ(block.ff_fsize, 6);
  // The date packs years since 1980, the month counted from 1, and the day: 2001 gives 21, tm_mon
  // 1 is February and gives 2, so the value is 10752 + 64 + 3 = 10819.
  EXPECT_EQ(block.ff_fdate, (21 << 9) | (2 << 5) | 3);
  // Seconds are kept in steps of two, so 6 becomes 3: 8192 + 160 + 3 = 8355.
  EXPECT_EQ(block.ff_ftime, (4 << 11) | (5 << 5) | 3);
  EXPECT_EQ(dos::findnext(&block), -1);
  // Asked again after the end, the search still says it is over and does not start anew.
  EXPECT_EQ(dos::findnext(&block), -1);

  ASSERT_EQ(dos::findfirst("LINK.TWV", &block, 0), 0);
  // Size and date are those of the file the link leads to: "forest" has 6 bytes, while the link's
  // own text, FOREST.TWV, has 10.
  EXPECT_EQ(block.ff_fsize, 6);
  EXPECT_EQ(block.ff_fdate, (21 << 9) | (2 << 5) | 3);
  ASSERT_EQ(dos::findfirst("MAPS", &block, dos::FA_DIREC), 0);
  EXPECT_EQ(block.ff_fsize, 0);
  // Of DUP.PAL and dup.pal the one that opening "DUP.PAL" finds is reported.
  ASSERT_EQ(dos::findfirst("dup.pal", &block, 0), 0);
  // 5 bytes is "upper", the content of DUP.PAL, although the mask was given in lower case; dup.pal
  // holds 10. The findnext after it shows that the pair is reported once.
  EXPECT_EQ(block.ff_fsize, 5);
  EXPECT_EQ(dos::findnext(&block), -1);
}

TEST_F(dosfs_test, search_fails_without_a_directory) {
  dos::ffblk block;
  EXPECT_EQ(dos::findfirst("nowhere\\*.*", &block, dos::FA_DIREC), -1);
  EXPECT_EQ(dos::findfirst("FOREST.TWV\\*.*", &block, dos::FA_DIREC), -1);
  EXPECT_EQ(dos::findfirst("D:\\*.*", &block, dos::FA_DIREC), -1);
  // A path ending in a backslash leaves no mask to search for, so it fails although the folder
  // exists.
  EXPECT_EQ(dos::findfirst("MAPS\\", &block, dos::FA_DIREC), -1);
  EXPECT_EQ(dos::findfirst("*.XYZ", &block, dos::FA_DIREC), -1);
  // The block of a failed findfirst can still be handed to findnext, which reports the end.
  EXPECT_EQ(dos::findnext(&block), -1);
  EXPECT_EQ(dos::findfirst(nullptr, &block, 0), -1);
  EXPECT_EQ(dos::findfirst("*.*", nullptr, 0), -1);
  EXPECT_EQ(dos::findnext(nullptr), -1);
}

TEST_F(dosfs_test, lists_every_entry_of_a_large_directory) {
  constexpr int COUNT = 3000;
  ASSERT_EQ(::mkdir((world_ / "big").c_str(), 0700), 0);
  for (int i = 0; i < COUNT; ++i) write_host_file(world_ / "big" / (std::to_string(i) + ".t"), "");
  const listing found = find_all("BIG\\*.T", 0);
  ASSERT_EQ(found.size(), static_cast<std::size_t>(COUNT));
  // Strictly less proves two things at once: the entries are sorted, and none is reported twice.
  // The order is that of the text, so 1000.T comes before 2.T.
  for (std::size_t i = 1; i < found.size(); ++i) EXPECT_LT(found[i - 1].first, found[i].first);
}

TEST_F(dosfs_test, drives_and_current_directory) {
  std::error_code error;
  // Kept to show at the end that dos::chdir moves only the DOS directory and leaves the working
  // directory of the process alone.
  const fs::path host_directory = fs::current_path(error);
  char directory[80];
  EXPECT_EQ(dos::getdisk(), dos::DRIVE_C);
  // 26 is returned even though the drive does not change: C stays current, as the next line
  // checks.
  EXPECT_EQ(dos::setdisk(0), 26);
  EXPECT_EQ(dos::getdisk(), dos::DRIVE_C);
  ASSERT_EQ(dos::getcurdir(0, directory), 0);
  EXPECT_STREQ(directory, "");

  ASSERT_EQ(dos::chdir("maps/deep"), 0);
  // Both 0, the current drive, and 3, drive C, give the directory, while 1 and 4 are refused. The
  // text is in upper case, without drive or leading backslash.
  ASSERT_EQ(dos::getcurdir(3, directory), 0);
  EXPECT_STREQ(directory, "MAPS\\DEEP");
  EXPECT_EQ(dos::getcurdir(1, directory), -1);
  EXPECT_EQ(dos::getcurdir(4, directory), -1);
  EXPECT_EQ(dos::getcurdir(0, nullptr), -1);

  // From MAPS\DEEP these are, among others, a missing name, a file one level up, another drive and
  // an empty path. The directory is read again after the loop because a refused chdir must leave
  // it unchanged.
  const char* refused[] = {"level1.map", "nowhere", "..\\level1.map", "D:\\", "", nullptr};
  for (const char* path : refused) EXPECT_EQ(dos::chdir(path), -1) << (path ? path : "null");
  ASSERT_EQ(dos::getcurdir(0, directory), 0);
  EXPECT_STREQ(directory, "MAPS\\DEEP");

  ASSERT_EQ(dos::chdir(".."), 0);
  ASSERT_EQ(dos::getcurdir(0, directory), 0);
  EXPECT_STREQ(directory, "MAPS");
  ASSERT_EQ(dos::chdir("\\..\\.."), 0);
  ASSERT_EQ(dos::getcurdir(0, directory), 0);
  EXPECT_STREQ(directory, "");
  EXPECT_EQ(fs::current_path(error), host_directory);
}

TEST_F(dosfs_test, current_directory_is_cut_to_fit) {
  fs::path deep = world_;
  std::string dos_path;
  // Eight names of eight letters, each with its backslash, make 72 characters, which is meant to
  // be more than getcurdir hands out.
  for (int i = 0; i < 8; ++i) {
    deep /= "abcdefgh";
    dos_path += "ABCDEFGH\\";
  }
  std::error_code error;
  ASSERT_TRUE(fs::create_directories(deep, error));
  ASSERT_EQ(dos::chdir(dos_path.c_str()), 0);
  char directory[80];
  // A known filler makes a write past the limit visible.
  std::fill(std::begin(directory), std::end(directory), 'Z');
  ASSERT_EQ(dos::getcurdir(0, directory), 0);
  // The result is cut to MAX_DIRECTORY - 1 characters, which leaves room for the terminating zero.
  // The byte at index MAX_DIRECTORY is the first beyond that space and must still hold the filler.
  EXPECT_EQ(std::string(directory), dos_path.substr(0, dos::MAX_DIRECTORY - 1));
  EXPECT_EQ(directory[dos::MAX_DIRECTORY], 'Z');
}

TEST_F(dosfs_test, opens_creates_renames_and_removes) {
  EXPECT_EQ(read_dos_file("c:/Forest.Twv"), "forest");
  EXPECT_EQ(dos::fopen("missing.twv", "r"), nullptr);
  EXPECT_EQ(dos::fopen("missing.twv", "r+b"), nullptr);
  // A folder is refused even for reading, where the host's own fopen may well succeed.
  EXPECT_EQ(dos::fopen("maps", "rb"), nullptr);
  EXPECT_EQ(dos::fopen("nowhere\\new.twv", "wb"), nullptr);
  EXPECT_EQ(dos::fopen("forest.twv", "q"), nullptr);
  EXPECT_EQ(dos::fopen(nullptr, "r"), nullptr);
  EXPECT_EQ(dos::fopen("forest.twv", nullptr), nullptr);

  std::FILE* file = dos::fopen("NEW.TWV", "w");
  ASSERT_NE(file, nullptr);
  // Opened without "b", and still the bytes reach the disk as given: \r\n stays two bytes and is
  // not expanded.
  std::fputs("line\r\nnext", file);
  std::fclose(file);
  EXPECT_EQ(read_host_file(world_ / "NEW.TWV"), "line\r\nnext");
  // The other case must find NEW.TWV and append to it; a second host file would leave the first
  // without the "!".
  file = dos::fopen("new.twv", "a");
  ASSERT_NE(file, nullptr);
  std::fputs("!", file);
  std::fclose(file);
  EXPECT_EQ(read_dos_file("NEW.TWV"), "line\r\nnext!");

  // Renaming onto an existing file replaces it under the host's spelling. The result is
  // FOREST.TWV, and no forest.twv appears beside it.
  ASSERT_EQ(dos::rename("new.twv", "forest.twv"), 0);
  EXPECT_EQ(read_host_file(world_ / "FOREST.TWV"), "line\r\nnext!");
  EXPECT_FALSE(host_entry_exists(world_ / "NEW.TWV"));
  EXPECT_FALSE(host_entry_exists(world_ / "forest.twv"));
  EXPECT_EQ(dos::rename("new.twv", "forest.twv"), -1);
  // The source exists here and the target folder does not. The remove that follows succeeds, so
  // the refused rename has left the source in place.
  EXPECT_EQ(dos::rename("forest.twv", "nowhere\\forest.twv"), -1);

  EXPECT_EQ(dos::remove("Forest.twv"), 0);
  EXPECT_FALSE(host_entry_exists(world_ / "FOREST.TWV"));
  EXPECT_EQ(dos::remove("forest.twv"), -1);
  // Deep is empty, so the C library's remove would delete it; the DOS one handles files only.
  EXPECT_EQ(dos::remove("maps\\deep"), -1);
  EXPECT_TRUE(host_entry_exists(world_ / "Maps" / "Deep"));
  EXPECT_EQ(dos::remove(nullptr), -1);
}

TEST_F(dosfs_test, takes_every_name_of_a_path_as_dos_cuts_it) {
  write_host_file(world_ / "ABCDEFGH.HWV", "palette");
  ASSERT_EQ(::mkdir((world_ / "Archives").c_str(), 0700), 0);
  write_host_file(world_ / "Archives" / "old.map", "old");
  // Each part of a path is cut to eight letters and an extension of three before it is looked up,
  // folders included: ARCHIVESOLD\OLD.MAPPED becomes ARCHIVES\OLD.MAP. A longer host name
  // therefore stays out of reach, since "longername.txt" is looked up as longerna.txt, which does
  // not exist.
  const std::pair<const char*, const char*> existing[] = {
      {"ABCDEFGHIJ.HWV", "ABCDEFGH.HWV"},
      {"abcdefghXY.hwvZ", "ABCDEFGH.HWV"},
      {"ARCHIVESOLD\\OLD.MAPPED", "Archives/old.map"},
      {"readme.", "readme"},
      // Host names a search leaves out are not opened under them either.
      {"longername.txt", ""},
      {"ext.toolong", ""},
      {"x.y.z", ""},
      {"a long name.txt", ""},
  };
  for (const auto& [path, expected] : existing) {
    EXPECT_EQ(relative(dos::existing_host_path(path)), expected) << path;
  }
  // The same cut applies to new files, so "longername.txt" gives a new longerna.txt and does not
  // touch the host file with the long name.
  const std::pair<const char*, const char*> creatable[] = {
      {"abcdefghi.tw", "abcdefgh.tw"},
      {"ABCDEFGHIJ.HWV", "ABCDEFGH.HWV"},
      {"archivesold\\New.Mapx", "Archives/New.Map"},
      {"longername.txt", "longerna.txt"},
  };
  for (const auto& [path, expected] : creatable) {
    EXPECT_EQ(relative(dos::creatable_host_path(path)), expected) << path;
  }
}

TEST_F(dosfs_test, what_is_written_under_a_long_name_is_listed_and_read_back) {
  std::FILE* file = dos::fopen("abcdefghi.tw", "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("cut", file);
  std::fclose(file);
  EXPECT_EQ(read_host_file(world_ / "abcdefgh.tw"), "cut");
  EXPECT_EQ(find_all("*.TW", 0), (listing{{"ABCDEFGH.TW", dos::FA_ARCH}}));
  // Another overlong spelling is cut to the same eight letters and so reaches the same file.
  EXPECT_EQ(read_dos_file("ABCDEFGHIJK.TW"), "cut");

  // A save through a replacement has to cut the name as fopen does, or its result would land under
  // a name no search lists.
  ASSERT_TRUE(replace("abcdefghij.hwvx", "replaced"));
  EXPECT_EQ(read_host_file(world_ / "abcdefgh.hwv"), "replaced");
  EXPECT_EQ(find_all("ABCDEFGH.*", 0),
            (listing{{"ABCDEFGH.HWV", dos::FA_ARCH}, {"ABCDEFGH.TW", dos::FA_ARCH}}));
}

TEST_F(dosfs_test, refuses_names_dos_refuses) {
  // These entries really exist on the host, so their refusal below comes from the name itself and
  // not from a missing file or folder.
  write_host_file(world_ / "CTL\x01.TWV", "control");
  ASSERT_EQ(::mkdir((world_ / "DIR\x01").c_str(), 0700), 0);
  const std::set<std::string> before = host_names(world_);
  const char* refused[] = {".TWV",      "maps\\.twv",  "...",        "x.y.z",
                           "A\x01.TWV", "\x1f",        "TAB\tX.TWV", "DEL\x7f.TWV",
                           "A B.TWV",   "CTL\x01.TWV", "*.TWV",      "DIR\x01\\X.TWV"};
  for (const char* path : refused) {
    // Escapes the control characters, which would otherwise garble the failure message.
    const std::string shown = testing::PrintToString(std::string(path));
    EXPECT_EQ(dos::existing_host_path(path), "") << shown;
    EXPECT_EQ(dos::creatable_host_path(path), "") << shown;
    // A refused open for writing must neither create nor truncate anything; the names, the folder
    // and the content are compared after the loop.
    EXPECT_EQ(dos::fopen(path, "wb"), nullptr) << shown;
    EXPECT_EQ(dos::fopen(path, "rb"), nullptr) << shown;
    EXPECT_FALSE(replace(path, "written")) << shown;
  }
  EXPECT_EQ(host_names(world_), before);
  EXPECT_TRUE(fs::is_empty(world_ / "DIR\x01"));
  EXPECT_EQ(read_host_file(world_ / "CTL\x01.TWV"), "control");
}

TEST_F(dosfs_test, never_writes_a_read_only_file) {
  // A link to it is the same file, whoever runs the test: the mode counts
  // even for root.
  ASSERT_EQ(::symlink("RO.DAT", (world_ / "RO2.DAT").c_str()), 0);
  // Taken after the second link is made, so that any difference later is something a refused write
  // left behind.
  const std::set<std::string> before = host_names(world_);
  for (const char* path : {"RO.DAT", "ro.dat", "RO2.DAT"}) {
    // Covers modes that truncate, append or update in place, since each can change the file in its
    // own way.
    for (const char* mode : {"wb", "w", "ab", "r+b", "wb+"}) {
      EXPECT_EQ(dos::fopen(path, mode), nullptr) << path << " " << mode;
    }
    EXPECT_FALSE(replace(path, "overwritten")) << path;
  }
  EXPECT_EQ(read_host_file(world_ / "RO.DAT"), "locked");
  struct stat info;
  ASSERT_EQ(::stat((world_ / "RO.DAT").c_str(), &info), 0);
  // A save that put a new file under the name could leave the content right and the mode changed,
  // so the mode is checked as well.
  EXPECT_EQ(info.st_mode & 07777, 0444u);
  EXPECT_EQ(host_names(world_), before);
  EXPECT_EQ(read_dos_file("RO2.DAT"), "locked");
}

TEST_F(dosfs_test, a_save_clears_what_is_planted_under_its_new_file_name) {
  // A save writes its new file under the target's name with "~new" added, and this test puts
  // something in that place beforehand.
  const fs::path planted = world_ / "FOREST.TWV~new";
  const struct plant_case {
    const char* what;
    void (*plant)(const fs::path& at, const fs::path& outside);
  } cases[] = {
      {"a link to a file outside",
       [](const fs::path& at, const fs::path& outside) {
         ASSERT_EQ(::symlink((outside / "SECRET.TXT").c_str(), at.c_str()), 0);
       }},
      {"a link to a new name outside",
       [](const fs::path& at, const fs::path& outside) {
         // Creating a file through this link would make PLANTED outside the world, which the
         // comparison of the two trees would show as an additional entry.
         ASSERT_EQ(::symlink((outside / "PLANTED").c_str(), at.c_str()), 0);
       }},
      {"a file a crash left", [](const fs::path& at, const fs::path&) { write_host_file(at, "half"); }},
  };
  for (const plant_case& c : cases) {
    // Taken before planting and without the world, so only what happens outside it is compared.
    const auto outside = host_tree(base_, world_);
    c.plant(planted, base_);
    // The description serves as the content too, so each round writes something different and an
    // earlier save cannot pass for this one.
    ASSERT_TRUE(replace("FOREST.TWV", c.what)) << c.what;
    EXPECT_EQ(read_host_file(world_ / "FOREST.TWV"), c.what);
    // If the planted link had been kept and renamed, FOREST.TWV would now be a link.
    EXPECT_FALSE(host_link(world_ / "FOREST.TWV")) << c.what;
    EXPECT_FALSE(host_entry_exists(planted)) << c.what;
    EXPECT_EQ(host_tree(base_, world_), outside) << c.what;
  }
}

// The new file is on the disk before it takes the old one's name: a save
// whose new file cannot be synced fails and leaves the old file, with
// nothing beside it.
TEST_F(dosfs_test, a_save_that_cannot_be_synced_leaves_the_old_file) {
  const std::set<std::string> before = host_names(world_);
  failing_syncs = true;
  // The result is stored and the flag cleared before anything is checked, so that later syncs in
  // this program work again.
  const bool saved = replace("FOREST.TWV", "new forest");
  failing_syncs = false;
  EXPECT_FALSE(saved);
  EXPECT_EQ(read_host_file(world_ / "FOREST.TWV"), "forest");
  EXPECT_EQ(host_names(world_), before);
  EXPECT_TRUE(replace("FOREST.TWV", "new forest")) << "a save that syncs goes through";
  EXPECT_EQ(read_host_file(world_ / "FOREST.TWV"), "new forest");
}

TEST_F(dosfs_test, nothing_outside_the_world_is_reached_through_links) {
  ASSERT_EQ(::mkdir((base_ / "outside").c_str(), 0700), 0);
  write_host_file(base_ / "outside" / "SECRET.TXT", "outside folder");
  ASSERT_EQ(::symlink((base_ / "outside").c_str(), (world_ / "LINK").c_str()), 0);
  ASSERT_EQ(::symlink("../SECRET.TXT", (world_ / "OUT.TXT").c_str()), 0);
  // From world/Maps, "../.." is the folder holding the world, so a path through UP can leave the
  // world and even come back in under "world".
  ASSERT_EQ(::symlink("../..", (world_ / "Maps" / "UP").c_str()), 0);
  // The target does not exist yet, so a plain open for writing would create it outside the world.
  ASSERT_EQ(::symlink("../outside/NEW.MWV", (world_ / "NEW.MWV").c_str()), 0);
  const auto outside = host_tree(base_, world_);

  const char* unreachable[] = {"LINK",
                               "LINK\\SECRET.TXT",
                               "link\\new.mwv",
                               "OUT.TXT",
                               "MAPS\\UP\\SECRET.TXT",
                               "maps\\up\\world\\forest.twv",
                               "LINK\\..\\FOREST.TWV",
                               "NEW.MWV"};
  for (const char* path : unreachable) {
    EXPECT_EQ(dos::existing_host_path(path), "") << path;
    EXPECT_EQ(dos::creatable_host_path(path), "") << path;
    EXPECT_EQ(dos::fopen(path, "rb"), nullptr) << path;
    EXPECT_EQ(dos::fopen(path, "r+b"), nullptr) << path;
    EXPECT_EQ(dos::fopen(path, "wb"), nullptr) << path;
    EXPECT_EQ(dos::fopen(path, "ab"), nullptr) << path;
    EXPECT_FALSE(replace(path, "leaked")) << path;
    EXPECT_EQ(dos::chdir(path), -1) << path;
    // Both directions are tried, since a rename could carry a file out as well as bring one in.
    // TILES.TIL must still be in the listing below.
    EXPECT_EQ(dos::rename("TILES.TIL", path), -1) << path;
    EXPECT_EQ(dos::rename(path, "MOVED.TXT"), -1) << path;
    EXPECT_EQ(dos::remove(path), -1) << path;
  }
  for (const char* mask : {"LINK\\*.*", "MAPS\\UP\\*.*", "OUT.TXT", "LINK", "NEW.MWV"}) {
    EXPECT_EQ(find_all(mask, dos::FA_DIREC), listing{}) << mask;
  }
  // The links leading outside do not appear in the listing, while LINK.TWV, which stays inside,
  // does.
  EXPECT_EQ(find_all("*.*", dos::FA_DIREC), (listing{{"DUP.PAL", dos::FA_ARCH},
                                                     {"FOREST.TWV", dos::FA_ARCH},
                                                     {"LINK.TWV", dos::FA_ARCH},
                                                     {"MAPS", dos::FA_DIREC},
                                                     {"README", dos::FA_ARCH},
                                                     {"RO.DAT", dos::FA_ARCH | dos::FA_RDONLY},
                                                     {"TILES.TIL", dos::FA_ARCH}}));
  EXPECT_EQ(find_all("MAPS\\*.*", dos::FA_DIREC), (listing{{".", dos::FA_DIREC},
                                                           {"..", dos::FA_DIREC},
                                                           {"DEEP", dos::FA_DIREC},
                                                           {"LEVEL1.MAP", dos::FA_ARCH}}));
  EXPECT_EQ(host_tree(base_, world_), outside);
  // The refused remove and rename must not have acted on the links themselves either.
  EXPECT_TRUE(host_link(world_ / "LINK"));
  EXPECT_TRUE(host_link(world_ / "OUT.TXT"));
}

TEST_F(dosfs_test, the_current_directory_turned_into_a_link_leads_nowhere) {
  ASSERT_EQ(::mkdir((base_ / "outside").c_str(), 0700), 0);
  write_host_file(base_ / "outside" / "SECRET.TXT", "outside folder");
  ASSERT_EQ(dos::chdir("MAPS"), 0);
  // The folder is swapped for a link by host calls, after chdir accepted it. The current directory
  // therefore has to be checked again at each use; relying on the earlier check would lead
  // outside.
  fs::rename(world_ / "Maps", world_ / "Kept");
  ASSERT_EQ(::symlink((base_ / "outside").c_str(), (world_ / "Maps").c_str()), 0);
  EXPECT_EQ(dos::existing_host_path("SECRET.TXT"), "");
  EXPECT_EQ(dos::fopen("SECRET.TXT", "wb"), nullptr);
  EXPECT_EQ(find_all("*.*", dos::FA_DIREC), listing{});
  EXPECT_EQ(read_host_file(base_ / "outside" / "SECRET.TXT"), "outside folder");
  EXPECT_EQ(host_names(base_ / "outside"), std::set<std::string>{"SECRET.TXT"});
  // A path from the root does not pass through the swapped folder and keeps working.
  EXPECT_EQ(read_dos_file("\\FOREST.TWV"), "forest");
}

TEST_F(dosfs_test, links_inside_the_world_stay_usable) {
  ASSERT_EQ(::symlink("Maps", (world_ / "ALIAS").c_str()), 0);
  ASSERT_EQ(::symlink("../FOREST.TWV", (world_ / "Maps" / "UP.TWV").c_str()), 0);
  // An absolute target is accepted as well, since what counts is where the link leads.
  ASSERT_EQ(::symlink((world_ / "Tiles.Til").c_str(), (world_ / "ABS.TIL").c_str()), 0);
  EXPECT_EQ(read_dos_file("ALIAS\\LEVEL1.MAP"), "level one");
  EXPECT_EQ(read_dos_file("maps\\up.twv"), "forest");
  EXPECT_EQ(read_dos_file("ABS.TIL"), "tiles");
  // Links are listed as what they lead to, so ALIAS carries the directory attribute.
  EXPECT_EQ(find_all("A*.*", dos::FA_DIREC), (listing{{"ABS.TIL", dos::FA_ARCH}, {"ALIAS", dos::FA_DIREC}}));

  ASSERT_EQ(dos::chdir("ALIAS"), 0);
  EXPECT_EQ(find_all("*.*", 0), (listing{{"LEVEL1.MAP", dos::FA_ARCH}, {"UP.TWV", dos::FA_ARCH}}));
  std::FILE* file = dos::fopen("NEW.MAP", "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_TRUE(host_entry_exists(world_ / "Maps" / "NEW.MAP"));

  // A save through a link replaces the file it names and keeps the link.
  ASSERT_TRUE(replace("UP.TWV", "saved through a link"));
  EXPECT_TRUE(host_link(world_ / "Maps" / "UP.TWV"));
  EXPECT_EQ(read_host_file(world_ / "FOREST.TWV"), "saved through a link");
  // The new file is made beside the file the link names, not beside the link, so this is where a
  // leftover would be.
  EXPECT_FALSE(host_entry_exists(world_ / "FOREST.TWV~new"));
}

TEST_F(dosfs_test, the_world_may_itself_be_reached_through_a_link) {
  const fs::path door = base_ / "door";
  ASSERT_EQ(::symlink(world_.c_str(), door.c_str()), 0);
  // Replaces the mount made by SetUp. The mounted name is now base/door while links resolve to
  // paths below base/world, so a test for being inside the world must use the resolved root;
  // comparing the two spellings would refuse them.
  dos::mount(door.string());
  EXPECT_EQ(read_dos_file("FOREST.TWV"), "forest");
  EXPECT_EQ(read_dos_file("LINK.TWV"), "forest");
  EXPECT_EQ(find_all("*.TWV", 0), (listing{{"FOREST.TWV", dos::FA_ARCH}, {"LINK.TWV", dos::FA_ARCH}}));
  EXPECT_EQ(dos::chdir("MAPS"), 0);
  EXPECT_EQ(read_dos_file("LEVEL1.MAP"), "level one");
  ASSERT_TRUE(replace("\\FOREST.TWV", "through the door"));
  EXPECT_EQ(read_host_file(world_ / "FOREST.TWV"), "through the door");
  // Going up stops at the root of the mount, also when the root was reached through a link.
  EXPECT_EQ(read_dos_file("..\\..\\SECRET.TXT"), "<no file>");
}

}  // namespace

// A rename that fails takes its new file with it: nothing is left beside
// the old file, for one file and for several replaced together.
TEST_F(dosfs_test, a_failed_rename_leaves_the_old_file_and_no_new_file_beside_it) {
  const std::set<std::string> before = host_names(world_);
  // Only renames whose target ends in this name fail, so the steps before it, such as writing
  // FOREST.TWV~new, still take place and leave something to clean up.
  failing_rename_onto = "FOREST.TWV";
  const bool saved = replace("FOREST.TWV", "new forest");
  failing_rename_onto = nullptr;
  EXPECT_FALSE(saved);
  EXPECT_EQ(read_host_file(world_ / "FOREST.TWV"), "forest");
  EXPECT_EQ(host_names(world_), before);

  const std::string journal = (world_ / ".journal").string();
  // The failing file is in the middle, so one output comes before it and one has yet to follow
  // when the failure strikes.
  const std::vector<pc::output_file> outputs = {{(world_ / "readme").string(), "new readme"},
                                                {(world_ / "FOREST.TWV").string(), "new forest"},
                                                {(world_ / "Tiles.Til").string(), "new tiles"}};
  for (const bool journaled : {false, true}) {
    std::string failed;
    failing_rename_onto = "FOREST.TWV";
    const std::string why =
        journaled ? pc::replace_files_journaled(outputs, journal, failed) : pc::replace_files(outputs, failed);
    failing_rename_onto = nullptr;
    // An empty string means success and anything else is the reason for the failure; failed then
    // holds the path of the output it struck.
    EXPECT_NE(why, "") << journaled;
    EXPECT_EQ(failed, outputs[1].path) << journaled;
    EXPECT_EQ(read_host_file(world_ / "FOREST.TWV"), "forest") << journaled;
    EXPECT_EQ(read_host_file(world_ / "Tiles.Til"), "tiles") << journaled;
    // With the journal in use, this also shows that .journal itself is gone after the failure.
    EXPECT_EQ(host_names(world_), before) << journaled;
  }
}

// Killed at any rename of a replacement of several files, the next
// settle_journal leaves all of them old or all new, with no new file and
// no journal left; a journal of a process that runs is left alone.
TEST_F(dosfs_test, a_journaled_replacement_killed_at_any_rename_is_settled_all_or_none) {
  const std::string journal = (world_ / ".journal").string();
  const std::vector<pc::output_file> outputs = {{(world_ / "readme").string(), "new readme"},
                                                {(world_ / "FOREST.TWV").string(), "new forest"},
                                                {(world_ / "Tiles.Til").string(), "new tiles"}};
  const std::set<std::string> before = host_names(world_);
  // The journal takes its name twice (its files being written, then to be
  // renamed), then the outputs take theirs; at 6 nothing is killed.
  for (int kill_at = 1; kill_at <= 6; ++kill_at) {
    // Sets every output back to the same old content, since an earlier round may have left the new
    // one.
    for (const pc::output_file& out : outputs) write_host_file(out.path, "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The count is set in the child alone, so the renames settle_journal makes in the parent go
    // through. The child leaves by _exit, because a normal return would run the fixture's TearDown
    // and delete the folder under the parent.
    if (child == 0) {
      killed_at_rename = kill_at;
      std::string failed;
      ::_exit(pc::replace_files_journaled(outputs, journal, failed).empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const bool killed = WIFEXITED(status) && WEXITSTATUS(status) == 9;
    EXPECT_EQ(killed, kill_at <= 5) << kill_at;
    long pid = 0;
    const pc::journal_settled settled = pc::settle_journal(journal, pid);
    // Killed at 1, the journal never got its name and there is nothing to settle. At 2 it still
    // says the files are being written, so they are dropped. From 3 to 5 it says they are to be
    // renamed, so the rest is carried through, even at 3 where no output had been renamed yet. At
    // 6 the work is complete.
    const pc::journal_settled expected[] = {pc::journal_settled::nothing,   pc::journal_settled::rolled_back,
                                            pc::journal_settled::completed, pc::journal_settled::completed,
                                            pc::journal_settled::completed, pc::journal_settled::nothing};
    EXPECT_EQ(settled, expected[kill_at - 1]) << kill_at;
    const bool renamed = kill_at >= 3;
    for (const pc::output_file& out : outputs)
      EXPECT_EQ(read_host_file(out.path), renamed ? out.bytes : "old") << kill_at << " " << out.path;
    // Holds at 1 too, where nothing is reported as settled: no new file may remain in that case
    // either.
    EXPECT_EQ(host_names(world_), before) << kill_at;
  }
}

// A journal whose process still runs is left as it is, new files and all,
// and no second replacement starts; once that process is gone it is
// settled.
TEST_F(dosfs_test, a_journal_of_a_process_at_work_is_left_alone_until_it_is_gone) {
  const std::string journal = (world_ / ".journal").string();
  const std::vector<pc::output_file> outputs = {{(world_ / "readme").string(), "new readme"},
                                                {(world_ / "FOREST.TWV").string(), "new forest"}};
  const std::set<std::string> before = host_names(world_);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    stopped_not_killed = true;
    // The child stops before this rename takes effect, so the new files are written while the
    // journal on disk still calls them unfinished.
    killed_at_rename = 2;  // as the journal is to say the files are to be renamed
    std::string failed;
    ::_exit(pc::replace_files_journaled(outputs, journal, failed).empty() ? 0 : 1);
  }
  int status = 0;
  // WUNTRACED makes waitpid return when the child stops. Without it the call would wait for an end
  // that does not come.
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  long pid = 0;
  EXPECT_EQ(pc::settle_journal(journal, pid), pc::journal_settled::in_use);
  // settle_journal hands back the process that holds the journal, here the stopped child.
  EXPECT_EQ(pid, child);
  EXPECT_TRUE(host_entry_exists(world_ / "FOREST.TWV~new"));
  std::string failed;
  EXPECT_NE(pc::replace_files_journaled(outputs, journal, failed), "");
  // The second attempt fails on the journal and not on one of its outputs, and failed says so.
  EXPECT_EQ(failed, journal);
  ::kill(child, SIGKILL);
  // A killed process keeps its pid until its parent has waited for it, so this must come before
  // settling or the journal could still seem to be in use.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The journal had not yet reached the point of renaming, so its new files are dropped and the
  // old contents stay.
  EXPECT_EQ(pc::settle_journal(journal, pid), pc::journal_settled::rolled_back);
  EXPECT_EQ(read_host_file(world_ / "FOREST.TWV"), "forest");
  EXPECT_EQ(read_host_file(world_ / "readme"), "read me");
  EXPECT_EQ(host_names(world_), before);
}
