#pragma once
// The one fixed sequence of the run: title, presentation, data-entry form,
// result pages until F.

#include "screens/run_state.h"

// Runs the whole program on the state's console and gives the exit status;
// a run that the break keys end has the status of an interrupt (kExitBreak).
int runProgram(RunState& state);
