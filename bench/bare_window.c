/* The floor for the window figures of bench/run.sh: the least SDL2
   program that shows a 320 x 200 frame, stretched to a 960 x 720 window
   with SDL's default choices, then waits for events until it is closed. */
#include <SDL.h>

int main(int argc, char** argv) {
  static Uint32 frame[320 * 200];
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  SDL_Event event;
  (void)argc;
  (void)argv;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, 0);
  renderer = window ? SDL_CreateRenderer(window, -1, 0) : NULL;
  texture = renderer
                ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200)
                : NULL;
  if (!texture) return 1;
  for (int i = 0; i < 320 * 200; ++i) frame[i] = 0xFF000000u | (Uint32)((i % 320) / 20 * 0x100F0Au);
  SDL_UpdateTexture(texture, NULL, frame, 320 * sizeof(Uint32));
  SDL_RenderCopy(renderer, texture, NULL, NULL);
  SDL_RenderPresent(renderer);
  while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
  }
  SDL_Quit();
  return 0;
}
