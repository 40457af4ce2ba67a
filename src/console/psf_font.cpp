#include "console/psf_font.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "common/utf8.h"
#include "console/cp437.h"

namespace {

constexpr char32_t blankCode = U'\u0020';
constexpr char32_t noBreakSpace = U'\u00A0';

// Many console fonts draw the PC's pointers 0x10 and 0x11 only under the
// triangles' code points; the shapes are the same.
char32_t sameShape(char32_t code) {
    if (code == U'\u25BA') return U'\u25B6';
    if (code == U'\u25C4') return U'\u25C0';
    return code;
}

using Bytes = std::span<const std::uint8_t>;

// A parsed font: glyph bitmaps of `glyphRows` bytes each, and for every code
// point the first glyph whose Unicode entry lists it.
struct PsfFont {
    std::uint32_t glyphRows = 0;
    const std::uint8_t* bitmaps = nullptr;
    std::uint32_t glyphCount = 0;
    std::unordered_map<char32_t, std::uint32_t> glyphOf;
};

std::uint32_t le32(Bytes data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
           static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

// PSF1: 4-byte header, 256 or 512 glyphs of `charsize` rows, then per glyph
// 16-bit little-endian code points up to 0xFFFF; 0xFFFE opens the glyph's
// combining sequences, which are skipped.
std::optional<PsfFont> parsePsf1(Bytes data, std::uint32_t glyphRows) {
    constexpr std::uint8_t mode512 = 0x01;
    constexpr std::uint8_t modeHasTable = 0x02;
    constexpr std::uint8_t modeHasSequences = 0x04;
    if (data.size() < 4) {
        return std::nullopt;
    }
    const std::uint8_t mode = data[2];
    const std::uint8_t charsize = data[3];
    if ((mode & ~(mode512 | modeHasTable | modeHasSequences)) != 0 || (mode & (modeHasTable | modeHasSequences)) == 0 ||
        charsize != glyphRows) {
        return std::nullopt;
    }
    PsfFont font;
    font.glyphRows = glyphRows;
    font.glyphCount = (mode & mode512) != 0 ? 512 : 256;
    const std::size_t glyphBytes = std::size_t{font.glyphCount} * glyphRows;
    if (data.size() - 4 < glyphBytes) {
        return std::nullopt;
    }
    font.bitmaps = data.data() + 4;
    std::size_t at = 4 + glyphBytes;
    for (std::uint32_t glyph = 0; glyph < font.glyphCount; ++glyph) {
        bool inSequences = false;
        for (;;) {
            if (data.size() - at < 2) {
                return std::nullopt;
            }
            const auto code = static_cast<char32_t>(data[at] | data[at + 1] << 8);
            at += 2;
            if (code == 0xFFFF) {
                break;
            }
            if (code == 0xFFFE) {
                inSequences = true;
            } else if (!inSequences) {
                font.glyphOf.emplace(code, glyph);
            }
        }
    }
    return font;
}

// PSF2: 32-byte little-endian header, `length` glyphs, then per glyph UTF-8
// characters up to 0xFF; 0xFE opens the glyph's sequences, which are skipped.
std::optional<PsfFont> parsePsf2(Bytes data, std::uint32_t glyphRows) {
    constexpr std::size_t minHeader = 32;
    constexpr std::uint32_t flagHasTable = 0x01;
    if (data.size() < minHeader) {
        return std::nullopt;
    }
    const std::uint32_t version = le32(data, 4);
    const std::uint32_t headerSize = le32(data, 8);
    const std::uint32_t flags = le32(data, 12);
    const std::uint32_t length = le32(data, 16);
    const std::uint32_t charsize = le32(data, 20);
    const std::uint32_t height = le32(data, 24);
    const std::uint32_t width = le32(data, 28);
    if (version != 0 || (flags & flagHasTable) == 0 || width != 8 || height != glyphRows || charsize != glyphRows ||
        length == 0 || headerSize < minHeader || headerSize > data.size()) {
        return std::nullopt;
    }
    // 64-bit products: a hostile length cannot wrap around.
    const std::uint64_t glyphBytes = std::uint64_t{length} * charsize;
    if (glyphBytes > data.size() - headerSize) {
        return std::nullopt;
    }
    PsfFont font;
    font.glyphRows = glyphRows;
    font.glyphCount = length;
    font.bitmaps = data.data() + headerSize;
    std::size_t at = headerSize + static_cast<std::size_t>(glyphBytes);
    const std::size_t end = data.size();
    for (std::uint32_t glyph = 0; glyph < length; ++glyph) {
        bool inSequences = false;
        for (;;) {
            if (at >= end) {
                return std::nullopt;
            }
            const std::uint8_t byte = data[at];
            if (byte == 0xFF) {
                ++at;
                break;
            }
            if (byte == 0xFE) {
                inSequences = true;
                ++at;
                continue;
            }
            const Utf8Decoded code =
                decodeUtf8(std::string_view(reinterpret_cast<const char*>(data.data()) + at, end - at));
            if (code.status != Utf8Status::Character) {
                return std::nullopt;
            }
            at += code.length;
            if (!inSequences) {
                font.glyphOf.emplace(code.character, glyph);
            }
        }
    }
    return font;
}

// A font of 8-pixel-wide glyphs of glyphRows rows, or nothing.
std::optional<PsfFont> parsePsf(Bytes data, std::uint32_t glyphRows) {
    if (data.size() >= 2 && data[0] == 0x36 && data[1] == 0x04) {
        return parsePsf1(data, glyphRows);
    }
    if (data.size() >= 4 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A && data[3] == 0x86) {
        return parsePsf2(data, glyphRows);
    }
    return std::nullopt;
}

// The glyph of a code point: the first whose Unicode entry lists it.
std::optional<PsfGlyph> glyphFor(const PsfFont& font, char32_t code) {
    const auto found = font.glyphOf.find(code);
    if (found == font.glyphOf.end()) {
        return std::nullopt;
    }
    return PsfGlyph{font.bitmaps + std::size_t{found->second} * font.glyphRows, true};
}

CodePage437Glyphs mapCodePage437(const PsfFont& font) {
    CodePage437Glyphs result;
    // Byte 0 and the blank show the font's space, or nothing when it has none.
    const PsfGlyph blank = glyphFor(font, blankCode).value_or(PsfGlyph{nullptr, true});
    for (unsigned byte = 0; byte < 256; ++byte) {
        const auto index = static_cast<std::uint8_t>(byte);
        if (byte == 0x00 || byte == 0x20) {
            result[index] = blank;
            continue;
        }
        const char32_t code = cp437ToUnicode(index);
        std::optional<PsfGlyph> glyph = glyphFor(font, code);
        if (!glyph && sameShape(code) != code) {
            glyph = glyphFor(font, sameShape(code));
        }
        if (!glyph && code == noBreakSpace) {
            glyph = blank;
        }
        if (glyph) {
            result[index] = *glyph;
        }
    }
    return result;
}

}  // namespace

std::optional<CodePage437Glyphs> codePage437Glyphs(std::span<const std::uint8_t> psf, std::uint32_t glyphRows) {
    const std::optional<PsfFont> font = parsePsf(psf, glyphRows);
    if (!font) {
        return std::nullopt;
    }
    return mapCodePage437(*font);
}
