#pragma once
// A command run headless: its exit status and what it wrote to standard
// output and standard error.

#include <sstream>
#include <string>
#include <vector>

struct CommandOutcome {
    int status;
    std::string out;
    std::string err;
};

template <typename Command>
CommandOutcome runCommand(Command command, const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = command(arguments, out, err);
    return {status, out.str(), err.str()};
}
