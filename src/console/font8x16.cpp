#include "console/font8x16.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/psf_font.h"

std::optional<Font8x16> parseFont8x16(std::span<const std::uint8_t> psf) { return parsePsfFont<Font8x16>(psf); }

void fillMissingGlyphs(Font8x16& font, const Font8x16& fallback) {
    for (std::size_t byte = 0; byte < font.glyph.size(); ++byte) {
        if (!font.present[byte] && fallback.present[byte]) {
            font.glyph[byte] = fallback.glyph[byte];
            font.present[byte] = true;
        }
    }
}
