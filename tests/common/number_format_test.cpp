/*
 * Checks how floats and doubles become decimal text, from the bottom layer up: first the digit
 * form (sign, significant digits, place of the decimal point), then its rounding, then the
 * finished texts. Expected results come from tables written by hand and from two reference
 * helpers: one reads digits out of snprintf, the other builds a pattern field from decimalDigits
 * and roundDigits. Since the second helper relies on those two functions, a failure in the
 * DecimalDigits tests should be settled before one in the large pattern comparison is believed.
 * The tests share no mutable state and can run in any order.
 */
#include "common/number_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Besides being a test value it gives std::nextafter its upward direction, which keeps the
// neighbour finite.
constexpr float kLargest = std::numeric_limits<float>::max();
// This is the smallest subnormal, 2^-149. numeric_limits::min() would give the smallest normal
// single instead, about 1.18E-38.
constexpr float kSmallest = std::numeric_limits<float>::denorm_min();

// A row reads as 0.digits times ten to the power pointPosition: 1000 is 0.1E4, so digits "1" and
// position 4, and 0.05 is 0.5E-1, so position -1. Trailing zeros are not kept, and zero is the
// single digit "0" at position 0.
struct DigitsRow {
    const char* name;
    float value;
    bool negative;
    const char* digits;
    int pointPosition;
};

TEST(DecimalDigits, SixteenDigitsOfTheExactValue) {
    // 2.3f is exactly 2.2999999523162841796875; its 17th digit is 1, so the first 16 stay as they
    // are. 1.7f is 1.7000000476837158203125; its 17th digit is 8, so the 16th goes from 5 to 6.
    const std::vector<DigitsRow> rows = {
        {"zero", 0.0f, false, "0", 0},
        {"negative zero is zero", -0.0f, false, "0", 0},
        {"whole number", 1000.0f, false, "1", 4},
        {"below one", 0.05f, false, "5000000074505806", -1},
        {"exact half", 0.125f, false, "125", 0},
        {"17th digit below 5 is cut", 2.3f, false, "2299999952316284", 1},
        {"17th digit 5 or more rounds up", 1.7f, false, "1700000047683716", 1},
        {"negative keeps its digits", -0.96f, true, "9599999785423279", 0},
        {"largest single", kLargest, false, "3402823466385289", 39},
        {"smallest single", kSmallest, false, "1401298464324817", -44},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const DecimalDigits digits = decimalDigits(row.value);
        // The sign is a flag apart from the digits: -0.96f sets it, while -0.0f has to come back
        // with it clear.
        EXPECT_EQ(digits.negative, row.negative);
        EXPECT_EQ(digits.digits, row.digits);
        EXPECT_EQ(digits.pointPosition, row.pointPosition);
    }
}

// The exact value as printf writes a double: every digit, as many decimals
// as asked, and 149 decimals end every single's expansion. Read back into
// significant digits and the point's position.
DecimalDigits printfDigits(float value) {
    // The longest text is the negative largest single: a minus, 39 integer digits, the point, 149
    // decimals and the terminator, 191 characters in all.
    char buffer[256];
    // Each single converts to double without rounding, so the digits printed are those of the
    // single itself.
    std::snprintf(buffer, sizeof buffer, "%.149f", static_cast<double>(value));
    std::string text(buffer);
    DecimalDigits expected;
    expected.negative = text.front() == '-';
    if (expected.negative) text.erase(0, 1);
    // The point's index equals the number of integer digits once the minus is gone. It has to be
    // taken before the point is erased, after which the text is digits only.
    const std::size_t point = text.find('.');
    text.erase(point, 1);
    const std::size_t first = text.find_first_not_of('0');
    // Zero has no significant digit to find. Returning a fresh value rather than expected also
    // drops the minus that printf writes for -0.0f.
    if (first == std::string::npos) return DecimalDigits{};
    // For 0.05 the text is "0.05...", so point is 1 and the first nonzero digit has index 2 after
    // the erase, giving -1. Both are cast first because an unsigned subtraction would wrap round
    // instead of going negative.
    expected.pointPosition = static_cast<int>(point) - static_cast<int>(first);
    expected.digits = text.substr(first, text.find_last_not_of('0') + 1 - first);
    return expected;
}

