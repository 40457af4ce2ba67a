#include "common/answer_value.h"

#include <cassert>
#include <limits>
#include <optional>

#include "common/decimal_text.h"

namespace {

// An answer as the form's fields and the design options let it through:
// digits with at most one point, no sign; the empty answer and a lone
// point read as zero.
constexpr DecimalRule kAnswer{.digitNeeded = false};

// The smallest double that rounds to a single infinity: the largest single
// plus half of its last place (a tie, which goes to the even infinity).
constexpr double kSingleOverflow = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;

}  // namespace

float answerValue(std::string_view answer) {
    const std::optional<DecimalText> decimal = readDecimal(answer, kAnswer);
    assert(decimal && decimal->length == answer.size());
    bool tooLarge = false;
    const std::optional<double> value = decimalValue(*decimal, 0, tooLarge);
    // Beyond the doubles: an infinity when the first significant digit
    // stands far left of the point, zero when far right of it.
    if (!value) return tooLarge ? std::numeric_limits<float>::infinity() : 0.0f;
    // A double beyond the singles has no single to convert to.
    if (*value >= kSingleOverflow) return std::numeric_limits<float>::infinity();
    return static_cast<float>(*value);
}

bool answerInRange(std::string_view answer, float low, float high) {
    const float value = answerValue(answer);
    return low <= value && value <= high;
}
