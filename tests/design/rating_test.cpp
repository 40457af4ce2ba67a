#include "design/rating.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

DesignInputs makeInputs(int classChoice, int lossChoice, float Ks, float B, float densityCorrection) {
    DesignInputs inputs;
    inputs.classChoice = classChoice;
    inputs.insulationClass = insulationClassFor(classChoice);
    inputs.lossChoice = lossChoice;
    inputs.ws = lossFigureFor(lossChoice);
    inputs.Ks = Ks;
    inputs.B = B;
    inputs.densityCorrection = densityCorrection;
    inputs.column = 1;
    return inputs;
}

// The value rounded to the given number of significant digits, for
// comparison with a figure printed to that many digits.
double toSignificant(double value, int digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    return std::strtod(text, nullptr);
}

class Rating : public ::testing::Test {
protected:
    void SetUp() override { loadDesignTables(tables); }

    DesignTables tables;
};

// Class B, ws 1.7, Ks 0.93, B 1.1, correction 1.0. The intermediates are the
// held singles, which a 7-digit print does not always pin down: the winding
// term of 50 x 50 is held as 106733.25 and prints as 106733.2. The results
// are the figures to 5 significant digits.
struct WorkedRow {
    const char* name;
    int column;
    int bobbin;
    float dissipationTotal;
    float laminationLoss;
    float windingTerm;
    double currentDensity;
    double power;
    double voltageDrop;
    double voltsPerTurn;
};

constexpr WorkedRow kWorkedRows[] = {
    {"25 x 25", 1, 1, 643000.0f, 54520.7891f, 20826.0f, 5.3157, 113.18, 12.970, 0.14194},
    {"25 x 30", 1, 2, 682550.0f, 65424.9453f, 22214.3984f, 5.2707, 134.66, 11.431, 0.17033},
    {"25 x 35", 1, 3, 722100.0f, 76329.1016f, 23602.7988f, 5.2307, 155.91, 10.331, 0.19872},
    {"25 x 40", 1, 4, 761650.0f, 87233.2578f, 24991.1992f, 5.1948, 176.97, 9.5061, 0.22711},
    {"25 x 45", 1, 5, 801200.0f, 98137.4141f, 26379.5996f, 5.1625, 197.85, 8.8638, 0.25549},
    {"25 x 50", 1, 6, 840750.0f, 109041.578f, 27768.0f, 5.1333, 218.59, 8.3498, 0.28388},
    {"50 x 50", 7, 1, 1286000.0f, 218083.156f, 106733.25f, 3.1631, 1380.6, 3.8588, 0.56776},
    {"50 x 60", 7, 2, 1365100.0f, 261699.781f, 113848.797f, 3.1132, 1630.6, 3.3759, 0.68132},
    {"50 x 70", 7, 3, 1444200.0f, 305316.406f, 120964.352f, 3.0684, 1875.0, 3.0303, 0.79487},
    {"50 x 80", 7, 4, 1523300.0f, 348933.031f, 128079.898f, 3.0280, 2114.6, 2.7705, 0.90842},
    {"50 x 90", 7, 5, 1602400.0f, 392549.656f, 135195.453f, 2.9915, 2350.2, 2.5681, 1.0220},
    {"50 x 100", 7, 6, 1681500.0f, 436166.312f, 142311.0f, 2.9582, 2582.3, 2.4059, 1.1355},
};

TEST_F(Rating, WorkedExamplesOfTheFirstAndLastColumn) {
    const DesignInputs inputs = makeInputs(3, 2, 0.93f, 1.1f, 1.0f);
    for (const WorkedRow& expected : kWorkedRows) {
        SCOPED_TRACE(expected.name);
        const RatingSteps steps = computeRatingSteps(inputs, tables, expected.column, expected.bobbin);
        EXPECT_EQ(steps.dissipationTotal, expected.dissipationTotal);
        EXPECT_EQ(steps.laminationLoss, expected.laminationLoss);
        EXPECT_EQ(steps.windingTerm, expected.windingTerm);

        const RatingRow row = computeRatingRow(inputs, tables, expected.column, expected.bobbin);
        EXPECT_EQ(toSignificant(row.currentDensity, 5), expected.currentDensity);
        EXPECT_EQ(toSignificant(row.power, 5), expected.power);
        EXPECT_EQ(toSignificant(row.voltageDrop, 5), expected.voltageDrop);
        EXPECT_EQ(toSignificant(row.voltsPerTurn, 5), expected.voltsPerTurn);
    }
}

