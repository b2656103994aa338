/*
 * Sets up what a test runs on and puts it back afterwards: fonts drawn by formula, files of a
 * small world, limits on the process, and the scripted machine. The guards and the fixture change
 * state shared by the whole process (drive C:, the installed machine, the file size limit), so
 * each change has its undoing in a destructor or in TearDown. The order matters: a world folder
 * mounts itself when built, SetUp then installs the machine, and TearDown mounts the start
 * directory before the folder is deleted. File helpers that take a bare name write to drive C:,
 * while read_bytes and write_bytes take host paths.
 */
#include "support/harness.h"

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <new>
#include <random>

#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "model/files/config.h"
#include "model/files/notices.h"
#include "model/files/serial.h"
#include "model/palette/hwv.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/hostfiles.h"
#include "screen/mouse.h"
#include "support/files.h"
#include "tools/basefont_art.h"
#include "tools/fontart.h"

namespace testing_support {

namespace {

// The directory the tests were started in: drive C: when a program starts.
const std::string start_directory = std::filesystem::current_path().string();

}  // namespace

// Bitmaps hold one byte a pixel, row after row: in a glyph 4 wide, row 2, column 1 is byte 9. A
// code without a glyph or a bitmap counts as having no ink.
bool font_glyphs::ink(unsigned char code, int row, int column) const {
  const fontblock* g = shown().glyph(static_cast<char>(code));
  return g && g->bitmap && g->bitmap[row * g->charwidth + column] != 0;
}

void make_test_font(font& f) {
  constexpr int count = 96;
  constexpr int height = 3;
  signed char widths[count];
  std::vector<std::vector<unsigned char>> pixels(count);
  const unsigned char* bitmaps[count];
  for (int k = 0; k < count; ++k) {
    // 'A' is code 65, and 65 % 4 + 1 makes it 2 wide.
    const int width = (k + font::FIRST_CODE) % 4 + 1;
    widths[k] = static_cast<signed char>(width);
    pixels[k].assign(width * height, 0);
    // A glyph 4 wide comes out as 1000, 0100, 1111; one 1 wide has ink in its top and bottom rows
    // only.
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column)
        pixels[k][row * width + column] = (row == height - 1 || row == column) ? 1 : 0;
    bitmaps[k] = pixels[k].data();
  }
  // ASSERT_EQ returns from this function alone: the caller goes on, with the failure recorded.
  ASSERT_EQ(f.setglyphs(height, 1, count, widths, bitmaps), NO_ERROR);
}

void make_system_font(font& f) {
  fontart art;
  ASSERT_EQ(parsefontart(basefont_art, font::FIRST_CODE, font::IMPORTED_RECORDS, art), "");
  ASSERT_EQ(buildfont(art, 1, f), NO_ERROR);
}

// A font in which every printable code is `width` wide and the space
// `spacewidth` wide, hspacing 1: ink across the top row and on a pattern
// that differs between neighbouring codes; the space has no ink.
void make_block_font(font& f, int height, int width, int spacewidth) {
  constexpr int count = font::IMPORTED_RECORDS;
  signed char widths[count];
  std::vector<std::vector<unsigned char>> pixels(count);
  const unsigned char* bitmaps[count];
  for (int k = 0; k < count; ++k) {
    const int code = font::FIRST_CODE + k;
    const int w = code == ' ' ? spacewidth : width;
    widths[k] = static_cast<signed char>(w);
    // The extra byte keeps the vector from being empty when spacewidth is 0, as data() of an empty
    // vector may be null.
    pixels[k].assign(static_cast<std::size_t>(w * height) + 1, 0);
    // Below the top row the ink moves one column left from one code to the next: in row 1, 'A'
    // (65) has it in columns 0, 4, 8 and 'B' in 3, 7. Codes 4 apart share a pattern.
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < w; ++column)
        pixels[k][row * w + column] = code != ' ' && (row == 0 || (code + 3 * row + column) % 4 == 0) ? 1 : 0;
    bitmaps[k] = pixels[k].data();
  }
  ASSERT_EQ(f.setglyphs(height, 1, count, widths, bitmaps), NO_ERROR);
}

