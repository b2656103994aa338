/*
 * Turns palette-indexed screen bytes into opaque ARGB pixels, combines a pointer shape with them
 * and enlarges the result into a pitched target. The functions share no state and work on buffers
 * the caller owns: frame_to_argb has to fill the frame before overlay_pointer changes it in place
 * or stretch_frame reads it.
 */
#include "platform/frame.h"

#include <cstring>

namespace pc {

namespace {

// The screen pixel under the centre of a target offset along one axis.
int source_of(int offset, int pixels, int span) {
  // The centre, offset + 0.5, is doubled to stay in integers: for 320 pixels over a span of 640,
  // offset 3 gives 7 * 320 / 1280 = 1. The result stays below pixels while offset is below span.
  return static_cast<int>((2LL * offset + 1) * pixels / (2LL * span));
}

// One target row from one screen row: each screen pixel FACTOR times.
template <int FACTOR>
void widen_by(const std::uint32_t* in, std::uint32_t* out) {
  for (int x = 0; x < SCREEN_COLUMNS; ++x, out += FACTOR)
    for (int k = 0; k < FACTOR; ++k) out[k] = in[x];
}

// The same where screen pixels take runs of target pixels of their own.
void widen_by_runs(const std::uint32_t* in, std::uint32_t* out, const int* runs) {
  for (int x = 0; x < SCREEN_COLUMNS; ++x)
    for (int k = 0; k < runs[x]; ++k) *out++ = in[x];
}

}  // namespace

void frame_to_argb(const std::uint8_t* screen, const std::uint8_t* dac, std::uint8_t pel_mask,
                   std::uint32_t* argb) {
  std::uint32_t colours[DAC_REGISTERS];
  for (int reg = 0; reg < DAC_REGISTERS; ++reg) {
    const std::uint8_t* entry = dac + 3 * reg;
    colours[reg] = 0xFF000000u | (std::uint32_t{expand_component(entry[0])} << 16) |
                   (std::uint32_t{expand_component(entry[1])} << 8) | expand_component(entry[2]);
  }
  // The mask acts on the index, not the colour: with pel_mask 0x0F, byte 0x1F shows register 0x0F.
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
      // Screen and pointer bits 1,0 keep the pixel, 1,1 invert it, 0,0 give black and 0,1 white.
      if (!(masks[row] & bit)) rgb = 0;
      if (masks[16 + row] & bit) rgb ^= 0x00FFFFFFu;
      pixel = 0xFF000000u | rgb;
    }
  }
}

void stretch_frame(const std::uint32_t* frame, std::uint8_t* target, int pitch, const area& picture) {
  if (picture.width <= 0 || picture.height <= 0) return;
  int runs[SCREEN_COLUMNS] = {};
  // The runs add up to picture.width, so widen_by_runs fills exactly one row. A width of 480 gives
  // runs of 1, 2, 1, 2 and so on.
  for (int x = 0; x < picture.width; ++x) ++runs[source_of(x, SCREEN_COLUMNS, picture.width)];
  const int factor = picture.width % SCREEN_COLUMNS == 0 ? picture.width / SCREEN_COLUMNS : 0;
  const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * sizeof(std::uint32_t);
  const std::uint32_t* previous = nullptr;
  int previous_source = -1;
  for (int y = 0; y < picture.height; ++y) {
    auto* out =
        reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(picture.y + y) * pitch) +
        picture.x;
    const int source = source_of(y, SCREEN_ROWS, picture.height);
    // The source row never decreases as y grows, so rows sharing one are neighbours and the
    // finished row can be copied. The initial -1 matches no row, so previous is set before its
    // first use.
    if (source == previous_source) {
      std::memcpy(out, previous, row_bytes);
      continue;
    }
    const std::uint32_t* in = frame + source * SCREEN_COLUMNS;
    switch (factor) {
      case 1: std::memcpy(out, in, row_bytes); break;
      case 2: widen_by<2>(in, out); break;
      case 3: widen_by<3>(in, out); break;
      case 4: widen_by<4>(in, out); break;
      case 6: widen_by<6>(in, out); break;
      default: widen_by_runs(in, out, runs); break;
    }
    previous = out;
    previous_source = source;
  }
}

}  // namespace pc
