#pragma once
// reattanze table: the design tables of the result pages on standard
// output, as text, CSV or JSON, for one design or a sweep of designs.

#include <ostream>
#include <span>
#include <string>

// Runs the command on the arguments that follow "table": the tables on out,
// or the usage on out for --help, or one line on err and nothing on out for
// a refused command line. Returns the exit status; a write that failed
// ends the writing and gives the write error's status, with nothing on err.
int runTableCommand(std::span<const std::string> arguments, std::ostream& out, std::ostream& err);

// The text of reattanze table --help, ending in a newline.
std::string tableUsageText();
