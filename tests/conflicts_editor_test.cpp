// The conflicts a merge left in a map or a tile set, as the editor shows
// and resolves them: the open conflicts of one document (read, found by
// cell or block, taken or kept as history steps, the conflict file
// written or removed at the save), the whole program on a world with
// conflict files, and the world check that reports them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/main.h"
#include "gui/marks.h"
#include "model/files/history.h"
#include "model/files/registry.h"
#include "model/files/report.h"
#include "model/map/worldcheck.h"
#include "model/merge/conflicts.h"
#include "model/merge/merge.h"
#include "model/merge/open_conflicts.h"
#include "model/tileset/blockfields.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/pc.h"
#include "support/harness.h"

namespace {

using testing_support::machine_test;
using testing_support::world_folder;
namespace fs = std::filesystem;

// The OK button of the error box.
constexpr int ERROR_OK_X = 160, ERROR_OK_Y = 119;

merge_conflict cell_conflict(int x, int y, int ours, int theirs) {
  merge_conflict c;
  c.unit = "cell " + std::to_string(x) + ", " + std::to_string(y);
  c.base = "GROUND.TWV block 0";
  c.ours = "GROUND.TWV block " + std::to_string(ours);
  c.theirs = "GROUND.TWV block " + std::to_string(theirs);
  c.x = x;
  c.y = y;
  c.theirs_value = {0, theirs};
  return c;
}

merge_conflict header_conflict(const char* field, std::vector<long> theirs) {
  merge_conflict c;
  c.unit = field;
  c.field = field;
  c.theirs = std::to_string(theirs[0]);
  c.theirs_value = std::move(theirs);
  return c;
}

merge_conflict block_conflict(int block, const char* field, int x, int y, std::vector<long> theirs) {
  merge_conflict c;
  c.unit = "block " + std::to_string(block) + " " + field;
  c.field = field;
  c.block = block;
  c.x = x;
  c.y = y;
  c.theirs = "theirs";
  c.theirs_value = std::move(theirs);
  return c;
}

void write_conflicts(const fs::path& path, const std::string& file, document_kind kind,
                     const std::vector<merge_conflict>& conflicts) {
  conflict_file f;
  f.file = file;
  f.kind = kind;
  f.conflicts = conflicts;
  // As a merge writes it: of the document's bytes as they are.
  std::string document = path.string();
  document.resize(document.size() - std::string(CONFLICTS_SUFFIX).size());
  std::ifstream in(document, std::ios::binary);
  if (in) f.fingerprint = fingerprint_of(std::string(std::istreambuf_iterator<char>(in), {}));
  std::ofstream(path, std::ios::binary) << conflicts_text(f);
}

int cellblock(const mapweave& map, int x, int y) { return map.getblock_data(y * map.getwidth() + x); }

// One map or tile set in the world folder, with its conflict file, and
// the history its resolutions are steps of.
class open_conflicts_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    ASSERT_EQ(map.resizecells(16, 16), NO_ERROR);
    ASSERT_EQ(map.save("WORLD.MWV").code, NO_ERROR);
    ASSERT_EQ(set.resizeblocks(8), NO_ERROR);
    ASSERT_EQ(set.save("GROUND.TWV").code, NO_ERROR);
    documents.add(map);
    documents.add(set);
  }
  void read_map(const std::vector<merge_conflict>& conflicts) {
    write_conflicts(world / "WORLD.MWV.conflicts", "WORLD.MWV", document_kind::map, conflicts);
    std::string why;
    ASSERT_EQ(open.read("WORLD.MWV", document_kind::map, why), NO_ERROR) << why;
  }

  world_folder world;
  mapweave map;
  tileweave set;
  document_registry documents;
  edit_history history{documents};
  open_conflicts open;
};

