#include "editors/files/bmpview.h"

#include "editors/files/bmpviewkeys.h"
#include "gui/guifunc.h"
#include "gui/keyhelp.h"
#include "platform/keys.h"
#include "screen/mouse.h"
#include "screen/vga.h"

namespace {

const char* const TOO_LARGE = "Only 320x200 or smaller supported";

bool fits_screen(const bmp& picture) {
  return picture.getwidth() <= SCREENWIDTH && picture.getheight() <= SCREENHEIGHT;
}

}  // namespace

void display_bmp(const bmp& picture, int x, int y) {
  if (!picture.getbitmap()) return;
  if (!fits_screen(picture)) {
    errmsg(TOO_LARGE);
    return;
  }
  unsigned char registers[3 * bmp::PALETTE_ENTRIES];
  picture.getregisters(registers);
  setpalette(0, bmp::PALETTE_ENTRIES, registers);
  writebitmap(x, y, picture.getwidth(), picture.getheight(), picture.getbitmap());
}

docflow bitmapflow(bmp& picture) {
  return docflow(picture, [] { putmessage("HAL 9000", "I'm sorry. I cannot create a bmp at this time"); });
}

// A load that ends without a picture (cancelled, failed, or a missing
// file the user chose to "create") shows nothing. A picture larger than
// the screen is refused over the screen that is up, which its box gives
// back: there is no picture to wait over.
void viewbmp() {
  bmp picture;
  if (bitmapflow(picture).promptload() != 0 || !picture.getbitmap()) return;
  if (!fits_screen(picture)) {
    errmsg(TOO_LARGE);
    return;
  }
  unsigned char saved[3 * bmp::PALETTE_ENTRIES];
  storepalette(0, bmp::PALETTE_ENTRIES, saved);
  {
    const pointer_keeper pointer;
    hidemouse();
    clrscreen();
    display_bmp(picture, 0, 0);
  }
  // F1's box is drawn in the editor's colours, the picture's come back
  // after it.
  while (bmpviewer_keys().commandof(waitforkeyorclick(), bmpviewer_command::back) ==
         bmpviewer_command::show_keys) {
    unsigned char shown[3 * bmp::PALETTE_ENTRIES];
    storepalette(0, bmp::PALETTE_ENTRIES, shown);
    setpalette(0, bmp::PALETTE_ENTRIES, saved);
    bmpviewer_keys().show();
    setpalette(0, bmp::PALETTE_ENTRIES, shown);
  }
  setpalette(0, bmp::PALETTE_ENTRIES, saved);
}
