#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editors/files/docflow.h"
#include "editors/pixel/paletteimport.h"
#include "editors/pixel/paletteshow.h"
#include "model/palette/hwv.h"
#include "platform/machine.h"
#include "screen/vga.h"
#include "support/files.h"
#include "support/harness.h"

namespace {

using testing_support::colorbytes;
using testing_support::colorsof;
using testing_support::errorbox;
using testing_support::machine_test;
using testing_support::palettefile;
using testing_support::read_bytes;
using testing_support::world_folder;
using testing_support::write_bytes;

using bytes = std::vector<unsigned char>;

// Each register takes three bytes and the end is exclusive: first 10 and count 3 give bytes 30 to
// 38.
bytes registers(const pc::scripted_machine& m, int first, int count) {
  return {m.registers() + 3 * first, m.registers() + 3 * (first + count)};
}

// A 1 x 1 8-bit BMP whose colour table entry i is (blue i, green 255 - i,
// red 2i).
bytes bmpfile() {
  bytes out;
  const auto u16 = [&](unsigned v) {
    out.insert(out.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)});
  };
  // The comma operator runs left to right, so the low half is written first, as a BMP's
  // little-endian fields need.
  const auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
  out.insert(out.end(), {'B', 'M'});
  u32(0), u16(0), u16(0), u32(14 + 40 + 1024);
  // These fields add up to the 40 bytes the first one states. The 8 bits per pixel land at byte 14
  // + 14 = 28 of the file, which the failed import test patches.
  u32(40), u32(1), u32(1), u16(1), u16(8), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0);
  // The casts wrap past a byte: entry 200 has red 400 - 256 = 144.
  for (unsigned i = 0; i < 256; ++i)
    out.insert(out.end(), {static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i),
                           static_cast<unsigned char>(2 * i), 0});
  // The one pixel has index 7, and three zero bytes pad its row to the four-byte multiple a BMP
  // needs.
  out.insert(out.end(), {7, 0, 0, 0});
  return out;
}

// What a document writes as its contents to an open file.
bytes contents_of(io_file& document) {
  std::FILE* file = std::tmpfile();
  EXPECT_EQ(document.writecontents(file), NO_ERROR);
  // C requires a repositioning between writing a stream and reading it, and the reading has to
  // start at the first byte.
  std::rewind(file);
  bytes written;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
    written.push_back(static_cast<unsigned char>(c));
  std::fclose(file);
  return written;
}

class hwv_test : public machine_test {
 protected:
  world_folder world;
};

// The registers are only where a palette is shown: what they hold is no
// part of what it saves.
TEST_F(hwv_test, a_new_palette_saves_its_header_and_its_own_colours_64_to_191) {
  hueweave palette;
  EXPECT_STREQ(palette.getdefault_mask(), "*.HWV");
  EXPECT_STREQ(palette.getfile_type_string(), "Hueweave");
  const bytes bios(pc::default_vga_palette() + 3 * 64, pc::default_vga_palette() + 3 * 192);
  EXPECT_EQ(colorsof(palette), bios) << "a new palette holds the video BIOS's colours";
  setpalette(0, 256, colorbytes(256, 1).data());
  ASSERT_EQ(palette.save("NEW.HWV").code, NO_ERROR);
  EXPECT_EQ(read_bytes(world / "NEW.HWV"), palettefile("PFF", 1, 64, 128, bios));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(world.path()), {}), 1)
      << "nothing is left beside the file";
}

TEST_F(hwv_test, a_whole_palette_loads_without_touching_registers_and_setpal_sets_all_256) {
  const bytes colors = colorbytes(256, 7);
  write_bytes(world / "ALL.HWV", palettefile("PFF", 1, 0, 256, colors));
  const bytes before = registers(machine, 0, 256);
  hueweave palette;
  ASSERT_EQ(palette.load("ALL.HWV").code, NO_ERROR);
  EXPECT_EQ(palette.getfirst_color(), 0);
  EXPECT_EQ(palette.getnum_of_colors(), 256);
  EXPECT_EQ(colorsof(palette), colors);
  EXPECT_EQ(registers(machine, 0, 256), before);
  showpalette(session.palette_shown, palette);
  EXPECT_EQ(registers(machine, 0, 256), colors);
}

// Showing sets the registers of the run only; those outside it keep what
// they showed, and the palette takes them as its colours there, with the
// six bits of each component a register keeps.
TEST_F(hwv_test, setpal_sets_only_the_run_and_the_palette_holds_what_the_screen_shows) {
  write_bytes(world / "RUN.HWV", palettefile("PFF", 1, 10, 3, {1, 2, 3, 64 + 4, 5, 6, 7, 8, 255}));
  hueweave palette;
  ASSERT_EQ(palette.load("RUN.HWV").code, NO_ERROR);
  setpalette(0, 256, colorbytes(256, 5).data());
  bytes expected = registers(machine, 0, 256);
  const bytes run = {1, 2, 3, 4, 5, 6, 7, 8, 63};
  std::copy(run.begin(), run.end(), expected.begin() + 30);
  showpalette(session.palette_shown, palette);
  EXPECT_EQ(registers(machine, 0, 256), expected);
  bytes held;
  for (int reg = 0; reg < 256; ++reg) {
    const rgbcolor c = palette.getcolor(reg);
    held.insert(held.end(), {c.red, c.green, c.blue});
  }
  EXPECT_EQ(held, expected);
}

