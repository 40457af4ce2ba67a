/*
 * Converts between UTF-8 bytes and code points. decodeUtf8 looks only at the front of its input:
 * the caller moves on by the returned length, or keeps the bytes and adds more when the result is
 * Incomplete. utf8 writes the opposite direction, with the same length bounds as utf8Length, so
 * the two must change together.
 */
#include "common/utf8.h"

#include <cstdint>

Utf8Decoded decodeUtf8(std::string_view bytes) {
    constexpr Utf8Decoded incomplete{Utf8Status::Incomplete, 0, 0};
    constexpr Utf8Decoded invalid{Utf8Status::Invalid, 0, 1};
    if (bytes.empty()) return incomplete;
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    if (lead < 0x80) return Utf8Decoded{Utf8Status::Character, lead, 1};
    // The lead byte gives the length; the range allowed for the second byte
    // shuts out overlong forms (E0, F0), surrogates (ED) and values past
    // U+10FFFF (F4). C0, C1 and F5-FF never start a character.
    std::size_t length = 0;
    char32_t value = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return invalid;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // Tested byte by byte, not up front: a lone E0 is Incomplete, but E0 80 is already
        // Invalid.
        if (i >= bytes.size()) return incomplete;
        const auto next = static_cast<std::uint8_t>(bytes[i]);
        // Only the lead byte is given up, so in C3 41 the 41 is decoded next as "A".
        if (next < low || next > high) return invalid;
        // The narrowed range holds for the second byte alone; later ones may be anything from 80
        // to BF.
        low = 0x80;
        high = 0xBF;
        // Six bits join per byte: E2 82 AC goes 2, 0x82, 0x20AC.
        value = (value << 6) | (next & 0x3Fu);
    }
    return Utf8Decoded{Utf8Status::Character, value, length};
}

std::size_t utf8Length(char32_t c) {
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return 4;
}

std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}
