// What a present costs per frame: screen memory through the colour
// registers into ARGB, the pointer laid over it, the upload into the
// texture and the stretch onto the window, against writing as many bytes
// as the window's picture holds with memset. The presents run on SDL's
// dummy video driver: all the work of this process, no display needed.
// bench/run.sh runs them again with SDL_VIDEODRIVER=x11 on a virtual X
// server of 1920 x 1440, a shown window and a real full screen, where the
// time includes the X server copying the picture in.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/machine.h"
#include "platform/sdl_machine.h"

namespace {

// A screen like the editor's: tiles of many colours, not one flat fill.
std::vector<std::uint8_t> busy_screen() {
  std::vector<std::uint8_t> screen(pc::SCREEN_BYTES);
  for (int y = 0; y < pc::SCREEN_ROWS; ++y)
    for (int x = 0; x < pc::SCREEN_COLUMNS; ++x)
      screen[y * pc::SCREEN_COLUMNS + x] = static_cast<std::uint8_t>((x / 16) * 13 + (y / 16) * 7 + x % 3);
  return screen;
}

void BM_FrameToArgb(benchmark::State& state) {
  const std::vector<std::uint8_t> screen = busy_screen();
  std::vector<std::uint32_t> argb(pc::SCREEN_BYTES);
  for (auto _ : state) {
    pc::frame_to_argb(screen.data(), pc::default_vga_palette(), 0xFF, argb.data());
    benchmark::DoNotOptimize(argb.data());
  }
  state.SetBytesProcessed(state.iterations() * pc::SCREEN_BYTES);
}
BENCHMARK(BM_FrameToArgb);

void BM_FrameWithPointer(benchmark::State& state) {
  const std::vector<std::uint8_t> screen = busy_screen();
  std::vector<std::uint32_t> argb(pc::SCREEN_BYTES);
  for (auto _ : state) {
    pc::frame_to_argb(screen.data(), pc::default_vga_palette(), 0xFF, argb.data());
    pc::overlay_pointer(argb.data(), 150, 90, 0, 0, pc::DEFAULT_POINTER_MASKS);
    benchmark::DoNotOptimize(argb.data());
  }
}
BENCHMARK(BM_FrameWithPointer);

bool draws(const pc::frame_window& window, const std::string& size) {
  const std::string described = window.description();
  return window.opened() && described.size() >= size.size() &&
         described.compare(described.size() - size.size(), size.size(), size) == 0;
}

// One whole present, as the machine makes it, on SDL's dummy video driver
// unless SDL_VIDEODRIVER names another, in a window of
// range(0) x range(1), or filling the desktop when range(2) is 1; where
// the desktop is of another size (the dummy driver's is 1024 x 768), in a
// window of that size, which draws as many pixels.
void BM_Present(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_DEFAULT);
  auto window = std::make_unique<pc::frame_window>(width, height, state.range(2) != 0);
  std::string how = state.range(2) != 0 ? "full screen" : "window";
  if (!draws(*window, size) && state.range(2) != 0) {
    window.reset();
    window = std::make_unique<pc::frame_window>(width, height, false);
    how = "window, the desktop is not " + size;
  }
  if (!draws(*window, size)) {
    state.SkipWithError(("no window drawing " + size + ": " + window->description()).c_str());
    return;
  }
  const std::vector<std::uint8_t> screen = busy_screen();
  const pc::shown_pointer pointer{150, 90, 0, 0, pc::DEFAULT_POINTER_MASKS};
  const pc::shown_frame frame{screen.data(), pc::default_vga_palette(), 0xFF, &pointer};
  for (auto _ : state) window->present(frame);
  state.SetLabel(window->description() + " (" + how + ")");
  state.SetBytesProcessed(state.iterations() * width * height * 4);
}
BENCHMARK(BM_Present)->Args({960, 720, 0})->Args({1920, 1440, 1})->Unit(benchmark::kMicrosecond);

// The floor: the bytes of the same picture (4 a pixel) written with memset.
void BM_MemsetPicture(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0) * state.range(1) * 4);
  std::vector<std::uint8_t> picture(bytes);
  std::uint8_t value = 1;
  for (auto _ : state) {
    std::memset(picture.data(), value++, bytes);
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_MemsetPicture)->Args({960, 720})->Args({1920, 1440})->Unit(benchmark::kMicrosecond);

}  // namespace
