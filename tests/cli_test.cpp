// The command line read into what the user asked for, the headless
// machine the commands run on, the check for a display, and paths the
// shell gives found inside the world folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/cli.h"
#include "app/outputs.h"
#include "gui/font.h"
#include "gui/guifunc.h"
#include "model/files/binio.h"
#include "model/files/config.h"
#include "model/files/report.h"
#include "model/files/serial.h"
#include "model/map/mwvparts.h"
#include "model/map/worldcheck.h"
#include "platform/display.h"
#include "platform/dosfs.h"
#include "platform/headless.h"
#include "platform/hostfiles.h"
#include "platform/pc.h"
#include "platform/png_reader.h"
#include "platform/version.h"
#include "support/files.h"
#include "support/harness.h"
#include "support/tileblocks.h"

namespace {

namespace fs = std::filesystem;
using kind = command_line::kind;

// The space added at the end flushes the last word, and a run of spaces makes no empty words. An
// argument that itself holds a space cannot be written this way; tests that need one must build
// the vector themselves.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::string word;
  for (char c : line + " ") {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      out.push_back(word);
      word.clear();
    }
  }
  return out;
}

// A lone word that names no command is the world to edit. With --all, and for check, the first
// operand names the world but is still counted: "render --all w out" has world w and two operands.
// An operand of check that ends in .tmx or .tmj, in any case, is a map and leaves the world alone.
// After "--" a word with a leading dash is an operand too.
TEST(command_line_test, reads_what_the_user_asked_for) {
  const struct {
    const char* line;
    kind what;
    const char* world;
    const char* command;
    std::size_t operands;
  } cases[] = {
      {"", kind::editor, ".", "", 0},
      {"--fullscreen", kind::editor, ".", "", 0},
      {"worlds/north", kind::editor, "worlds/north", "", 0},
      {"-C w --fullscreen", kind::editor, "w", "", 0},
      {"render m.mwv out.png", kind::command, ".", "render", 2},
      {"-C w render --scale 3 m.mwv out.png", kind::command, "w", "render", 2},
      {"render m.mwv out.png --scale=2", kind::command, ".", "render", 2},
      {"sheet --palette p.hwv --columns 16 t.twv o.png", kind::command, ".", "sheet", 2},
      {"import-sheet --columns 4 --palette p.hwv s.png t.twv", kind::command, ".", "import-sheet", 2},
      {"export m.mwv out", kind::command, ".", "export", 2},
      {"render --all w out", kind::command, "w", "render", 2},
      {"tiled-extension", kind::command, ".", "tiled-extension", 0},
      {"tiled-extension --install --force", kind::command, ".", "tiled-extension", 0},
      {"tiled-extension --cache-for m.mwv", kind::command, ".", "tiled-extension", 1},
      {"export --json --all w out", kind::command, "w", "export", 2},
      {"check", kind::command, ".", "check", 0},
      {"check elsewhere", kind::command, "elsewhere", "check", 1},
      {"-C w import --tilesets m.tmx t.mwv", kind::command, "w", "import", 2},
      {"-C w check m.TMX", kind::command, "w", "check", 1},
      {"check --tilesets m.tmj", kind::command, ".", "check", 1},
      {"info -- -odd.twv", kind::command, ".", "info", 1},
      {"-C w --help", kind::help, "w", "", 0},
      {"render -h", kind::help, ".", "render", 0},
      {"-V", kind::version, ".", "", 0},
      {"--version", kind::version, ".", "", 0},
  };
  for (const auto& c : cases) {
    const command_line line = parse_command_line(words(c.line));
    // The parser's own error is printed on failure, because a line wrongly refused says there what
    // it objected to.
    EXPECT_EQ(line.what, c.what) << c.line << ": " << line.error;
    EXPECT_EQ(line.world, c.world) << c.line;
    EXPECT_EQ(line.command, c.command) << c.line;
    EXPECT_EQ(line.operands.size(), c.operands) << c.line;
  }
  // 8 is the highest scale taken; 0 and 9 are among the refused lines below.
  const command_line scaled = parse_command_line(words("render --scale 8 a b"));
  EXPECT_EQ(scaled.scale, 8);
  const command_line sheet = parse_command_line(words("sheet --columns 16 --palette p a b"));
  EXPECT_EQ(sheet.columns, 16);
  EXPECT_EQ(sheet.palette, "p");
  // columns_given tells a number the user chose from one that was filled in, which the value alone
  // could not show.
  EXPECT_TRUE(sheet.columns_given);
  EXPECT_FALSE(parse_command_line(words("import-sheet a b")).columns_given)
      << "the columns read from the picture";
  EXPECT_TRUE(parse_command_line(words("--fullscreen")).fullscreen);
  // The last format option wins: "--json --format tmx" ends as tmx.
  const struct {
    const char* line;
    bool json;
  } formats[] = {{"export m out", false},
                 {"export --json m out", true},
                 {"export --format json m out", true},
                 {"export --format=json m out", true},
                 {"export --json --format tmx m out", false}};
  for (const auto& f : formats) {
    const command_line line = parse_command_line(words(f.line));
    EXPECT_EQ(line.what, kind::command) << f.line << ": " << line.error;
    EXPECT_EQ(line.json, f.json) << f.line;
  }
  EXPECT_TRUE(parse_command_line(words("render --all w out")).all);
  EXPECT_FALSE(parse_command_line(words("render m out")).all);
  EXPECT_TRUE(parse_command_line(words("import --tilesets a b")).tilesets);
  EXPECT_FALSE(parse_command_line(words("import a b")).tilesets);
}

// The lines break one rule or another: too few or too many operands, a number just outside its
// range (scale 0 and 9, columns 0 and 256), an option without its value, an option of another
// command, or a world named twice, as in "-C w check w".
TEST(command_line_test, refuses_what_it_cannot_do) {
  for (const char* line : {"render",
                           "render a",
                           "render a b c",
                           "sheet a",
                           "export a",
                           "info",
                           "info a b",
                           "check a b",
                           "import a",
                           "import a b c",
                           "check --tilesets",
                           "check --tilesets w",
                           "render --all w",
                           "tiled-extension --force",
                           "tiled-extension --cache-for",
                           "tiled-extension m.mwv",
                           "tiled-extension --install --cache-for m.mwv",
                           "-C w render --all w out",
                           "sheet --all a b",
                           "check --all",
                           "render --tilesets a b",
                           "render --scale 0 a b",
                           "render --scale 9 a b",
                           "render --scale x a b",
                           "render a b --scale",
                           "sheet --columns 0 a b",
                           "sheet --columns 256 a b",
                           "sheet --palette= a b",
                           "import-sheet a",
                           "import-sheet --columns 256 a b",
                           "import-sheet --scale 2 a b",
                           "render --columns 3 a b",
                           "export --scale 2 a b",
                           "export --format xml a b",
                           "export a b --format",
                           "sheet --json a b",
                           "--colour",
                           "-C",
                           "-C a -C b",
                           "-C a b",
                           "-C w check w",
                           "one two",
                           "--fullscreen render a b",
                           "-x"}) {
    const command_line parsed = parse_command_line(words(line));
    EXPECT_EQ(parsed.what, kind::wrong) << line;
    // An error text is required as well as the kind, because answer_without_world prints it as the
    // first line of what the user sees.
    EXPECT_FALSE(parsed.error.empty()) << line;
  }
}

