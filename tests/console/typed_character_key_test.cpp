#include <gtest/gtest.h>

#include "console/cp437.h"
#include "console/keys.h"

namespace {

constexpr Key kUnmapped = extendedKey(ScanCode::Unmapped);

void expectKey(Key key, Key expected) {
    EXPECT_EQ(static_cast<int>(key.code), static_cast<int>(expected.code));
    EXPECT_EQ(static_cast<int>(key.scan), static_cast<int>(expected.scan));
}

TEST(TypedCharacterKey, CharactersTypeTheirCodePage437Bytes) {
    struct Case {
        const char* name;
        char32_t character;
        Key expected;
    };
    const Case cases[] = {
        {"blank", U' ', characterKey(0x20)},
        {"letter", U'a', characterKey('a')},
        {"digit", U'7', characterKey('7')},
        {"tilde, the last printable ASCII", U'~', characterKey('~')},
        {"house, byte 0x7F", U'\u2302', characterKey(0x7F)},
        {"C cedilla, byte 0x80", U'\u00c7', characterKey(0x80)},
        {"e acute", U'\u00e9', characterKey(0x82)},
        {"a grave", U'\u00e0', characterKey(0x85)},
        {"u grave", U'\u00f9', characterKey(0x97)},
        {"degree sign", U'\u00b0', characterKey(0xF8)},
        {"superscript two", U'\u00b2', characterKey(0xFD)},
        {"box drawing", U'\u2500', characterKey(0xC4)},
        {"black square, byte 0xFE", U'\u25a0', characterKey(0xFE)},
        {"no-break space, byte 0xFF", U'\u00a0', characterKey(0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectKey(typedCharacterKey(c.character), c.expected);
    }
}

TEST(TypedCharacterKey, CharactersWithoutAByteAreTheUnmappedKey) {
    struct Case {
        const char* name;
        char32_t character;
    };
    const Case cases[] = {
        {"euro sign", U'\u20ac'},
        {"o slash", U'\u00f8'},
        {"emoji", U'\U0001F600'},
        {"NUL", U'\0'},
        {"the control Ctrl-C types", U'\x03'},
        {"carriage return", U'\r'},
        {"escape", U'\x1b'},
        {"DEL, whose byte shows the house", U'\x7f'},
        {"a C1 control", U'\u0085'},
        {"a lone high surrogate", static_cast<char32_t>(0xD800)},
        {"a lone low surrogate", static_cast<char32_t>(0xDFFF)},
        {"past the last code point", static_cast<char32_t>(0x110000)},
        {"far past it", static_cast<char32_t>(0xFFFFFFFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectKey(typedCharacterKey(c.character), kUnmapped);
    }
}

// The glyphs of bytes 1-31 are characters typed, never the control keys of
// their bytes: ♥ is not Ctrl-C, ♪ not Enter, ← not Esc, ◘ not Backspace.
TEST(TypedCharacterKey, TheGlyphsOfTheControlBytesAreNoControlKeys) {
    struct Case {
        const char* name;
        char32_t glyph;
    };
    const Case named[] = {
        {"smiley, byte 1 (Ctrl-A)", U'\u263a'},       {"heart, byte 3 (Ctrl-C)", U'\u2665'},
        {"inverse bullet, byte 8 (Backspace)", U'\u25d8'}, {"circle, byte 9 (Tab)", U'\u25cb'},
        {"inverse circle, byte 10 (Ctrl-J)", U'\u25d9'}, {"note, byte 13 (Enter)", U'\u266a'},
        {"left arrow, byte 27 (Esc)", U'\u2190'},     {"down triangle, byte 31", U'\u25bc'},
    };
    for (const Case& c : named) {
        SCOPED_TRACE(c.name);
        expectKey(typedCharacterKey(c.glyph), kUnmapped);
    }
    for (int byte = 1; byte < 0x20; ++byte) {
        SCOPED_TRACE(byte);
        expectKey(typedCharacterKey(cp437ToUnicode(static_cast<std::uint8_t>(byte))), kUnmapped);
    }
}

// Every other byte's glyph, typed, is the character key of that byte.
TEST(TypedCharacterKey, EveryOtherGlyphTypesItsOwnByte) {
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        SCOPED_TRACE(byte);
        expectKey(typedCharacterKey(cp437ToUnicode(static_cast<std::uint8_t>(byte))),
                  characterKey(static_cast<std::uint8_t>(byte)));
    }
}

}  // namespace
