#include "design/magnetic_circuit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double kMu0 = 4e-7 * std::numbers::pi;  // H/m
constexpr double kGapTolerance = 1e-9;            // mm

// The relative amplitude permeability at 50 Hz of each lamination grade at
// 0.9, 1.1 and 1.3 T, straight lines between. The loss figures are at 1 T
// (the iron loss goes as ws·B²), 2.25 times less than the 1.5 T figure by
// which IEC 60404-8-4 names the fully processed non-oriented grades: 2.3
// W/kg is of the order of M530-50A, 1.7 of M400-50A, 1.3 of M290-50A. The
// standard guarantees only the polarisation at 2,500 A/m and above, where
// μr is some hundreds; below the knee, steel makers' typical magnetisation
// tables for such grades give B/(μ₀H) of 4,000-7,000 at 1.0-1.2 T. These
// are round figures of that order, taken low for the punching and the
// stacking, falling towards the knee; --permeability replaces them with a
// measured one.
constexpr std::array<double, 3> kPermeabilityInductions = {0.9, 1.1, 1.3};
constexpr std::array<std::array<double, 3>, 4> kGradePermeability = {{
    {0, 0, 0},           // slot 0 unused
    {4500, 3800, 2800},  // 2.3 W/kg
    {5000, 4200, 3000},  // 1.7 W/kg
    {5400, 4400, 3100},  // 1.3 W/kg
}};

// μ₀ in H/mm: L = μ₀·N²·P with P in mm.
constexpr double kMu0PerMm = kMu0 * 1e-3;

}  // namespace

double gradePermeability(int lossChoice, double B) {
    const std::array<double, 3>& mu = kGradePermeability[static_cast<std::size_t>(lossChoice)];
    const std::array<double, 3>& b = kPermeabilityInductions;
    const std::size_t upper = B <= b[1] ? 1 : 2;
    const double t = (B - b[upper - 1]) / (b[upper] - b[upper - 1]);
    return std::round(mu[upper - 1] + t * (mu[upper] - mu[upper - 1]));
}

PermeabilityRange gradePermeabilityRange() {
    // Between the table's inductions the permeability is a straight line,
    // so its ends are among the table's figures.
    PermeabilityRange range{kGradePermeability[1][0], kGradePermeability[1][0]};
    for (std::size_t grade = 1; grade < kGradePermeability.size(); ++grade) {
        for (const double mu : kGradePermeability[grade]) {
            range.lowest = std::min(range.lowest, mu);
            range.highest = std::max(range.highest, mu);
        }
    }
    return range;
}

double ironSectionOf(const CoreGeometry& core) { return core.W * core.S * core.Ks; }

double ironPathLength(double W) { return kIronPathWidths * W; }

double ironEquivalentGap(double W, double permeability) { return ironPathLength(W) / permeability; }

double windowMeanTurn(double W, double S) { return 2 * (W + S) + std::numbers::pi * W / 2; }

double gapPermeance(const CoreGeometry& core, double gap) {
    const double G = 1.5 * core.W;
    return core.W * core.S / gap + (kFringingAtSides * core.S + kFringingAtFaces * core.W) * std::log(2 * G / gap) +
           kWindingLeakage * windowMeanTurn(core.W, core.S);
}

double circuitPermeance(const CoreGeometry& core, double gap) {
    const double iron = ironEquivalentGap(core.W, core.permeability) / ironSectionOf(core);  // 1/mm
    return 1 / (1 / gapPermeance(core, gap) + iron);
}

double inductanceWithGap(double turns, const CoreGeometry& core, double gap) {
    return kMu0PerMm * turns * turns * circuitPermeance(core, gap);
}

double unfringedGap(double turns, double ironSection, double inductance) {
    return kMu0PerMm * turns * turns * ironSection / inductance;
}

GapSolution solveGap(double turns, double inductance, const CoreGeometry& core, int maxSteps) {
    GapSolution solution;
    const double iron = ironEquivalentGap(core.W, core.permeability) / ironSectionOf(core);  // 1/mm
    const double reluctance = inductance / (kMu0PerMm * turns * turns);                      // P asked, mm
    const double gapReluctance = 1 / reluctance - iron;                                      // 1 / Pg asked
    if (!(gapReluctance > 0) || !std::isfinite(gapReluctance)) {
        solution.noGap = true;
        return solution;
    }
    const double target = 1 / gapReluctance;  // Pg, mm
    const double G = 1.5 * core.W;
    if (!(gapPermeance(core, G) < target)) {
        solution.length = G;
        solution.reachesWindow = true;
        return solution;
    }
    const double fringing = kFringingAtSides * core.S + kFringingAtFaces * core.W;
    double l = core.W * core.S / target;
    while (solution.steps < maxSteps) {
        // dPg/dl = −W·S / l² − (a·S + b·W) / l.
        const double slope = -core.W * core.S / (l * l) - fringing / l;
        const double next = l - (gapPermeance(core, l) - target) / slope;
        ++solution.steps;
        const bool settled = std::fabs(next - l) < kGapTolerance;
        l = next;
        if (settled) {
            solution.length = l;
            solution.settled = true;
            return solution;
        }
    }
    solution.length = l;
    return solution;
}

double turnsForSmallestGap(double inductance, const CoreGeometry& core) {
    return std::ceil(std::sqrt(inductance / (kMu0PerMm * circuitPermeance(core, kSmallestGap))));
}
