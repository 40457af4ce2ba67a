// Where the pixel title's glyphs come from: the font built into the program
// before any file, the console font folder only without one.

#include "terminal/title_font.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/psf_fonts.h"
#include "terminal/built_in_font.h"
#include "terminal/font_file.h"

namespace {

// The font file the build took the built-in font from; empty when it had none.
constexpr const char* kBuiltFrom = REATTANZE_TITLE_FONT_FILE;

// A folder of the test's own, removed afterwards.
class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "title-font-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        path_ = pattern;
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    void write(const std::string& name, const Bytes& data) const {
        std::ofstream(path_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// The sample font with its A drawn as a vertical line, to tell it from the sample.
Bytes otherFont() {
    TestFont font = sampleFont(256);
    for (TestGlyph& glyph : font.glyphs) {
        if (glyph.rows == letterA) glyph.rows = boxVertical;
    }
    return psf1(font);
}

TEST(TitleFont, TheBuiltInFontComesBeforeTheFolders) {
    Folder empty;
    Folder withFont;
    withFont.write("Uni2-VGA8.psf.gz", otherFont());
    const Bytes builtIn = psf2(sampleFont(301));
    const struct {
        const char* name;
        Bytes builtIn;
        const Folder& folder;
        std::optional<Rows> letter;  // the glyph of A, or no font
    } cases[] = {
        {"built in, a font in the folder", builtIn, withFont, letterA},
        {"built in, an empty folder", builtIn, empty, letterA},
        {"damaged built in: the folder's", cut(builtIn, 1), withFont, boxVertical},
        {"none built in: the folder's", {}, withFont, boxVertical},
        {"neither", {}, empty, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Font8x8> font = titleFont8x8(c.builtIn, c.folder.path());
        ASSERT_EQ(font.has_value(), c.letter.has_value());
        if (font) {
            EXPECT_EQ(font->glyph['A'], *c.letter);
        }
    }
}

// The installed program finds its title's glyphs with no console font on the
// machine, and they are those of the file the build read.
TEST(TitleFont, TheBuiltInGlyphsAreTheFontFilesWithNoFileAround) {
    if (std::string(kBuiltFrom).empty()) GTEST_SKIP() << "built without the console font";
    const std::optional<Font8x8> file = loadFont8x8(kBuiltFrom);
    ASSERT_TRUE(file.has_value()) << kBuiltFrom;
    Folder empty;
    const std::optional<Font8x8> font = titleFont8x8(builtInFont8x8Psf(), empty.path());
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->glyph, file->glyph);
    EXPECT_EQ(font->present, file->present);
    for (unsigned char byte : std::string("REATTANZE Vessaranteco premere")) {
        EXPECT_TRUE(font->present[byte]) << byte;
    }
}

}  // namespace
