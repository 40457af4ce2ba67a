#pragma once
// The options of a non-interactive command, read with getopt_long: long
// options only, as "--name value" or "--name=value" (or an unambiguous
// abbreviation of the name), each at most once, no operands. Every command
// also takes --help.

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CommandOption {
    std::string_view name;  // without the leading "--"
    bool takesValue;
    std::string_view accepted;  // what the value may be, for the messages: "one of text, csv, json"
};

// One option as given, in the order given.
struct GivenOption {
    std::string_view name;  // the full name from the command's table
    std::string value;      // empty for an option without a value
};

struct CommandArguments {
    std::vector<GivenOption> options;
    bool help = false;    // --help came before any refusal: show the usage, look at nothing else
    std::string refusal;  // why the command line was refused, empty when it was not
};

// Reads the arguments that follow the command's name. The first problem,
// in the order of the arguments, is the refusal: "--foo: unknown option; ...".
CommandArguments readCommandArguments(std::span<const CommandOption> options, std::span<const std::string> arguments);

// The line for stderr: "reattanze table: " and the refusal and a newline.
std::string refusalLine(std::string_view command, std::string_view refusal);
