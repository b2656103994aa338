/*
 * Judges from environment variables alone, without opening a display, whether a window could be
 * shown.
 */
#include "platform/display.h"

#include <strings.h>
#include <cstdlib>
#include <cstring>

namespace pc {

namespace {

bool set(const char* variable) {
  const char* value = std::getenv(variable);
  // A variable set to an empty string counts as not set.
  return value && *value;
}

}  // namespace

std::string missing_display() {
  if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER")) return "";
  return "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); the editor needs a desktop "
         "session";
}

bool video_driver_allowed(const char* driver) {
  if (!driver) return false;
  if (strcasecmp(driver, "offscreen") != 0 && strcasecmp(driver, "dummy") != 0) return true;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  // A substring search, since SDL_VIDEODRIVER may hold a list: "x11,dummy" lets "dummy" through.
  return asked && std::strstr(asked, driver) != nullptr;
}

}  // namespace pc
