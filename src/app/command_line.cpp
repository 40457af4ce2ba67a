#include "app/command_line.h"

namespace {

constexpr std::string_view kColorsOption = "--colors";

CommandLine refused(UsageProblem problem, std::string_view offending, std::string_view value = {}) {
    return CommandLine{CommandAction::UsageError, Palette::Pc, problem, std::string(offending), std::string(value)};
}

}  // namespace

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
        // --colors=VALUE or --colors VALUE; the last one counts.
        if (argument == kColorsOption || argument.starts_with("--colors=")) {
            std::string_view value;
            if (argument == kColorsOption) {
                if (i + 1 >= argc || argv[i + 1] == nullptr) return refused(UsageProblem::MissingValue, kColorsOption);
                value = argv[++i];
            } else {
                value = argument.substr(kColorsOption.size() + 1);
            }
            if (value == "pc") {
                result.palette = Palette::Pc;
            } else if (value == "terminal") {
                result.palette = Palette::Terminal;
            } else {
                return refused(UsageProblem::BadValue, kColorsOption, value);
            }
            continue;
        }
        // The first argument that is none of these decides, whatever comes before it.
        const bool option = argument.size() > 1 && argument[0] == '-';
        return refused(option ? UsageProblem::UnknownOption : UsageProblem::UnexpectedArgument, argument);
    }
    return result;
}

std::string usageText() {
    return "Usage: reattanze [--colors=pc|terminal] [--help] [--version]\n"
           "Design tables for single-phase linear reactors on standard E-I laminations.\n"
           "With no argument it runs the interactive program in this terminal, which\n"
           "needs at least 80 columns and 24 rows.\n"
           "\n"
           "  --colors=pc        the PC's own 16 colours, exactly where the terminal\n"
           "                     takes 24-bit colour, else the nearest of its 256\n"
           "                     (the default)\n"
           "  --colors=terminal  the 16 colours of the terminal's own theme\n"
           "  --help             show this text and exit\n"
           "  --version          show the version and exit\n";
}

std::string versionText(std::string_view version) { return "reattanze " + std::string(version) + "\n"; }

std::string usageErrorText(const CommandLine& commandLine) {
    const std::string& argument = commandLine.offending;
    std::string first;
    switch (commandLine.problem) {
        case UsageProblem::MissingValue:
            first = "reattanze: option '" + argument + "' requires an argument (pc or terminal)\n";
            break;
        case UsageProblem::BadValue:
            first = "reattanze: invalid argument '" + commandLine.value + "' for '" + argument +
                    "' (pc or terminal)\n";
            break;
        case UsageProblem::UnexpectedArgument:
            first = "reattanze: unexpected argument '" + argument + "'\n";
            break;
        case UsageProblem::UnknownOption:
        case UsageProblem::None:
            first = "reattanze: unrecognized option '" + argument + "'\n";
            break;
    }
    return first + "Try 'reattanze --help' for more information.\n";
}

std::string notTerminalText() {
    return "reattanze: standard input and standard output must be a terminal\n";
}
