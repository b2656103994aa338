#include "platform/png_writer.h"

#include <png.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace pc {

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void no_flush(png_structp) {}

constexpr int PALETTE_ENTRIES = 256;

// Into a file when file is given, else onto the end of memory; palette
// holds the 256 colours of an indexed picture.
bool write_rows(std::FILE* file, std::string* memory, int width, int height, std::vector<png_bytep>& rows,
                int colour_type = PNG_COLOR_TYPE_RGB, const std::uint8_t* palette = nullptr) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  if (file)
    png_init_io(png, file);
  else
    png_set_write_fn(png, memory, append_bytes, no_flush);
  png_set_IHDR(png, info, width, height, 8, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color entries[PALETTE_ENTRIES];
  if (palette) {
    for (int k = 0; k < PALETTE_ENTRIES; ++k)
      entries[k] = png_color{palette[3 * k], palette[3 * k + 1], palette[3 * k + 2]};
    png_set_PLTE(png, info, entries, PALETTE_ENTRIES);
  }
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png_argb(const std::string& path, int width, int height, const std::uint32_t* argb) {
  std::vector<png_byte> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int i = 0; i < width * height; ++i) {
    rgb[3 * i] = static_cast<png_byte>(argb[i] >> 16);
    rgb[3 * i + 1] = static_cast<png_byte>(argb[i] >> 8);
    rgb[3 * i + 2] = static_cast<png_byte>(argb[i]);
  }
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = rgb.data() + static_cast<std::size_t>(y) * width * 3;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = write_rows(file, nullptr, width, height, rows);
  return std::fclose(file) == 0 && written;
}

bool write_png_argb_with_alpha(const std::string& path, int width, int height, const std::uint32_t* argb) {
  std::vector<png_byte> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int i = 0; i < width * height; ++i) {
    rgba[4 * i] = static_cast<png_byte>(argb[i] >> 16);
    rgba[4 * i + 1] = static_cast<png_byte>(argb[i] >> 8);
    rgba[4 * i + 2] = static_cast<png_byte>(argb[i]);
    rgba[4 * i + 3] = static_cast<png_byte>(argb[i] >> 24);
  }
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = rgba.data() + static_cast<std::size_t>(y) * width * 4;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = write_rows(file, nullptr, width, height, rows, PNG_COLOR_TYPE_RGBA);
  return std::fclose(file) == 0 && written;
}

namespace {

// Level 1 with rows filtered by the row above: measured on the largest map
// it is as small as level 6 without the filter, at a third of the time.
constexpr int COMPRESSION_LEVEL = 1;
constexpr int WINDOW = 32768;                // the dictionary deflate can reach back into
constexpr std::size_t PART_BYTES = 1 << 20;  // filtered bytes a core takes at a time
constexpr unsigned MOST_THREADS = 16;
constexpr std::uint8_t FILTER_UP = 2;

// A run of bands compressed on its own: deflate's bytes up to a flush
// that ends on a byte boundary, so that the runs join into one stream.
struct compressed_part {
  std::string bytes;
  uLong adler = 1;
  std::size_t length = 0;  // filtered bytes in
  bool made = false;
};

class band_compressor {
 public:
  band_compressor(const indexed_bands& picture, int first_band, int bands)
      : picture_(picture), first_(first_band), end_(std::min(first_band + bands, band_count(picture))) {}

  static int band_count(const indexed_bands& p) { return (p.height + p.band_rows - 1) / p.band_rows; }

