#pragma once
// The value of a typed answer, on the data-entry form or on a command line,
// and its range test.

#include <string_view>

// The answer, digits with at most one point (the empty answer and a lone
// point are zero, 0004 is 4), read as a double, then stored as the nearest
// single (halves to even); an answer beyond the largest single becomes an
// infinity, which lies outside every range.
float answerValue(std::string_view answer);

// Whether low <= value <= high, compared as singles; both bounds included.
bool answerInRange(std::string_view answer, float low, float high);
