#include "platform/dosfs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

void write_host_file(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string read_host_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool host_entry_exists(const fs::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

std::string read_dos_file(const char* path) {
  std::FILE* file = dos::fopen(path, "r");
  if (file == nullptr) return "<no file>";
  std::string content;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) content += static_cast<char>(c);
  std::fclose(file);
  return content;
}

// A world folder with mixed-case names, names that do not fit 8.3, a
// subdirectory, links and a file outside the world next to it.
class DosFs : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "mapweave-dosfs-XXXXXX").string();
    ASSERT_FALSE(error);
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    world_ = base_ / "world";
    ASSERT_TRUE(fs::create_directories(world_ / "Maps" / "Deep", error));
    write_host_file(base_ / "SECRET.TXT", "outside");
    write_host_file(world_ / "FOREST.TWV", "forest");
    write_host_file(world_ / "readme", "read me");
    write_host_file(world_ / "Tiles.Til", "tiles");
    write_host_file(world_ / "DUP.PAL", "upper");
    write_host_file(world_ / "dup.pal", "lower case");
    write_host_file(world_ / "RO.DAT", "locked");
    ASSERT_EQ(::chmod((world_ / "RO.DAT").c_str(), 0444), 0);
    write_host_file(world_ / "a long name.txt", "");
    write_host_file(world_ / "longername.txt", "");
    write_host_file(world_ / "x.y.z", "");
    write_host_file(world_ / "ext.toolong", "");
    write_host_file(world_ / "Maps" / "level1.map", "level one");
    ASSERT_EQ(::symlink("FOREST.TWV", (world_ / "LINK.TWV").c_str()), 0);
    ASSERT_EQ(::symlink("missing", (world_ / "BROKEN.TWV").c_str()), 0);
    ASSERT_EQ(::mkfifo((world_ / "PIPE").c_str(), 0600), 0);
    dos::mount(world_.string());
  }

  void TearDown() override {
    std::error_code error;
    fs::remove_all(base_, error);
  }

  // The host path relative to the world folder, or "" when there is none.
  std::string relative(const std::string& host) const {
    if (host.empty()) return "";
    return fs::path(host).lexically_relative(world_).generic_string();
  }

  fs::path base_;
  fs::path world_;
};

using listing = std::vector<std::pair<std::string, int>>;

listing find_all(const char* path, int attrib) {
  listing found;
  dos::ffblk block;
  for (int done = dos::findfirst(path, &block, attrib); done == 0; done = dos::findnext(&block)) {
    found.emplace_back(block.ff_name, block.ff_attrib);
  }
  return found;
}

TEST(DosMask, MatchesAsDos) {
  struct mask_case {
    const char* mask;
    const char* name;
    bool matches;
  };
  const mask_case cases[] = {
      {"*.*", "FOREST.TWV", true},  {"*.*", "README", true},       {"*", "README", true},
      {"*", "FOREST.TWV", false},   {"*.TWV", "forest.twv", true}, {"*.TWV", "FOREST.TWX", false},
      {"F*.T*", "FOREST.TWV", true}, {"FOR*ZZZ.*", "FOREST.X", true}, {"A?.B", "A.B", true},
      {"A?.B", "AB.B", true},       {"A?.B", "ABC.B", false},      {"????????.???", "A", true},
      {"FOREST.TWV", "forest.TWV", true}, {"FOREST", "FOREST.TWV", false},
      {"FOREST.", "FOREST", true},  {"*.", "README", true},       {"*.*", ".", true},
      {"*.*", "..", true},          {"*", "..", true},            {"*.TWV", ".", false},
      {".", ".", true},             {"..", "..", true},           {".", "..", false},
      {"?", "..", false},           {"??", "..", true},
      {"", "README", false},
  };
  for (const mask_case& c : cases) {
    EXPECT_EQ(dos::mask_matches(c.mask, c.name), c.matches) << c.mask << " vs " << c.name;
  }
  EXPECT_FALSE(dos::mask_matches(nullptr, "A"));
  EXPECT_FALSE(dos::mask_matches("*.*", nullptr));
}