// Each cell is found where it is and in row order after any other,
// going round; theirs goes in as one step, which undo takes back with the
// conflict open again, and redo puts forward.
TEST_F(open_conflicts_test, cells_are_found_in_row_order_and_taking_theirs_is_one_step_undo_reopens) {
  read_map({cell_conflict(5, 2, 0, 7), cell_conflict(1, 9, 0, 4)});
  EXPECT_EQ(open.remaining(), 2);
  EXPECT_EQ(open.atcell(5, 2), 0);
  EXPECT_EQ(open.atcell(2, 5), -1);
  const struct {
    int x, y, next_x, next_y;
  } steps[] = {{0, 0, 5, 2}, {5, 2, 1, 9}, {1, 9, 5, 2}, {15, 15, 5, 2}};
  for (const auto& s : steps) {
    int x = -1, y = -1;
    ASSERT_TRUE(open.nextcell(s.x, s.y, x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(s.next_x, s.next_y)) << "after " << s.x << ", " << s.y;
  }

  EXPECT_EQ(open.resolvecells(map, history, conflict_side::theirs, 4, 1, 3, 3), 1)
      << "the cursor covers 5, 2";
  EXPECT_EQ(cellblock(map, 5, 2), 7);
  EXPECT_EQ(open.remaining(), 1);
  EXPECT_EQ(history.getcount(), 1);
  EXPECT_TRUE(map.getchanged());
  int x, y;
  ASSERT_TRUE(open.nextcell(5, 2, x, y));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(1, 9)) << "the resolved cell is passed over";

  ASSERT_TRUE(history.undo(history_reach::map_editor));
  EXPECT_EQ(cellblock(map, 5, 2), 0);
  EXPECT_EQ(open.remaining(), 2);
  EXPECT_EQ(open.atcell(5, 2), 0);
  ASSERT_TRUE(history.redo(history_reach::map_editor));
  EXPECT_EQ(cellblock(map, 5, 2), 7);
  EXPECT_EQ(open.remaining(), 1);
}

