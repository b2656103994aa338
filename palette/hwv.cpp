#include "palette/hwv.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "files/binio.h"
#include "files/bmp.h"
#include "files/notices.h"
#include "platform/dosfs.h"
#include "platform/machine.h"
#include "screen/vga.h"

namespace {

std::unique_ptr<rgbcolor[]> newcolors(int count) {
  return std::unique_ptr<rgbcolor[]>(new (std::nothrow) rgbcolor[count]);
}

// A new palette shows what the video BIOS puts in its registers, so a
// palette created on request changes nothing on the screen.
void takedefaultcolors(rgbcolor* colors, int first, int count) {
  const std::uint8_t* bios = pc::default_vga_palette();
  for (int k = 0; k < count; ++k) {
    const std::uint8_t* entry = bios + 3 * (first + k);
    colors[k] = rgbcolor{entry[0], entry[1], entry[2]};
  }
}

bool readheader(binreader& in, hwvheader& header) {
  in.bytes(header.sig, sizeof header.sig);
  header.version = in.s8();
  header.first_color = in.s16();
  header.num_of_colors = in.s16();
  return !in.failed();
}

bool readcolors(binreader& in, rgbcolor* colors, int count) {
  for (int k = 0; k < count; ++k) {
    colors[k].red = in.u8();
    colors[k].green = in.u8();
    colors[k].blue = in.u8();
  }
  return !in.failed();
}

void writeheader(binwriter& out, const hwvheader& header) {
  out.bytes(header.sig, sizeof header.sig);
  out.u8(static_cast<std::uint8_t>(header.version));
  out.u16(static_cast<std::uint16_t>(header.first_color));
  out.u16(static_cast<std::uint16_t>(header.num_of_colors));
}

void writecolors(binwriter& out, const rgbcolor* colors, int count) {
  for (int k = 0; k < count; ++k) {
    out.u8(colors[k].red);
    out.u8(colors[k].green);
    out.u8(colors[k].blue);
  }
}

int writerun(std::FILE* file, const hwvheader& header, const rgbcolor* colors) {
  binwriter out(file);
  writeheader(out, header);
  writecolors(out, colors, header.num_of_colors);
  return out.finish() ? NO_ERROR : FILE_WRITE_ERROR;
}

// The colours of a run of registers as they are now.
void readregisters(int first, int count, rgbcolor* colors) {
  unsigned char registers[3 * PALETTE_REGISTERS];
  storepalette(first, count, registers);
  for (int k = 0; k < count; ++k)
    colors[k] = rgbcolor{registers[3 * k], registers[3 * k + 1], registers[3 * k + 2]};
}

}  // namespace

bool palette_run_fits(int first, int count) {
  return first >= 0 && count >= 0 && first + count <= PALETTE_REGISTERS;
}

// Without room for the colours the palette is an empty run and keeps the
// base's mask and type word.
hueweave::hueweave() {
  col = newcolors(DEFAULT_NUM_OF_COLORS);
  if (!col) {
    header.num_of_colors = 0;
    notice("Error allocating memory for palette");
    return;
  }
  takedefaultcolors(col.get(), DEFAULT_FIRST_COLOR, DEFAULT_NUM_OF_COLORS);
  setdefault_mask("*.HWV");
  setfile_type_string("Hueweave");
}

outcome hueweave::create() { return outcome::success(); }

// Without room for the default run the colours stay and only the file is
// forgotten: either way nothing of the old file can be saved under another.
void hueweave::release() {
  forgetfile();
  std::unique_ptr<rgbcolor[]> colors = newcolors(DEFAULT_NUM_OF_COLORS);
  if (!colors) return;
  takedefaultcolors(colors.get(), DEFAULT_FIRST_COLOR, DEFAULT_NUM_OF_COLORS);
  header = hwvheader{};
  col = std::move(colors);
  shown = false;  // new contents: nothing of them is on the screen yet
}

void hueweave::setpal() {
  unsigned char registers[3 * PALETTE_REGISTERS];
  for (int k = 0; k < header.num_of_colors; ++k) {
    registers[3 * k] = col[k].red;
    registers[3 * k + 1] = col[k].green;
    registers[3 * k + 2] = col[k].blue;
  }
  setpalette(header.first_color, header.num_of_colors, registers);
  storepalette(FIRST_EDITABLE, EDITABLE, shownregisters);
  shown = true;
  lastshown = this;
  lastshownidentity = getidentity();
}

hueweave* hueweave::lastshown = nullptr;
long hueweave::lastshownidentity = 0;

void hueweave::forgetshown() {
  lastshown = nullptr;
  lastshownidentity = 0;
}

hueweave* hueweave::shownpalette() {
  return lastshown && io_file::withidentity(lastshownidentity) == lastshown ? lastshown : nullptr;
}

