#pragma once
// The two number formats that reach the screen, and the reading of a typed
// answer as a number. Digits are produced by our own exact arithmetic, never
// by the C locale, so the point is always ".".

#include <string>
#include <string_view>

// The decimal form of a value: magnitude 0.digits x 10^pointPosition.
struct DecimalDigits {
    bool negative = false;     // value below zero (a negative zero is not)
    std::string digits = "0";  // significant digits, no trailing zeros; "0" for zero
    int pointPosition = 0;     // digits before the decimal point (0 for zero)
};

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

// The number a text spells: blanks, tabs, CR and LF are skipped anywhere; an
// optional sign, digits with at most one point, an optional exponent after
// E or D (either case). The scan stops at the first character that cannot
// continue the number; a text without digits gives 0.
double parseNumber(std::string_view text);