// Ink pixels of a string in a font.
int ink_of(const font& f, const std::string& s) {
  int ink = 0;
  for (char c : s) {
    const fontblock* g = f.glyph(c);
    if (!g || !g->bitmap) continue;
    for (int i = 0; i < g->bmpsize; ++i) ink += g->bitmap[i] != 0;
  }
  return ink;
}

std::string errorbox(const std::string& message) {
  return "\nError\n" + message + "\nPress any key to continue...\n";
}

void write_table(const char* file, const char* entry) { write_table(file, std::vector<const char*>{entry}); }

void write_table(const char* file, const std::vector<const char*>& entries) {
  serial_table table;
  // The place in the list is the serial number. An empty list leaves the loop unused and gives a
  // table of no entries.
  for (std::size_t n = 0; n < entries.size(); ++n) {
    filepath p;
    p.setpath(entries[n]);
    table.setentry(static_cast<int>(n), p);
  }
  table.setnum_of_entries(static_cast<int>(entries.size()));
  ASSERT_EQ(table.save(file).code, NO_ERROR);
}

// The world must already be mounted as drive C:, since all but CONFIG.MED is saved by bare name.
// The names in the tables must stay equal to the names saved below.
void write_one_map_world(const std::filesystem::path& world, tileweave& tiles, mapweave& map) {
  make_system_font(textfont());
  ASSERT_EQ(textfont().save("basefont.fff"), NO_ERROR);
  write_table("MWV.TBL", "WORLD.MWV");
  write_table("TWV.TBL", "GROUND.TWV");
  write_table("HWV.TBL", "COLOURS.HWV");
  ASSERT_EQ(tiles.save("GROUND.TWV").code, NO_ERROR);
  hueweave colours;
  ASSERT_EQ(colours.save("COLOURS.HWV").code, NO_ERROR);
  ASSERT_EQ(map.save("WORLD.MWV").code, NO_ERROR);
  write_bytes(world / "CONFIG.MED", configbytes("WORLD.MWV"));
}

// A file that cannot be opened gives an empty vector rather than a failure.
std::vector<unsigned char> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& path, const std::vector<unsigned char>& contents) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
}

file_size_limit::file_size_limit(long most) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // On Linux an unlimited soft limit becomes -1 here, and the cast back in the destructor makes it
  // unlimited again.
  previous_soft_limit_ = static_cast<long>(limit.rlim_cur);
  // Past the limit the kernel sends SIGXFSZ, which would end the process;
  // ignored, the write fails instead.
  previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit moves; the hard limit stays, so an unprivileged process may raise the soft
  // one again.
  limit.rlim_cur = static_cast<rlim_t>(most);
  setrlimit(RLIMIT_FSIZE, &limit);
}

file_size_limit::~file_size_limit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(previous_soft_limit_);
  setrlimit(RLIMIT_FSIZE, &limit);
  // The handler comes back last, so SIGXFSZ stays ignored for as long as the low limit holds.
  std::signal(SIGXFSZ, previous_handler_);
}

world_folder::world_folder() {
  std::random_device seed;
  path_ = std::filesystem::temp_directory_path() /
          ("mapweave-test-" + std::to_string(seed()) + std::to_string(seed()));
  std::filesystem::create_directories(path_);
  dos::mount(path_.string());
}

world_folder::~world_folder() {
  // With an error code remove_all reports a failure instead of throwing, which a destructor must
  // not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void machine_test::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterised tests have slashes in their names, which would read as folders in a file name.
  for (char& c : name)
    if (c == '/') c = '_';
  machine.set_name(name);
  pc::use_machine(&machine);
}

// The next test's fixture builds its members (a map, a world folder)
// before its SetUp: a refusal left armed would fail their allocations, and
// drive C: can only be put back here, as the world folder mounts itself
// before SetUp.
void machine_test::TearDown() {
  pc::refuse_storage(0);
  pc::log_disk_steps(nullptr);
  console::forget_read_ahead();
  dos::mount(start_directory);
  pc::use_machine(nullptr);
}

int machine_test::count_colour(int c) const {
  int count = 0;
  for (int i = 0; i < pc::SCREEN_BYTES; ++i) count += machine.screen()[i] == c;
  return count;
}

}  // namespace testing_support
