#pragma once
// A non-interactive command run on the real standard output: its output
// goes out as it is made, a failed write is noticed and reported, and a
// reader that closed the pipe (head -1) ends the run quietly.

#include <span>
#include <string>

#include "commands/commands.h"

// Runs the command; returns its exit status, or the status of a failed write.
int runCommandOnStandardOutput(const NamedCommand& command, std::span<const std::string> arguments);
