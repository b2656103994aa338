// A tile layer's cells from the text its file holds them in: CSV, or
// base64 of 32-bit little-endian gids, raw or compressed with zlib, gzip
// or zstd. Nothing is decoded past the layer's own size: a compressed
// layer that would give more than width x height x 4 bytes is refused, not
// unpacked.
#ifndef IMPORT_TILED_LAYER_H
#define IMPORT_TILED_LAYER_H

#include <cstdint>
#include <string>
#include <vector>

#include "model/import/tiled_read.h"

// The layer's width x height gids (at most 255 x 255 of them); false with
// why, naming the first cell that cannot be read where there is one.
bool decode_tiled_layer(const tiled_layer& layer, std::vector<std::uint32_t>& gids, std::string& why);

// "cell (x, y)" of a layer width cells wide.
std::string tiled_cell_name(std::size_t index, long width);

#endif