// Theirs is taken where the editor writes it; a header field that brings
// other files or cells with it stays open for ours. Keeping ours writes
// nothing but is a step too.
TEST_F(open_conflicts_test, taking_all_leaves_what_the_editor_cannot_write_open_for_ours) {
  map.header.topborder = 3;
  read_map({cell_conflict(0, 0, 0, 2), header_conflict("topborder", {12}),
            header_conflict("reserved", {1, 2, 3}), header_conflict("size", {40, 40}),
            header_conflict("palette", {2})});
  EXPECT_EQ(open.resolveall(map, history, conflict_side::theirs), 3);
  EXPECT_EQ(cellblock(map, 0, 0), 2);
  EXPECT_EQ(map.header.topborder, 12);
  EXPECT_EQ(std::vector<int>(map.header.reserved, map.header.reserved + 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(map.getwidth(), 16);
  EXPECT_EQ(open.remaining(), 2);
  EXPECT_EQ(open.untakable(), "Set size to 40 x 40 yourself, then Shift+O") << "what the editor tells";
  EXPECT_EQ(open.resolveall(map, history, conflict_side::ours), 2);
  EXPECT_EQ(open.untakable(), "");
  EXPECT_EQ(open.remaining(), 0);
  EXPECT_EQ(map.getwidth(), 16);
  EXPECT_EQ(map.header.palette_serial_num, 0);
  EXPECT_EQ(history.getcount(), 2);
  EXPECT_EQ(open.resolveall(map, history, conflict_side::ours), 0) << "nothing open: no step";
  EXPECT_EQ(history.getcount(), 2);
}

// A tile set's conflicts are found by block; taking theirs of a block
// writes its pixels and fields, those of other blocks stay.
TEST_F(open_conflicts_test, a_blocks_pixels_and_fields_take_theirs_together) {
  write_conflicts(world / "GROUND.TWV.conflicts", "GROUND.TWV", document_kind::tileset,
                  {block_conflict(2, "pixel", 3, 4, {9}), block_conflict(2, "impassable", -1, -1, {1}),
                   block_conflict(2, "reserved", -1, -1, {1, 2, 3, 4, 5, 6}),
                   block_conflict(2, "farjumpnum", -1, -1, {700}), block_conflict(6, "pixel", 0, 0, {10})});
  std::string why;
  ASSERT_EQ(open.read("GROUND.TWV", document_kind::tileset, why), NO_ERROR) << why;
  EXPECT_EQ(open.inblock(2), 4);
  EXPECT_EQ(open.inblock(3), 0);
  EXPECT_EQ(open.nextblock(2), 6);
  EXPECT_EQ(open.nextblock(6), 2);
  EXPECT_EQ(open.resolveblock(set, history, conflict_side::theirs, 2), 4);
  const tileweaveblock& b = set.getblocks()[2];
  EXPECT_EQ(b.bitmap[4 * 24 + 3], 9);
  EXPECT_EQ(b.infobyte & IMPASSABLE_BIT, IMPASSABLE_BIT);
  EXPECT_EQ(b.reserved[5], 6);
  EXPECT_EQ(b.farjmpnum, 700);
  EXPECT_EQ(set.getblocks()[6].bitmap[0], 0);
  EXPECT_EQ(open.nextblock(2), 6);
  EXPECT_EQ(open.remaining(), 1);
  ASSERT_TRUE(history.undo(history_reach::editors));
  EXPECT_EQ(set.getblocks()[2].bitmap[4 * 24 + 3], 0);
  EXPECT_EQ(set.getblocks()[2].farjmpnum, 0);
  EXPECT_EQ(open.inblock(2), 4);
}

// At a save of the document to its own file the conflict file holds what
// is still open, and goes with the last; a save elsewhere leaves it.
TEST_F(open_conflicts_test, the_save_writes_the_open_conflicts_and_removes_the_file_with_none) {
  read_map({cell_conflict(1, 1, 0, 5), cell_conflict(2, 2, 0, 6)});
  const fs::path file = world / "WORLD.MWV.conflicts";
  open.resolvecells(map, history, conflict_side::theirs, 1, 1, 1, 1);
  EXPECT_EQ(open.saved("OTHER.MWV"), "");
  open_conflicts again;
  std::string why;
  ASSERT_EQ(again.read("WORLD.MWV", document_kind::map, why), NO_ERROR);
  EXPECT_EQ(again.remaining(), 2) << "a save to another file";
  ASSERT_TRUE(map.save("WORLD.MWV").ok());
  EXPECT_EQ(open.saved("world.mwv"), "");
  ASSERT_EQ(again.read("WORLD.MWV", document_kind::map, why), NO_ERROR) << why << ": the list follows the save";
  EXPECT_EQ(again.remaining(), 1);
  EXPECT_EQ(again.atcell(2, 2), 0);
  open.resolvecells(map, history, conflict_side::ours, 2, 2, 1, 1);
  EXPECT_EQ(open.saved("WORLD.MWV"), "");
  EXPECT_FALSE(fs::exists(file));
  ASSERT_TRUE(history.undo(history_reach::map_editor));
  EXPECT_EQ(open.saved("WORLD.MWV"), "");
  ASSERT_EQ(again.read("WORLD.MWV", document_kind::map, why), NO_ERROR);
  EXPECT_EQ(again.remaining(), 1) << "undone after the file went, the conflict is written again";
}

// A conflict file is read from the disk as it is: a cell past any map's
// 255 columns or rows is found at no cell (it would else stand for
// another cell, or overflow the index), and stays open for ours.
TEST_F(open_conflicts_test, a_cell_past_any_map_is_at_no_cell_and_stays_for_ours) {
  read_map({cell_conflict(1, 40000, 0, 7), cell_conflict(65537, 0, 0, 8), cell_conflict(1, 1, 0, 9)});
  EXPECT_EQ(open.remaining(), 3);
  EXPECT_EQ(open.atcell(1, 1), 2);
  int x = -1, y = -1;
  ASSERT_TRUE(open.nextcell(1, 1, x, y));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(1, 1)) << "the only cell in conflict";
  EXPECT_EQ(open.firstunplaced(), 0);
  EXPECT_EQ(open.resolveall(map, history, conflict_side::theirs), 1);
  EXPECT_EQ(cellblock(map, 1, 1), 9);
  EXPECT_EQ(open.resolveall(map, history, conflict_side::ours), 2);
  EXPECT_EQ(open.remaining(), 0);
}

// No conflict file is no conflicts; one of another kind or no conflict
// file at all is refused, with none open.
TEST_F(open_conflicts_test, a_file_of_another_kind_or_no_conflict_file_is_refused) {
  std::string why;
  EXPECT_EQ(open.read("WORLD.MWV", document_kind::map, why), NO_ERROR);
  EXPECT_EQ(open.remaining(), 0);
  EXPECT_EQ(open.hostfile(), "");
  write_conflicts(world / "WORLD.MWV.conflicts", "WORLD.MWV", document_kind::tileset,
                  {block_conflict(0, "pixel", 0, 0, {1})});
  EXPECT_NE(open.read("WORLD.MWV", document_kind::map, why), NO_ERROR);
  EXPECT_NE(why.find("tile set"), std::string::npos) << why;
  EXPECT_EQ(open.remaining(), 0);
  std::ofstream(world / "WORLD.MWV.conflicts") << "not json";
  EXPECT_NE(open.read("WORLD.MWV", document_kind::map, why), NO_ERROR);
  EXPECT_EQ(open.remaining(), 0);
}

// The map's conflicts follow its contents: the same contents back (a
// load called off puts the map's state back) keep what was resolved,
// the file read again brings the file's conflicts, and a tile set is
// followed as the map is.
TEST_F(open_conflicts_test, the_map_and_its_tile_sets_conflicts_follow_their_contents) {
  write_conflicts(world / "WORLD.MWV.conflicts", "WORLD.MWV", document_kind::map,
                  {cell_conflict(1, 1, 0, 5), cell_conflict(2, 2, 0, 6)});
  write_conflicts(world / "GROUND.TWV.conflicts", "GROUND.TWV", document_kind::tileset,
                  {block_conflict(1, "pixel", 0, 0, {3})});
  map_conflicts kept;
  map.takename("WORLD.MWV");
  ASSERT_TRUE(map.loadfile().ok());
  map.tilesets[0].takename("GROUND.TWV");
  kept.follow(documents, map);
  EXPECT_EQ(kept.ofmap().remaining(), 2);
  EXPECT_EQ(kept.intilesets(), 0) << "the tile set holds no file yet";
  ASSERT_TRUE(map.tilesets[0].loadfile().ok());
  EXPECT_EQ(kept.intilesets(), 1);
  ASSERT_NE(kept.oftileset(&map.tilesets[0]), nullptr);
  EXPECT_EQ(kept.oftileset(&set), nullptr);
  kept.ofmap().resolvecells(map, history, conflict_side::theirs, 1, 1, 1, 1);
  map.setstate(map.getstate());
  EXPECT_EQ(kept.ofmap().remaining(), 1);
  ASSERT_TRUE(map.loadfile().ok());
  EXPECT_EQ(kept.ofmap().remaining(), 2);
  EXPECT_EQ(kept.takeproblem(), "");
}

struct lines : report {
  void error(const std::string& file, const std::string& what) override { got.push_back(file + ": " + what); }
  void warning(const std::string& file, const std::string& what) override {
    got.push_back(file + ": Warning: " + what);
  }
  std::vector<std::string> got;
};

// The whole program on a one-map world whose map and tile set a merge
// left with conflicts.
class conflicts_program_test : public machine_test {
 protected:
  void SetUp() override {
    machine_test::SetUp();
    machine.set_settling_polls(4);
    tileweave tiles;
    ASSERT_EQ(tiles.resizeblocks(8), NO_ERROR);
    for (int b = 0; b < 8; ++b)
      for (unsigned char& pixel : tiles.getblocks()[b].bitmap) pixel = static_cast<unsigned char>(64 + b);
    mapweave map;
    for (int i = 0; i < map.getcellcount(); ++i) map.getblock_data()[i] = 3;
    testing_support::write_one_map_world(world.path(), tiles, map);
  }
  void wait_for(const std::string& text) { machine.wait_for_text(glyphs, text); }
  void note_title(std::vector<std::string>& into) {
    machine.call([this, &into] { into.push_back(machine.title()); });
  }
  // Whether the cell or block at (x, y) is framed: the inner ring, which
  // the cursor's frame leaves, in ink at its corner and rim beside it.
  bool framed(int x, int y) const {
    return machine.pixel(x + 1, y + 1) == MARK_INK_COLOR && machine.pixel(x + 3, y + 1) == MARK_RIM_COLOR &&
           machine.pixel(x + 1, y + 3) == MARK_RIM_COLOR;
  }
  void note_framed(std::vector<std::vector<bool>>& into, const std::vector<std::pair<int, int>>& places) {
    machine.call([this, &into, places] {
      std::vector<bool> now;
      for (const auto& p : places) now.push_back(framed(p.first, p.second));
      into.push_back(now);
    });
  }
  std::vector<std::string> checked() {
    pc::scripted_machine& shown = machine;
    std::FILE* errors = std::tmpfile();
    pc::headless_machine headless(errors);
    pc::use_machine(&headless);
    lines told;
    check_world(told, "");
    pc::use_machine(&shown);
    std::fclose(errors);
    return told.got;
  }

  world_folder world;
  testing_support::font_glyphs glyphs;
};

std::string dashed(const std::string& a, const std::string& b) { return a + " \xE2\x80\x94 " + b; }

// The cells in conflict are framed; J goes to each, Y takes theirs, O
// keeps ours, with Shift for all, and the title counts them down and
// names the header field left when no cell is; the
// save after the last removes the conflict file, and then the world
// passes the check that failed it before.
TEST_F(conflicts_program_test,
       the_map_editor_frames_goes_to_and_resolves_each_conflict_and_the_save_ends_them) {
  write_conflicts(world / "WORLD.MWV.conflicts", "WORLD.MWV", document_kind::map,
                  {cell_conflict(2, 1, 3, 6), cell_conflict(5, 4, 3, 7), header_conflict("topborder", {12})});
  const std::vector<std::string> before = checked();
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0],
            "WORLD.MWV: has conflicts a merge left unresolved, listed in WORLD.MWV.conflicts: take "
            "theirs or keep ours for each in the editor, then save it; remove the list if the merge was called off");

  const std::vector<std::pair<int, int>> cells = {{2 * 24, 1 * 20}, {5 * 24, 4 * 20}, {3 * 24, 1 * 20}};
  std::vector<std::string> titles;
  std::vector<std::vector<bool>> frames;
  wait_for("Mapweave Editor");
  machine.key(keys::ENTER).wait_polls(5);
  note_title(titles);
  note_framed(frames, cells);
  machine.key('j').wait_polls(2);
  note_title(titles);
  machine.key('y').wait_polls(2);
  note_title(titles);
  note_framed(frames, cells);
  machine.key(keys::CTRL_Z).wait_polls(2);
  note_framed(frames, cells);
  machine.key(keys::CTRL_Y).key('j').key('o').wait_polls(2);
  note_title(titles);
  note_framed(frames, cells);
  machine.key('Y', pc::SHIFT_LEFT).wait_polls(2);
  note_title(titles);
  machine.key('s').key('y').key('y').key('y').wait_polls(5);
  machine.key(keys::ESC).key('y');
  EXPECT_EQ(mapweave_main(session), 0);
  EXPECT_EQ(machine.steps_left(), 0u);

  const std::string name = "Mapweave \xE2\x80\x94 WORLD.MWV";
  EXPECT_EQ(titles,
            (std::vector<std::string>{
                dashed(dashed(name, "cell 0, 0"), "GROUND.TWV block 3 \xE2\x80\x94 3 conflicts left"),
                dashed(dashed(name, "cell 2, 1"),
                       "GROUND.TWV block 3 \xE2\x80\x94 theirs: GROUND.TWV block 6 \xE2\x80\x94 3 "
                       "conflicts left"),
                dashed(dashed(name + " *", "cell 2, 1"), "GROUND.TWV block 6 \xE2\x80\x94 2 conflicts left"),
                dashed(dashed(name + " *", "cell 5, 4"),
                       "GROUND.TWV block 3 \xE2\x80\x94 topborder, theirs: 12 \xE2\x80\x94 1 conflict left"),
                dashed(dashed(name + " *", "cell 5, 4"), "GROUND.TWV block 3")}));
  EXPECT_EQ(frames,
            (std::vector<std::vector<bool>>{
                {true, true, false}, {false, true, false}, {true, true, false}, {false, false, false}}));
  EXPECT_FALSE(fs::exists(world / "WORLD.MWV.conflicts"));
  mapweave saved;
  ASSERT_EQ(saved.load("WORLD.MWV").code, NO_ERROR);
  EXPECT_EQ(cellblock(saved, 2, 1), 6);
  EXPECT_EQ(cellblock(saved, 5, 4), 3);
  EXPECT_EQ(saved.header.topborder, 12);
  EXPECT_EQ(checked(), std::vector<std::string>{});
}