// A run of 64..127 whose user changed colour 150 becomes 64..150, so the
// save keeps that change; registers outside the editable ones, and a
// palette never put up, keep the run as the file had it.
void hueweave::changedrun(int& first, int& count) const {
  first = header.first_color;
  count = header.num_of_colors;
  if (!shown) return;
  unsigned char now[3 * EDITABLE];
  storepalette(FIRST_EDITABLE, EDITABLE, now);
  int last = first + count - 1;
  for (int k = 0; k < EDITABLE; ++k)
    if (std::memcmp(now + 3 * k, shownregisters + 3 * k, 3) != 0) {
      first = std::min(first, FIRST_EDITABLE + k);
      last = std::max(last, FIRST_EDITABLE + k);
    }
  count = last - first + 1;
}

void hueweave::getpal() {
  int first = 0, count = 0;
  changedrun(first, count);
  if (first != header.first_color || count != header.num_of_colors) {
    std::unique_ptr<rgbcolor[]> colors = newcolors(count);
    // Without room for the wider run the file's own run is still saved whole.
    if (colors) {
      header.first_color = static_cast<std::int16_t>(first);
      header.num_of_colors = static_cast<std::int16_t>(count);
      col = std::move(colors);
    }
  }
  readregisters(header.first_color, header.num_of_colors, col.get());
}

// What a save would write now, left in the registers: the copy of a
// palette is written while the editor works, and must not take the
// colours back behind its back.
int hueweave::writecontents(std::FILE* file) {
  int first = 0, count = 0;
  changedrun(first, count);
  std::unique_ptr<rgbcolor[]> colors = newcolors(count);
  if (!colors) return MEMORY_ERROR;
  readregisters(first, count, colors.get());
  hwvheader run = header;
  run.first_color = static_cast<std::int16_t>(first);
  run.num_of_colors = static_cast<std::int16_t>(count);
  return writerun(file, run, colors.get());
}

// Written beside the old file, which is replaced only once the whole new
// file is on the disk.
outcome hueweave::save(const char* path) {
  getpal();
  dos::replacement file(path);
  if (!file.file()) return outcome::failure(FILE_OPEN_ERROR, path, "Error opening palette file");
  if (writerun(file.file(), header, col.get()) != NO_ERROR || !file.commit())
    return outcome::failure(FILE_WRITE_ERROR, path, "Error writing palette file");
  return outcome::success();
}

outcome hueweave::load(const char* path) {
  file_handle file(dos::fopen(path, "rb"));
  if (!file) return outcome::failure(FILE_OPEN_ERROR, path, "Error opening palette file");
  const char* why = "";
  const int result = readcontents(file.get(), false, why);
  return result == NO_ERROR ? outcome::success() : outcome::failure(result, path, why);
}

// Read into new storage and taken over only when the whole file is good,
// so a refused file leaves the palette as it was.
int hueweave::readcontents(std::FILE* file, bool whole, const char*& why) {
  binreader in(file);
  hwvheader loaded;
  if (!readheader(in, loaded)) return refusedread("Error reading palette file", FILE_READ_ERROR, why);
  if (std::memcmp(loaded.sig, "PFF", 3) != 0)
    return refusedread("Invalid palette file", INVALID_FORMAT_ERROR, why);
  if (loaded.version != VERSION)
    return refusedread("This editor supports palette format 1", INVALID_FORMAT_ERROR, why);
  if (!palette_run_fits(loaded.first_color, loaded.num_of_colors))
    return refusedread("Invalid palette file", INVALID_FORMAT_ERROR, why);
  std::unique_ptr<rgbcolor[]> colors = newcolors(loaded.num_of_colors);
  if (!colors) return refusedread("Error allocating memory for new palette", MEMORY_ERROR, why);
  if (!readcolors(in, colors.get(), loaded.num_of_colors) || (whole && !in.atend()))
    return refusedread("Error reading palette file", FILE_READ_ERROR, why);
  header = loaded;
  col = std::move(colors);
  shown = false;  // new contents: nothing of them is on the screen yet
  return NO_ERROR;
}

// The colours change only when the run lies inside the registers and
// there is room for it.
int hueweave::takecolors(const bmp& picture, int start, int count, const char*& why) {
  if (!palette_run_fits(start, count))
    return refusedread("Palette run must lie inside the 256 colour registers", GENERIC_ERROR, why);
  std::unique_ptr<rgbcolor[]> colors = newcolors(count);
  if (!colors) return refusedread("Unable to allocate memory for new palette", MEMORY_ERROR, why);
  for (int i = start; i < start + count; ++i) colors[i - start] = picture.getpalette(i);
  header.first_color = static_cast<std::int16_t>(start);
  header.num_of_colors = static_cast<std::int16_t>(count);
  col = std::move(colors);
  shown = false;  // new contents: nothing of them is on the screen yet
  return NO_ERROR;
}
