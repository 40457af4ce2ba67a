#include "common/number_format.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kFormDigits = 16;  // digits of the decimal form of a single
constexpr int kFreeDigits = 7;   // significant digits of the free format

DecimalDigits zeroDigits(bool negative) {
    DecimalDigits zero;
    zero.negative = negative;
    return zero;
}

bool isZero(const DecimalDigits& value) { return value.digits == "0"; }

// The whole number of an exact expansion as little-endian limbs of nine
// decimal digits each. The largest, 2^24 x 5^149 for the smallest single, has
// 112 digits; 13 limbs hold 117.
constexpr std::uint32_t kLimbBase = 1'000'000'000;
constexpr int kLimbDigits = 9;
constexpr int kMostLimbs = 13;

struct Limbs {
    std::array<std::uint32_t, kMostLimbs> limb{};
    int count = 0;
};

// number x factor. A limb below 10^9 times a factor below 2^33, plus the
// carry, stays below 2^64.
void multiplyLimbs(Limbs& number, std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < number.count; ++i) {
        const std::uint64_t product = number.limb[i] * factor + carry;
        number.limb[i] = static_cast<std::uint32_t>(product % kLimbBase);
        carry = product / kLimbBase;
    }
    for (; carry != 0; carry /= kLimbBase) number.limb[number.count++] = static_cast<std::uint32_t>(carry % kLimbBase);
}

void appendZeros(std::string& text, int count) {
    if (count > 0) text.append(static_cast<std::size_t>(count), '0');
}

// "E", the sign of the exponent and at least two digits: E+07, E-05.
void appendExponent(std::string& text, int exponent) {
    text += 'E';
    text += exponent < 0 ? '-' : '+';
    std::array<char, 16> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::abs(exponent)).ptr;
    if (end - buffer.data() < 2) text += '0';
    text.append(buffer.data(), end);
}

// Digit `index` of the value's digits, zeros past the last one.
char digitAt(const DecimalDigits& value, int index) {
    if (isZero(value) || index < 0 || index >= static_cast<int>(value.digits.size())) return '0';
    return value.digits[static_cast<std::size_t>(index)];
}

std::string nonFiniteText(float value) {
    if (std::isnan(value)) return " NAN";
    return value < 0 ? "-INF" : " INF";
}

struct Pattern {
    int before = 1;    // n: positions before the point
    int decimals = 0;  // d
    bool point = false;
};

Pattern readPattern(std::string_view text) {
    Pattern pattern;
    pattern.before = 0;
    for (const char c : text) {
        if (c == '.') {
            if (pattern.point) break;
            pattern.point = true;
        } else if (c == '#') {
            ++(pattern.point ? pattern.decimals : pattern.before);
        }
    }
    // A field has at least one position before the point.
    pattern.before = std::max(pattern.before, 1);
    return pattern;
}

// The value in a field with `width` positions before the point: blanks, the
// "-", a "0" when there is no integer digit and room for it, the integer
// digits, then the point and exactly d decimals.
std::string fieldText(const DecimalDigits& value, int width, const Pattern& pattern) {
    const int point = value.pointPosition;
    const int used = std::max(point, 0) + (value.negative ? 1 : 0);
    const int leadingZero = (point <= 0 && used < width) ? 1 : 0;
    std::string text(static_cast<std::size_t>(std::max(width - used - leadingZero, 0)), ' ');
    if (value.negative) text += '-';
    if (leadingZero == 1) text += '0';
    for (int i = 0; i < point; ++i) text += digitAt(value, i);
    if (pattern.point) {
        text += '.';
        for (int i = 0; i < pattern.decimals; ++i) text += digitAt(value, point + i);
    }
    return text;
}

// The exponent form of a field: one position for the sign ("0" for a positive
// value when it is the only position before the point), the other n - 1
// positions and the d decimals for the leading significant digits, then the
// exponent. A lone "#" shows its one digit after the sign position.
std::string exponentText(const DecimalDigits& exact, const Pattern& pattern) {
    int lead = pattern.before - 1;
    if (lead + pattern.decimals < 1) lead = 1;
    const DecimalDigits value = roundDigits(exact, lead + pattern.decimals);
    std::string text;
    if (value.negative) {
        text += '-';
    } else {
        text += lead == 0 ? '0' : ' ';
    }
    for (int i = 0; i < lead; ++i) text += digitAt(value, i);
    if (pattern.point) {
        text += '.';
        for (int i = 0; i < pattern.decimals; ++i) text += digitAt(value, lead + i);
    }
    appendExponent(text, value.pointPosition - lead);
    return text;
}

// The "%" that marks a value too wide for its field.
std::string overflowText(std::string_view text) {
    std::string marked(1, '%');
    marked += text;
    return marked;
}

__extension__ typedef unsigned __int128 Wide;

