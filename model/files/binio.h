// Little-endian field reading and writing over a C stream. Both keep a
// failed state, as a stream does: once a field could not be read or
// written, the rest are skipped and failed() stays true.
#ifndef FILES_BINIO_H
#define FILES_BINIO_H

#include <cstdint>
#include <cstdio>
#include <memory>

// An open file that closes itself on every path out of the scope that
// holds it.
struct fileclose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_handle = std::unique_ptr<std::FILE, fileclose>;

class binreader {
 public:
  explicit binreader(std::FILE* file) : file_(file) {}

  bool bytes(void* out, std::size_t count) {
    if (!failed_ && count && std::fread(out, 1, count, file_) != count) failed_ = true;
    return !failed_;
  }
  std::uint8_t u8() {
    std::uint8_t value = 0;
    bytes(&value, 1);
    return value;
  }
  std::int8_t s8() { return static_cast<std::int8_t>(u8()); }
  std::uint16_t u16() {
    std::uint8_t b[2] = {0, 0};
    bytes(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
  std::uint32_t u32() {
    std::uint8_t b[4] = {0, 0, 0, 0};
    bytes(b, 4);
    return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
           (std::uint32_t{b[3]} << 24);
  }
  std::int32_t s32() { return static_cast<std::int32_t>(u32()); }
  bool failed() const { return failed_; }
  // Whether the file ends here: no byte follows what was read.
  bool atend() { return !failed_ && std::fgetc(file_) == EOF && !std::ferror(file_); }

 private:
  std::FILE* file_;
  bool failed_ = false;
};

class binwriter {
 public:
  explicit binwriter(std::FILE* file) : file_(file) {}

  bool bytes(const void* data, std::size_t count) {
    if (!failed_ && count && std::fwrite(data, 1, count, file_) != count) failed_ = true;
    return !failed_;
  }
  void u8(std::uint8_t value) { bytes(&value, 1); }
  void u16(std::uint16_t value) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    bytes(b, 2);
  }
  void u32(std::uint32_t value) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                               static_cast<std::uint8_t>(value >> 16),
                               static_cast<std::uint8_t>(value >> 24)};
    bytes(b, 4);
  }
  // Flushes what is buffered; a write error shows up here at the latest.
  bool finish() {
    if (!failed_ && std::fflush(file_) != 0) failed_ = true;
    return !failed_;
  }
  bool failed() const { return failed_; }

 private:
  std::FILE* file_;
  bool failed_ = false;
};

#endif
