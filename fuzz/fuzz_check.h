#pragma once
// What the fuzz targets share: a failed invariant stops the run with a
// message, so libFuzzer keeps the input that broke it; fuzz bytes read as
// PC keys; and the scan codes a PC keyboard gives.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/keys.h"

inline void fuzzCheck(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// The scan codes the enhanced PC keyboard reports with character code 0:
// Ctrl-Break, Alt keys, Shift-Tab, the function keys with their Shift, Ctrl
// and Alt forms, the cursor block with Ctrl and Alt, Ctrl-Space; and the
// program's own Unmapped key.
constexpr std::array<bool, 256> pcScanCodes() {
    std::array<bool, 256> valid{};
    auto range = [&valid](int first, int last) {
        for (int s = first; s <= last; ++s) valid[static_cast<std::size_t>(s)] = true;
    };
    range(ScanCode::Break, ScanCode::Break);          // Ctrl-Break, code 0 and scan 0
    range(0x01, 0x01);                                // Alt-Esc
    range(ScanCode::CtrlSpace, ScanCode::CtrlSpace);  // Ctrl-Space, the terminal's byte 0
    range(0x0E, 0x1C);                                // Alt-Backspace, Shift-Tab, Alt Q-P, Alt-[ ], Alt-Enter
    range(0x1E, 0x29);                                // Alt A-L ; ' `
    range(0x2B, 0x35);                                // Alt \ Z-M , . /
    range(0x37, 0x37);                                // Alt keypad *
    range(0x3B, 0x44);                                // F1-F10
    range(0x47, 0x53);                                // cursor block, keypad
    range(0x54, 0x99);  // Shift/Ctrl/Alt F1-F10, Ctrl cursor keys, Alt 1-=, F11, F12, Ctrl keypad
    range(0x9B, 0x9B);  // Alt-Left
    range(0x9D, 0x9D);  // Alt-Right
    range(0x9F, 0xA6);  // Alt End, Down, PgDn, Ins, Del, keypad /, Tab, keypad Enter
    range(ScanCode::Unmapped, ScanCode::Unmapped);  // a character without a code page 437 byte
    return valid;
}

inline bool isPcScanCode(std::uint8_t scan) {
    static constexpr std::array<bool, 256> kValid = pcScanCodes();
    return kValid[scan];
}

// Every byte 1-255 is the character key of that code; a 0 byte and the byte
// after it are the key without a character of that scan code (0 0 is
// Ctrl-Break), as the PC keyboard reports them.
inline std::vector<Key> keysFromBytes(const std::uint8_t* data, std::size_t size) {
    std::vector<Key> keys;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != 0) {
            keys.push_back(characterKey(data[i]));
        } else if (i + 1 < size) {
            keys.push_back(extendedKey(data[++i]));
        }
    }
    return keys;
}

// One key per batch after an empty first one: the program waits before
// every key, so each of its stops can be looked at.
inline std::vector<std::vector<Key>> oneKeyPerWait(const std::vector<Key>& keys) {
    std::vector<std::vector<Key>> batches(1);
    for (const Key& key : keys) batches.push_back({key});
    return batches;
}
