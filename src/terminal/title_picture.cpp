#include "terminal/title_picture.h"

#include "console/cp437.h"

void shownPicture(const Display& display, TitlePicture& picture) {
    // shownColour for every pixel, in one pass the compiler can widen.
    const int background = display.paletteBackground;
    for (int y = 0; y < kPixelHeight; ++y) {
        const auto& source = display.pixels[static_cast<std::size_t>(y)];
        auto& row = picture[static_cast<std::size_t>(y)];
        for (std::size_t x = 0; x < row.size(); ++x)
            row[x] = static_cast<std::uint8_t>(shownColourIndex(source[x], background));
    }
}

bool glyphsMissing(const Display& display) {
    for (int r = 0; r < kPageRows; ++r) {
        for (int c = 0; c < kPixelWidth / 8; ++c) {
            if (isBlankGlyph(display.cellAt(r + 1, c + 1).ch)) continue;
            bool anyLit = false;
            for (int y = 8 * r; y < 8 * r + 8 && !anyLit; ++y) {
                for (int x = 8 * c; x < 8 * c + 8; ++x) {
                    if (display.pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] != 0) {
                        anyLit = true;
                        break;
                    }
                }
            }
            if (!anyLit) return true;
        }
    }
    return false;
}
