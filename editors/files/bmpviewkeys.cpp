/*
 * Builds the viewer's one key table; its first row holds words alone, so other input gets the
 * fallback passed to commandof.
 */
#include "editors/files/bmpviewkeys.h"

#include "platform/keys.h"

namespace {

const keyrow<bmpviewer_command> BMP_VIEWER[] = {
    {{"Any key, click", "back"}},
    {{"F1", "these keys"}, {{extended(keys::SCAN_F1), bmpviewer_command::show_keys}}},
};

const keytable<bmpviewer_command> BMP_VIEWER_KEYS("BMP viewer", BMP_VIEWER);

}  // namespace

const keytable<bmpviewer_command>& bmpviewer_keys() { return BMP_VIEWER_KEYS; }
