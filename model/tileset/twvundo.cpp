/*
 * Copies blocks out of a tile set before and after a change and hands both copies to the history
 * as one step. The constructors take the first copy; commit takes the second, compares the two and
 * moves them into a step. Undoing writes the first copy back over the set, redoing the second. The
 * copies are moved out at commit, so a change object serves for one commit.
 */
#include "model/tileset/twvundo.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "model/files/history.h"
#include "platform/storage.h"

namespace {

using blocks = std::unique_ptr<tileweaveblock[]>;

// Null when there is no memory; the caller makes sure the run lies inside the set.
blocks copyof(const tileweave& set, int first, int count) {
  blocks copy = pc::newstorage<tileweaveblock>(static_cast<std::size_t>(count), false);
  if (!copy) return nullptr;
  for (int k = 0; k < count; ++k) copy[k] = set.getblocks()[first + k];
  return copy;
}


bool sameblocks(const tileweaveblock* a, const tileweaveblock* b, int count) {
  for (int k = 0; k < count; ++k)
    if (!same_blocks(a[k], b[k])) return false;
  return true;
}

void putblocks(tileweave& set, int first, int count, const tileweaveblock* from) {
  for (int k = 0; k < count; ++k) set.getblocks()[first + k] = from[k];
}

class blocks_step : public history_step {
 public:
  blocks_step(tileweave& set, const char* what, int from, int many, blocks was, blocks now)
      : history_step(set, what), first(from), count(many), before(std::move(was)), after(std::move(now)) {}

  bool put(io_file& document, bool undoing) override {
    tileweave& set = static_cast<tileweave&>(document);
    // The set may have fewer blocks by now. Testing the last block is enough, since first is never
    // negative, and it also fails for a set without storage.
    if (!set.hasblock(first + count - 1)) return false;
    putblocks(set, first, count, undoing ? before.get() : after.get());
    return true;
  }
  std::size_t bytes() const override { return sizeof *this + 2u * count * sizeof(tileweaveblock); }

 private:
  int first;
  int count;
  ::blocks before;
  ::blocks after;
};

class tileset_step : public history_step {
 public:
  tileset_step(tileweave& set, const char* what, int wascount, blocks was, int nowcount, blocks now)
      : history_step(set, what),
        beforecount(wascount),
        aftercount(nowcount),
        before(std::move(was)),
        after(std::move(now)) {}

  bool put(io_file& document, bool undoing) override {
    tileweave& set = static_cast<tileweave&>(document);
    const int count = undoing ? beforecount : aftercount;
    // Resizing comes first, so that the storage has room for all the blocks put back; if it fails,
    // no block is written.
    if (set.resizeblocks(count) != NO_ERROR) return false;
    putblocks(set, 0, count, undoing ? before.get() : after.get());
    return true;
  }
  std::size_t bytes() const override {
    return sizeof *this + static_cast<std::size_t>(beforecount + aftercount) * sizeof(tileweaveblock);
  }
  history_reach reach() const override { return history_reach::editors; }

 private:
  int beforecount;
  int aftercount;
  ::blocks before;
  ::blocks after;
};

}  // namespace

// With 32 blocks, a run of 5 from 30 becomes 2 blocks, and one of 5 from -2 becomes blocks 0 to 2.
// The count is worked out from the clipped first, so first must stay declared before it.
blocks_change::blocks_change(tileweave& onset, int from, int many)
    : set(onset),
      first(std::max(from, 0)),
      count(onset.getblocks() ? std::max(0, std::min(from + many, onset.getnumofblocks()) - first) : 0) {
  if (count > 0) before = copyof(set, first, count);
}

void blocks_change::commit(edit_history& history, const char* what) {
  if (count == 0 || !set.hasblock(first + count - 1)) return;
  blocks after = copyof(set, first, count);
  if (before && after && sameblocks(before.get(), after.get(), count)) return;
  std::unique_ptr<history_step> step;
  if (before && after)
    step.reset(new (std::nothrow) blocks_step(set, what, first, count, std::move(before), std::move(after)));
  // Without memory for a copy or the step, record still gets the set, but with a null step.
  history.record(std::move(step), set);
}

tileset_change::tileset_change(tileweave& onset)
    : set(onset), count(onset.getblocks() ? onset.getnumofblocks() : 0) {
  if (count > 0) before = copyof(set, 0, count);
}

void tileset_change::commit(edit_history& history, const char* what) {
  const int now = set.getblocks() ? set.getnumofblocks() : 0;
  if (now == 0) return;
  // A set that had no blocks has no state a step could go back to; it
  // changed all the same.
  if (count == 0) return set.markchanged();
  blocks after = copyof(set, 0, now);
  // The counts are compared first, as sameblocks reads now blocks from both copies and before
  // holds only count.
  if (now == count && before && after && sameblocks(before.get(), after.get(), now)) return;
  std::unique_ptr<history_step> step;
  if (before && after)
    step.reset(new (std::nothrow) tileset_step(set, what, count, std::move(before), now, std::move(after)));
  history.record(std::move(step), set);
}
