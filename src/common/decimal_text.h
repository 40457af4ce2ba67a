#pragma once
// Reading a decimal as it is typed: the digit test, the strict reader that
// the command line's options use, and the one conversion of plain decimal
// text to a double that every reader ends in.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits with at most one point and at least one digit: 0.93, .93, 1, 1.10.
bool isPlainDecimal(std::string_view text);

// A decimal as written: its digits without the point, how many of them
// stand before the point, and the power of ten of its exponent.
struct DecimalText {
    bool negative = false;
    std::string digits;
    int integerDigits = 0;
    long exponent = 0;
    std::size_t length = 0;  // characters read
};

// Reads [+-]digits[.digits][e[+-]digits] from the start of text, with at
// least one digit before the exponent, e being one of exponentLetters;
// nothing when there is no digit. An exponent letter without digits after
// it is left unread.
std::optional<DecimalText> readDecimal(std::string_view text, std::string_view exponentLetters = "eE");

// The decimal times 10^powerOfTen, rounded once to the nearest double.
// Nothing when it lies beyond the doubles; `tooLarge` says on which side.
std::optional<double> decimalValue(const DecimalText& decimal, int powerOfTen, bool& tooLarge);

// Plain decimal text with no blanks, such as "12.5e-3", rounded once to the
// nearest double; nothing when it lies beyond the doubles.
std::optional<double> plainDecimalValue(const std::string& text);
