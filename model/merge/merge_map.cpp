// Maps merge header field by header field and cell by cell, a cell's tile
// set index and block together. Cells are matched by their column and
// row, so that a map one side resized still takes the other side's cell
// changes wherever they fall inside it; a resize that would drop cells
// the other side changed is a conflict of the size.
#include <algorithm>
#include <cstring>
#include <string>

#include "model/merge/merge.h"
#include "model/merge/merging.h"

namespace {

using merging::conflict_of;

constexpr int NO_SLOT = -1;

struct map_size {
  int width;
  int height;
  bool operator==(const map_size& o) const { return width == o.width && height == o.height; }
  bool operator!=(const map_size& o) const { return !(*this == o); }
  bool holds(int x, int y) const { return x < width && y < height; }
};

map_size size_of(const mapweave& m) { return {m.getwidth(), m.getheight()}; }

std::string size_words(const map_size& s) {
  return std::to_string(s.width) + " x " + std::to_string(s.height);
}

// A cell as one number, tile set index above block; a cell outside a map
// counts as the cleared cell that growing the map would put there.
int cell_of(const mapweave& m, int x, int y) {
  if (!size_of(m).holds(x, y)) return 0;
  const int i = y * m.getwidth() + x;
  return m.gettileweave_data(i) << 8 | m.getblock_data(i);
}

std::string cell_words(const mapweave& m, int x, int y) {
  if (!size_of(m).holds(x, y)) return "none";
  const int cell = cell_of(m, x, y);
  return "tile set " + std::to_string(cell >> 8) + " block " + std::to_string(cell & 0xFF);
}

// The serial number in slot n, or NO_SLOT past the map's tile sets.
int slot_of(const mapweave& m, int n) {
  return n < m.getnum_of_tileweaves() ? m.tileweave_serial_num[n] : NO_SLOT;
}

std::string serial_words(int serial) {
  return serial == NO_SLOT ? "none" : "serial " + std::to_string(serial);
}

struct reserved_bytes {
  unsigned char b[3];
  bool operator==(const reserved_bytes& o) const { return std::memcmp(b, o.b, sizeof b) == 0; }
};

reserved_bytes reserved_of(const mwvheader& h) {
  reserved_bytes r;
  std::memcpy(r.b, h.reserved, sizeof r.b);
  return r;
}

std::string reserved_words(const reserved_bytes& r) {
  return std::to_string(r.b[0]) + " " + std::to_string(r.b[1]) + " " + std::to_string(r.b[2]);
}

// The merge's view of the three maps and the header it builds.
class map_merge {
 public:
  map_merge(const mapweave& base, const mapweave& ours, const mapweave& theirs)
      : base_(base), ours_(ours), theirs_(theirs), header_(ours.header) {
    std::memcpy(serials_, ours.tileweave_serial_num, sizeof serials_);
  }

  merge_result run(mapweave& into);

 private:
  void merge_palette();
  void merge_slots();
  void merge_size();
  void merge_neighbour(std::uint16_t mwvheader::*field, const char* key, const char* unit);
  void merge_reserved();
  void merge_cells(unsigned char* blocks, unsigned char* sets);
  int merged_cell(int x, int y);

  merge_conflict header_conflict(const char* unit, const char* field, std::string base, std::string ours,
                                 std::string theirs, std::vector<long> theirs_value) const {
    merge_conflict c = conflict_of(unit, std::move(base), std::move(ours), std::move(theirs));
    c.field = field;
    c.theirs_value = std::move(theirs_value);
    return c;
  }

