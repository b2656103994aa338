// The small documents: a palette merges register by register, a serial
// table entry by entry (by its serial number, which maps store and so
// must never change under them), the configuration field by field.
#include <algorithm>
#include <cstring>
#include <string>

#include "model/merge/merge.h"
#include "model/merge/merging.h"

namespace {

using merging::conflict_of;

// --- Palettes

int packed(const rgbcolor& c) { return c.red << 16 | c.green << 8 | c.blue; }

rgbcolor unpacked(int v) {
  return rgbcolor{static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
                  static_cast<unsigned char>(v)};
}

std::string colour_words(const rgbcolor& c) {
  return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

// Registers first .. last, empty when last < first.
struct register_run {
  int first = PALETTE_REGISTERS;
  int last = -1;
  void cover(int from, int to) {
    if (to < from) return;
    first = std::min(first, from);
    last = std::max(last, to);
  }
  void cover(const hueweave& p) { cover(p.getfirst_color(), p.getfirst_color() + p.getnum_of_colors() - 1); }
};

bool in_run(const hueweave& p, int reg) {
  return reg >= p.getfirst_color() && reg < p.getfirst_color() + p.getnum_of_colors();
}

// A side whose run no longer holds a register the base's held says nothing
// of it: what its storage holds there is no colour of its file.
rgbcolor side_colour(const hueweave& side, const hueweave& base, int reg) {
  return in_run(side, reg) || !in_run(base, reg) ? side.getcolor(reg) : base.getcolor(reg);
}

// --- Serial tables

// An entry's path, or none past the table's entries.
struct table_entry {
  bool present = false;
  std::string path;
  bool operator==(const table_entry& o) const { return present == o.present && path == o.path; }
};

table_entry entry_of(const serial_table& t, int n) {
  if (n >= t.getnum_of_entries()) return {};
  const char* bytes = t.getentry(n).getbytes();
  return {true, std::string(bytes, strnlen(bytes, MAX_PATH_LENGTH))};
}

std::string entry_words(const table_entry& e) { return e.present ? e.path : "none"; }

merge_conflict entry_conflict(int n, const table_entry& b, const table_entry& o, const table_entry& t) {
  merge_conflict c =
      conflict_of("entry " + std::to_string(n), entry_words(b), entry_words(o), entry_words(t));
  c.x = n;
  return c;
}

enum class entry_from { none, ours, theirs };

class table_merge {
 public:
  table_merge(const serial_table& base, const serial_table& ours, const serial_table& theirs)
      : base_(base), ours_(ours), theirs_(theirs) {}

  merge_result run(serial_table& into);

 private:
  void merge_entries();
  void close_gaps();
  bool conflicting(int n) const {
    return std::any_of(conflicts_.begin(), conflicts_.end(),
                       [n](const merge_conflict& c) { return c.x == n; });
  }

  const serial_table& base_;
  const serial_table& ours_;
  const serial_table& theirs_;
  entry_from from_[MAX_SERIAL_ENTRIES] = {};
  std::vector<merge_conflict> conflicts_;
};

void table_merge::merge_entries() {
  for (int n = 0; n < MAX_SERIAL_ENTRIES; ++n) {
    const table_entry b = entry_of(base_, n), o = entry_of(ours_, n), t = entry_of(theirs_, n);
    switch (merged_side_of(b, o, t)) {
      case merged_side::ours: from_[n] = o.present ? entry_from::ours : entry_from::none; break;
      case merged_side::theirs: from_[n] = t.present ? entry_from::theirs : entry_from::none; break;
      case merged_side::conflict:
        conflicts_.push_back(entry_conflict(n, b, o, t));
        from_[n] = o.present ? entry_from::ours : entry_from::none;
        break;
    }
  }
}

// The entries in use are always one run from 0. Where the merge left a
// hole before entries it keeps, the serial numbers after the hole must
// not move: ours' entry fills the hole when ours has one there, and
// else (ours' table ends there) the entries after it are theirs alone
// and are left out. Either way the unit is a conflict, kept as ours.
void table_merge::close_gaps() {
  int last = -1;
  for (int n = 0; n < MAX_SERIAL_ENTRIES; ++n)
    if (from_[n] != entry_from::none) last = n;
  for (int n = 0; n < last; ++n) {
    if (from_[n] != entry_from::none) continue;
    const table_entry o = entry_of(ours_, n);
    if (o.present) {
      if (!conflicting(n))
        conflicts_.push_back(entry_conflict(n, entry_of(base_, n), o, entry_of(theirs_, n)));
      from_[n] = entry_from::ours;
      continue;
    }
    for (int later = n + 1; later <= last; ++later) {
      if (from_[later] == entry_from::none) continue;
      if (!conflicting(later))
        conflicts_.push_back(
            entry_conflict(later, entry_of(base_, later), entry_of(ours_, later), entry_of(theirs_, later)));
      from_[later] = entry_from::none;
    }
    return;
  }
}

// Everything is worked out before into changes, so into may be one of
// the three.
merge_result table_merge::run(serial_table& into) {
  merge_entries();
  close_gaps();
  std::sort(conflicts_.begin(), conflicts_.end(),
            [](const merge_conflict& a, const merge_conflict& b) { return a.x < b.x; });
  filepath entries[MAX_SERIAL_ENTRIES];
  int count = 0;
  for (int n = 0; n < MAX_SERIAL_ENTRIES && from_[n] != entry_from::none; ++n, ++count)
    entries[n] = (from_[n] == entry_from::ours ? ours_ : theirs_).getentry(n);
  char type[MAX_FILE_TYPE_LENGTH];
  char mask[MAX_MASK_LENGTH];
  ours_.getmember_file_type(type);
  ours_.getmember_default_mask(mask);
  for (int n = 0; n < MAX_SERIAL_ENTRIES; ++n) into.setentry(n, n < count ? entries[n] : filepath());
  into.setnum_of_entries(count);
  into.setmember_file_type(type);
  into.setmember_default_mask(mask);
  merge_result result;
  result.conflicts = std::move(conflicts_);
  return result;
}

// --- The configuration

std::string path_of(const filepath& p) {
  const char* bytes = p.getbytes();
  return std::string(bytes, strnlen(bytes, MAX_PATH_LENGTH));
}

std::string path_words(const std::string& path) { return path.empty() ? "none" : path; }

}  // namespace

// The result's file holds every register any side's file held and every
// register the merge changed, so that nothing merged is left out of it.
merge_result merge_palettes(const hueweave& base, const hueweave& ours, const hueweave& theirs,
                            hueweave& into) {
  merge_result result;
  rgbcolor colors[PALETTE_REGISTERS];
  register_run run;
  for (int reg = 0; reg < PALETTE_REGISTERS; ++reg) {
    const rgbcolor b = base.getcolor(reg), o = side_colour(ours, base, reg),
                   t = side_colour(theirs, base, reg);
    const int merged = merging::merged(packed(b), packed(o), packed(t), result.conflicts, [&] {
      merge_conflict c =
          conflict_of("register " + std::to_string(reg), colour_words(b), colour_words(o), colour_words(t));
      c.x = reg;
      c.theirs_value = {t.red, t.green, t.blue};
      return c;
    });
    colors[reg] = unpacked(merged);
    if (merged != packed(b)) run.cover(reg, reg);
  }
  run.cover(base);
  run.cover(ours);
  run.cover(theirs);
  const bool empty = run.last < run.first;
  const int first = empty ? ours.getfirst_color() : run.first;
  const int count = empty ? ours.getnum_of_colors() : run.last - run.first + 1;
  const int taken = into.takeregisters(colors, first, count);
  if (taken == MEMORY_ERROR) return merging::no_memory("palette");
  if (taken != NO_ERROR) {
    result.code = taken;
    result.why = "the merged palette's run lies outside the colour registers";
  }
  return result;
}

merge_result merge_tables(const serial_table& base, const serial_table& ours, const serial_table& theirs,
                          serial_table& into) {
  return table_merge(base, ours, theirs).run(into);
}

merge_result merge_configurations(const config& base, const config& ours, const config& theirs,
                                  config& into) {
  merge_result result;
  const filepath b = base.getmwvfile(), o = ours.getmwvfile(), t = theirs.getmwvfile();
  const std::string pb = path_of(b), po = path_of(o), pt = path_of(t);
  const std::string& merged = merging::merged(pb, po, pt, result.conflicts, [&] {
    merge_conflict c = conflict_of("map file", path_words(pb), path_words(po), path_words(pt));
    c.field = "mwvfile";
    return c;
  });
  into.setmwvfile(&merged == &pt ? t : o);
  return result;
}
