#include "terminal/locale_charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <optional>

#include "common/ascii_text.h"
#include "common/utf8.h"
#include "console/cp437.h"

namespace {

struct DecGlyph {
    char32_t character;
    std::uint8_t byte;
};

// The DEC special graphics set (VT100 line drawing, final byte '0'): the
// characters it shows in place of 0x60-0x7E.
constexpr DecGlyph kDecGraphics[] = {
    {U'\u25C6', 0x60}, {U'\u2592', 0x61}, {U'\u00B0', 0x66}, {U'\u00B1', 0x67}, {U'\u2518', 0x6A},
    {U'\u2510', 0x6B}, {U'\u250C', 0x6C}, {U'\u2514', 0x6D}, {U'\u253C', 0x6E}, {U'\u23BA', 0x6F},
    {U'\u23BB', 0x70}, {U'\u2500', 0x71}, {U'\u23BC', 0x72}, {U'\u23BD', 0x73}, {U'\u251C', 0x74},
    {U'\u2524', 0x75}, {U'\u2534', 0x76}, {U'\u252C', 0x77}, {U'\u2502', 0x78}, {U'\u2264', 0x79},
    {U'\u2265', 0x7A}, {U'\u03C0', 0x7B}, {U'\u2260', 0x7C}, {U'\u00A3', 0x7D}, {U'\u00B7', 0x7E},
};

// Code page 437 characters that the graphics set has only in another form:
// the double and mixed box lines as single ones, the blocks as the shade,
// the half blocks as the scan lines at their edge.
struct Likeness {
    char32_t character;
    char32_t like;
};

constexpr Likeness kLikenesses[] = {
    {U'\u2550', U'\u2500'}, {U'\u2551', U'\u2502'}, {U'\u2552', U'\u250C'}, {U'\u2553', U'\u250C'},
    {U'\u2554', U'\u250C'}, {U'\u2555', U'\u2510'}, {U'\u2556', U'\u2510'}, {U'\u2557', U'\u2510'},
    {U'\u2558', U'\u2514'}, {U'\u2559', U'\u2514'}, {U'\u255A', U'\u2514'}, {U'\u255B', U'\u2518'},
    {U'\u255C', U'\u2518'}, {U'\u255D', U'\u2518'}, {U'\u255E', U'\u251C'}, {U'\u255F', U'\u251C'},
    {U'\u2560', U'\u251C'}, {U'\u2561', U'\u2524'}, {U'\u2562', U'\u2524'}, {U'\u2563', U'\u2524'},
    {U'\u2564', U'\u252C'}, {U'\u2565', U'\u252C'}, {U'\u2566', U'\u252C'}, {U'\u2567', U'\u2534'},
    {U'\u2568', U'\u2534'}, {U'\u2569', U'\u2534'}, {U'\u256A', U'\u253C'}, {U'\u256B', U'\u253C'},
    {U'\u256C', U'\u253C'}, {U'\u2588', U'\u2592'}, {U'\u2591', U'\u2592'}, {U'\u2593', U'\u2592'},
    {U'\u258C', U'\u2592'}, {U'\u2590', U'\u2592'}, {U'\u2580', U'\u23BA'}, {U'\u2584', U'\u23BD'},
    {U'\u2666', U'\u25C6'}, {U'\u2219', U'\u00B7'}, {U'\u00A0', U' '},
};

bool isUtf8(std::string_view codeset) {
    std::string name;
    for (char c : codeset) {
        if (c != '-' && c != '_') name += asciiUpper(c);
    }
    return name == "UTF8";
}

// One conversion descriptor, closed on the way out.
class Converter {
public:
    Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The whole of `in` converted, or nothing.
    std::optional<std::string> convert(std::string in) {
        if (!ok()) return std::nullopt;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char out[16];
        char* inAt = in.data();
        std::size_t inLeft = in.size();
        char* outAt = out;
        std::size_t outLeft = sizeof out;
        if (iconv(cd_, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
            return std::nullopt;
        }
        if (iconv(cd_, nullptr, nullptr, &outAt, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
        return std::string(out, static_cast<std::size_t>(outAt - out));
    }

private:
    iconv_t cd_;
};

// The locale's own byte for a character: one byte that is no control.
std::optional<std::uint8_t> nativeByte(Converter& toLocale, char32_t character) {
    if (character >= 0x20 && character < 0x7F) return static_cast<std::uint8_t>(character);
    const std::optional<std::string> bytes = toLocale.convert(utf8(character));
    if (!bytes || bytes->size() != 1) return std::nullopt;
    const auto byte = static_cast<std::uint8_t>((*bytes)[0]);
    if (byte < 0x20 || byte == 0x7F) return std::nullopt;
    return byte;
}

std::optional<std::uint8_t> decByte(char32_t character) {
    for (const DecGlyph& g : kDecGraphics) {
        if (g.character == character) return g.byte;
    }
    return std::nullopt;
}

CharsetGlyph glyphFor(Converter& toLocale, char32_t character) {
    if (auto byte = nativeByte(toLocale, character)) return {character, *byte, false};
    if (auto byte = decByte(character)) return {character, *byte, true};
    for (const Likeness& l : kLikenesses) {
        if (l.character != character) continue;
        if (auto byte = nativeByte(toLocale, l.like)) return {l.like, *byte, false};
        if (auto byte = decByte(l.like)) return {l.like, *byte, true};
    }
    return {U'?', '?', false};
}

}  // namespace

std::string localeCodeset() {
    const char* current = setlocale(LC_CTYPE, nullptr);
    const std::string previous = current != nullptr ? current : "C";
    std::string codeset;
    if (setlocale(LC_CTYPE, "") != nullptr) codeset = nl_langinfo(CODESET);
    setlocale(LC_CTYPE, previous.c_str());
    return codeset;
}

LocaleCharset charsetForCodeset(std::string_view codeset) {
    LocaleCharset charset;
    if (isUtf8(codeset)) return charset;
    charset.utf8 = false;
    const std::string name(codeset.empty() ? std::string_view("ANSI_X3.4-1968") : codeset);
    Converter toLocale(name, "UTF-8");
    std::vector<char32_t> characters;
    for (int byte = 0; byte < 256; ++byte) characters.push_back(cp437ToUnicode(static_cast<std::uint8_t>(byte)));
    for (const DecGlyph& g : kDecGraphics) characters.push_back(g.character);
    characters.push_back(U'?');
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
    for (char32_t c : characters) charset.glyphs.emplace_back(c, glyphFor(toLocale, c));

    Converter fromLocale("UTF-8", name);
    for (int byte = 0x80; byte < 0x100; ++byte) {
        if (auto text = fromLocale.convert(std::string(1, static_cast<char>(byte)))) {
            charset.typed[static_cast<std::size_t>(byte - 0x80)] = *text;
        }
    }
    return charset;
}

CharsetGlyph glyphOf(const LocaleCharset& charset, char32_t character) {
    const auto at = std::lower_bound(charset.glyphs.begin(), charset.glyphs.end(), character,
                                     [](const auto& entry, char32_t c) { return entry.first < c; });
    if (at == charset.glyphs.end() || at->first != character) return {U'?', '?', false};
    return at->second;
}

void appendGlyph(const LocaleCharset& charset, char32_t shown, bool& inGraphics, std::string& out) {
    const CharsetGlyph glyph = glyphOf(charset, shown);
    const bool differs = glyph.byte >= 0x5F && glyph.byte <= 0x7E;
    if (glyph.graphics && !inGraphics) {
        out += "\x1b(0";
        inGraphics = true;
    } else if (!glyph.graphics && inGraphics && differs) {
        out += kAsciiCharset;
        inGraphics = false;
    }
    out += static_cast<char>(glyph.byte);
}

std::string typedAsUtf8(const LocaleCharset& charset, std::string_view bytes) {
    if (charset.utf8) return std::string(bytes);
    std::string out;
    for (char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += charset.typed[static_cast<std::size_t>(byte - 0x80)];
        }
    }
    return out;
}
