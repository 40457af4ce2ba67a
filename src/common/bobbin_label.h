#pragma once
// A bobbin named as the result page names it: the width and the stack
// height in mm, each in the short free format, so 25 x 30 is " 25 x 30"
// (8 characters) and 50 x 100 " 50 x 100" (9, the longest).

#include <string>

std::string bobbinLabel(float width, float stackHeight);
