#pragma once
// The help panels of the data-entry form: one per field, written into the
// help area (rows 5-21, columns 57-78) while the field is asked.

#include "console/console.h"

enum class HelpPanelId { Classes, Loss, Stacking, Induction, DensityCorrection, Columns };

// Writes the panel's texts in yellow (the choice hint in light cyan) and
// leaves the colour at white on blue. Blanks nothing: showing a panel again
// rewrites its texts in place.
void showHelpPanel(Console& console, HelpPanelId panel);
