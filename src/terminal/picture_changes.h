#pragma once
// Where one title picture differs from another, as a few rectangles, so that
// a terminal which already shows the first is sent only what changed.

#include <vector>

#include "terminal/title_picture.h"

// A rectangle of picture pixels (320x200 coordinates).
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// At most this many rectangles: past it the changes are sent as one.
inline constexpr int kMaxChangedRectangles = 24;

// Rectangles that together cover every pixel that differs, each trimmed to
// the pixels that differ in it; none when the pictures are the same. The
// picture is looked at in tiles of 8x8 pixels: runs of changed tiles along a
// row of tiles (one unchanged tile between is taken in), joined down where
// the next row of tiles has the same run.
std::vector<PixelRect> changedRectangles(const TitlePicture& before, const TitlePicture& after);
