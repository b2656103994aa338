/*
 * Turns a map, a tile set, a palette, a serial table or the editor configuration into plain text,
 * line by line. The functions only read the document they are given and share no state, so they
 * can be called in any order. A changed cell or pixel alters just the line of its own row.
 */
#include "model/merge/textform.h"

#include <cstdio>

#include "model/tileset/blockfields.h"

namespace {

std::string number(long n) { return std::to_string(n); }


// Fields come in the order of BLOCK_FIELDS, so reordering that table changes the text of every
// block. Each pair starts with a space, to follow the caller's colon directly.
std::string block_attributes(const tileweaveblock& b) {
  std::string text;
  for (const block_field& f : BLOCK_FIELDS) {
    const std::string value = f.kind == block_field::reserved ? hex_bytes(b.reserved, sizeof b.reserved)
                                                              : number(block_field_value(b, f));
    text += std::string(" ") + f.key + " " + value;
  }
  return text;
}

// A path as one line: a byte that is no printable character is written
// as \xNN, so that no path breaks a line or hides a change.
std::string line_of(const char* path) {
  std::string text;
  char escaped[8];
  for (const char* c = path; *c; ++c) {
    // Where char is signed, a byte such as 0xe9 would be negative and print as ffffffe9; unsigned,
    // it gives \xe9.
    const unsigned char byte = static_cast<unsigned char>(*c);
    if (byte >= 32 && byte < 127) {
      text += *c;
      continue;
    }
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    text += escaped;
  }
  return text;
}

}  // namespace

std::string map_text(const mapweave& map) {
  const mwvheader& h = map.header;
  std::string text = "map " + number(h.width) + " x " + number(h.height) + "\n";
  text += "palette serial " + number(h.palette_serial_num) + "\n";
  text += "tile set serials:";
  for (int k = 0; k < map.getnum_of_tileweaves(); ++k) text += " " + number(map.tileweave_serial_num[k]);
  text += "\nneighbours above " + number(h.topborder) + " below " + number(h.bottomborder) + " left " +
          number(h.leftborder) + " right " + number(h.rightborder) + "\n";
  text += "reserved " + hex_bytes(h.reserved, 3) + "\n";
  for (int y = 0; y < map.getheight(); ++y) {
    text += "row " + number(y) + ":";
    for (int x = 0; x < map.getwidth(); ++x) {
      // Cells are stored row by row: in a map 20 wide, x 3 of row 2 is cell 43.
      const int cell = y * map.getwidth() + x;
      text += " " + number(map.gettileweave_data(cell)) + ":" + number(map.getblock_data(cell));
    }
    text += "\n";
  }
  return text;
}

std::string tileset_text(const tileweave& set) {
  // Without a block array the count is taken as 0, so the loop never indexes a null pointer.
  const int count = set.getblocks() ? set.getnumofblocks() : 0;
  std::string text = "tile set " + number(count) + " blocks\n";
  for (int n = 0; n < count; ++n) {
    const tileweaveblock& b = set.getblocks()[n];
    // Repeated on each pixel row, so that a differing line tells its block by itself.
    const std::string name = "block " + number(n);
    text += name + ":" + block_attributes(b) + "\n";
    for (int y = 0; y < TWVBLOCKHEIGHT; ++y)
      text +=
          name + " row " + number(y) + ": " + hex_bytes(b.bitmap + y * TWVBLOCKWIDTH, TWVBLOCKWIDTH) + "\n";
  }
  return text;
}

std::string palette_text(const hueweave& palette) {
  const int first = palette.getfirst_color();
  const int count = palette.getcolors() ? palette.getnum_of_colors() : 0;
  std::string text = "palette " + number(count) + " registers from " + number(first) + "\n";
  for (int k = 0; k < count; ++k) {
    const rgbcolor& c = palette.getcolors()[k];
    // Numbered by register, not by index: with first 16, the colour at k 2 is register 18.
    text += "register " + number(first + k) + ": " + number(c.red) + " " + number(c.green) + " " +
            number(c.blue) + "\n";
  }
  return text;
}

std::string table_text(const serial_table& table) {
  std::string text = "serial table " + number(table.getnum_of_entries()) + " entries\n";
  char path[MAX_PATH_LENGTH];
  for (int n = 0; n < table.getnum_of_entries(); ++n) {
    table.getpath(n, path);
    text += "entry " + number(n) + ": " + line_of(path) + "\n";
  }
  return text;
}

std::string configuration_text(const config& configuration) {
  char path[MAX_PATH_LENGTH];
  configuration.getmwvfile().getpath(path);
  return "editor configuration\nmap to open: " + line_of(path) + "\n";
}

// Bytes 0, 10 and 255 give "00 0a ff"; a count of 0 gives an empty string.
std::string hex_bytes(const unsigned char* bytes, int count) {
  std::string text;
  char two[4];
  for (int k = 0; k < count; ++k) {
    std::snprintf(two, sizeof two, "%02x", bytes[k]);
    text += (k ? " " : "") + std::string(two);
  }
  return text;
}
