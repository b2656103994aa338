// Glyph art: fonts drawn by hand as plain text, so anyone can draw and
// touch up a glyph in a text editor and see what it looks like right there.
//
//   height 10
//   code 65 'A'
//   .....
//   .###.
//   ...        (exactly `height` rows)
//
// "height N" comes first. Each glyph starts with a line "code N"; only the
// number counts, the rest of the line is a reminder for the reader. Its
// rows follow, '#' for ink and '.' for background, all as wide as the
// glyph. Codes run on from the first code without gaps. Blank lines and
// trailing blanks are ignored.
//
// Kept in a header so the tests can parse the art without linking the tool.
#ifndef TOOLS_FONTART_H
#define TOOLS_FONTART_H

#include <cstddef>
#include <string>
#include <vector>

#include "gui/font.h"
#include "model/files/errors.h"

struct artglyph {
  int code = 0;
  int line = 0;  // of its "code" line, so a message can point at the glyph
  int width = 0;
  int rows = 0;
  std::vector<unsigned char> bits;  // row-major, 1 for ink, 0 for background
};

struct fontart {
  int height = 0;
  std::vector<artglyph> glyphs;
};

namespace fontart_detail {

constexpr int MAX_HEIGHT = 64;
constexpr int MAX_WIDTH = 127;  // a glyph's width is stored in a signed char

inline bool beginswithword(const std::string& text, const std::string& word) {
  return text.compare(0, word.size(), word) == 0 && (text.size() == word.size() || text[word.size()] == ' ');
}

// The number after a leading word, or -1 when there is none.
inline int numberafter(const std::string& text, const std::string& word) {
  std::size_t at = word.size();
  while (at < text.size() && text[at] == ' ') ++at;
  int value = -1;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = (value < 0 ? 0 : value * 10) + (text[at] - '0');
    if (value > 100000) return -1;
  }
  if (at < text.size() && text[at] != ' ') return -1;
  return value;
}

inline std::string withoutendblanks(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\t')) text.pop_back();
  return text;
}

inline std::string nameof(int code) {
  std::string name = "glyph " + std::to_string(code);
  if (code > 32 && code < 127) name += std::string(" '") + static_cast<char>(code) + "'";
  return name;
}

class parser {
 public:
  parser(int first_code, int count, int first_line)
      : first(first_code), expected(count), linenumber(first_line - 1) {}

  // Returns an empty string when the art is good, else what is wrong and where.
  std::string run(const std::string& text, fontart& art) {
    std::size_t start = 0;
    while (error.empty() && start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      ++linenumber;
      takeline(withoutendblanks(text.substr(start, end - start)));
      start = end + 1;
    }
    if (error.empty()) finishglyph();
    if (error.empty()) checkcount();
    if (error.empty()) art = result;
    return error;
  }

 private:
  void takeline(const std::string& line) {
    if (line.empty()) return;
    if (result.height == 0) return takeheight(line);
    if (beginswithword(line, "code")) return startglyph(line);
    takerow(line);
  }

  void takeheight(const std::string& line) {
    const int height = beginswithword(line, "height") ? numberafter(line, "height") : -1;
    if (height < 1 || height > MAX_HEIGHT)
      return failhere("the art must begin with \"height N\", N from 1 to " + std::to_string(MAX_HEIGHT));
    result.height = height;
  }

  void startglyph(const std::string& line) {
    finishglyph();
    if (!error.empty()) return;
    const int code = numberafter(line, "code");
    const int wanted = first + static_cast<int>(result.glyphs.size());
    if (code != wanted) return failhere("expected \"code " + std::to_string(wanted) + "\"");
    result.glyphs.push_back(artglyph{});
    result.glyphs.back().code = code;
    result.glyphs.back().line = linenumber;
  }

  void takerow(const std::string& row) {
    if (result.glyphs.empty()) return failhere("a row before the first \"code\" line");
    artglyph& glyph = result.glyphs.back();
    if (glyph.rows == result.height)
      return failat(glyph, "more than " + std::to_string(result.height) + " rows");
    if (row.find_first_not_of("#.") != std::string::npos)
      return failat(glyph, "a row may hold only '#' and '.'");
    const int width = static_cast<int>(row.size());
    if (glyph.rows == 0 && width > MAX_WIDTH) return failat(glyph, "wider than " + std::to_string(MAX_WIDTH));
    if (glyph.rows > 0 && width != glyph.width)
      return failat(glyph, "row is " + std::to_string(width) + " wide, the glyph's first row is " +
                               std::to_string(glyph.width));
    glyph.width = width;
    for (char pixel : row) glyph.bits.push_back(pixel == '#' ? 1 : 0);
    ++glyph.rows;
  }

  void finishglyph() {
    if (result.glyphs.empty()) return;
    const artglyph& glyph = result.glyphs.back();
    if (glyph.rows != result.height)
      fail(nameof(glyph.code) + " (line " + std::to_string(glyph.line) + "): " + std::to_string(glyph.rows) +
           " rows, expected " + std::to_string(result.height));
  }

  void checkcount() {
    if (result.height == 0) return fail("the art is empty");
    if (static_cast<int>(result.glyphs.size()) != expected)
      fail("the art holds " + std::to_string(result.glyphs.size()) + " glyphs, expected " +
           std::to_string(expected));
  }

  void failhere(const std::string& what) { fail("line " + std::to_string(linenumber) + ": " + what); }

  void failat(const artglyph& glyph, const std::string& what) {
    fail(nameof(glyph.code) + ", line " + std::to_string(linenumber) + ": " + what);
  }

  void fail(const std::string& message) {
    if (error.empty()) error = message;
  }

  int first;
  int expected;
  int linenumber;
  fontart result;
  std::string error;
};

}  // namespace fontart_detail

// Reads art holding exactly count glyphs, the first of them for first_code.
// Returns an empty string when it is good, else a message naming the glyph
// and line at fault; art is left alone then. first_line is the number of
// the text's first line where it sits in a larger file.
inline std::string parsefontart(const std::string& text, int first_code, int count, fontart& art,
                                int first_line = 1) {
  return fontart_detail::parser(first_code, count, first_line).run(text, art);
}

// Hands parsed art to a font, spacing blank columns after each character.
inline int buildfont(const fontart& art, int spacing, font& target) {
  std::vector<signed char> widths;
  std::vector<const unsigned char*> bitmaps;
  for (const artglyph& glyph : art.glyphs) {
    widths.push_back(static_cast<signed char>(glyph.width));
    bitmaps.push_back(glyph.bits.data());
  }
  return target.setglyphs(art.height, spacing, static_cast<int>(art.glyphs.size()), widths.data(),
                          bitmaps.data());
}

#endif
