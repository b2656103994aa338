// What every document that lives in a file promises about failures: a
// load that is refused or fails keeps the document as it was, and a save
// that fails leaves the old file and nothing beside it. One typed test
// runs over the documents; a traits struct per document says how to make
// its files, damaged ones among them, and what of it to compare.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/files/config.h"
#include "model/files/errors.h"
#include "model/map/mwv.h"
#include "model/palette/hwv.h"
#include "model/tileset/twv.h"
#include "support/files.h"
#include "support/harness.h"
#include "support/tileblocks.h"

namespace {

using testing_support::blockbytes;
using testing_support::blocksof;
using testing_support::colorbytes;
using testing_support::colorsof;
using testing_support::configbytes;
using testing_support::errorbox;
using testing_support::fileheader;
using testing_support::machine_test;
using testing_support::makesample;
using testing_support::mapfile;
using testing_support::palettefile;
using testing_support::pattern;
using testing_support::put16;
using testing_support::read_bytes;
using testing_support::sampleblock;
using testing_support::setsof;
using testing_support::twvfile;
using testing_support::world_folder;
using testing_support::write_bytes;

using testing_support::bytes;
using testing_support::encode;
using testing_support::sampleblock;
using testing_support::twvfile;

// A load of the file BAD.<extension> (none at all when file is empty)
// while `storage_refusals` allocations fail: what it returns and the
// message of its error box (null: it says nothing).
struct load_refusal {
  const char* name;
  std::optional<bytes> file;
  int result;
  const char* message;
  // Zero lets the load allocate as usual. The map's "no memory" row passes 1, so one allocation is
  // refused while that file loads.
  int storage_refusals = 0;
};

// A save under path while no file can grow past size_limit bytes.
struct save_failure {
  // Relative to the world's folder. A path through NODIR, which the tests do not create, makes the
  // save fail when it opens the file, before size_limit matters.
  const char* path;
  long size_limit;
  int result;
  const char* message;
};

// For documents whose storage never fails on request.
struct no_storage_refusal {
  // Takes the count and drops it, so the typed tests can construct a storage_refusal the same way
  // for each kind of document.
  explicit no_storage_refusal(int) {}
};

std::vector<std::string> folderlisting(const world_folder& world) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(world.path()))
    names.push_back(e.path().filename().string());
  // A directory is iterated in no particular order, so two listings of the same folder compare
  // equal only once sorted.
  std::sort(names.begin(), names.end());
  return names;
}

// --- Tile sets -----------------------------------------------------------

struct tileset_traits {
  using document = tileweave;
  using storage_refusal = testing_support::storage_refusal;
  static constexpr const char* name = "tileset";
  static constexpr const char* extension = "TWV";

  // What the set holds, block by block, in file layout.
  struct state {
    int count;
    bytes blocks;
  };
  static state state_of(const tileweave& set) { return {set.getnumofblocks(), blockbytes(set)}; }
  static void expect_same(const state& before, const tileweave& set, const std::string& why) {
    const state now = state_of(set);
    // The literal 3 is the count make_loaded wrote. Comparing with before alone would also pass if
    // the set had been empty from the start.
    EXPECT_EQ(now.count, 3) << why;
    EXPECT_EQ(now.count, before.count) << why;
    EXPECT_EQ(now.blocks, before.blocks) << why;
  }

