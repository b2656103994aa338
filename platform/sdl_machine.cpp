#include "platform/sdl_machine.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <algorithm>

#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/frame.h"
#include "platform/hostfiles.h"
#include "platform/installed.h"
#include "platform/keys.h"
#include "platform/sdl_geometry.h"

namespace pc {

// The exit status of a program that found no display: as for a wrong
// command line, nothing was started.
constexpr int NO_DISPLAY_STATUS = 2;

namespace {

constexpr char WINDOW_TITLE[] = "Mapweave";
// Presents come at most this often; a change waits no longer than this.
constexpr Uint64 FRAME_MS = 15;
// Polls with nothing new before the machine takes the program for idle
// and waits for input instead of returning at once.
constexpr int QUIET_POLLS_BEFORE_WAITING = 8;
// A change of the picture this long after the last input is the program
// working on its own (drawing progress, say) between polls with nothing
// new; it is not taken for idle for a while after.
constexpr Uint64 REACTION_MS = 100;
constexpr Uint64 WORKING_MS = 1000;
// How long an idle wait lasts while the window has the keyboard and the
// pointer is outside it: a pointer moving on beyond the window sends no
// events, and this bounds how late it is noticed. Everywhere else an idle
// wait lasts until an event comes.
constexpr int OUTSIDE_POINTER_WAIT_MS = 30;
constexpr int WAIT_FOREVER = -1;
// How long the pointer ignores the host after a warp the host has not yet
// caught up with.
constexpr Uint64 WARP_SETTLE_MS = 250;
// Button changes kept for the program to see one at a time; a program
// that stops reading the mouse does not build up a backlog of clicks.
constexpr std::size_t MAX_QUEUED_BUTTON_STATES = 8;

constexpr int BUTTON_LEFT = 1;
constexpr int BUTTON_RIGHT = 2;

// A key the BIOS reports as 0 and a scan code, plain and with Ctrl (0
// where Ctrl has no code of its own and the plain one is sent).
struct extended_key {
  SDL_Scancode scancode;
  int plain;
  int with_ctrl;
};

constexpr extended_key EXTENDED_KEYS[] = {
    {SDL_SCANCODE_UP, keys::SCAN_UP, keys::SCAN_CTRL_UP},
    {SDL_SCANCODE_DOWN, keys::SCAN_DOWN, keys::SCAN_CTRL_DOWN},
    {SDL_SCANCODE_LEFT, keys::SCAN_LEFT, keys::SCAN_CTRL_LEFT},
    {SDL_SCANCODE_RIGHT, keys::SCAN_RIGHT, keys::SCAN_CTRL_RIGHT},
    {SDL_SCANCODE_HOME, keys::SCAN_HOME, keys::SCAN_CTRL_HOME},
    {SDL_SCANCODE_END, keys::SCAN_END, keys::SCAN_CTRL_END},
    {SDL_SCANCODE_PAGEUP, keys::SCAN_PGUP, keys::SCAN_CTRL_PGUP},
    {SDL_SCANCODE_PAGEDOWN, keys::SCAN_PGDN, keys::SCAN_CTRL_PGDN},
    {SDL_SCANCODE_INSERT, keys::SCAN_INSERT, 0},
    {SDL_SCANCODE_DELETE, keys::SCAN_DELETE, 0},
};

// With Num Lock off the keypad digits are the cursor keys.
constexpr extended_key KEYPAD_CURSOR_KEYS[] = {
    {SDL_SCANCODE_KP_8, keys::SCAN_UP, keys::SCAN_CTRL_UP},
    {SDL_SCANCODE_KP_2, keys::SCAN_DOWN, keys::SCAN_CTRL_DOWN},
    {SDL_SCANCODE_KP_4, keys::SCAN_LEFT, keys::SCAN_CTRL_LEFT},
    {SDL_SCANCODE_KP_6, keys::SCAN_RIGHT, keys::SCAN_CTRL_RIGHT},
    {SDL_SCANCODE_KP_7, keys::SCAN_HOME, keys::SCAN_CTRL_HOME},
    {SDL_SCANCODE_KP_1, keys::SCAN_END, keys::SCAN_CTRL_END},
    {SDL_SCANCODE_KP_9, keys::SCAN_PGUP, keys::SCAN_CTRL_PGUP},
    {SDL_SCANCODE_KP_3, keys::SCAN_PGDN, keys::SCAN_CTRL_PGDN},
    {SDL_SCANCODE_KP_0, keys::SCAN_INSERT, 0},
    {SDL_SCANCODE_KP_PERIOD, keys::SCAN_DELETE, 0},
};

// Keypad + and - have codes of their own only with Ctrl; plain, they come
// as text.
constexpr extended_key CTRL_KEYPAD_KEYS[] = {
    {SDL_SCANCODE_KP_PLUS, 0, keys::SCAN_CTRL_KEYPAD_PLUS},
    {SDL_SCANCODE_KP_MINUS, 0, keys::SCAN_CTRL_KEYPAD_MINUS},
};

template <std::size_t N>
int scan_code_in(const extended_key (&table)[N], SDL_Scancode scancode, bool ctrl) {
  for (const extended_key& key : table)
    if (key.scancode == scancode) return ctrl && key.with_ctrl ? key.with_ctrl : key.plain;
  return 0;
}

// F1..F10 in the row of the first modifier held of Alt, Ctrl and Shift.
int function_key_scan(SDL_Scancode scancode, Uint16 mod) {
  if (scancode < SDL_SCANCODE_F1 || scancode > SDL_SCANCODE_F10) return 0;
  const int number = scancode - SDL_SCANCODE_F1;
  if (mod & KMOD_ALT) return keys::SCAN_ALT_F1 + number;
  if (mod & KMOD_CTRL) return keys::SCAN_CTRL_F1 + number;
  if (mod & KMOD_SHIFT) return keys::SCAN_SHIFT_F1 + number;
  return keys::SCAN_F1 + number;
}

int bios_shift_flags(SDL_Keymod mod) {
  int flags = 0;
  if (mod & KMOD_RSHIFT) flags |= SHIFT_RIGHT;
  if (mod & KMOD_LSHIFT) flags |= SHIFT_LEFT;
  if (mod & KMOD_CTRL) flags |= SHIFT_CTRL;
  if (mod & KMOD_ALT) flags |= SHIFT_ALT;
  if (mod & KMOD_NUM) flags |= SHIFT_NUMLOCK;
  if (mod & KMOD_CAPS) flags |= SHIFT_CAPSLOCK;
  return flags;
}

bool is_enter(SDL_Scancode scancode) {
  return scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
}

// The letter (0 for A .. 25 for Z) of a key, by the layout's meaning so
// that Ctrl+Z is Z wherever Z sits; by its place on the keyboard where
// the layout has no Latin letters. -1 for other keys.
int letter_of(const SDL_Keysym& keysym) {
  if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) return keysym.sym - SDLK_a;
  if (keysym.scancode >= SDL_SCANCODE_A && keysym.scancode <= SDL_SCANCODE_Z && keysym.sym >= 128)
    return keysym.scancode - SDL_SCANCODE_A;
  return -1;
}

// The ASCII code of a key that is a control character on the PC (Enter,
// Esc, Backspace, Tab, Ctrl with a letter), or 0.
int control_ascii(const SDL_Keysym& keysym) {
  const SDL_Scancode scancode = keysym.scancode;
  if (is_enter(scancode)) return keys::ENTER;
  if (scancode == SDL_SCANCODE_ESCAPE) return keys::ESC;
  if (scancode == SDL_SCANCODE_BACKSPACE) return keys::BACKSPACE;
  if (scancode == SDL_SCANCODE_TAB && !(keysym.mod & KMOD_SHIFT)) return keys::TAB;
  const int letter = letter_of(keysym);
  if (letter >= 0 && (keysym.mod & KMOD_CTRL) && !(keysym.mod & KMOD_ALT)) return keys::CTRL_A + letter;
  return 0;
}

// The scan code of a key the BIOS sends as 0 and a scan code, or 0.
int extended_scan(const SDL_Keysym& keysym) {
  const SDL_Scancode scancode = keysym.scancode;
  const bool ctrl = keysym.mod & KMOD_CTRL;
  if (scancode == SDL_SCANCODE_TAB) return keys::SCAN_SHIFT_TAB;  // Tab alone went as ASCII
  int scan = scan_code_in(EXTENDED_KEYS, scancode, ctrl);
  if (!scan && !(keysym.mod & KMOD_NUM)) scan = scan_code_in(KEYPAD_CURSOR_KEYS, scancode, ctrl);
  if (!scan && ctrl) scan = scan_code_in(CTRL_KEYPAD_KEYS, scancode, ctrl);
  if (!scan) scan = function_key_scan(scancode, keysym.mod);
  const int letter = letter_of(keysym);
  if (!scan && (keysym.mod & KMOD_ALT) && letter >= 0) scan = keys::SCAN_ALT_LETTERS[letter];
  return scan;
}

Uint64 now_ms() { return SDL_GetTicks64(); }

// Unlike SDL's ticks, this clock runs before SDL starts and after it ends.
std::uint64_t host_ms() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The shorter of two waits in milliseconds, where a negative one lasts
// for ever (WAIT_FOREVER).
int shorter_wait(long a, long b) {
  const long shorter = a < 0 ? b : (b < 0 ? a : std::min(a, b));
  if (shorter < 0) return WAIT_FOREVER;
  return static_cast<int>(std::min<long>(shorter, INT_MAX));
}

bool is_ascii(const char* text) {
  for (const char* c = text; *c; ++c)
    if (static_cast<unsigned char>(*c) > 127) return false;
  return true;
}

// Xlib converts a title for the window manager by the C library's locale
// of character types, which in this program stays "C"; there a title
// beyond ASCII reaches the window garbled, and without its UTF-8 name. The
// locale is UTF-8 for the moment SDL hands the title over; no other
// thread of the program looks at it.
void set_window_title(SDL_Window* window, const char* title) {
  if (is_ascii(title)) {
    SDL_SetWindowTitle(window, title);
    return;
  }
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string before = current ? current : "C";
  const bool switched = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  SDL_SetWindowTitle(window, title);
  if (switched) std::setlocale(LC_CTYPE, before.c_str());
}

// What the program has on show besides screen memory and the colour
// registers; a change in any of it needs a present.
struct picture_state {
  std::uint8_t pel_mask = 0;
  bool pointer_shown = false;
  int pointer_x = -1;
  int pointer_y = -1;
  int hotspot_x = 0;
  int hotspot_y = 0;
  int masks[32] = {};
};

bool operator==(const picture_state& a, const picture_state& b) {
  return a.pel_mask == b.pel_mask && a.pointer_shown == b.pointer_shown && a.pointer_x == b.pointer_x &&
         a.pointer_y == b.pointer_y && a.hotspot_x == b.hotspot_x && a.hotspot_y == b.hotspot_y &&
         std::memcmp(a.masks, b.masks, sizeof a.masks) == 0;
}

// The rendering path, chosen before the first window. SDL's default on
// X11 is its OpenGL renderer, and even its software renderer would put
// the window's surface on a GL texture of its own; without a GPU either
// maps the whole GL stack (some 90 MB) to scale a 320 x 200 picture.
// Software drawing straight on a plain window surface needs none of it.
// Both are defaults only: SDL_RENDER_DRIVER and
// SDL_FRAMEBUFFER_ACCELERATION in the environment win.
void choose_rendering_path() {
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
}

// Whether the frame is drawn in software on the window surface; any other
// renderer named in SDL_RENDER_DRIVER scales it as a texture.
bool draws_in_software() {
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return driver && SDL_strcasecmp(driver, "software") == 0;
}

// Surfaces whose pixels are the frame's own 0x..RRGGBB words.
bool takes_frame_pixels(const SDL_Surface* surface) {
  const Uint32 format = surface->format->format;
  return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

// The black bars of a target beside or above and below the picture.
int bars_of(const area& picture, int width, int height, SDL_Rect (&bars)[4]) {
  const int right = picture.x + picture.width;
  const int bottom = picture.y + picture.height;
  const SDL_Rect all[] = {{0, 0, picture.x, height},
                          {right, 0, width - right, height},
                          {0, 0, width, picture.y},
                          {0, bottom, width, height - bottom}};
  int count = 0;
  for (const SDL_Rect& bar : all)
    if (bar.w > 0 && bar.h > 0) bars[count++] = bar;
  return count;
}

}  // namespace

// What puts frames on a window: software drawing on its surface, or a
// renderer and the texture the frame goes through.
struct frame_view {
  SDL_Window* sdl_window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Surface* frame_surface = nullptr;  // the frame, for surfaces of other formats
  std::vector<std::uint32_t> argb = std::vector<std::uint32_t>(SCREEN_BYTES);

