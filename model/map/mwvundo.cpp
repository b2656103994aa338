/*
 * Keeps map edits as pairs of byte copies, before and after, which a history step writes back on
 * undo or redo. cells_change copies a clipped rectangle when constructed, map_change the whole
 * layout; the caller then edits the map and calls commit, which copies again, drops an equal pair
 * and otherwise moves both copies into a step for the history. A commit that records gives its
 * first copy away, so each object serves one change.
 */
#include "model/map/mwvundo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "model/files/history.h"
#include "platform/storage.h"

namespace {

using cellbytes = std::unique_ptr<unsigned char[]>;

// Null when there is no memory; callers test for it before copying.
cellbytes newbytes(int count) {
  return pc::newstorage<unsigned char>(static_cast<std::size_t>(count), false);
}

// The cells of a rectangle: its block numbers row by row, then its tile
// set indices.
void copycells(mapweave& map, int x, int y, int width, int height, unsigned char* to, bool into) {
  // The buffer holds 2 * area bytes. For a 3 by 2 rectangle that is 12: row 1 has its block
  // numbers at 3 and its set indices at 6 + 3 = 9. Nothing is clipped here, so the rectangle must
  // lie within the map.
  const int area = width * height;
  for (int row = 0; row < height; ++row) {
    const int cell = (y + row) * map.getwidth() + x;
    unsigned char* blocks = map.getblock_data() + cell;
    unsigned char* sets = map.gettileweave_data() + cell;
    unsigned char* b = to + row * width;
    unsigned char* s = to + area + row * width;
    if (into) {
      std::memcpy(blocks, b, width);
      std::memcpy(sets, s, width);
    } else {
      std::memcpy(b, blocks, width);
      std::memcpy(s, sets, width);
    }
  }
}

class cells_step : public history_step {
 public:
  cells_step(mapweave& map, const char* what, int left, int top, int across, int down, cellbytes was,
             cellbytes now)
      : history_step(map, what),
        x(left),
        y(top),
        width(across),
        height(down),
        before(std::move(was)),
        after(std::move(now)) {}

  // Steps go back in order, so the map has the size it had when the
  // step was made; a map that does not is left alone.
  bool put(io_file& document, bool undoing) override {
    mapweave& map = static_cast<mapweave&>(document);
    // copycells would write outside the cells of a smaller map. x and y were clipped to 0 or more,
    // so only the far edges need the test.
    if (x + width > map.getwidth() || y + height > map.getheight()) return false;
    copycells(map, x, y, width, height, undoing ? before.get() : after.get(), true);
    return true;
  }
  // Two copies of two bytes a cell: a 10 by 5 rectangle adds 200.
  std::size_t bytes() const override { return sizeof *this + 4u * static_cast<std::size_t>(width * height); }

 private:
  int x;
  int y;
  int width;
  int height;
  cellbytes before;
  cellbytes after;
};

class map_step : public history_step {
 public:
  map_step(mapweave& map, const char* what, const parts_follower& follows, mapweave_layout was,
           mapweave_layout now)
      : history_step(map, what), follower(follows), before(std::move(was)), after(std::move(now)) {}

  bool put(io_file& document, bool undoing) override {
    return putlayout(static_cast<mapweave&>(document), undoing ? before : after, follower);
  }
  std::size_t bytes() const override {
    // The sizes may differ, so each layout is counted: going from 10 by 10 to 20 by 10 adds 2 *
    // (100 + 200) = 600.
    return sizeof *this + 2u * static_cast<std::size_t>(cellsof(before.header) + cellsof(after.header));
  }
  history_reach reach() const override { return history_reach::map_editor; }

 private:
  static int cellsof(const mwvheader& h) { return h.width * h.height; }
  // A copy, but its session pointer is not owned: the session must outlive the step.
  parts_follower follower;
  mapweave_layout before;
  mapweave_layout after;
};

// Field by field: the bytes between the fields of a header copy are not
// copied with it.
bool sameheader(const mwvheader& a, const mwvheader& b) {
  return std::memcmp(a.sig, b.sig, sizeof a.sig) == 0 && a.version == b.version &&
         a.palette_serial_num == b.palette_serial_num && a.num_of_tileweaves == b.num_of_tileweaves &&
         a.width == b.width && a.height == b.height && a.topborder == b.topborder &&
         a.bottomborder == b.bottomborder && a.leftborder == b.leftborder && a.rightborder == b.rightborder &&
         std::memcmp(a.reserved, b.reserved, sizeof a.reserved) == 0;
}

bool samelayout(const mapweave_layout& a, const mapweave_layout& b) {
  const int count = 2 * a.header.width * a.header.height;
  // count comes from a alone. The headers are compared first, so the cells are reached only when
  // both sizes agree and memcmp stays within b's buffer.
  return sameheader(a.header, b.header) && std::memcmp(a.serials, b.serials, sizeof a.serials) == 0 &&
         std::memcmp(a.cells.get(), b.cells.get(), count) == 0;
}

}  // namespace

