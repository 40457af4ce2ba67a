#pragma once
// The rating of one standard bobbin: maximum power, current density,
// percentage voltage drop and volts per turn.

#include "design/design_inputs.h"
#include "design/design_tables.h"

struct RatingRow {
    float power = 0;           // VA
    float currentDensity = 0;  // A/mm²
    float voltageDrop = 0;     // percent
    float voltsPerTurn = 0;
};

// Every value the rating of one bobbin holds, in the order it is formed.
// Each is rounded to single precision when its step ends.
struct RatingSteps {
    float dissipation1 = 0;
    float dissipation2 = 0;
    float dissipationTotal = 0;
    float laminationLoss = 0;
    float windingTerm = 0;
    float currentDensity = 0;  // A/mm²
    float power = 0;           // VA
    float voltageDrop = 0;     // percent
    float voltsPerTurn = 0;
};

// The nine steps of the rating of bobbin 1-6 of column 1-7.
RatingSteps computeRatingSteps(const DesignInputs& inputs, const DesignTables& tables, int column, int bobbin);

// The four results of computeRatingSteps.
RatingRow computeRatingRow(const DesignInputs& inputs, const DesignTables& tables, int column, int bobbin);