  bool open(SDL_Window* window) {
    sdl_window = window;
    if (draws_in_software()) return SDL_GetWindowSurface(window) != nullptr;
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer)
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  SCREEN_COLUMNS, SCREEN_ROWS);
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    return texture != nullptr;
  }

  void close() {
    if (frame_surface) SDL_FreeSurface(frame_surface);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    frame_surface = nullptr;
    texture = nullptr;
    renderer = nullptr;
    sdl_window = nullptr;
  }

  std::string path() const {
    SDL_RendererInfo info;
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) return std::string(info.name) + " renderer";
    return "software on the window surface";
  }

  extent drawn_size() const {
    extent size{0, 0};
    if (renderer)
      SDL_GetRendererOutputSize(renderer, &size.width, &size.height);
    else if (const SDL_Surface* surface = SDL_GetWindowSurface(sdl_window))
      size = {surface->w, surface->h};
    return size;
  }

  void present(const shown_frame& frame) {
    frame_to_argb(frame.screen, frame.dac, frame.pel_mask, argb.data());
    // The pointer goes into the picture only; screen memory stays the
    // program's.
    if (const shown_pointer* p = frame.pointer)
      overlay_pointer(argb.data(), p->x, p->y, p->hotspot_x, p->hotspot_y, p->masks);
    if (renderer)
      present_with_renderer();
    else
      present_on_surface();
  }

  void present_on_surface() {
    SDL_Surface* surface = SDL_GetWindowSurface(sdl_window);
    if (!surface) return;
    const area picture = picture_area({surface->w, surface->h});
    SDL_Rect bars[4];
    const int count = bars_of(picture, surface->w, surface->h, bars);
    if (count > 0) SDL_FillRects(surface, bars, count, SDL_MapRGB(surface->format, 0, 0, 0));
    if (takes_frame_pixels(surface)) {
      if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
      stretch_frame(argb.data(), static_cast<std::uint8_t*>(surface->pixels), surface->pitch, picture);
      if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else {
      if (!frame_surface)
        frame_surface = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), SCREEN_COLUMNS, SCREEN_ROWS, 32,
                                                           SCREEN_COLUMNS * sizeof(std::uint32_t),
                                                           SDL_PIXELFORMAT_ARGB8888);
      if (!frame_surface) return;
      SDL_SetSurfaceBlendMode(frame_surface, SDL_BLENDMODE_NONE);
      SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
      SDL_BlitScaled(frame_surface, nullptr, surface, &target);
    }
    SDL_UpdateWindowSurface(sdl_window);
  }

  void present_with_renderer() {
    SDL_UpdateTexture(texture, nullptr, argb.data(), SCREEN_COLUMNS * sizeof(std::uint32_t));
    const extent size = drawn_size();
    const area picture = picture_area(size);
    SDL_Rect bars[4];
    const int count = bars_of(picture, size.width, size.height, bars);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // A renderer's back buffer holds nothing certain after a present: the
    // bars are drawn each time, where there are any.
    if (count > 0) SDL_RenderFillRects(renderer, bars, count);
    const SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
  }
};

