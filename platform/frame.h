// Turning screen memory into a picture of true colours: through the
// colour registers (6 bits a component) and, where wanted, with the
// pointer laid over it. Screen memory itself is never changed.
#ifndef PLATFORM_FRAME_H
#define PLATFORM_FRAME_H

#include <cstdint>

#include "platform/machine.h"
#include "platform/sdl_geometry.h"

namespace pc {

// One 8-bit channel from a 6-bit DAC component, so that 63 becomes 255.
constexpr std::uint8_t expand_component(std::uint8_t six_bits) {
  return static_cast<std::uint8_t>((six_bits << 2) | (six_bits >> 4));
}

// 0xAARRGGBB for every screen pixel (320 x 200), alpha opaque.
void frame_to_argb(const std::uint8_t* screen, const std::uint8_t* dac, std::uint8_t pel_mask,
                   std::uint32_t* argb);

// Lays the 16 x 16 pointer of the driver masks over an ARGB frame with its
// hot spot at screen pixel (x, y), as the driver draws it: the screen mask
// ANDed with the picture, then the pointer mask XORed in.
void overlay_pointer(std::uint32_t* argb, int x, int y, int hotspot_x, int hotspot_y, const int* masks);

// Draws a 320 x 200 frame of 32-bit pixels stretched over the picture
// area of a target of 32-bit pixels (pitch: bytes a row), nearest
// neighbour: each target pixel shows the screen pixel under its centre,
// as a nearest-neighbour GPU scale does. Nothing outside the picture area
// is written.
void stretch_frame(const std::uint32_t* frame, std::uint8_t* target, int pitch, const area& picture);

// The pointer's screen pixel for a machine: its driver column halved.
inline int pointer_screen_x(const machine& m) { return m.pointer_column() / 2; }

}  // namespace pc

#endif
