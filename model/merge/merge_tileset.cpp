// Tile sets merge block by block, and inside a block attribute field by
// attribute field and pixel by pixel, so that two people painting
// different pixels of one block both keep their work. A block count one
// side changed is taken with the other side's edits of the blocks that
// remain; blocks both sides added, and a count that would drop blocks the
// other side changed, are a conflict of the count.
#include <algorithm>
#include <cstring>
#include <string>

#include "model/merge/merge.h"
#include "model/merge/merging.h"
#include "model/tileset/blockfields.h"

namespace {

using merging::conflict_of;

struct reserved_bytes {
  std::uint8_t b[sizeof tileweaveblock::reserved];
  bool operator==(const reserved_bytes& o) const { return std::memcmp(b, o.b, sizeof b) == 0; }
};

reserved_bytes reserved_of(const tileweaveblock& block) {
  reserved_bytes r;
  std::memcpy(r.b, block.reserved, sizeof r.b);
  return r;
}

std::string reserved_words(const reserved_bytes& r) {
  std::string words;
  for (std::uint8_t v : r.b) words += (words.empty() ? "" : " ") + std::to_string(v);
  return words;
}


std::string block_unit(int block) { return "block " + std::to_string(block); }

class block_merge {
 public:
  block_merge(int number, const tileweaveblock& base, const tileweaveblock& ours,
              const tileweaveblock& theirs, std::vector<merge_conflict>& conflicts)
      : number_(number), base_(base), ours_(ours), theirs_(theirs), conflicts_(conflicts) {}

  void into(tileweaveblock& merged) {
    merged = ours_;
    if (same_blocks(ours_, theirs_)) return;
    for (const block_field& f : BLOCK_FIELDS)
      if (f.kind == block_field::reserved)
        merge_reserved(merged);
      else
        merge_field(f, merged);
    merge_pixels(merged);
  }

 private:
  merge_conflict field_conflict(const char* key, std::string b, std::string o, std::string t) const {
    merge_conflict c = conflict_of(block_unit(number_) + " " + key, std::move(b), std::move(o), std::move(t));
    c.field = key;
    c.block = number_;
    return c;
  }

  void merge_field(const block_field& f, tileweaveblock& merged) {
    const int b = block_field_value(base_, f), o = block_field_value(ours_, f),
              t = block_field_value(theirs_, f);
    const int value = merging::merged(b, o, t, conflicts_, [&] {
      merge_conflict c = field_conflict(f.key, std::to_string(b), std::to_string(o), std::to_string(t));
      c.theirs_value = {t};
      return c;
    });
    if (value != o) set_block_field_value(merged, f, value);
  }

  void merge_reserved(tileweaveblock& merged) {
    const reserved_bytes b = reserved_of(base_), o = reserved_of(ours_), t = reserved_of(theirs_);
    const reserved_bytes& r = merging::merged(b, o, t, conflicts_, [&] {
      merge_conflict c = field_conflict(block_field_of(BLOCK_RESERVED).key, reserved_words(b),
                                        reserved_words(o), reserved_words(t));
      c.theirs_value.assign(t.b, t.b + sizeof t.b);
      return c;
    });
    std::memcpy(merged.reserved, r.b, sizeof r.b);
  }

  void merge_pixels(tileweaveblock& merged) {
    for (int i = 0; i < TWVBITMAPSIZE; ++i) {
      const int b = base_.bitmap[i], o = ours_.bitmap[i], t = theirs_.bitmap[i];
      merged.bitmap[i] = static_cast<std::uint8_t>(merging::merged(b, o, t, conflicts_, [&] {
        const int x = i % TWVBLOCKWIDTH, y = i / TWVBLOCKWIDTH;
        merge_conflict c = conflict_of(
            block_unit(number_) + " pixel " + std::to_string(x) + ", " + std::to_string(y),
            "colour " + std::to_string(b), "colour " + std::to_string(o), "colour " + std::to_string(t));
        c.field = "pixel";
        c.block = number_;
        c.x = x;
        c.y = y;
        c.theirs_value = {t};
        return c;
      }));
    }
  }

