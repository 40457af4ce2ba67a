#include "terminal/kitty_image.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t kChunk = 4096;

// Level 2: the flat picture packs about as well as at the default level, in a
// third of the time, which matters once per animation step.
std::string compressed(const std::vector<unsigned char>& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, raw.data(), static_cast<uLong>(raw.size()), 2);
    out.resize(size);
    return out;
}

}  // namespace

std::string base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i + 1 == bytes.size()) {
        unsigned v = at(i) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        unsigned v = at(i) << 16 | at(i + 1) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string kittyImage(const TitlePicture& picture, int factor, int columns, int rows, int offsetX, int offsetY) {
    if (factor < 1) factor = 1;
    const int width = kPixelWidth * factor;
    const int height = kPixelHeight * factor;
    // RGB rows: each picture row widened once, then repeated `factor` times.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<unsigned char> raw(rowBytes * static_cast<std::size_t>(height));
    unsigned char* pixel = raw.data();
    for (int y = 0; y < kPixelHeight; ++y) {
        unsigned char* first = pixel;
        for (std::uint8_t c : picture[static_cast<std::size_t>(y)]) {
            const Rgb& rgb = kPcColours[c & 0x0f];
            for (int k = 0; k < factor; ++k) {
                *pixel++ = rgb.red;
                *pixel++ = rgb.green;
                *pixel++ = rgb.blue;
            }
        }
        for (int k = 1; k < factor; ++k, pixel += rowBytes) std::copy(first, first + rowBytes, pixel);
    }
    std::string payload = base64(compressed(raw));

    // a=T transmit and show; q=2 no replies; C=1 the cursor stays; p=1 one placement.
    std::string control = "a=T,f=24,o=z,s=" + std::to_string(width) + ",v=" + std::to_string(height) +
                          ",i=" + std::to_string(kTitleImageId) + ",p=1,C=1,q=2";
    if (columns > 0 && rows > 0) control += ",c=" + std::to_string(columns) + ",r=" + std::to_string(rows);
    if (offsetX > 0) control += ",X=" + std::to_string(offsetX);
    if (offsetY > 0) control += ",Y=" + std::to_string(offsetY);
    std::string out;
    out.reserve(payload.size() + payload.size() / kChunk * 16 + 128);
    std::size_t at = 0;
    do {
        bool last = at + kChunk >= payload.size();
        out += "\x1b_G";
        out += at == 0 ? control : std::string("q=2");
        out += last ? ",m=0;" : ",m=1;";
        out.append(payload, at, kChunk);
        out += "\x1b\\";
        at += kChunk;
    } while (at < payload.size());
    return out;
}

std::string kittyDelete() { return "\x1b_Ga=d,d=I,i=" + std::to_string(kTitleImageId) + ",q=2\x1b\\"; }
