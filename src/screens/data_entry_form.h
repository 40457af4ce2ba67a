#pragma once
// The data-entry form "INTRODUZIONE DATI": the six design parameters, one
// field at a time with its help panel beside it, a summary line and the
// confirmation.

#include "screens/run_state.h"

// Returns once the user confirms with "s", with state.inputs filled; "n"
// starts the form over.
void runDataEntryForm(RunState& state);
