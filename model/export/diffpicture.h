// Pictures of what changed between two versions of a document, for
// `mapweave diff --picture`: a map's old version on the left and its new
// one on the right, every changed cell of the new one framed; a tile
// set's new sheet with the changed and added blocks framed; a palette's
// new swatches with the changed registers framed. The frames are drawn
// in a register no pixel of the picture uses, given a colour of its own
// (FRAME_RGB), so that nothing else in the picture shows that colour.
#ifndef EXPORT_DIFFPICTURE_H
#define EXPORT_DIFFPICTURE_H

#include "model/export/picture.h"
#include "model/merge/diff.h"

// The frames' colour, 8 bits a component.
constexpr std::uint8_t FRAME_RGB[3] = {255, 0, 255};
// A frame's width in pixels, inside the cell, block or swatch it frames.
constexpr int FRAME_WIDTH = 2;
// Pixels between the old map and the new.
constexpr int CHANGES_GAP = 8;
// A palette swatch's side in pixels; 16 swatches to a row.
constexpr int SWATCH_SIDE = 16;
constexpr int SWATCH_COLUMNS = 16;

// Both maps with their tile sets, in the new map's colours.
indexed_picture map_changes_picture(const mapweave& was, const mapweave& now, const differences& changes,
                                    const rgb_registers& colours);
indexed_picture tileset_changes_picture(const tileweave& now, const differences& changes,
                                        const rgb_registers& colours, int columns);
// Every register, the palette's run over the video BIOS's colours. All
// 256 are shown, so a swatch's frame takes the register farthest from
// its colour.
indexed_picture palette_changes_picture(const hueweave& now, const differences& changes);

// The register a frame takes in a picture: one no pixel uses (its colour
// then becomes FRAME_RGB), else the one whose colour is nearest to it.
int frame_register(indexed_picture& picture);

#endif
