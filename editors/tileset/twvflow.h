// The questions around a tile set's contents: the block count of a new
// set, and the picture a block takes from a BMP.
#ifndef EDITORS_TILESET_TWVFLOW_H
#define EDITORS_TILESET_TWVFLOW_H

#include "editors/files/docflow.h"
#include "model/tileset/twv.h"

// The block count question, then a new set of that many cleared blocks;
// MEMORY_ERROR, said in the error box, when the blocks cannot be had (the
// default count's before the question is asked), or when the question
// could not be asked. The set stays as it was then, and after CANCEL too:
// with escapable, Esc at the question calls the new set off.
int make_tileweave(tileweave& set, bool escapable = false);
// The load flows on a tile set, whose create question's Yes asks for the
// block count.
docflow tileweaveflow(tileweave& set);
// The picture of block blocknum from a BMP the user picks: CANCEL for a
// cancelled browser, GENERIC_ERROR for a picture that could not be had
// (the loader has shown why, or a missing file was "created") or a block
// the set does not have, INVALID_FILE_ERROR (said) for one that is not
// 24 x 20. The block stays as it was but for NO_ERROR.
int importbmp(tileweave& set, int blocknum);

#endif
