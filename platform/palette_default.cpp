// The colour table the video BIOS loads when it sets mode 13h, and the
// mouse driver's default pointer.
#include <array>

#include "platform/machine.h"

namespace pc {

namespace {

using table = std::array<std::uint8_t, DAC_REGISTERS * 3>;

constexpr std::uint8_t TEXT_COLOURS[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                              {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                              {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                              {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

constexpr std::uint8_t GREY_RAMP[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Five levels per wheel, from the wheel's minimum to its maximum: three
// saturations at each of three intensities.
constexpr std::uint8_t WHEEL_LEVELS[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                             {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                             {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};

// The 24 hues of a wheel as level numbers of (red, green, blue): blue,
// through magenta, red, yellow, green and cyan back towards blue.
constexpr std::uint8_t HUES[24][3] = {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3},
                                      {4, 0, 2}, {4, 0, 1}, {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0},
                                      {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {0, 4, 1},
                                      {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};

constexpr table build_default_palette() {
  table t{};
  for (int reg = 0; reg < 16; ++reg)
    for (int c = 0; c < 3; ++c) t[3 * reg + c] = TEXT_COLOURS[reg][c];
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) t[3 * (16 + i) + c] = GREY_RAMP[i];
  for (int wheel = 0; wheel < 9; ++wheel)
    for (int hue = 0; hue < 24; ++hue)
      for (int c = 0; c < 3; ++c) t[3 * (32 + 24 * wheel + hue) + c] = WHEEL_LEVELS[wheel][HUES[hue][c]];
  return t;  // 248..255 stay black
}

constexpr table DEFAULT_TABLE = build_default_palette();

}  // namespace

const std::uint8_t* default_vga_palette() { return DEFAULT_TABLE.data(); }

// An arrow ten pixels wide and sixteen high, white with a black rim. The
// screen mask keeps the picture where it is 1; the pointer mask is then
// XORed in, so mask 0 with pointer 1 paints white and both 0 paint black.
// Bit 15 of a word is the leftmost pixel.
const int DEFAULT_POINTER_MASKS[32] = {
    // screen mask
    0x7FFF, 0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F, 0x003F, 0x01FF, 0x10FF, 0x30FF,
    0x787F, 0xF87F, 0xFCFF,
    // pointer mask
    0x0000, 0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7C00, 0x6C00, 0x4600, 0x0600,
    0x0300, 0x0300, 0x0000};

}  // namespace pc
