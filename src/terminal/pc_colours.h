#pragma once
// The 16 colours of the PC text palette as RGB, and the picture of the
// 320x200 mode as the colours it shows.

#include <array>
#include <cstdint>

#include "console/display.h"

struct Rgb {
    std::uint8_t red, green, blue;
};

inline constexpr std::array<Rgb, 16> kPcColours{{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// shown[y][x]: the PC colour 0-15 that pixel (x, y) shows (index 0 already
// turned into the palette's background).
using TitlePicture = std::array<std::array<std::uint8_t, kPixelWidth>, kPixelHeight>;

void shownPicture(const Display& display, TitlePicture& picture);

// True when a text cell of the 320x200 grid holds a character but its pixels
// are all background: the glyphs could not be painted (no 8x8 font), so the
// picture alone would lose the texts.
bool glyphsMissing(const Display& display);