// What the merge leaves, the editor resolves: the cell both sides
// changed holds ours, with theirs one key away, and the others hold the
// one side's change each.
TEST_F(conflicts_program_test, a_merges_conflict_is_resolved_in_the_editor_into_a_world_the_check_passes) {
  mapweave base, ours, theirs, merged;
  for (mapweave* m : {&base, &ours, &theirs, &merged}) ASSERT_EQ(m->load("WORLD.MWV").code, NO_ERROR);
  const auto put = [](mapweave& m, int x, int y, int block) {
    m.getblock_data()[y * m.getwidth() + x] = static_cast<unsigned char>(block);
  };
  put(ours, 4, 2, 5);
  put(ours, 1, 1, 2);
  put(theirs, 4, 2, 6);
  put(theirs, 7, 7, 1);
  const merge_result result = merge_maps(base, ours, theirs, merged);
  ASSERT_TRUE(result.ok()) << result.why;
  ASSERT_EQ(result.conflicts.size(), 1u);
  ASSERT_EQ(merged.save("WORLD.MWV").code, NO_ERROR);
  write_conflicts(world / "WORLD.MWV.conflicts", "WORLD.MWV", document_kind::map, result.conflicts);
  EXPECT_EQ(checked().size(), 1u);

  wait_for("Mapweave Editor");
  machine.key(keys::ENTER).wait_polls(5);
  machine.key('j').key('y').key('s').key('y').key('y').key('y').wait_polls(5);
  machine.key(keys::ESC).key('y');
  EXPECT_EQ(mapweave_main(session), 0);
  EXPECT_EQ(machine.steps_left(), 0u);

  mapweave saved;
  ASSERT_EQ(saved.load("WORLD.MWV").code, NO_ERROR);
  EXPECT_EQ(cellblock(saved, 4, 2), 6);
  EXPECT_EQ(cellblock(saved, 1, 1), 2);
  EXPECT_EQ(cellblock(saved, 7, 7), 1);
  EXPECT_FALSE(fs::exists(world / "WORLD.MWV.conflicts"));
  EXPECT_EQ(checked(), std::vector<std::string>{});
}

