#pragma once
// The winding design of a single-phase choke on one standard bobbin: turns,
// wire, copper fill, air gap, flux density, losses and masses, from the
// inductance, current and voltage asked and the bobbin's rating row. Carried
// in double precision; the rating itself is the held single-precision row.

#include <span>

#include "design/design_inputs.h"
#include "design/design_tables.h"
#include "design/rating.h"

// A bobbin by its 1-based column and bobbin indexes.
struct BobbinRef {
    int column = 0;  // 1-7
    int bobbin = 0;  // 1-6
};

// What the engineer asks for: all three of L, I and V (two given, the third
// from them), the rating settings, and a bobbin if one is imposed.
struct ChokeInputs {
    double inductance = 0;  // H
    double current = 0;     // A rms
    double voltage = 0;     // V rms across the choke at that current
    DesignInputs rating;    // class, ws, Ks, B and the density correction
    bool bobbinImposed = false;
    BobbinRef bobbin;  // read only when bobbinImposed
};

// The wire: n parallel strands of one nominal diameter.
struct Wire {
    double strands = 1;   // a whole number, held as a double like the turns
    double diameter = 0;  // mm
};

// The total air gap as the fixed point of the fringing equation.
struct GapSolution {
    double length = 0;           // mm, the last step of the iteration
    int steps = 0;               // iteration steps taken
    bool settled = false;        // two steps closer than the tolerance
    bool reachesWindow = false;  // the gap grew to the window height
};

// Every figure of the design on one bobbin, in the order it is formed.
struct BobbinDesign {
    BobbinRef bobbin;
    double W = 0;   // column width, mm
    double S = 0;   // stack height, mm
    double Kr = 0;  // the copper fill the rating assumes
    RatingRow rating;
    double turns = 0;          // N, a whole number
    double sectionNeeded = 0;  // I / J, mm²
    Wire wire;
    double copperSection = 0;  // n·π·d²/4, mm²
    double windowArea = 0;     // mm²
    double fill = 0;           // copper area over window area
    double ironSection = 0;    // Ac, mm²
    double gapUnfringed = 0;   // lg₀, mm
    GapSolution gap;
    double spacer = 0;              // the E-I spacer, half the total gap, mm
    double fluxDensity = 0;         // B' at the rating, T
    double meanTurn = 0;            // MLT, mm
    double windingTemperature = 0;  // °C, the ambient plus the class's rise
    double resistivity = 0;         // Ω·mm²/m at the winding temperature
    double resistance = 0;          // Ω
    double copperLoss = 0;          // W
    double currentDensity = 0;      // J', A/mm²
    double drop = 0;                // resistive drop, percent of V
    double ironMass = 0;            // kg
    double ironLoss = 0;            // W
    double copperMass = 0;          // kg
    bool powerSuffices = false;     // P ≥ Q
    bool fillFits = false;          // fill ≤ Kr
    bool carries = false;           // both, and a gap that settles inside the window
};

// The supply frequency of the tables as a double, Hz.
double supplyFrequency(const DesignTables& tables);

// V = 2π·f·L·I and its two inversions.
double voltageFor(double inductance, double current, double frequency);
double currentFor(double inductance, double voltage, double frequency);
double inductanceFor(double current, double voltage, double frequency);

// Q = V·I, the reactive power the choke must carry, VA.
double reactivePower(const ChokeInputs& inputs);

// N = ⌈V / Vt⌉.
double turnsFor(double voltage, double voltsPerTurn);

// The nominal diameters of the wire series, mm, from the thinnest.
std::span<const double> wireDiameters();

// π·d²/4, mm².
double wireSection(double diameter);

// The thinnest series wire of section at least `section`; above 2.5 mm, the
// fewest parallel strands of at most 2.5 mm, of the thinnest diameter that
// gives them the section.
Wire chooseWire(double section);

// The scrapless E-I window, 0.5W x 1.5W, mm².
double windowAreaFor(double W);

// The gap that gives L with N turns over the section Ac, fringing and the
// iron's own reluctance neglected: μ₀·N²·Ac / L, mm (Ac in mm²).
double unfringedGap(double turns, double ironSection, double inductance);

// F(l) = 1 + (l / √Ac)·ln(2G / l): l, Ac and G in mm, G the window height.
// The limit 1 at l = 0.
double fringingFactor(double gap, double ironSection, double windowHeight);

// The total gap l = lg₀·F(l), iterated from l = lg₀ until two steps differ
// by less than 10⁻⁹ mm, at most maxSteps steps; it stops when l reaches G.
GapSolution solveGap(double unfringed, double ironSection, double windowHeight, int maxSteps = 200);

// B' = B·(V/Vt)/N, T.
double fluxDensityAtRating(double B, double voltage, double voltsPerTurn, double turns);

// MLT = 2(W + S) + π·W/2, mm.
double meanTurnLength(double W, double S);

// The temperature the winding runs at: 40 °C ambient plus the class's rise.
double windingTemperature(const InsulationClass& insulation);

// The resistivity of copper at a temperature in °C, Ω·mm²/m.
double copperResistivity(double temperature);

// The design of the choke on one bobbin, every step above in turn.
BobbinDesign designOnBobbin(const ChokeInputs& inputs, const DesignTables& tables, BobbinRef bobbin);
