#include "design/winding_design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>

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
//   N = ⌈15.708 / 0.14194⌉ = ⌈110.67⌉ = 111 (the smallest gap asks only 41).
//   s = 5 / 5.3157 = 0.9406 mm²: 1.00 mm gives 0.7854, 1.12 mm gives 0.9852.
//   fill = 111·0.9852 / (12.5·37.5) = 109.36 / 468.75 = 0.2333 ≤ 0.32.
//   Ac = 25·25·0.93 = 581.25 mm², G = 37.5 mm, MLTw = 139.27 mm.
//   μr 4200 at 1.1 T: the iron as a gap 4.79·25 / 4200 = 0.028512 mm,
//   0.028512 / 581.25 = 4.9053·10⁻⁵ per mm. P = L / (μ₀·N²) = 0.01 /
//   (1.2566·10⁻⁹·111²) = 645.87 mm, so Pg = 1 / (1/645.87 − 4.9053·10⁻⁵) =
//   667.00 mm, which Pg(l) = 625 / l + (0.880·25 + 0.565·25)·ln(75 / l) +
//   0.618·139.27 gives at l = 1.4275 mm (437.82 + 143.11 + 86.07).
//   Spacer l/2 = 0.7138 mm, stock 0.70 mm: L = 10.135 mH.
//   lg₀ = μ₀·111²·581.25 / 0.01 = 0.89995 mm.
//   B' = 1.1·110.67/111 = 1.0967 T.
//   Bobbin walls 1.00 mm: space 11.5 x 35.5 mm; 1.12 mm wire is 1.184 mm
//   over grade 1 enamel: ⌊35.5 / 1.184⌋ = 29 turns a layer, ⌈111 / 29⌉ = 4
//   layers, 4.736 mm high.
//   MLT = 2·(25 + 25) + 2π·(1.00 + 4.736/2) = 121.16 mm; a strand 13.449 m.
//   R20 = 0.017241·111·0.12116 / 0.9852 = 0.23536 Ω.
//   The rating sheds (25·14.5 + 25·7)·560 + (25·17 + 25·7)·570 = 643,000
//   units of 10⁻⁶/25 W: 16.075 W at the class's 80 K. Iron: 6·25²·25·0.93·
//   7.6·10⁻⁶ = 0.6626 kg, Pfe = 1.7·1.0967²·0.6626 = 1.3548 W. T = 40 +
//   80·(0.23536·(1 + 0.00393(T − 20))·25 + 1.3548) / 16.075 gives T = 83.31
//   °C, R = 0.29391 Ω, Pcu = 7.3479 W; at 120 °C R = 0.32785 Ω.
//   X = 3.1416 Ω, Q = 10.689, drop = 100 / Q = 9.3556 %, ½LI² = 0.125 J.
//   Copper: 8.89·10⁻⁶·111·121.16·0.9852 = 0.11779 kg.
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
    EXPECT_EQ(d.turnsForFlux, 111);
    EXPECT_EQ(d.turns, 111);
    EXPECT_EQ(d.wire.strands, 1);
    EXPECT_EQ(d.wire.diameter, 1.12);
    EXPECT_NEAR(d.fill, 0.2333, 0.00005);
    EXPECT_EQ(d.permeability, 4200);
    EXPECT_NEAR(d.ironGap, 0.028512, 0.0000005);
    EXPECT_TRUE(d.gap.settled);
    EXPECT_NEAR(d.gapUnfringed, 0.89995, 0.000005);
    EXPECT_NEAR(d.gap.length, 1.4275, 0.00005);
    EXPECT_NEAR(d.spacer, 0.7138, 0.00005);
    EXPECT_NEAR(d.spacerStock, 0.70, 1e-12);
    EXPECT_NEAR(d.stockInductance, 0.010135, 0.0000005);
    EXPECT_NEAR(d.fluxDensity, 1.0967, 0.00005);
    EXPECT_EQ(d.winding.wall, 1.0);
    EXPECT_EQ(d.winding.spaceWidth, 11.5);
    EXPECT_EQ(d.winding.spaceHeight, 35.5);
    EXPECT_EQ(d.winding.wireOverall, 1.184);
    EXPECT_EQ(d.winding.turnsPerLayer, 29);
    EXPECT_EQ(d.winding.layers, 4);
    EXPECT_NEAR(d.winding.height, 4.736, 1e-12);
    EXPECT_TRUE(d.winding.fits);
    EXPECT_NEAR(d.meanTurn, 121.16, 0.005);
    EXPECT_NEAR(d.strandLength, 13.449, 0.0005);
    EXPECT_NEAR(d.resistance20, 0.23536, 0.000005);
    EXPECT_NEAR(d.dissipation, 16.075, 0.0005);
    EXPECT_NEAR(d.ironLoss, 1.3548, 0.00005);
    EXPECT_NEAR(d.windingTemperature, 83.31, 0.005);
    EXPECT_NEAR(d.resistance, 0.29391, 0.000005);
    EXPECT_NEAR(d.resistanceAtClass, 0.32785, 0.000005);
    EXPECT_EQ(d.classTemperature, 120);
    EXPECT_NEAR(d.copperLoss, 7.3479, 0.00005);
    EXPECT_NEAR(d.reactance, 3.1416, 0.00005);
    EXPECT_NEAR(d.quality, 10.689, 0.0005);
    EXPECT_NEAR(d.drop, 9.3556, 0.00005);
    EXPECT_NEAR(d.energy, 0.125, 1e-12);
    EXPECT_NEAR(d.currentDensity, 5.075, 0.0005);
    EXPECT_NEAR(d.ironMass, 0.6626, 0.00005);
    EXPECT_NEAR(d.copperMass, 0.11779, 0.000005);
    EXPECT_TRUE(d.carries);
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