struct sdl_machine::window {
  explicit window(sdl_machine& owner) : m(owner) {}
  ~window() { shut_down(); }
  window(const window&) = delete;
  window& operator=(const window&) = delete;

  sdl_machine& m;
  bool last_key_gave_code = false;
  SDL_Window* sdl_window = nullptr;
  frame_view view;
  bool started = false;
  bool shown = false;

  // What the program had on show at the last poll, to tell a poll that
  // changed the picture from one that did not.
  std::vector<std::uint8_t> seen_screen = std::vector<std::uint8_t>(SCREEN_BYTES);
  std::uint8_t seen_dac[DAC_REGISTERS * 3] = {};
  picture_state seen_state;
  bool dirty = false;  // a change not yet presented
  Uint64 last_present = 0;
  int quiet_polls = 0;
  Uint64 last_input = 0;
  Uint64 working_until = 0;

  // Button states from the host in order; each is shown to one mouse
  // poll, so a click quicker than the program's loop is not lost.
  std::deque<int> button_states;
  int host_buttons = 0;

  point last_local_pointer = {-1, -1};
  point last_host_point = {-1, -1};
  bool warp_pending = false;
  point warp_target = {0, 0};
  Uint64 warp_deadline = 0;
  Uint64 global_query_time = ~Uint64{0};
  point global_pointer = {0, 0};

