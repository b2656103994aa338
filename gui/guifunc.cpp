#include "gui/guifunc.h"

#include <string>

#include "platform/pc.h"
#include "screen/vga.h"

namespace {

void print_message(const char* title, const char* message) {
  pc::print(("\n" + std::string(title) + "\n").c_str());
  pc::print((std::string(message) + "\n").c_str());
}

}  // namespace

void putmessage(const char* title, const char* message) {
  print_message(title, message);
  if (getvideomode() != VIDEO_MODE_TEXT) return;  // the boxed form comes with the widgets
  pc::print("Press any key to continue...\n");
  pc::getch();
}

void errmsg(const char* message) { putmessage("Error", message); }
