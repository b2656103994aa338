// The "Tileweave Settings" dialog, which asks how many blocks a tile set
// has: asked by a new set and by the tile set editor's Ctrl.
#ifndef TILESET_TWVCOUNT_H
#define TILESET_TWVCOUNT_H

// What the dialog gives when Esc called off the command that asked.
constexpr int COUNT_CALLED_OFF = -1;

// The count the user closed the dialog with (1..most), or 0 when the box
// could not be shown. Esc is OK, unless escapable: then it calls the
// question off (COUNT_CALLED_OFF), as where the box starts a New, which
// nothing must replace the set with unless asked. Nothing is resized.
int ask_num_of_blocks(int current, int most, bool escapable = false);

#endif
