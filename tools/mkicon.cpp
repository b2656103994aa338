// mkicon <size> <output.png>: the program's icon (see icon.h) as an RGBA
// PNG of size x size pixels.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/png_writer.h"
#include "tools/icon.h"

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: mkicon <size 16..1024> <output.png>\n");
    return 2;
  }
  const std::string output = argv[2];
  if (!pc::write_png_argb_with_alpha(output, size, size, icon::draw(size).data())) {
    std::fprintf(stderr, "mkicon: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
