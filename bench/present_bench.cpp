// What a present costs per frame: screen memory through the colour
// registers into ARGB, the pointer laid over it, and the upload of the
// picture into a texture.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/frame.h"
#include "platform/machine.h"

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

// The upload to a streaming texture on SDL's software renderer, in a
// hidden window; needs a display (a virtual one does).
void BM_TextureUpload(benchmark::State& state) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no video device");
    return;
  }
  SDL_Window* window = SDL_CreateWindow("present bench", 0, 0, 960, 720, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   pc::SCREEN_COLUMNS, pc::SCREEN_ROWS)
               : nullptr;
  if (!texture) {
    state.SkipWithError("no software renderer");
  } else {
    std::vector<std::uint32_t> argb(pc::SCREEN_BYTES);
    pc::frame_to_argb(busy_screen().data(), pc::default_vga_palette(), 0xFF, argb.data());
    for (auto _ : state)
      SDL_UpdateTexture(texture, nullptr, argb.data(), pc::SCREEN_COLUMNS * sizeof(std::uint32_t));
    state.SetLabel(SDL_GetCurrentVideoDriver());
  }
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_TextureUpload);

}  // namespace