  static void make_loaded(tileweave& set, const world_folder& world) {
    write_bytes(world / "GOOD.TWV", twvfile("TFF", 1, 3, 3));
    ASSERT_EQ(set.load("GOOD.TWV").code, NO_ERROR);
  }
  static std::vector<load_refusal> refusals() {
    // The header announces five blocks but only four follow. Dropping the last 100 bytes ends the
    // file inside the fourth, so the load fails after it has already read whole blocks.
    bytes cut = twvfile("TFF", 1, 5, 4);
    cut.resize(cut.size() - 100);
    return {
        {"wrong signature", twvfile("TFX", 1, 2, 2), INVALID_FORMAT_ERROR, "Not a valid Tileweave File"},
        {"version 2", twvfile("TFF", 2, 2, 2), INVALID_FORMAT_ERROR,
         "This editor supports Tileweave format 1"},
        {"no blocks", twvfile("TFF", 1, 0, 0), INVALID_FORMAT_ERROR, "Tileweave file has no blocks"},
        {"cut short in the header", bytes{'T', 'F', 'F', 1}, FILE_READ_ERROR, "Error reading file"},
        {"cut short in the fourth of five blocks", cut, FILE_READ_ERROR, "Error reading file"},
        {"missing", std::nullopt, FILE_OPEN_ERROR, "Error opening file"},
    };
  }
  // A later save must write the set the user had, not part of a file that
  // failed to load.
  static void after_refusals(tileweave& set, const world_folder& world) {
    // The refused loads only touch BAD.TWV, so GOOD.TWV still holds the three blocks from
    // make_loaded, and the saved set must match it byte for byte, header included.
    ASSERT_EQ(set.save("AFTER.TWV").code, NO_ERROR);
    EXPECT_EQ(read_bytes(world / "AFTER.TWV"), read_bytes(world / "GOOD.TWV"));
  }

  // Nothing to prepare: the first KEEP.TWV is saved from the set as it was constructed.
  static void make_saved(tileweave&, const world_folder&) {}
  static void change(tileweave& set, const world_folder&) {
    // Forty blocks take the file past the 1000 bytes that save_failures allows, so the write
    // breaks off after the file was opened.
    ASSERT_EQ(set.resizeblocks(40), NO_ERROR);
    for (int i = 0; i < 40; ++i) set.getblocks()[i] = sampleblock(i);
  }
  static std::vector<save_failure> save_failures() {
    // The first row fails while writing and the second while opening. Both must leave the KEEP.TWV
    // saved earlier untouched.
    return {{"KEEP.TWV", 1000, FILE_WRITE_ERROR, "Error writing to file"},
            {"NODIR\\KEEP.TWV", 1000, FILE_OPEN_ERROR, "Error opening file"}};
  }
};

// --- Palettes ------------------------------------------------------------

struct palette_traits {
  using document = hueweave;
  using storage_refusal = no_storage_refusal;
  static constexpr const char* name = "palette";
  static constexpr const char* extension = "HWV";

  struct state {
    int first;
    bytes colors;
  };
  static state state_of(const hueweave& palette) { return {palette.getfirst_color(), colorsof(palette)}; }
  static void expect_same(const state& before, const hueweave& palette, const std::string& why) {
    const state now = state_of(palette);
    // The literals here and below repeat what make_loaded put in GOOD.HWV: a run of 2 colours
    // starting at register 30, made with seed 9.
    EXPECT_EQ(now.first, 30) << why;
    EXPECT_EQ(now.first, before.first) << why;
    EXPECT_EQ(now.colors, colorbytes(2, 9)) << why;
    EXPECT_EQ(now.colors, before.colors) << why;
  }