  compressed_part run() {
    compressed_part part;
    const std::size_t row = static_cast<std::size_t>(picture_.width);
    pixels_.assign(row * picture_.band_rows, 0);
    above_.assign(row, 0);
    filtered_.resize((row + 1) * picture_.band_rows);
    if (deflateInit2(&stream_, COMPRESSION_LEVEL, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      return part;
    bool good = first_ == 0 || take_band_before();
    for (int band = first_; good && band < end_; ++band) {
      const std::size_t length = filter_band(band);
      part.adler = adler32(part.adler, filtered_.data(), static_cast<uInt>(length));
      part.length += length;
      const bool last = band + 1 == end_;
      const int flush = !last ? Z_NO_FLUSH : end_ == band_count(picture_) ? Z_FINISH : Z_SYNC_FLUSH;
      good = compress(length, flush, part.bytes);
    }
    deflateEnd(&stream_);
    part.made = good;
    return part;
  }

 private:
  int rows_of(int band) const {
    return std::min(picture_.band_rows, picture_.height - band * picture_.band_rows);
  }

  // The band before the first one: its last row is the first row's row
  // above, and the stream's bytes before this part are deflate's
  // dictionary (as much of it as the band itself shows).
  bool take_band_before() {
    const std::size_t length = filter_band(first_ - 1);
    const std::size_t row = static_cast<std::size_t>(picture_.width) + 1;
    // Its first row was filtered by a row this part never drew: it is
    // left out of the dictionary.
    const std::size_t known = length - row;
    const std::size_t size = std::min<std::size_t>(known, WINDOW);
    return size == 0 ||
           deflateSetDictionary(&stream_, filtered_.data() + length - size, static_cast<uInt>(size)) == Z_OK;
  }

  // Draws the band and filters its rows into filtered_; the filtered
  // length. above_ is then the band's last row.
  std::size_t filter_band(int band) {
    const int rows = rows_of(band);
    const std::size_t width = static_cast<std::size_t>(picture_.width);
    picture_.draw_band(band, pixels_.data());
    std::uint8_t* out = filtered_.data();
    for (int y = 0; y < rows; ++y) {
      const std::uint8_t* row = pixels_.data() + y * width;
      *out++ = FILTER_UP;
      for (std::size_t x = 0; x < width; ++x) *out++ = static_cast<std::uint8_t>(row[x] - above_[x]);
      std::copy(row, row + width, above_.begin());
    }
    return static_cast<std::size_t>(out - filtered_.data());
  }

  bool compress(std::size_t length, int flush, std::string& bytes) {
    stream_.next_in = filtered_.data();
    stream_.avail_in = static_cast<uInt>(length);
    Bytef chunk[1 << 16];
    int result = Z_OK;
    do {
      stream_.next_out = chunk;
      stream_.avail_out = sizeof chunk;
      result = deflate(&stream_, flush);
      if (result == Z_STREAM_ERROR) return false;
      bytes.append(reinterpret_cast<const char*>(chunk), sizeof chunk - stream_.avail_out);
    } while (stream_.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    return true;
  }

  const indexed_bands& picture_;
  const int first_;
  const int end_;
  z_stream stream_{};
  std::vector<std::uint8_t> pixels_;
  std::vector<std::uint8_t> above_;
  std::vector<std::uint8_t> filtered_;
};

// Runs every part, on as many threads as there are cores and parts; a
// thread that cannot be started leaves its share to the others.
std::vector<compressed_part> compress_parts(const indexed_bands& picture, int bands_a_part) {
  const int parts = (band_compressor::band_count(picture) + bands_a_part - 1) / bands_a_part;
  std::vector<compressed_part> done(static_cast<std::size_t>(parts));
  std::atomic<int> next{0};
  auto work = [&] {
    for (int k; (k = next.fetch_add(1)) < parts;) {
      try {
        done[k] = band_compressor(picture, k * bands_a_part, bands_a_part).run();
      } catch (const std::bad_alloc&) {
        done[k].made = false;
      }
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned helpers = std::min({cores, MOST_THREADS, static_cast<unsigned>(parts)}) - 1;
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < helpers; ++t) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& t : threads) t.join();
  return done;
}

void put_u32(std::string& out, std::uint32_t v) {
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                         static_cast<char>(v)};
  out.append(bytes, 4);
}

// A chunk whose data is the pieces one after the other.
void put_chunk(std::string& out, const char* type, std::initializer_list<std::string_view> pieces) {
  std::size_t length = 0;
  for (std::string_view piece : pieces) length += piece.size();
  put_u32(out, static_cast<std::uint32_t>(length));
  const std::size_t start = out.size();
  out.append(type, 4);
  for (std::string_view piece : pieces) out.append(piece);
  const uLong crc =
      crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), static_cast<uInt>(length + 4));
  put_u32(out, static_cast<std::uint32_t>(crc));
}

std::string header_chunk_data(const indexed_bands& picture) {
  std::string data;
  put_u32(data, static_cast<std::uint32_t>(picture.width));
  put_u32(data, static_cast<std::uint32_t>(picture.height));
  data += {8, 3, 0, 0, 0};  // 8 bits, indexed colour, deflate, adaptive filters, no interlace
  return data;
}

std::string big_endian(std::uint32_t v) {
  std::string bytes;
  put_u32(bytes, v);
  return bytes;
}

// The zlib stream, an IDAT chunk a part: the stream's header before the
// first, the Adler-32 of all the filtered bytes (combined from each
// part's own) after the last. Each part's bytes go once they are copied.
bool put_stream(std::vector<compressed_part>& parts, std::string& png) {
  static constexpr char ZLIB_HEADER[] = {0x78, 0x01};  // deflate, 32 KiB window, fastest
  uLong adler = 1;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    compressed_part& part = parts[k];
    if (!part.made) return false;
    adler = adler32_combine(adler, part.adler, static_cast<z_off_t>(part.length));
    const std::string_view head = k == 0 ? std::string_view(ZLIB_HEADER, 2) : std::string_view();
    const std::string tail = k + 1 == parts.size() ? big_endian(static_cast<std::uint32_t>(adler)) : "";
    put_chunk(png, "IDAT", {head, part.bytes, tail});
    std::string().swap(part.bytes);
  }
  return true;
}

