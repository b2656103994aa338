// mkfont <output file>: builds the editor's font file from the glyph art
// in basefont_art.h.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/errors.h"
#include "gui/font.h"
#include "platform/dosfs.h"
#include "tools/basefont_art.h"
#include "tools/fontart.h"

namespace {

constexpr int GLYPH_SPACING = 1;

int fail(const std::string& message) {
  std::fprintf(stderr, "mkfont: %s\n", message.c_str());
  return EXIT_FAILURE;
}

// The font writes through the DOS drive, which only reaches below its
// root; rooting the drive at the output's folder lets any host path work.
std::string mountfolderof(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    dos::mount(".");
    return path;
  }
  dos::mount(slash == 0 ? "/" : path.substr(0, slash));
  return path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return fail("usage: mkfont <output file>");
  fontart art;
  const std::string error = parsefontart(basefont_art, font::FIRST_CODE, font::IMPORTED_RECORDS,
                                         art, basefont_art_first_line);
  if (!error.empty()) return fail("basefont_art.h: " + error);
  font built;
  if (buildfont(art, GLYPH_SPACING, built) != NO_ERROR)
    return fail("out of memory building the font");
  const std::string output = argv[1];
  const std::string name = mountfolderof(output);
  if (built.save(name.c_str()) != NO_ERROR) return fail("cannot write " + output);
  return EXIT_SUCCESS;
}