  static void make_loaded(hueweave& palette, const world_folder& world) {
    write_bytes(world / "GOOD.HWV", palettefile("PFF", 1, 30, 2, colorbytes(2, 9)));
    ASSERT_EQ(palette.load("GOOD.HWV").code, NO_ERROR);
  }
  static std::vector<load_refusal> refusals() {
    // The numbers after the signature are version, first register and count. "Cut short in the
    // colours" announces 4 colours, 12 bytes, and holds 3, 9 bytes. The run from 200 with 57
    // colours would end at register 256, one past the last, though all its colours are in the
    // file.
    return {
        {"version 2", palettefile("PFF", 2, 0, 1, colorbytes(1, 0)), INVALID_FORMAT_ERROR,
         "This editor supports palette format 1"},
        {"wrong signature", palettefile("PFX", 1, 0, 1, colorbytes(1, 0)), INVALID_FORMAT_ERROR,
         "Invalid palette file"},
        {"cut short in the colours", palettefile("PFF", 1, 0, 4, colorbytes(3, 0)), FILE_READ_ERROR,
         "Error reading palette file"},
        {"cut short in the header", bytes{'P', 'F', 'F', 1, 0}, FILE_READ_ERROR,
         "Error reading palette file"},
        {"run past register 255", palettefile("PFF", 1, 200, 57, colorbytes(57, 0)), INVALID_FORMAT_ERROR,
         "Invalid palette file"},
        {"negative count", palettefile("PFF", 1, 0, -1, {}), INVALID_FORMAT_ERROR, "Invalid palette file"},
        {"negative first register", palettefile("PFF", 1, -1, 2, colorbytes(2, 0)), INVALID_FORMAT_ERROR,
         "Invalid palette file"},
        {"missing", std::nullopt, FILE_OPEN_ERROR, "Error opening palette file"},
    };
  }
  static void after_refusals(hueweave&, const world_folder&) {}

  static void setall(hueweave& palette, int seed) {
    // Three bytes per register, 768 in all: register 0 takes bytes 0 to 2 and register 255 takes
    // bytes 765 to 767.
    const bytes colors = colorbytes(256, seed);
    for (int reg = 0; reg < 256; ++reg)
      palette.setcolor(reg, rgbcolor{colors[3 * reg], colors[3 * reg + 1], colors[3 * reg + 2]});
  }
  static void make_saved(hueweave& palette, const world_folder&) { setall(palette, 3); }
  // A seed other than make_saved's, so the new palette differs from the one in KEEP.HWV and a file
  // that was overwritten shows.
  static void change(hueweave& palette, const world_folder&) { setall(palette, 4); }
  static std::vector<save_failure> save_failures() {
    // The limit is lower than for tile sets and maps because a palette file is small: even 256
    // colours take only 768 bytes, so a limit of 1000 would not stop the write.
    return {{"KEEP.HWV", 100, FILE_WRITE_ERROR, "Error writing palette file"},
            {"NODIR\\KEEP.HWV", 100, FILE_OPEN_ERROR, "Error opening palette file"}};
  }
};

// --- Maps ----------------------------------------------------------------

// The 20 x 20 map with three tile sets that the cut-short files are cut from.
bytes wholemap() {
  // The file is 823 bytes long: 20 of header, 3 tile set numbers, then 400 block bytes and 400 set
  // bytes for the 20 x 20 cells. The cut sizes in refusals() count on this layout.
  fileheader h;
  h.width = 20;
  h.height = 20;
  h.count = 3;
  return mapfile(h, {1, 2, 3}, pattern(400, 5), pattern(400, 6));
}

struct map_traits {
  using document = mapweave;
  using storage_refusal = testing_support::storage_refusal;
  static constexpr const char* name = "map";
  static constexpr const char* extension = "MWV";

  // Everything a load may change.
  struct state {
    bytes header;
    // All 256 entries, not only those in use, so a number that a failed load left in an unused
    // entry shows too.
    bytes serials;
    bytes blocks;
    bytes sets;
  };
  static state state_of(mapweave& m) {
    const mwvheader& h = m.header;
    bytes header(h.sig, h.sig + 3);
    header.insert(header.end(), {h.version, h.num_of_tileweaves, h.width, h.height});
    // The braces widen each field to int, giving the list one element type, and would not compile
    // for a field whose type int cannot hold.
    for (int v : {int{h.palette_serial_num}, int{h.topborder}, int{h.bottomborder}, int{h.leftborder},
                  int{h.rightborder}})
      put16(header, v);
    header.insert(header.end(), h.reserved, h.reserved + 3);
    return {header, bytes(m.tileweave_serial_num, m.tileweave_serial_num + 256), blocksof(m), setsof(m)};
  }
  static void expect_same(const state& before, mapweave& m, const std::string& why) {
    const state now = state_of(m);
    EXPECT_EQ(before.header, now.header) << why;
    EXPECT_EQ(before.serials, now.serials) << why;
    EXPECT_EQ(before.blocks, now.blocks) << why;
    EXPECT_EQ(before.sets, now.sets) << why;
    // The header's size and the size of the cell storage are kept apart. A load that took over one
    // and then failed would leave them disagreeing, and cells would be looked up by the wrong
    // width.
    EXPECT_EQ(m.getarraywidth(), m.getwidth()) << why;
    EXPECT_EQ(m.getarrayheight(), m.getheight()) << why;
  }

