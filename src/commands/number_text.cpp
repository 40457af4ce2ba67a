#include "commands/number_text.h"

#include <cassert>
#include <charconv>
#include <cmath>

namespace {

template <typename Real>
void appendShortest(std::string& text, Real value) {
    assert(std::isfinite(value));
    // Fixed notation of the largest double needs 309 digits; no value here comes near.
    char buffer[400];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    text.append(buffer, written.ptr);
}

}  // namespace

void appendShortestDecimal(std::string& text, float value) { appendShortest(text, value); }
void appendShortestDecimal(std::string& text, double value) { appendShortest(text, value); }

std::string shortestDecimal(float value) {
    std::string text;
    appendShortest(text, value);
    return text;
}

std::string shortestDecimal(double value) {
    std::string text;
    appendShortest(text, value);
    return text;
}
