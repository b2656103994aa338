#include "platform/frame.h"

namespace pc {

void frame_to_argb(const std::uint8_t* screen, const std::uint8_t* dac, std::uint8_t pel_mask,
                   std::uint32_t* argb) {
  std::uint32_t colours[DAC_REGISTERS];
  for (int reg = 0; reg < DAC_REGISTERS; ++reg) {
    const std::uint8_t* entry = dac + 3 * reg;
    colours[reg] = 0xFF000000u | (std::uint32_t{expand_component(entry[0])} << 16) |
                   (std::uint32_t{expand_component(entry[1])} << 8) | expand_component(entry[2]);
  }
  for (int i = 0; i < SCREEN_BYTES; ++i) argb[i] = colours[screen[i] & pel_mask];
}

void overlay_pointer(std::uint32_t* argb, int x, int y, int hotspot_x, int hotspot_y, const int* masks) {
  const int left = x - hotspot_x;
  const int top = y - hotspot_y;
  for (int row = 0; row < 16; ++row) {
    const int sy = top + row;
    if (sy < 0 || sy >= SCREEN_ROWS) continue;
    for (int column = 0; column < 16; ++column) {
      const int sx = left + column;
      if (sx < 0 || sx >= SCREEN_COLUMNS) continue;
      const int bit = 0x8000 >> column;
      std::uint32_t& pixel = argb[sy * SCREEN_COLUMNS + sx];
      std::uint32_t rgb = pixel & 0x00FFFFFFu;
      if (!(masks[row] & bit)) rgb = 0;
      if (masks[16 + row] & bit) rgb ^= 0x00FFFFFFu;
      pixel = 0xFF000000u | rgb;
    }
  }
}

}  // namespace pc
