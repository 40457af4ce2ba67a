#pragma once
// The state that lives for the whole run: the console, the design tables,
// the confirmed design inputs and the column the result pages show.

#include "console/console.h"
#include "design/design_inputs.h"
#include "design/design_tables.h"

struct RunState {
    explicit RunState(Console& runConsole) : console(runConsole) {}
    Console& console;
    DesignTables tables;
    DesignInputs inputs;
    int shownColumn = 0;  // column index 1-7 of the result page: the start column, then where A and I move
};
