#pragma once
// Every way the program writes a number: the screen's free and pattern
// formats, the shortest decimal for machines (CSV, JSON, SVG), significant
// digits for people (the winding sheet) and whole numbers. No format
// depends on the C locale: the point is always ".". Typed numbers are read
// by common/decimal_text.

#include <string>
#include <string_view>
#include <version>

// The decimal form of a value: magnitude 0.digits x 10^pointPosition.
struct DecimalDigits {
    bool negative = false;     // value below zero (a negative zero is not)
    std::string digits = "0";  // significant digits, no trailing zeros; "0" for zero
    int pointPosition = 0;     // digits before the decimal point (0 for zero)
};

// The single's exact value in every one of its digits (a single's decimal
// expansion always ends, after at most 112 significant digits), trailing
// zeros dropped. A value that is not finite has no digits and gives zero.
DecimalDigits exactDecimalDigits(float value);

// The single's exact value written with 16 significant digits, the 17th digit
// and beyond rounded half-up, trailing zeros dropped. A value that is not
// finite has no digits and gives zero.
DecimalDigits decimalDigits(float value);

// Rounds to `count` significant digits, half away from zero on the digits
// given (a carry out of the first digit raises pointPosition). A count of 0
// looks at the first digit itself; a negative count gives zero. The sign is
// kept, so a negative value that rounds away keeps its "-".
DecimalDigits roundDigits(DecimalDigits value, int count);

// The short free format: sign position ("-" or a blank), up to 7 significant
// digits, no "0" before the point, exponent form outside 1E-07..9999999.
std::string formatFree(float value);

// The value right-aligned in the field of a pattern such as "##.##": n
// positions before the point, d decimals. A value too wide for the field is
// written in full after a "%", or, when far too wide, in an exponent form.
std::string formatPattern(std::string_view pattern, float value);

// Numbers for machines and for people are written by the standard library's
// floating-point to_chars. The page's build, which has no commands, has a
// library without it (Emscripten's) and goes without these two formats.
#if defined(__cpp_lib_to_chars)

// Numbers for machines: the shortest fixed-notation decimal that reads back
// as the very same value, never an exponent. The single 0.32f gives "0.32",
// 113.178139f "113.17814", 1 "1". The values must be finite.
void appendShortestDecimal(std::string& text, float value);
void appendShortestDecimal(std::string& text, double value);
std::string shortestDecimal(float value);
std::string shortestDecimal(double value);

// Numbers for people: `digits` significant digits in fixed notation
// ("78.54", "0.001000", "1234567": a whole number keeps all its digits), or
// in exponent form where fixed notation would run to many zeros, below 0.001
// and from 10^7 up ("3.142e-04", "1.000e+07").
std::string significantDecimal(double value, int digits);

#endif

// A whole number (a bobbin's millimetres, turns, strands, a count) in all
// its digits, "-" before a negative one: 25, 1200, -3. The value must be
// whole and below 2^63 in magnitude.
void appendWholeNumber(std::string& text, double value);
std::string wholeNumber(double value);