  int number_;
  const tileweaveblock& base_;
  const tileweaveblock& ours_;
  const tileweaveblock& theirs_;
  std::vector<merge_conflict>& conflicts_;
};

// Both sides added blocks past the base's, and not the same ones.
bool added_differently(const tileweave& base, const tileweave& ours, const tileweave& theirs) {
  const int b = base.getnumofblocks(), o = ours.getnumofblocks(), t = theirs.getnumofblocks();
  if (o <= b || t <= b) return false;
  if (o != t) return true;
  for (int i = b; i < o; ++i)
    if (!same_blocks(ours.getblocks()[i], theirs.getblocks()[i])) return true;
  return false;
}

// How many of side's blocks from first on it changed from base (blocks
// base does not have count as changed).
int changed_from(const tileweave& base, const tileweave& side, int first) {
  int changed = 0;
  for (int i = first; i < side.getnumofblocks(); ++i)
    if (!base.hasblock(i) || !same_blocks(base.getblocks()[i], side.getblocks()[i])) ++changed;
  return changed;
}

std::string count_words(int count, int base, const char* more) {
  std::string words = std::to_string(count);
  if (count > base)
    words += " (blocks " + std::to_string(base) + (count - base > 1 ? "-" + std::to_string(count - 1) : "") +
             " added" + more + ")";
  return words;
}

std::string count_words(int count, int changed_past) {
  if (changed_past == 0) return std::to_string(count);
  return std::to_string(count) + " (" + std::to_string(changed_past) +
         (changed_past == 1 ? " changed block" : " changed blocks") + " past the other's count)";
}

// The result's count: the one side's that changed it, or ours when both
// changed it differently or added different blocks, or when one side's
// count would drop blocks the other side changed (no work goes without a
// word).
int merged_count(const tileweave& base, const tileweave& ours, const tileweave& theirs,
                 std::vector<merge_conflict>& conflicts) {
  const int b = base.getnumofblocks(), o = ours.getnumofblocks(), t = theirs.getnumofblocks();
  const auto count_conflict = [&](std::string ourwords, std::string theirwords) {
    merge_conflict c = conflict_of("block count", std::to_string(b), std::move(ourwords), std::move(theirwords));
    c.field = "count";
    c.theirs_value = {t};
    return c;
  };
  if (added_differently(base, ours, theirs)) {
    const char* more = o == t ? ", not the same as the other's" : "";
    conflicts.push_back(count_conflict(count_words(o, b, more), count_words(t, b, more)));
    return o;
  }
  bool differ = false;
  const int count = merging::merged(b, o, t, conflicts, [&] {
    differ = true;
    return count_conflict(std::to_string(o), std::to_string(t));
  });
  if (differ || o == t) return count;
  const int ourslost = changed_from(base, ours, count), theirslost = changed_from(base, theirs, count);
  if (ourslost == 0 && theirslost == 0) return count;
  conflicts.push_back(count_conflict(count_words(o, ourslost), count_words(t, theirslost)));
  return o;
}

}  // namespace

// Everything is worked out before into changes, so into may be one of
// the three.
merge_result merge_tilesets(const tileweave& base, const tileweave& ours, const tileweave& theirs,
                            tileweave& into) {
  merge_result result;
  const int count = merged_count(base, ours, theirs, result.conflicts);
  if (count < 1) {
    result.code = GENERIC_ERROR;
    result.why = "the merged tile set would have no blocks";
    return result;
  }
  std::unique_ptr<tileweaveblock[]> blocks = tileweave::newblocks(count);
  if (!blocks) return merging::no_memory("tile set");
  for (int i = 0; i < count; ++i) {
    if (base.hasblock(i) && ours.hasblock(i) && theirs.hasblock(i))
      block_merge(i, base.getblocks()[i], ours.getblocks()[i], theirs.getblocks()[i], result.conflicts)
          .into(blocks[i]);
    else if (ours.hasblock(i))
      blocks[i] = ours.getblocks()[i];
    else if (theirs.hasblock(i))
      blocks[i] = theirs.getblocks()[i];
  }
  if (!into.create(count, std::move(blocks)).ok()) return merging::no_memory("tile set");
  return result;
}
