#include "console/font8x8.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Rows = std::array<std::uint8_t, 8>;

constexpr Rows boxHorizontal{0, 0, 0, 0xFF, 0, 0, 0, 0};
constexpr Rows eAcute{0x0C, 0x18, 0x3C, 0x66, 0x7E, 0x60, 0x3C, 0x00};
constexpr Rows letterA{0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
constexpr Rows noBreak{0x81, 0, 0, 0, 0, 0, 0, 0x81};
constexpr Rows boxVertical{0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};

// One glyph of a test font: its place, bitmap, the code points of its
// Unicode entry and, after them, combining sequences that must be ignored.
struct TestGlyph {
    std::uint32_t index;
    Rows rows;
    std::vector<char32_t> codes;
    std::vector<std::vector<char32_t>> sequences;
};

struct TestFont {
    std::uint32_t count;
    std::vector<TestGlyph> glyphs;
};

// Glyph 0 is the blank; é sits beyond glyph 255 whenever the font has room,
// to check the offset of the higher glyphs.
TestFont sampleFont(std::uint32_t count) {
    const std::uint32_t eIndex = count > 300 ? 300 : 200;
    return {count,
            {{0, Rows{}, {U' '}, {}},
             {1, boxHorizontal, {U'\u2500'}, {}},
             {2, letterA, {U'A', U'\u0391'}, {}},
             {3, boxVertical, {}, {{U'\u2502', U'\u0301'}}},
             {eIndex, eAcute, {U'\u00E9'}, {{U'e', U'\u0301'}}}}};
}

void put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

void put32(Bytes& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void putUtf8(Bytes& out, char32_t code) {
    const auto c = static_cast<std::uint32_t>(code);
    if (c < 0x80) {
        out.push_back(static_cast<std::uint8_t>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<std::uint8_t>(0xC0 | c >> 6));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<std::uint8_t>(0xE0 | c >> 12));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<std::uint8_t>(0xF0 | c >> 18));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    }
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

Bytes psf1(const TestFont& font) {
    return psf1(font, static_cast<std::uint8_t>(font.count == 512 ? 0x03 : 0x02));
}

struct Psf2Header {
    std::uint32_t version = 0;
    std::uint32_t headerSize = 32;
    std::uint32_t flags = 1;
    std::uint32_t length = 0;  // 0: the glyph count of the font
    std::uint32_t charsize = 8;
    std::uint32_t height = 8;
    std::uint32_t width = 8;
};

Bytes psf2(const TestFont& font, Psf2Header header = {}) {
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

Bytes gzip(const Bytes& data) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())) + 64);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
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

