#include "platform/console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace console {

namespace {

constexpr int DELETE_CHARACTER = 127;
// How long the rest of an escape sequence may lag behind its ESC; a lone
// Esc key sends nothing after it.
constexpr int SEQUENCE_WAIT_MS = 50;

// A byte read ahead (after an ESC that turned out to stand alone) and
// handed out by the next read.
std::string read_ahead;

// Raw, no-echo input for as long as it lives, when stdin is a terminal.
// Ctrl+C arrives as a key rather than ending the program with the
// terminal left raw.
class raw_terminal {
 public:
  raw_terminal() {
    active_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0;
    if (!active_) return;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  ~raw_terminal() {
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  raw_terminal(const raw_terminal&) = delete;
  raw_terminal& operator=(const raw_terminal&) = delete;
  bool active() const { return active_; }

 private:
  termios saved_{};
  bool active_ = false;
};

// Whether stdin can be read within the time given; end of input and a
// closed stdin count as readable, as reading them does not block.
bool readable_within(int milliseconds) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return ::poll(&input, 1, milliseconds) > 0;
}

// One byte of stdin, or -1 at end of input.
int read_byte() {
  unsigned char byte = 0;
  ssize_t got;
  do {
    got = ::read(STDIN_FILENO, &byte, 1);
  } while (got < 0 && errno == EINTR);
  return got == 1 ? byte : -1;
}

int read_byte_soon() { return readable_within(SEQUENCE_WAIT_MS) ? read_byte() : -1; }

std::string extended(int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

enum modifier { SHIFT = 1, ALT = 2, CTRL = 4 };

// A key a terminal sends as a sequence, with its scan codes plain and with
// Ctrl; 0 where the BIOS has no code of its own for Ctrl.
struct navigation_key {
  int plain;
  int with_ctrl;
};

constexpr navigation_key UP = {keys::SCAN_UP, keys::SCAN_CTRL_UP},
                         DOWN = {keys::SCAN_DOWN, keys::SCAN_CTRL_DOWN},
                         RIGHT = {keys::SCAN_RIGHT, keys::SCAN_CTRL_RIGHT},
                         LEFT = {keys::SCAN_LEFT, keys::SCAN_CTRL_LEFT},
                         HOME = {keys::SCAN_HOME, keys::SCAN_CTRL_HOME},
                         END = {keys::SCAN_END, keys::SCAN_CTRL_END}, INSERT = {keys::SCAN_INSERT, 0},
                         DEL = {keys::SCAN_DELETE, 0}, PAGE_UP = {keys::SCAN_PGUP, keys::SCAN_CTRL_PGUP},
                         PAGE_DOWN = {keys::SCAN_PGDN, keys::SCAN_CTRL_PGDN};

std::string navigation(navigation_key key, int modifiers) {
  return extended((modifiers & CTRL) && key.with_ctrl ? key.with_ctrl : key.plain);
}

// F1..F10 with Shift, Ctrl or Alt move up the BIOS table in steps of ten.
std::string function_key(int number, int modifiers) {
  int base = keys::SCAN_F1;
  if (modifiers & ALT)
    base = keys::SCAN_ALT_F1;
  else if (modifiers & CTRL)
    base = keys::SCAN_CTRL_F1;
  else if (modifiers & SHIFT)
    base = keys::SCAN_SHIFT_F1;
  return extended(base + number - 1);
}

// xterm sends modifiers as a parameter 1 + (Shift 1, Alt 2, Ctrl 4).
int modifiers_of(const std::vector<int>& parameters) {
  return parameters.size() >= 2 && parameters[1] > 1 ? parameters[1] - 1 : 0;
}

// Keys named by the letter that ends the sequence: ESC [ A, ESC O P,
// ESC [ 1 ; 5 A.
std::string letter_key(int final_byte, int modifiers) {
  switch (final_byte) {
    case 'A': return navigation(UP, modifiers);
    case 'B': return navigation(DOWN, modifiers);
    case 'C': return navigation(RIGHT, modifiers);
    case 'D': return navigation(LEFT, modifiers);
    case 'H': return navigation(HOME, modifiers);
    case 'F': return navigation(END, modifiers);
    case 'P': return function_key(1, modifiers);
    case 'Q': return function_key(2, modifiers);
    case 'R': return function_key(3, modifiers);
    case 'S': return function_key(4, modifiers);
    default: return "";
  }
}

// Keys named by a number before '~': ESC [ 5 ~, ESC [ 15 ; 2 ~.
std::string numbered_key(int number, int modifiers) {
  switch (number) {
    case 1:
    case 7: return navigation(HOME, modifiers);
    case 2: return navigation(INSERT, modifiers);
    case 3: return navigation(DEL, modifiers);
    case 4:
    case 8: return navigation(END, modifiers);
    case 5: return navigation(PAGE_UP, modifiers);
    case 6: return navigation(PAGE_DOWN, modifiers);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return function_key(number - 10, modifiers);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return function_key(number - 11, modifiers);
    default: return "";
  }
}

// The rest of a control sequence after ESC [: parameters, then a final
// byte. Returns "" for sequences without a BIOS key.
std::string control_sequence() {
  std::vector<int> parameters(1, 0);
  int byte = read_byte_soon();
  if (byte == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
    byte = read_byte_soon();
    return byte >= 'A' && byte <= 'E' ? function_key(byte - 'A' + 1, 0) : "";
  }
  while (byte >= 0x20 && byte < 0x40) {
    if (byte >= '0' && byte <= '9')
      parameters.back() = parameters.back() * 10 + (byte - '0');
    else if (byte == ';')
      parameters.push_back(0);
    byte = read_byte_soon();
  }
  if (byte == '~') return numbered_key(parameters[0], modifiers_of(parameters));
  return byte < 0 ? "" : letter_key(byte, modifiers_of(parameters));
}

// After an ESC: a sequence, Alt with a letter, or the Esc key alone.
std::string after_escape() {
  const int next = read_byte_soon();
  if (next < 0) return std::string(1, static_cast<char>(keys::ESC));
  if (next == '[') return control_sequence();
  if (next == 'O') {
    const int final_byte = read_byte_soon();
    return final_byte < 0 ? "" : letter_key(final_byte, 0);
  }
  if (next >= 'a' && next <= 'z') return extended(keys::SCAN_ALT_LETTERS[next - 'a']);
  if (next >= 'A' && next <= 'Z') return extended(keys::SCAN_ALT_LETTERS[next - 'A']);
  read_ahead = std::string(1, static_cast<char>(next));
  return std::string(1, static_cast<char>(keys::ESC));
}

std::string plain_byte(int byte) {
  if (byte == '\n' || byte == '\r') return std::string(1, static_cast<char>(keys::ENTER));
  if (byte == DELETE_CHARACTER) return std::string(1, static_cast<char>(keys::BACKSPACE));
  return std::string(1, static_cast<char>(byte));
}

std::string take_read_ahead() {
  std::string key = plain_byte(static_cast<unsigned char>(read_ahead[0]));
  read_ahead.clear();
  return key;
}

}  // namespace

void write(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void forget_read_ahead() { read_ahead.clear(); }

bool key_ready() {
  if (!read_ahead.empty()) return true;
  // A terminal in its usual line mode holds keys back until Enter.
  raw_terminal raw;
  return readable_within(0);
}

bool wait_for_key(int timeout_ms, int wake) {
  if (!read_ahead.empty()) return true;
  raw_terminal raw;
  pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {wake, POLLIN, 0}};
  return ::poll(watched, 2, timeout_ms) > 0 && watched[0].revents != 0;
}

std::string read_key() {
  if (!read_ahead.empty()) return take_read_ahead();
  std::fflush(stdout);
  raw_terminal raw;
  for (;;) {
    const int byte = read_byte();
    if (byte < 0) return std::string(1, static_cast<char>(keys::ENTER));
    if (byte != keys::ESC || !raw.active()) return plain_byte(byte);
    const std::string key = after_escape();
    // A sequence of a key the BIOS never had is dropped, not taken for Esc.
    if (!key.empty()) return key;
  }
}

}  // namespace console