float singleOfBits(std::uint32_t bits) {
    float value = 0;
    // Copying the bytes is the defined way to reinterpret them; reading the integer through a
    // float pointer would break the aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Every exponent with the mantissas at its ends and between (so every power
// of two, every subnormal's exponent, the largest single), the singles at
// and beside each power of ten, and random bit patterns, both signs.
TEST(DecimalDigits, ExactExpansionMatchesPrintf) {
    std::vector<float> values;
    // Exponent field 0 holds zero and the subnormals. Field 255 is left out because it encodes
    // infinity and NaN, which have no decimal expansion.
    for (std::uint32_t exponent = 0; exponent <= 254; ++exponent) {
        for (std::uint32_t mantissa : {0u, 1u, 2u, 3u, 0x2AAAAAu, 0x400000u, 0x555555u, 0x7FFFFEu, 0x7FFFFFu}) {
            values.push_back(singleOfBits(exponent << 23 | mantissa));
        }
    }
    // 1E-46 lies below half of the smallest single and converts to 0, so its upper neighbour
    // brings in the smallest single. 1E38 is the last power of ten that a float can hold.
    for (int power = -46; power <= 38; ++power) {
        const float nearest = static_cast<float>(std::pow(10.0, power));
        values.insert(values.end(), {nearest, std::nextafter(nearest, 0.0f), std::nextafter(nearest, kLargest)});
    }
    // A fixed seed makes the bit patterns the same on each run, so a failure can be repeated.
    std::mt19937 random(19);
    for (int i = 0; i < 200000; ++i) {
        const float value = singleOfBits(static_cast<std::uint32_t>(random()));
        // About one pattern in 256 is an infinity or NaN. printf writes those without a point, and
        // printfDigits would then throw when it erases at npos.
        if (std::isfinite(value)) values.push_back(value);
    }
    // The count is taken before the loop because the loop appends to the same vector; testing
    // against values.size() would never end.
    const std::size_t unsigned_count = values.size();
    for (std::size_t i = 0; i < unsigned_count; ++i) values.push_back(-values[i]);

    int wrong = 0;
    for (float value : values) {
        const DecimalDigits expected = printfDigits(value);
        const DecimalDigits digits = exactDecimalDigits(value);
        if (digits.negative != expected.negative || digits.digits != expected.digits ||
            digits.pointPosition != expected.pointPosition) {
            // The hexadecimal form names the exact single, which a default decimal print of six
            // digits could not. The loop stops at ten failures so that one broken rule does not
            // flood the log.
            ADD_FAILURE() << std::hexfloat << value << ": " << (digits.negative ? "-" : "") << "0." << digits.digits
                          << "E" << digits.pointPosition << ", printf " << (expected.negative ? "-" : "") << "0."
                          << expected.digits << "E" << expected.pointPosition;
            if (++wrong == 10) break;
        }
    }
    // Infinity and NaN yield the same digits as zero, so the digits alone cannot tell them apart.
    EXPECT_EQ(exactDecimalDigits(std::numeric_limits<float>::infinity()).digits, "0");
    EXPECT_EQ(exactDecimalDigits(std::numeric_limits<float>::quiet_NaN()).digits, "0");
}

// count is the number of significant digits to keep, counted from the first digit and not from the
// decimal point. It may be zero or negative when the place to round at lies left of the first
// digit.
struct RoundRow {
    const char* name;
    DecimalDigits value;
    int count;
    DecimalDigits expected;
};

TEST(DecimalDigits, RoundsHalfAwayFromZero) {
    // "9995" at position 2 is 99.95; kept to three digits it becomes 100, written as "1" at
    // position 3. With count 0 the first digit alone decides: 0.05 goes up to "1" at position 0,
    // which is 0.1, while 0.049 becomes zero. A value rounded to zero keeps its sign flag, which
    // is how the pattern tests come to expect "-.00".
    const std::vector<RoundRow> rows = {
        {"short enough is unchanged", {false, "123", 3}, 7, {false, "123", 3}},
        {"below the half is cut", {false, "12345664", 8}, 7, {false, "1234566", 8}},
        {"the half goes up", {false, "12345665", 8}, 7, {false, "1234567", 8}},
        {"carry through nines", {false, "16777215", 8}, 7, {false, "1677722", 8}},
        {"carry out of the first digit", {false, "9995", 2}, 3, {false, "1", 3}},
        {"trailing zeros dropped", {false, "1204", 4}, 3, {false, "12", 4}},
        {"negative rounds its magnitude", {true, "25", 1}, 1, {true, "3", 1}},
        {"count 0 and first digit 5", {false, "5", -1}, 0, {false, "1", 0}},
        {"count 0 and first digit 4", {false, "49", -1}, 0, {false, "0", 0}},
        {"negative count gives zero with its sign", {true, "9", -3}, -1, {true, "0", 0}},
        {"zero stays zero", {false, "0", 0}, 0, {false, "0", 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const DecimalDigits rounded = roundDigits(row.value, row.count);
        EXPECT_EQ(rounded.negative, row.expected.negative);
        EXPECT_EQ(rounded.digits, row.expected.digits);
        EXPECT_EQ(rounded.pointPosition, row.expected.pointPosition);
    }
}

// The first character of text is the sign place, a blank or a minus, so positive and negative
// numbers line up.
struct FreeRow {
    const char* name;
    float value;
    const char* text;
};

TEST(FormatFree, ShortFreeFormat) {
    // The value is first rounded to seven significant digits, and the form is chosen from the
    // result. 8388607.5 becomes 8388608 and stays plain, while 12345678 needs an eighth integer
    // digit and takes an exponent. At the small end the place of the last digit counts: .0001234
    // ends at 1E-07 and stays plain, 0.00001234 ends at 1E-08 and becomes 1.234E-05.
    const std::vector<FreeRow> rows = {
        {"loss figure 2.3", 2.3f, " 2.3"},
        {"loss figure 1.7", 1.7f, " 1.7"},
        {"no zero before the point", 0.93f, " .93"},
        {"zero after the point", 0.05f, " .05"},
        {"tenth", 0.1f, " .1"},
        {"whole number", 25.0f, " 25"},
        {"trailing zeros written", 100.0f, " 100"},
        {"integer and decimals", 123.456f, " 123.456"},
        {"seven digits plain", 1234567.0f, " 1234567"},
        {"a million", 1000000.0f, " 1000000"},
        {"largest whole written plain", 9999999.0f, " 9999999"},
        {"seven digits with decimals", 1234.567f, " 1234.567"},
        {"seven digits of a single just below", 9.999999f, " 9.999999"},
        {"a half rounds up to seven digits", 8388607.5f, " 8388608"},
        {"seven digits after the point", 0.1234567f, " .1234567"},
        {"negative whole", -25.0f, "-25"},
        {"eight digits go to exponent", 12345678.0f, " 1.234568E+07"},
        {"single digit exponent form", 10000000.0f, " 1E+07"},
        {"half at the 8th digit rounds up", 16777215.0f, " 1.677722E+07"},
        {"half rounds away, not to even", 12345665.0f, " 1.234567E+07"},
        {"last digit at 1E-07 stays plain", 0.0001234f, " .0001234"},
        {"last digit below 1E-07", 0.00001234f, " 1.234E-05"},
        {"1E-07 plain", 0.0000001f, " .0000001"},
        {"1.5E-07 exponent", 0.00000015f, " 1.5E-07"},
        {"1E-08", 0.00000001f, " 1E-08"},
        {"rounding carries to a new digit", std::nextafter(2.0f, 0.0f), " 2"},
        {"largest below one", std::nextafter(1.0f, 0.0f), " .9999999"},
        {"zero", 0.0f, " 0"},
        {"negative zero", -0.0f, " 0"},
        {"negative", -2.3f, "-2.3"},
        {"negative below one", -0.5f, "-.5"},
        {"negative exponent form", -12345678.0f, "-1.234568E+07"},
        {"largest single", kLargest, " 3.402823E+38"},
        {"smallest single", kSmallest, " 1.401298E-45"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(formatFree(row.value), row.text);
    }
}

TEST(FormatFree, ValuesThatAreNotNumbersStayShort) {
    EXPECT_EQ(formatFree(std::numeric_limits<float>::infinity()), " INF");
    EXPECT_EQ(formatFree(-std::numeric_limits<float>::infinity()), "-INF");
    EXPECT_EQ(formatFree(std::numeric_limits<float>::quiet_NaN()), " NAN");
    // A pattern cannot hold infinity, so the result is the percent sign followed by the free form,
    // its sign blank included.
    EXPECT_EQ(formatPattern("#.##", std::numeric_limits<float>::infinity()), "% INF");
}

struct PatternRow {
    const char* name;
    const char* pattern;
    float value;
    const char* text;
};

TEST(FormatPattern, FixedFields) {
    // A minus uses up one position before the point, and the zero before the point is written only
    // if a position is still free: -0.5 is "-.50" in "#.##" but "-0.50" in "##.##". Rounding goes
    // by the held single, not by the literal: 0.005f is about 0.00499999989 and gives 0.00,
    // whereas 0.125f is an exact half and gives 0.13.
    const std::vector<PatternRow> rows = {
        {"zero before the point", "#.##", 0.93f, "0.93"},
        {"decimals padded", "#.##", 1.2f, "1.20"},
        {"1.3", "#.##", 1.3f, "1.30"},
        {"0.9", "#.##", 0.9f, "0.90"},
        {"zero", "#.##", 0.0f, "0.00"},
        {"below the last decimal", "#.##", 0.004f, "0.00"},
        {"single of 0.005 lies below the half", "#.##", 0.005f, "0.00"},
        {"single of 1.005 lies below the half", "#.##", 1.005f, "1.00"},
        {"exact half rounds away", "#.##", 0.125f, "0.13"},
        {"sign takes the only position", "#.##", -0.5f, "-.50"},
        {"negative that rounds to zero keeps its sign", "#.##", -0.004f, "-.00"},
        {"one decimal", "#.#", 2.3f, "2.3"},
        {"single of 0.05 lies above the half", "#.#", 0.05f, "0.1"},
        {"two positions pad with a blank", "##.##", 0.85886f, " 0.86"},
        {"rounding up the last decimal", "##.##", 9.506f, " 9.51"},
        {"field full", "##.##", 26.21f, "26.21"},
        {"room for sign and zero", "##.##", -0.5f, "-0.50"},
        {"four decimals", "#.####", 0.11239f, "0.1124"},
        {"four decimals above one", "#.####", 1.3853f, "1.3853"},
        {"whole field", "####", 68.335f, "  68"},
        {"carry into a new digit", "####", 4779.9f, "4780"},
        {"below the half is zero", "####", 0.4f, "   0"},
        {"above the half is one", "####", 0.6f, "   1"},
        {"half of a unit rounds away", "####", 2.5f, "   3"},
        {"123.5", "####", 123.5f, " 124"},
        {"largest that fits", "####", 9999.4f, "9999"},
        {"negative whole", "####", -12.0f, " -12"},
        {"negative zero of a whole field", "####", -0.4f, "  -0"},
        {"other n and d", "###.###", 3.14159f, "  3.142"},
        {"many decimals", "#.######", 0.1f, "0.100000"},
        // Exactly 0.10010015219449996..., whose 16-digit form 0.1001001521945
        // rounds up at the 12th decimal where the exact value would not.
        {"decimals rounded from the 16-digit form", "#.############", 0.100100152f, "0.100100152195"},
        {"lone position", "#", 5.0f, "5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(formatPattern(row.pattern, row.value), row.text);
    }
}

// The field as the exact digits give it: the 16-digit form rounded to the
// d-th decimal, right-aligned; empty when it does not fit.
std::string fieldFromExactDigits(int before, int decimals, float value) {
    const DecimalDigits exact = decimalDigits(value);
    // Adding the decimals to the point's position turns a place after the point into a count of
    // significant digits. 26.21f has position 2, so two decimals keep 4 digits; 0.004f has
    // position -2 and keeps 0, which rounds it to zero.
    const DecimalDigits shown = roundDigits(exact, exact.pointPosition + decimals);
    const bool zero = shown.digits == "0";
    const int point = zero ? 0 : shown.pointPosition;
    // These are the positions before the point that cannot be given up: integer digits and the
    // minus. The zero in front of the point is left out because it may be omitted.
    const int used = std::max(point, 0) + (shown.negative ? 1 : 0);
    if (used > before) return "";
    // An index outside the digits stands for a zero: negative ones are zeros just after the point,
    // later ones are dropped trailing zeros. 0.05 has point -1, so its decimals are digit(-1) and
    // digit(0), giving "05".
    auto digit = [&](int i) {
        return zero || i < 0 || i >= static_cast<int>(shown.digits.size()) ? '0'
                                                                           : shown.digits[static_cast<std::size_t>(i)];
    };
    // One blank fewer is written when a zero will stand before the point. The count cannot go
    // negative, since used is at most before here and the extra 1 is taken only when used is
    // smaller.
    std::string text(static_cast<std::size_t>(before - used - (point <= 0 && used < before ? 1 : 0)), ' ');
    if (shown.negative) text += '-';
    if (point <= 0 && used < before) text += '0';
    for (int i = 0; i < point; ++i) text += digit(i);
    if (decimals > 0) text += '.';
    for (int i = 0; i < decimals; ++i) text += digit(point + i);
    return text;
}

// Every field the tables use, and others, against the exact digits: exact
// halves of the last decimal, the singles on either side of each half, and
// singles spread over the whole range of magnitudes a field may take.
TEST(FormatPattern, EveryFieldMatchesTheExactDigits) {
    // before and decimals restate the pattern's positions on each side of the point by hand, so
    // the reference does not depend on the pattern being parsed; they must be changed together
    // with it.
    struct Field {
        const char* pattern;
        int before, decimals;
    };
    const Field fields[] = {{"####", 4, 0},    {"#.##", 1, 2},        {"##.##", 2, 2},      {"#.####", 1, 4},
                            {"###.###", 3, 3}, {"#.#########", 1, 9}, {"########.#", 8, 1}, {"#", 1, 0}};
    std::vector<float> values = {0.125f, 0.375f, 2.5f, 123.5f, 1.0625f, 0.5f, 0.0625f, 9999.5f, 9.995f, 0.995f};
    for (int step = 0; step < 4000; ++step) {
        // Halves of each field's last decimal, and the singles beside them.
        for (int decimals : {0, 1, 2, 3, 4}) {
            // Few of these halves exist exactly as singles. Step 12 with two decimals gives 0.125,
            // which does, but step 0 gives 0.005, whose nearest single lies just below; the two
            // neighbours make sure both sides of the half are tried.
            const float half = static_cast<float>((step + 0.5) / std::pow(10.0, decimals));
            values.push_back(half);
            values.push_back(std::nextafter(half, 0.0f));
            values.push_back(std::nextafter(half, kLargest));
        }
    }
    for (float v = 0x1p-22f; v < 0x1p25f; v *= 1.0009765625f) values.push_back(v);  // 2^-22 to 2^25, ~1 in 1024 apart
    // -1.5 is the only negative value in the set: it fits "##.##" as "-1.50" and overflows "#.##",
    // where sign and digit need two positions.
    for (float v : {0x1p-20f, 0x1p24f, 16777215.0f, 9999999.0f, 0.0f, -1.5f}) values.push_back(v);
    int compared = 0;
    for (const Field& field : fields) {
        for (float value : values) {
            const std::string exact = fieldFromExactDigits(field.before, field.decimals, value);
            const std::string text = formatPattern(field.pattern, value);
            if (exact.empty()) {
                // Only the leading percent sign is checked for a value that does not fit; the
                // overflow tables check the rest of such texts.
                ASSERT_EQ(text.front(), '%') << field.pattern << " " << value;
                continue;
            }
            ASSERT_EQ(text, exact) << field.pattern << " " << std::hexfloat << value;
            ++compared;
        }
    }
    // Values that overflow are skipped above, so without this floor the test could pass having
    // compared next to nothing.
    EXPECT_GT(compared, 100000);
}

TEST(FormatPattern, OverflowWrittenInFullAfterPercent) {
    // Whether a value fits is decided after rounding: 9.96 with one decimal becomes 10.0 and no
    // longer fits one position. Up to four integer digits more than the field has are still
    // written out, with the pattern's decimals kept.
    const std::vector<PatternRow> rows = {
        {"two integer digits in one position", "#.##", 12.5f, "%12.50"},
        {"the minus needs the only position", "#.##", -1.5f, "%-1.50"},
        {"rounding makes a digit more", "#.#", 9.96f, "%10.0"},
        {"single of 99.995 lies above the half", "##.##", 99.995f, "%100.00"},
        {"negative two digits", "##.##", -12.5f, "%-12.50"},
        {"five digits", "####", 12345.0f, "%12345"},
        {"9999.5 rounds out of the field", "####", 9999.5f, "%10000"},
        {"four digits too many still in full", "####", 12345678.0f, "%12345678"},
        {"four over one position", "#.##", 99999.0f, "%99999.00"},
        {"lone position", "#", 12.0f, "%12"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(formatPattern(row.pattern, row.value), row.text);
    }
}

TEST(FormatPattern, FarOverflowInExponentForm) {
    // Each value here has five integer digits more than its pattern has positions. One position is
    // set aside for the sign and the others take digits: "####" shows a blank and 123, so
    // 123456789 becomes 123E+06. With "#.##" only the two decimals remain, so 999999 rounds from
    // .99 to 1.0 and is written as 0.10E+07.
    const std::vector<PatternRow> rows = {
        {"one position shows 0 for the sign", "#.##", 123456.0f, "%0.12E+06"},
        {"blank sign and three digits", "####", 123456789.0f, "% 123E+06"},
        {"rounding carries into the exponent", "#.##", 999999.0f, "%0.10E+07"},
        {"exponent digits round half away", "#.##", 125000.0f, "%0.13E+06"},
        {"negative with one position", "#.##", -123456.0f, "%-.12E+06"},
        {"negative with two positions", "##.##", -1234567.0f, "%-1.23E+06"},
        {"lone position shows one digit", "#", 123456.0f, "% 1E+05"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(formatPattern(row.pattern, row.value), row.text);
    }
}

TEST(ShortestDecimal, FixedNotationOfTheFewestDigitsThatReadBack) {
    struct Case {
        const char* name;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {"held 0.32 lies below it", 0.32f, "0.32"},
        {"whole number without a point", 1.0f, "1"},
        {"a rating", 113.178139f, "113.17814"},
        {"zero", 0.0f, "0"},
        {"small, no exponent", 1e-7f, "0.0000001"},
        {"two to the 24th", 16777216.0f, "16777216"},
        {"negative", -0.5f, "-0.5"},
        // As many characters as the rounded form, and exact: of equal lengths the nearest is written.
        {"largest single in full", std::numeric_limits<float>::max(), "340282346638528859811704183484516925440"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shortestDecimal(c.value), c.text);
    }
    // The argument's type decides how many digits are needed. As a double, 0.1f is a different
    // number from 0.1 and takes 17 digits, so widening a single before the call changes its text.
    EXPECT_EQ(shortestDecimal(0.1), "0.1");
    EXPECT_EQ(shortestDecimal(static_cast<double>(0.1f)), "0.10000000149011612");
}

TEST(ShortestDecimal, ReadsBackAsTheSameSingle) {
    std::mt19937 random(11);
    // Drawing the exponent evenly gives each power of ten between 1E-08 and 1E+05 about the same
    // share of values; drawing the value itself would leave hardly any small ones.
    std::uniform_real_distribution<float> magnitude(-8.0f, 5.0f);
    for (int i = 0; i < 10000; ++i) {
        const float value = std::pow(10.0f, magnitude(random));
        const std::string text = shortestDecimal(value);
        SCOPED_TRACE(text);
        // from_chars also accepts an exponent, so reading back alone would not prove that the
        // notation is fixed.
        ASSERT_EQ(text.find_first_not_of("0123456789."), std::string::npos);
        float back = 0;
        // If parsing fails, back keeps its 0 and the comparison fails, because the generated
        // values are all positive.
        std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(back, value);
    }
}

// Four significant digits, as the winding sheet writes its figures: the
// exponent form begins below 0.001 and at 10^7, counted after rounding.
TEST(SignificantDecimal, FixedNotationBetweenAThousandthAndTenMillion) {
    struct Case {
        const char* name;
        double value;
        const char* text;
    };
    // 0.00099996 is below the limit but becomes 0.001000 with four digits, so it stays fixed;
    // 9999999 becomes 1.000e+07 and does not. Digits before the point are not rounded away in
    // fixed form: 9994999 is written whole.
    const Case cases[] = {
        {"zero", 0.0, "0.000"},
        {"a reactive power", 78.53981633974483, "78.54"},
        {"a thousandth is still fixed", 0.001, "0.001000"},
        {"just below a thousandth", 0.0009999, "9.999e-04"},
        {"rounds up to a thousandth", 0.00099996, "0.001000"},
        {"a tiny power", 3.14159e-4, "3.142e-04"},
        {"a whole number keeps its digits", 1234567.0, "1234567"},
        {"just below ten million", 9994999.0, "9994999"},
        {"rounds up to ten million", 9999999.0, "1.000e+07"},
        {"ten million", 1e7, "1.000e+07"},
        {"negative", -0.5, "-0.5000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(significantDecimal(c.value, 4), c.text);
    }
}

// Whole numbers as the table's bobbin sizes and the sheet's turns are
// written: all digits, no point, up to the ends of the 64-bit integers.
TEST(WholeNumber, AllItsDigits) {
    struct Case {
        const char* name;
        double value;
        const char* text;
    };
    // Doubles just below 2^63 are 1024 apart, so 2^63 - 1024 is the largest one that a signed
    // 64-bit integer can hold.
    const Case cases[] = {
        {"a column width", 25.0, "25"},
        {"zero", 0.0, "0"},
        {"negative", -3.0, "-3"},
        {"past the 32-bit integers", 4294967296.0, "4294967296"},
        {"last double below 2^63", 0x1p63 - 1024.0, "9223372036854774784"},
        {"negative, last double above -2^63", -0x1p63 + 1024.0, "-9223372036854774784"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wholeNumber(c.value), c.text);
        // Starting from a text that is not empty shows that the number is added at the end and
        // does not replace what is there.
        std::string appended = "n=";
        appendWholeNumber(appended, c.value);
        EXPECT_EQ(appended, std::string("n=") + c.text);
    }
}

}  // namespace
