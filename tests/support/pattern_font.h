#pragma once
// An 8x8 font whose every glyph lights pixels in every row, so that painted
// cells differ from blanks, for tests and benchmarks on a system without a
// console font.

#include "console/font8x8.h"

Font8x8 patternFont();
