#pragma once
// The fixed design data: lamination columns, their standard bobbins, the
// per-column coefficient Kr, the supply frequency, the insulation classes and
// the lamination loss figures. Every real value is the single nearest to its
// decimal. Indexes are 1-based as the user sees them; slot 0 is unused.

#include <array>

inline constexpr int kColumnCount = 7;
inline constexpr int kBobbinCount = 6;
inline constexpr int kClassCount = 4;
inline constexpr int kLossCount = 3;

struct DesignTables {
    std::array<float, kColumnCount + 1> columnWidth{};                                // mm
    std::array<std::array<float, kBobbinCount + 1>, kColumnCount + 1> stackHeight{};  // mm
    std::array<float, kColumnCount + 1> Kr{};
    float frequency = 0;  // Hz
};

struct InsulationClass {
    char letter = ' ';
    float windingFactor = 0;
    float dissipationFactor1 = 0;
    float dissipationFactor2 = 0;
    float temperatureRise = 0;  // °C over the ambient, as the class's help panel lists it
};

// Fills the tables: widths, stack heights column by column, Kr, frequency.
void loadDesignTables(DesignTables& tables);

// The class row for a class choice 1-4 (A, E, B, F).
InsulationClass insulationClassFor(int classChoice);

// The loss figure ws in W/kg for a loss choice 1-3 (2.3, 1.7, 1.3).
float lossFigureFor(int lossChoice);
