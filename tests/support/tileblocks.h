// Blocks, block pictures and answers to the tile set dialogs, for the
// tests of the tile set document and its editors.
#ifndef TESTS_SUPPORT_TILEBLOCKS_H
#define TESTS_SUPPORT_TILEBLOCKS_H

#include <cstdint>
#include <string>
#include <vector>

#include "gui/gui.h"
#include "model/tileset/twv.h"
#include "platform/keys.h"
#include "platform/scripted.h"
#include "support/files.h"

namespace testing_support {

// An 8-bit BMP of width x height whose pixel (x, y) is x * 3 + y * 11 + 1,
// written field by field.
inline bytes bmpfile(int width, int height) {
  bytes out;
  const auto u16 = [&](unsigned v) {
    out.insert(out.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)});
  };
  const auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
  const unsigned stride = (static_cast<unsigned>(width) + 3) / 4 * 4;
  out.insert(out.end(), {'B', 'M'});
  u32(14 + 40 + 1024 + stride * height), u16(0), u16(0), u32(14 + 40 + 1024);
  u32(40), u32(width), u32(height), u16(1), u16(8), u32(0), u32(0), u32(2835), u32(2835), u32(0), u32(0);
  for (unsigned i = 0; i < 256; ++i) out.insert(out.end(), {static_cast<unsigned char>(i), 0, 0, 0});
  for (int y = height - 1; y >= 0; --y)
    for (unsigned x = 0; x < stride; ++x) out.push_back(static_cast<unsigned char>(x * 3 + y * 11 + 1));
  return out;
}

// The pixels of bmpfile's picture, top row first.
inline bytes picturepixels(int width, int height) {
  bytes out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.push_back(static_cast<unsigned char>(x * 3 + y * 11 + 1));
  return out;
}

// Screen points of the block count dialog (box at 100,65), the file
// browser (box at 30,5) and the OK button of a message box.
constexpr int COUNT_FIELD_X = 170, COUNT_FIELD_Y = 92;
constexpr int COUNT_OK_X = 160, COUNT_OK_Y = 115;
constexpr int BROWSER_NAME_X = 200, BROWSER_NAME_Y = 60;
constexpr int BROWSER_OK_X = 130, BROWSER_CANCEL_X = 190, BROWSER_BUTTON_Y = 175;
constexpr int MESSAGE_OK_X = 160, MESSAGE_OK_Y = 120;

// Scripts replacing whatever the entry at (x, y) holds with text.
inline void retype(pc::scripted_machine& m, int x, int y, const std::string& text) {
  m.click(x, y);
  for (int i = 0; i < NUMERIC_ENTRY_LENGTH; ++i) m.extended_key(keys::SCAN_LEFT);
  for (int i = 0; i < NUMERIC_ENTRY_LENGTH; ++i) m.extended_key(keys::SCAN_DELETE);
  m.type(text).key(keys::ENTER);
}

// Scripts the block count dialog's answer: text in its field, then OK.
inline void answercount(pc::scripted_machine& m, const std::string& text) {
  retype(m, COUNT_FIELD_X, COUNT_FIELD_Y, text);
  m.click(COUNT_OK_X, COUNT_OK_Y);
}

// Scripts picking a file by name in the file browser.
inline void choosefile(pc::scripted_machine& m, const std::string& name) {
  m.click(BROWSER_NAME_X, BROWSER_NAME_Y).type(name).key(keys::ENTER).click(BROWSER_OK_X, BROWSER_BUTTON_Y);
  m.wait_polls(5);
}

}  // namespace testing_support

#endif
