#include "web/browser_keys.h"

#include <array>
#include <cstdint>

#include "common/utf8.h"

namespace {

struct NamedBrowserKey {
    std::string_view key;
    const PcKeyScans& scans;
};

// Keys without a character, by KeyboardEvent.key.
// clang-format off
constexpr std::array<NamedBrowserKey, 22> kNamedKeys = {{
    {"ArrowUp", PcKey::Up},     {"ArrowDown", PcKey::Down}, {"ArrowRight", PcKey::Right}, {"ArrowLeft", PcKey::Left},
    {"Home", PcKey::Home},      {"End", PcKey::End},        {"PageUp", PcKey::PgUp},      {"PageDown", PcKey::PgDn},
    {"Insert", PcKey::Ins},     {"Delete", PcKey::Del},     {"F1", PcKey::F1},            {"F2", PcKey::F2},
    {"F3", PcKey::F3},          {"F4", PcKey::F4},          {"F5", PcKey::F5},            {"F6", PcKey::F6},
    {"F7", PcKey::F7},          {"F8", PcKey::F8},          {"F9", PcKey::F9},            {"F10", PcKey::F10},
    {"F11", PcKey::F11},        {"F12", PcKey::F12},
}};
// clang-format on

Key scanKeyOf(const PcKeyScans& scans, const BrowserKeyEvent& event) {
    return extendedKey(scanWith(scans, Modifiers{event.shift, event.ctrl, event.alt}));
}

// Enter, Backspace, Tab and Esc give characters (Ctrl-Enter the line feed,
// as on the PC); with Alt (and Shift-Tab) a scan code.
std::optional<Key> controlKeyOf(const BrowserKeyEvent& event) {
    const std::string_view key = event.key;
    if (key == "Enter") {
        if (event.alt) return extendedKey(ScanCode::AltEnter);
        return characterKey(event.ctrl ? KeyCode::ctrl('j') : KeyCode::Enter);
    }
    if (key == "Backspace") {
        if (event.alt) return extendedKey(ScanCode::AltBackspace);
        return characterKey(event.ctrl ? KeyCode::CtrlBackspace : KeyCode::Backspace);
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
    if (typed == U'[' || typed == U'\\' || typed == U']') return characterKey(KeyCode::ctrl(static_cast<char>(typed)));
    const std::optional<char> c = comboCharacter(event.code, typed);
    if (c && *c >= 'a' && *c <= 'z') return characterKey(KeyCode::ctrl(*c));
    return std::nullopt;
}

// Alt with a letter, the top row or the punctuation of the letter rows:
// code 0 and the key's scan code.
std::optional<Key> altCharacterOf(const BrowserKeyEvent& event, char32_t typed) {
    std::optional<char> c = comboCharacter(event.code, typed);
    if (!c && typed > U' ' && typed < 0x7F) c = static_cast<char>(typed);
    if (!c) return std::nullopt;
    if (auto scan = altCharacterScan(*c)) return extendedKey(*scan);
    return std::nullopt;
}

// The one character a printable key types, or nothing for a named key.
std::optional<char32_t> typedCharacter(std::string_view key) {
    const Utf8Decoded decoded = decodeUtf8(key);
    if (decoded.status != Utf8Status::Character || decoded.length != key.size()) return std::nullopt;
    return decoded.character;
}

// The browser's paste keys, as a terminal's: Ctrl-Shift-V and Shift-Ins. Left
// to the browser, they bring the clipboard as a paste of typed characters;
// Ctrl-V and Ins stay the PC's keys.
bool isPasteShortcut(const BrowserKeyEvent& event) {
    if (!event.shift || event.alt) return false;
    if (!event.ctrl) return event.key == "Insert";
    return event.code == "KeyV" || event.key == "V" || event.key == "v";
}

// The browser's own keys, left to it although the PC has codes for some of
// them: reload, history, the address bar, find, print, the developer tools,
// full screen, tabs and windows. The program reads F5 and F6 nowhere, and
// its line keys that these take (Ctrl-F, Ctrl-R) have PC twins: Ctrl-Right
// and Ins. Zoom (Ctrl with + - 0) has no PC code and stays the browser's anyway.
struct BrowserShortcut {
    char letter;  // compared with the key's letter as Ctrl and Alt combinations read it
    bool shift, ctrl, alt;
};

// clang-format off
constexpr std::array<BrowserShortcut, 17> kBrowserShortcuts = {{
    {'r', false, true, false},  {'r', true, true, false},   // reload, reload bypassing the cache
    {'l', false, true, false},  {'d', false, false, true},  // the address bar
    {'f', false, true, false},  {'p', false, true, false},  // find, print
    {'i', true, true, false},   {'j', true, true, false},   // the developer tools, their console
    {'c', true, true, false},                               // the developer tools' element picker
    {'t', false, true, false},  {'t', true, true, false},   // new tab, the closed tab again
    {'w', false, true, false},  {'w', true, true, false},   // close the tab, the window
    {'n', false, true, false},  {'n', true, true, false},   // new window, new private window
    {'q', true, true, false},   {'f', false, false, true},  // quit, the browser's menu
}};
// clang-format on

bool isBrowserShortcut(const BrowserKeyEvent& event) {
    const std::string_view key = event.key;
    // Reload, the address bar, full screen and the developer tools, with any modifier.
    if (key == "F5" || key == "F6" || key == "F11" || key == "F12") return true;
    // Back and forward; the next and previous tab.
    if (event.alt && !event.ctrl && (key == "ArrowLeft" || key == "ArrowRight" || key == "Home")) return true;
    if (event.ctrl && !event.alt && (key == "Tab" || key == "PageUp" || key == "PageDown")) return true;
    if (!event.ctrl && !event.alt) return false;
    const std::optional<char32_t> typed = typedCharacter(key);
    if (!typed) return false;
    const std::optional<char> letter = comboCharacter(event.code, *typed);
    if (!letter) return false;
    for (const BrowserShortcut& shortcut : kBrowserShortcuts)
        if (shortcut.letter == *letter && shortcut.shift == event.shift && shortcut.ctrl == event.ctrl &&
            shortcut.alt == event.alt)
            return true;
    return false;
}

}  // namespace

std::optional<Key> pcKeyOf(const BrowserKeyEvent& event) {
    if (event.meta || isPasteShortcut(event) || isBrowserShortcut(event)) return std::nullopt;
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
    // Controls come only as pasted text, where they are dropped as a
    // terminal's bracketed paste drops them; line ends and Tab come as their keys.
    if (*typed < 0x20 || *typed == 0x7F) return std::nullopt;
    return typedCharacterKey(*typed);
}