// The fast road for the common field: a positive single from 2^-20 up to
// 2^24 in a field it fits, with at most 9 decimals. It expands nothing: the
// exact road writes out exactDecimalDigits, rounds them half-up to 16 significant
// digits (decimalDigits) and then half-up to the d-th decimal; here the
// single is m / 2^s and those two roundings are made on 128-bit whole
// numbers, which gives the same digits. False: the value takes the exact
// road.
constexpr int kFastMostDecimals = 9;

bool fastFieldText(float value, const Pattern& pattern, std::string& text) {
    if (!(value >= 0x1p-20f && value < 0x1p24f) || pattern.decimals > kFastMostDecimals) return false;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const Wide mantissa = (bits & 0x7FFFFFu) | 0x800000u;            // normal: the range above has no subnormal
    const int shift = 150 - static_cast<int>((bits >> 23) & 0xFFu);  // value = mantissa / 2^shift
    auto power10 = [](int count) {
        Wide p = 1;
        for (int i = 0; i < count; ++i) p *= 10u;
        return p;
    };
    // The exact value's decimal exponent: 0.d1d2... x 10^point, d1 not 0.
    int point = 0;
    if (shift <= 0) {
        const Wide whole = mantissa << -shift;
        for (Wide rest = whole; rest != 0; rest /= 10u) ++point;
    } else {
        const Wide one = static_cast<Wide>(1) << shift;
        Wide whole = mantissa >> shift;
        if (whole != 0) {
            for (; whole != 0; whole /= 10u) ++point;
        } else {
            for (Wide scaled = mantissa; scaled < one; scaled *= 10u) --point;
            ++point;
        }
    }
    // Half-up to 16 significant digits: kept / 10^decimals16.
    const int decimals16 = kFormDigits - point;
    Wide kept = 0;
    if (shift <= 0) {
        kept = (mantissa << -shift) * power10(decimals16);  // at most 8 digits: decimals16 >= 8
    } else {
        const Wide scaled = mantissa * power10(decimals16) * 2u + (static_cast<Wide>(1) << shift);
        kept = scaled >> (shift + 1);
    }
    // Half-up to d decimals: shown / 10^d.
    Wide shown = kept;
    if (decimals16 > pattern.decimals) {
        const Wide unit = power10(decimals16 - pattern.decimals);
        shown = (kept + unit / 2u) / unit;
    } else {
        shown *= power10(pattern.decimals - decimals16);
    }
    const Wide scale = power10(pattern.decimals);
    const auto whole = static_cast<std::uint64_t>(shown / scale);
    auto fraction = static_cast<std::uint64_t>(shown % scale);
    char digits[24];
    const int used =
        whole == 0 ? 0 : static_cast<int>(std::to_chars(digits, digits + sizeof digits, whole).ptr - digits);
    if (used > pattern.before) return false;  // too wide: the exact road marks it
    const int leadingZero = used == 0 ? 1 : 0;
    text.assign(static_cast<std::size_t>(pattern.before - used - leadingZero), ' ');
    if (leadingZero == 1) text += '0';
    text.append(digits, static_cast<std::size_t>(used));
    if (pattern.point) {
        text += '.';
        char decimals[kFastMostDecimals];
        for (int i = pattern.decimals - 1; i >= 0; --i) {
            decimals[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        text.append(decimals, static_cast<std::size_t>(pattern.decimals));
    }
    return true;
}

}  // namespace

// A finite single is a 24-bit whole number m times 2^e, e from -149 to 104:
// the whole number m x 2^e, or for a negative e the whole number m x 5^-e
// scaled by 10^e. Either is built in limbs, 2^32 or 5^14 at a time.
DecimalDigits exactDecimalDigits(float value) {
    if (!std::isfinite(value)) return zeroDigits(false);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const auto biased = static_cast<int>((bits >> 23) & 0xFFu);
    std::uint32_t mantissa = bits & 0x7FFFFFu;
    int exponent = -149;
    if (biased != 0) {
        mantissa |= 0x800000u;
        exponent = biased - 150;
    }
    if (mantissa == 0) return zeroDigits(false);

    Limbs number;
    number.limb[number.count++] = mantissa;  // below 2^24, one limb
    constexpr int kTwosAtATime = 32;
    constexpr int kFivesAtATime = 14;
    constexpr std::uint64_t kFivesFactor = 6'103'515'625u;  // 5^14
    if (exponent >= 0) {
        for (int left = exponent; left > 0; left -= kTwosAtATime) {
            multiplyLimbs(number, std::uint64_t{1} << std::min(left, kTwosAtATime));
        }
    } else {
        int left = -exponent;
        for (; left >= kFivesAtATime; left -= kFivesAtATime) multiplyLimbs(number, kFivesFactor);
        std::uint64_t factor = 1;
        for (; left > 0; --left) factor *= 5u;
        if (factor != 1) multiplyLimbs(number, factor);
    }

    // The digits, most significant first: the top limb without its leading
    // zeros, every other limb in all nine.
    char digits[kMostLimbs * kLimbDigits];
    int length = 0;
    for (std::uint32_t top = number.limb[number.count - 1]; top != 0; top /= 10) {
        digits[length++] = static_cast<char>('0' + top % 10);
    }
    std::reverse(digits, digits + length);
    for (int i = number.count - 2; i >= 0; --i) {
        std::uint32_t limb = number.limb[i];
        for (int digit = kLimbDigits - 1; digit >= 0; --digit) {
            digits[length + digit] = static_cast<char>('0' + limb % 10);
            limb /= 10;
        }
        length += kLimbDigits;
    }

    DecimalDigits result;
    result.negative = std::signbit(value);
    result.pointPosition = length + std::min(exponent, 0);
    while (digits[length - 1] == '0') --length;
    result.digits.assign(digits, static_cast<std::size_t>(length));
    return result;
}

DecimalDigits roundDigits(DecimalDigits value, int count) {
    if (isZero(value)) return value;
    if (count < 0) return zeroDigits(value.negative);
    if (static_cast<int>(value.digits.size()) <= count) return value;

    const bool up = value.digits[static_cast<std::size_t>(count)] >= '5';
    value.digits.resize(static_cast<std::size_t>(count));
    if (up) {
        int i = count - 1;
        while (i >= 0 && value.digits[static_cast<std::size_t>(i)] == '9') {
            value.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            value.digits.assign(1, '1');
            ++value.pointPosition;
        } else {
            ++value.digits[static_cast<std::size_t>(i)];
        }
    }
    while (!value.digits.empty() && value.digits.back() == '0') value.digits.pop_back();
    if (value.digits.empty()) return zeroDigits(value.negative);
    return value;
}

DecimalDigits decimalDigits(float value) {
    if (!std::isfinite(value)) return zeroDigits(false);
    return roundDigits(exactDecimalDigits(value), kFormDigits);
}

std::string formatFree(float value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    // A whole number of at most 7 digits is its digits: no rounding, no exponent.
    if (std::fabs(value) < 1e7f && value != 0 && value == std::trunc(value)) {
        char digits[16];
        digits[0] = value < 0 ? '-' : ' ';
        const auto end = std::to_chars(digits + 1, digits + sizeof digits, static_cast<long>(std::fabs(value))).ptr;
        return std::string(digits, end);
    }
    const DecimalDigits rounded = roundDigits(decimalDigits(value), kFreeDigits);
    if (isZero(rounded)) return " 0";

    const std::string& digits = rounded.digits;
    const int count = static_cast<int>(digits.size());
    const int point = rounded.pointPosition;
    std::string text(1, rounded.negative ? '-' : ' ');
    if (point > kFreeDigits || point - count < -kFreeDigits) {
        text += digits.front();
        if (count > 1) {
            text += '.';
            text.append(digits, 1);
        }
        appendExponent(text, point - 1);
    } else if (point <= 0) {
        text += '.';
        appendZeros(text, -point);
        text += digits;
    } else if (point < count) {
        text.append(digits, 0, static_cast<std::size_t>(point));
        text += '.';
        text.append(digits, static_cast<std::size_t>(point));
    } else {
        text += digits;
        appendZeros(text, point - count);
    }
    return text;
}

std::string formatPattern(std::string_view patternText, float value) {
    if (!std::isfinite(value)) return overflowText(nonFiniteText(value));
    const Pattern pattern = readPattern(patternText);
    if (std::string fast; fastFieldText(value, pattern, fast)) return fast;
    const DecimalDigits exact = decimalDigits(value);
    // The last kept digit is the d-th decimal.
    const DecimalDigits shown = roundDigits(exact, exact.pointPosition + pattern.decimals);
    const int used = std::max(shown.pointPosition, 0) + (shown.negative ? 1 : 0);
    if (used <= pattern.before) return fieldText(shown, pattern.before, pattern);
    if (used <= pattern.before + 4) return overflowText(fieldText(shown, used, pattern));
    return overflowText(exponentText(exact, pattern));
}

#if defined(__cpp_lib_to_chars)

namespace {

template <typename Real>
void appendShortest(std::string& text, Real value) {
    assert(std::isfinite(value));
    // Fixed notation of the largest double needs 309 digits.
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

std::string significantDecimal(double value, int digits) {
    assert(std::isfinite(value) && digits >= 1);
    char buffer[400];
    const std::to_chars_result scientific =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits - 1);
    const char* e = std::find(buffer, scientific.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), scientific.ptr, exponent);
    if (value != 0 && (exponent < -3 || exponent >= 7)) return std::string(buffer, scientific.ptr);
    const int decimals = std::max(0, digits - 1 - exponent);
    const std::to_chars_result fixed =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, fixed.ptr);
}

#endif

void appendWholeNumber(std::string& text, double value) {
    assert(value == std::trunc(value) && std::fabs(value) < 0x1p63);
    char buffer[24];
    text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value)).ptr);
}

std::string wholeNumber(double value) {
    std::string text;
    appendWholeNumber(text, value);
    return text;
}
