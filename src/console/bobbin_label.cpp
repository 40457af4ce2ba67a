/*
 * Joins two free-format numbers; the second's sign position supplies the blank after the "x".
 */
#include "console/bobbin_label.h"

#include "console/number_format.h"

std::string bobbinLabel(float width, float stackHeight) { return formatFree(width) + " x" + formatFree(stackHeight); }
