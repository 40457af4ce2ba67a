#include "app/command_line.h"

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine result;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i] != nullptr ? argv[i] : "";
        if (argument == "--help" || argument == "--version") {
            if (result.action == CommandAction::Run) {
                result.action = argument == "--help" ? CommandAction::Help : CommandAction::Version;
            }
            continue;
        }
        // The first argument that is neither decides, whatever comes before it.
        return CommandLine{CommandAction::UsageError, std::string(argument)};
    }
    return result;
}

std::string usageText() {
    return "Usage: reattanze [--help] [--version]\n"
           "Design tables for single-phase linear reactors on standard E-I laminations.\n"
           "With no argument it runs the interactive program in this terminal, which\n"
           "needs at least 80 columns and 24 rows.\n"
           "\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n";
}

std::string versionText(std::string_view version) { return "reattanze " + std::string(version) + "\n"; }

std::string usageErrorText(const CommandLine& commandLine) {
    const std::string& argument = commandLine.offending;
    std::string first;
    if (argument.size() > 1 && argument[0] == '-') {
        first = "reattanze: unrecognized option '" + argument + "'\n";
    } else {
        first = "reattanze: unexpected argument '" + argument + "'\n";
    }
    return first + "Try 'reattanze --help' for more information.\n";
}

std::string notTerminalText() {
    return "reattanze: standard input and standard output must be a terminal\n";
}
