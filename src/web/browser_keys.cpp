#include "web/browser_keys.h"

#include <array>
#include <cstdint>

#include "console/cp437.h"
#include "console/utf8.h"

namespace {

// The PC scan codes of one key alone and with Shift, Ctrl or Alt (enhanced
// keyboard); 0 where the PC gives that combination no key.
struct PcScans {
    std::uint8_t plain, shift, ctrl, alt;
};

struct NamedBrowserKey {
    std::string_view key;
    PcScans scans;
};

// Keys without a character, by KeyboardEvent.key. Shift does not change the
// keys of the cursor block.
constexpr std::array kNamedKeys = {
    NamedBrowserKey{"ArrowUp", {ScanCode::Up, ScanCode::Up, 141, 152}},
    NamedBrowserKey{"ArrowDown", {ScanCode::Down, ScanCode::Down, 145, 160}},
    NamedBrowserKey{"ArrowRight", {ScanCode::Right, ScanCode::Right, ScanCode::CtrlRight, 157}},
    NamedBrowserKey{"ArrowLeft", {ScanCode::Left, ScanCode::Left, ScanCode::CtrlLeft, 155}},
    NamedBrowserKey{"Home", {ScanCode::Home, ScanCode::Home, ScanCode::CtrlHome, 151}},
    NamedBrowserKey{"End", {ScanCode::End, ScanCode::End, ScanCode::CtrlEnd, 159}},
    NamedBrowserKey{"PageUp", {ScanCode::PgUp, ScanCode::PgUp, ScanCode::CtrlPgUp, 153}},
    NamedBrowserKey{"PageDown", {ScanCode::PgDn, ScanCode::PgDn, ScanCode::CtrlPgDn, 161}},
    NamedBrowserKey{"Insert", {ScanCode::Ins, ScanCode::Ins, 146, 162}},
    NamedBrowserKey{"Delete", {ScanCode::Del, ScanCode::Del, 147, 163}},
    NamedBrowserKey{"F1", {ScanCode::F1, 84, 94, 104}},
    NamedBrowserKey{"F2", {ScanCode::F2, 85, 95, 105}},
    NamedBrowserKey{"F3", {ScanCode::F3, 86, 96, 106}},
    NamedBrowserKey{"F4", {ScanCode::F4, 87, 97, 107}},
    NamedBrowserKey{"F5", {ScanCode::F5, 88, 98, 108}},
    NamedBrowserKey{"F6", {ScanCode::F6, 89, 99, 109}},
    NamedBrowserKey{"F7", {ScanCode::F7, 90, 100, 110}},
    NamedBrowserKey{"F8", {ScanCode::F8, 91, 101, 111}},
    NamedBrowserKey{"F9", {ScanCode::F9, 92, 102, 112}},
    NamedBrowserKey{"F10", {ScanCode::F10, 93, 103, 113}},
    NamedBrowserKey{"F11", {ScanCode::F11, 135, 137, 139}},
    NamedBrowserKey{"F12", {ScanCode::F12, 136, 138, 140}},
};

// The scan code of the event's modifiers: Alt wins over Ctrl, Ctrl over
// Shift, as on the PC.
std::optional<Key> scanKeyOf(const PcScans& scans, const BrowserKeyEvent& event) {
    const std::uint8_t scan = event.alt    ? scans.alt
                              : event.ctrl ? scans.ctrl
                              : event.shift ? scans.shift
                                            : scans.plain;
    return extendedKey(scan);
}

// Enter, Backspace, Tab and Esc give characters; with Alt (and Shift-Tab) a scan code.
std::optional<Key> controlKeyOf(const BrowserKeyEvent& event) {
    const std::string_view key = event.key;
    if (key == "Enter") return event.alt ? extendedKey(ScanCode::AltEnter) : characterKey(KeyCode::Enter);
    if (key == "Backspace") {
        if (event.alt) return extendedKey(ScanCode::AltBackspace);
        return characterKey(event.ctrl ? 127 : KeyCode::Backspace);
    }
    if (key == "Tab") {
        if (event.alt) return extendedKey(ScanCode::AltTab);
        return event.shift ? extendedKey(ScanCode::ShiftTab) : characterKey(KeyCode::Tab);
    }
    if (key == "Escape") return characterKey(KeyCode::Esc);
    return std::nullopt;
}

// The letter or digit a key stands for in Ctrl and Alt combinations: the
// typed one when it is a plain letter or digit (so AZERTY's A is A), the
// physical key's otherwise ("KeyA" is 'a' where the layout types a Cyrillic
// letter, or where Alt with the key types å).
std::optional<char> comboCharacter(std::string_view code, char32_t typed) {
    if (typed >= U'a' && typed <= U'z') return static_cast<char>(typed);
    if (typed >= U'A' && typed <= U'Z') return static_cast<char>(typed - U'A' + U'a');
    if (typed >= U'0' && typed <= U'9') return static_cast<char>(typed);
    if (typed == U'-' || typed == U'=') return static_cast<char>(typed);
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<char>(code[3] - 'A' + 'a');
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
    return std::nullopt;
}

// Ctrl with a letter is 1-26; Ctrl with [ \ ] gives Esc, 28 and 29, and
// Ctrl-Space (or Ctrl-@) code 0 with scan code 3, as on the PC.
std::optional<Key> ctrlCharacterOf(const BrowserKeyEvent& event, char32_t typed) {
    if (typed == U' ' || typed == U'@') return extendedKey(ScanCode::CtrlSpace);
    if (typed == U'[') return characterKey(KeyCode::Esc);
    if (typed == U'\\') return characterKey(28);
    if (typed == U']') return characterKey(29);
    const std::optional<char> c = comboCharacter(event.code, typed);
    if (c && *c >= 'a' && *c <= 'z') return characterKey(KeyCode::ctrl(*c));
    return std::nullopt;
}

// Alt with a letter or with the top row: code 0 and the key's scan code
// (Alt-1 … Alt-0 120-129, Alt-- 130, Alt-= 131).
std::optional<Key> altCharacterOf(const BrowserKeyEvent& event, char32_t typed) {
    const std::optional<char> combo = comboCharacter(event.code, typed);
    if (!combo) return std::nullopt;
    const char c = *combo;
    if (auto scan = altLetterScan(c)) return extendedKey(*scan);
    if (c >= '1' && c <= '9') return extendedKey(static_cast<std::uint8_t>(c - '1' + 120));
    if (c == '0') return extendedKey(129);
    if (c == '-') return extendedKey(130);
    if (c == '=') return extendedKey(131);
    return std::nullopt;
}

// The one character a printable key types, or nothing for a named key.
std::optional<char32_t> typedCharacter(std::string_view key) {
    const Utf8Decoded decoded = decodeUtf8(key);
    if (decoded.status != Utf8Status::Character || decoded.length != key.size()) return std::nullopt;
    return decoded.character;
}

}  // namespace