TEST_F(Rating, DissipationOfTheFirstBobbinSplitsIntoItsTwoTerms) {
    const RatingSteps steps = computeRatingSteps(makeInputs(3, 2, 0.93f, 1.1f, 1.0f), tables, 1, 1);
    EXPECT_EQ(steps.dissipation1, 301000.0f);
    EXPECT_EQ(steps.dissipation2, 342000.0f);
}

// Class A, ws 2.3, Ks 0.96, B 1.30 on 50 x 100: the lamination loss takes
// the largest share of the dissipation and the radicand is at its smallest.
TEST_F(Rating, SmallestRadicand) {
    const RatingSteps steps = computeRatingSteps(makeInputs(1, 1, 0.96f, 1.3f, 1.0f), tables, 7, 6);
    const double radicand = (static_cast<double>(steps.dissipationTotal) - static_cast<double>(steps.laminationLoss)) /
                            static_cast<double>(steps.windingTerm);
    EXPECT_EQ(toSignificant(radicand, 5), 2.3265);
    EXPECT_EQ(toSignificant(static_cast<double>(steps.laminationLoss) / steps.dissipationTotal, 4), 0.7325);
    EXPECT_EQ(toSignificant(steps.currentDensity, 5), 1.5253);
}

TEST_F(Rating, FiguresAtTheCornersOfTheInputDomain) {
    struct Case {
        const char* name;
        int classChoice;
        int lossChoice;
        float Ks;
        float B;
        float densityCorrection;
        int column;
        int bobbin;
        std::optional<double> currentDensity;
        std::optional<double> power;
        std::optional<double> voltageDrop;
        std::optional<double> voltsPerTurn;
    };
    const Case cases[] = {
        {"smallest density, drop; largest volts per turn", 1, 1, 0.96f, 1.3f, 0.9f, 7, 6, 1.3728, {}, 0.85886, 1.3853},
        {"largest density and drop", 4, 3, 0.90f, 0.9f, 1.3f, 1, 1, 8.0416, {}, 26.210, {}},
        {"smallest power and volts per turn", 1, 1, 0.90f, 0.9f, 0.9f, 1, 1, {}, 68.335, {}, 0.11239},
        {"largest power", 4, 3, 0.96f, 1.3f, 1.3f, 7, 6, {}, 4779.9, {}, 1.3853},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RatingRow row = computeRatingRow(makeInputs(c.classChoice, c.lossChoice, c.Ks, c.B, c.densityCorrection),
                                               tables, c.column, c.bobbin);
        if (c.currentDensity) {
            EXPECT_EQ(toSignificant(row.currentDensity, 5), *c.currentDensity);
        }
        if (c.power) {
            EXPECT_EQ(toSignificant(row.power, 5), *c.power);
        }
        if (c.voltageDrop) {
            EXPECT_EQ(toSignificant(row.voltageDrop, 5), *c.voltageDrop);
        }
        if (c.voltsPerTurn) {
            EXPECT_EQ(toSignificant(row.voltsPerTurn, 5), *c.voltsPerTurn);
        }
    }
}

