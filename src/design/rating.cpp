#include "design/rating.h"

#include <cmath>

namespace {

// The literal constants of the formulas, each held as the nearest single.
constexpr float k14_5 = 14.5f;
constexpr float k17 = 17.0f;
constexpr float k7 = 7.0f;
constexpr float k45_6 = 45.6f;
constexpr float k13_35 = 13.35f;
constexpr float k3_33e_06 = 3.33E-06f;
constexpr float k400 = 400.0f;
constexpr float k4_44e_06 = 4.44E-06f;

// Inside a step every operation is carried in extended precision; the
// step's result is then held as a single before the next step reads it.
using Wide = long double;

Wide wide(float value) { return value; }

float holdSingle(Wide value) { return static_cast<float>(value); }

}  // namespace

RatingSteps computeRatingSteps(const DesignInputs& inputs, const DesignTables& tables, int column, int bobbin) {
    const InsulationClass& insulation = inputs.insulationClass;
    const float W = tables.columnWidth[column];
    const float S = tables.stackHeight[column][bobbin];
    const float Kr = tables.Kr[column];
    const float f = tables.frequency;
    const float Ks = inputs.Ks;
    const float B = inputs.B;

    RatingSteps steps;
    steps.dissipation1 = holdSingle((wide(W) * k14_5 + wide(S) * k7) * insulation.dissipationFactor1);
    steps.dissipation2 = holdSingle((wide(W) * k17 + wide(S) * k7) * insulation.dissipationFactor2);
    steps.dissipationTotal = holdSingle(wide(steps.dissipation1) + steps.dissipation2);
    steps.laminationLoss = holdSingle(wide(B) * B * W * S * Ks * inputs.ws * k45_6);
    steps.windingTerm = holdSingle(wide(Kr) * (wide(W) * W * 2 + wide(W) * S) * insulation.windingFactor * k13_35);
    steps.currentDensity =
        holdSingle(std::sqrt((wide(steps.dissipationTotal) - steps.laminationLoss) / steps.windingTerm) *
                   inputs.densityCorrection);
    steps.power = holdSingle(wide(Kr) * steps.currentDensity * S * (wide(W) * W * W) * f * Ks * B * k3_33e_06);
    steps.voltageDrop = holdSingle(wide(steps.currentDensity) * (Wide{2} / S + Wide{1} / W) / (wide(B) * f * Ks) *
                                   insulation.windingFactor * k400);
    steps.voltsPerTurn = holdSingle(wide(W) * S * Ks * f * B * k4_44e_06);
    return steps;
}

RatingRow computeRatingRow(const DesignInputs& inputs, const DesignTables& tables, int column, int bobbin) {
    const RatingSteps steps = computeRatingSteps(inputs, tables, column, bobbin);
    RatingRow row;
    row.power = steps.power;
    row.currentDensity = steps.currentDensity;
    row.voltageDrop = steps.voltageDrop;
    row.voltsPerTurn = steps.voltsPerTurn;
    return row;
}
