// The map editor's redraw and the map file's load and save, each against
// plain copies and reads of the same bytes, and the save against a write
// of them that is synced to the disk, as a save is.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editors/map/mwvedit.h"
#include "platform/dosfs.h"
#include "platform/scripted.h"
#include "screen/vga.h"

namespace {

struct bench_machine {
  bench_machine() {
    pc::use_machine(&machine);
    initvga();
  }
  ~bench_machine() { pc::use_machine(nullptr); }
  pc::scripted_machine machine;
};

// A 255 x 255 map over 8 tile sets of 255 blocks, every cell different.
void fill_map(mapweave& map) {
  map.header.num_of_tileweaves = MAXTWVS;
  map.resizecells(255, 255);
  for (int t = 0; t < MAXTWVS; ++t) {
    map.tilesets[t].resizeblocks(255);
    for (int b = 0; b < 255; ++b)
      std::memset(map.tilesets[t].getblocks()[b].bitmap, 64 + (t * 16 + b) % 128, TWVBITMAPSIZE);
  }
  for (int i = 0; i < map.getcellcount(); ++i) {
    map.getblock_data()[i] = static_cast<unsigned char>(i % 255);
    map.gettileweave_data()[i] = static_cast<unsigned char>(i % MAXTWVS);
  }
}

void bm_editor_refresh(benchmark::State& state) {
  bench_machine m;
  static mapweave map;
  fill_map(map);
  program_session session;
  mapweave_editor editor(session);
  editor.setmwvdata(&map);
  for (auto _ : state) {
    editor.refresh();
    benchmark::DoNotOptimize(m.machine.screen());
  }
}
BENCHMARK(bm_editor_refresh);

// The same 48000 bytes as 2000 rows of 24.
void bm_rows_of_24(benchmark::State& state) {
  bench_machine m;
  std::vector<unsigned char> blocks(100 * TWVBITMAPSIZE, 70);
  for (auto _ : state) {
    unsigned char* screen = m.machine.screen();
    for (int cell = 0; cell < 100; ++cell)
      for (int row = 0; row < TWVBLOCKHEIGHT; ++row)
        std::memcpy(screen + ((cell / 10) * TWVBLOCKHEIGHT + row) * SCREENWIDTH + (cell % 10) * 24,
                    blocks.data() + cell * TWVBITMAPSIZE + row * 24, 24);
    benchmark::DoNotOptimize(screen);
  }
}
BENCHMARK(bm_rows_of_24);

struct bench_folder {
  bench_folder() : path(std::filesystem::temp_directory_path() / "mapweave-bench") {
    std::filesystem::create_directories(path);
    dos::mount(path.string());
  }
  ~bench_folder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

void bm_map_save(benchmark::State& state) {
  bench_machine m;
  bench_folder folder;
  static mapweave map;
  fill_map(map);
  for (auto _ : state) benchmark::DoNotOptimize(map.save("BIG.MWV"));
}
BENCHMARK(bm_map_save);

void bm_map_load(benchmark::State& state) {
  bench_machine m;
  bench_folder folder;
  static mapweave map;
  fill_map(map);
  map.save("BIG.MWV");
  for (auto _ : state) benchmark::DoNotOptimize(map.load("BIG.MWV"));
}
BENCHMARK(bm_map_load);

// A write of as many bytes as the map file holds, synced to the disk: the
// least a save that survives a crash can cost.
void bm_synced_write(benchmark::State& state) {
  bench_folder folder;
  const std::vector<unsigned char> bytes(20 + 8 + 2 * 255 * 255, 1);
  const std::string file = (folder.path / "PLAIN.BIN").string();
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    ::fsync(::fileno(f));
    std::fclose(f);
  }
}
BENCHMARK(bm_synced_write);

// A plain read of the same bytes, opened by their DOS name as every load
// must open a world file: the name found whatever its case and checked to
// stay inside the world folder.
void bm_plain_read(benchmark::State& state) {
  bench_folder folder;
  std::vector<unsigned char> bytes(20 + 8 + 2 * 255 * 255, 1);
  const std::string file = (folder.path / "PLAIN.BIN").string();
  std::FILE* out = std::fopen(file.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  for (auto _ : state) {
    std::FILE* f = dos::fopen("PLAIN.BIN", "rb");
    benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
  }
}
BENCHMARK(bm_plain_read);

}  // namespace
