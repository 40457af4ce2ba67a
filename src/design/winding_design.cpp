#include "design/winding_design.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Nominal diameters of the R20 series of enamelled round copper wire, mm.
constexpr std::array<double, 35> kWireDiameters = {
    0.100, 0.112, 0.125, 0.140, 0.160, 0.180, 0.200, 0.224, 0.250, 0.280, 0.315, 0.355,
    0.400, 0.450, 0.500, 0.560, 0.630, 0.710, 0.800, 0.900, 1.000, 1.120, 1.250, 1.400,
    1.600, 1.800, 2.000, 2.240, 2.500, 2.800, 3.150, 3.550, 4.000, 4.500, 5.000,
};

// Thicker wire than this does not wind well: it is laid in parallel strands.
constexpr double kThickestStrand = 2.5;  // mm

constexpr double kMu0 = 4e-7 * std::numbers::pi;  // H/m
constexpr double kGapTolerance = 1e-9;            // mm

constexpr double kAmbient = 40.0;                          // °C
constexpr double kCopperResistivity20 = 0.017241;          // Ω·mm²/m at 20 °C
constexpr double kCopperTemperatureCoefficient = 0.00393;  // per °C

constexpr double kIronDensity = 7.6e-6;     // kg/mm³
constexpr double kCopperDensity = 8.89e-6;  // kg/mm³

// The thinnest series diameter up to `largest` whose `strands` together give
// at least `section`; 0 when none does.
double thinnestDiameter(double section, double strands, double largest) {
    for (double diameter : kWireDiameters) {
        if (diameter > largest) break;
        if (strands * wireSection(diameter) >= section) return diameter;
    }
    return 0;
}

}  // namespace

double supplyFrequency(const DesignTables& tables) { return tables.frequency; }

double voltageFor(double inductance, double current, double frequency) {
    return 2 * std::numbers::pi * frequency * inductance * current;
}

double currentFor(double inductance, double voltage, double frequency) {
    return voltage / (2 * std::numbers::pi * frequency * inductance);
}

double inductanceFor(double current, double voltage, double frequency) {
    return voltage / (2 * std::numbers::pi * frequency * current);
}

double reactivePower(const ChokeInputs& inputs) { return inputs.voltage * inputs.current; }

double turnsFor(double voltage, double voltsPerTurn) { return std::ceil(voltage / voltsPerTurn); }

std::span<const double> wireDiameters() { return kWireDiameters; }

double wireSection(double diameter) { return std::numbers::pi * diameter * diameter / 4; }

Wire chooseWire(double section) {
    const double single = thinnestDiameter(section, 1, kThickestStrand);
    if (single > 0) return Wire{1, single};
    // The fewest strands of the thickest allowed diameter, found by division
    // and then nudged by one where the division rounded across the boundary.
    const double thickest = wireSection(kThickestStrand);
    double strands = std::max(2.0, std::ceil(section / thickest));
    if (strands > 2 && (strands - 1) * thickest >= section) strands -= 1;
    if (strands * thickest < section) strands += 1;
    return Wire{strands, thinnestDiameter(section, strands, kThickestStrand)};
}

double windowAreaFor(double W) { return (0.5 * W) * (1.5 * W); }

double unfringedGap(double turns, double ironSection, double inductance) {
    const double sectionM2 = ironSection * 1e-6;
    return kMu0 * turns * turns * sectionM2 / inductance * 1e3;
}

double fringingFactor(double gap, double ironSection, double windowHeight) {
    if (gap <= 0) return 1;
    return 1 + gap / std::sqrt(ironSection) * std::log(2 * windowHeight / gap);
}

GapSolution solveGap(double unfringed, double ironSection, double windowHeight, int maxSteps) {
    GapSolution solution;
    solution.length = unfringed;
    if (!(unfringed < windowHeight)) {
        solution.reachesWindow = true;
        return solution;
    }
    while (solution.steps < maxSteps) {
        const double next = unfringed * fringingFactor(solution.length, ironSection, windowHeight);
        ++solution.steps;
        const bool settled = std::fabs(next - solution.length) < kGapTolerance;
        solution.length = next;
        if (!(next < windowHeight)) {
            solution.reachesWindow = true;
            return solution;
        }
        if (settled) {
            solution.settled = true;
            return solution;
        }
    }
    return solution;
}

double fluxDensityAtRating(double B, double voltage, double voltsPerTurn, double turns) {
    // The quotient of the turns first: it is at most 1 after rounding too,
    // so B' never comes out above B.
    return B * ((voltage / voltsPerTurn) / turns);
}

double meanTurnLength(double W, double S) { return 2 * (W + S) + std::numbers::pi * W / 2; }

double windingTemperature(const InsulationClass& insulation) {
    return kAmbient + static_cast<double>(insulation.temperatureRise);
}

double copperResistivity(double temperature) {
    return kCopperResistivity20 * (1 + kCopperTemperatureCoefficient * (temperature - 20));
}

BobbinDesign designOnBobbin(const ChokeInputs& inputs, const DesignTables& tables, BobbinRef bobbin) {
    const DesignInputs& rating = inputs.rating;
    const double L = inputs.inductance;
    const double I = inputs.current;
    const double V = inputs.voltage;

    BobbinDesign d;
    d.bobbin = bobbin;
    d.W = tables.columnWidth[bobbin.column];
    d.S = tables.stackHeight[bobbin.column][bobbin.bobbin];
    d.Kr = tables.Kr[bobbin.column];
    d.rating = computeRatingRow(rating, tables, bobbin.column, bobbin.bobbin);
    const double P = d.rating.power;
    const double J = d.rating.currentDensity;
    const double Vt = d.rating.voltsPerTurn;

    d.turns = turnsFor(V, Vt);
    d.sectionNeeded = I / J;
    d.wire = chooseWire(d.sectionNeeded);
    d.copperSection = d.wire.strands * wireSection(d.wire.diameter);
    d.windowArea = windowAreaFor(d.W);
    d.fill = d.turns * d.copperSection / d.windowArea;

    d.ironSection = d.W * d.S * static_cast<double>(rating.Ks);
    d.gapUnfringed = unfringedGap(d.turns, d.ironSection, L);
    d.gap = solveGap(d.gapUnfringed, d.ironSection, 1.5 * d.W);
    d.spacer = d.gap.length / 2;

    d.fluxDensity = fluxDensityAtRating(rating.B, V, Vt, d.turns);

    d.meanTurn = meanTurnLength(d.W, d.S);
    d.windingTemperature = windingTemperature(rating.insulationClass);
    d.resistivity = copperResistivity(d.windingTemperature);
    d.resistance = d.resistivity * d.turns * (d.meanTurn / 1000) / d.copperSection;
    d.copperLoss = d.resistance * I * I;
    d.currentDensity = I / d.copperSection;
    d.drop = 100 * d.resistance * I / V;

    d.ironMass = 6 * d.W * d.W * d.S * static_cast<double>(rating.Ks) * kIronDensity;
    d.ironLoss = static_cast<double>(rating.ws) * d.fluxDensity * d.fluxDensity * d.ironMass;
    d.copperMass = kCopperDensity * d.turns * d.meanTurn * d.copperSection;

    d.powerSuffices = P >= reactivePower(inputs);
    d.fillFits = d.fill <= d.Kr;
    d.carries = d.powerSuffices && d.fillFits && d.gap.settled;
    return d;
}
