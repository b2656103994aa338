/*
 * Loads a picture, then cuts the font from it; the first failure's code is returned.
 */
#include "editors/files/fontimport.h"

#include "editors/files/bmpview.h"
#include "gui/guifunc.h"

int importbmp(font& f, const char* filename) {
  bmp picture;
  const int loaded = bitmapflow(picture).quickload(filename);
  if (loaded != NO_ERROR) return loaded;
  const char* why = "";
  const int result = f.cutfrom(picture, why);
  // A failure without a reason is told by its code alone.
  if (result != NO_ERROR && why[0] != '\0') errmsg(why);
  return result;
}
