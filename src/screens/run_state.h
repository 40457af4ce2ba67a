#pragma once
// The state that lives for the whole run: the console, the design tables and
// the confirmed design inputs (whose column the result pages move).

#include "console/console.h"
#include "design/design_inputs.h"
#include "design/design_tables.h"

struct RunState {
    explicit RunState(Console& runConsole) : console(runConsole) {}
    Console& console;
    DesignTables tables;
    DesignInputs inputs;
};
