#include "support/pattern_font.h"

#include <cstddef>
#include <cstdint>

Font8x8 patternFont() {
    Font8x8 font;
    for (int ch = 0; ch < 256; ++ch) {
        font.present[static_cast<std::size_t>(ch)] = true;
        for (int y = 0; y < 8; ++y)
            font.glyph[static_cast<std::size_t>(ch)][static_cast<std::size_t>(y)] =
                static_cast<std::uint8_t>((ch * 37 + y * 11) | 0x10);
    }
    return font;
}
