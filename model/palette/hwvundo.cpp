/*
 * Copies all 256 colours when an action starts, compares them with the palette at commit, and
 * hands the history one step spanning the changed registers. The step holds both sets of colours,
 * so undo and redo are the same walk through setcolor, which also updates a screen showing the
 * palette.
 */
#include "model/palette/hwvundo.h"

#include <algorithm>
#include <new>

#include "model/files/history.h"

namespace {

bool samecolor(const rgbcolor& a, const rgbcolor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The run of colours from the first that changed to the last.
class colours_step : public history_step {
 public:
  colours_step(hueweave& palette, const char* what, int from, int many, const rgbcolor* was,
               const rgbcolor* now)
      : history_step(palette, what), first(from), count(many) {
    // Packed from index 0: before[k] and after[k] belong to register first + k.
    std::copy(was + first, was + first + count, before);
    std::copy(now + first, now + first + count, after);
  }

  bool put(io_file& document, bool undoing) override {
    hueweave& palette = static_cast<hueweave&>(document);
    const rgbcolor* colors = undoing ? before : after;
    for (int k = 0; k < count; ++k) palette.setcolor(first + k, colors[k]);
    return true;
  }
  // The arrays lie inside the object, so a step costs the same whatever its count.
  std::size_t bytes() const override { return sizeof *this; }

 private:
  int first;
  int count;
  rgbcolor before[PALETTE_REGISTERS];
  rgbcolor after[PALETTE_REGISTERS];
};

void takecolors(const hueweave& palette, rgbcolor* colors) {
  for (int reg = 0; reg < PALETTE_REGISTERS; ++reg) colors[reg] = palette.getcolor(reg);
}

}  // namespace

colours_change::colours_change(hueweave* onpalette)
    : palette(onpalette), identity(onpalette ? onpalette->getidentity() : 0) {
  if (palette) takecolors(*palette, before);
}

void colours_change::commit(edit_history& history, const char* what) {
  if (!palette || palette->getidentity() != identity) return;
  rgbcolor after[PALETTE_REGISTERS];
  takecolors(*palette, after);
  int first = 0;
  while (first < PALETTE_REGISTERS && samecolor(before[first], after[first])) ++first;
  if (first == PALETTE_REGISTERS) return;
  // Needs no bound, since register first is known to differ. With only 70 and 75 changed, the step
  // covers 70..75, six colours.
  int last = PALETTE_REGISTERS - 1;
  while (samecolor(before[last], after[last])) --last;
  history.record(std::unique_ptr<history_step>(
                     new (std::nothrow) colours_step(*palette, what, first, last - first + 1, before, after)),
                 *palette);
}