  // The modifiers of the last key pressed: text input comes after its key
  // and carries none, and the current state may already be past it.
  Uint16 last_key_mod = 0;

  // The event that wakes a wait from another thread. The lock keeps a
  // wake from pushing into an event queue SDL is shutting down.
  std::mutex wake_lock;
  bool wakes_possible = false;
  Uint32 wake_event = 0;

  void start();
  void open_window();
  const char* title_text() const;
  void show_title();
  void wake_from_outside();
  void shut_down();
  void show();
  void hide();

  // What a poll found: input from the host, a change of the picture.
  struct activity {
    bool input = false;
    bool picture_changed = false;
  };

  // A poll point of the program: waits for input first when it is idle.
  void program_poll(poll_point where);
  // One poll: events, pointer, shift flags, buttons, presenting.
  activity refresh(poll_point where);
  void note_activity(activity found);
  bool idle() const;
  int handle_pending_events();
  bool handle(const SDL_Event& event);
  void handle_window_event(const SDL_WindowEvent& event);
  void key_down(const SDL_KeyboardEvent& key);
  void text_input(const char* text);
  void button_event(const SDL_MouseButtonEvent& button);
  void wheel_event(const SDL_MouseWheelEvent& wheel);
  bool take_button_state();
  void settle_buttons();
  void toggle_full_screen();

  bool host_pointer_moved(point& where);
  bool global_pointer_moved();
  point global_pointer_in_window() const;
  bool track_host_pointer();
  void warp_to_program_pointer();
  area window_picture() const;

  bool note_changes();
  picture_state current_state() const;
  void present_when_due();
  void present();
  int ms_until_present_due() const;
  int idle_wait_ms() const;
  bool wait_for_event(int timeout_ms);
};

