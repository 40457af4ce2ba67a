#include "console/cp437.h"

#include <array>
#include <cassert>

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

const std::array<char32_t, 256>& table() {
    static const std::array<char32_t, 256> glyphs = [] {
        std::array<char32_t, 256> out{};
        std::string_view rest = kGlyphs;
        for (char32_t& g : out) {
            const Utf8Decoded decoded = decodeUtf8(rest);
            assert(decoded.status == Utf8Status::Character);
            g = decoded.character;
            rest.remove_prefix(decoded.length);
        }
        assert(rest.empty());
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

std::string cp437ToUtf8(std::string_view bytes) {
    std::string out;
    for (char b : bytes) out += utf8(cp437ToUnicode(static_cast<std::uint8_t>(b)));
    return out;
}
