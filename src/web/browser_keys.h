#pragma once
// The browser's key events as PC keys: one table from a KeyboardEvent's key
// (and code, for the keys whose character depends on the layout) with its
// modifiers to the character code or scan code the PC keyboard gives.

#include <optional>
#include <string_view>

#include "console/keys.h"

struct BrowserKeyEvent {
    std::string_view key;   // KeyboardEvent.key: "a", "à", "Enter", "F1", "ArrowLeft"
    std::string_view code;  // KeyboardEvent.code: the physical key, "KeyA", "Digit1", "Pause"
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
};

// The PC key of the event, or nothing when the program takes no key from it
// (a modifier alone, a dead key, Meta combinations, Ctrl with keys the PC has
// no code for, and the browser's own keys: reload, history, address bar,
// find, print, developer tools, full screen, tabs and windows): those stay
// the browser's. A character without a code page
// 437 byte is a key (ScanCode::Unmapped), refused by the screens with the
// beep, and so is a glyph of codes 1-31 (♥ is never Ctrl-C).
std::optional<Key> pcKeyOf(const BrowserKeyEvent& event);
