/*
 * Builds file images byte by byte and flattens model objects into the same layout, so tests can
 * check loading and saving against bytes made independently of the model's own file code. Sample
 * contents come from formulas on an index or seed, so they are the same on every run. The file
 * builders write signatures, versions and counts as given, without checking them against the data,
 * which also lets a test make malformed files.
 */
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "model/files/config.h"

namespace testing_support {

// Low byte first: 0x1234 becomes 34 12. Bits above the sixteenth are dropped.
void put16(bytes& out, int value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

// Fields depend on i in different ways, so a swapped field or block shows up. Bitmap values wrap
// at 256: pixel 40 of block 1 is 280 + 13 = 293, stored as 37.
tileweaveblock sampleblock(int i) {
  tileweaveblock b;
  b.infobyte = static_cast<std::uint8_t>(i | IMPASSABLE_BIT);
  b.jumpx = static_cast<std::uint8_t>(i + 1);
  b.jumpy = static_cast<std::uint8_t>(i + 2);
  b.farjmpnum = static_cast<std::uint16_t>(0x1234 + i);
  b.monsterdomain = static_cast<std::uint16_t>(0xBE00 + i);
  b.eventnum = static_cast<std::uint16_t>(0x0100 * i + 7);
  for (int k = 0; k < 6; ++k) b.reserved[k] = static_cast<std::uint8_t>(0xA0 + i + k);
  for (int p = 0; p < TWVBITMAPSIZE; ++p) b.bitmap[p] = static_cast<std::uint8_t>(p * 7 + i * 13);
  return b;
}

// Fields are written one at a time because copying the struct could bring in padding and the
// host's byte order.
bytes encode(const tileweaveblock& b) {
  bytes out;
  out.reserve(TWVBLOCKSIZE);
  for (std::uint8_t v : {b.infobyte, b.jumpx, b.jumpy}) out.push_back(v);
  for (std::uint16_t v : {b.farjmpnum, b.monsterdomain, b.eventnum}) put16(out, v);
  out.insert(out.end(), b.reserved, b.reserved + 6);
  out.insert(out.end(), b.bitmap, b.bitmap + TWVBITMAPSIZE);
  return out;
}

bytes blockbytes(const tileweave& set) {
  bytes out;
  for (int i = 0; i < set.getnumofblocks(); ++i) {
    const bytes b = encode(set.getblocks()[i]);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// With count 5 and written 2 the file promises more blocks than it holds.
bytes twvfile(const char* sig, int version, int count, int written) {
  bytes out(sig, sig + 3);
  out.push_back(static_cast<unsigned char>(version));
  out.push_back(static_cast<unsigned char>(count));
  for (int i = 0; i < written; ++i) {
    const bytes b = encode(sampleblock(i));
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

bytes palettefile(const char* sig, int version, int first, int count, const bytes& colors) {
  bytes out(sig, sig + 3);
  out.push_back(static_cast<unsigned char>(version));
  put16(out, first);
  put16(out, count);
  out.insert(out.end(), colors.begin(), colors.end());
  return out;
}

bytes colorbytes(int n, int seed) {
  bytes out;
  // The remainder keeps values in 0 to 63, the range of a VGA colour register: seed 60 gives 60,
  // 1, 6.
  for (int i = 0; i < 3 * n; ++i) out.push_back(static_cast<unsigned char>((i * 5 + seed) % 64));
  return out;
}

bytes colorsof(const hueweave& palette) {
  bytes out;
  for (int k = 0; k < palette.getnum_of_colors(); ++k) {
    const rgbcolor& c = palette.getcolors()[k];
    out.insert(out.end(), {c.red, c.green, c.blue});
  }
  return out;
}

// With four neighbours the header takes 20 bytes; serials, blocks and sets follow in that order.
bytes mapfile(const fileheader& h, const bytes& serials, const bytes& blocks, const bytes& sets) {
  bytes out(h.sig, h.sig + 3);
  out.push_back(static_cast<unsigned char>(h.version));
  put16(out, h.palette);
  out.push_back(static_cast<unsigned char>(h.count));
  out.push_back(static_cast<unsigned char>(h.width));
  out.push_back(static_cast<unsigned char>(h.height));
  for (int n : h.neighbours) put16(out, n);
  out.insert(out.end(), h.reserved, h.reserved + 3);
  out.insert(out.end(), serials.begin(), serials.end());
  out.insert(out.end(), blocks.begin(), blocks.end());
  out.insert(out.end(), sets.begin(), sets.end());
  return out;
}

bytes pattern(int count, int seed) {
  bytes out(count);
  // As 7 is odd, 256 consecutive bytes hold each value once.
  for (int i = 0; i < count; ++i) out[i] = static_cast<unsigned char>((i * 7 + seed) % 256);
  return out;
}

bytes blocksof(mapweave& m) { return bytes(m.getblock_data(), m.getblock_data() + m.getcellcount()); }
bytes setsof(mapweave& m) { return bytes(m.gettileweave_data(), m.gettileweave_data() + m.getcellcount()); }

// Resize the map first: the copies take their length from the vectors, not from the map.
void setcells(mapweave& m, const bytes& blocks, const bytes& sets) {
  std::memcpy(m.getblock_data(), blocks.data(), blocks.size());
  std::memcpy(m.gettileweave_data(), sets.data(), sets.size());
}

void makesample(mapweave& m) {
  // A failed assertion leaves only this function, so the caller carries on.
  ASSERT_EQ(m.resizecells(16, 16), NO_ERROR);
  m.header.palette_serial_num = 0x1234;
  m.header.num_of_tileweaves = 2;
  m.header.topborder = 0x0102;
  m.header.bottomborder = 0x0304;
  m.header.leftborder = 0xFFFF;
  m.header.rightborder = 0x8000;
  const unsigned char reserved[3] = {7, 8, 9};
  std::memcpy(m.header.reserved, reserved, 3);
  m.tileweave_serial_num[0] = 5;
  m.tileweave_serial_num[1] = 39;
  setcells(m, pattern(256, 3), pattern(256, 1));
}

// For a five-character path, the zero is at index 5 and tail fills the rest. The path must not
// exceed CONFIG_FILE_SIZE; one of exactly that length gets no zero.
bytes configbytes(const std::string& path, unsigned char tail) {
  bytes out(CONFIG_FILE_SIZE, tail);
  std::memcpy(out.data(), path.data(), path.size());
  if (path.size() < out.size()) out[path.size()] = 0;
  return out;
}

}  // namespace testing_support
