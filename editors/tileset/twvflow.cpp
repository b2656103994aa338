/*
 * Runs the dialogs that change a tile set, leaving the set alone until the user has answered and
 * the new blocks or picture can be handed over in one call.
 */
#include "editors/tileset/twvflow.h"

#include <memory>
#include <utility>

#include "editors/files/bmpview.h"
#include "editors/tileset/twvcount.h"
#include "gui/guifunc.h"

// The room for the usual count is made sure of before the question, and
// kept when the user takes that count.
int make_tileweave(tileweave& set, bool escapable) {
  // Freed by its unique_ptr on each early return; another count replaces it below.
  std::unique_ptr<tileweaveblock[]> storage = tileweave::newblocks(DEFAULTTWVBLOCKS);
  if (!storage) {
    errmsg(NO_BLOCK_MEMORY);
    return MEMORY_ERROR;
  }
  const int count = ask_num_of_blocks(DEFAULTTWVBLOCKS, TWVMAXBLOCKS - 1, escapable);
  if (count == COUNT_CALLED_OFF) return CANCEL;
  if (count == 0) return MEMORY_ERROR;
  if (count != DEFAULTTWVBLOCKS) storage = tileweave::newblocks(count);
  const outcome made = set.create(count, std::move(storage));
  showoutcome(made);
  return made.code;
}

docflow tileweaveflow(tileweave& set) {
  // The lambda holds set by reference, so set must outlive the flow.
  return docflow(set, [&set] { make_tileweave(set); });
}

int importbmp(tileweave& set, int blocknum) {
  if (!set.hasblock(blocknum)) return GENERIC_ERROR;
  bmp picture;
  docflow flow = bitmapflow(picture);
  // A zero result can still come without a bitmap, so both are tested before the block is touched.
  if (flow.promptload() != 0 || !picture.getbitmap())
    return flow.getlastchoice() == CANCEL ? CANCEL : GENERIC_ERROR;
  const int result = set.setpicture(blocknum, picture);
  if (result == INVALID_FILE_ERROR) errmsg("Bitmap must be 24x20 pixels!");
  return result;
}