// Over a grid of accepted inputs that takes in every corner: the extremes
// of each result are the ones reached at the corners above, and within a
// column power and volts per turn rise with the stack height while current
// density and voltage drop fall.
TEST_F(Rating, BoundsAndTrendsOverAGridOfAcceptedInputs) {
    const float KsValues[] = {0.90f, 0.93f, 0.96f};
    const float BValues[] = {0.90f, 1.0f, 1.1f, 1.2f, 1.3f};
    const float correctionValues[] = {0.90f, 1.0f, 1.1f, 1.3f};

    RatingRow lowest{1e30f, 1e30f, 1e30f, 1e30f};
    RatingRow highest{0.0f, 0.0f, 0.0f, 0.0f};
    int trendFaults = 0;
    for (int classChoice = 1; classChoice <= kClassCount; ++classChoice) {
        for (int lossChoice = 1; lossChoice <= kLossCount; ++lossChoice) {
            for (float Ks : KsValues) {
                for (float B : BValues) {
                    for (float correction : correctionValues) {
                        const DesignInputs inputs = makeInputs(classChoice, lossChoice, Ks, B, correction);
                        for (int column = 1; column <= kColumnCount; ++column) {
                            RatingRow previous;
                            for (int bobbin = 1; bobbin <= kBobbinCount; ++bobbin) {
                                const RatingRow row = computeRatingRow(inputs, tables, column, bobbin);
                                lowest.power = std::min(lowest.power, row.power);
                                lowest.currentDensity = std::min(lowest.currentDensity, row.currentDensity);
                                lowest.voltageDrop = std::min(lowest.voltageDrop, row.voltageDrop);
                                lowest.voltsPerTurn = std::min(lowest.voltsPerTurn, row.voltsPerTurn);
                                highest.power = std::max(highest.power, row.power);
                                highest.currentDensity = std::max(highest.currentDensity, row.currentDensity);
                                highest.voltageDrop = std::max(highest.voltageDrop, row.voltageDrop);
                                highest.voltsPerTurn = std::max(highest.voltsPerTurn, row.voltsPerTurn);
                                const bool trendHolds = bobbin == 1 || (row.power > previous.power &&
                                                                        row.voltsPerTurn > previous.voltsPerTurn &&
                                                                        row.currentDensity < previous.currentDensity &&
                                                                        row.voltageDrop < previous.voltageDrop);
                                if (!trendHolds && ++trendFaults <= 5) {
                                    ADD_FAILURE() << "trend broken: class " << classChoice << ", loss " << lossChoice
                                                  << ", Ks " << Ks << ", B " << B << ", correction " << correction
                                                  << ", column " << column << ", bobbin " << bobbin;
                                }
                                previous = row;
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(trendFaults, 0);
    EXPECT_EQ(toSignificant(lowest.currentDensity, 5), 1.3728);
    EXPECT_EQ(toSignificant(highest.currentDensity, 5), 8.0416);
    EXPECT_EQ(toSignificant(lowest.power, 5), 68.335);
    EXPECT_EQ(toSignificant(highest.power, 5), 4779.9);
    EXPECT_EQ(toSignificant(lowest.voltageDrop, 5), 0.85886);
    EXPECT_EQ(toSignificant(highest.voltageDrop, 5), 26.210);
    EXPECT_EQ(toSignificant(lowest.voltsPerTurn, 5), 0.11239);
    EXPECT_EQ(toSignificant(highest.voltsPerTurn, 5), 1.3853);
}

// The correction multiplies the root, so it scales current density, power
// and voltage drop alike (up to the rounding of each held step) and leaves
// volts per turn and everything before the root untouched.
TEST_F(Rating, DensityCorrectionScalesOnlyTheCurrentFigures) {
    struct Case {
        const char* name;
        int classChoice;
        int lossChoice;
        float Ks;
        float B;
        int column;
        int bobbin;
    };
    const Case cases[] = {
        {"class B middle", 3, 2, 0.93f, 1.1f, 4, 3},
        {"class A smallest radicand", 1, 1, 0.96f, 1.3f, 7, 6},
        {"class F first bobbin", 4, 3, 0.90f, 0.9f, 1, 1},
    };
    const double correction = static_cast<double>(1.3f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RatingSteps plain =
            computeRatingSteps(makeInputs(c.classChoice, c.lossChoice, c.Ks, c.B, 1.0f), tables, c.column, c.bobbin);
        const RatingSteps raised =
            computeRatingSteps(makeInputs(c.classChoice, c.lossChoice, c.Ks, c.B, 1.3f), tables, c.column, c.bobbin);
        EXPECT_EQ(raised.dissipationTotal, plain.dissipationTotal);
        EXPECT_EQ(raised.laminationLoss, plain.laminationLoss);
        EXPECT_EQ(raised.windingTerm, plain.windingTerm);
        EXPECT_EQ(raised.voltsPerTurn, plain.voltsPerTurn);
        const double tolerance = 4e-7;
        EXPECT_NEAR(raised.currentDensity / (plain.currentDensity * correction), 1.0, tolerance);
        EXPECT_NEAR(raised.power / (plain.power * correction), 1.0, tolerance);
        EXPECT_NEAR(raised.voltageDrop / (plain.voltageDrop * correction), 1.0, tolerance);
    }
}

}  // namespace