// A colour set in the palette is shown at once while the palette is on
// the screen, and only then; a register keeps six bits of a component,
// and so does the palette.
TEST_F(hwv_test, setcolor_changes_the_palette_and_shows_it_only_on_the_screen) {
  hueweave palette;
  hueweave other;
  const struct {
    const char* name;
    hueweave* shown;
    int reg;
    rgbcolor color;
    rgbcolor kept;
  } cases[] = {{"on the screen", &palette, 0, {1, 2, 3}, {1, 2, 3}},
               {"too bright", &palette, 255, {64 + 9, 200, 63}, {9, 8, 63}},
               {"another palette shown", &other, 100, {7, 8, 9}, {7, 8, 9}}};
  for (const auto& c : cases) {
    showpalette(session.palette_shown, *c.shown);
    const bytes before = registers(machine, 0, 256);
    palette.setcolor(c.reg, c.color);
    const rgbcolor now = palette.getcolor(c.reg);
    EXPECT_EQ((bytes{now.red, now.green, now.blue}), (bytes{c.kept.red, c.kept.green, c.kept.blue}))
        << c.name;
    bytes expected = before;
    if (c.shown == &palette) {
      expected[3 * c.reg] = c.kept.red;
      expected[3 * c.reg + 1] = c.kept.green;
      expected[3 * c.reg + 2] = c.kept.blue;
    }
    EXPECT_EQ(registers(machine, 0, 256), expected) << c.name;
  }
}

// Edits the palette editor makes to its colours (64..191) outside the
// file's run are saved too: the run widens to take them in. Untouched,
// changed only outside those colours, or changed on the screen behind the
// palette's back, the file is written as it was read.
TEST_F(hwv_test, a_save_widens_the_run_to_every_editable_colour_changed) {
  struct widen_case {
    const char* name;
    int changed;     // the colour set after setpal; -1 for none
    bool inpalette;  // set in the palette, not in the registers alone
    int first, count;
  } cases[] = {{"nothing changed", -1, true, 64, 64},
               {"inside the run", 100, true, 64, 64},
               {"above it", 150, true, 64, 87},
               {"below the editable colours", 20, true, 64, 64},
               {"a register above it", 150, false, 64, 64}};
  const bytes file = palettefile("PFF", 1, 64, 64, colorbytes(64, 3));
  for (const widen_case& c : cases) {
    write_bytes(world / "HALF.HWV", file);
    hueweave palette;
    ASSERT_EQ(palette.load("HALF.HWV").code, NO_ERROR);
    showpalette(session.palette_shown, palette);
    if (c.changed >= 0 && c.inpalette) palette.setcolor(c.changed, rgbcolor{11, 22, 33});
    if (!c.inpalette) setpalreg(11, 22, 33, c.changed);
    // A recovery copy writes what the save is about to, and leaves the
    // palette's own run and colours as they were.
    const bytes run = colorsof(palette);
    const bytes copy = contents_of(palette);
    EXPECT_EQ(palette.getnum_of_colors(), 64) << c.name;
    EXPECT_EQ(colorsof(palette), run) << c.name;
    ASSERT_EQ(palette.save("HALF.HWV").code, NO_ERROR) << c.name;
    EXPECT_EQ(copy, read_bytes(world / "HALF.HWV")) << c.name;
    hueweave saved;
    ASSERT_EQ(saved.load("HALF.HWV").code, NO_ERROR) << c.name;
    EXPECT_EQ(saved.getfirst_color(), c.first) << c.name;
    EXPECT_EQ(saved.getnum_of_colors(), c.count) << c.name;
    bytes held;
    for (int reg = c.first; reg < c.first + c.count; ++reg) {
      const rgbcolor k = palette.getcolor(reg);
      held.insert(held.end(), {k.red, k.green, k.blue});
    }
    EXPECT_EQ(colorsof(saved), held) << c.name;
    if (c.changed < 0 || !c.inpalette) {
      EXPECT_EQ(read_bytes(world / "HALF.HWV"), file) << "written as it was read";
    }
  }
}

TEST_F(hwv_test, importbmp_takes_a_run_of_the_pictures_colours) {
  write_bytes(world / "PIC.BMP", bmpfile());
  hueweave palette;
  const bytes before = registers(machine, 0, 256);
  ASSERT_EQ(importbmp(palette, "PIC.BMP", 16, 16), NO_ERROR);
  EXPECT_EQ(palette.getfirst_color(), 16);
  EXPECT_EQ(palette.getnum_of_colors(), 16);
  bytes expected;
  for (int i = 16; i < 32; ++i)
    expected.insert(expected.end(),
                    {static_cast<unsigned char>(2 * i / 4), static_cast<unsigned char>((255 - i) / 4),
                     static_cast<unsigned char>(i / 4)});
  EXPECT_EQ(colorsof(palette), expected);
  EXPECT_EQ(registers(machine, 0, 256), before) << "the caller puts them up with setpal";
}