// The far edge is taken from the unclipped left: left -2 and across 5 give x 0 and width 3, not 5.
// A rectangle wholly outside gets width or height 0, which commit skips as well.
cells_change::cells_change(mapweave& onmap, int left, int top, int across, int down)
    : map(onmap),
      x(std::max(left, 0)),
      y(std::max(top, 0)),
      width(std::max(0, std::min(left + across, onmap.getwidth()) - x)),
      height(std::max(0, std::min(top + down, onmap.getheight()) - y)) {
  if (width == 0 || height == 0) return;
  before = newbytes(2 * width * height);
  if (before) copycells(map, x, y, width, height, before.get(), false);
}

void cells_change::commit(edit_history& history, const char* what) {
  if (width == 0 || height == 0) return;
  const int count = 2 * width * height;
  cellbytes after = newbytes(count);
  // Reads the rectangle clipped at construction, so the map must not have shrunk since.
  if (after) copycells(map, x, y, width, height, after.get(), false);
  if (before && after && std::memcmp(before.get(), after.get(), count) == 0) return;
  std::unique_ptr<history_step> step;
  if (before && after)
    step.reset(new (std::nothrow)
                   cells_step(map, what, x, y, width, height, std::move(before), std::move(after)));
  // The step is null when memory for a copy or for the step ran out; record is called even so,
  // with the map that changed.
  history.record(std::move(step), map);
}

bool takelayout(mapweave& map, mapweave_layout& layout) {
  const int count = map.getcellcount();
  layout.cells = newbytes(2 * count);
  if (!layout.cells) return false;
  layout.header = map.header;
  std::memcpy(layout.serials, map.tileweave_serial_num, sizeof layout.serials);
  std::memcpy(layout.cells.get(), map.getblock_data(), count);
  std::memcpy(layout.cells.get() + count, map.gettileweave_data(), count);
  return true;
}

// The tile sets and the palette follow the serial numbers as they do
// after the settings dialog.
bool putlayout(mapweave& map, const mapweave_layout& layout, const parts_follower& follower) {
  const int count = layout.header.width * layout.header.height;
  // Both buffers are had before release runs, so a lack of memory is found while the map still has
  // its tile sets and cells.
  cellbytes blocks = newbytes(count);
  cellbytes sets = newbytes(count);
  if (!blocks || !sets) return false;
  mapweave_parts next;
  next.count = std::min<int>(layout.header.num_of_tileweaves, MAXTWVS);
  std::memcpy(next.serials, layout.serials, sizeof next.serials);
  next.palette = layout.header.palette_serial_num;
  if (follower.release && !follower.release(*follower.session, map, next)) return false;
  std::memcpy(blocks.get(), layout.cells.get(), count);
  std::memcpy(sets.get(), layout.cells.get() + count, count);
  map.header = layout.header;
  std::memcpy(map.tileweave_serial_num, layout.serials, sizeof layout.serials);
  map.adoptcells(std::move(blocks), std::move(sets));
  // Comes last, because the new serial numbers must be in the map before what they name can be
  // read.
  if (follower.settle) follower.settle(*follower.session, map);
  return true;
}

// before is declared ahead of taken and so is constructed before takelayout fills it; swapping the
// two members would break this.
map_change::map_change(mapweave& onmap, const parts_follower& follows)
    : map(onmap), follower(follows), taken(takelayout(onmap, before)) {}

void map_change::commit(edit_history& history, const char* what) {
  mapweave_layout after;
  const bool both = taken && takelayout(map, after);
  if (both && samelayout(before, after)) return;
  std::unique_ptr<history_step> step;
  if (both) step.reset(new (std::nothrow) map_step(map, what, follower, std::move(before), std::move(after)));
  history.record(std::move(step), map);
}
