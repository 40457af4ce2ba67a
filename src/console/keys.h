#pragma once
// Keys as the PC keyboard reports them: a character code, or code 0 and the
// keyboard scan code for keys without a character (cursor and function keys).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Key {
    std::uint8_t code = 0;  // character code 1-255; 0 for a key without a character
    std::uint8_t scan = 0;  // scan code when code is 0 (Ctrl-Break is 0, 0)
    friend bool operator==(const Key&, const Key&) = default;
};

namespace ScanCode {
inline constexpr std::uint8_t Break = 0;
inline constexpr std::uint8_t CtrlSpace = 3;  // Ctrl-Space and Ctrl-@, the terminal's byte 0
inline constexpr std::uint8_t ShiftTab = 15;
inline constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67,
                              F10 = 68, F11 = 133, F12 = 134;
inline constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81,
                              Ins = 82, Del = 83;
inline constexpr std::uint8_t CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPgDn = 118, CtrlHome = 119,
                              CtrlPgUp = 132;
inline constexpr std::uint8_t AltBackspace = 14, AltEnter = 28, AltTab = 165;
// A character typed that code page 437 has no byte for (€, an emoji): a key
// without a character, which every screen refuses like any other such key.
inline constexpr std::uint8_t Unmapped = 255;
}  // namespace ScanCode

namespace KeyCode {
inline constexpr std::uint8_t Backspace = 8, Tab = 9, Enter = 13, Esc = 27;
inline constexpr std::uint8_t ctrl(char letter) { return static_cast<std::uint8_t>(letter & 0x1f); }
}  // namespace KeyCode

inline constexpr Key characterKey(std::uint8_t code) { return Key{code, 0}; }
inline constexpr Key extendedKey(std::uint8_t scan) { return Key{0, scan}; }

// The key as the console's pollKey returns it: one character, or code 0 and the scan code.
std::string keyText(Key key);

// Alt with a letter: the scan code of the letter's key (Alt-A is 30), or nothing.
std::optional<std::uint8_t> altLetterScan(char letter);

// A readable name ("F1", "Ctrl-C", "Alt-X", "Left", "a", "é" as "\x82"), for tests and messages.
std::string keyName(Key key);

// The key a name gives back ("Home", "Ctrl-Left", "Enter", "Esc", "Break", "Ctrl-C", "F12").
std::optional<Key> keyFromName(std::string_view name);

// A key script: plain bytes are character keys, "{Name}" a named key, "{{" a
// literal "{". Unknown names give nothing.
std::optional<std::vector<Key>> parseKeyScript(std::string_view script);
