#include "support/psf_fonts.h"

#include <string>

#include "common/utf8.h"

namespace {

void put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

void put32(Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void putUtf8(Bytes& out, char32_t code) {
    for (char byte : utf8(code)) out.push_back(static_cast<std::uint8_t>(byte));
}

void putBitmaps(Bytes& out, const TestFont& font) {
    const std::size_t start = out.size();
    out.resize(start + std::size_t{font.count} * 8, 0);
    for (const TestGlyph& glyph : font.glyphs) {
        for (std::size_t row = 0; row < 8; ++row) {
            out[start + glyph.index * 8 + row] = glyph.rows[row];
        }
    }
}

const TestGlyph* glyphAt(const TestFont& font, std::uint32_t index) {
    for (const TestGlyph& glyph : font.glyphs) {
        if (glyph.index == index) {
            return &glyph;
        }
    }
    return nullptr;
}

}  // namespace

TestFont sampleFont(std::uint32_t count) {
    const std::uint32_t eIndex = count > 300 ? 300 : 200;
    return {count,
            {{0, Rows{}, {U' '}, {}},
             {1, boxHorizontal, {U'\u2500'}, {}},
             {2, letterA, {U'A', U'\u0391'}, {}},
             {3, boxVertical, {}, {{U'\u2502', U'\u0301'}}},
             {eIndex, eAcute, {U'\u00E9'}, {{U'e', U'\u0301'}}}}};
}

Bytes psf1(const TestFont& font, std::uint8_t mode) {
    Bytes out{0x36, 0x04, mode, 8};
    putBitmaps(out, font);
    for (std::uint32_t index = 0; index < font.count; ++index) {
        if (const TestGlyph* glyph = glyphAt(font, index)) {
            for (char32_t code : glyph->codes) {
                put16(out, static_cast<std::uint32_t>(code));
            }
            for (const auto& sequence : glyph->sequences) {
                put16(out, 0xFFFE);
                for (char32_t code : sequence) {
                    put16(out, static_cast<std::uint32_t>(code));
                }
            }
        }
        put16(out, 0xFFFF);
    }
    return out;
}

Bytes psf1(const TestFont& font) { return psf1(font, static_cast<std::uint8_t>(font.count == 512 ? 0x03 : 0x02)); }

Bytes psf2(const TestFont& font, Psf2Header header) {
    Bytes out{0x72, 0xB5, 0x4A, 0x86};
    put32(out, header.version);
    put32(out, header.headerSize);
    put32(out, header.flags);
    put32(out, header.length != 0 ? header.length : font.count);
    put32(out, header.charsize);
    put32(out, header.height);
    put32(out, header.width);
    if (header.headerSize > 32) {
        out.resize(header.headerSize, 0xAA);
    }
    putBitmaps(out, font);
    for (std::uint32_t index = 0; index < font.count; ++index) {
        if (const TestGlyph* glyph = glyphAt(font, index)) {
            for (char32_t code : glyph->codes) {
                putUtf8(out, code);
            }
            for (const auto& sequence : glyph->sequences) {
                out.push_back(0xFE);
                for (char32_t code : sequence) {
                    putUtf8(out, code);
                }
            }
        }
        out.push_back(0xFF);
    }
    return out;
}

Bytes cut(Bytes data, std::size_t drop) {
    data.resize(data.size() - drop);
    return data;
}

Bytes withByte(Bytes data, std::size_t at, std::uint8_t value) {
    data[at] = value;
    return data;
}

Bytes withWord(Bytes data, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        data[at + i] = static_cast<std::uint8_t>(value >> (8 * i) & 0xFF);
    }
    return data;
}

Bytes concat(Bytes data, const Bytes& tail) {
    data.insert(data.end(), tail.begin(), tail.end());
    return data;
}

bool blank(const Rows& rows) {
    for (std::uint8_t row : rows) {
        if (row != 0) {
            return false;
        }
    }
    return true;
}
