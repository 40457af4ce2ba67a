#include "console/cp437.h"

#include <array>

namespace {

// The 256 glyphs of code page 437 in order, as UTF-8. Byte 0 shows as a blank
// and 0xFF as a no-break space.
constexpr std::string_view kGlyphs =
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~⌂"
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

// Decodes one UTF-8 character at text[i], advancing i; a cut sequence gives U+FFFD.
char32_t decodeAt(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
        i = text.size();
        return 0xFFFD;
    }
    char32_t value = lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) value = (value << 6) | (byte(i + static_cast<std::size_t>(k)) & 0x3F);
    i += static_cast<std::size_t>(extra) + 1;
    return value;
}

const std::array<char32_t, 256>& table() {
    static const std::array<char32_t, 256> glyphs = [] {
        std::array<char32_t, 256> out{};
        std::size_t i = 0;
        for (char32_t& g : out) g = decodeAt(kGlyphs, i);
        return out;
    }();
    return glyphs;
}

}  // namespace

char32_t cp437ToUnicode(std::uint8_t byte) { return table()[byte]; }

std::optional<std::uint8_t> unicodeToCp437(char32_t character) {
    if (character == U' ') return std::uint8_t{0x20};
    const auto& glyphs = table();
    for (int b = 1; b < 256; ++b) {
        if (glyphs[static_cast<std::size_t>(b)] == character) return static_cast<std::uint8_t>(b);
    }
    return std::nullopt;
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

std::string cp437ToUtf8(std::string_view bytes) {
    std::string out;
    for (char b : bytes) out += utf8(cp437ToUnicode(static_cast<std::uint8_t>(b)));
    return out;
}

std::string utf8ToCp437(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = decodeAt(text, i);
        auto b = unicodeToCp437(c);
        out += static_cast<char>(b ? *b : '?');
    }
    return out;
}
