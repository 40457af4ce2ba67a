#pragma once
// Keys as the PC keyboard reports them: a character code, or code 0 and the
// keyboard scan code for keys without a character (cursor and function keys).

#include <cstdint>
#include <optional>

struct Key {
    std::uint8_t code = 0;  // character code 1-255; 0 for a key without a character
    std::uint8_t scan = 0;  // scan code when code is 0 (Ctrl-Break is 0, 0)
    friend bool operator==(const Key&, const Key&) = default;
};

// A key without a character alone and with Shift, Ctrl or Alt: its scan
// codes on the enhanced PC keyboard. Shift does not change the cursor block.
struct PcKeyScans {
    std::uint8_t plain, shift, ctrl, alt;
};

// The modifier keys held down with a key.
struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The scan code a key without a character gives with these modifiers: Alt
// wins over Ctrl, Ctrl over Shift, as on the PC.
inline constexpr std::uint8_t scanWith(const PcKeyScans& scans, Modifiers held) {
    return held.alt ? scans.alt : held.ctrl ? scans.ctrl : held.shift ? scans.shift : scans.plain;
}

namespace PcKey {
inline constexpr PcKeyScans Up{72, 72, 141, 152};
inline constexpr PcKeyScans Down{80, 80, 145, 160};
inline constexpr PcKeyScans Right{77, 77, 116, 157};
inline constexpr PcKeyScans Left{75, 75, 115, 155};
inline constexpr PcKeyScans Home{71, 71, 119, 151};
inline constexpr PcKeyScans End{79, 79, 117, 159};
inline constexpr PcKeyScans PgUp{73, 73, 132, 153};
inline constexpr PcKeyScans PgDn{81, 81, 118, 161};
inline constexpr PcKeyScans Ins{82, 82, 146, 162};
inline constexpr PcKeyScans Del{83, 83, 147, 163};
inline constexpr PcKeyScans F1{59, 84, 94, 104};
inline constexpr PcKeyScans F2{60, 85, 95, 105};
inline constexpr PcKeyScans F3{61, 86, 96, 106};
inline constexpr PcKeyScans F4{62, 87, 97, 107};
inline constexpr PcKeyScans F5{63, 88, 98, 108};
inline constexpr PcKeyScans F6{64, 89, 99, 109};
inline constexpr PcKeyScans F7{65, 90, 100, 110};
inline constexpr PcKeyScans F8{66, 91, 101, 111};
inline constexpr PcKeyScans F9{67, 92, 102, 112};
inline constexpr PcKeyScans F10{68, 93, 103, 113};
inline constexpr PcKeyScans F11{133, 135, 137, 139};
inline constexpr PcKeyScans F12{134, 136, 138, 140};
}  // namespace PcKey

namespace ScanCode {
inline constexpr std::uint8_t Break = 0;
inline constexpr std::uint8_t CtrlSpace = 3;  // Ctrl-Space and Ctrl-@, the terminal's byte 0
inline constexpr std::uint8_t ShiftTab = 15;
inline constexpr std::uint8_t F1 = PcKey::F1.plain, F2 = PcKey::F2.plain, F3 = PcKey::F3.plain, F4 = PcKey::F4.plain,
                              F5 = PcKey::F5.plain, F6 = PcKey::F6.plain, F7 = PcKey::F7.plain, F8 = PcKey::F8.plain,
                              F9 = PcKey::F9.plain, F10 = PcKey::F10.plain, F11 = PcKey::F11.plain,
                              F12 = PcKey::F12.plain;
inline constexpr std::uint8_t Home = PcKey::Home.plain, Up = PcKey::Up.plain, PgUp = PcKey::PgUp.plain,
                              Left = PcKey::Left.plain, Right = PcKey::Right.plain, End = PcKey::End.plain,
                              Down = PcKey::Down.plain, PgDn = PcKey::PgDn.plain, Ins = PcKey::Ins.plain,
                              Del = PcKey::Del.plain;
inline constexpr std::uint8_t CtrlLeft = PcKey::Left.ctrl, CtrlRight = PcKey::Right.ctrl, CtrlEnd = PcKey::End.ctrl,
                              CtrlPgDn = PcKey::PgDn.ctrl, CtrlHome = PcKey::Home.ctrl, CtrlPgUp = PcKey::PgUp.ctrl;
inline constexpr std::uint8_t AltBackspace = 14, AltEnter = 28, AltTab = 165;
// A character typed that code page 437 has no byte for (€, an emoji): a key
// without a character, which every screen refuses like any other such key.
inline constexpr std::uint8_t Unmapped = 255;
}  // namespace ScanCode

namespace KeyCode {
inline constexpr std::uint8_t Backspace = 8, Tab = 9, Enter = 13, Esc = 27;
inline constexpr std::uint8_t CtrlBackspace = 127;
// Ctrl with a letter (1-26) or with one of [ \ ] ^ _ (27-31): the code the key types.
inline constexpr std::uint8_t ctrl(char key) { return static_cast<std::uint8_t>(key & 0x1f); }
}  // namespace KeyCode

inline constexpr Key characterKey(std::uint8_t code) { return Key{code, 0}; }
inline constexpr Key extendedKey(std::uint8_t scan) { return Key{0, scan}; }

// The key a character typed as text is, wherever it comes from (a terminal's
// UTF-8, the page's key events and pastes): printable ASCII and the code page
// 437 characters of bytes 0x7F-0xFF (⌂ to the no-break space) are the
// character keys of their bytes.
// The glyphs of bytes 1-31 are the Unmapped key, as is every character
// without a byte: as their bytes they would be control keys (♥ Ctrl-C, ♪
// Enter, ← Esc), and a character typed must never act as one.
Key typedCharacterKey(char32_t character);

// Alt with a letter: the scan code of the letter's key (Alt-A is 30), or nothing.
std::optional<std::uint8_t> altLetterScan(char letter);

// Alt with a character: the scan code of its key for the letters, the top
// row (Alt-1 ... Alt-0 120-129, Alt-- 130, Alt-= 131) and the punctuation of
// the letter rows; nothing for any other character, which has no Alt key.
std::optional<std::uint8_t> altCharacterScan(char character);
