// Whether the editor's window can be shown on this computer at all.
#ifndef PLATFORM_DISPLAY_H
#define PLATFORM_DISPLAY_H

#include <string>

namespace pc {

// Why no window can be opened: no X display and no Wayland session, and
// no video driver asked for by name (SDL_VIDEODRIVER). Empty when a
// window may be tried.
std::string missing_display();

// Whether the video driver SDL settled on may be used: one that shows
// nothing (offscreen, dummy) only when the user asked for it by name.
bool video_driver_allowed(const char* driver);

}  // namespace pc

#endif
