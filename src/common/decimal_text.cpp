#include "common/decimal_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace {

constexpr long kExponentLimit = 999999999;

// Plain decimal text with no blanks, such as "0.125e-3", rounded once to
// the nearest double; nothing when it lies beyond the doubles.
std::optional<double> plainDecimalValue(const std::string& text) {
    double value = 0.0;
#if defined(__cpp_lib_to_chars)
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc{}) return std::nullopt;
#else
    // A C++ library without from_chars for doubles (the web build's): its
    // strtod reads this plain text, which has no locale-dependent part, and
    // rounds to nearest as from_chars does.
    errno = 0;
    // strtod leaves errno alone on success, so without the reset above an older ERANGE would
    // refuse a good number.
    value = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE) return std::nullopt;
#endif
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<DecimalText> readDecimal(std::string_view text, DecimalRule rule) {
    DecimalText decimal;
    std::size_t at = 0;
    if (rule.sign && at < text.size() && (text[at] == '+' || text[at] == '-')) decimal.negative = text[at++] == '-';
    bool point = false;
    for (; at < text.size(); ++at) {
        if (isDigit(text[at])) {
            decimal.digits += text[at];
            if (!point) ++decimal.integerDigits;
        } else if (text[at] == '.' && rule.point && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (decimal.digits.empty()) {
        if (rule.digitNeeded) return std::nullopt;
        decimal.length = at;
        return decimal;
    }
    if (rule.exponent && at + 1 < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t next = at + 1;
        const bool negativeExponent = text[next] == '-';
        if (text[next] == '+' || text[next] == '-') ++next;
        if (next < text.size() && isDigit(text[next])) {
            long exponent = 0;
            for (; next < text.size() && isDigit(text[next]); ++next) {
                // Saturating: far beyond any double already, and the sum cannot overflow.
                exponent = exponent < kExponentLimit / 10 ? exponent * 10 + (text[next] - '0') : kExponentLimit;
            }
            decimal.exponent = negativeExponent ? -exponent : exponent;
            at = next;
        }
    }
    decimal.length = at;
    return decimal;
}

bool isDecimal(std::string_view text, DecimalRule rule) {
    const std::optional<DecimalText> decimal = readDecimal(text, rule);
    return decimal && decimal->length == text.size();
}

std::optional<double> decimalValue(const DecimalText& decimal, int powerOfTen, bool& tooLarge) {
    const std::size_t firstSignificant = decimal.digits.find_first_not_of('0');
    if (firstSignificant == std::string::npos) return 0.0;
    // 0.ddd x 10^magnitude, with ddd the digits from the first that is not zero.
    const long magnitude = decimal.integerDigits - static_cast<long>(firstSignificant) + decimal.exponent + powerOfTen;
    // For "0.00125" the digits are 000125, one before the point: magnitude is 1 - 3 = -2 and the
    // text "0.125e-2".
    const std::optional<double> value =
        plainDecimalValue("0." + decimal.digits.substr(firstSignificant) + "e" + std::to_string(magnitude));
    // Written only on failure. The first digit after the point is not zero, so a positive
    // magnitude out of range can only be too large.
    if (!value) tooLarge = magnitude > 0;
    return value;
}
