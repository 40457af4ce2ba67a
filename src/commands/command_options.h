#pragma once
// The options of the program's command line and of its commands, read with
// getopt_long: long options only, as "--name value" or "--name=value" (or an
// unambiguous abbreviation of the name), no operands. The refusals of the
// reading are worded here, once for the whole program, each argument they
// echo quoted for the shell:
//   --colour: unknown option; the options are --class, --column, --help
//   --c=1: ambiguous, could be --class, --column
//   --class: no value, expected one of A, E, B, F
//   --quiet: takes no value
//   extra: unexpected argument

#include <functional>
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
    std::string_view name;  // the full name from the options' table
    std::string value;      // empty for an option without a value
};

struct OptionReading {
    std::vector<GivenOption> options;  // every option before the first problem
    std::string refusal;               // that problem, empty when there was none
};

// The refusal of an option given without a value, or with an empty one:
// "--class: no value, expected one of A, E, B, F".
std::string noValueRefusal(const CommandOption& option);

// The items of a comma-separated value, each without the blanks around it:
// "A, F" as a spreadsheet writes a list is A and F; a value without a comma
// is one item.
std::vector<std::string_view> commaSeparatedItems(std::string_view value);

// The refusal of a comma that stands where a decimal point belongs, the
// same for every option: "--voltage '2, 5': write 2.5 with a decimal
// point". Such a comma stands between two neighbouring items of the value,
// the first ending in a digit and the next beginning with one, whose join by
// a point is a value that `accepts` takes on its own: 2.5 for "2,5" and "2,
// 5", 2.5V for "2,5V", 0.93 for "0,93,0,95". Whatever else is wrong with a
// value, that is what the user needs to hear of first. An empty text when
// no comma of the value is one.
std::string decimalCommaRefusal(const CommandOption& option, std::string_view value,
                                const std::function<bool(std::string_view)>& accepts);

// Reads the arguments against the table of options. Reading stops at the
// first problem, in the order of the arguments; what each value means and
// whether an option may come twice is the caller's.
OptionReading readOptions(std::span<const CommandOption> options, std::span<const std::string> arguments);

// The options of a non-interactive command: those of its table, each at
// most once, and --help.
struct CommandArguments {
    std::vector<GivenOption> options;
    bool help = false;    // --help came before any refusal: show the usage, look at nothing else
    std::string refusal;  // why the command line was refused, empty when it was not
};

// Reads the arguments that follow the command's name. The first problem,
// in the order of the arguments, is the refusal; a repeated option is one:
// "--class F: given more than once".
CommandArguments readCommandArguments(std::span<const CommandOption> options, std::span<const std::string> arguments);

// The line for stderr: "reattanze table: " and the refusal and a newline.
std::string refusalLine(std::string_view command, std::string_view refusal);
