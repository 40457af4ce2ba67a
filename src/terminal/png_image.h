#pragma once
// A rectangle of the title picture as a PNG image: each picture pixel
// repeated `factor` times across and down, with a palette of the PC colours
// it uses (1, 2 or 4 bits a pixel). A row that repeats the row above is sent
// as the "up" filter's zeros, so that a large factor costs little more than
// factor 1 in bytes and time, and the image is compressed row by row
// without ever being held whole.

#include <string>

#include "terminal/picture_changes.h"
#include "terminal/title_picture.h"

std::string pictureRectanglePng(const TitlePicture& picture, const PixelRect& rect, int factor);
