#pragma once
// reattanze choke: the winding design of a choke from two of its inductance,
// current and voltage, on the bobbin of least iron that carries it or on a
// bobbin given, as a winding sheet (text) or as JSON.

#include <ostream>
#include <span>
#include <string>

// Runs the command on the arguments that follow "choke": the sheet on out,
// or the usage on out for --help; for a refused command line (exit status
// 2) or a choke no bobbin carries (exit status 1), one line on err and
// nothing on out. Returns the exit status.
int runChokeCommand(std::span<const std::string> arguments, std::ostream& out, std::ostream& err);

// The text of reattanze choke --help, ending in a newline.
std::string chokeUsageText();
