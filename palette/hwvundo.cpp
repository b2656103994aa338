/*
 * Snapshots all the colour registers before an action and compares them at commit, so that undo
 * and redo can put back the one run of registers spanning every change.
 */
#include "palette/hwvundo.h"

#include <cstring>
#include <new>

#include "files/history.h"
#include "screen/vga.h"

namespace {

// The run of registers from the first that changed to the last.
class colours_step : public history_step {
 public:
  colours_step(hueweave& palette, const char* what, int from, int many, const unsigned char* was,
               const unsigned char* now)
      : history_step(palette, what), first(from), count(many) {
    // The snapshots start at register 0 but the step's arrays start at its run, as setpalette
    // expects.
    std::memcpy(before, was + 3 * first, 3 * count);
    std::memcpy(after, now + 3 * first, 3 * count);
  }

  // Only the registers are written; the document's own colours follow when getpal next takes them
  // back.
  bool put(io_file&, bool undoing) override {
    setpalette(first, count, undoing ? before : after);
    return true;
  }
  std::size_t bytes() const override { return sizeof *this; }

 private:
  int first;
  int count;
  unsigned char before[3 * PALETTE_REGISTERS];
  unsigned char after[3 * PALETTE_REGISTERS];
};

}  // namespace

colours_change::colours_change() : palette(hueweave::shownpalette()) {
  storepalette(0, PALETTE_REGISTERS, before);
}

void colours_change::commit(const char* what) {
  if (!palette || palette != hueweave::shownpalette()) return;
  unsigned char after[3 * PALETTE_REGISTERS];
  storepalette(0, PALETTE_REGISTERS, after);
  int first = 0;
  while (first < PALETTE_REGISTERS && std::memcmp(before + 3 * first, after + 3 * first, 3) == 0) ++first;
  if (first == PALETTE_REGISTERS) return;
  // This search needs no bound because register first is known to differ. Changes to 70 and 90
  // alone give first 70, last 90 and a count of 21.
  int last = PALETTE_REGISTERS - 1;
  while (std::memcmp(before + 3 * last, after + 3 * last, 3) == 0) --last;
  history.record(std::unique_ptr<history_step>(
                     new (std::nothrow) colours_step(*palette, what, first, last - first + 1, before, after)),
                 *palette);
}
