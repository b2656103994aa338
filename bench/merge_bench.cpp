// The three-way merge of the largest documents, each against the least a
// merge of their files must do: read the three files once. Two people's
// changes cover different parts of each document and meet in a few
// units, so that the merge compares every unit and describes a few
// conflicts, as a merge driver's does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "model/merge/merge.h"
#include "platform/dosfs.h"
#include "platform/scripted.h"

namespace {

struct bench_world {
  bench_world() : path(std::filesystem::temp_directory_path() / "mapweave-merge-bench") {
    pc::use_machine(&machine);
    std::filesystem::create_directories(path);
    dos::mount(path.string());
  }
  ~bench_world() {
    std::filesystem::remove_all(path);
    pc::use_machine(nullptr);
  }
  pc::scripted_machine machine;
  std::filesystem::path path;
};

constexpr int SIDE = 255;
constexpr int MET = 100;  // units both sides changed differently

// A 255 x 255 map of 8 tile sets, every cell different from its
// neighbours.
void base_map(mapweave& map) {
  map.header.num_of_tileweaves = MAXTWVS;
  map.resizecells(SIDE, SIDE);
  for (int i = 0; i < map.getcellcount(); ++i) {
    map.getblock_data()[i] = static_cast<unsigned char>(i % 255);
    map.gettileweave_data()[i] = static_cast<unsigned char>(i % MAXTWVS);
  }
}

// One side repaints every third cell of its half of the rows and the
// first MET cells of the map.
void change_map(mapweave& map, int firstrow, int block) {
  for (int y = firstrow; y < firstrow + SIDE / 2; ++y)
    for (int x = 0; x < SIDE; x += 3) map.getblock_data()[y * SIDE + x] = static_cast<unsigned char>(block);
  for (int i = 0; i < MET; ++i) map.getblock_data()[i] = static_cast<unsigned char>(block);
}

// 255 blocks, each pixel and field different from its neighbours'.
void base_set(tileweave& set) {
  set.create(255);
  for (int b = 0; b < 255; ++b) {
    tileweaveblock& block = set.getblocks()[b];
    block.eventnum = static_cast<std::uint16_t>(b);
    for (int p = 0; p < TWVBITMAPSIZE; ++p) block.bitmap[p] = static_cast<std::uint8_t>(p * 7 + b * 13);
  }
}

// One side paints every other block's top rows, the other side the
// bottom rows, and both the first pixels of block 0.
void change_set(tileweave& set, bool top, int colour) {
  for (int b = 0; b < 255; b += 2) {
    std::uint8_t* bitmap = set.getblocks()[b].bitmap;
    std::memset(bitmap + (top ? 0 : TWVBITMAPSIZE / 2), colour, TWVBITMAPSIZE / 2);
    set.getblocks()[b].jumpx = static_cast<std::uint8_t>(colour);
  }
  std::memset(set.getblocks()[0].bitmap, colour, MET);
}

void bm_merge_maps(benchmark::State& state) {
  bench_world world;
  static mapweave base, ours, theirs, into;
  base_map(base), base_map(ours), base_map(theirs);
  change_map(ours, 0, 1);
  change_map(theirs, SIDE / 2, 2);
  for (auto _ : state) benchmark::DoNotOptimize(merge_maps(base, ours, theirs, into).conflicts.size());
}
BENCHMARK(bm_merge_maps);

void bm_merge_tilesets(benchmark::State& state) {
  bench_world world;
  static tileweave base, ours, theirs, into;
  base_set(base), base_set(ours), base_set(theirs);
  change_set(ours, true, 1);
  change_set(theirs, false, 2);
  for (auto _ : state) benchmark::DoNotOptimize(merge_tilesets(base, ours, theirs, into).conflicts.size());
}
BENCHMARK(bm_merge_tilesets);

// Plain reads of three files of size bytes, opened by their DOS names as
// a merge of world files opens them.
void read_three(benchmark::State& state, const bench_world& world, std::size_t size) {
  std::vector<unsigned char> bytes(size, 1);
  const char* names[] = {"BASE.BIN", "OURS.BIN", "THEIRS.BIN"};
  for (const char* name : names) {
    std::FILE* out = std::fopen((world.path / name).string().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  for (auto _ : state)
    for (const char* name : names) {
      std::FILE* f = dos::fopen(name, "rb");
      benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
      std::fclose(f);
    }
}

void bm_read_three_maps(benchmark::State& state) {
  bench_world world;
  read_three(state, world, MWVHEADERSIZE + MAXTWVS + 2 * SIDE * SIDE);
}
BENCHMARK(bm_read_three_maps);

void bm_read_three_tilesets(benchmark::State& state) {
  bench_world world;
  read_three(state, world, TWVHEADERSIZE + 255 * TWVBLOCKSIZE);
}
BENCHMARK(bm_read_three_tilesets);

}  // namespace
