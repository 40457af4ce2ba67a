/*
 * Checks UTF-8 decoding against a table of byte strings, encoding by round trip, and the code page
 * 437 table in both directions. A decode result carries a status, a character and a length: the
 * length is the size of a whole character, 1 for invalid bytes and 0 when more bytes are needed.
 * The tests share no state, so they can run in any order.
 */
#include "common/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "console/cp437.h"

namespace {

// Incomplete is for input that more bytes could still turn into a character, such as C3 alone. ED
// A0 can lead only to a surrogate, so it is Invalid before a third byte arrives. Byte 0 is given
// with an explicit length, since a plain literal would end at the NUL and become an empty view.
TEST(Utf8, DecodesTheFirstCharacterOfTheBytes) {
    const struct {
        const char* name;
        std::string_view bytes;
        Utf8Status status;
        char32_t character;
        std::size_t length;
    } cases[] = {
        {"ASCII, the rest left", "A\xc3\xa9", Utf8Status::Character, U'A', 1},
        {"byte 0", std::string_view("\0", 1), Utf8Status::Character, 0, 1},
        {"lowest two-byte", "\xc2\x80", Utf8Status::Character, 0x80, 2},
        {"e acute", "\xc3\xa9", Utf8Status::Character, 0xE9, 2},
        {"highest two-byte", "\xdf\xbf", Utf8Status::Character, 0x7FF, 2},
        {"lowest three-byte", "\xe0\xa0\x80", Utf8Status::Character, 0x800, 3},
        {"box drawing, the rest left", "\xe2\x94\x80x", Utf8Status::Character, 0x2500, 3},
        {"last before the surrogates", "\xed\x9f\xbf", Utf8Status::Character, 0xD7FF, 3},
        {"highest three-byte", "\xef\xbf\xbf", Utf8Status::Character, 0xFFFF, 3},
        {"lowest four-byte", "\xf0\x90\x80\x80", Utf8Status::Character, 0x10000, 4},
        {"highest character", "\xf4\x8f\xbf\xbf", Utf8Status::Character, 0x10FFFF, 4},
        {"no bytes", "", Utf8Status::Incomplete, 0, 0},
        {"two-byte lead alone", "\xc3", Utf8Status::Incomplete, 0, 0},
        {"three-byte cut after two", "\xe2\x94", Utf8Status::Incomplete, 0, 0},
        {"four-byte cut after three", "\xf0\x9f\x98", Utf8Status::Incomplete, 0, 0},
        {"stray continuation byte", "\x80", Utf8Status::Invalid, 0, 1},
        {"overlong two-byte lead C0", "\xc0\x80", Utf8Status::Invalid, 0, 1},
        {"overlong two-byte lead C1", "\xc1\xbf", Utf8Status::Invalid, 0, 1},
        {"overlong three-byte", "\xe0\x9f\xbf", Utf8Status::Invalid, 0, 1},
        {"overlong four-byte", "\xf0\x8f\xbf\xbf", Utf8Status::Invalid, 0, 1},
        {"surrogate", "\xed\xa0\x80", Utf8Status::Invalid, 0, 1},
        {"past U+10FFFF", "\xf4\x90\x80\x80", Utf8Status::Invalid, 0, 1},
        {"lead F5", "\xf5\x80\x80\x80", Utf8Status::Invalid, 0, 1},
        {"lead FF", "\xff", Utf8Status::Invalid, 0, 1},
        {"ASCII where a continuation belongs", "\xe2\x41\x80", Utf8Status::Invalid, 0, 1},
        {"surrogate refused before it is complete", "\xed\xa0", Utf8Status::Invalid, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Utf8Decoded decoded = decodeUtf8(c.bytes);
        EXPECT_EQ(decoded.status, c.status);
        EXPECT_EQ(decoded.length, c.length);
        EXPECT_EQ(decoded.character, c.character);
    }
}

TEST(Utf8, EncodesWhatItDecodesAtEachLengthBoundary) {
    // Pairs on either side of a length change: 7F takes one byte and 80 two, 7FF two and 800
    // three, FFFF three and 10000 four.
    for (char32_t c : {U'\0', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xFFFF', U'\x10000', U'\x10FFFF'}) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c));
        // U+0000 must encode to one real NUL byte; an empty string would decode as Incomplete.
        const std::string bytes = utf8(c);
        EXPECT_EQ(bytes.size(), utf8Length(c));
        const Utf8Decoded decoded = decodeUtf8(bytes);
        EXPECT_EQ(decoded.status, Utf8Status::Character);
        EXPECT_EQ(decoded.character, c);
        EXPECT_EQ(decoded.length, bytes.size());
    }
}

// The code page's glyph table is UTF-8 text decoded at start-up: a slip in
// the decoder would shift every glyph after it.
TEST(Utf8, CodePage437GlyphsDecodeToDistinctCharactersThatMapBack) {
    EXPECT_EQ(cp437ToUnicode(0x01), U'\u263A');
    EXPECT_EQ(cp437ToUnicode(0x7F), U'\u2302');
    EXPECT_EQ(cp437ToUnicode(0xC4), U'\u2500');
    EXPECT_EQ(cp437ToUnicode(0xFE), U'\u25A0');
    EXPECT_EQ(cp437ToUnicode(0xFF), U'\u00A0');
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the
    // loop.
    for (int byte = 1; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        // Mapping back proves distinctness: if two bytes gave the same character, the reverse
        // lookup could return just one of them and the other would fail.
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(byte))), static_cast<std::uint8_t>(byte));
    }
}

}  // namespace
