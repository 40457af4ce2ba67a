#pragma once
// The one reader of decimals as they are typed, on the data-entry form and
// on the command line: digits with at most one point, and what else each
// reader lets a number be written with (a sign, an exponent) as its own
// choice; and the one conversion of what was read to a double.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/ascii_text.h"

// What a decimal may be written with beyond its digits.
struct DecimalRule {
    bool point = true;        // one decimal point among the digits: 0.93, .93, 5.
    bool sign = false;        // a "+" or "-" in front
    bool exponent = false;    // "e" or "E" and a whole power of ten after the digits: 1e-3
    bool digitNeeded = true;  // false: the empty text and a lone point read as zero
};

// Digits with at most one point and at least one digit: 0.93, .93, 1, 1.10.
inline constexpr DecimalRule kPlainDecimal{};

// A decimal as written: its digits without the point, how many of them
// stand before the point, and the power of ten of its exponent.
struct DecimalText {
    bool negative = false;
    std::string digits;
    int integerDigits = 0;
    long exponent = 0;
    std::size_t length = 0;  // characters read
};

// Reads the longest decimal the rule allows from the start of text. Nothing
// when the rule needs a digit and there is none before the exponent; an
// exponent letter without digits after it is left unread.
std::optional<DecimalText> readDecimal(std::string_view text, DecimalRule rule);

// Whether the whole text is one decimal of the rule.
bool isDecimal(std::string_view text, DecimalRule rule);

// The decimal times 10^powerOfTen, rounded once to the nearest double (a
// decimal without digits is zero). Nothing when it lies beyond the doubles;
// `tooLarge` says on which side.
std::optional<double> decimalValue(const DecimalText& decimal, int powerOfTen, bool& tooLarge);
