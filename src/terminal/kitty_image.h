#pragma once
// The title picture in the kitty graphics protocol: PNG images (png_image.h),
// base64 in chunks of 4096 bytes, one image id, placed at the cursor without
// moving it. The picture is sent whole once; after that only the rectangles
// that changed are written into the shown image's pixels (its root frame, in
// the protocol's animation commands), where the terminal takes them.

#include <string>
#include <string_view>
#include <vector>

#include "terminal/picture_changes.h"
#include "terminal/title_picture.h"

inline constexpr int kTitleImageId = 29285;  // an id no other program is likely to hold

// The picture scaled by `factor` (nearest-neighbour). With columns and rows
// above 0 the terminal fits it to that many cells; with 0 it keeps its pixels.
// It stands offsetX and offsetY pixels into the cursor's cell (less than a cell).
std::string kittyImage(const TitlePicture& picture, int factor, int columns, int rows, int offsetX, int offsetY);

// The rectangles of the picture written into the shown image, each scaled
// by `factor` as the image is.
std::string kittyImageUpdate(const TitlePicture& picture, const std::vector<PixelRect>& rects, int factor);

// Removes the title image and frees its data.
std::string kittyDelete();

std::string base64(std::string_view bytes);
