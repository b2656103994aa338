/*
 * Turns the text of a tile layer into one 32-bit gid for each cell, row by row. The size is
 * checked first, since the buffers and limits further down are worked out from width x height; the
 * data then goes through the CSV reader, or through base64, unpacking and the joining of bytes
 * into gids. A step that fails returns false with its message in why. Gids read before a failure
 * stay in the output, so it counts only after true. Flag bits in a gid are passed on untouched.
 */
#include "model/import/tiled_layer.h"

#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include "model/map/mwv.h"

namespace {

constexpr long MAX_CELLS = 255L * 255L;
constexpr std::uint32_t MAX_GID = 0xFFFFFFFFu;

bool spacing(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// White space around an item is dropped, and one comma after the last item is let pass: "1, 2,"
// gives 1 and 2, while "1,,2" fails at its second item, which is empty. Too few items are not
// noticed here but by the count in decode_tiled_layer.
bool decode_csv(const std::string& text, long width, std::size_t cells, std::vector<std::uint32_t>& gids,
                std::string& why) {
  std::size_t at = 0;
  while (at < text.size() && spacing(text[at])) ++at;
  while (at < text.size()) {
    if (gids.size() == cells) {
      why = "the data holds more than its " + std::to_string(cells) + " cells";
      return false;
    }
    const std::size_t end = std::min(text.find(',', at), text.size());
    std::size_t last = end;
    while (last > at && spacing(text[last - 1])) --last;
    // Cut to 32 characters to keep the message short. The cut cannot turn a bad item into a good
    // one, because tiled_whole_number refuses anything longer than 18.
    const std::string item = text.substr(at, std::min<std::size_t>(last - at, 32));
    long gid = 0;
    if (!tiled_whole_number(item, 0, MAX_GID, gid)) {
      why = tiled_cell_name(gids.size(), width) + ": '" + item + "' is no tile id";
      return false;
    }
    gids.push_back(static_cast<std::uint32_t>(gid));
    at = end + 1;
    while (at < text.size() && spacing(text[at])) ++at;
    if (end == text.size()) break;
  }
  return true;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// At most limit bytes; more is refused, not decoded.
bool decode_base64(const std::string& text, std::size_t limit, std::string& bytes, std::string& why) {
  bytes.clear();
  unsigned bits = 0;
  int held = 0;
  bool padded = false;
  for (char c : text) {
    if (spacing(c)) continue;
    // Padding is neither counted nor required, but it closes the data: after the first '=' only
    // white space and further '=' may follow.
    if (c == '=') {
      padded = true;
      continue;
    }
    const int value = base64_value(c);
    if (value < 0 || padded) {
      why = "the data is not base64";
      return false;
    }
    // Only the low held bits still count; older ones shift out at the top without harm. "BQAA" has
    // the values 1, 16, 0, 0: after two characters 12 bits are held, the upper 8 are written as
    // byte 5 and 4 remain, and the last two characters complete two zero bytes.
    bits = (bits << 6) | static_cast<unsigned>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      if (bytes.size() == limit) {
        why = "the data holds more bytes than its cells take";
        return false;
      }
      bytes += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  return true;
}

// Inflated into exactly size bytes; window_bits says zlib or gzip.
bool inflate_exactly(const std::string& packed, std::size_t size, int window_bits, std::string& bytes,
                     std::string& why) {
  z_stream stream{};
  if (inflateInit2(&stream, window_bits) != Z_OK) {
    why = "the data cannot be unpacked: no memory";
    return false;
  }
  bytes.assign(size + 1, '\0');  // one byte more shows data beyond the cells
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = reinterpret_cast<Bytef*>(&bytes[0]);
  stream.avail_out = static_cast<uInt>(bytes.size());
  // Z_FINISH asks for the whole output in one call, so only Z_STREAM_END means complete. For 4
  // cells there is room for 17 bytes: a stream of 17 still ends well here and is refused by the
  // size check in decode_binary, while a longer one stops with out at 17, above 16, and is
  // reported as too large.
  const int result = inflate(&stream, Z_FINISH);
  const std::size_t out = stream.total_out;
  inflateEnd(&stream);
  if (result != Z_STREAM_END) {
    why = out > size ? "the data holds more bytes than its cells take" : "the compressed data is damaged";
    return false;
  }
  bytes.resize(out);
  return true;
}

bool unzstd_exactly(const std::string& packed, std::size_t size, std::string& bytes, std::string& why) {
  bytes.assign(size + 1, '\0');
  const std::size_t out = ZSTD_decompress(&bytes[0], bytes.size(), packed.data(), packed.size());
  if (ZSTD_isError(out)) {
    why = ZSTD_getErrorCode(out) == ZSTD_error_dstSize_tooSmall
              ? "the data holds more bytes than its cells take"
              : std::string("the zstd data is damaged (") + ZSTD_getErrorName(out) + ")";
    return false;
  }
  bytes.resize(out);
  return true;
}

bool unpack(const tiled_layer& layer, const std::string& packed, std::size_t size, std::string& bytes,
            std::string& why) {
  constexpr int ZLIB_WINDOW = 15;
  constexpr int GZIP_WINDOW = 15 + 16;
  if (layer.compression.empty()) {
    bytes = packed;
    return true;
  }
  if (layer.compression == "zlib") return inflate_exactly(packed, size, ZLIB_WINDOW, bytes, why);
  if (layer.compression == "gzip") return inflate_exactly(packed, size, GZIP_WINDOW, bytes, why);
  if (layer.compression == "zstd") return unzstd_exactly(packed, size, bytes, why);
  why = "the compression is '" + layer.compression + "'; import reads zlib, gzip and zstd";
  return false;
}

bool decode_binary(const tiled_layer& layer, std::size_t cells, std::vector<std::uint32_t>& gids,
                   std::string& why) {
  const std::size_t size = cells * 4;
  std::string packed;
  std::string bytes;
  // Compressed data is smaller than what it unpacks to, short of a few
  // bytes of framing; no more than that is decoded.
  const std::size_t packed_limit = layer.compression.empty() ? size : size + size / 8 + 1024;
  // The largest layer, 65025 cells, takes 260100 bytes, so at most 260100 + 32512 + 1024 = 293636
  // compressed bytes are accepted.
  if (!decode_base64(layer.data, packed_limit, packed, why) || !unpack(layer, packed, size, bytes, why))
    return false;
  if (bytes.size() != size) {
    why = "the data holds " + std::to_string(bytes.size()) + " bytes, not the " + std::to_string(size) +
          " of " + std::to_string(cells) + " cells";
    return false;
  }
  for (std::size_t k = 0; k < cells; ++k) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * k;
    // Put together by shifts, so the result does not depend on the byte order of the host: bytes
    // 05 00 00 80 give 0x80000005.
    gids.push_back(std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
                   (std::uint32_t{b[3]} << 24));
  }
  return true;
}

}  // namespace

std::string tiled_cell_name(std::size_t index, long width) {
  // A width of 0 would divide by zero. With width 3, index 7 is cell (1, 2).
  const long w = width > 0 ? width : 1;
  return "cell (" + std::to_string(static_cast<long>(index) % w) + ", " +
         std::to_string(static_cast<long>(index) / w) + ")";
}

bool decode_tiled_layer(const tiled_layer& layer, std::vector<std::uint32_t>& gids, std::string& why) {
  gids.clear();
  // The limit is on the product, not on each side: 300 x 200 is 60000 and passes, 256 x 255 is
  // 65280 and does not. Negative sides go first, as two of them would give a positive product.
  if (layer.width < 0 || layer.height < 0 || layer.width * layer.height > MAX_CELLS) {
    why = "the layer is " + std::to_string(layer.width) + " x " + std::to_string(layer.height) +
          " cells, more than a map holds";
    return false;
  }
  const auto cells = static_cast<std::size_t>(layer.width * layer.height);
  bool good = false;
  if (layer.encoding == "csv") {
    good = layer.compression.empty() ? decode_csv(layer.data, layer.width, cells, gids, why) : false;
    if (!layer.compression.empty()) why = "CSV data has no compression, not '" + layer.compression + "'";
  } else if (layer.encoding == "base64") {
    good = decode_binary(layer, cells, gids, why);
  } else {
    why = "the encoding is '" + layer.encoding + "'; import reads CSV and base64";
  }
  // Only CSV can arrive here with too few cells; decode_binary has already compared its byte
  // count.
  if (good && gids.size() != cells) {
    why = "the data holds " + std::to_string(gids.size()) + " cells, not " + std::to_string(layer.width) +
          " x " + std::to_string(layer.height);
    good = false;
  }
  return good;
}
