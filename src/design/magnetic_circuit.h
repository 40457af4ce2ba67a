#pragma once
// The magnetic circuit of a gapped E-I choke: the iron's path and its
// permeability, the gap's permeance with the flux that fringes about it and
// leaks about the winding, and the total gap that gives the inductance
// asked. Every constant of the rule is here.
//
// The rule, in permeances (lengths in mm, L = μ₀·N²·P):
//   1 / P = 1 / Pg + cIron·W / (μr·Ac)
//   Pg    = W·S / l + (a·S + b·W)·ln(2G / l) + e·MLTw
// with Ac = W·S·Ks, G = 1.5W the window height and MLTw = 2(W + S) + πW/2,
// the turn through the middle of the window. W·S / l is the gap over the
// whole stack (the flux fills the stack's depth in the gap, not only the
// iron's Ks of it); (a·S + b·W)·ln(2G / l) the fringing at the legs' sides
// (S long) and at the stack's faces (W long); e·MLTw the winding's own
// leakage, flux that links the turns without crossing the gap; cIron·W / μr
// the iron as an air gap of the iron's section. The iron's centre line in
// the scrapless E-I is 6.5W (2W along each leg, 1.25W along each yoke
// between the legs' axes); the flux takes the window's inner corners, and
// cIron·W is the shorter length the field model finds.
//
// a, b, e and cIron are the least-squares fit of tools/fem/fit.py to a
// three-dimensional finite-element model of the core (tools/fem/sweep.csv:
// 54 points, columns 25 to 50 mm, gaps 0.05 to 5 mm, μr 1,000 to 10⁶).

#include "design/design_inputs.h"

inline constexpr double kFringingAtSides = 0.880;  // a
inline constexpr double kFringingAtFaces = 0.565;  // b
inline constexpr double kWindingLeakage = 0.618;   // e
inline constexpr double kIronPathWidths = 4.79;    // cIron

// The total gaps the rule holds for, mm: below the smallest the gap is of
// the order of the laminations' own joints; the field model agrees with the
// rule within 2 % up to 8.3 mm (sheets of 5.4 and 8.3 mm solved at μr 3,000
// and 5,000), and it has not been checked beyond.
inline constexpr double kSmallestGap = 0.1;
inline constexpr double kLargestGap = 8.0;

// The relative permeabilities --permeability accepts.
inline constexpr double kLowestPermeability = 500;
inline constexpr double kHighestPermeability = 20000;

// The relative permeability of a lamination grade (loss choice 1-3, 2.3,
// 1.7 and 1.3 W/kg) at the induction B, T, to the whole number.
double gradePermeability(int lossChoice, double B);

// The least and the greatest permeability of the grades over the
// inductions of their table, which span the form's 0.90-1.30 T: the
// range of the default that --permeability replaces.
struct PermeabilityRange {
    double lowest = 0;
    double highest = 0;
};
PermeabilityRange gradePermeabilityRange();

// The core of one bobbin as the rule sees it.
struct CoreGeometry {
    double W = 0;             // column width, mm
    double S = 0;             // stack height, mm
    double Ks = 0;            // stacking factor
    double permeability = 0;  // μr
};

// Ac = W·S·Ks, mm².
double ironSectionOf(const CoreGeometry& core);

// cIron·W, mm.
double ironPathLength(double W);

// The iron's reluctance as an air gap of the iron's section, cIron·W / μr, mm.
double ironEquivalentGap(double W, double permeability);

// MLTw = 2(W + S) + πW/2, mm.
double windowMeanTurn(double W, double S);

// Pg(l), mm.
double gapPermeance(const CoreGeometry& core, double gap);

// P(l), the whole circuit's, mm.
double circuitPermeance(const CoreGeometry& core, double gap);

// L = μ₀·N²·P(l), H.
double inductanceWithGap(double turns, const CoreGeometry& core, double gap);

// lg₀ = μ₀·N²·Ac / L, the whole reluctance as an unfringed gap, mm.
double unfringedGap(double turns, double ironSection, double inductance);

// The total gap whose permeance gives L with N turns.
struct GapSolution {
    double length = 0;           // mm, the last step of the iteration
    int steps = 0;               // iteration steps taken
    bool settled = false;        // two steps closer than the tolerance
    bool noGap = false;          // the iron alone gives less than L
    bool reachesWindow = false;  // the gap would reach the window height
};

// Pg must be 1 / (μ₀·N² / L − cIron·W / (μr·Ac)); Pg falls as l grows and is
// convex, so Newton's method from l = W·S / Pg climbs to the root from below.
// It stops when two steps differ by less than 10⁻⁹ mm, after maxSteps steps,
// or where even l = G leaves Pg too large.
GapSolution solveGap(double turns, double inductance, const CoreGeometry& core, int maxSteps = 100);

// The fewest turns whose gap is at least kSmallestGap: L = μ₀·N²·P(l) with
// P falling as l grows, so N = ⌈√(L / (μ₀·P(kSmallestGap)))⌉.
double turnsForSmallestGap(double inductance, const CoreGeometry& core);