TEST_F(DosFs, ResolvesExistingPaths) {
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

TEST_F(DosFs, ResolvesRelativeToCurrentDirectory) {
  ASSERT_EQ(dos::chdir("maps"), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"LEVEL1.MAP", "Maps/level1.map"}, {"C:level1.map", "Maps/level1.map"},
      {"\\FOREST.TWV", "FOREST.TWV"},    {"C:\\FOREST.TWV", "FOREST.TWV"},
      {"FOREST.TWV", ""},                {"..\\FOREST.TWV", "FOREST.TWV"},
      {"C:", "Maps"},                    {"..\\..\\SECRET.TXT", ""},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(relative(dos::existing_host_path(path)), expected) << path;
  }
  EXPECT_EQ(relative(dos::creatable_host_path("NEW.MAP")), "Maps/NEW.MAP");
}

TEST_F(DosFs, ResolvesCreatablePaths) {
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

TEST_F(DosFs, FindsFilesAtTheRoot) {
  const listing files = {
      {"DUP.PAL", dos::FA_ARCH},   {"FOREST.TWV", dos::FA_ARCH},
      {"LINK.TWV", dos::FA_ARCH},  {"README", dos::FA_ARCH},
      {"RO.DAT", dos::FA_ARCH | dos::FA_RDONLY}, {"TILES.TIL", dos::FA_ARCH},
  };
  EXPECT_EQ(find_all("*.*", 0), files);
  EXPECT_EQ(find_all("C:\\*.*", 0), files);

  listing with_directories = files;
  with_directories.insert(with_directories.begin() + 3, {"MAPS", dos::FA_DIREC});
  EXPECT_EQ(find_all("*.*", dos::FA_DIREC), with_directories);
  ASSERT_EQ(dos::chdir("maps"), 0);
  EXPECT_EQ(find_all("..\\*.*", dos::FA_DIREC), with_directories);
}

TEST_F(DosFs, FiltersByMask) {
  EXPECT_EQ(find_all("*.twv", 0),
            (listing{{"FOREST.TWV", dos::FA_ARCH}, {"LINK.TWV", dos::FA_ARCH}}));
  EXPECT_EQ(find_all("*", 0), (listing{{"README", dos::FA_ARCH}}));
  EXPECT_EQ(find_all("*", dos::FA_DIREC),
            (listing{{"MAPS", dos::FA_DIREC}, {"README", dos::FA_ARCH}}));
  EXPECT_EQ(find_all("t?les.*", 0), (listing{{"TILES.TIL", dos::FA_ARCH}}));
  EXPECT_EQ(find_all("PIPE", 0), listing{});
  EXPECT_EQ(find_all("BROKEN.TWV", 0), listing{});
}

TEST_F(DosFs, ReportsDotEntriesOnlyInSubdirectories) {
  write_host_file(world_ / "Maps" / "NOTES", "");
  const listing everything = {{".", dos::FA_DIREC},
                              {"..", dos::FA_DIREC},
                              {"DEEP", dos::FA_DIREC},
                              {"LEVEL1.MAP", dos::FA_ARCH},
                              {"NOTES", dos::FA_ARCH}};
  EXPECT_EQ(find_all("MAPS\\*.*", dos::FA_DIREC), everything);
  EXPECT_EQ(find_all("maps/*.*", 0),
            (listing{{"LEVEL1.MAP", dos::FA_ARCH}, {"NOTES", dos::FA_ARCH}}));
  EXPECT_EQ(find_all("MAPS\\*.MAP", dos::FA_DIREC), (listing{{"LEVEL1.MAP", dos::FA_ARCH}}));
  ASSERT_EQ(dos::chdir("maps"), 0);
  EXPECT_EQ(find_all("*.*", dos::FA_DIREC), everything);
  EXPECT_EQ(find_all("\\*.*", dos::FA_DIREC).front().first, "DUP.PAL");
}

TEST_F(DosFs, FillsSizeAndDosTimestamp) {
  std::tm local{};
  local.tm_year = 2001 - 1900;
  local.tm_mon = 1;
  local.tm_mday = 3;
  local.tm_hour = 4;
  local.tm_min = 5;
  local.tm_sec = 6;
  local.tm_isdst = -1;
  std::time_t stamp = std::mktime(&local);
  const utimbuf times{stamp, stamp};
  ASSERT_EQ(::utime((world_ / "FOREST.TWV").c_str(), &times), 0);

  dos::ffblk block;
  ASSERT_EQ(dos::findfirst("forest.twv", &block, 0), 0);
  EXPECT_STREQ(block.ff_name, "FOREST.TWV");
  EXPECT_EQ(block.ff_fsize, 6);
  EXPECT_EQ(block.ff_fdate, (21 << 9) | (2 << 5) | 3);
  EXPECT_EQ(block.ff_ftime, (4 << 11) | (5 << 5) | 3);
  EXPECT_EQ(dos::findnext(&block), -1);
  EXPECT_EQ(dos::findnext(&block), -1);

  ASSERT_EQ(dos::findfirst("LINK.TWV", &block, 0), 0);
  EXPECT_EQ(block.ff_fsize, 6);
  EXPECT_EQ(block.ff_fdate, (21 << 9) | (2 << 5) | 3);
  ASSERT_EQ(dos::findfirst("MAPS", &block, dos::FA_DIREC), 0);
  EXPECT_EQ(block.ff_fsize, 0);
  // Of DUP.PAL and dup.pal the one that opening "DUP.PAL" finds is reported.
  ASSERT_EQ(dos::findfirst("dup.pal", &block, 0), 0);
  EXPECT_EQ(block.ff_fsize, 5);
  EXPECT_EQ(dos::findnext(&block), -1);
}

TEST_F(DosFs, SearchFailsWithoutADirectory) {
  dos::ffblk block;
  EXPECT_EQ(dos::findfirst("nowhere\\*.*", &block, dos::FA_DIREC), -1);
  EXPECT_EQ(dos::findfirst("FOREST.TWV\\*.*", &block, dos::FA_DIREC), -1);
  EXPECT_EQ(dos::findfirst("D:\\*.*", &block, dos::FA_DIREC), -1);
  EXPECT_EQ(dos::findfirst("MAPS\\", &block, dos::FA_DIREC), -1);
  EXPECT_EQ(dos::findfirst("*.XYZ", &block, dos::FA_DIREC), -1);
  EXPECT_EQ(dos::findnext(&block), -1);
  EXPECT_EQ(dos::findfirst(nullptr, &block, 0), -1);
  EXPECT_EQ(dos::findfirst("*.*", nullptr, 0), -1);
  EXPECT_EQ(dos::findnext(nullptr), -1);
}

TEST_F(DosFs, ListsEveryEntryOfALargeDirectory) {
  constexpr int COUNT = 3000;
  ASSERT_EQ(::mkdir((world_ / "big").c_str(), 0700), 0);
  for (int i = 0; i < COUNT; ++i) write_host_file(world_ / "big" / (std::to_string(i) + ".t"), "");
  const listing found = find_all("BIG\\*.T", 0);
  ASSERT_EQ(found.size(), static_cast<std::size_t>(COUNT));
  for (std::size_t i = 1; i < found.size(); ++i) EXPECT_LT(found[i - 1].first, found[i].first);
}

TEST_F(DosFs, DrivesAndCurrentDirectory) {
  std::error_code error;
  const fs::path host_directory = fs::current_path(error);
  char directory[80];
  EXPECT_EQ(dos::getdisk(), dos::DRIVE_C);
  EXPECT_EQ(dos::setdisk(0), 26);
  EXPECT_EQ(dos::getdisk(), dos::DRIVE_C);
  ASSERT_EQ(dos::getcurdir(0, directory), 0);
  EXPECT_STREQ(directory, "");

  ASSERT_EQ(dos::chdir("maps/deep"), 0);
  ASSERT_EQ(dos::getcurdir(3, directory), 0);
  EXPECT_STREQ(directory, "MAPS\\DEEP");
  EXPECT_EQ(dos::getcurdir(1, directory), -1);
  EXPECT_EQ(dos::getcurdir(4, directory), -1);
  EXPECT_EQ(dos::getcurdir(0, nullptr), -1);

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

TEST_F(DosFs, CurrentDirectoryIsCutToFit) {
  fs::path deep = world_;
  std::string dos_path;
  for (int i = 0; i < 8; ++i) {
    deep /= "abcdefgh";
    dos_path += "ABCDEFGH\\";
  }
  std::error_code error;
  ASSERT_TRUE(fs::create_directories(deep, error));
  ASSERT_EQ(dos::chdir(dos_path.c_str()), 0);
  char directory[80];
  std::fill(std::begin(directory), std::end(directory), 'Z');
  ASSERT_EQ(dos::getcurdir(0, directory), 0);
  EXPECT_EQ(std::string(directory), dos_path.substr(0, dos::MAX_DIRECTORY - 1));
  EXPECT_EQ(directory[dos::MAX_DIRECTORY], 'Z');
}

TEST_F(DosFs, OpensCreatesRenamesAndRemoves) {
  EXPECT_EQ(read_dos_file("c:/Forest.Twv"), "forest");
  EXPECT_EQ(dos::fopen("missing.twv", "r"), nullptr);
  EXPECT_EQ(dos::fopen("missing.twv", "r+b"), nullptr);
  EXPECT_EQ(dos::fopen("maps", "rb"), nullptr);
  EXPECT_EQ(dos::fopen("nowhere\\new.twv", "wb"), nullptr);
  EXPECT_EQ(dos::fopen("forest.twv", "q"), nullptr);
  EXPECT_EQ(dos::fopen(nullptr, "r"), nullptr);
  EXPECT_EQ(dos::fopen("forest.twv", nullptr), nullptr);

  std::FILE* file = dos::fopen("NEW.TWV", "w");
  ASSERT_NE(file, nullptr);
  std::fputs("line\r\nnext", file);
  std::fclose(file);
  EXPECT_EQ(read_host_file(world_ / "NEW.TWV"), "line\r\nnext");
  file = dos::fopen("new.twv", "a");
  ASSERT_NE(file, nullptr);
  std::fputs("!", file);
  std::fclose(file);
  EXPECT_EQ(read_dos_file("NEW.TWV"), "line\r\nnext!");

  ASSERT_EQ(dos::rename("new.twv", "forest.twv"), 0);
  EXPECT_EQ(read_host_file(world_ / "FOREST.TWV"), "line\r\nnext!");
  EXPECT_FALSE(host_entry_exists(world_ / "NEW.TWV"));
  EXPECT_FALSE(host_entry_exists(world_ / "forest.twv"));
  EXPECT_EQ(dos::rename("new.twv", "forest.twv"), -1);
  EXPECT_EQ(dos::rename("forest.twv", "nowhere\\forest.twv"), -1);

  EXPECT_EQ(dos::remove("Forest.twv"), 0);
  EXPECT_FALSE(host_entry_exists(world_ / "FOREST.TWV"));
  EXPECT_EQ(dos::remove("forest.twv"), -1);
  EXPECT_EQ(dos::remove("maps\\deep"), -1);
  EXPECT_TRUE(host_entry_exists(world_ / "Maps" / "Deep"));
  EXPECT_EQ(dos::remove(nullptr), -1);
}

}  // namespace
