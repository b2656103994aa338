// The overview of the largest map: a colour for every block of eight full
// tile sets, then one pixel for each of the cells that fit the screen.
#include <benchmark/benchmark.h>

#include "editors/map/mwvmap.h"
#include "model/map/mwv.h"
#include "platform/scripted.h"
#include "screen/vga.h"

namespace {

struct installed_screen {
  installed_screen() {
    pc::use_machine(&machine);
    initvga();
  }
  ~installed_screen() { pc::use_machine(nullptr); }
  pc::scripted_machine machine;
};

constexpr int SIDE = 255;
constexpr int BLOCKS = 255;

// Pictures of many colours, so that counting has work to do.
void fillsets(mapweave& map) {
  map.header.num_of_tileweaves = MAXTWVS;
  for (int t = 0; t < MAXTWVS; ++t) {
    map.tilesets[t].resizeblocks(BLOCKS);
    tileweaveblock* blocks = map.tilesets[t].getblocks();
    for (int b = 0; b < BLOCKS; ++b)
      for (int p = 0; p < TWVBITMAPSIZE; ++p)
        blocks[b].bitmap[p] = static_cast<std::uint8_t>((p * 7 + b * 13 + t * 31) % (p % 64 + 1));
  }
}

void fillcells(mapweave& map) {
  map.resizecells(SIDE, SIDE);
  for (int i = 0; i < SIDE * SIDE; ++i) {
    map.gettileweave_data()[i] = static_cast<unsigned char>(i % MAXTWVS);
    map.getblock_data()[i] = static_cast<unsigned char>((i / MAXTWVS) % BLOCKS);
  }
}

void bm_overview_largest_map(benchmark::State& state) {
  installed_screen s;
  mapweave map;
  fillsets(map);
  fillcells(map);
  mapweave_map overview;
  overview.setmwv(&map);
  overview.settwv(&map.tilesets[0]);
  for (auto _ : state) {
    overview.show();
    benchmark::DoNotOptimize(s.machine.screen());
  }
}
BENCHMARK(bm_overview_largest_map)->Unit(benchmark::kMicrosecond);

}  // namespace
