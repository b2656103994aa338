#include "fuzz/support.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "gui/font.h"
#include "gui/toolkit.h"
#include "model/files/config.h"
#include "model/files/serial.h"
#include "platform/dosfs.h"
#include "platform/storage.h"
#include "screen/mouse.h"
#include "screen/vga.h"
#include "tools/basefont_art.h"
#include "tools/fontart.h"

namespace fuzzing {

namespace {

// Where an error box's OK button lies, and how many boxes one step may
// answer before its script ends.
constexpr int OK_X = 160;
constexpr int OK_Y = 120;
constexpr int ANSWERS = 3;

// The world folder of this process, made and mounted at the first input
// and removed when the process ends.
struct world {
  world() {
    path = std::filesystem::temp_directory_path() / ("mapweave-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    dos::mount(path.string());
  }
  ~world() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

const world& theworld() {
  static const world w;
  return w;
}

// The editor's own font, its glyph art read once and the font built for
// each run's toolkit.
void makebasefont(font& into) {
  static fontart art;
  static bool parsed = false;
  if (!parsed && !parsefontart(basefont_art, font::FIRST_CODE, font::IMPORTED_RECORDS, art).empty()) {
    std::fprintf(stderr, "fuzz: the editor's font art could not be read\n");
    std::abort();
  }
  parsed = true;
  if (buildfont(art, 1, into) != NO_ERROR) {
    std::fprintf(stderr, "fuzz: the editor's font could not be built\n");
    std::abort();
  }
}

void writefile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
    std::fprintf(stderr, "fuzz: could not write %s\n", path.string().c_str());
    std::abort();
  }
}

}  // namespace

session::session(const char* name, const std::uint8_t* data, std::size_t size) : name_(name) {
  const world& w = theworld();
  writefile(w.path / name_, data, size);
  // A failure picture is not wanted: the folder cannot be written to.
  machine_.set_output_folder("/nonexistent/mapweave-fuzz");
  pc::use_machine(&machine_);
  pc::refuse_storage(0);
  makebasefont(model_.kit.text);
  initvga();
  initmouse();
}

session::~session() { pc::use_machine(nullptr); }

void session::step(const std::function<void()>& what) {
  for (int i = 0; i < ANSWERS; ++i) machine_.wait_polls(2).click(OK_X, OK_Y);
  try {
    what();
  } catch (const pc::script_ended&) {
  } catch (const pc::program_exit&) {
  }
}

}  // namespace fuzzing
