#include "commands/shell_quote.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>

#include "common/utf8.h"

namespace {

// Characters no shell gives a meaning to, anywhere in a word.
bool isPlainAscii(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("%+,-./:=@_^").find(c) != std::string_view::npos;
}

struct CharacterRange {
    char32_t first;
    char32_t last;
};

// The characters beyond ASCII that a terminal shows as nothing, as a blank
// or as a change of the text around them, from the Unicode Character
// Database (15.1): the C1 controls (Cc), the format characters (Cf: zero
// widths, joiners, the bidirectional embeddings, overrides and isolates, the
// byte order mark, the tags), the spaces (Zs) and the line and paragraph
// separators (Zl, Zp), what DerivedCoreProperties.txt calls
// Default_Ignorable_Code_Point (fillers, variation selectors, the unassigned
// code points kept for such uses) and the noncharacters U+FDD0-U+FDEF. Sorted
// and apart, for a binary search.
constexpr std::array<CharacterRange, 26> kNotPlainlyVisible = {{
    {0x0080, 0x00A0},    // C1 controls, NO-BREAK SPACE
    {0x00AD, 0x00AD},    // SOFT HYPHEN
    {0x034F, 0x034F},    // COMBINING GRAPHEME JOINER
    {0x0600, 0x0605},    // Arabic number signs
    {0x061C, 0x061C},    // ARABIC LETTER MARK
    {0x06DD, 0x06DD},    // ARABIC END OF AYAH
    {0x070F, 0x070F},    // SYRIAC ABBREVIATION MARK
    {0x0890, 0x0891},    // Arabic pound and piastre marks above
    {0x08E2, 0x08E2},    // ARABIC DISPUTED END OF AYAH
    {0x115F, 0x1160},    // Hangul choseong and jungseong fillers
    {0x1680, 0x1680},    // OGHAM SPACE MARK
    {0x17B4, 0x17B5},    // Khmer inherent vowels
    {0x180B, 0x180F},    // Mongolian variation selectors and vowel separator
    {0x2000, 0x200F},    // the spaces EN QUAD to HAIR SPACE, ZERO WIDTH SPACE to RIGHT-TO-LEFT MARK
    {0x2028, 0x202F},    // LINE and PARAGRAPH SEPARATOR, the embeddings and overrides, NARROW NO-BREAK SPACE
    {0x205F, 0x206F},    // MEDIUM MATHEMATICAL SPACE, WORD JOINER to the isolates and deprecated format characters
    {0x3000, 0x3000},    // IDEOGRAPHIC SPACE
    {0x3164, 0x3164},    // HANGUL FILLER
    {0xFDD0, 0xFDEF},    // noncharacters
    {0xFE00, 0xFE0F},    // variation selectors
    {0xFEFF, 0xFEFF},    // ZERO WIDTH NO-BREAK SPACE, the byte order mark
    {0xFFA0, 0xFFA0},    // HALFWIDTH HANGUL FILLER
    {0xFFF0, 0xFFFB},    // unassigned ignorables, the interlinear annotation characters
    {0x110BD, 0x110BD},  // KAITHI NUMBER SIGN
    {0x110CD, 0x110CD},  // KAITHI NUMBER SIGN ABOVE
    {0x13430, 0x1343F},  // Egyptian hieroglyph format controls
}};

// The format characters and ignorables of the supplementary planes beyond
// the table: shorthand format controls, musical symbol format controls and
// the tags and variation selectors supplement.
constexpr std::array<CharacterRange, 3> kNotPlainlyVisibleAbove = {{
    {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
}};

constexpr bool sortedApart(std::span<const CharacterRange> ranges) {
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i].first > ranges[i].last || (i > 0 && ranges[i - 1].last >= ranges[i].first)) return false;
    }
    return true;
}
static_assert(sortedApart(kNotPlainlyVisible) && sortedApart(kNotPlainlyVisibleAbove) &&
                  kNotPlainlyVisible.back().last < kNotPlainlyVisibleAbove.front().first,
              "the binary search needs the ranges sorted and apart");

bool inRanges(std::span<const CharacterRange> ranges, char32_t character) {
    const auto after = std::ranges::upper_bound(ranges, character, {}, &CharacterRange::first);
    return after != ranges.begin() && character <= std::prev(after)->last;
}


// What to do with the character at the start of `text`, and how many bytes it takes.
struct Piece {
    enum Kind { Plain, Special, Escaped, EscapedCharacter } kind;
    std::size_t length;
};

Piece pieceAt(std::string_view text) {
    const unsigned char byte = static_cast<unsigned char>(text[0]);
    if (byte < 0x20 || byte == 0x7F) return {Piece::Escaped, 1};
    if (byte < 0x80) return {isPlainAscii(text[0]) ? Piece::Plain : Piece::Special, 1};
    const Utf8Decoded decoded = decodeUtf8(text);
    if (decoded.status != Utf8Status::Character) return {Piece::Escaped, 1};
    // A character that cannot be seen is shown by its code point: a C1
    // control (some terminals act on U+009B as on ESC [), a zero width
    // space that would hide in a value, an override that would turn the
    // rest of the line around.
    if (!isPlainlyVisible(decoded.character)) return {Piece::EscapedCharacter, decoded.length};
    return {Piece::Plain, decoded.length};
}

std::string hexDigits(char32_t value, int count) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string digits(static_cast<std::size_t>(count), '0');
    for (int i = count - 1; i >= 0; --i, value >>= 4) digits[static_cast<std::size_t>(i)] = kHex[value & 0xF];
    return digits;
}

// The escape of one byte inside $'...'.
std::string escaped(unsigned char byte) {
    switch (byte) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    case 0x1B: return "\\e";
    default: break;
    }
    return "\\x" + hexDigits(byte, 2);
}

// The escape of one character inside $'...', by its code point: \u200b, \U000e0001.
std::string escapedCharacter(char32_t character) {
    return character <= 0xFFFF ? "\\u" + hexDigits(character, 4) : "\\U" + hexDigits(character, 8);
}

}  // namespace

bool isPlainlyVisible(char32_t character) {
    // U+xFFFE and U+xFFFF of every plane are noncharacters.
    if ((character & 0xFFFE) == 0xFFFE) return false;
    return !inRanges(kNotPlainlyVisible, character) && !inRanges(kNotPlainlyVisibleAbove, character);
}

std::string shellQuoted(std::string_view text) {
    bool plain = !text.empty();
    bool escapes = false;
    for (std::size_t at = 0; at < text.size();) {
        const Piece piece = pieceAt(text.substr(at));
        plain = plain && piece.kind == Piece::Plain;
        escapes = escapes || piece.kind == Piece::Escaped || piece.kind == Piece::EscapedCharacter;
        at += piece.length;
    }
    if (plain) return std::string(text);

    if (!escapes) {
        std::string quoted = "'";
        for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }
    std::string quoted = "$'";
    for (std::size_t at = 0; at < text.size();) {
        const Piece piece = pieceAt(text.substr(at));
        if (piece.kind == Piece::Escaped) {
            quoted += escaped(static_cast<unsigned char>(text[at]));
        } else if (piece.kind == Piece::EscapedCharacter) {
            quoted += escapedCharacter(decodeUtf8(text.substr(at)).character);
        } else if (text[at] == '\'' || text[at] == '\\') {
            quoted += {'\\', text[at]};
        } else {
            quoted.append(text.substr(at, piece.length));
        }
        at += piece.length;
    }
    return quoted + "'";
}