std::optional<Key> pcKeyOf(const BrowserKeyEvent& event) {
    if (event.meta) return std::nullopt;
    // Ctrl-Break: the Pause key with Ctrl, which browsers name "Cancel".
    if (event.code == "Pause" || event.key == "Cancel" || event.key == "Pause")
        return event.ctrl ? std::optional<Key>(extendedKey(ScanCode::Break)) : std::nullopt;
    if (auto control = controlKeyOf(event)) return control;
    for (const NamedBrowserKey& named : kNamedKeys)
        if (event.key == named.key) return scanKeyOf(named.scans, event);

    const std::optional<char32_t> typed = typedCharacter(event.key);
    if (!typed) return std::nullopt;  // Shift, Dead, CapsLock, Unidentified, F13 …
    // Ctrl with Alt is AltGr on most layouts: the key's own character (@ # [ on Italian).
    const bool altGr = event.ctrl && event.alt;
    if (event.ctrl && !altGr) return ctrlCharacterOf(event, *typed);
    if (event.alt && !altGr) return altCharacterOf(event, *typed);
    if (*typed < 0x20 || *typed == 0x7F) return std::nullopt;
    if (auto byte = unicodeToCp437(*typed)) return characterKey(*byte);
    return extendedKey(ScanCode::Unmapped);
}
