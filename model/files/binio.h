// Little-endian field reading and writing over a C stream. Both keep a
// failed state, as a stream does: once a field could not be read or
// written, the rest are skipped and failed() stays true.
#ifndef FILES_BINIO_H
#define FILES_BINIO_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

// An open file that closes itself on every path out of the scope that
// holds it.
struct fileclose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_handle = std::unique_ptr<std::FILE, fileclose>;

// A reader asked to read ahead takes the file in parts of READ_AHEAD
// bytes and hands fields out of them, rather than a call into the C
// library per field; what it took and did not hand out goes back to the
// stream when it ends, so a later read goes on where this one stopped
// (a stream that cannot seek loses those bytes: only files are read
// ahead). Without it each field is read from the stream when it is asked
// for, for a caller that moves about the stream itself while the reader
// lives.
class binreader {
 public:
  enum mode { per_field, read_ahead };
  static constexpr std::size_t READ_AHEAD = 65536;

  explicit binreader(std::FILE* file, mode how = per_field) : file_(file), ahead_(how == read_ahead) {}
  ~binreader() { giveback(); }
  binreader(const binreader&) = delete;
  binreader& operator=(const binreader&) = delete;

  bool bytes(void* out, std::size_t count) {
    if (failed_ || count == 0) return !failed_;
    if (!ahead_) return direct(out, count);
    // The usual field, whole in the buffer: a copy of a known size once
    // inlined.
    if (count <= end_ - next_) {
      std::memcpy(out, buffer_ + next_, count);
      next_ += count;
      return true;
    }
    auto* to = static_cast<unsigned char*>(out);
    for (;;) {
      const std::size_t part = take(to, count);
      to += part;
      count -= part;
      if (count == 0) return true;
      // A part as large as the buffer goes straight where it is wanted.
      if (count >= READ_AHEAD) return direct(to, count);
      if (!refill()) {
        failed_ = true;
        return false;
      }
    }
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
  bool atend() {
    if (failed_) return false;
    if (ahead_) return next_ == end_ && !refill() && !std::ferror(file_);
    return std::fgetc(file_) == EOF && !std::ferror(file_);
  }

 private:
  bool direct(void* out, std::size_t count) {
    if (std::fread(out, 1, count, file_) != count) failed_ = true;
    return !failed_;
  }
  // Copies out what the buffer holds, up to count bytes.
  std::size_t take(unsigned char* out, std::size_t count) {
    const std::size_t part = count < end_ - next_ ? count : end_ - next_;
    if (part) std::memcpy(out, buffer_ + next_, part);
    next_ += part;
    return part;
  }
  // Only called with the buffer used up.
  bool refill() {
    next_ = 0;
    end_ = std::fread(buffer_, 1, sizeof buffer_, file_);
    return end_ > 0;
  }
  void giveback() {
    if (next_ < end_) std::fseek(file_, -static_cast<long>(end_ - next_), SEEK_CUR);
  }

  std::FILE* file_;
  bool ahead_;
  bool failed_ = false;
  std::size_t next_ = 0;  // the buffer's bytes next_..end_ are not handed out yet
  std::size_t end_ = 0;
  unsigned char buffer_[READ_AHEAD];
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
