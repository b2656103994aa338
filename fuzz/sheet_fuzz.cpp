// A PNG sheet of blocks read as import-sheet reads it: the picture within
// its bounds, its tiles laid out, its colours matched to registers, and
// the tiles put into a tile set's blocks.
#include "fuzz/support.h"
#include "model/export/sheetimport.h"
#include "model/files/binio.h"
#include "platform/dosfs.h"
#include "platform/png_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::session s("INPUT.PNG", data, size);
  s.step([&] {
    const file_handle file(dos::fopen(s.path(), "rb"));
    pc::png_picture png;
    if (!file || !pc::read_png(file.get(), 16384, 16000000, png).empty()) return;
    sheet_area area;
    if (!sheet_area_of(png.width, png.height, 0, area).empty()) return;
    indexed_picture sheet;
    if (!sheet_registers(png.samples.data(), png.indexed ? 1 : 4, png.width, area, nullptr, "the VGA colours",
                         sheet)
             .empty())
      return;
    tileweave set;
    sheet_outcome outcome;
    if (set.resizeblocks(1) == NO_ERROR) import_sheet(sheet, set, outcome);
  });
  return 0;
}