  static void make_loaded(mapweave& m, const world_folder&) { makesample(m); }
  static std::vector<load_refusal> refusals() {
    // A file that is complete except for the three fields given, so the refusal can only come from
    // the field a row is about. The 256 cells fit the size a fileheader has by default.
    const auto header = [](const char* sig, int version, int count) {
      fileheader h;
      h.sig = sig, h.version = version, h.count = count;
      return mapfile(h, bytes(count, 0), bytes(256, 9), bytes(256, 0));
    };
    const bytes whole = wholemap();
    // The first size bytes of the whole map; size must not exceed its 823.
    const auto cut = [&](std::size_t size) {
      return bytes(whole.begin(), whole.begin() + static_cast<long>(size));
    };
    // The cuts stop the read at different stages: 10 is inside the header, 21 is after the first
    // of three set numbers, 23 + 399 lacks the last block byte, and 822 lacks the last set byte.
    return {
        {"signature", header("MFG", 1, 1), INVALID_FORMAT_ERROR, "Invalid Mapweave File"},
        {"version 2", header("MFF", 2, 1), INVALID_FORMAT_ERROR, "This editor supports Mapweave format 1"},
        {"no tile set", header("MFF", 1, 0), INVALID_FORMAT_ERROR, "Invalid Mapweave File"},
        {"nine tile sets", header("MFF", 1, 9), INVALID_FORMAT_ERROR, "Invalid Mapweave File"},
        {"no memory", header("MFF", 1, 1), MEMORY_ERROR, "Error allocating memory for new mapweave", 1},
        {"cut at 10", cut(10), FILE_READ_ERROR, "Error reading file"},
        {"cut at 21", cut(21), FILE_READ_ERROR, "Error reading file"},
        {"cut at 422", cut(23 + 399), FILE_READ_ERROR, "Error reading file"},
        {"cut one byte short", cut(whole.size() - 1), FILE_READ_ERROR, "Error reading file"},
        {"missing", std::nullopt, FILE_OPEN_ERROR, "Couldn't open file"},
    };
  }
  // The map stays usable: it saves as the map it was, and a whole file
  // loads over it.
  static void after_refusals(mapweave& m, const world_folder& world) {
    // The last of the sample's 256 cells. Writing it shows that the cell storage is still there at
    // full length, and leaves a mark to look for in the saved file.
    m.getblock_data()[255] = 77;
    ASSERT_EQ(m.save("AFTER.MWV").code, NO_ERROR);
    write_bytes(world / "WHOLE.MWV", wholemap());
    // This replaces the sample map in m, so AFTER.MWV has to be saved before it.
    ASSERT_EQ(m.load("WHOLE.MWV").code, NO_ERROR);
    EXPECT_EQ(m.getcellcount(), 400);
    EXPECT_EQ(blocksof(m), pattern(400, 5));
    const bytes after = read_bytes(world / "AFTER.MWV");
    // 20 bytes of header, 2 tile set numbers and two runs of 256 cells: 20 + 2 + 512 = 534.
    ASSERT_EQ(after.size(), 534u) << "the map saved after the failures is the map it was";
    // The blocks start at byte 22, after the header and the 2 set numbers, so the marked cell 255
    // is at byte 277.
    EXPECT_EQ(after[22 + 255], 77);
  }