// A conflict file that is none is told once, and the map opens as
// always, with nothing to resolve and the file left as it was.
TEST_F(conflicts_program_test, the_map_title_counts_the_maps_conflicts_and_its_tile_sets_apart) {
  write_conflicts(world / "WORLD.MWV.conflicts", "WORLD.MWV", document_kind::map, {cell_conflict(2, 1, 3, 6)});
  write_conflicts(world / "GROUND.TWV.conflicts", "GROUND.TWV", document_kind::tileset,
                  {block_conflict(2, "pixel", 3, 4, {9}), block_conflict(5, "pixel", 0, 0, {10})});
  std::vector<std::string> titles;
  wait_for("Mapweave Editor");
  machine.key(keys::ENTER).wait_polls(5);
  note_title(titles);
  machine.key(keys::ESC).key('y');
  EXPECT_EQ(mapweave_main(session), 0);
  EXPECT_EQ(machine.steps_left(), 0u);
  EXPECT_EQ(titles, std::vector<std::string>{dashed(dashed("Mapweave \xE2\x80\x94 WORLD.MWV", "cell 0, 0"),
                                                    "GROUND.TWV block 3 \xE2\x80\x94 1 conflict left, 2 in "
                                                    "tile sets")});
}

// A list the editor cannot take (no conflict file, or one written for
// other bytes of the map, as git merge --abort leaves it) is told in one
// box and shows nothing; the list stays for the user to remove.
TEST_F(conflicts_program_test, a_conflict_file_that_cannot_be_read_is_told_and_shows_no_conflicts) {
  conflict_file stale;
  stale.file = "WORLD.MWV";
  stale.kind = document_kind::map;
  stale.conflicts = {cell_conflict(0, 0, 0, 2)};
  stale.fingerprint = "0123456789abcdef";
  const struct {
    std::string text;
    std::string told;
  } cases[] = {{"{\"file\": ", "WORLD.MWV.conflicts is no conflict file"},
               {conflicts_text(stale), "WORLD.MWV.conflicts is of an earlier version of the file: remove it"}};
  for (const auto& c : cases) {
    std::ofstream(world / "WORLD.MWV.conflicts", std::ios::binary) << c.text;
    std::vector<std::string> titles;
    wait_for("Mapweave Editor");
    machine.key(keys::ENTER);
    wait_for(c.told);
    machine.click(ERROR_OK_X, ERROR_OK_Y).wait_polls(5);
    machine.key('Y', pc::SHIFT_LEFT).wait_polls(2);
    note_title(titles);
    machine.key(keys::ESC).key('y');
    EXPECT_EQ(mapweave_main(session), 0) << c.told;
    EXPECT_EQ(machine.steps_left(), 0u) << c.told;
    EXPECT_EQ(titles, std::vector<std::string>{dashed(dashed("Mapweave \xE2\x80\x94 WORLD.MWV", "cell 0, 0"),
                                                      "GROUND.TWV block 3")})
        << c.told;
    EXPECT_TRUE(fs::exists(world / "WORLD.MWV.conflicts")) << c.told;
  }
}

