/*
 * Checks the reading of decimals in two stages: readDecimal finds how much of a text is a number
 * under a given rule, and decimalValue turns those digits into a double, optionally scaled by a
 * power of ten. One table covers the rules together, and a separate test covers the scaling and
 * the two ways out of the range of doubles.
 */
#include "common/decimal_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The rules the program's readers choose: the form's decimal field, the
// options' plain decimal and a choke quantity's number.
constexpr DecimalRule kFormDecimal{.digitNeeded = false};
// Without a point allowed, reading "1.5" ends after the 1, and a lone point gives a decimal of
// length 0 whose value is zero.
constexpr DecimalRule kFormWhole{.point = false, .digitNeeded = false};
constexpr DecimalRule kQuantity{.sign = true, .exponent = true};

// The value of what was read, as the readers take it: an infinity or zero
// beyond the doubles, on the side the digits stand.
double valueOf(const DecimalText& decimal) {
    bool tooLarge = false;
    // An empty result can mean too large or too small, and tooLarge tells which. The sign is
    // applied afterwards from the decimal, so "-1e999" becomes minus infinity.
    const std::optional<double> value = decimalValue(decimal, 0, tooLarge);
    const double magnitude = value ? *value : (tooLarge ? kInfinity : 0.0);
    return decimal.negative ? -magnitude : magnitude;
}

struct ReadRow {
    const char* name;
    std::string text;
    DecimalRule rule;
    // Length 0 is different from nothing: under the form's rules an empty answer is a decimal of
    // no characters, while the plain rule finds no decimal in it at all.
    std::optional<std::size_t> length;  // nothing: no decimal read
    double value;
};

// Reading stops at the first character that can't continue the number, and what was read so far
// stands. "1E2.5" gives 3 characters and the value 100, and "3E+" gives only the 3 because no
// digit follows the exponent's sign.
TEST(ReadDecimal, ReadsTheLongestDecimalTheRuleAllows) {
    const std::vector<ReadRow> rows = {
        {"decimal", "0.93", kPlainDecimal, 4, 0.93},
        {"leading point", ".5", kPlainDecimal, 2, 0.5},
        {"trailing point", "5.", kPlainDecimal, 2, 5.0},
        {"leading zeros", "0004", kPlainDecimal, 4, 4.0},
        {"nearest double", "0.3", kPlainDecimal, 3, 0.3},
        {"tie between doubles goes to even", "9007199254740993", kPlainDecimal, 16, 9007199254740992.0},
        {"forty digits", "1234567890123456789012345678901234567890", kPlainDecimal, 40, 1.2345678901234568e39},
        {"far left of the point leaves the doubles", std::string(400, '9'), kPlainDecimal, 400, kInfinity},
        {"far right of the point is zero", "." + std::string(400, '0') + "1", kPlainDecimal, 402, 0.0},
        {"stops at a comma", "1,5", kPlainDecimal, 1, 1.0},
        {"second point stops", "1.2.3", kPlainDecimal, 3, 1.2},
        {"stops at a unit", "12mH", kPlainDecimal, 2, 12.0},
        {"no sign in a plain decimal", "-1", kPlainDecimal, std::nullopt, 0},
        {"no exponent in a plain decimal", "1e3", kPlainDecimal, 1, 1.0},
        {"lone point has no digit", ".", kPlainDecimal, std::nullopt, 0},
        {"empty has no digit", "", kPlainDecimal, std::nullopt, 0},
        {"form: empty answer is zero", "", kFormDecimal, 0, 0.0},
        {"form: lone point is zero", ".", kFormDecimal, 1, 0.0},
        {"form: whole field stops at the point", "1.5", kFormWhole, 1, 1.0},
        {"form: a lone point is no whole answer", ".", kFormWhole, 0, 0.0},
        {"plus sign", "+7", kQuantity, 2, 7.0},
        {"minus sign", "-2.5", kQuantity, 4, -2.5},
        {"two signs", "--1", kQuantity, std::nullopt, 0},
        {"lone sign", "-", kQuantity, std::nullopt, 0},
        {"exponent E", "1E3", kQuantity, 3, 1000.0},
        {"exponent e negative", "1e-2", kQuantity, 4, 0.01},
        {"E without digits is left unread", "1E", kQuantity, 1, 1.0},
        {"E and sign without digits", "3E+", kQuantity, 1, 3.0},
        {"point after the exponent stops", "1E2.5", kQuantity, 3, 100.0},
        {"exponent without mantissa", "E5", kQuantity, std::nullopt, 0},
        {"a D is no exponent", "2D2", kQuantity, 1, 2.0},
        {"beyond the doubles", "1e999", kQuantity, 5, kInfinity},
        {"negative beyond the doubles", "-1e999", kQuantity, 6, -kInfinity},
        {"below the doubles", "1e-999", kQuantity, 6, 0.0},
        {"endless exponent", "1e99999999999999999999", kQuantity, 22, kInfinity},
        {"zero with a huge exponent", "0e99999999999", kQuantity, 13, 0.0},
    };
    for (const ReadRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<DecimalText> decimal = readDecimal(row.text, row.rule);
        // Asserted before either optional is read, so past this point a decimal also has an
        // expected length.
        ASSERT_EQ(decimal.has_value(), row.length.has_value());
        if (!decimal) continue;
        EXPECT_EQ(decimal->length, *row.length);
        EXPECT_EQ(valueOf(*decimal), row.value);
        // isDecimal asks for the whole text: "5." uses 2 of 2 characters and passes, "12mH" uses 2
        // of 4 and does not.
        EXPECT_EQ(isDecimal(row.text, row.rule), *row.length == row.text.size());
    }
}

TEST(DecimalValue, ThePowerOfTenOfAUnitIsRoundedOnceWithTheDigits) {
    const std::optional<DecimalText> decimal = readDecimal("220", kQuantity);
    ASSERT_TRUE(decimal);
    bool tooLarge = false;
    // 220e-6 read as one decimal, not 220 times the double nearest 1e-6.
    EXPECT_EQ(decimalValue(*decimal, -6, tooLarge), 220e-6);
    // 220e-400 lies below the doubles and gives nothing with the flag still false. It is tried
    // before 220e400, which sets the flag, so that the false is not left in doubt by an earlier
    // overflow.
    EXPECT_EQ(decimalValue(*decimal, -400, tooLarge), std::nullopt);
    EXPECT_FALSE(tooLarge);
    EXPECT_EQ(decimalValue(*decimal, 400, tooLarge), std::nullopt);
    EXPECT_TRUE(tooLarge);
}

}  // namespace