TEST_F(hwv_test, a_failed_import_leaves_the_palette_as_it_was) {
  bytes fourbit = bmpfile();
  fourbit[28] = 4;
  write_bytes(world / "FOUR.BMP", fourbit);
  write_bytes(world / "PIC.BMP", bmpfile());
  struct import_case {
    const char* name;
    const char* file;
    int start, count;
    std::function<void()> answer;
    std::string output;
    int result;
  } cases[] = {
      {"a picture the loader refuses", "FOUR.BMP", 0, 16, [&] { machine.key(' ').key(' '); },
       "Loading FOUR.BMP" + errorbox("Only 8 bits/pixel supported") + errorbox("Error loading bmp file"),
       GENERIC_ERROR},
      {"a missing picture, not created", "GONE.BMP", 0, 16, [&] { machine.key('n').key(' '); },
       errorbox("Error loading bmp file"), GENERIC_ERROR},
      {"a missing picture, created", "GONE.BMP", 0, 16, [&] { machine.key('y').key(' ').key(' '); },
       "\nHAL 9000\nI'm sorry. I cannot create a bmp at this time\nPress any key to continue...\n" +
           errorbox("Error loading bmp file"),
       GENERIC_ERROR},
      {"a run past register 255", "PIC.BMP", 250, 16, [&] { machine.key(' '); },
       errorbox("Palette run must lie inside the 256 colour registers"), GENERIC_ERROR},
  };
  hueweave palette;
  const bytes colors = colorsof(palette);
  for (const import_case& c : cases) {
    machine.clear_output();
    c.answer();
    EXPECT_EQ(importbmp(palette, c.file, c.start, c.count), c.result) << c.name;
    EXPECT_EQ(machine.output(), c.output) << c.name;
    EXPECT_EQ(machine.steps_left(), 0u) << c.name;
    EXPECT_EQ(palette.getfirst_color(), 64) << c.name;
    EXPECT_EQ(colorsof(palette), colors) << c.name;
  }
}

// Let go of, a palette is a new one again: the video BIOS's colours in
// 64..191, no name and no file, so nothing of the file it held can be
// saved under another name.
TEST_F(hwv_test, release_gives_back_a_new_palettes_colours_and_no_file) {
  write_bytes(world / "OLD.HWV", palettefile("PFF", 1, 64, 128, colorbytes(128, 5)));
  hueweave palette;
  ASSERT_EQ(docflow(palette).quickload("OLD.HWV"), 0);
  ASSERT_NE(colorsof(palette),
            bytes(pc::default_vga_palette() + 3 * 64, pc::default_vga_palette() + 3 * 192));
  palette.release();
  EXPECT_EQ(palette.getfirst_color(), 64);
  EXPECT_EQ(palette.getnum_of_colors(), 128);
  EXPECT_EQ(colorsof(palette),
            bytes(pc::default_vga_palette() + 3 * 64, pc::default_vga_palette() + 3 * 192));
  EXPECT_FALSE(palette.getholdsfile());
  EXPECT_FALSE(palette.gethas_default_filename());
  char path[MAX_PATH_LENGTH];
  EXPECT_STREQ(palette.getdefault_path().getpath(path), "");
  EXPECT_EQ(machine.steps_left(), 0u);
}

// While its file is written or read, the notice names it.
TEST_F(hwv_test, the_notice_names_the_file_being_saved_or_loaded) {
  hueweave palette;
  palette.setdefault_filename("NOTE.HWV");
  machine.clear_output();
  ASSERT_EQ(docflow(palette).quicksave(), 0);
  ASSERT_EQ(docflow(palette).quickload(), 0);
  EXPECT_EQ(machine.output(), "Saving NOTE.HWVLoading NOTE.HWV");
}

// A palette file may carry bytes past its run, which a load passes over;
// a recovery copy is the program's own writing and is taken only when
// its run ends the file.
TEST_F(hwv_test, a_load_passes_over_bytes_past_the_run_and_a_recovery_copy_may_have_none) {
  bytes file = palettefile("PFF", 1, 64, 128, colorbytes(128, 5));
  file.push_back(7);
  write_bytes(world / "LONG.HWV", file);
  hueweave palette;
  EXPECT_EQ(palette.load("LONG.HWV").code, NO_ERROR);
  EXPECT_EQ(colorsof(palette), colorbytes(128, 5));
  hueweave recovered;
  EXPECT_EQ(recovered.readhostfile((world / "LONG.HWV").string()), FILE_READ_ERROR);
}

}  // namespace