  static void make_saved(mapweave& m, const world_folder& world) { make_loaded(m, world); }
  // 100 x 100 cells at two bytes each need 20000 bytes, far over the limit of 1000, while the
  // sample saved first takes 534 and fits.
  static void change(mapweave& m, const world_folder&) { ASSERT_EQ(m.resizecells(100, 100), NO_ERROR); }
  static std::vector<save_failure> save_failures() {
    return {{"KEEP.MWV", 1000, FILE_WRITE_ERROR, "Error writing to file"},
            {"NODIR\\KEEP.MWV", 1000, FILE_OPEN_ERROR, "Couldn't open file"}};
  }
};

// --- The configuration ---------------------------------------------------

// The configuration loads in silence: at start-up a failure brings up its
// dialog instead of a message.
struct config_traits {
  using document = config;
  using storage_refusal = no_storage_refusal;
  static constexpr const char* name = "configuration";
  static constexpr const char* extension = "MED";

  using state = std::string;
  static state state_of(const config& c) {
    char path[MAX_PATH_LENGTH];
    // The string returned is a copy, so nothing refers to the local buffer afterwards.
    return c.getmwvfile().getpath(path);
  }
  // The state before is not needed: make_loaded always seeds the same path, and the check compares
  // with that.
  static void expect_same(const state&, const config& c, const std::string& why) {
    EXPECT_EQ(state_of(c), "C:\\OLD.MWV") << why;
  }

  // Gives c a map path the way a run would: from a configuration file.
  static void seed(config& c, const world_folder& world, const std::string& path) {
    // The file is written in the world's folder and loaded from C:\, which is how the program sees
    // that folder.
    write_bytes(world / "SEED.MED", configbytes(path));
    ASSERT_EQ(c.load("C:\\SEED.MED").code, NO_ERROR);
    ASSERT_EQ(state_of(c), path);
  }
  static void make_loaded(config& c, const world_folder& world) { seed(c, world, "C:\\OLD.MWV"); }
  static std::vector<load_refusal> refusals() {
    // It names NEW.MWV while the document holds OLD.MWV, so a path taken from the short file would
    // show. The whole file is 80 bytes; without its last byte it is 79.
    bytes short_file = configbytes("C:\\NEW.MWV");
    short_file.pop_back();
    return {
        {"79 bytes", short_file, FILE_READ_ERROR, nullptr},
        {"empty file", bytes{}, FILE_READ_ERROR, nullptr},
        {"missing", std::nullopt, FILE_OPEN_ERROR, nullptr},
    };
  }
  static void after_refusals(config&, const world_folder&) {}

  static void make_saved(config& c, const world_folder& world) { seed(c, world, "C:\\OLD.MWV"); }
  static void change(config& c, const world_folder& world) { seed(c, world, "C:\\MAPS\\NEWER.MWV"); }
  static std::vector<save_failure> save_failures() {
    // 40 is half of the 80 bytes a configuration takes, so the write cannot finish.
    return {{"KEEP.MED", 40, FILE_WRITE_ERROR, "Error writing file"},
            {"NODIR\\KEEP.MED", 1000, FILE_OPEN_ERROR, "Error opening file"}};
  }
};

// --- The tests -----------------------------------------------------------

template <class Traits>
class failing_document_test : public machine_test {
 protected:
  std::string named(const char* base) const { return std::string(base) + "." + Traits::extension; }
  world_folder world;
};

// Googletest calls GetName for each type in the list and uses the result in the test's name, where
// a plain index would stand otherwise.
struct kind_names {
  template <class Traits>
  static std::string GetName(int) {
    return Traits::name;
  }
};

using document_kinds = ::testing::Types<tileset_traits, palette_traits, map_traits, config_traits>;
TYPED_TEST_SUITE(failing_document_test, document_kinds, kind_names);

