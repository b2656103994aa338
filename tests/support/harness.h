// What the tests share: a scripted machine installed for each test, a
// world folder of the test's own, and fonts to draw and find text with.
#ifndef TESTS_SUPPORT_HARNESS_H
#define TESTS_SUPPORT_HARNESS_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editors/files/session.h"
#include "gui/font.h"
#include "gui/guifunc.h"
#include "gui/toolkit.h"
#include "model/files/notices.h"
#include "model/map/mwv.h"
#include "platform/scripted.h"
#include "platform/storage.h"

namespace testing_support {

// Reads a font's glyphs for the scripted machine's text search.
class font_glyphs : public pc::scripted_machine::glyph_source {
 public:
  // The font of the toolkit in use whenever the machine looks (a run the
  // test starts has a session and so a font of its own).
  font_glyphs() = default;
  explicit font_glyphs(const font& f) : font_(&f) {}
  int height() const override { return shown().getheight(); }
  int spacing() const override { return shown().gethspacing(); }
  int width(unsigned char code) const override { return shown().getwidth(static_cast<char>(code)); }
  bool ink(unsigned char code, int row, int column) const override;

 private:
  const font& shown() const { return font_ ? *font_ : textfont(); }
  const font* font_ = nullptr;
};

// A small font of its own for tests that measure and draw: height 3,
// spacing 1; each code's glyph is as wide as (code % 4) + 1 with ink on
// the diagonal and the whole bottom row.
void make_test_font(font& f);

// A font in which every printable code is `width` wide and the space
// `spacewidth` wide, hspacing 1; ink on a pattern that differs between
// neighbouring codes; the space has no ink.
void make_block_font(font& f, int height, int width, int spacewidth);
// The ink pixels of a string's glyphs in a font.
int ink_of(const font& f, const std::string& s);

// The editor's own font, built from its glyph art.
void make_system_font(font& f);

// What the error box prints in text mode for a message (it then waits
// for a key).
std::string errorbox(const std::string& message);

// A serial table file whose one entry, serial 0, names entry.
void write_table(const char* file, const char* entry);
// A serial table file of these entries, serial 0 first.
void write_table(const char* file, const std::vector<const char*>& entries);

// What the whole program starts on in the world folder (drive C:): the system
// font (also in the toolkit in use), one map WORLD.MWV with one tile set
// GROUND.TWV and the palette COLOURS.HWV, each the one entry of its
// table, and CONFIG.MED naming the map.
void write_one_map_world(const std::filesystem::path& world, tileweave& tiles, mapweave& map);

// Bytes of a file, and a file made of bytes.
std::vector<unsigned char> read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

// While it lives, no file of this process can grow past `bytes`: a write
// beyond fails as on a full disk. For testing what a failed save leaves.
class file_size_limit {
 public:
  explicit file_size_limit(long bytes);
  ~file_size_limit();
  file_size_limit(const file_size_limit&) = delete;
  file_size_limit& operator=(const file_size_limit&) = delete;

 private:
  long previous_soft_limit_;
  void (*previous_handler_)(int);
};

// While it lives, the next `count` requests for document storage (after
// `granted` more are met) fail as on a machine without the memory; arm()
// refuses the next one from a script step.
class storage_refusal {
 public:
  explicit storage_refusal(int count, int granted = 0) { pc::refuse_storage(count, granted); }
  ~storage_refusal() { pc::refuse_storage(0); }
  storage_refusal(const storage_refusal&) = delete;
  storage_refusal& operator=(const storage_refusal&) = delete;
  static void arm() { pc::refuse_storage(1); }
};

// An empty folder mounted as drive C: for the length of a test.
class world_folder {
 public:
  world_folder();
  ~world_folder();
  world_folder(const world_folder&) = delete;
  world_folder& operator=(const world_folder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A test on the scripted machine: installed before the test, named after
// it so that failure pictures say which test they belong to. Each test has
// a session of its own (its toolkit: an empty font, the pointer at the
// corner) and the documents' notices go to the error box while it runs;
// after it drive C: is the current directory again, no storage is
// refused, no steps to the disk are logged, no key the console read ahead
// is left and no machine is installed.
class machine_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Counts the pixels of the screen that have colour c.
  int count_colour(int c) const;

  pc::scripted_machine machine;
  // The documents and their listeners, tables, configuration, history,
  // screen palette, toolkit and status line of this test alone.
  program_session session;
  notices_heard_by notices{errmsg};
};

}  // namespace testing_support

#endif