// 25 x 25 at Ks 0.93 and μr 3000.
TEST(WindingDesign, GapFromThePermeance) {
    const CoreGeometry core{25, 25, 0.93, 3000};
    const double G = 37.5;
    // The permeance falls as the gap grows, and the iron only lowers it.
    double last = gapPermeance(core, 0.01);
    for (double l = 0.02; l < G; l *= 1.5) {
        EXPECT_LT(gapPermeance(core, l), last) << l;
        EXPECT_LT(circuitPermeance(core, l), gapPermeance(core, l)) << l;
        last = gapPermeance(core, l);
    }

    struct Case {
        const char* name;
        double turns;
        double inductance;
        int maxSteps;
        bool settled;
        bool noGap;
        bool reachesWindow;
    };
    const Case cases[] = {
        {"the worked case", 111, 0.01, 100, true, false, false},
        {"a thin gap", 222, 0.1, 100, true, false, false},
        {"a wide gap that still settles", 111, 0.003, 100, true, false, false},
        {"the leakage alone gives more than L", 10, 1e-6, 100, false, false, true},
        // 1000 turns with the iron alone: μ₀·10⁶·581.25 / (4.79·25/3000) = 18.3 H.
        {"the iron alone gives less than L", 1000, 20, 100, false, true, false},
        {"cut short before it settles", 111, 0.01, 2, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GapSolution gap = solveGap(c.turns, c.inductance, core, c.maxSteps);
        EXPECT_EQ(gap.settled, c.settled);
        EXPECT_EQ(gap.noGap, c.noGap);
        EXPECT_EQ(gap.reachesWindow, c.reachesWindow);
        EXPECT_LE(gap.steps, c.maxSteps);
        if (c.settled) {
            EXPECT_LT(gap.length, G);
            EXPECT_NEAR(inductanceWithGap(c.turns, core, gap.length), c.inductance, c.inductance * 1e-9);
        }
    }
}

// The rule read backwards: the gap solved for L gives L again, and the
// fewest turns for the smallest gap are the fewest.
TEST(WindingDesign, TurnsForTheSmallestGap) {
    const CoreGeometry core{36, 50, 0.93, 3000};
    for (double L : {1e-4, 1e-3, 1e-2, 1e-1, 1.0}) {
        SCOPED_TRACE(L);
        const double N = turnsForSmallestGap(L, core);
        const GapSolution gap = solveGap(N, L, core);
        ASSERT_TRUE(gap.settled);
        EXPECT_GE(gap.length, kSmallestGap);
        const GapSolution fewer = solveGap(N - 1, L, core);
        EXPECT_TRUE(fewer.noGap || fewer.length < kSmallestGap);
    }
}

TEST(WindingDesign, PermeabilityOfTheGrades) {
    struct Case {
        const char* name;
        int lossChoice;
        double B;
        double mu;
    };
    const Case cases[] = {
        {"2.3 W/kg at 0.9 T", 1, 0.9, 4500},
        {"2.3 W/kg at 1.3 T", 1, 1.3, 2800},
        {"1.7 W/kg at 1.1 T", 2, 1.1, 4200},
        {"1.7 W/kg half way to 1.3 T", 2, 1.2, 3600},
        {"1.3 W/kg half way from 0.9 T", 3, 1.0, 4900},
        {"1.3 W/kg at 1.3 T", 3, 1.3, 3100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(gradePermeability(c.lossChoice, c.B), c.mu, 1e-9);
    }
    // Each grade falls off towards the knee.
    for (int grade = 1; grade <= 3; ++grade) {
        EXPECT_GT(gradePermeability(grade, 1.0), gradePermeability(grade, 1.25)) << grade;
    }
}

// The range the usage text gives for the default holds every grade's
// permeability over the form's inductions, and both its ends are met.
TEST(WindingDesign, PermeabilityRangeOfTheGrades) {
    const PermeabilityRange range = gradePermeabilityRange();
    bool lowestMet = false;
    bool highestMet = false;
    for (int grade = 1; grade <= 3; ++grade) {
        for (int step = 0; step <= 40; ++step) {
            const double mu = gradePermeability(grade, 0.9 + 0.01 * step);
            EXPECT_GE(mu, range.lowest) << grade << " " << step;
            EXPECT_LE(mu, range.highest) << grade << " " << step;
            lowestMet = lowestMet || mu == range.lowest;
            highestMet = highestMet || mu == range.highest;
        }
    }
    EXPECT_TRUE(lowestMet);
    EXPECT_TRUE(highestMet);
}

// Grade 1 enamel over the series, spot values of IEC 60317-0-1.
TEST(WindingDesign, WireOverTheEnamel) {
    EXPECT_EQ(overallDiameter(0.100), 0.117);
    EXPECT_EQ(overallDiameter(0.315), 0.349);
    EXPECT_EQ(overallDiameter(1.000), 1.062);
    EXPECT_EQ(overallDiameter(2.500), 2.578);
    EXPECT_EQ(overallDiameter(5.000), 5.093);
    // The enamel adds a little, more on thicker wire, never reorders the series.
    const std::span<const double> series = wireDiameters();
    for (std::size_t i = 0; i < series.size(); ++i) {
        SCOPED_TRACE(series[i]);
        EXPECT_GT(overallDiameter(series[i]), series[i]);
        EXPECT_LT(overallDiameter(series[i]), series[i] * 1.2);
        if (i > 0) {
            EXPECT_GT(overallDiameter(series[i]), overallDiameter(series[i - 1]));
        }
    }
}

TEST(WindingDesign, WindingOnTheBobbin) {
    struct Case {
        const char* name;
        double turns;
        Wire wire;
        double W;
        double turnsPerLayer;
        double layers;
        bool fits;
    };
    // 25 mm: space 11.5 x 35.5 mm. 50 mm: 23 x 71 mm.
    const Case cases[] = {
        {"one turn", 1, {1, 0.100}, 25, 303, 1, true},
        {"a full layer exactly", 303, {1, 0.100}, 25, 303, 1, true},
        {"a turn into the second layer", 304, {1, 0.100}, 25, 303, 2, true},
        // 2.578 mm over the enamel: 13 a layer, 5 strands side by side 2.
        {"strands side by side", 9, {5, 2.5}, 25, 2, 5, false},
        {"four layers of 2.578 fill 10.3 of 11.5 mm", 52, {1, 2.5}, 25, 13, 4, true},
        {"the fifth layer does not go in", 53, {1, 2.5}, 25, 13, 5, false},
        {"a wide column", 1000, {1, 0.5}, 50, 130, 8, true},
        {"no turn in a layer", 1, {8, 5.0}, 25, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BobbinWinding w = windOnBobbin(c.turns, c.wire, c.W);
        EXPECT_EQ(w.wall, 0.04 * c.W);
        EXPECT_EQ(w.turnsPerLayer, c.turnsPerLayer);
        EXPECT_EQ(w.layers, c.layers);
        EXPECT_EQ(w.fits, c.fits);
        if (c.layers > 0) {
            EXPECT_EQ(w.height, c.layers * w.wireOverall);
        }
    }
}

TEST(WindingDesign, SpacerToStock) {
    EXPECT_DOUBLE_EQ(stockSpacer(0.7101), 0.70);
    EXPECT_DOUBLE_EQ(stockSpacer(0.726), 0.75);
    EXPECT_DOUBLE_EQ(stockSpacer(0.05), 0.05);
    EXPECT_DOUBLE_EQ(stockSpacer(0.0503), 0.05);
    EXPECT_DOUBLE_EQ(stockSpacer(0.01), 0.05);  // never no spacer at all
    EXPECT_DOUBLE_EQ(stockSpacer(2.4), 2.40);
}

// The rise goes as the loss over the rated dissipation, the copper taken at
// the temperature it reaches.
TEST(WindingDesign, WindingTemperature) {
    const InsulationClass B = insulationClassFor(3);  // rise 80 K
    // No copper loss: 40 + 80·Pfe/Pd, straight.
    EXPECT_DOUBLE_EQ(windingTemperature(B, 16, 0, 5, 8), 80);
    EXPECT_DOUBLE_EQ(windingTemperature(B, 16, 0, 5, 0), 40);
    // 1 Ω at 20 °C, 1 A, Pd 80 W: T = 40 + 1 + 0.00393·(T − 20).
    EXPECT_NEAR(windingTemperature(B, 80, 1, 1, 0), (41 - 20 * 0.00393) / (1 - 0.00393), 1e-9);
    // Copper loss that heats faster than it cools: no temperature settles.
    EXPECT_TRUE(std::isinf(windingTemperature(B, 1, 10, 1, 0)));
}

}  // namespace