// A file in the temporary folder holding the given bytes, removed afterwards.
class TempFile {
public:
    explicit TempFile(const Bytes& data) {
        std::string pattern = (std::filesystem::temp_directory_path() / "font8x8-XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        EXPECT_GE(fd, 0);
        path_ = pattern;
        std::size_t written = 0;
        while (fd >= 0 && written < data.size()) {
            const ssize_t n = write(fd, data.data() + written, data.size() - written);
            if (n <= 0) {
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        EXPECT_EQ(written, data.size());
        if (fd >= 0) {
            close(fd);
        }
    }
    ~TempFile() { std::filesystem::remove(path_); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::optional<Font8x8> loadBytes(const Bytes& data) {
    TempFile file(data);
    return loadFont8x8(file.path());
}

bool blank(const Rows& rows) {
    for (std::uint8_t row : rows) {
        if (row != 0) {
            return false;
        }
    }
    return true;
}

TEST(Font8x8, MapsCodePage437ThroughTheUnicodeTable) {
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"PSF1, 256 glyphs", psf1(sampleFont(256))},
        {"PSF1, 512 glyphs, gzip", gzip(psf1(sampleFont(512)))},
        {"PSF1, 256 glyphs, table with sequences flag only", psf1(sampleFont(256), 0x04)},
        {"PSF2", psf2(sampleFont(301))},
        {"PSF2, gzip", gzip(psf2(sampleFont(301)))},
        {"PSF2, longer header", psf2(sampleFont(256), {.headerSize = 40})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Font8x8> font = loadBytes(c.file);
        ASSERT_TRUE(font.has_value());
        EXPECT_TRUE(font->present[0xC4]);
        EXPECT_EQ(font->glyph[0xC4], boxHorizontal);
        EXPECT_TRUE(font->present[0x82]);
        EXPECT_EQ(font->glyph[0x82], eAcute);
        EXPECT_TRUE(font->present[0x41]);
        EXPECT_EQ(font->glyph[0x41], letterA);
        // Greek capital alpha is listed by the same glyph but is no code page 437 byte;
        // the code page's small alpha (0xE0) is another character.
        EXPECT_FALSE(font->present[0xE0]);
        // │ is only part of a combining sequence of glyph 3.
        EXPECT_FALSE(font->present[0xB3]);
        EXPECT_FALSE(font->present[0x42]);
        EXPECT_TRUE(blank(font->glyph[0x42]));
        // e only starts a combining sequence.
        EXPECT_FALSE(font->present[0x65]);
        // Blank, byte 0 and the no-break space this font lacks all show the blank.
        for (int byte : {0x00, 0x20, 0xFF}) {
            SCOPED_TRACE(byte);
            EXPECT_TRUE(font->present[byte]);
            EXPECT_TRUE(blank(font->glyph[byte]));
        }
        int present = 0;
        for (bool p : font->present) {
            present += p ? 1 : 0;
        }
        EXPECT_EQ(present, 6);
    }
}

TEST(Font8x8, UsesTheFontsNoBreakSpaceAndTreatsAMissingBlankAsEmpty) {
    // No U+0020 anywhere; U+00A0 has a glyph of its own.
    const TestFont font{256, {{5, noBreak, {U'\u00A0'}, {}}, {6, letterA, {U'A'}, {}}}};
    for (const Bytes& file : {psf1(font), psf2(font)}) {
        const std::optional<Font8x8> loaded = loadBytes(file);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_TRUE(loaded->present[0xFF]);
        EXPECT_EQ(loaded->glyph[0xFF], noBreak);
        EXPECT_TRUE(loaded->present[0x20]);
        EXPECT_TRUE(blank(loaded->glyph[0x20]));
        EXPECT_TRUE(loaded->present[0x00]);
        EXPECT_TRUE(blank(loaded->glyph[0x00]));
        EXPECT_EQ(loaded->glyph[0x41], letterA);
    }
}

TEST(Font8x8, RefusesDamagedOrUnsuitableFiles) {
    const Bytes good1 = psf1(sampleFont(256));
    const Bytes good2 = psf2(sampleFont(256));
    const std::size_t table2 = 32 + 256 * 8;
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty file", {}},
        {"not a font", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}},
        {"PSF1 magic only", {0x36, 0x04}},
        {"PSF1 header only", {0x36, 0x04, 0x02, 0x08}},
        {"PSF1 bitmaps cut short", cut(good1, good1.size() - 4 - 100)},
        {"PSF1 table cut in an entry", cut(good1, 1)},
        {"PSF1 table without its last terminator", cut(good1, 2)},
        {"PSF1 table missing entries", cut(good1, 2 * 100)},
        {"PSF1 512 glyphs claimed, 256 given", withByte(good1, 2, 0x03)},
        {"PSF1 without a Unicode table", withByte(good1, 2, 0x00)},
        {"PSF1 unknown mode bits", withByte(good1, 2, 0x0A)},
        {"PSF1 8x16", withByte(good1, 3, 16)},
        {"PSF2 header cut short", cut(good2, good2.size() - 20)},
        {"PSF2 version 1", psf2(sampleFont(256), {.version = 1})},
        {"PSF2 without a Unicode table", psf2(sampleFont(256), {.flags = 0})},
        {"PSF2 8x16", psf2(sampleFont(256), {.charsize = 16, .height = 16})},
        {"PSF2 16x8", psf2(sampleFont(256), {.charsize = 16, .width = 16})},
        {"PSF2 charsize not width by height", psf2(sampleFont(256), {.charsize = 9})},
        {"PSF2 header size below 32", psf2(sampleFont(256), {.headerSize = 16})},
        {"PSF2 header size beyond the file", withWord(good2, 8, static_cast<std::uint32_t>(good2.size()) + 1)},
        {"PSF2 header size at the maximum", withWord(good2, 8, 0xFFFFFFFF)},
        {"PSF2 more glyphs than bitmaps", psf2(sampleFont(256), {.length = 100000})},
        {"PSF2 glyph count wrapping 32 bits", psf2(sampleFont(256), {.length = 0x20000000})},
        {"PSF2 glyph count at the maximum", psf2(sampleFont(256), {.length = 0xFFFFFFFF})},
        {"PSF2 table without its last terminator", cut(good2, 1)},
        {"PSF2 table missing entries", cut(good2, 100)},
        {"PSF2 stray continuation byte", withByte(good2, table2, 0x80)},
        {"PSF2 UTF-8 cut by a terminator", concat(cut(good2, 1), {0xE2, 0x94, 0xFF})},
        {"PSF2 overlong UTF-8", concat(cut(good2, 1), {0xC0, 0xA0, 0xFF})},
        {"PSF2 UTF-8 surrogate", concat(cut(good2, 1), {0xED, 0xA0, 0x80, 0xFF})},
        {"PSF2 invalid lead byte", concat(cut(good2, 1), {0xF8, 0x88, 0x80, 0x80, 0x80, 0xFF})},
        {"gzip cut in half", cut(gzip(good1), gzip(good1).size() / 2)},
        {"gzip without its trailer", cut(gzip(good2), 8)},
        {"gzip with a wrong checksum", withByte(gzip(good2), gzip(good2).size() - 8, 0x5A)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(loadBytes(c.file).has_value());
    }
}

TEST(Font8x8, RefusesFilesBeyondOneMebibyte) {
    // Bytes after the table are ignored, up to the bound on what is read.
    const Bytes font = psf1(sampleFont(256));
    EXPECT_TRUE(loadBytes(concat(font, Bytes(1000, 0))).has_value());
    EXPECT_TRUE(loadBytes(gzip(concat(font, Bytes((1u << 20) - font.size(), 0)))).has_value());
    EXPECT_FALSE(loadBytes(gzip(concat(font, Bytes((1u << 20) - font.size() + 1, 0)))).has_value());
}

TEST(Font8x8, RefusesWhatIsNoFile) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    EXPECT_FALSE(loadFont8x8((folder / "font8x8-no-such-file.psf").string()).has_value());
    EXPECT_FALSE(loadFont8x8(folder.string()).has_value());
    EXPECT_FALSE(loadFont8x8("").has_value());
}

TEST(Font8x8, FindsASystemFontWithLettersAndBoxDrawing) {
    const std::filesystem::path folder = "/usr/share/consolefonts";
    bool usable = false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (loadFont8x8(entry.path().string())) {
            usable = true;
            break;
        }
    }
    if (!usable) {
        GTEST_SKIP() << "no 8x8 console font with a Unicode table on this machine";
    }
    const std::optional<Font8x8> font = loadSystemFont8x8();
    ASSERT_TRUE(font.has_value());
    for (int byte : {0x41, 0xC4}) {
        SCOPED_TRACE(byte);
        EXPECT_TRUE(font->present[byte]);
        EXPECT_FALSE(blank(font->glyph[byte]));
    }
    EXPECT_NE(font->glyph[0x41], font->glyph[0x42]);
}

}  // namespace
