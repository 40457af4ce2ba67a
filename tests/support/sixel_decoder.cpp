#include "support/sixel_decoder.h"

namespace {

int readNumber(std::string_view s, std::size_t& i) {
    int n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
    return n;
}

}  // namespace

SixelPicture decodeSixel(std::string_view s) {
    SixelPicture p;
    std::size_t i = s.find('q');
    if (s.substr(0, 2) != "\x1bP" || i == std::string_view::npos) return p;
    ++i;
    int x = 0, y = 0, colour = 0;
    while (i < s.size()) {
        char ch = s[i];
        if (ch == '"') {  // raster attributes: Pan;Pad;Ph;Pv
            std::array<int, 4> values{};
            for (int& v : values) {
                ++i;
                v = readNumber(s, i);
            }
            p.width = values[2];
            p.height = values[3];
            p.pixels.assign(static_cast<std::size_t>(p.width * p.height), -1);
        } else if (ch == '#') {  // #c selects a register, #c;2;r;g;b defines it in percent
            ++i;
            colour = readNumber(s, i);
            if (i < s.size() && s[i] == ';') {
                std::array<int, 4> values{};
                for (int& v : values) {
                    ++i;
                    v = readNumber(s, i);
                }
                if (values[0] != 2) p.rgbRegisters = false;
                p.palette[colour] = {values[1], values[2], values[3]};
            }
        } else if (ch == '$') {
            x = 0;
            ++i;
        } else if (ch == '-') {
            x = 0;
            y += 6;
            ++i;
        } else if (ch == '!' || (ch >= '?' && ch <= '~')) {
            int count = 1;
            if (ch == '!') {
                ++i;
                count = readNumber(s, i);
                ch = s[i];
            }
            int bits = ch - '?';
            for (int k = 0; k < count; ++k, ++x)
                for (int b = 0; b < 6; ++b)
                    if ((bits >> b & 1) && x < p.width && y + b < p.height)
                        p.pixels[static_cast<std::size_t>((y + b) * p.width + x)] = colour;
            ++i;
        } else if (ch == '\x1b') {
            break;
        } else {
            ++i;
        }
    }
    return p;
}
