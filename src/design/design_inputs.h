#pragma once
// The design parameters confirmed on the data-entry form.

#include "design/design_tables.h"

struct DesignInputs {
    int classChoice = 0;              // 1-4
    InsulationClass insulationClass;  // the row classChoice selects
    int lossChoice = 0;               // 1-3
    float ws = 0;                     // W/kg, the figure lossChoice selects
    float Ks = 0;                     // stacking factor 0.90-0.96
    float B = 0;                      // flux density in tesla 0.90-1.30
    float densityCorrection = 0;      // 0.90-1.30
    int column = 0;                   // column index 1-7 to start the result pages at
};
