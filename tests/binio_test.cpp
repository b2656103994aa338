#include "model/files/binio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

// A file of count bytes, byte k being k * 7 + k / 251 (no period that a
// misplaced part of the buffer could hide behind), read from its start.
std::FILE* file_of(std::size_t count, bytes& held) {
  held.resize(count);
  for (std::size_t k = 0; k < count; ++k) held[k] = static_cast<unsigned char>(k * 7 + k / 251);
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return nullptr;
  if (count) std::fwrite(held.data(), 1, count, file);
  std::rewind(file);
  return file;
}

constexpr std::size_t AHEAD = binreader::READ_AHEAD;

// Reads the whole file as runs of fields (a u8, a u16, a u32, then a run
// of bytes of the given size, over and over) and checks each value
// against the file's bytes; then that the file ends there and that one
// byte more fails.
void read_through(binreader::mode how, std::size_t size, std::size_t run) {
  bytes held;
  const file_handle file(file_of(size, held));
  ASSERT_TRUE(file);
  binreader in(file.get(), how);
  std::size_t at = 0;
  const auto le = [&](std::size_t from, int width) {
    std::uint32_t value = 0;
    for (int k = width - 1; k >= 0; --k) value = value << 8 | held[from + k];
    return value;
  };
  while (at < size) {
    const std::string where = "size " + std::to_string(size) + ", run " + std::to_string(run) + ", at " +
                              std::to_string(at) + (how == binreader::read_ahead ? ", ahead" : "");
    if (size - at >= 7) {
      ASSERT_EQ(in.u8(), le(at, 1)) << where;
      ASSERT_EQ(in.u16(), le(at + 1, 2)) << where;
      ASSERT_EQ(in.u32(), le(at + 3, 4)) << where;
      at += 7;
    }
    const std::size_t part = std::min(run, size - at);
    bytes got(part + 1, 0xEE);
    ASSERT_TRUE(in.bytes(got.data(), part)) << where;
    ASSERT_TRUE(
        std::equal(got.begin(), got.begin() + static_cast<long>(part), held.begin() + static_cast<long>(at)))
        << where;
    ASSERT_EQ(got[part], 0xEE) << where << ": written past the part asked for";
    at += part;
  }
  EXPECT_FALSE(in.failed());
  EXPECT_TRUE(in.atend()) << "size " << size << ", run " << run;
  EXPECT_EQ(in.u8(), 0);
  EXPECT_TRUE(in.failed()) << "size " << size << ", run " << run;
  EXPECT_FALSE(in.atend());
}

// Sizes about the buffer's edges, read in runs smaller than it, as large
// as it and larger: the same values either way, every read stopping at
// the file's end.
TEST(binreader_test, reads_every_field_alike_per_field_and_ahead_across_the_buffers_edges) {
  const std::size_t sizes[] = {0, 1, 6, 7, 500, AHEAD - 1, AHEAD, AHEAD + 1, 2 * AHEAD + 13, 3 * AHEAD + 700};
  const std::size_t runs[] = {1, 480, AHEAD - 7, AHEAD, 65025};
  for (binreader::mode how : {binreader::per_field, binreader::read_ahead})
    for (std::size_t size : sizes)
      for (std::size_t run : runs) read_through(how, size, run);
}

TEST(binreader_test, a_field_cut_short_by_the_end_fails_and_every_later_one_too) {
  for (binreader::mode how : {binreader::per_field, binreader::read_ahead}) {
    bytes held;
    const file_handle file(file_of(AHEAD + 3, held));
    ASSERT_TRUE(file);
    binreader in(file.get(), how);
    bytes start(AHEAD + 1);
    EXPECT_TRUE(in.bytes(start.data(), start.size()));
    in.u32();
    EXPECT_TRUE(in.failed());
    EXPECT_EQ(in.u8(), 0) << "a failed reader reads no more, though a byte is left";
    EXPECT_FALSE(in.atend());
  }
}

// A reader that read ahead gives back what it did not hand out: the next
// read of the stream, by another reader or the C library, goes on where
// the first stopped.
TEST(binreader_test, bytes_read_ahead_and_not_taken_go_back_to_the_stream) {
  const std::size_t stops[] = {0, 3, AHEAD - 1, AHEAD, AHEAD + 5};
  for (std::size_t stop : stops) {
    bytes held;
    const file_handle file(file_of(2 * AHEAD + 9, held));
    ASSERT_TRUE(file);
    {
      binreader in(file.get(), binreader::read_ahead);
      bytes first(stop);
      ASSERT_TRUE(in.bytes(first.data(), stop));
    }
    EXPECT_EQ(std::ftell(file.get()), static_cast<long>(stop)) << "stopped at " << stop;
    {
      binreader next(file.get(), binreader::read_ahead);
      EXPECT_EQ(next.u8(), held[stop]) << "stopped at " << stop;
    }
    {
      binreader at_end(file.get(), binreader::read_ahead);
      bytes rest(held.size() - stop - 2);
      ASSERT_TRUE(at_end.bytes(rest.data(), rest.size()));
      EXPECT_EQ(rest.back(), held[held.size() - 2]);
    }
    EXPECT_EQ(std::fgetc(file.get()), held.back()) << "stopped at " << stop;
  }
}

}  // namespace