  const mapweave& base_;
  const mapweave& ours_;
  const mapweave& theirs_;
  mwvheader header_;
  unsigned char serials_[256];
  // False when both sides resized the map differently: the result keeps
  // ours' size and merges only the cells all three maps have.
  bool sizes_agree_ = true;
  std::vector<merge_conflict> conflicts_;
};

void map_merge::merge_palette() {
  const int b = base_.header.palette_serial_num, o = ours_.header.palette_serial_num,
            t = theirs_.header.palette_serial_num;
  header_.palette_serial_num = static_cast<std::uint16_t>(merging::merged(b, o, t, conflicts_, [&] {
    return header_conflict("palette", "palette", serial_words(b), serial_words(o), serial_words(t), {t});
  }));
}

// The count and each slot merge on their own; where the counts met in a
// conflict, a slot in use that the merge left empty keeps ours.
void map_merge::merge_slots() {
  const int b = base_.getnum_of_tileweaves(), o = ours_.getnum_of_tileweaves(),
            t = theirs_.getnum_of_tileweaves();
  const int count = merging::merged(b, o, t, conflicts_, [&] {
    return header_conflict("number of tile sets", "tileweaves", std::to_string(b), std::to_string(o),
                           std::to_string(t), {t});
  });
  header_.num_of_tileweaves = static_cast<unsigned char>(count);
  for (int n = 0; n < MAXTWVS; ++n) {
    const int sb = slot_of(base_, n), so = slot_of(ours_, n), st = slot_of(theirs_, n);
    int serial = merging::merged(sb, so, st, conflicts_, [&] {
      merge_conflict c =
          header_conflict("", "slot", serial_words(sb), serial_words(so), serial_words(st), {st});
      c.unit = "tile set slot " + std::to_string(n);
      c.x = n;
      return c;
    });
    if (serial == NO_SLOT) serial = so;
    if (n < count) serials_[n] = static_cast<unsigned char>(serial == NO_SLOT ? 0 : serial);
  }
}

// How many cells of side that lie outside size it changed from base.
int changed_outside(const mapweave& base, const mapweave& side, const map_size& size) {
  const map_size own = size_of(side);
  int changed = 0;
  for (int y = 0; y < own.height; ++y)
    for (int x = 0; x < own.width; ++x)
      if (!size.holds(x, y) && cell_of(side, x, y) != cell_of(base, x, y)) ++changed;
  return changed;
}

std::string size_words(const map_size& s, int changed_outside) {
  if (changed_outside == 0) return size_words(s);
  return size_words(s) + ", " + std::to_string(changed_outside) + (changed_outside == 1 ? " cell" : " cells") +
         " changed outside the other's size";
}

// One side's resize would drop the other side's changes of cells that
// fall outside it: that is a conflict of the size too, so that no work
// goes without a word.
void map_merge::merge_size() {
  const map_size b = size_of(base_), o = size_of(ours_), t = size_of(theirs_);
  const auto conflict = [&](int ourslost, int theirslost) {
    sizes_agree_ = false;
    return header_conflict("width and height", "size", size_words(b), size_words(o, ourslost),
                           size_words(t, theirslost), {t.width, t.height});
  };
  map_size size = merging::merged(b, o, t, conflicts_, [&] { return conflict(0, 0); });
  if (sizes_agree_ && o != t) {
    const int ourslost = changed_outside(base_, ours_, size), theirslost = changed_outside(base_, theirs_, size);
    if (ourslost > 0 || theirslost > 0) {
      conflicts_.push_back(conflict(ourslost, theirslost));
      size = o;
    }
  }
  header_.width = static_cast<unsigned char>(size.width);
  header_.height = static_cast<unsigned char>(size.height);
}

void map_merge::merge_neighbour(std::uint16_t mwvheader::*field, const char* key, const char* unit) {
  const int b = base_.header.*field, o = ours_.header.*field, t = theirs_.header.*field;
  header_.*field = static_cast<std::uint16_t>(merging::merged(b, o, t, conflicts_, [&] {
    return header_conflict(unit, key, std::to_string(b), std::to_string(o), std::to_string(t), {t});
  }));
}

void map_merge::merge_reserved() {
  const reserved_bytes b = reserved_of(base_.header), o = reserved_of(ours_.header),
                       t = reserved_of(theirs_.header);
  const reserved_bytes r = merging::merged(b, o, t, conflicts_, [&] {
    return header_conflict("reserved bytes", "reserved", reserved_words(b), reserved_words(o),
                           reserved_words(t), {t.b[0], t.b[1], t.b[2]});
  });
  std::memcpy(header_.reserved, r.b, sizeof r.b);
}

int map_merge::merged_cell(int x, int y) {
  const int o = cell_of(ours_, x, y);
  if (!sizes_agree_ && !(size_of(base_).holds(x, y) && size_of(theirs_).holds(x, y))) return o;
  const int b = cell_of(base_, x, y), t = cell_of(theirs_, x, y);
  return merging::merged(b, o, t, conflicts_, [&] {
    merge_conflict c =
        conflict_of("cell " + std::to_string(x) + ", " + std::to_string(y), cell_words(base_, x, y),
                    cell_words(ours_, x, y), cell_words(theirs_, x, y));
    c.x = x;
    c.y = y;
    c.theirs_value = {t >> 8, t & 0xFF};
    return c;
  });
}

void put_cell(unsigned char* blocks, unsigned char* sets, int i, int cell) {
  blocks[i] = static_cast<unsigned char>(cell & 0xFF);
  sets[i] = static_cast<unsigned char>(cell >> 8);
}

// Where all three maps have the result's size, a cell both sides left
// alike (most of them) is copied without working out its place.
void map_merge::merge_cells(unsigned char* blocks, unsigned char* sets) {
  const map_size size{header_.width, header_.height};
  if (size_of(base_) != size || size_of(ours_) != size || size_of(theirs_) != size) {
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) put_cell(blocks, sets, y * size.width + x, merged_cell(x, y));
    return;
  }
  const unsigned char *ourblocks = ours_.getblock_data(), *oursets = ours_.gettileweave_data();
  const unsigned char *theirblocks = theirs_.getblock_data(), *theirsets = theirs_.gettileweave_data();
  for (int i = 0; i < size.width * size.height; ++i) {
    if (ourblocks[i] == theirblocks[i] && oursets[i] == theirsets[i]) {
      blocks[i] = ourblocks[i];
      sets[i] = oursets[i];
    } else {
      put_cell(blocks, sets, i, merged_cell(i % size.width, i / size.width));
    }
  }
}

// Everything is worked out before into changes, so into may be one of
// the three.
merge_result map_merge::run(mapweave& into) {
  merge_palette();
  merge_slots();
  merge_size();
  merge_neighbour(&mwvheader::topborder, "topborder", "neighbour above");
  merge_neighbour(&mwvheader::bottomborder, "bottomborder", "neighbour below");
  merge_neighbour(&mwvheader::leftborder, "leftborder", "neighbour left");
  merge_neighbour(&mwvheader::rightborder, "rightborder", "neighbour right");
  merge_reserved();
  const int count = header_.width * header_.height;
  std::unique_ptr<unsigned char[]> blocks = mapweave::newcells(count, false);
  std::unique_ptr<unsigned char[]> sets = mapweave::newcells(count, false);
  if (!blocks || !sets) return merging::no_memory("map");
  merge_cells(blocks.get(), sets.get());
  into.header = header_;
  std::memcpy(into.tileweave_serial_num, serials_, sizeof serials_);
  into.adoptcells(std::move(blocks), std::move(sets));
  merge_result result;
  result.conflicts = std::move(conflicts_);
  return result;
}

}  // namespace

merge_result merge_maps(const mapweave& base, const mapweave& ours, const mapweave& theirs, mapweave& into) {
  return map_merge(base, ours, theirs).run(into);
}
