#include "terminal/sixel_image.h"

#include <algorithm>
#include <array>

#include "console/pc_palette.h"

namespace {

// Sixel colour components are percentages.
int percent(std::uint8_t value) { return (value * 100 + 127) / 255; }

void appendRun(std::string& out, int length, char sixel) {
    if (length > 3) {
        out += '!';
        out += std::to_string(length);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(length), sixel);
    }
}

}  // namespace

std::string encodeSixel(const TitlePicture& picture, int factor, int offsetX, int offsetY) {
    if (factor < 1) factor = 1;
    offsetX = std::max(0, offsetX);
    offsetY = std::max(0, offsetY);
    const int width = offsetX + kPixelWidth * factor;
    const int height = offsetY + kPixelHeight * factor;
    std::string out;
    out.reserve(16384);
    // DCS P1=9 (1:1 pixels) P2=1 (unset pixels stay as they are) q, then the
    // raster attributes with the size.
    out += "\x1bP9;1;0q\"1;1;";
    out += std::to_string(width);
    out += ';';
    out += std::to_string(height);
    for (int c = 0; c < 16; ++c) {
        const Rgb& rgb = kPcColours[static_cast<std::size_t>(c)];
        out += '#' + std::to_string(c) + ";2;" + std::to_string(percent(rgb.red)) + ';' +
               std::to_string(percent(rgb.green)) + ';' + std::to_string(percent(rgb.blue));
    }
    // One band is six pixel rows; bits[c][x] has bit k set when row k of the
    // band shows colour c at picture column x.
    std::array<std::array<std::uint8_t, kPixelWidth>, 16> bits{};
    for (int top = 0; top < height; top += 6) {
        std::array<bool, 16> present{};
        for (auto& row : bits) row.fill(0);
        for (int k = 0; k < 6 && top + k < height; ++k) {
            if (top + k < offsetY) continue;  // left unset: the cells below show through
            const auto& source = picture[static_cast<std::size_t>((top + k - offsetY) / factor)];
            for (int x = 0; x < kPixelWidth; ++x) {
                std::uint8_t c = source[static_cast<std::size_t>(x)] & 0x0f;
                bits[c][static_cast<std::size_t>(x)] =
                    static_cast<std::uint8_t>(bits[c][static_cast<std::size_t>(x)] | (1 << k));
                present[c] = true;
            }
        }
        bool firstColour = true;
        for (int c = 0; c < 16; ++c) {
            if (!present[static_cast<std::size_t>(c)]) continue;
            if (!firstColour) out += '$';  // back to the band's first column
            firstColour = false;
            out += '#' + std::to_string(c);
            if (offsetX > 0) appendRun(out, offsetX, '?');  // empty sixels: the offset shows through
            const auto& row = bits[static_cast<std::size_t>(c)];
            int end = kPixelWidth;  // trailing empty sixels are left out
            while (end > 0 && row[static_cast<std::size_t>(end - 1)] == 0) --end;
            for (int x = 0; x < end;) {
                int run = x;
                while (run < end && row[static_cast<std::size_t>(run)] == row[static_cast<std::size_t>(x)]) ++run;
                appendRun(out, (run - x) * factor, static_cast<char>('?' + row[static_cast<std::size_t>(x)]));
                x = run;
            }
        }
        if (top + 6 < height) out += '-';
    }
    out += "\x1b\\";
    return out;
}
