#pragma once
// What the fuzz targets share: a failed invariant stops the run with a
// message, so libFuzzer keeps the input that broke it; and fuzz bytes read as
// PC keys.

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
