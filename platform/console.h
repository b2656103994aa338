// The terminal the program was started from: text mode's screen and
// keyboard.
#ifndef PLATFORM_CONSOLE_H
#define PLATFORM_CONSOLE_H

#include <string>

namespace console {

void write(const std::string& text);
// Whether a key can be read without waiting.
bool key_ready();
// Waits until a key can be read (true), or until the descriptor wake
// becomes readable or timeout_ms pass (false); -1 waits for ever.
bool wait_for_key(int timeout_ms, int wake);
// Reads one key without echo; its bytes are the BIOS codes (0 and a scan
// code for an extended key). End of input counts as Enter.
std::string read_key();
// Drops a byte read ahead, as a new process has none.
void forget_read_ahead();

}  // namespace console

#endif
