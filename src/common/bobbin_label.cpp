#include "common/bobbin_label.h"

#include "common/number_format.h"

std::string bobbinLabel(float width, float stackHeight) { return formatFree(width) + " x" + formatFree(stackHeight); }
