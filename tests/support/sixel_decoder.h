#pragma once
// A DEC sixel decoder for tests: the raster size, the colour registers and
// every pixel of one image, so that an encoder is checked by decoding its
// bytes back.

#include <array>
#include <map>
#include <string_view>
#include <vector>

struct SixelPicture {
    int width = 0, height = 0;
    std::vector<int> pixels;                    // -1: never painted
    std::map<int, std::array<int, 3>> palette;  // register -> RGB in percent
    bool rgbRegisters = true;                   // false: a register was defined in another colour space
};

// The image of the sixel string (DCS ... q ... ST) at the start of `bytes`;
// width and height 0 when there is none.
SixelPicture decodeSixel(std::string_view bytes);
