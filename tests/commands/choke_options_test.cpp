#include "commands/choke_options.h"

#include <gtest/gtest.h>

#include <string>

#include "common/answer_value.h"
#include "common/number_format.h"
#include "design/magnetic_circuit.h"

namespace {

TEST(ChokeOptions, QuantitiesWithTheirUnits) {
    struct Case {
        ChokeQuantity quantity;
        const char* value;
        double expected;  // the double nearest the decimal meant
    };
    const Case cases[] = {
        {ChokeQuantity::Inductance, "0.01", 0.01},
        {ChokeQuantity::Inductance, "10mH", 0.01},
        {ChokeQuantity::Inductance, "10 mH", 0.01},
        {ChokeQuantity::Inductance, "220uH", 220e-6},
        {ChokeQuantity::Inductance, "220\xC2\xB5H", 220e-6},  // micro sign
        {ChokeQuantity::Inductance, "220\xCE\xBCH", 220e-6},  // Greek mu
        {ChokeQuantity::Inductance, "1H", 1.0},
        {ChokeQuantity::Inductance, ".5mH", 0.5e-3},
        {ChokeQuantity::Inductance, "2.2e-4", 2.2e-4},
        {ChokeQuantity::Inductance, "2.2E2 uH", 2.2e-4},
        {ChokeQuantity::Inductance, "8.2mH", 8.2e-3},  // not 8.2 * 0.001, which is another double
        {ChokeQuantity::Current, "5", 5.0},
        {ChokeQuantity::Current, "5A", 5.0},
        {ChokeQuantity::Current, "+2.5 A", 2.5},
        {ChokeQuantity::Voltage, "15V", 15.0},
        {ChokeQuantity::Voltage, "230.", 230.0},
        {ChokeQuantity::Voltage, "1e-310", 1e-310},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        double value = -1;
        EXPECT_EQ(readQuantityOption(c.quantity, c.value, value), "");
        EXPECT_EQ(value, c.expected);
    }
    EXPECT_NE(8.2 * 0.001, 8.2e-3);
    EXPECT_NE(220 * 1e-6, 220e-6);
}

TEST(ChokeOptions, QuantitiesRefused) {
    struct Case {
        ChokeQuantity quantity;
        const char* value;
        const char* refusal;
    };
    // clang-format off
    const Case cases[] = {
        {ChokeQuantity::Inductance, "", "--inductance: no value, expected henries, as 0.01, 10mH, 220uH or 220\xC2\xB5H"},
        {ChokeQuantity::Inductance, "mH",
         "--inductance mH: not a number, expected henries, as 0.01, 10mH, 220uH or 220\xC2\xB5H"},
        {ChokeQuantity::Inductance, "10mA",
         "--inductance 10mA: unknown unit, expected henries, as 0.01, 10mH, 220uH or 220\xC2\xB5H"},
        {ChokeQuantity::Inductance, "10 mh",
         "--inductance '10 mh': unknown unit, expected henries, as 0.01, 10mH, 220uH or 220\xC2\xB5H"},
        {ChokeQuantity::Inductance, "10MH",
         "--inductance 10MH: unknown unit, expected henries, as 0.01, 10mH, 220uH or 220\xC2\xB5H"},
        {ChokeQuantity::Inductance, "1,5mH", "--inductance 1,5mH: write 1.5mH with a decimal point"},
        {ChokeQuantity::Current, "2,5 A", "--current '2,5 A': write '2.5 A' with a decimal point"},
        {ChokeQuantity::Current, "-2,5",
         "--current -2,5: unknown unit, expected amperes rms, as 5 or 5A"},
        {ChokeQuantity::Voltage, "2,5,1", "--voltage 2,5,1: write 2.5 with a decimal point"},
        {ChokeQuantity::Current, "5 A A", "--current '5 A A': unknown unit, expected amperes rms, as 5 or 5A"},
        {ChokeQuantity::Current, "5mA", "--current 5mA: unknown unit, expected amperes rms, as 5 or 5A"},
        {ChokeQuantity::Current, "5e", "--current 5e: unknown unit, expected amperes rms, as 5 or 5A"},
        {ChokeQuantity::Current, "-5", "--current -5: not above zero"},
        {ChokeQuantity::Current, "-0", "--current -0: not above zero"},
        {ChokeQuantity::Current, "0A", "--current 0A: not above zero"},
        {ChokeQuantity::Current, "inf", "--current inf: not a number, expected amperes rms, as 5 or 5A"},
        {ChokeQuantity::Current, "nan", "--current nan: not a number, expected amperes rms, as 5 or 5A"},
        {ChokeQuantity::Current, "0x10", "--current 0x10: unknown unit, expected amperes rms, as 5 or 5A"},
        {ChokeQuantity::Voltage, "1e999", "--voltage 1e999: too large a number"},
        {ChokeQuantity::Voltage, "1e99999999999999999999", "--voltage 1e99999999999999999999: too large a number"},
        {ChokeQuantity::Voltage, "1e-400", "--voltage 1e-400: too small a number to tell from zero"},
        {ChokeQuantity::Voltage, "0.000e-400", "--voltage 0.000e-400: not above zero"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        double value = -1;
        EXPECT_EQ(readQuantityOption(c.quantity, c.value, value), c.refusal);
        EXPECT_EQ(value, -1) << "a refused value is not stored";
    }
}

TEST(ChokeOptions, Bobbins) {
    DesignTables tables;
    loadDesignTables(tables);
    struct Case {
        const char* value;
        int column;  // 0: refused with the message
        int bobbin;
        const char* refusal;
    };
    const Case cases[] = {
        {"25x25", 1, 1, ""},
        {"32x40", 3, 3, ""},
        {"32 x 40", 3, 3, ""},
        {"32X40", 3, 3, ""},
        {"50x100", 7, 6, ""},
        {"28.0x35", 2, 2, ""},
        {"32x41", 0, 0, "--bobbin 32x41: not a standard bobbin, the stacks of column 32 are 32, 35, 40, 45, 50, 60"},
        {"30x40", 0, 0, "--bobbin 30x40: not a standard bobbin, the columns are 25, 28, 32, 36, 40, 45, 50"},
        {"40x32", 0, 0, "--bobbin 40x32: not a standard bobbin, the stacks of column 40 are 40, 45, 50, 60, 70, 80"},
        {"32*40", 0, 0, "--bobbin '32*40': not width x stack in mm, as 32x40"},
        {"32x", 0, 0, "--bobbin 32x: not width x stack in mm, as 32x40"},
        {"x40", 0, 0, "--bobbin x40: not width x stack in mm, as 32x40"},
        {"-32x40", 0, 0, "--bobbin -32x40: not width x stack in mm, as 32x40"},
        {"32x40x45", 0, 0, "--bobbin 32x40x45: not width x stack in mm, as 32x40"},
        {"", 0, 0, "--bobbin: no value, expected width x stack in mm, as 32x40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        BobbinRef bobbin;
        EXPECT_EQ(readBobbinOption(c.value, tables, bobbin), c.refusal);
        EXPECT_EQ(bobbin.column, c.column);
        EXPECT_EQ(bobbin.bobbin, c.bobbin);
    }
}

// The range that the refusals and the usage line write is the one the
// permeability is tested against, and both ends are taken.
TEST(ChokeOptions, PermeabilityRangeTextIsTheRange) {
    const std::size_t dash = kPermeabilityRangeText.find('-');
    ASSERT_NE(dash, std::string_view::npos);
    EXPECT_EQ(answerValue(kPermeabilityRangeText.substr(0, dash)), kLowestPermeability);
    EXPECT_EQ(answerValue(kPermeabilityRangeText.substr(dash + 1)), kHighestPermeability);
    for (const double mu : {kLowestPermeability, kHighestPermeability}) {
        double permeability = 0;
        EXPECT_EQ(readPermeabilityOption(wholeNumber(mu), permeability), "");
        EXPECT_EQ(permeability, mu);
    }
}

}  // namespace
