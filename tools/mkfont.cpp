// mkfont <output file>: the editor's font, drawn from its glyph art into
// basefont.bmp and imported from there (see fontmaker.h).
#include <cstdlib>
#include <string>

#include "gui/toolkit.h"
#include "platform/scripted.h"
#include "tools/fontmaker.h"

int main(int argc, char** argv) {
  if (argc != 2) return mkfont::fail("usage: mkfont <output file>");
  const std::string output = argv[1];
  const std::string name = mkfont::mountfolderof(output);
  // The import reads the picture through the document base, which talks
  // to the user through the machine. A scripted machine keeps its notice
  // ("Loading ...") off standard output; its spare keys answer the error
  // boxes of a failed import, whose text is passed on.
  pc::scripted_machine quiet;
  quiet.type("    ");
  pc::use_machine(&quiet);
  toolkit screens;  // the boxes' font (none: no text drawn) and pointer
  const std::string error = mkfont::makefont(mkfont::PICTURE_NAME, name.c_str());
  pc::use_machine(nullptr);
  if (!error.empty()) return mkfont::fail(error + quiet.output());
  return EXIT_SUCCESS;
}
