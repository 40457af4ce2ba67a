#pragma once
// The title picture: the 320x200 mode's pixels as the PC colours they show,
// which the sixel and kitty images are built from.

#include <array>
#include <cstdint>

#include "console/display.h"

// shown[y][x]: the PC colour 0-15 that pixel (x, y) shows (index 0 already
// turned into the palette's background).
using TitlePicture = std::array<std::array<std::uint8_t, kPixelWidth>, kPixelHeight>;

void shownPicture(const Display& display, TitlePicture& picture);

// True when a text cell of the 320x200 grid holds a character but its pixels
// are all background: the glyphs could not be painted (no 8x8 font), so the
// picture alone would lose the texts.
bool glyphsMissing(const Display& display);
