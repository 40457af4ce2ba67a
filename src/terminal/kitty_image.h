#pragma once
// The title picture in the kitty graphics protocol: RGB pixels, zlib
// compressed, base64 in chunks of 4096 bytes, one image id that each new
// picture replaces, placed at the cursor without moving it.

#include <string>
#include <string_view>

#include "terminal/pc_colours.h"

inline constexpr int kTitleImageId = 29285;  // an id no other program is likely to hold

// The picture scaled by `factor` (nearest-neighbour). With columns and rows
// above 0 the terminal fits it to that many cells; with 0 it keeps its pixels.
// It stands offsetX and offsetY pixels into the cursor's cell (less than a cell).
std::string kittyImage(const TitlePicture& picture, int factor, int columns, int rows, int offsetX, int offsetY);

// Removes the title image and frees its data.
std::string kittyDelete();

std::string base64(std::string_view bytes);