void sdl_machine::window::start() {
  // SDL would turn SIGINT and SIGTERM into a quit request, which reaches
  // the program as Esc; they keep their usual meaning, or the program
  // watches for them itself (stopsignals.h).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  choose_rendering_path();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    // The display the user named (SDL_VIDEODRIVER) is not there either.
    std::fprintf(stderr, "Mapweave found no display: %s\n", SDL_GetError());
    std::exit(NO_DISPLAY_STATUS);
  }
  if (!video_driver_allowed(SDL_GetCurrentVideoDriver())) {
    std::fprintf(stderr, "Mapweave found no display (SDL offered only its \"%s\" driver)\n",
                 SDL_GetCurrentVideoDriver());
    SDL_Quit();
    std::exit(NO_DISPLAY_STATUS);
  }
  started = true;
  const Uint32 registered = SDL_RegisterEvents(1);
  {
    const std::lock_guard<std::mutex> hold(wake_lock);
    wake_event = registered;
    wakes_possible = registered != static_cast<Uint32>(-1);
  }
  open_window();
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
}

void sdl_machine::window::open_window() {
  SDL_Rect usable{0, 0, 960, 720};
  SDL_GetDisplayUsableBounds(0, &usable);
  const extent size = initial_window_size({usable.w, usable.h});
  sdl_window =
      SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN |
                           (m.full_screen_at_start_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!sdl_window || !view.open(sdl_window)) {
    std::fprintf(stderr, "Mapweave cannot open its window: %s\n", SDL_GetError());
    shut_down();
    std::exit(EXIT_FAILURE);
  }
  show_title();
}

// Until the program names its window, it is called by the program's name.
const char* sdl_machine::window::title_text() const {
  return m.title().empty() ? WINDOW_TITLE : m.title().c_str();
}

void sdl_machine::window::show_title() {
  if (sdl_window) set_window_title(sdl_window, title_text());
}

// SDL_PushEvent may be called from any thread and wakes SDL_WaitEvent.
void sdl_machine::window::wake_from_outside() {
  const std::lock_guard<std::mutex> hold(wake_lock);
  if (!wakes_possible) return;
  SDL_Event event;
  SDL_zero(event);
  event.type = wake_event;
  SDL_PushEvent(&event);
}

void sdl_machine::window::shut_down() {
  {
    const std::lock_guard<std::mutex> hold(wake_lock);
    wakes_possible = false;
  }
  view.close();
  if (sdl_window) SDL_DestroyWindow(sdl_window);
  sdl_window = nullptr;
  if (started) SDL_Quit();
  started = false;
  shown = false;
}

void sdl_machine::window::show() {
  if (!started) start();
  SDL_ShowWindow(sdl_window);
  SDL_RaiseWindow(sdl_window);
  shown = true;
  // Where the host pointer is now is no movement; the program's pointer
  // stays where the program put it until the user moves.
  SDL_GetMouseState(&last_local_pointer.x, &last_local_pointer.y);
  // From here on the window's enter and leave events tell.
  m.set_pointer_in_window(SDL_GetMouseFocus() == sdl_window);
  global_query_time = ~Uint64{0};
  global_pointer_moved();
  last_host_point = {-1, -1};
  note_changes();
  present();
}

void sdl_machine::window::hide() {
  if (!shown) return;
  SDL_HideWindow(sdl_window);
  shown = false;
}

void sdl_machine::window::program_poll(poll_point where) {
  // A poll with an answer waiting (a button change the program has not
  // seen, a key) answers at once.
  const bool answer_waiting = where == poll_point::mouse ? !button_states.empty() : m.key_waiting();
  const bool may_wait = (where == poll_point::mouse || where == poll_point::kbhit) && !answer_waiting;
  const bool woken = may_wait && idle() && wait_for_event(idle_wait_ms());
  activity found = refresh(where);
  found.input = found.input || woken;
  note_activity(found);
}

sdl_machine::window::activity sdl_machine::window::refresh(poll_point where) {
  activity found;
  found.input = handle_pending_events() > 0;
  found.input = track_host_pointer() || found.input;
  m.set_shift_flags(bios_shift_flags(SDL_GetModState()));
  if (where == poll_point::mouse) found.input = take_button_state() || found.input;
  found.picture_changed = note_changes();
  present_when_due();
  return found;
}

void sdl_machine::window::note_activity(activity found) {
  const Uint64 now = now_ms();
  if (found.input)
    last_input = now;
  else if (found.picture_changed && now - last_input > REACTION_MS)
    working_until = now + WORKING_MS;
  quiet_polls = found.input || found.picture_changed ? 0 : quiet_polls + 1;
}

// A program that polls over and over with nothing new to see or draw is
// waiting for the user; one that draws on its own is not.
bool sdl_machine::window::idle() const {
  return quiet_polls >= QUIET_POLLS_BEFORE_WAITING && now_ms() >= working_until;
}

int sdl_machine::window::handle_pending_events() {
  int handled = 0;
  SDL_Event event;
  while (SDL_PollEvent(&event))
    if (handle(event)) ++handled;
  return handled;
}

