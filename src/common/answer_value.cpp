#include "common/answer_value.h"

#include <cmath>
#include <limits>

#include "common/number_format.h"

namespace {

// The smallest double that rounds to a single infinity: the largest single
// plus half of its last place (a tie, which goes to the even infinity).
constexpr double kSingleOverflow = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;

}  // namespace

float answerValue(std::string_view answer) {
    const double value = parseNumber(answer);
    // A double beyond the singles has no single to convert to.
    if (std::fabs(value) >= kSingleOverflow) {
        return value < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

bool answerInRange(std::string_view answer, float low, float high) {
    const float value = answerValue(answer);
    return low <= value && value <= high;
}
