// Bitmaps on the screen: the full-screen viewer, and the flow that loads
// a picture, which cannot be made when it is missing.
#ifndef EDITORS_FILES_BMPVIEW_H
#define EDITORS_FILES_BMPVIEW_H

#include "editors/files/docflow.h"
#include "model/files/bmp.h"

// Puts the picture's 256 colours into the registers and draws it with
// its top left corner at (x, y); pictures larger than the screen are
// refused.
void display_bmp(const bmp& picture, int x, int y);
// The load flows on a picture: the create question's Yes only says that
// no picture can be made.
docflow bitmapflow(bmp& picture);
// Lets the user pick a BMP and shows it full-screen until a key or the
// left button; the colour registers are put back afterwards, the screen
// is left to the caller to redraw.
void viewbmp();

#endif