// A keyword is 1 to 79 letters, with no NUL: that ends it in the chunk.
bool fits_keyword(const std::string& keyword) {
  return !keyword.empty() && keyword.size() < 80 && keyword.find('\0') == std::string::npos;
}

bool fits_png(const indexed_bands& p) {
  constexpr long long MOST = 0x7fffffff;
  for (const png_text_entry& t : p.texts)
    if (!fits_keyword(t.keyword)) return false;
  return p.width > 0 && p.height > 0 && p.band_rows > 0 && p.palette && p.draw_band && p.width < MOST &&
         static_cast<long long>(p.width + 1) * p.band_rows < MOST / 2;
}

}  // namespace

std::string encode_png_indexed(const indexed_bands& picture) {
  if (!fits_png(picture)) return "";
  const std::size_t band_bytes = static_cast<std::size_t>(picture.width + 1) * picture.band_rows;
  const int bands_a_part = static_cast<int>(std::max<std::size_t>(1, PART_BYTES / band_bytes));
  try {
    std::vector<compressed_part> parts = compress_parts(picture, bands_a_part);
    std::size_t size = 0;
    for (const compressed_part& part : parts) size += part.bytes.size();
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(size + 1024 + 12 * parts.size());
    put_chunk(png, "IHDR", {header_chunk_data(picture)});
    put_chunk(png, "PLTE",
              {std::string_view(reinterpret_cast<const char*>(picture.palette), 3 * PALETTE_ENTRIES)});
    for (const png_text_entry& t : picture.texts)
      put_chunk(png, "tEXt", {t.keyword, std::string_view("", 1), t.text});
    if (!put_stream(parts, png)) return "";
    put_chunk(png, "IEND", {});
    return png;
  } catch (const std::bad_alloc&) {
    return "";
  }
}

std::string encode_png_indexed(int width, int height, const std::uint8_t* pixels, const std::uint8_t* palette,
                               const std::vector<png_text_entry>& texts) {
  constexpr int BAND_ROWS = 16;
  indexed_bands picture;
  picture.width = width;
  picture.height = height;
  picture.band_rows = BAND_ROWS;
  picture.palette = palette;
  picture.texts = texts;
  picture.draw_band = [=](int band, std::uint8_t* out) {
    const int first = band * BAND_ROWS;
    const int rows = std::min(BAND_ROWS, height - first);
    const std::size_t row = static_cast<std::size_t>(width);
    std::copy(pixels + first * row, pixels + (first + rows) * row, out);
  };
  return encode_png_indexed(picture);
}

}  // namespace pc
