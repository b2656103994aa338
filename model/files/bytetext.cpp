/*
 * Converts between raw bytes and UTF-8 limited to U+00FF.
 */
#include "model/files/bytetext.h"

std::string bytes_as_utf8(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      // The top two bits go into the lead byte, the low six into the next: 0xe9 becomes 0xc3 0xa9.
      text += static_cast<char>(0xc0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return text;
}

bool utf8_as_bytes(const std::string& text, std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if ((c & 0xe0) == 0xc0 && c <= 0xc3 && i + 1 < text.size()) {
      bytes += static_cast<char>((c & 0x03) << 6 | (static_cast<unsigned char>(text[++i]) & 0x3f));
    } else {
      // The bytes decoded so far stay in the output.
      return false;
    }
  }
  return true;
}
