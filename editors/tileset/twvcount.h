// The "Tileweave Settings" dialog, which asks how many blocks a tile set
// has: asked by a new set and by the tile set editor's Ctrl.
#ifndef TILESET_TWVCOUNT_H
#define TILESET_TWVCOUNT_H

// The count the user closed the dialog with (1..most), or 0 when the box
// could not be shown. Nothing is resized.
int ask_num_of_blocks(int current, int most);

#endif