// Whether the event is one the program or the picture cares about.
bool sdl_machine::window::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // Closing the window is a request like any other to leave, and the
      // program's own screens ask what to do with unsaved work.
      m.push_ascii(keys::ESC);
      return true;
    case SDL_WINDOWEVENT: handle_window_event(event.window); return true;
    case SDL_KEYDOWN: key_down(event.key); return true;
    case SDL_KEYUP: return true;
    case SDL_TEXTINPUT: text_input(event.text.text); return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: button_event(event.button); return true;
    case SDL_MOUSEMOTION: return true;
    case SDL_MOUSEWHEEL: wheel_event(event.wheel); return true;
    default: return false;  // the wake from outside among them
  }
}

void sdl_machine::window::handle_window_event(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN: dirty = true; break;
    case SDL_WINDOWEVENT_ENTER: m.set_pointer_in_window(true); break;
    case SDL_WINDOWEVENT_LEAVE: m.set_pointer_in_window(false); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: m.focus_gained(); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // A release the window never hears of must not leave a button held.
      if (host_buttons != 0) {
        host_buttons = 0;
        button_states.push_back(0);
      }
      break;
    default: break;
  }
}

void sdl_machine::window::key_down(const SDL_KeyboardEvent& key) {
  last_key_mod = key.keysym.mod;
  if (is_enter(key.keysym.scancode) && (key.keysym.mod & KMOD_ALT)) {
    if (!key.repeat) toggle_full_screen();
    return;
  }
  last_key_gave_code = true;
  if (const int ascii = control_ascii(key.keysym))
    m.push_ascii(ascii);
  else if (const int scan = extended_scan(key.keysym))
    m.push_extended(scan);
  else
    last_key_gave_code = false;
}

// Printable ASCII as the host's layout, Shift and Caps Lock made it. A
// key that went as a code of its own gives no text, nor does one with
// Ctrl or the left Alt held; the right Alt (AltGr) makes characters such
// as the backslash on many layouts, so its text counts.
void sdl_machine::window::text_input(const char* text) {
  if (last_key_gave_code || (last_key_mod & (KMOD_CTRL | KMOD_LALT))) return;
  for (const char* c = text; *c; ++c) {
    const unsigned char code = static_cast<unsigned char>(*c);
    if (code >= 32 && code <= 126) m.push_ascii(code);
  }
}

void sdl_machine::window::button_event(const SDL_MouseButtonEvent& button) {
  int bit = 0;
  if (button.button == SDL_BUTTON_LEFT) bit = BUTTON_LEFT;
  if (button.button == SDL_BUTTON_RIGHT) bit = BUTTON_RIGHT;
  if (!bit) return;
  const int buttons = button.state == SDL_PRESSED ? (host_buttons | bit) : (host_buttons & ~bit);
  if (buttons == host_buttons) return;
  host_buttons = buttons;
  if (button_states.size() >= MAX_QUEUED_BUTTON_STATES) button_states.clear();
  button_states.push_back(buttons);
}

// The driver counts steps towards the user as positive, SDL away from the
// user (or as the host's reversed scrolling turns them, which is the
// user's choice and stays). A sideways wheel has no place in the driver
// and is left out.
void sdl_machine::window::wheel_event(const SDL_MouseWheelEvent& wheel) { m.add_wheel_steps(-wheel.y); }

// Hands the program the next button state; returns whether there was one.
bool sdl_machine::window::take_button_state() {
  if (button_states.empty()) return false;
  m.set_buttons(button_states.front());
  button_states.pop_front();
  return true;
}

// Clicks and wheel turns made while the program read only keys were
// never seen, as with a real driver; what is held now is.
void sdl_machine::window::settle_buttons() {
  button_states.clear();
  m.set_buttons(host_buttons);
  m.drop_wheel_steps();
}