// The merge as git's driver line gives it, and the setup of a world's
// repository.
TEST(command_line_test, reads_a_merge_and_a_git_setup) {
  // The operands keep the order base, ours, theirs. Here -o repeats the second of them, so the
  // merged bytes land in the file that held our side, while --path gives the name the file has in
  // the repository.
  const command_line driver = parse_command_line(
      words("merge .merge_file_a .merge_file_b .merge_file_c -o .merge_file_b --path M/I.MWV"));
  EXPECT_EQ(driver.what, kind::command) << driver.error;
  EXPECT_EQ(driver.operands, (std::vector<std::string>{".merge_file_a", ".merge_file_b", ".merge_file_c"}));
  EXPECT_EQ(driver.output, ".merge_file_b");
  EXPECT_EQ(driver.path, "M/I.MWV");
  const command_line plain = parse_command_line(words("merge b o t --path=CONFIG.MED"));
  EXPECT_EQ(plain.output, "") << "the result goes over OURS";
  EXPECT_EQ(plain.path, "CONFIG.MED");
  // The folder may come as an operand or through -C; both at once are refused below.
  EXPECT_EQ(parse_command_line(words("git-setup worlds/north")).world, "worlds/north");
  EXPECT_EQ(parse_command_line(words("-C w git-setup")).world, "w");
  // Besides wrong counts and missing values, the list holds -o given to render and --path given to
  // info: these two options are not accepted everywhere.
  for (const char* line :
       {"merge b o", "merge b o t x", "merge b o t -o", "merge b o t --path",
        "merge b o t -o=", "git-setup a b", "-C w git-setup v", "render -o x m o.png", "info --path p f"}) {
    const command_line parsed = parse_command_line(words(line));
    EXPECT_EQ(parsed.what, kind::wrong) << line;
    EXPECT_FALSE(parsed.error.empty()) << line;
  }
}