TYPED_TEST(failing_document_test, a_refused_load_keeps_the_document_as_it_was) {
  using traits = TypeParam;
  typename traits::document doc;
  traits::make_loaded(doc, this->world);
  // Taken once and compared after each row. The document is not loaded again in between, so damage
  // done by one refusal cannot be hidden by the next row's setup.
  const typename traits::state before = traits::state_of(doc);
  const std::string bad = this->named("BAD");
  for (const load_refusal& c : traits::refusals()) {
    // Clears away the previous row's file, without which the "missing" row would find one.
    // Removing a file that is not there is no error.
    std::filesystem::remove(this->world / bad);
    if (c.file) write_bytes(this->world / bad, *c.file);
    this->machine.clear_output();
    outcome result;
    {
      // The inner braces end the refusal's life right after the load, because the checks below
      // allocate memory themselves.
      const typename traits::storage_refusal refusal(c.storage_refusals);
      result = doc.load(bad.c_str());
    }
    EXPECT_EQ(result.code, c.result) << c.name;
    // The reason is an empty string when there is nothing to say, and EXPECT_STREQ tells null from
    // "", so a null message is turned into "" first.
    EXPECT_STREQ(result.reason, c.message ? c.message : "") << c.name;
    EXPECT_EQ(this->machine.output(), "") << c.name << ": the document shows nothing";
    traits::expect_same(before, doc, c.name);
  }
  traits::after_refusals(doc, this->world);
}

TYPED_TEST(failing_document_test, a_failed_save_leaves_the_old_file_and_nothing_beside_it) {
  using traits = TypeParam;
  typename traits::document doc;
  traits::make_saved(doc, this->world);
  const std::string keep = this->named("KEEP");
  // This first save runs without a size limit and must succeed: its bytes are what each failed
  // save is compared with.
  ASSERT_EQ(doc.save(keep.c_str()).code, NO_ERROR);
  const bytes old = read_bytes(this->world / keep);
  traits::change(doc, this->world);
  // Listed after change(), which may write files of its own as the configuration's does, so that a
  // difference later can only come from the failed saves.
  const std::vector<std::string> listing = folderlisting(this->world);
  for (const save_failure& f : traits::save_failures()) {
    this->machine.clear_output();
    {
      // Holds only inside these braces, so each row sets its own limit and the checks after it run
      // without one.
      const testing_support::file_size_limit limit(f.size_limit);
      const outcome saved = doc.save(f.path);
      EXPECT_EQ(saved.code, f.result) << f.path;
      EXPECT_STREQ(saved.reason, f.message) << f.path;
    }
    EXPECT_EQ(this->machine.output(), "") << f.path << ": the document shows nothing";
    EXPECT_EQ(read_bytes(this->world / keep), old) << f.path;
    // This also catches a save that creates the folder NODIR, or leaves a temporary file under
    // another name.
    EXPECT_EQ(folderlisting(this->world), listing) << f.path << ": no half-written file stays";
  }
}

// The files this process has open.
long open_files() {
  long count = 0;
  // Linux shows one entry here per open descriptor. The iterator's own descriptor is open during
  // the count and may be included, but it adds the same to each call, so results are only good for
  // comparing with each other.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

TYPED_TEST(failing_document_test, a_load_closes_its_file_whether_it_succeeds_or_not) {
  using traits = TypeParam;
  typename traits::document doc;
  // Counted before make_loaded, so a descriptor left open by the successful load shows as well.
  const long open_before = open_files();
  traits::make_loaded(doc, this->world);
  EXPECT_EQ(open_files(), open_before) << "after a load that succeeded";
  const std::string bad = this->named("BAD");
  for (const load_refusal& c : traits::refusals()) {
    std::filesystem::remove(this->world / bad);
    if (c.file) write_bytes(this->world / bad, *c.file);
    {
      const typename traits::storage_refusal refusal(c.storage_refusals);
      // The result is ignored here; what matters is the descriptor count, which must be back at
      // open_before after each row, wherever in the file the load gave up.
      doc.load(bad.c_str());
    }
    EXPECT_EQ(open_files(), open_before) << c.name;
  }
}

}  // namespace
