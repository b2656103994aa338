// The screen primitives against plain fills and copies of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/scripted.h"
#include "screen/vga.h"

namespace {

// Puts a scripted machine in place for as long as one benchmark runs, so that the drawing calls
// and the plain memory writes reach the same screen memory.
struct installed_screen {
  installed_screen() {
    // The machine is installed before initvga runs. The destructor takes it out again before the
    // member itself is destroyed, so no pointer to a dead machine stays behind.
    pc::use_machine(&machine);
    initvga();
  }
  ~installed_screen() { pc::use_machine(nullptr); }
  pc::scripted_machine machine;
};

void bm_drawbox_full_screen(benchmark::State& state) {
  installed_screen s;
  unsigned char colour = 1;
  for (auto _ : state) {
    drawbox(0, 0, SCREENWIDTH, SCREENHEIGHT, colour, static_cast<unsigned char>(colour + 1));
    benchmark::DoNotOptimize(s.machine.screen());
    // The colour runs 1, 2, ... 200 and back to 1, since 200 % 200 + 1 is 1. The colour + 1 passed
    // to drawbox is thus 201 at the highest and never wraps in a byte.
    colour = static_cast<unsigned char>(colour % 200 + 1);
  }
  state.SetBytesProcessed(state.iterations() * SCREENMEMORYSIZE);
}
BENCHMARK(bm_drawbox_full_screen);

void bm_memset_full_screen(benchmark::State& state) {
  installed_screen s;
  unsigned char colour = 1;
  for (auto _ : state) {
    std::memset(s.machine.screen(), colour, SCREENMEMORYSIZE);
    benchmark::DoNotOptimize(s.machine.screen());
    colour = static_cast<unsigned char>(colour % 200 + 1);
  }
  // Counted as in the drawbox benchmark, a full screen an iteration, so the two byte rates compare
  // directly.
  state.SetBytesProcessed(state.iterations() * SCREENMEMORYSIZE);
}
BENCHMARK(bm_memset_full_screen);

void bm_writebitmap_full_screen(benchmark::State& state) {
  installed_screen s;
  std::vector<unsigned char> picture(SCREENMEMORYSIZE, 7);
  for (auto _ : state) {
    writebitmap(0, 0, SCREENWIDTH, SCREENHEIGHT, picture.data());
    benchmark::DoNotOptimize(s.machine.screen());
  }
  state.SetBytesProcessed(state.iterations() * SCREENMEMORYSIZE);
}
BENCHMARK(bm_writebitmap_full_screen);

void bm_memcpy_full_screen(benchmark::State& state) {
  installed_screen s;
  std::vector<unsigned char> picture(SCREENMEMORYSIZE, 7);
  for (auto _ : state) {
    std::memcpy(s.machine.screen(), picture.data(), SCREENMEMORYSIZE);
    benchmark::DoNotOptimize(s.machine.screen());
  }
  state.SetBytesProcessed(state.iterations() * SCREENMEMORYSIZE);
}
BENCHMARK(bm_memcpy_full_screen);

// Blocks of the size the editors draw: 24 x 20.
void bm_writebitmap_block(benchmark::State& state) {
  installed_screen s;
  // 480 bytes, one a pixel. No byte count is reported here, so the result is the time of a call.
  std::vector<unsigned char> block(24 * 20, 9);
  for (auto _ : state) {
    writebitmap(100, 80, 24, 20, block.data());
    benchmark::DoNotOptimize(s.machine.screen());
  }
}
BENCHMARK(bm_writebitmap_block);

}  // namespace
