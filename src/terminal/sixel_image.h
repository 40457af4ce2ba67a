#pragma once
// The title picture as a DEC sixel image: 16 colour registers holding the PC
// colours, each picture pixel repeated `factor` times across and down
// (nearest-neighbour, no dithering), run-length encoded.

#include <string>

#include "terminal/pc_colours.h"

std::string encodeSixel(const TitlePicture& picture, int factor);