void sdl_machine::window::toggle_full_screen() {
  const Uint32 flags = SDL_GetWindowFlags(sdl_window);
  const bool full = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(sdl_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  dirty = true;
}

area sdl_machine::window::window_picture() const {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(sdl_window, &width, &height);
  return picture_area({width, height});
}

// Whether the host pointer moved since the last poll, and to which window
// point. The events over the window tell, and leaving the window they
// leave it at the edge it crossed. While the window has the keyboard the
// global state tells too, so a pointer moving on beyond an edge reads as
// that edge; some servers only update it when the pointer moves in the
// window, so a change of either counts.
bool sdl_machine::window::host_pointer_moved(point& where) {
  point local{0, 0};
  SDL_GetMouseState(&local.x, &local.y);
  const bool local_moved = local != last_local_pointer;
  last_local_pointer = local;
  // The global point is compared on the desktop, as the window moving
  // under a pointer that stays is no movement of it.
  const bool global_moved = SDL_GetKeyboardFocus() == sdl_window && global_pointer_moved();
  if (local_moved)
    where = local;
  else if (global_moved)
    where = global_pointer_in_window();
  return local_moved || global_moved;
}

// Asking the display server is a round trip; a program polling in a
// tight loop asks once a millisecond.
bool sdl_machine::window::global_pointer_moved() {
  const Uint64 now = now_ms();
  if (now == global_query_time) return false;
  global_query_time = now;
  const point before = global_pointer;
  SDL_GetGlobalMouseState(&global_pointer.x, &global_pointer.y);
  return global_pointer != before;
}

point sdl_machine::window::global_pointer_in_window() const {
  int left = 0;
  int top = 0;
  SDL_GetWindowPosition(sdl_window, &left, &top);
  return {global_pointer.x - left, global_pointer.y - top};
}

// The program's pointer follows the host's only when the host's moves, so
// a position the program set stays put until the user moves the mouse.
// Returns whether the host's moved.
bool sdl_machine::window::track_host_pointer() {
  point host{0, 0};
  // The events and the global state may tell of one move a poll apart.
  if (!host_pointer_moved(host) || host == last_host_point) return false;
  last_host_point = host;
  if (warp_pending) {
    // Until the warp arrives, what comes is from before it.
    const bool arrived = host == warp_target;
    if (!arrived && now_ms() < warp_deadline) return true;
    warp_pending = false;
    if (arrived) return true;
  }
  const point pixel = screen_pixel_at(window_picture(), host);
  m.set_pointer(2 * pixel.x, pixel.y);
  return true;
}

void sdl_machine::window::warp_to_program_pointer() {
  // The user's pointer is theirs while they work in another window.
  if (SDL_GetKeyboardFocus() != sdl_window) return;
  warp_target = window_point_of(window_picture(), {m.pointer_column() / 2, m.pointer_row()});
  SDL_WarpMouseInWindow(sdl_window, warp_target.x, warp_target.y);
  warp_pending = true;
  warp_deadline = now_ms() + WARP_SETTLE_MS;
}

picture_state sdl_machine::window::current_state() const {
  picture_state state;
  state.pel_mask = m.pixel_mask();
  state.pointer_shown = m.pointer_visible();
  state.pointer_x = m.pointer_column() / 2;
  state.pointer_y = m.pointer_row();
  state.hotspot_x = m.cursor_hotspot_column();
  state.hotspot_y = m.cursor_hotspot_row();
  std::memcpy(state.masks, m.cursor_masks(), sizeof state.masks);
  return state;
}

// Whether the picture changed since the last poll; a change is kept
// dirty until presented.
bool sdl_machine::window::note_changes() {
  bool changed = false;
  if (std::memcmp(seen_screen.data(), m.screen(), SCREEN_BYTES) != 0) {
    std::memcpy(seen_screen.data(), m.screen(), SCREEN_BYTES);
    changed = true;
  }
  if (std::memcmp(seen_dac, m.registers(), sizeof seen_dac) != 0) {
    std::memcpy(seen_dac, m.registers(), sizeof seen_dac);
    changed = true;
  }
  const picture_state state = current_state();
  if (!(state == seen_state)) {
    seen_state = state;
    changed = true;
  }
  dirty = dirty || changed;
  return changed;
}

int sdl_machine::window::ms_until_present_due() const {
  const Uint64 elapsed = now_ms() - last_present;
  return elapsed >= FRAME_MS ? 0 : static_cast<int>(FRAME_MS - elapsed);
}

void sdl_machine::window::present_when_due() {
  if (dirty && ms_until_present_due() == 0) present();
}

void sdl_machine::window::present() {
  shown_pointer pointer{m.pointer_column() / 2, m.pointer_row(), m.cursor_hotspot_column(),
                        m.cursor_hotspot_row(), m.cursor_masks()};
  view.present({m.screen(), m.registers(), m.pixel_mask(), m.pointer_visible() ? &pointer : nullptr});
  last_present = now_ms();
  dirty = false;
}

// How long an idle wait may last: until an event comes, unless the
// pointer has left the window that has the keyboard, when its moves are
// read from the global state now and then.
int sdl_machine::window::idle_wait_ms() const {
  const bool focused = SDL_GetKeyboardFocus() == sdl_window;
  const bool pointer_outside = SDL_GetMouseFocus() != sdl_window;
  return focused && pointer_outside ? OUTSIDE_POINTER_WAIT_MS : WAIT_FOREVER;
}

// Waits for an event, or until a pending change is due on the window or an
// alarm is due, or the timeout (WAIT_FOREVER: none); handles the event.
// Returns whether one that matters came.
bool sdl_machine::window::wait_for_event(int timeout_ms) {
  if (dirty) timeout_ms = shorter_wait(timeout_ms, ms_until_present_due());
  timeout_ms = shorter_wait(timeout_ms, m.ms_until_alarm());
  if (timeout_ms == 0) return false;
  SDL_Event event;
  const int got =
      timeout_ms == WAIT_FOREVER ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms);
  return got && handle(event);
}

