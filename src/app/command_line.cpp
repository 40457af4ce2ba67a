#include "app/command_line.h"

#include "commands/command_options.h"
#include "commands/shell_quote.h"

namespace {

constexpr std::string_view kPalettes = "one of pc, terminal";

constexpr CommandOption kOptions[] = {
    {"colors", true, kPalettes},
    {"help", false, ""},
    {"version", false, ""},
};

// Reads the value of --colors; returns why it was refused, or an empty text.
std::string readPalette(std::string_view value, Palette& palette) {
    if (value.empty()) return noValueRefusal(kOptions[0]);
    if (value == "pc") {
        palette = Palette::Pc;
    } else if (value == "terminal") {
        palette = Palette::Terminal;
    } else {
        return "--colors " + shellQuoted(value) + ": not " + std::string(kPalettes);
    }
    return {};
}

CommandLine refused(std::string refusal) {
    CommandLine line;
    line.action = CommandAction::UsageError;
    line.refusal = std::move(refusal);
    return line;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");

    // reattanze COMMAND ...: the command reads the rest itself.
    if (!arguments.empty()) {
        for (const NamedCommand& command : kCommands) {
            if (command.name == arguments.front()) {
                CommandLine line;
                line.action = CommandAction::Command;
                line.command = &command;
                line.commandArguments.assign(arguments.begin() + 1, arguments.end());
                return line;
            }
        }
    }

    // --help and --version answer as soon as they are read, as a command's
    // --help does: what comes after them is not looked at, and neither is
    // the value of an option before them. What the reading refused before
    // them is refused: the options read are those before its problem.
    const OptionReading reading = readOptions(kOptions, arguments);
    CommandLine result;
    for (const GivenOption& option : reading.options) {
        if (option.name == "help" || option.name == "version") {
            result.action = option.name == "help" ? CommandAction::Help : CommandAction::Version;
            return result;
        }
    }
    if (!reading.refusal.empty()) return refused(reading.refusal);
    for (const GivenOption& option : reading.options) {
        // --colors is the only other option; the last one counts.
        if (std::string refusal = readPalette(option.value, result.palette); !refusal.empty()) {
            return refused(std::move(refusal));
        }
    }
    return result;
}

std::string usageText() {
    std::string text =
        "Usage: reattanze [--colors=pc|terminal] [--help] [--version]\n"
        "       reattanze COMMAND [OPTION]...\n"
        "Design tables for single-phase linear reactors on standard E-I laminations.\n"
        "With no argument it runs the interactive program in this terminal, which\n"
        "needs at least 80 columns and 24 rows.\n"
        "\n"
        "  --colors=pc        the PC's own 16 colours (the default): exact where the\n"
        "                     terminal takes 24-bit colour, else the nearest of 256\n"
        "                     where it takes those, else the theme's 16\n"
        "  --colors=terminal  the 16 colours of the terminal's own theme\n"
        "  --help             show this text and exit\n"
        "  --version          show the version and exit\n"
        "\n"
        "Commands, which need no terminal (reattanze COMMAND --help for their options):\n";
    for (const NamedCommand& command : kCommands) {
        std::string name = "  " + std::string(command.name);
        name.resize(21, ' ');
        text += name + std::string(command.summary) + "\n";
    }
    return text;
}

std::string versionText(std::string_view version) {
    return "reattanze " + std::string(version) + "\n" +
           "Copyright 2026 The reattanze authors; free software under the MIT licence.\n";
}

std::string usageErrorText(const CommandLine& commandLine) { return "reattanze: " + commandLine.refusal + "\n"; }

std::string notTerminalText() { return "reattanze: standard input and standard output must be a terminal\n"; }

int answerCommandLine(const CommandLine& commandLine, std::string_view version, std::ostream& out, std::ostream& err) {
    switch (commandLine.action) {
    case CommandAction::Help: out << usageText(); break;
    case CommandAction::Version: out << versionText(version); break;
    case CommandAction::Command: return commandLine.command->run(commandLine.commandArguments, out, err);
    case CommandAction::UsageError: err << usageErrorText(commandLine); return kExitUsage;
    case CommandAction::Run: break;
    }
    return kExitSuccess;
}

std::string programName(const CommandLine& commandLine) {
    if (commandLine.action != CommandAction::Command) return "reattanze";
    return "reattanze " + std::string(commandLine.command->name);
}
