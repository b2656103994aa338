#include "model/palette/hwv.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "model/files/binio.h"
#include "model/files/bmp.h"
#include "model/files/notices.h"
#include "platform/dosfs.h"
#include "platform/machine.h"

namespace {

std::unique_ptr<rgbcolor[]> newcolors(int count) {
  return std::unique_ptr<rgbcolor[]>(new (std::nothrow) rgbcolor[count]);
}

// A new palette shows what the video BIOS puts in its registers, so a
// palette created on request changes nothing on the screen.
void takedefaultcolors(rgbcolor* colors) {
  const std::uint8_t* bios = pc::default_vga_palette();
  for (int k = 0; k < PALETTE_REGISTERS; ++k)
    colors[k] = rgbcolor{bios[3 * k], bios[3 * k + 1], bios[3 * k + 2]};
}

// New storage for all the colours, holding those of colors (the defaults
// when there are none), for a load or an import to read a run into.
std::unique_ptr<rgbcolor[]> copyofcolors(const rgbcolor* colors) {
  std::unique_ptr<rgbcolor[]> copy = newcolors(PALETTE_REGISTERS);
  if (!copy) return copy;
  if (colors)
    std::copy(colors, colors + PALETTE_REGISTERS, copy.get());
  else
    takedefaultcolors(copy.get());
  return copy;
}

bool samecolor(const rgbcolor& a, const rgbcolor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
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

}  // namespace

bool palette_run_fits(int first, int count) {
  return first >= 0 && count >= 0 && first + count <= PALETTE_REGISTERS;
}

// Without room for the colours the palette is an empty run and keeps the
// base's mask and type word.
hueweave::hueweave() {
  col = newcolors(PALETTE_REGISTERS);
  if (!col) {
    header.num_of_colors = 0;
    notice("Error allocating memory for palette");
    return;
  }
  takedefaultcolors(col.get());
  setdefault_mask("*.HWV");
  setfile_type_string("Hueweave");
}

outcome hueweave::create() { return outcome::success(); }

// Without room for the default run the colours stay and only the file is
// forgotten: either way nothing of the old file can be saved under another.
void hueweave::release() {
  forgetfile();
  std::unique_ptr<rgbcolor[]> colors = copyofcolors(nullptr);
  if (!colors) return;
  header = hwvheader{};
  col = std::move(colors);
  shown = false;  // new contents: nothing of them is on the screen yet
}

// The registers outside the run are not the palette's to set: they keep
// what the screen showed (an earlier palette's colours, the interface's),
// and the palette takes those as its own. Taking all 256 back also keeps
// the six bits of each component a register holds, so the palette holds
// exactly what the screen shows.
void hueweave::takeshown(const unsigned char* registers, palette_screen& on, display* to) {
  if (!col) return on.forget();
  for (int k = 0; k < PALETTE_REGISTERS; ++k)
    col[k] = rgbcolor{registers[3 * k], registers[3 * k + 1], registers[3 * k + 2]};
  std::copy(col.get() + FIRST_EDITABLE, col.get() + FIRST_EDITABLE + EDITABLE, showncolors);
  shown = true;
  if (screen && screen != &on) screen->letgo(*this);
  screen = &on;
  on.take(*this, to);
}

rgbcolor hueweave::getcolor(int reg) const {
  if (!col || reg < 0 || reg >= PALETTE_REGISTERS) return rgbcolor{};
  return col[reg];
}

void hueweave::setcolor(int reg, rgbcolor color) {
  if (!col || reg < 0 || reg >= PALETTE_REGISTERS) return;
  constexpr unsigned char SIX_BITS = 63;
  color = rgbcolor{static_cast<unsigned char>(color.red & SIX_BITS),
                   static_cast<unsigned char>(color.green & SIX_BITS),
                   static_cast<unsigned char>(color.blue & SIX_BITS)};
  col[reg] = color;
  if (onscreen() && screen->display()) screen->display()->showcolor(reg, color);
}

bool hueweave::onscreen() const { return screen && screen->shown() == this; }

hueweave::~hueweave() {
  if (screen) screen->letgo(*this);
}

// Only the palette a screen takes last keeps it as its screen, so that
// whichever of the two goes first can tell the other.
void palette_screen::take(hueweave& shownpalette, hueweave::display* display) {
  if (palette && palette != &shownpalette) palette->screen = nullptr;
  palette = &shownpalette;
  identity = shownpalette.getidentity();
  to = display;
}

palette_screen::~palette_screen() { forget(); }

void palette_screen::letgo(const hueweave& going) {
  if (palette == &going) forget();
}

void palette_screen::forget() {
  if (palette) palette->screen = nullptr;
  palette = nullptr;
  identity = 0;
  to = nullptr;
}

hueweave* palette_screen::shown() const {
  return palette && palette->getidentity() == identity ? palette : nullptr;
}

// A run of 64..127 whose user changed colour 150 becomes 64..150, so the
// save keeps that change; colours outside the editable ones, and a
// palette never put up, keep the run as the file had it.
void hueweave::changedrun(int& first, int& count) const {
  first = header.first_color;
  count = header.num_of_colors;
  if (!shown || !col) return;
  int last = first + count - 1;
  for (int k = 0; k < EDITABLE; ++k)
    if (!samecolor(col[FIRST_EDITABLE + k], showncolors[k])) {
      first = std::min(first, FIRST_EDITABLE + k);
      last = std::max(last, FIRST_EDITABLE + k);
    }
  count = last - first + 1;
}

// The palette's own run is left as it is: the copy of a palette is
// written while the editor works, and must not widen it behind its back.
int hueweave::writecontents(std::FILE* file) {
  hwvheader run = header;
  int first = 0, count = 0;
  changedrun(first, count);
  run.first_color = static_cast<std::int16_t>(first);
  run.num_of_colors = static_cast<std::int16_t>(count);
  return writerun(file, run, col ? col.get() + first : nullptr);
}

// Written beside the old file, which is replaced only once the whole new
// file is on the disk.
outcome hueweave::save(const char* path) {
  int first = 0, count = 0;
  changedrun(first, count);
  header.first_color = static_cast<std::int16_t>(first);
  header.num_of_colors = static_cast<std::int16_t>(count);
  dos::replacement file(path);
  if (!file.file()) return outcome::failure(FILE_OPEN_ERROR, path, "Error opening palette file");
  if (writerun(file.file(), header, getcolors()) != NO_ERROR || !file.commit())
    return outcome::failure(FILE_WRITE_ERROR, path, "Error writing palette file");
  return outcome::success();
}

outcome hueweave::load(const char* path) { return readfile(path, "Error opening palette file"); }

// Read into new storage and taken over only when the whole file is good,
// so a refused file leaves the palette as it was.
int hueweave::readcontents(std::FILE* file, bool whole, const char*& why) {
  binreader in(file, binreader::read_ahead);
  hwvheader loaded;
  if (!readheader(in, loaded)) return refusedread("Error reading palette file", FILE_READ_ERROR, why);
  if (std::memcmp(loaded.sig, "PFF", 3) != 0)
    return refusedread("Invalid palette file", INVALID_FORMAT_ERROR, why);
  if (loaded.version != VERSION)
    return refusedread("This editor supports palette format 1", INVALID_FORMAT_ERROR, why);
  if (!palette_run_fits(loaded.first_color, loaded.num_of_colors))
    return refusedread("Invalid palette file", INVALID_FORMAT_ERROR, why);
  std::unique_ptr<rgbcolor[]> colors = copyofcolors(col.get());
  if (!colors) return refusedread("Error allocating memory for new palette", MEMORY_ERROR, why);
  if (!readcolors(in, colors.get() + loaded.first_color, loaded.num_of_colors) || (whole && !in.atend()))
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
  std::unique_ptr<rgbcolor[]> colors = copyofcolors(col.get());
  if (!colors) return refusedread("Unable to allocate memory for new palette", MEMORY_ERROR, why);
  for (int i = start; i < start + count; ++i) colors[i] = picture.getpalette(i);
  header.first_color = static_cast<std::int16_t>(start);
  header.num_of_colors = static_cast<std::int16_t>(count);
  col = std::move(colors);
  shown = false;  // new contents: nothing of them is on the screen yet
  return NO_ERROR;
}

int hueweave::takeregisters(const rgbcolor* colors, int first, int count) {
  if (!palette_run_fits(first, count)) return GENERIC_ERROR;
  std::unique_ptr<rgbcolor[]> taken = newcolors(PALETTE_REGISTERS);
  if (!taken) return MEMORY_ERROR;
  std::copy(colors, colors + PALETTE_REGISTERS, taken.get());
  header.first_color = static_cast<std::int16_t>(first);
  header.num_of_colors = static_cast<std::int16_t>(count);
  col = std::move(taken);
  shown = false;  // new contents: nothing of them is on the screen yet
  return NO_ERROR;
}
