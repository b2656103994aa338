/*
 * Loads a BMP into a temporary picture and offers it to the palette, reporting a failure both in
 * the error box and as the return code.
 */
#include "editors/pixel/paletteimport.h"

#include "editors/files/bmpview.h"
#include "gui/guifunc.h"

int importbmp(hueweave& palette, const char* filename, int start, int count) {
  if (!palette_run_fits(start, count)) {
    errmsg("Palette run must lie inside the 256 colour registers");
    return GENERIC_ERROR;
  }
  bmp picture;
  if (bitmapflow(picture).quickload(filename) != 0 || !picture.getbitmap()) {
    errmsg("Error loading bmp file");
    return GENERIC_ERROR;
  }
  // takecolors sets this to its reason when it refuses.
  const char* why = "";
  const int result = palette.takecolors(picture, start, count, why);
  if (result != NO_ERROR) errmsg(why);
  return result;
}
