#include "terminal/title_font.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "terminal/built_in_font.h"
#include "terminal/font_file.h"

std::optional<Font8x8> titleFont8x8() { return titleFont8x8(builtInFont8x8Psf(), kSystemFontFolder); }

std::optional<Font8x8> titleFont8x8(std::span<const std::uint8_t> builtIn, const std::string& folder) {
    if (std::optional<Font8x8> font = parseFont8x8(builtIn)) return font;
    return loadSystemFont8x8(folder);
}