// Taking theirs that leaves a size conflict open says what to do.
TEST_F(conflicts_program_test, taking_theirs_of_a_size_says_to_set_it_by_hand) {
  merge_conflict size = header_conflict("size", {40, 40});
  size.unit = "width and height";
  write_conflicts(world / "WORLD.MWV.conflicts", "WORLD.MWV", document_kind::map, {size});
  wait_for("Mapweave Editor");
  machine.key(keys::ENTER);
  machine.wait_polls(3).key('Y', pc::SHIFT_LEFT);
  wait_for("Set width and height to 40 x 40 yourself, then Shift+O");
  machine.click(ERROR_OK_X, ERROR_OK_Y).wait_polls(5);
  machine.key(keys::ESC).key('y');
  EXPECT_EQ(mapweave_main(session), 0);
  EXPECT_EQ(machine.steps_left(), 0u);
}

// Every file of the world is looked at: the editor resolves a tile set's
// conflicts, a palette's and a table's are mended by hand.
TEST_F(conflicts_program_test, the_check_reports_each_file_with_a_conflict_file_beside_it) {
  for (const char* name : {"GROUND.TWV", "COLOURS.HWV", "TWV.TBL", "CONFIG.MED"})
    write_conflicts(world / (std::string(name) + ".conflicts"), name, document_kind::tileset, {});
  const std::string by_hand = ": mend the file by hand, then remove the list";
  EXPECT_EQ(checked(),
            (std::vector<std::string>{
                "TWV.TBL: has conflicts a merge left unresolved, listed in TWV.TBL.conflicts" + by_hand,
                "GROUND.TWV: has conflicts a merge left unresolved, listed in GROUND.TWV.conflicts: "
                "take theirs or keep ours for each in the editor, then save it; remove the list if the merge was called off",
                "COLOURS.HWV: has conflicts a merge left unresolved, listed in "
                "COLOURS.HWV.conflicts" +
                    by_hand,
                "CONFIG.MED: has conflicts a merge left unresolved, listed in CONFIG.MED.conflicts" + by_hand}));
}