sdl_machine::sdl_machine() : window_(std::make_unique<window>(*this)) {
  // Without the pipe a wait at the terminal lasts until a key or an alarm.
  if (pipe2(wake_pipe_, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe_[0] = wake_pipe_[1] = -1;
}

sdl_machine::~sdl_machine() {
  window_.reset();
  for (int end : wake_pipe_)
    if (end >= 0) close(end);
}

std::string sdl_machine::installed_data_folder() const { return existing_data_folder_of(running_program()); }

std::string sdl_machine::state_folder() const { return user_state_folder(); }

std::string sdl_machine::lock_folder() const { return user_lock_folder(); }

std::uint64_t sdl_machine::timer_ms() const { return host_ms(); }

void sdl_machine::title_changed() { window_->show_title(); }

// A window on the whole screen has no title bar.
bool sdl_machine::shows_title() const {
  if (!window_ || !window_->sdl_window) return false;
  return (SDL_GetWindowFlags(window_->sdl_window) & SDL_WINDOW_FULLSCREEN) == 0;
}

void sdl_machine::wake() {
  window_->wake_from_outside();
  const char byte = 0;
  // A full pipe wakes the wait as well as one more byte would.
  const ssize_t written = write(wake_pipe_[1], &byte, 1);
  (void)written;
}

void sdl_machine::take_wakes() {
  char bytes[64];
  while (read(wake_pipe_[0], bytes, sizeof bytes) > 0) {
  }
}

void sdl_machine::wait_at_terminal(long ms) {
  pollfd wake_end{wake_pipe_[0], POLLIN, 0};
  ::poll(&wake_end, 1, shorter_wait(ms, ms_until_alarm()));
  take_wakes();
}

void sdl_machine::poll(poll_point where) {
  window& w = *window_;
  if (!w.shown) {
    // Text mode: the hidden window has nothing to say.
    if (w.started) {
      SDL_PumpEvents();
      SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    return;
  }
  w.program_poll(where);
}

// Alarms and a stop run while the program waits for a key, and may leave
// the window for text mode.
void sdl_machine::wait_for_key() {
  window& w = *window_;
  while (!key_waiting()) {
    service();
    // A mode without a window of its own is read from the terminal.
    if (!w.shown) {
      wait_for_text_key();
      return;
    }
    w.wait_for_event(w.idle_wait_ms());
    take_wakes();
    w.note_activity(w.refresh(poll_point::getch));
  }
  w.settle_buttons();
}

bool sdl_machine::text_kbhit() { return console::key_ready(); }

void sdl_machine::wait_for_text_key() {
  for (;;) {
    take_wakes();
    service();
    if (console::wait_for_key(shorter_wait(ms_until_alarm(), WAIT_FOREVER), wake_pipe_[0])) break;
  }
  for (char byte : console::read_key()) push_ascii(static_cast<unsigned char>(byte));
}

// The delay is cut into waits that end for the alarms due within it.
void sdl_machine::sleep(unsigned milliseconds) {
  window& w = *window_;
  const std::uint64_t deadline = host_ms() + milliseconds;
  for (std::uint64_t now = host_ms(); now < deadline; now = host_ms()) {
    const long left = static_cast<long>(deadline - now);
    if (w.shown) {
      w.wait_for_event(shorter_wait(left, WAIT_FOREVER));
      take_wakes();
      w.note_activity(w.refresh(poll_point::delay));
    } else {
      wait_at_terminal(left);
    }
    service();
  }
}

void sdl_machine::emit_stdout(const std::string& text) { console::write(text); }

void sdl_machine::end_program(int status) {
  window_->shut_down();
  std::exit(status);
}

// The window goes first, so that the display is left as an exit leaves it.
void sdl_machine::end_program_by_signal(int signal_number) {
  window_->shut_down();
  end_by_signal(signal_number);
}

void sdl_machine::mode_changed() {
  if (video_mode() == MODE_13H)
    window_->show();
  else
    window_->hide();
}

void sdl_machine::pointer_moved_by_program() {
  if (window_->shown) window_->warp_to_program_pointer();
}

frame_window::frame_window(int width, int height, bool full_screen) : view_(std::make_unique<frame_view>()) {
  choose_rendering_path();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = SDL_GetError();
    return;
  }
  video_started_ = true;
  const Uint32 flags = full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  SDL_Window* created = SDL_CreateWindow("Mapweave frames", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         width, height, flags);
  sdl_window_ = created;
  if (!created || !view_->open(created)) error_ = SDL_GetError();
}

frame_window::~frame_window() {
  view_->close();
  if (sdl_window_) SDL_DestroyWindow(static_cast<SDL_Window*>(sdl_window_));
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool frame_window::opened() const { return error_.empty(); }

std::string frame_window::description() const {
  if (!opened()) return error_;
  const extent size = view_->drawn_size();
  return std::string(SDL_GetCurrentVideoDriver()) + ", " + view_->path() + ", " + std::to_string(size.width) +
         "x" + std::to_string(size.height);
}

void frame_window::present(const shown_frame& frame) { view_->present(frame); }

}  // namespace pc
