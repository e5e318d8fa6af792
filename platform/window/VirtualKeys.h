/*
 * Gives names to keys that have no letter or digit code, as constants that several source files
 * can include without clashing. The values stand for keys, not for typed characters, so holding
 * Shift does not change a key's code.
 */
#pragma once
// Virtual-key codes carried by WM_KEYDOWN / WM_KEYUP (wParam), documented Windows values.
// Letters and digits use their upper-case ASCII codes ('A' = 0x41, '0' = 0x30).
#include <cstdint>

constexpr std::uint32_t VK_BACK = 0x08;
constexpr std::uint32_t VK_TAB = 0x09;
// The main Enter key and the keypad's share this code on Windows; KF_EXTENDED_BIT in lParam is set
// for the keypad's.
constexpr std::uint32_t VK_RETURN = 0x0D;
constexpr std::uint32_t VK_SHIFT = 0x10;
constexpr std::uint32_t VK_CONTROL = 0x11;
constexpr std::uint32_t VK_MENU = 0x12;  // Alt
constexpr std::uint32_t VK_PAUSE = 0x13;
constexpr std::uint32_t VK_CAPITAL = 0x14;
constexpr std::uint32_t VK_KANA = 0x15;
constexpr std::uint32_t VK_KANJI = 0x19;
constexpr std::uint32_t VK_ESCAPE = 0x1B;
constexpr std::uint32_t VK_CONVERT = 0x1C;
constexpr std::uint32_t VK_NONCONVERT = 0x1D;
constexpr std::uint32_t VK_SPACE = 0x20;
constexpr std::uint32_t VK_PRIOR = 0x21;
constexpr std::uint32_t VK_NEXT = 0x22;
constexpr std::uint32_t VK_END = 0x23;
constexpr std::uint32_t VK_HOME = 0x24;
constexpr std::uint32_t VK_LEFT = 0x25;
constexpr std::uint32_t VK_UP = 0x26;
constexpr std::uint32_t VK_RIGHT = 0x27;
constexpr std::uint32_t VK_DOWN = 0x28;
constexpr std::uint32_t VK_SNAPSHOT = 0x2C;
constexpr std::uint32_t VK_INSERT = 0x2D;
constexpr std::uint32_t VK_DELETE = 0x2E;
constexpr std::uint32_t VK_LWIN = 0x5B;
constexpr std::uint32_t VK_RWIN = 0x5C;
constexpr std::uint32_t VK_APPS = 0x5D;
// Keypad digit n is VK_NUMPAD0 + n, so 7 is 0x67, while the 7 of the top row is 0x37.
constexpr std::uint32_t VK_NUMPAD0 = 0x60;  // to VK_NUMPAD9 = 0x69
constexpr std::uint32_t VK_MULTIPLY = 0x6A;
constexpr std::uint32_t VK_ADD = 0x6B;
constexpr std::uint32_t VK_SEPARATOR = 0x6C;
constexpr std::uint32_t VK_SUBTRACT = 0x6D;
constexpr std::uint32_t VK_DECIMAL = 0x6E;
constexpr std::uint32_t VK_DIVIDE = 0x6F;
// Function key n is VK_F1 + n - 1: F4 is 0x70 + 3 = 0x73, F10 is 0x70 + 9 = 0x79.
constexpr std::uint32_t VK_F1 = 0x70;  // to VK_F24 = 0x87
constexpr std::uint32_t VK_F4 = 0x73;
constexpr std::uint32_t VK_F10 = 0x79;
constexpr std::uint32_t VK_NUMLOCK = 0x90;
constexpr std::uint32_t VK_SCROLL = 0x91;
// The characters noted from here on are those of the US layout. The codes jump from 0xC0 to 0xDB,
// so they cannot be walked as one range.
constexpr std::uint32_t VK_OEM_1 = 0xBA;       // ;:
constexpr std::uint32_t VK_OEM_PLUS = 0xBB;    // =+
constexpr std::uint32_t VK_OEM_COMMA = 0xBC;   // ,<
constexpr std::uint32_t VK_OEM_MINUS = 0xBD;   // -_
constexpr std::uint32_t VK_OEM_PERIOD = 0xBE;  // .>
constexpr std::uint32_t VK_OEM_2 = 0xBF;       // /?
constexpr std::uint32_t VK_OEM_3 = 0xC0;       // `~
constexpr std::uint32_t VK_OEM_4 = 0xDB;       // [{
constexpr std::uint32_t VK_OEM_5 = 0xDC;       // backslash |
constexpr std::uint32_t VK_OEM_6 = 0xDD;       // ]}
constexpr std::uint32_t VK_OEM_7 = 0xDE;       // '"
constexpr std::uint32_t VK_OEM_102 = 0xE2;     // the extra key beside left Shift (Japanese "\_")
