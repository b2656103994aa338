// The codes the keyboard BIOS gives for keys, as getch reads them (see
// pc.h). A key with an ASCII code comes as that code; any other comes as
// 0 and then its scan code. The two kinds share values (the scan code of
// Alt+F7 is 'n'), so scan codes carry SCAN_ in their names and a code is
// only known for a scan code when a 0 came before it.
#ifndef PLATFORM_KEYS_H
#define PLATFORM_KEYS_H

namespace keys {

// ASCII codes.
constexpr int CTRL_A = 1;  // Ctrl with a letter: CTRL_A + 0 for A up to + 25 for Z
constexpr int BACKSPACE = 8;
constexpr int TAB = 9;
constexpr int ENTER = 13;
constexpr int ESC = 27;
constexpr int CTRL_Y = CTRL_A + 24;
constexpr int CTRL_Z = CTRL_A + 25;

// Scan codes, read after a 0.
constexpr int SCAN_SHIFT_TAB = 15;

constexpr int SCAN_HOME = 71;
constexpr int SCAN_UP = 72;
constexpr int SCAN_PGUP = 73;
constexpr int SCAN_LEFT = 75;
constexpr int SCAN_RIGHT = 77;
constexpr int SCAN_KEYPAD_PLUS = 78;
constexpr int SCAN_END = 79;
constexpr int SCAN_DOWN = 80;
constexpr int SCAN_PGDN = 81;
constexpr int SCAN_INSERT = 82;
constexpr int SCAN_DELETE = 83;

constexpr int SCAN_CTRL_LEFT = 115;
constexpr int SCAN_CTRL_RIGHT = 116;
constexpr int SCAN_CTRL_END = 117;
constexpr int SCAN_CTRL_PGDN = 118;
constexpr int SCAN_CTRL_HOME = 119;
constexpr int SCAN_CTRL_PGUP = 132;
constexpr int SCAN_CTRL_UP = 141;
constexpr int SCAN_CTRL_KEYPAD_MINUS = 142;
constexpr int SCAN_CTRL_KEYPAD_PLUS = 144;
constexpr int SCAN_CTRL_DOWN = 145;

// F1 to F10 run in order in each of the four columns; F11 and F12 came
// later and sit apart.
constexpr int SCAN_F1 = 59, SCAN_SHIFT_F1 = 84, SCAN_CTRL_F1 = 94, SCAN_ALT_F1 = 104;
constexpr int SCAN_F2 = 60, SCAN_SHIFT_F2 = 85, SCAN_CTRL_F2 = 95, SCAN_ALT_F2 = 105;
constexpr int SCAN_F3 = 61, SCAN_SHIFT_F3 = 86, SCAN_CTRL_F3 = 96, SCAN_ALT_F3 = 106;
constexpr int SCAN_F4 = 62, SCAN_SHIFT_F4 = 87, SCAN_CTRL_F4 = 97, SCAN_ALT_F4 = 107;
constexpr int SCAN_F5 = 63, SCAN_SHIFT_F5 = 88, SCAN_CTRL_F5 = 98, SCAN_ALT_F5 = 108;
constexpr int SCAN_F6 = 64, SCAN_SHIFT_F6 = 89, SCAN_CTRL_F6 = 99, SCAN_ALT_F6 = 109;
constexpr int SCAN_F7 = 65, SCAN_SHIFT_F7 = 90, SCAN_CTRL_F7 = 100, SCAN_ALT_F7 = 110;
constexpr int SCAN_F8 = 66, SCAN_SHIFT_F8 = 91, SCAN_CTRL_F8 = 101, SCAN_ALT_F8 = 111;
constexpr int SCAN_F9 = 67, SCAN_SHIFT_F9 = 92, SCAN_CTRL_F9 = 102, SCAN_ALT_F9 = 112;
constexpr int SCAN_F10 = 68, SCAN_SHIFT_F10 = 93, SCAN_CTRL_F10 = 103, SCAN_ALT_F10 = 113;
constexpr int SCAN_F11 = 133, SCAN_SHIFT_F11 = 135, SCAN_CTRL_F11 = 137, SCAN_ALT_F11 = 139;
constexpr int SCAN_F12 = 134, SCAN_SHIFT_F12 = 136, SCAN_CTRL_F12 = 138, SCAN_ALT_F12 = 140;

// Alt with a digit of the top row.
constexpr int SCAN_ALT_2 = 121;

// Alt with a letter, a to z: the scan codes follow the keys' places on
// the keyboard, not the alphabet.
inline constexpr int SCAN_ALT_LETTERS[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace keys

#endif
