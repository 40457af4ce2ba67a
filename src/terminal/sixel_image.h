#pragma once
// The title picture as a DEC sixel image: 16 colour registers holding the PC
// colours, each picture pixel repeated `factor` times across and down
// (nearest-neighbour, no dithering), run-length encoded. The picture starts
// offsetX pixels right of and offsetY below the image's top left corner; the
// pixels before it are left unset, so the cells beneath show through.

#include <string>

#include "terminal/title_picture.h"

std::string encodeSixel(const TitlePicture& picture, int factor, int offsetX, int offsetY);
