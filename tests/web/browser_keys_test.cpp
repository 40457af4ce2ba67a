#include "web/browser_keys.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/key_names.h"

namespace {

struct Mods {
    bool shift = false, ctrl = false, alt = false, meta = false;
};
constexpr Mods kNone{};
constexpr Mods kShift{.shift = true};
constexpr Mods kCtrl{.ctrl = true};
constexpr Mods kAlt{.alt = true};
constexpr Mods kAltGr{.ctrl = true, .alt = true};
constexpr Mods kMeta{.meta = true};

struct Case {
    const char* name;
    const char* key;
    const char* code;
    Mods mods;
    std::optional<Key> expected;
};

std::optional<Key> character(std::uint8_t code) { return characterKey(code); }
std::optional<Key> scan(std::uint8_t code) { return extendedKey(code); }
constexpr std::optional<Key> kNotTaken = std::nullopt;

void check(const Case& c) {
    SCOPED_TRACE(c.name);
    const std::optional<Key> key =
        pcKeyOf(BrowserKeyEvent{c.key, c.code, c.mods.shift, c.mods.ctrl, c.mods.alt, c.mods.meta});
    ASSERT_EQ(key.has_value(), c.expected.has_value());
    if (key) {
        EXPECT_EQ(keyName(*key), keyName(*c.expected));
    }
}

TEST(BrowserKeys, CharactersAreTheirCodePage437Bytes) {
    const Case cases[] = {
        {"letter", "a", "KeyA", kNone, character('a')},
        {"capital with Shift", "A", "KeyA", kShift, character('A')},
        {"digit", "3", "Digit3", kNone, character('3')},
        {"point", ".", "Period", kNone, character('.')},
        {"blank", " ", "Space", kNone, character(' ')},
        {"keypad digit", "7", "Numpad7", kNone, character('7')},
        {"à of the Italian layout", "\u00e0", "Quote", kNone, character(0x85)},
        {"è", "\u00e8", "BracketLeft", kNone, character(0x8A)},
        {"é with Shift", "\u00e9", "BracketLeft", kShift, character(0x82)},
        {"ì", "\u00ec", "Equal", kNone, character(0x8D)},
        {"ò", "\u00f2", "Semicolon", kNone, character(0x95)},
        {"ù", "\u00f9", "Backslash", kNone, character(0x97)},
        {"°", "\u00b0", "Quote", kShift, character(0xF8)},
        {"@ through AltGr", "@", "Semicolon", kAltGr, character('@')},
        {"[ through AltGr", "[", "BracketLeft", kAltGr, character('[')},
        {"euro: no byte, refused by the screens", "\u20ac", "KeyE", kAltGr, scan(ScanCode::Unmapped)},
        {"emoji", "\U0001F600", "", kNone, scan(ScanCode::Unmapped)},
    };
    for (const Case& c : cases) check(c);
}

TEST(BrowserKeys, NamedKeysGiveTheirCharacterOrScanCode) {
    const Case cases[] = {
        {"Enter", "Enter", "Enter", kNone, character(KeyCode::Enter)},
        {"keypad Enter", "Enter", "NumpadEnter", kNone, character(KeyCode::Enter)},
        {"Alt-Enter", "Enter", "Enter", kAlt, scan(ScanCode::AltEnter)},
        {"Ctrl-Enter is the line feed, Ctrl-J", "Enter", "Enter", kCtrl, character(10)},
        {"Backspace", "Backspace", "Backspace", kNone, character(KeyCode::Backspace)},
        {"Ctrl-Backspace", "Backspace", "Backspace", kCtrl, character(127)},
        {"Alt-Backspace", "Backspace", "Backspace", kAlt, scan(ScanCode::AltBackspace)},
        {"Tab", "Tab", "Tab", kNone, character(KeyCode::Tab)},
        {"Shift-Tab", "Tab", "Tab", kShift, scan(ScanCode::ShiftTab)},
        {"Esc", "Escape", "Escape", kNone, character(KeyCode::Esc)},
        {"Up", "ArrowUp", "ArrowUp", kNone, scan(ScanCode::Up)},
        {"Down", "ArrowDown", "ArrowDown", kNone, scan(ScanCode::Down)},
        {"Left", "ArrowLeft", "ArrowLeft", kNone, scan(ScanCode::Left)},
        {"Right", "ArrowRight", "ArrowRight", kNone, scan(ScanCode::Right)},
        {"Shift does not change the cursor block", "ArrowRight", "ArrowRight", kShift, scan(ScanCode::Right)},
        {"Home", "Home", "Home", kNone, scan(ScanCode::Home)},
        {"End", "End", "End", kNone, scan(ScanCode::End)},
        {"PgUp", "PageUp", "PageUp", kNone, scan(ScanCode::PgUp)},
        {"PgDn", "PageDown", "PageDown", kNone, scan(ScanCode::PgDn)},
        {"Ins", "Insert", "Insert", kNone, scan(ScanCode::Ins)},
        {"Del", "Delete", "Delete", kNone, scan(ScanCode::Del)},
        {"keypad 4 without NumLock", "ArrowLeft", "Numpad4", kNone, scan(ScanCode::Left)},
        {"Ctrl-Left", "ArrowLeft", "ArrowLeft", kCtrl, scan(ScanCode::CtrlLeft)},
        {"Ctrl-Right", "ArrowRight", "ArrowRight", kCtrl, scan(ScanCode::CtrlRight)},
        {"Ctrl-Home", "Home", "Home", kCtrl, scan(ScanCode::CtrlHome)},
        {"Ctrl-End", "End", "End", kCtrl, scan(ScanCode::CtrlEnd)},
        {"Alt-Up", "ArrowUp", "ArrowUp", kAlt, scan(152)},
        {"F1", "F1", "F1", kNone, scan(ScanCode::F1)},
        {"F4", "F4", "F4", kNone, scan(ScanCode::F4)},
        {"F7", "F7", "F7", kNone, scan(ScanCode::F7)},
        {"F10", "F10", "F10", kNone, scan(ScanCode::F10)},
        {"Shift-F1", "F1", "F1", kShift, scan(84)},
        {"Ctrl-F1", "F1", "F1", kCtrl, scan(94)},
        {"Alt-F1", "F1", "F1", kAlt, scan(104)},
        {"Alt-F10", "F10", "F10", kAlt, scan(113)},
    };
    for (const Case& c : cases) check(c);
}

TEST(BrowserKeys, CtrlAndAltCombinationsAsThePcGivesThem) {
    const Case cases[] = {
        {"Ctrl-C, a break key", "c", "KeyC", kCtrl, character(3)},
        {"Ctrl-K", "k", "KeyK", kCtrl, character(11)},
        {"Ctrl-V stays the PC's key", "v", "KeyV", kCtrl, character(22)},
        {"Ctrl-Shift-A", "A", "KeyA", Mods{.shift = true, .ctrl = true}, character(1)},
        {"Ctrl with a letter of another layout: the physical key", "\u0441", "KeyC", kCtrl, character(3)},
        {"Ctrl with AZERTY's A, on the physical Q", "a", "KeyQ", kCtrl, character(1)},
        {"Ctrl-Space", " ", "Space", kCtrl, scan(ScanCode::CtrlSpace)},
        {"Ctrl-@ (Ctrl-Shift-2), as Ctrl-Space", "@", "Digit2", Mods{.shift = true, .ctrl = true},
         scan(ScanCode::CtrlSpace)},
        {"Ctrl-[ is Esc", "[", "BracketLeft", kCtrl, character(27)},
        {"Ctrl-\\ is the file separator", "\\", "Backslash", kCtrl, character(28)},
        {"Ctrl-] is the group separator", "]", "BracketRight", kCtrl, character(29)},
        {"Ctrl-Break: the Pause key with Ctrl", "Cancel", "Pause", kCtrl, scan(ScanCode::Break)},
        {"Alt-X", "x", "KeyX", kAlt, scan(45)},
        {"Alt-A on a layout whose Alt types a character", "\u00e5", "KeyA", kAlt, scan(30)},
        {"Alt with AZERTY's A", "a", "KeyQ", kAlt, scan(30)},
        {"Alt-1", "1", "Digit1", kAlt, scan(120)},
        {"Alt-0", "0", "Digit0", kAlt, scan(129)},
        {"Alt--", "-", "Minus", kAlt, scan(130)},
        {"Alt-=", "=", "Equal", kAlt, scan(131)},
        {"Alt-. : the punctuation of the letter rows", ".", "Period", kAlt, scan(52)},
    };
    for (const Case& c : cases) check(c);
}

// What the program does not take stays the browser's: no preventDefault.
TEST(BrowserKeys, KeysWithoutAPcKeyAreLeftToTheBrowser) {
    const Case cases[] = {
        {"Shift alone", "Shift", "ShiftLeft", kShift, kNotTaken},
        {"Control alone", "Control", "ControlLeft", kCtrl, kNotTaken},
        {"AltGraph alone", "AltGraph", "AltRight", kAltGr, kNotTaken},
        {"CapsLock", "CapsLock", "CapsLock", kNone, kNotTaken},
        {"a dead key", "Dead", "BracketLeft", kNone, kNotTaken},
        {"an unidentified key", "Unidentified", "", kNone, kNotTaken},
        {"F13", "F13", "F13", kNone, kNotTaken},
        {"Pause without Ctrl", "Pause", "Pause", kNone, kNotTaken},
        {"Meta with a letter", "c", "KeyC", kMeta, kNotTaken},
        {"Ctrl with a digit: the browser's zoom and tabs", "1", "Digit1", kCtrl, kNotTaken},
        {"Ctrl-+", "+", "BracketRight", kCtrl, kNotTaken},
        {"Ctrl-Shift-V: the browser's paste", "V", "KeyV", Mods{.shift = true, .ctrl = true}, kNotTaken},
        {"Shift-Ins: the browser's paste", "Insert", "Insert", kShift, kNotTaken},
        {"Alt with a key that has no Alt code", "+", "BracketRight", kAlt, kNotTaken},
    };
    for (const Case& c : cases) check(c);
}

// Reload, history, address bar, find, print, developer tools, full screen,
// tabs and windows stay the browser's; their neighbours stay the program's.
TEST(BrowserKeys, TheBrowsersOwnKeysAreLeftToIt) {
    constexpr Mods kCtrlShift{.shift = true, .ctrl = true};
    const Case cases[] = {
        {"F5: reload", "F5", "F5", kNone, kNotTaken},
        {"Ctrl-F5: reload bypassing the cache", "F5", "F5", kCtrl, kNotTaken},
        {"Ctrl-R: reload", "r", "KeyR", kCtrl, kNotTaken},
        {"Ctrl-Shift-R: reload bypassing the cache", "R", "KeyR", kCtrlShift, kNotTaken},
        {"Alt-Left: back", "ArrowLeft", "ArrowLeft", kAlt, kNotTaken},
        {"Alt-Right: forward", "ArrowRight", "ArrowRight", kAlt, kNotTaken},
        {"Alt-Home: the home page", "Home", "Home", kAlt, kNotTaken},
        {"Ctrl-L: the address bar", "l", "KeyL", kCtrl, kNotTaken},
        {"Alt-D: the address bar", "d", "KeyD", kAlt, kNotTaken},
        {"F6: the address bar", "F6", "F6", kNone, kNotTaken},
        {"Ctrl-F: find", "f", "KeyF", kCtrl, kNotTaken},
        {"Ctrl-P: print", "p", "KeyP", kCtrl, kNotTaken},
        {"F12: the developer tools", "F12", "F12", kNone, kNotTaken},
        {"Ctrl-Shift-I: the developer tools", "I", "KeyI", kCtrlShift, kNotTaken},
        {"Ctrl-Shift-J: their console", "J", "KeyJ", kCtrlShift, kNotTaken},
        {"F11: full screen", "F11", "F11", kNone, kNotTaken},
        {"Ctrl-T: new tab", "t", "KeyT", kCtrl, kNotTaken},
        {"Ctrl-Shift-T: the closed tab again", "T", "KeyT", kCtrlShift, kNotTaken},
        {"Ctrl-W: close the tab", "w", "KeyW", kCtrl, kNotTaken},
        {"Ctrl-N: new window", "n", "KeyN", kCtrl, kNotTaken},
        {"Ctrl-Shift-N: new private window", "N", "KeyN", kCtrlShift, kNotTaken},
        {"Ctrl-Tab: the next tab", "Tab", "Tab", kCtrl, kNotTaken},
        {"Ctrl-PgDn: the next tab", "PageDown", "PageDown", kCtrl, kNotTaken},
        {"Ctrl-0: zoom reset", "0", "Digit0", kCtrl, kNotTaken},
        {"Ctrl--: zoom out", "-", "Minus", kCtrl, kNotTaken},
        {"Ctrl-R on a layout with other letters: the physical key", "\u043a", "KeyR", kCtrl, kNotTaken},
        // The program's own, beside them.
        {"Ctrl-C, the break", "c", "KeyC", kCtrl, character(3)},
        {"Ctrl-Shift-A", "A", "KeyA", kCtrlShift, character(1)},
        {"Alt-Up", "ArrowUp", "ArrowUp", kAlt, scan(152)},
        {"Alt-R", "r", "KeyR", kAlt, scan(19)},
        {"Ctrl-Left, a word back", "ArrowLeft", "ArrowLeft", kCtrl, scan(ScanCode::CtrlLeft)},
        {"AltGr with D types its character", "d", "KeyD", kAltGr, character('d')},
        {"Tab", "Tab", "Tab", kNone, character(KeyCode::Tab)},
        {"Backspace", "Backspace", "Backspace", kNone, character(KeyCode::Backspace)},
        {"F9", "F9", "F9", kNone, scan(ScanCode::F9)},
    };
    for (const Case& c : cases) check(c);
}

// The glyphs of codes 1-31, typed on a layout that has them or pasted (a
// character of the text, no code): refused as the Unmapped key, never the
// control keys of their bytes.
TEST(BrowserKeys, GlyphsOfTheControlCodesAreNoControlKeys) {
    const std::optional<Key> unmapped = scan(ScanCode::Unmapped);
    const Case cases[] = {
        {"heart typed, not Ctrl-C", "\u2665", "KeyH", kNone, unmapped},
        {"heart pasted", "\u2665", "", kNone, unmapped},
        {"heart through AltGr", "\u2665", "KeyH", kAltGr, unmapped},
        {"note typed, not Enter", "\u266a", "KeyN", kNone, unmapped},
        {"note pasted", "\u266a", "", kNone, unmapped},
        {"left arrow typed, not Esc", "\u2190", "KeyY", kAltGr, unmapped},
        {"left arrow pasted", "\u2190", "", kNone, unmapped},
        {"inverse bullet pasted, not Backspace", "\u25d8", "", kNone, unmapped},
        {"smiley pasted, not Ctrl-A", "\u263a", "", kNone, unmapped},
        {"circle pasted, not Tab", "\u25cb", "", kNone, unmapped},
        {"inverse circle pasted, not Ctrl-J", "\u25d9", "", kNone, unmapped},
        {"down triangle pasted, not Ctrl-_", "\u25bc", "", kNone, unmapped},
        {"Shift with the heart", "\u2665", "KeyH", kShift, unmapped},
        // The house of byte 127 and the rest of the code page type their bytes.
        {"house pasted", "\u2302", "", kNone, character(0x7F)},
        {"a grave pasted", "\u00e0", "", kNone, character(0x85)},
        {"no-break space pasted", "\u00a0", "", kNone, character(0xFF)},
        {"letter pasted", "a", "", kNone, character('a')},
        {"a C1 control pasted has no byte", "\u0085", "", kNone, unmapped},
    };
    for (const Case& c : cases) check(c);
}

// Controls reach the key table only as characters of a pasted text (the
// page hands line ends and Tab over as their keys): dropped, as a terminal's
// bracketed paste drops them.
TEST(BrowserKeys, PastedControlsAreDropped) {
    const Case cases[] = {
        {"Ctrl-C's control", "\x03", "", kNone, kNotTaken},
        {"escape", "\x1b", "", kNone, kNotTaken},
        {"backspace", "\b", "", kNone, kNotTaken},
        {"a bare carriage return", "\r", "", kNone, kNotTaken},
        {"DEL", "\x7f", "", kNone, kNotTaken},
        {"NUL, cut to an empty key", "", "", kNone, kNotTaken},
    };
    for (const Case& c : cases) check(c);
}

}  // namespace