// The tile set editor frames the blocks in conflict and resolves them
// block by block; the map editor counts what is left in its tile sets.
TEST_F(conflicts_program_test, the_tile_set_editor_frames_and_resolves_the_blocks_in_conflict) {
  write_conflicts(world / "GROUND.TWV.conflicts", "GROUND.TWV", document_kind::tileset,
                  {block_conflict(2, "pixel", 3, 4, {9}), block_conflict(2, "impassable", -1, -1, {1}),
                   block_conflict(5, "pixel", 0, 0, {10})});
  std::vector<std::string> titles;
  std::vector<std::vector<bool>> frames;
  const std::vector<std::pair<int, int>> blocks = {{2 * 24, 0}, {5 * 24, 0}, {3 * 24, 0}};
  wait_for("Mapweave Editor");
  machine.key(keys::ENTER).wait_polls(5);
  note_title(titles);
  machine.key('b');
  wait_for("Attr");
  note_framed(frames, blocks);
  machine.key('j').wait_polls(2);
  note_title(titles);
  machine.key('y').wait_polls(2);
  note_title(titles);
  note_framed(frames, blocks);
  machine.key('O', pc::SHIFT_LEFT).wait_polls(2);
  note_title(titles);
  machine.key(keys::ESC).wait_polls(5);
  machine.key('s').key('y').key('y').key('y').wait_polls(5);
  machine.key(keys::ESC).key('y');
  EXPECT_EQ(mapweave_main(session), 0);
  EXPECT_EQ(machine.steps_left(), 0u);

  const std::string name = "Mapweave \xE2\x80\x94 WORLD.MWV";
  const std::string dash = " \xE2\x80\x94 ";
  EXPECT_EQ(
      titles,
      (std::vector<std::string>{
          dashed(dashed(name, "cell 0, 0"), "GROUND.TWV block 3" + dash + "3 conflicts left in tile sets"),
          dashed(name,
                 "GROUND.TWV block 2 of 8" + dash + "2 conflicts in the block" + dash + "3 conflicts left"),
          dashed(name + " *", "GROUND.TWV block 2 of 8" + dash + "1 conflict left"),
          dashed(name + " *", "GROUND.TWV block 2 of 8")}));
  EXPECT_EQ(frames, (std::vector<std::vector<bool>>{{true, true, false}, {false, true, false}}));
  EXPECT_FALSE(fs::exists(world / "GROUND.TWV.conflicts"));
  tileweave saved;
  ASSERT_EQ(saved.load("GROUND.TWV").code, NO_ERROR);
  EXPECT_EQ(saved.getblocks()[2].bitmap[4 * 24 + 3], 9);
  EXPECT_EQ(saved.getblocks()[2].infobyte & IMPASSABLE_BIT, IMPASSABLE_BIT);
  EXPECT_EQ(saved.getblocks()[5].bitmap[0], 64 + 5);
}

}  // namespace