TEST(command_line_test, help_names_every_command_and_option) {
  // Searches for bare words, so it notices an option missing from the help but not a wrong
  // description of it. The exact usage lines are checked in the next test.
  const std::string help = usage_text();
  for (const char* word :
       {"render", "--scale", "sheet", "import-sheet", "--palette", "--columns", "export", "--json",
        "--format", "check", "info", "--help", "-h", "--version", "-V", "-C WORLD", "--fullscreen",
        "~/.local/state/mapweave/recovery/", "MAPWEAVE_RECOVERY_SECONDS"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
  EXPECT_NE(version_text().find(PROGRAM_VERSION), std::string::npos);
}

TEST(command_line_test, help_has_a_usage_line_for_each_command) {
  // The search text has a line break on both sides, so a usage line must match from its first to
  // its last character. A new option in one of these commands needs its line here changed too.
  const std::string help = usage_text();
  for (const char* usage :
       {"render [--scale N] MAP OUT.png", "sheet [--palette PAL] [--columns N] TILESET OUT.png",
        "import-sheet [--columns N] [--palette PAL] SHEET TILESET",
        "export [--json | --format tmx|json] MAP OUTDIR",
        "import [--tilesets] [--merge BASE | --force] MAP.tmx|MAP.tmj TARGET.MWV",
        "check [WORLD | [--tilesets [--merge BASE]] MAP.tmx|MAP.tmj]", "info FILE"})
    EXPECT_NE(help.find(std::string("\n  mapweave [-C WORLD] ") + usage + "\n"), std::string::npos) << usage;
}

// A wrong command line says what is wrong, then that command's usage line;
// a line without a command is the editor's.
TEST(command_line_test, a_wrong_command_line_shows_its_commands_usage) {
  // The arguments are given as vectors, just as main would receive them. For render both of its
  // forms are expected, the one for a single map and the one for --all.
  const struct {
    std::vector<std::string> args;
    const char* usage;
  } cases[] = {{{"render", "MAP"},
                "Usage: mapweave [-C WORLD] render [--scale N] MAP OUT.png\n"
                "  mapweave render --all [--scale N] WORLD OUTDIR\n"},
               {{"sheet", "--columns", "0", "T", "x.png"},
                "Usage: mapweave [-C WORLD] sheet [--palette PAL] [--columns N] TILESET OUT.png\n"},
               {{"info", "a", "b"}, "Usage: mapweave [-C WORLD] info FILE\n"},
               {{"--colour"}, "Usage: mapweave [-C WORLD] [--fullscreen] [WORLD]\n"},
               {{"a", "b"}, "Usage: mapweave [-C WORLD] [--fullscreen] [WORLD]\n"}};
  for (const auto& c : cases) {
    const command_line line = parse_command_line(c.args);
    // Capturing has to begin before the call, since the answer goes straight to standard error.
    testing::internal::CaptureStderr();
    EXPECT_EQ(answer_without_world(line), EXIT_USAGE);
    const std::string said = testing::internal::GetCapturedStderr();
    // The first line is built from line.error, so the wording of an error can change without
    // touching this test; what is fixed is the frame around it.
    const std::string expected = "mapweave: " + line.error + "\n" + c.usage + "Try 'mapweave --help'.\n";
    EXPECT_EQ(said, expected) << c.args[0];
  }
}

// Each variable alone, set to something, lets the editor try a window;
// unset or empty, none of them does.
TEST(no_display_test, any_of_the_display_variables_is_enough) {
  const char* variables[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  // The environment belongs to the whole process, so the values found are kept and put back at the
  // end. A variable that was not set is not in the list and stays unset.
  std::vector<std::pair<std::string, std::string>> kept;
  for (const char* v : variables)
    if (const char* value = std::getenv(v)) kept.emplace_back(v, value);
  // All three are removed before the loop; otherwise a variable of the surrounding session would
  // answer for the one being tried.
  for (const char* v : variables) ::unsetenv(v);
  EXPECT_NE(pc::missing_display(), "") << "nothing set";
  // The loop sets one variable, looks, and removes it again before the next turn. SDL_VIDEODRIVER
  // is given the name of a driver, the other two the name of a display.
  for (const char* v : variables) {
    ::setenv(v, "", 1);
    EXPECT_NE(pc::missing_display(), "") << v << " empty";
    ::setenv(v, v == std::string("SDL_VIDEODRIVER") ? "x11" : ":1", 1);
    EXPECT_EQ(pc::missing_display(), "") << v << " alone";
    ::unsetenv(v);
  }
  // This is reached even after a failed check, because EXPECT, unlike ASSERT, does not leave the
  // function.
  for (const auto& [name, value] : kept) ::setenv(name.c_str(), value.c_str(), 1);
}

// Installs a headless machine whose messages go to a temporary file, and reads that file back to
// see what a user would have read. The order of the members matters: errors is declared before
// machine, which is built with it.
class headless_machine_test : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = pc::installed_machine;
    pc::use_machine(&machine);
  }
  void TearDown() override {
    // The former machine goes back in before the file is closed, so that nothing can be written
    // through the headless one to a closed stream.
    pc::use_machine(previous);
    std::fclose(errors);
  }
  std::string written() {
    // The same stream is written and read, and C demands a flush or a repositioning between the
    // two.
    std::fflush(errors);
    std::rewind(errors);
    std::string text;
    // c is an int so that EOF stays distinct from a byte of value 255.
    for (int c; (c = std::fgetc(errors)) != EOF;) text += static_cast<char>(c);
    return text;
  }
  // A file from tmpfile has no name to clean up and disappears when it is closed.
  std::FILE* errors = std::tmpfile();
  pc::headless_machine machine{errors};
  pc::machine* previous = nullptr;
};

TEST_F(headless_machine_test, message_boxes_are_lines_about_their_file_and_never_wait) {
  pc::set_video_mode(pc::MODE_13H);  // a box would be drawn and waited on
  errmsg("Error reading file");
  // From here on the subject stands where the program's name stood: "mapweave: " becomes
  // "maps/town.mwv: ". The title of putmessage is kept in the line, which is how a warning differs
  // from an error.
  pc::message_subject("maps/town.mwv");
  errmsg("Invalid Mapweave File");
  putmessage("Warning", "entry 2 is used by no map");
  pc::message_subject("");
  EXPECT_EQ(written(),
            "mapweave: Error reading file\n"
            "maps/town.mwv: Invalid Mapweave File\n"
            "maps/town.mwv: Warning: entry 2 is used by no map\n");
  // The machine also keeps the lines in a list, without their line breaks; the command tests below
  // read that list instead of the file.
  ASSERT_EQ(machine.messages().size(), 3u);
  EXPECT_EQ(machine.messages()[1], "maps/town.mwv: Invalid Mapweave File");
}

TEST_F(headless_machine_test, a_key_asked_for_is_there_at_once_in_either_mode) {
  for (int mode : {pc::MODE_TEXT, pc::MODE_13H}) {
    pc::set_video_mode(mode);
    // No key is reported as waiting, yet asking for one returns Enter at once. Code that stops for
    // a key therefore goes on by itself when a command runs it.
    EXPECT_FALSE(pc::kbhit());
    EXPECT_EQ(pc::getch(), '\r') << mode;
  }
  EXPECT_FALSE(pc::mouse_driver_reset()) << "no pointer to wait for either";
}

// Builds a small tree with a world, a folder outside it and a link in each direction: LEAVE leads
// out of the world and elsewhere leads into its MAPS folder.
class world_paths_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name make the folder unique, so tests run side by side do
    // not remove each other's files.
    root = fs::temp_directory_path() /
           ("mapweave-paths-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left a folder of the same name; its links would make the
    // creation of the new ones fail.
    fs::remove_all(root);
    fs::create_directories(root / "world/MAPS");
    fs::create_directories(root / "outside");
    std::ofstream(root / "world/MAPS/TOWN.MWV") << "x";
    fs::create_directory_symlink(root / "outside", root / "world/LEAVE");
    fs::create_directory_symlink(root / "world/MAPS", root / "elsewhere");
  }
  // remove_all deletes the links themselves and does not follow them.
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(world_paths_test, shell_paths_become_dos_paths_inside_the_world_only) {
  const std::string world = (root / "world").string();
  const std::string r = root.string();
  // A path counts by the place it really leads to: through elsewhere it is inside, through LEAVE
  // outside. "worldly" begins with the letters of "world" but is another folder, so comparing the
  // texts of the two paths would not do.
  const struct {
    std::string path;
    const char* dos;
  } cases[] = {
      {r + "/world/MAPS/TOWN.MWV", "MAPS/TOWN.MWV"},
      {r + "/world/maps/town.mwv", "maps/town.mwv"},  // the DOS view finds it in any case
      {r + "/world/MAPS/../MAPS/./TOWN.MWV", "MAPS/TOWN.MWV"},
      {r + "/elsewhere/TOWN.MWV", "MAPS/TOWN.MWV"},  // a link into the world
      {r + "/world/NEW.MWV", "NEW.MWV"},
      {r + "/world", ""},
      {r + "/world/../outside/x", ""},
      {r + "/world/LEAVE/x", ""},  // a link out of the world
      {r + "/worldly/x", ""},
      {"/etc/hostname", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::world_dos_path(world, c.path), c.dos) << c.path;
  // A world folder that does not exist contains nothing, not even a path written beneath it.
  EXPECT_EQ(pc::world_dos_path(r + "/missing", r + "/missing/x"), "");
}

// ".." is taken out by the text of the path, also after a folder that is
// not there, so it never leads out of the world.
TEST_F(world_paths_test, dot_dot_after_a_name_that_is_not_there_stays_inside_the_world) {
  const std::string world = (root / "world").string();
  const std::string r = root.string();
  // NEW is cancelled by the first "..", and the second cancels "world", which leaves outside/x. In
  // the last case NEW/OLD loses both its folders and NEW.MWV remains directly in the world.
  EXPECT_EQ(pc::world_dos_path(world, r + "/world/NEW/../../outside/x"), "");
  EXPECT_EQ(pc::world_dos_path(world, r + "/world/NEW/../MAPS/TOWN.MWV"), "MAPS/TOWN.MWV");
  EXPECT_EQ(pc::world_dos_path(world, r + "/world/NEW/OLD/../../NEW.MWV"), "NEW.MWV");
}

// The new bytes go to a file of their own, renamed over the old one: a
// second name of the old file still holds the old bytes.
TEST_F(world_paths_test, replacing_a_file_renames_a_new_file_over_it) {
  const fs::path target = root / "outside/picture.png";
  const fs::path other_name = root / "outside/kept.png";
  std::ofstream(target) << "old";
  // The second name must exist before the replacement: it keeps the old file alive so that its
  // bytes can be looked at afterwards.
  fs::create_hard_link(target, other_name);
  EXPECT_EQ(pc::replace_file(target.string(), "new bytes"), "");
  const auto text_of = [](const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(text_of(target), "new bytes");
  EXPECT_EQ(text_of(other_name), "old");
  // A count of one shows that the target is a file of its own; writing into the old one would have
  // left two names on it.
  EXPECT_EQ(fs::hard_link_count(target), 1u);
}

TEST_F(world_paths_test, replacing_a_file_leaves_nothing_beside) {
  const fs::path target = root / "outside/picture.png";
  std::ofstream(target) << "old";
  EXPECT_EQ(pc::replace_file(target.string(), "new bytes"), "");
  std::ifstream in(target);
  // The extra parentheses around the first iterator keep the line from being read as the
  // declaration of a function.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "new bytes");
  // A missing folder is not created; the call fails with a reason instead.
  EXPECT_NE(pc::replace_file((root / "no-folder/x.png").string(), "x"), "");
  // Anything but 1 means that the new file which was to be renamed is still lying beside the
  // picture.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(root / "outside")) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

// A link at the output replaces the file it names and stays a link; a
// read-only file, a link leading nowhere and a folder are left as they are.
TEST_F(world_paths_test, replacing_follows_links_and_refuses_what_a_save_refuses) {
  const fs::path out = root / "outside";
  std::ofstream(out / "named.png") << "old";
  // The link names its target relative to its own folder, so resolving it against the current
  // folder would miss the file.
  fs::create_symlink("named.png", out / "link.png");
  std::ofstream(out / "locked.png") << "old";
  // A rename needs write permission for the folder and not for the file it replaces, so it would
  // succeed here. The refusal has to come from looking at the file's own permissions.
  fs::permissions(out / "locked.png", fs::perms::owner_read | fs::perms::group_read);
  fs::create_symlink("nowhere.png", out / "dangling.png");
  fs::create_directory(out / "folder.png");
  const auto text_of = [](const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(pc::replace_file((out / "link.png").string(), "new"), "");
  EXPECT_TRUE(fs::is_symlink(out / "link.png"));
  EXPECT_EQ(text_of(out / "named.png"), "new");
  const struct {
    const char* name;
    const char* why;
  } refused[] = {{"locked.png", "the file is read-only"},
                 {"dangling.png", "it is a link that leads nowhere"},
                 {"folder.png", "a folder of that name is in the way"}};
  for (const auto& r : refused) EXPECT_EQ(pc::replace_file((out / r.name).string(), "new"), r.why) << r.name;
  EXPECT_EQ(text_of(out / "locked.png"), "old");
  // Writing through the dangling link would have created this file.
  EXPECT_FALSE(fs::exists(out / "nowhere.png"));
  // The refusal must not loosen the permissions either.
  EXPECT_EQ(fs::status(out / "locked.png").permissions() & fs::perms::owner_write, fs::perms::none);
}

// The output of a command is never one of its reads nor a file of the
// world the editor needs, however it is spelled; an import may replace
// its target, and only that.
TEST_F(world_paths_test, an_output_is_never_an_input_nor_a_file_the_world_needs) {
  const fs::path world = root / "world";
  fs::create_directories(world / "TILES");
  for (const char* file :
       {"MAPS/ISLET.MWV", "MAPS/ZONE.MWV", "TILES/T.TWV", "P.HWV", "TWV.TBL", "CONFIG.MED", "basefont.fff"})
    std::ofstream(world / file) << "x";
  // These names outside the world lead to files inside it, two as hard links and one as a symbolic
  // link. A comparison of path texts cannot find them; the files themselves have to be compared.
  fs::create_hard_link(world / "TILES/T.TWV", root / "outside/hard.png");
  fs::create_symlink(world / "P.HWV", root / "outside/soft.png");
  fs::create_hard_link(world / "TWV.TBL", root / "outside/table.png");
  dos::mount(world.string());
  // The mount holds for the whole process. Undoing it in a destructor works on every way out of
  // the test.
  const struct remount {
    ~remount() { dos::mount(fs::current_path().string()); }
  } afterwards;
  const std::string w = world.string();
  // The reads are named in DOS form, with backslashes, while the refusals below show the path on
  // the host.
  const std::vector<read_file> reads = {world_read(w, "MAPS\\ISLET.MWV"), world_read(w, "MAPS\\ZONE.MWV"),
                                        world_read(w, "TILES\\T.TWV"), world_read(w, "P.HWV")};
  const std::string map = w + "/MAPS/ISLET.MWV";
  // The message names the file as it is spelled on the disk, however the output was written:
  // "maps/islet.mwv" is answered with MAPS/ISLET.MWV.
  const std::string reads_map = "it is " + w + "/MAPS/ISLET.MWV, which the command reads";
  const std::string table = "it is " + w + "/TWV.TBL, a table of the world";
  // The target of an import frees only itself. With the map as target, its other spelling is
  // accepted, but the tile set is still refused. A table stays refused even when it is the target,
  // and so does MWV.TBL, although it is not there yet.
  const struct {
    std::string output;
    std::string replaced;  // the import's target
    std::string why;
  } cases[] = {
      {map, "", reads_map},
      {w + "/maps/islet.mwv", "", reads_map},
      {w + "/MAPS/islet.MWV", "", reads_map},
      {w + "/maps/zone.mwv", "", "it is " + w + "/MAPS/ZONE.MWV, which the command reads"},  // z too
      {w + "/TILES/../MAPS/./ISLET.MWV", "", reads_map},
      {fs::relative(map).string(), "", reads_map},
      {(root / "elsewhere/ISLET.MWV").string(), "", reads_map},
      {(root / "outside/hard.png").string(), "", "it is " + w + "/TILES/T.TWV, which the command reads"},
      {(root / "outside/soft.png").string(), "", "it is " + w + "/P.HWV, which the command reads"},
      {w + "/TWV.TBL", "", table},
      {w + "/twv.tbl", "", table},
      {(root / "outside/table.png").string(), "", table},
      {w + "/MWV.TBL", "", "it is " + w + "/MWV.TBL, a table of the world"},  // not there yet
      {w + "/config.med", "", "it is " + w + "/CONFIG.MED, the editor's configuration"},
      {w + "/BASEFONT.FFF", "", "it is " + w + "/basefont.fff, the editor's font"},
      {w + "/MAPS/ISLET.PNG", "", ""},
      {(root / "outside/islet.png").string(), "", ""},
      {map, map, ""},
      {w + "/maps/islet.mwv", map, ""},
      {w + "/TILES/T.TWV", map, "it is " + w + "/TILES/T.TWV, which the command reads"},
      {w + "/TWV.TBL", w + "/TWV.TBL", table},
  };
  for (const auto& c : cases)
    EXPECT_EQ(output_refusal(w, reads, c.replaced, c.output), c.why)
        << c.output << " replacing " << c.replaced;
}

// A command run on a world folder of its own, on the headless machine.
class world_command_test : public testing_support::machine_test {
 protected:
  struct outcome {
    int status;
    std::string out;                // standard output
    std::vector<std::string> told;  // the message lines, without the world folder in front
  };
  // installed: the program's installed data folder, none when empty.
  outcome run(const testing_support::world_folder& world, std::vector<std::string> words,
              const std::string& installed = "") {
    // The folder serves twice: as the world handed to the command and as the prefix taken off its
    // messages.
    const std::string folder = world.path().string();
    // The option goes in front, so callers begin their words with the command. A test must not
    // name the world a second time, which the parser would refuse.
    words.insert(words.begin(), {"-C", folder});
    std::FILE* errors = std::tmpfile();
    // A new machine for each run, so the list of messages holds those of this command alone.
    pc::headless_machine headless(errors);
    headless.set_installed_data_folder(installed);
    pc::use_machine(&headless);
    testing::internal::CaptureStdout();
    // The elements of a braced list are evaluated from left to right, so the command has finished
    // before its output is fetched. Separate function arguments would give no such order.
    outcome result{run_command(parse_command_line(words)), testing::internal::GetCapturedStdout(), {}};
    // The fixture's machine has to be back before the headless one goes out of scope and its file
    // is closed.
    pc::use_machine(&machine);
    std::fclose(errors);
    // Only a prefix is removed: "<folder>/M.MWV: text" becomes "M.MWV: text", while a folder named
    // later in the line stays as it is.
    for (std::string line : headless.messages())
      result.told.push_back(
          line.compare(0, folder.size() + 1, folder + "/") == 0 ? line.substr(folder.size() + 1) : line);
    return result;
  }
  // A table of the mounted world folder.
  static void table(const char* file, const std::vector<const char*>& entries) {
    // The file name is relative, so a world_folder must exist by the time this is called.
    testing_support::write_table(file, entries);
  }
  static void write_font() {
    font f;
    testing_support::make_system_font(f);
    // A fatal assertion leaves only this helper; the test that called it goes on and fails on what
    // follows.
    ASSERT_EQ(f.save(FONT_FILE), NO_ERROR);
  }
  // n cells in a row, every one naming tile set index `index` of a map
  // whose one tile set is serial `serial`.
  static testing_support::bytes map_of(int n, int index = 0, int serial = 0) {
    // The one tile set has index 0, so any other index makes cells that name no tile set of the
    // map.
    testing_support::fileheader h;
    h.width = n;
    h.height = 1;
    return testing_support::mapfile(h, {static_cast<unsigned char>(serial)}, testing_support::bytes(n, 0),
                                    testing_support::bytes(n, static_cast<unsigned char>(index)));
  }
};

TEST_F(world_command_test, info_says_each_count_in_the_number_it_takes) {
  using namespace testing_support;
  world_folder world;
  // The counts 0, 1 and 2 are tried where the wording changes: "0 blocks", "1 block", "2 blocks".
  // The size of a map goes by its cells, so 1 x 1 is "1 cell" and 0 x 1 is "0 cells".
  const struct {
    std::string file;
    bytes content;  // none: a table of that many entries
    int entries;
    const char* line;
  } cases[] = {
      {"T1.TWV", twvfile("TFF", 1, 1, 1), 0, ": tile set, 1 block of 24 x 20 pixels"},
      {"T1.TWV", twvfile("TFF", 1, 1, 1), 0, "\nimpassable: 1 block\n"},
      {"T1.TWV", twvfile("TFF", 1, 1, 1), 0, "\nlocal jump: 0 blocks\n"},
      {"T2.TWV", twvfile("TFF", 1, 2, 2), 0, ": tile set, 2 blocks of 24 x 20 pixels"},
      {"T2.TWV", twvfile("TFF", 1, 2, 2), 0, "\nimpassable: 2 blocks\n"},
      {"P0.HWV", palettefile("PFF", 1, 64, 0, {}), 0, ": palette, 0 colours\n"},
      {"P1.HWV", palettefile("PFF", 1, 64, 1, colorbytes(1, 0)), 0, ": palette, 1 colour, register 64\n"},
      {"P2.HWV", palettefile("PFF", 1, 64, 2, colorbytes(2, 0)), 0,
       ": palette, 2 colours, registers 64 to 65\n"},
      {"M0.MWV", map_of(0), 0, ": map, 0 x 1 cells\n"},
      {"M1.MWV", map_of(1), 0, ": map, 1 x 1 cell\n"},
      {"M1.MWV", map_of(1), 0, "\ntile set 0: serial 0, 1 cell\n"},
      {"M2.MWV", map_of(2), 0, "\ntile set 0: serial 0, 2 cells\n"},
      {"X0.MWV", map_of(1, 1), 0, "\n1 cell naming no tile set of the map\n"},  // just past the one slot
      {"X1.MWV", map_of(1, 5), 0, "\n1 cell naming no tile set of the map\n"},
      {"X2.MWV", map_of(2, 5), 0, "\n2 cells naming no tile set of the map\n"},
      {"E0.TBL", {}, 0, ": serial table, 0 entries\n"},
      {"E1.TBL", {}, 1, ": serial table, 1 entry\n"},
      {"E2.TBL", {}, 2, ": serial table, 2 entries\n"},
      {"B12.BMP", bmpfile(1, 2), 0, ": picture, 1 x 2 pixels, 256 colours\n"},
  };
  for (const auto& c : cases) {
    if (c.content.empty())
      table(c.file.c_str(), std::vector<const char*>(c.entries, "A.TWV"));
    else
      write_bytes(world / c.file, c.content);
    const outcome said = run(world, {"info", (world / c.file).string()});
    // Maps whose cells name a missing tile set also end with status 0: info describes a file and
    // leaves judging it to check.
    EXPECT_EQ(said.status, 0) << c.file;
    EXPECT_NE(said.out.find(c.line), std::string::npos) << c.file << " said:\n" << said.out;
  }
}

// Every output of an export is on the disk before any of them takes its
// name: a crash midway leaves the old files or whole new ones, never a
// name on bytes the kernel had not yet written.
TEST_F(world_command_test, an_export_syncs_every_output_before_the_first_rename) {
  using namespace testing_support;
  world_folder world;
  write_bytes(world / "T.TWV", twvfile("TFF", 1, 1, 1));
  write_bytes(world / "P.HWV", palettefile("PFF", 1, 64, 1, colorbytes(1, 0)));
  table("TWV.TBL", {"T.TWV"});
  table("HWV.TBL", {"P.HWV"});
  write_bytes(world / "M.MWV", map_of(4));
  std::vector<std::string> steps;
  // The log points to a local vector, so it is switched off right after the run, before an
  // assertion can leave the test.
  pc::log_disk_steps(&steps);
  const outcome said = run(world, {"export", (world / "M.MWV").string(), (world / "out").string()});
  pc::log_disk_steps(nullptr);
  ASSERT_EQ(said.status, 0) << (said.told.empty() ? "" : said.told[0]);
  std::vector<std::string> synced, renamed;
  for (const std::string& step : steps) {
    // A step is a word and a path. Splitting at the first space keeps a path with spaces in one
    // piece.
    const std::size_t space = step.find(' ');
    const std::string what = step.substr(0, space);
    const std::string file = step.substr(space + 1);
    // As soon as one rename has been recorded, any later step that is not a rename fails the test.
    EXPECT_TRUE(what == "rename" || renamed.empty()) << step << " after a rename";
    (what == "sync" ? synced : renamed).push_back(file);
  }
  std::vector<std::string> outputs;
  // The order of a directory listing is unspecified, so the three lists are sorted before they are
  // compared. Equality then means that each output was synced once and renamed once.
  for (const fs::directory_entry& e : fs::directory_iterator(world / "out"))
    outputs.push_back(e.path().string());
  std::sort(outputs.begin(), outputs.end());
  std::sort(synced.begin(), synced.end());
  std::sort(renamed.begin(), renamed.end());
  EXPECT_EQ(outputs.size(), 3u) << "the map, its slot's tile set and picture";
  EXPECT_EQ(synced, outputs);
  EXPECT_EQ(renamed, outputs);
}

// The map CONFIG.MED names is a map of the world: told when it is not
// there, not in MWV.TBL or has no extension, and read when it is there
// and the table does not name it. While a map of the world is missing,
// nothing is said to be used by no map: it may be the map that uses it.
TEST_F(world_command_test, check_looks_at_the_map_the_configuration_names) {
  using namespace testing_support;
  // The worlds have two tile sets, and T1 is often used by no map. That is told only where no map
  // is missing: with OTHER.MWV configured but absent, the unused T1 goes unmentioned, while with
  // ISLAND.MWV present and configured it gets its warning. Warnings leave the status at 0; a
  // single problem changes it.
  const struct {
    const char* what;
    bytes configuration;
    std::vector<const char*> maps;                   // MWV.TBL; none: no MWV.TBL
    std::vector<std::pair<const char*, int>> files;  // maps there, with their tile set serial
    std::vector<std::string> told;
    const char* summary;
    int status;
  } cases[] = {
      {"no extension, nothing there",
       configbytes("TOWN"),
       {"TOWN.MWV"},
       {},
       {"MWV.TBL: Warning: entry 0 names TOWN.MWV, which does not exist",
        "CONFIG.MED: Warning: names TOWN, which has no extension: set TOWN.MWV with W in the editor"},
       "checked 3 tables, 0 maps, 2 tile sets, 1 palette: no problems, 2 warnings",
       0},
      {"no extension, the editor made the file",
       configbytes("TOWN"),
       {"TOWN.MWV"},
       {{"TOWN", 0}},
       {"MWV.TBL: Warning: entry 0 names TOWN.MWV, which does not exist",
        "CONFIG.MED: Warning: names TOWN, which has no extension: rename the file to TOWN.MWV and set that "
        "name "
        "with W in the editor"},
       "checked 3 tables, 1 map, 2 tile sets, 1 palette: no problems, 2 warnings",
       0},
      {"in the table, not there",
       configbytes("MAPS\\TOWN.MWV"),
       {"maps\\town.mwv"},
       {},
       {"MWV.TBL: Warning: entry 0 names maps\\town.mwv, which does not exist",
        "CONFIG.MED: Warning: names MAPS\\TOWN.MWV, which does not exist: the editor offers to make it at "
        "start, or "
        "set another map with W in the editor"},
       "checked 3 tables, 0 maps, 2 tile sets, 1 palette: no problems, 2 warnings",
       0},
      {"there, not in the table",
       configbytes("OTHER.MWV"),
       {"ISLAND.MWV"},
       {{"ISLAND.MWV", 0}, {"OTHER.MWV", 1}},
       {"CONFIG.MED: Warning: names OTHER.MWV, which is not in MWV.TBL: add it there, or set a map of the "
        "table "
        "with W in the editor"},
       "checked 3 tables, 2 maps, 2 tile sets, 1 palette: no problems, 1 warning",
       0},
      {"in the table in another form, there",
       configbytes("C:\\MAPS\\ISLAND.MWV"),
       {"maps\\island.mwv", "OTHER.MWV"},
       {{"MAPS/ISLAND.MWV", 0}, {"OTHER.MWV", 1}},
       {},
       "checked 3 tables, 2 maps, 2 tile sets, 1 palette: no problems, 0 warnings",
       0},
      {"there, but its sets unused otherwise",
       configbytes("ISLAND.MWV"),
       {"ISLAND.MWV"},
       {{"ISLAND.MWV", 0}},
       {"TWV.TBL: Warning: entry 1 (TILES\\T1.TWV) is used by no map"},
       "checked 3 tables, 1 map, 2 tile sets, 1 palette: no problems, 1 warning",
       0},
      {"not there, not in the table",
       configbytes("OTHER.MWV"),
       {"ISLAND.MWV"},
       {{"ISLAND.MWV", 0}},
       {"CONFIG.MED: Warning: names OTHER.MWV, which does not exist: the editor offers to make it at start, "
        "or "
        "set another map with W in the editor",
        "CONFIG.MED: Warning: names OTHER.MWV, which is not in MWV.TBL: add it there, or set a map of the "
        "table with W in the editor"},
       "checked 3 tables, 1 map, 2 tile sets, 1 palette: no problems, 2 warnings",
       0},
      {"there, with no MWV.TBL to list it",
       configbytes("OTHER.MWV"),
       {},
       {{"OTHER.MWV", 1}},
       {"MWV.TBL: no such file"},
       "checked 2 tables, 1 map, 2 tile sets, 1 palette: 1 problem, 0 warnings",
       EXIT_FILE_PROBLEM},
      {"map files no table names, the configured one told as the configuration's",
       configbytes("OTHER.MWV"),
       {"maps\\island.mwv"},
       {{"MAPS/ISLAND.MWV", 0}, {"OTHER.MWV", 1}, {"MAPS/DEEP/NEW.MWV", 1}, {"MAPS/NOTAMAP.TWV", 1}},
       {"CONFIG.MED: Warning: names OTHER.MWV, which is not in MWV.TBL: add it there, or set a map of the "
        "table with W in the editor",
        "MAPS/DEEP/NEW.MWV: Warning: is a map that no table names: add it to MWV.TBL, or remove it"},
       "checked 3 tables, 2 maps, 2 tile sets, 1 palette: no problems, 2 warnings",
       0},
      {"too short",
       bytes(10, 'A'),
       {"ISLAND.MWV"},
       {{"ISLAND.MWV", 0}},
       {"CONFIG.MED: is shorter than the 80 bytes of a configuration",
        "TWV.TBL: Warning: entry 1 (TILES\\T1.TWV) is used by no map"},
       "checked 3 tables, 1 map, 2 tile sets, 1 palette: 1 problem, 1 warning",
       EXIT_FILE_PROBLEM},
  };
  for (const auto& c : cases) {
    // A new folder for each case, since a map left from the one before would be found and told as
    // named by no table.
    world_folder world;
    fs::create_directories(world / "TILES");
    fs::create_directories(world / "MAPS");
    write_bytes(world / "TILES/T0.TWV", twvfile("TFF", 1, 1, 1));
    write_bytes(world / "TILES/T1.TWV", twvfile("TFF", 1, 1, 1));
    write_bytes(world / "P.HWV", palettefile("PFF", 1, 64, 1, colorbytes(1, 0)));
    table("TWV.TBL", {"TILES\\T0.TWV", "TILES\\T1.TWV"});
    table("HWV.TBL", {"P.HWV"});
    // No names means no file at all, which is a problem, and the summary then counts two tables
    // instead of three.
    if (!c.maps.empty()) table("MWV.TBL", c.maps);
    for (const auto& [file, serial] : c.files) {
      // Some of the maps lie in folders such as MAPS/DEEP that nothing has made yet.
      fs::create_directories((world / file).parent_path());
      write_bytes(world / file, map_of(16, 0, serial));
    }
    write_bytes(world / CONFIG_FILE, c.configuration);
    write_font();
    const outcome said = run(world, {"check"});
    EXPECT_EQ(said.told, c.told) << c.what;
    // The summary is the whole of standard output; the findings themselves go out as messages.
    EXPECT_EQ(said.out, std::string(c.summary) + "\n") << c.what;
    EXPECT_EQ(said.status, c.status) << c.what;
  }
}

// What would make render, export, sheet or the editor refuse the world
// is a problem: a map without cells, a font the editor cannot start with,
// a configured map it cannot open, no palette serial 0 for sheet.
TEST_F(world_command_test, check_tells_what_a_command_or_the_editor_would_refuse) {
  using namespace testing_support;
  // With one side 0 there are no cells, so both layers are empty and the file is complete as it
  // stands. Only the missing cells can be the reason for a refusal.
  const auto map_sized = [](int width, int height) {
    fileheader h;
    h.width = width;
    h.height = height;
    return mapfile(h, {0}, {}, {});
  };
  const std::string cannot_start = ": the editor cannot start";
  const struct {
    const char* what;
    // Breaks one thing in a world that is otherwise sound, so the lines told can have no other
    // cause. The first case breaks nothing and shows that the starting point is sound.
    std::function<void(const world_folder&)> spoil;
    bool installed_font;
    std::vector<std::string> told;
  } cases[] = {
      {"sound", [](const world_folder&) {}, false, {}},
      {"no cells across",
       [&](const world_folder& w) { write_bytes(w / "M.MWV", map_sized(0, 5)); },
       false,
       {"M.MWV: the map has no cells"}},
      {"no cells down",
       [&](const world_folder& w) { write_bytes(w / "M.MWV", map_sized(5, 0)); },
       false,
       {"M.MWV: the map has no cells"}},
      {"no font",
       [](const world_folder& w) { fs::remove(w / FONT_FILE); },
       false,
       {"basefont.fff: no such file, and none is installed with the program" + cannot_start}},
      {"no font, one installed", [](const world_folder& w) { fs::remove(w / FONT_FILE); }, true, {}},
      {"a damaged font",
       [](const world_folder& w) {
         write_bytes(w / FONT_FILE, {'F', 'F', 'F'});
       },
       false,
       {"basefont.fff: is no font the editor can read" + cannot_start}},
      {"the configured map cannot be read",
       [](const world_folder& w) { write_bytes(w / "M.MWV", {'M'}); },
       false,
       {"M.MWV: Error reading file", "CONFIG.MED: names M.MWV, which cannot be read" + cannot_start +
                                         "; mend the map, or remove CONFIG.MED to choose a map at start"}},
      {"a tile set serial just past the table",
       [](const world_folder& w) {
         fileheader h;
         // Both serials are listed in the map, but TWV.TBL has one entry, so serial 1 is the first
         // that does not exist.
         h.count = 2;
         write_bytes(w / "M.MWV", mapfile(h, {0, 1}, bytes(256, 0), bytes(256, 0)));
       },
       false,
       {"M.MWV: tile set serial 1 is not in TWV.TBL, which has 1 entry"}},
      {"a cell naming the slot just past the map's",
       [](const world_folder& w) {
         fileheader h;
         h.width = 2;
         h.height = 1;
         // The second cell names index 1, the first beyond the single slot, and is told as (1, 0):
         // column first, then row.
         write_bytes(w / "M.MWV", mapfile(h, {0}, {0, 0}, {0, 1}));
       },
       false,
       {"M.MWV: cell (1, 0) names tile set index 1; the map has 1 tile set"}},
      {"no palette serial 0",
       [](const world_folder& w) {
         table("HWV.TBL", {"GONE.HWV", "P.HWV"});
         fileheader h;
         // The map uses palette serial 1, which is there. What remains is the need of sheet for
         // serial 0.
         h.palette = 1;
         write_bytes(w / "M.MWV", mapfile(h, {0}, bytes(256, 0), bytes(256, 0)));
       },
       false,
       {"HWV.TBL: entry 0 names GONE.HWV, which does not exist: sheet takes its colours from it"}},
  };
  for (const auto& c : cases) {
    world_folder world;
    write_bytes(world / "T.TWV", twvfile("TFF", 1, 1, 1));
    write_bytes(world / "P.HWV", palettefile("PFF", 1, 64, 1, colorbytes(1, 0)));
    table("TWV.TBL", {"T.TWV"});
    table("HWV.TBL", {"P.HWV"});
    table("MWV.TBL", {"M.MWV"});
    write_bytes(world / "M.MWV", map_of(4));
    write_bytes(world / CONFIG_FILE, configbytes("M.MWV"));
    write_font();
    const fs::path installed = world / "installed";
    if (c.installed_font) {
      fs::create_directory(installed);
      // The copy has to be made before spoil runs, because the case with an installed font removes
      // the world's own.
      fs::copy_file(world / FONT_FILE, installed / FONT_FILE);
    }
    c.spoil(world);
    const outcome said = run(world, {"check"}, c.installed_font ? installed.string() : "");
    EXPECT_EQ(said.told, c.told) << c.what;
    // In this test each line told is a problem, so their number must agree with the count in the
    // summary and no warning may appear.
    const std::string problems =
        c.told.empty() ? "no problems" : counted(static_cast<int>(c.told.size()), "problem", "problems");
    EXPECT_NE(said.out.find(": " + problems + ", 0 warnings"), std::string::npos)
        << c.what << ": " << said.out;
    EXPECT_EQ(said.status, c.told.empty() ? 0 : EXIT_FILE_PROBLEM) << c.what;
  }
}

// Palette serial 0 naming no file leaves sheet the VGA colours: a world
// whose maps name other palettes is sound, and check says so with a
// warning. One naming a file that is not there stays a problem (above).
TEST_F(world_command_test, a_palette_serial_0_naming_no_file_is_a_warning_and_sheet_draws_in_vga_colours) {
  using namespace testing_support;
  world_folder world;
  write_bytes(world / "T.TWV", twvfile("TFF", 1, 1, 1));
  write_bytes(world / "P.HWV", palettefile("PFF", 1, 64, 1, colorbytes(1, 0)));
  table("TWV.TBL", {"T.TWV"});
  table("HWV.TBL", {"", "P.HWV"});
  table("MWV.TBL", {"M.MWV"});
  fileheader h;
  // The map takes its colours from P.HWV, so nothing but sheet depends on entry 0.
  h.palette = 1;
  write_bytes(world / "M.MWV", mapfile(h, {0}, bytes(256, 0), bytes(256, 0)));
  write_font();
  const outcome checked = run(world, {"check"});
  // The list is compared whole, so it also shows that a world without CONFIG.MED gets no remark
  // about that.
  EXPECT_EQ(checked.told, (std::vector<std::string>{"HWV.TBL: Warning: entry 0 names no file: sheet draws in "
                                                    "the VGA colours unless given --palette"}));
  EXPECT_EQ(checked.out, "checked 3 tables, 1 map, 1 tile set, 1 palette: no problems, 1 warning\n");
  EXPECT_EQ(checked.status, 0);
  const outcome drawn = run(world, {"sheet", (world / "T.TWV").string(), (world / "s.png").string()});
  EXPECT_EQ(drawn.told, std::vector<std::string>{});
  EXPECT_EQ(drawn.status, 0);
}

// sheet records in the picture the palette it drew with (its path in the
// world, nothing for the VGA colours), and import-sheet told no palette
// reads the sheet back through that one, whatever palette serial 0 is by
// then.
TEST_F(world_command_test, import_sheet_reads_a_sheet_in_the_palette_sheet_drew_it_with) {
  using namespace testing_support;
  // If import-sheet matched colours through another palette than the one drawn with, blocks would
  // change. Getting the tile set back byte for byte is therefore the proof that the recorded
  // palette was used.
  const struct {
    const char* what;
    bool palette_option;  // sheet --palette SECOND.HWV; else serial 0 or none
    bool table_at_sheet;  // HWV.TBL (FIRST.HWV) there when the sheet is drawn
    const char* recorded;
    bool recorded_gone;  // the recorded palette removed before the import: refused
  } cases[] = {
      {"--palette", true, true, "SECOND.HWV", false},
      {"palette serial 0", false, true, "FIRST.HWV", false},
      {"the VGA colours, a table made later", false, false, "", false},
      {"the recorded palette removed", true, true, "SECOND.HWV", true},
  };
  for (const auto& c : cases) {
    world_folder world;
    write_bytes(world / "T.TWV", twvfile("TFF", 1, 4, 4));
    // Both palettes fill all 256 registers but with different colours, so mistaking one for the
    // other alters the blocks.
    write_bytes(world / "FIRST.HWV", palettefile("PFF", 1, 0, 256, colorbytes(256, 0)));
    write_bytes(world / "SECOND.HWV", palettefile("PFF", 1, 0, 256, colorbytes(256, 7)));
    if (c.table_at_sheet) table("HWV.TBL", {"FIRST.HWV"});
    const bytes set = read_bytes(world / "T.TWV");
    const std::string sheet = (world / "s.png").string();
    std::vector<std::string> words = {"sheet", (world / "T.TWV").string(), sheet};
    // The option goes directly after the command word, ahead of the two files.
    if (c.palette_option) words.insert(words.begin() + 1, {"--palette", (world / "SECOND.HWV").string()});
    ASSERT_EQ(run(world, words).status, 0) << c.what;
    pc::png_picture drawn;
    const file_handle file(pc::open_to_read(sheet));
    ASSERT_EQ(pc::read_png(file.get(), 16384, 16000000, drawn), "") << c.what;
    // The picture carries exactly one text, whose value is the palette's path within the world,
    // without the folder in front.
    EXPECT_EQ(drawn.texts,
              (std::vector<std::pair<std::string, std::string>>{{"Mapweave palette", c.recorded}}))
        << c.what;
    // From here on serial 0 is FIRST.HWV in every case. For the sheet drawn in VGA colours this
    // table is new, and import-sheet must not turn to it.
    table("HWV.TBL", {"FIRST.HWV"});
    if (c.recorded_gone) fs::remove(world / c.recorded);
    const outcome imported = run(world, {"import-sheet", sheet, (world / "T.TWV").string()});
    std::vector<std::string> told;
    // The folder appears here in the middle of the message, where run does not remove it, so the
    // full path is expected.
    if (c.recorded_gone)
      told.push_back("s.png: was drawn in the colours of " + (world / "SECOND.HWV").string() +
                     ", which does not exist: name the palette to match with --palette");
    EXPECT_EQ(imported.told, told) << c.what;
    EXPECT_EQ(imported.status, c.recorded_gone ? EXIT_FILE_PROBLEM : 0) << c.what;
    // This holds on both ways: an import that ran found the same blocks, and a refused one must
    // not have touched its target.
    EXPECT_EQ(read_bytes(world / "T.TWV"), set) << c.what;
    if (!c.recorded_gone) {
      EXPECT_NE(imported.out.find(", 0 of them changed"), std::string::npos)
          << c.what << ": " << imported.out;
    }
  }
}

// A new file that a stopped write left beside its target is told, in any
// folder of the world; the world is sound all the same.
TEST_F(world_command_test, check_warns_about_new_files_that_stopped_writes_left) {
  using namespace testing_support;
  world_folder world;
  write_bytes(world / "T.TWV", twvfile("TFF", 1, 1, 1));
  write_bytes(world / "P.HWV", palettefile("PFF", 1, 64, 1, colorbytes(1, 0)));
  table("TWV.TBL", {"T.TWV"});
  table("HWV.TBL", {"P.HWV"});
  table("MWV.TBL", {"M.MWV"});
  write_bytes(world / "M.MWV", map_of(4));
  write_font();
  fs::create_directory(world / "MAPS");
  // The content of a leftover does not count: this one has two bytes, the one in MAPS none, and
  // both are told by their names.
  write_bytes(world / "M.MWV~new", {'M', 'F'});
  write_bytes(world / "MAPS/ISLAND.MWV~new", {});
  const outcome said = run(world, {"check"}, "");
  const std::string left =
      ": Warning: left by a write that was stopped before it ended; the file it was to replace is as it "
      "was: remove it";
  EXPECT_EQ(said.told, (std::vector<std::string>{"M.MWV~new" + left, "MAPS/ISLAND.MWV~new" + left}));
  EXPECT_NE(said.out.find(": no problems, 2 warnings"), std::string::npos) << said.out;
  // A leftover is only a warning because the file it was meant for is still whole.
  EXPECT_EQ(said.status, 0);
}

// The model shows nothing: what the check finds goes to the report it is
// handed, in the order found, and no line reaches the machine.
TEST_F(world_command_test, the_check_reports_to_its_caller_and_shows_nothing) {
  using namespace testing_support;
  // Collects findings in the wording the command prints, so the expected lines read like those of
  // the tests above, while nothing is shown.
  struct lines : report {
    void error(const std::string& file, const std::string& what) override {
      got.push_back(file + ": " + what);
    }
    void warning(const std::string& file, const std::string& what) override {
      got.push_back(file + ": Warning: " + what);
    }
    std::vector<std::string> got;
  };
  world_folder world;
  write_bytes(world / "T.TWV", twvfile("TFF", 1, 1, 1));
  write_bytes(world / "P.HWV", palettefile("PFF", 1, 64, 1, colorbytes(1, 0)));
  table("TWV.TBL", {"T.TWV", "GONE.TWV"});
  table("HWV.TBL", {"P.HWV"});
  table("MWV.TBL", {"M.MWV"});
  // One byte is too short for a map, so reading it fails. That makes the one problem, next to the
  // warning about the missing tile set.
  write_bytes(world / "M.MWV", {'M'});
  write_font();
  std::FILE* errors = std::tmpfile();
  // check_world is called directly here, without run_command. The headless machine is installed
  // only to catch a message that should not be sent.
  pc::headless_machine headless(errors);
  pc::use_machine(&headless);
  lines told;
  const world_check result = check_world(told, "");
  pc::use_machine(&machine);
  std::fclose(errors);
  // The order is part of the check: the table comes before the map. That T.TWV is used by no map
  // is not told, because the one map that might use it could not be read.
  EXPECT_EQ(told.got,
            (std::vector<std::string>{"TWV.TBL: Warning: entry 1 names GONE.TWV, which does not exist",
                                      "M.MWV: Error reading file"}));
  EXPECT_EQ(result.problems, 1);
  EXPECT_EQ(result.warnings, 1);
  EXPECT_TRUE(headless.messages().empty());
}

}  // namespace
