#include "design/winding_design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "design/choke_choice.h"

namespace {

ChokeInputs defaultChoke(double inductance, double current) {
    ChokeInputs inputs;
    inputs.inductance = inductance;
    inputs.current = current;
    inputs.voltage = voltageFor(inductance, current, 50.0);
    inputs.rating.classChoice = 3;
    inputs.rating.insulationClass = insulationClassFor(3);
    inputs.rating.lossChoice = 2;
    inputs.rating.ws = lossFigureFor(2);
    inputs.rating.Ks = 0.93f;
    inputs.rating.B = 1.1f;
    inputs.rating.densityCorrection = 1.0f;
    return inputs;
}

// 10 mH at 5 A, class B, ws 1.7, Ks 0.93, B 1.1, correction 1.0, by hand:
//   V = 2π·50·0.01·5 = 15.708 V, Q = V·I = 78.540 VA.
//   25 x 25 is the smallest bobbin; its row: P 113.18 VA, J 5.3157 A/mm²,
//   Vt 0.14194 V, Kr 0.32. P ≥ Q.
//   N = ⌈15.708 / 0.14194⌉ = ⌈110.67⌉ = 111.
//   s = 5 / 5.3157 = 0.9406 mm²: 1.00 mm gives 0.7854, 1.12 mm gives 0.9852.
//   fill = 111·0.9852 / (12.5·37.5) = 109.36 / 468.75 = 0.2333 ≤ 0.32.
//   Ac = 25·25·0.93 = 581.25 mm², √Ac = 24.109 mm, G = 37.5 mm.
//   lg₀ = 4π·10⁻⁷·111²·581.25·10⁻⁶ / 0.01 = 0.89995 mm; the fringing raises
//   it: F(0.89995) = 1 + 0.03733·ln(83.34) = 1.1651 → 1.0486 → ... → l = 1.0697 mm,
//   where F(1.0697) = 1 + 0.04437·ln(70.11) = 1.1886 and 0.89995·1.1886 = 1.0697.
//   Spacer l/2 = 0.5348 mm.
//   B' = 1.1·110.67/111 = 1.0967 T.
//   MLT = 2·(25 + 25) + π·25/2 = 139.27 mm.
//   ρ = 0.017241·(1 + 0.00393·(40 + 80 − 20)) = 0.024017 Ω·mm²/m.
//   R = 0.024017·111·0.13927 / 0.9852 = 0.3768 Ω; Pcu = 0.3768·25 = 9.421 W;
//   drop = 100·0.3768·5 / 15.708 = 11.995 %; J' = 5 / 0.9852 = 5.075 A/mm².
//   Iron: 6·25²·25·0.93·7.6·10⁻⁶ = 0.6626 kg, Pfe = 1.7·1.0967²·0.6626 = 1.355 W.
//   Copper: 8.89·10⁻⁶·111·139.27·0.9852 = 0.1354 kg.
TEST(WindingDesign, TenMillihenriesAtFiveAmperes) {
    DesignTables tables;
    loadDesignTables(tables);
    const ChokeInputs inputs = defaultChoke(0.01, 5.0);
    EXPECT_NEAR(inputs.voltage, 15.708, 0.0005);

    const ChokeChoice choice = chooseBobbin(inputs, tables);
    ASSERT_EQ(choice.outcome, ChokeOutcome::Designed);
    EXPECT_NEAR(choice.reactivePower, 78.540, 0.0005);
    EXPECT_TRUE(choice.warnings.empty());

    const BobbinDesign& d = choice.chosen;
    EXPECT_EQ(d.bobbin.column, 1);
    EXPECT_EQ(d.bobbin.bobbin, 1);
    EXPECT_EQ(d.turns, 111);
    EXPECT_EQ(d.wire.strands, 1);
    EXPECT_EQ(d.wire.diameter, 1.12);
    EXPECT_NEAR(d.fill, 0.2333, 0.00005);
    EXPECT_TRUE(d.gap.settled);
    EXPECT_NEAR(d.gapUnfringed, 0.89995, 0.000005);
    EXPECT_NEAR(d.gap.length, 1.0697, 0.00005);
    EXPECT_NEAR(d.spacer, 0.5348, 0.00005);
    EXPECT_NEAR(d.fluxDensity, 1.0967, 0.00005);
    EXPECT_NEAR(d.meanTurn, 139.27, 0.005);
    EXPECT_NEAR(d.resistivity, 0.024017, 0.0000005);
    EXPECT_NEAR(d.resistance, 0.3768, 0.00005);
    EXPECT_NEAR(d.copperLoss, 9.421, 0.0005);
    EXPECT_NEAR(d.drop, 11.995, 0.0005);
    EXPECT_NEAR(d.currentDensity, 5.075, 0.0005);
    EXPECT_NEAR(d.ironMass, 0.6626, 0.00005);
    EXPECT_NEAR(d.ironLoss, 1.355, 0.0005);
    EXPECT_NEAR(d.copperMass, 0.1354, 0.00005);
}

TEST(WindingDesign, TheThirdQuantityFollowsFromTheOtherTwo) {
    const double f = 50.0;
    EXPECT_NEAR(voltageFor(0.01, 5.0, f), 5 * std::numbers::pi, 1e-12);
    EXPECT_NEAR(currentFor(0.01, 5 * std::numbers::pi, f), 5.0, 1e-12);
    EXPECT_NEAR(inductanceFor(5.0, 5 * std::numbers::pi, f), 0.01, 1e-15);
}

TEST(WindingDesign, WireForASection) {
    const double a = wireSection(2.5);  // the thickest strand, 4.9087 mm²
    struct Case {
        const char* name;
        double section;
        double strands;
        double diameter;
    };
    const Case cases[] = {
        {"thinner than the thinnest", 0.001, 1, 0.100},
        {"exactly 1.12 mm", wireSection(1.12), 1, 1.12},
        {"just above 1.12 mm", wireSection(1.12) * (1 + 1e-12), 1, 1.25},
        {"exactly 2.5 mm", a, 1, 2.5},
        {"just above 2.5 mm: two strands", a * (1 + 1e-12), 2, 1.8},
        {"3.15 mm would do: two strands of 2.24", 7.52, 2, 2.24},
        {"exactly two of 2.5 mm", 2 * a, 2, 2.5},
        {"just above two of 2.5 mm", 2 * a * (1 + 1e-12), 3, 2.24},
        {"above the thickest of the series", 19.7, 5, 2.24},
        {"a hundred strands", 100 * a, 100, 2.5},
        // The division by the strand's section rounds across the whole number.
        {"seven of 2.5 mm, where the quotient is a hair over 7", 7 * a, 7, 2.5},
        {"a hair over three of 2.5 mm, where the quotient is 3", std::nextafter(3 * a, 100.0), 4, 2.24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Wire wire = chooseWire(c.section);
        EXPECT_EQ(wire.strands, c.strands);
        EXPECT_EQ(wire.diameter, c.diameter);
    }
}

// Where V is a whole number of volts per turn, N = V / Vt and B' is B
// itself: rounding must never carry it above.
TEST(WindingDesign, FluxDensityNeverAboveTheDesignValue) {
    const double B = 1.1f;
    const double Vt = 0.14194125f;
    int exact = 0;
    for (int turns = 1; turns <= 2000; ++turns) {
        const double V = turns * Vt;
        const double N = turnsFor(V, Vt);
        const double Bp = fluxDensityAtRating(B, V, Vt, N);
        EXPECT_LE(Bp, B) << turns << " turns";
        exact += Bp == B ? 1 : 0;
    }
    EXPECT_GT(exact, 1000);
}

// W = 25, S = 25, Ks 0.93: Ac = 581.25 mm², G = 37.5 mm.
TEST(WindingDesign, GapAsTheFixedPointOfTheFringing) {
    const double Ac = 581.25;
    const double G = 37.5;
    EXPECT_EQ(fringingFactor(0, Ac, G), 1.0);
    EXPECT_NEAR(fringingFactor(1e-12, Ac, G), 1.0, 1e-11);
    EXPECT_GT(fringingFactor(1e-12, Ac, G), 1.0);

    struct Case {
        const char* name;
        double unfringed;
        int maxSteps;
        bool settled;
        bool reachesWindow;
    };
    const Case cases[] = {
        {"a hair of a gap", 1e-6, 200, true, false},
        {"the worked case", 0.89995, 200, true, false},
        {"a wide gap that still settles", 10.0, 200, true, false},
        {"fringing carries it past the window", 20.0, 200, false, true},
        {"already the window height", G, 200, false, true},
        {"cut short before it settles", 0.89995, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GapSolution gap = solveGap(c.unfringed, Ac, G, c.maxSteps);
        EXPECT_EQ(gap.settled, c.settled);
        EXPECT_EQ(gap.reachesWindow, c.reachesWindow);
        EXPECT_LE(gap.steps, c.maxSteps);
        if (c.settled) {
            EXPECT_GE(gap.length, c.unfringed);
            EXPECT_LT(gap.length, G);
            EXPECT_NEAR(gap.length, c.unfringed * fringingFactor(gap.length, Ac, G), 1e-8);
        }
        if (c.reachesWindow) {
            EXPECT_GE(gap.length, G);
        }
    }
}

}  // namespace
