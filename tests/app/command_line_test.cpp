#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

CommandLine parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "reattanze");
    return parseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, ActionsAndRefusals) {
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        CommandAction action;
        const char* refusal;
    };
    // clang-format off
    const Case cases[] = {
        {"no argument runs", {}, CommandAction::Run, ""},
        {"help", {"--help"}, CommandAction::Help, ""},
        {"version", {"--version"}, CommandAction::Version, ""},
        {"the first of help and version wins", {"--version", "--help"}, CommandAction::Version, ""},
        {"an unambiguous abbreviation", {"--hel"}, CommandAction::Help, ""},
        {"double dash ends the options", {"--"}, CommandAction::Run, ""},
        {"colours with help", {"--colors=terminal", "--help"}, CommandAction::Help, ""},
        {"unknown option", {"--colour"}, CommandAction::UsageError, "--colour: unknown option; the options are --colors, --help, --version"},
        {"short help is not known", {"-h"}, CommandAction::UsageError, "-h: unknown option; the options are --colors, --help, --version"},
        {"the British spelling is not known", {"--colours=pc"}, CommandAction::UsageError, "--colours=pc: unknown option; the options are --colors, --help, --version"},
        {"an option before help", {"-x", "--help"}, CommandAction::UsageError, "-x: unknown option; the options are --colors, --help, --version"},
        {"an operand", {"design.txt"}, CommandAction::UsageError, "design.txt: unexpected argument"},
        {"an operand after help", {"--help", "x"}, CommandAction::Help, ""},
        {"an unknown option after help", {"--help", "--bogus"}, CommandAction::Help, ""},
        {"an unknown option after version", {"--version", "-x"}, CommandAction::Version, ""},
        {"a bad colour before help is not judged", {"--colors=vga", "--help"}, CommandAction::Help, ""},
        {"an operand after double dash", {"--", "--help"}, CommandAction::UsageError, "--help: unexpected argument"},
        {"empty argument", {""}, CommandAction::UsageError, "'': unexpected argument"},
        {"operand with a blank", {"a b"}, CommandAction::UsageError, "'a b': unexpected argument"},
        {"a command after an option is an operand", {"--colors=pc", "table"}, CommandAction::UsageError, "table: unexpected argument"},
        {"a misspelt command", {"tabel"}, CommandAction::UsageError, "tabel: unexpected argument"},
        {"option with a value", {"--help=yes"}, CommandAction::UsageError, "--help: takes no value"},
        {"version with a value", {"--version=2"}, CommandAction::UsageError, "--version: takes no value"},
        {"colours without a value", {"--colors"}, CommandAction::UsageError, "--colors: no value, expected one of pc, terminal"},
        {"colours with an empty value", {"--colors="}, CommandAction::UsageError, "--colors: no value, expected one of pc, terminal"},
        {"colours in another case", {"--colors=PC"}, CommandAction::UsageError, "--colors PC: not one of pc, terminal"},
        {"a bad colour after help", {"--help", "--colors=vga"}, CommandAction::Help, ""},
        {"the reading's problem before a bad colour, as in a command", {"--colors=vga", "x"}, CommandAction::UsageError, "x: unexpected argument"},
        {"a value that clears the screen", {"--colors=\x1b[2J"}, CommandAction::UsageError, "--colors $'\\e[2J': not one of pc, terminal"},
        {"an operand that forges a line", {"x\nreattanze: forged"}, CommandAction::UsageError, "$'x\\nreattanze: forged': unexpected argument"},
        {"an unknown option holding an escape", {"--\x1b]0;title\a"}, CommandAction::UsageError, "$'--\\e]0;title\\a': unknown option; the options are --colors, --help, --version"},
        {"a short option of a control byte", {"-\x01"}, CommandAction::UsageError, "$'-\\x01': unknown option; the options are --colors, --help, --version"},
        {"short options named whole", {"-ab"}, CommandAction::UsageError, "-ab: unknown option; the options are --colors, --help, --version"},
        {"a short option of an accented letter", {"-\xC3\xA9"}, CommandAction::UsageError, "-\xC3\xA9: unknown option; the options are --colors, --help, --version"},
        {"a short option of a zero width space", {"-\xE2\x80\x8B"}, CommandAction::UsageError, "$'-\\u200b': unknown option; the options are --colors, --help, --version"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.refusal, c.refusal);
        if (c.action == CommandAction::UsageError) {
            EXPECT_EQ(usageErrorText(line), "reattanze: " + std::string(c.refusal) + "\n");
        }
    }
}

TEST(CommandLine, Palette) {
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        Palette palette;
    };
    const Case cases[] = {
        {"the PC's colours by default", {}, Palette::Pc},
        {"pc", {"--colors=pc"}, Palette::Pc},
        {"terminal", {"--colors=terminal"}, Palette::Terminal},
        {"the value as the next argument", {"--colors", "terminal"}, Palette::Terminal},
        {"the last one counts", {"--colors=terminal", "--colors", "pc"}, Palette::Pc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.action, CommandAction::Run);
        EXPECT_EQ(line.palette, c.palette);
    }
}

TEST(CommandLine, CommandsTakeTheRestOfTheLine) {
    const CommandLine line = parse({"table", "--help", "--colors=pc", "x"});
    EXPECT_EQ(line.action, CommandAction::Command);
    ASSERT_NE(line.command, nullptr);
    EXPECT_EQ(line.command->name, "table");
    EXPECT_EQ(line.commandArguments, (std::vector<std::string>{"--help", "--colors=pc", "x"}));
}

TEST(CommandLine, Texts) {
    EXPECT_EQ(versionText("1.0.0"),
              "reattanze 1.0.0\nCopyright 2026 The reattanze authors; free software under the MIT licence.\n");

    const std::string usage = usageText();
    EXPECT_EQ(usage.rfind("Usage: reattanze [--colors=pc|terminal] [--help] [--version]\n", 0), 0u);
    EXPECT_EQ(usage.back(), '\n');
    for (const NamedCommand& command : kCommands) {
        EXPECT_NE(usage.find("\n  " + std::string(command.name) + " "), std::string::npos) << command.name;
    }

    const std::string notTerminal = notTerminalText();
    EXPECT_EQ(notTerminal.find('\n'), notTerminal.size() - 1);
}

// --help answers wherever it comes before a problem, and only there, for
// the program and for each of its commands alike.
TEST(CommandLine, HelpBeforeAProblemAnswersEverywhere) {
    const std::vector<std::vector<const char*>> prefixes = {{}, {"table"}, {"choke"}};
    for (const std::vector<const char*>& prefix : prefixes) {
        for (const bool helpFirst : {true, false}) {
            std::vector<const char*> arguments = prefix;
            const std::vector<const char*> rest = helpFirst ? std::vector<const char*>{"--help", "--bogus"}
                                                            : std::vector<const char*>{"--bogus", "--help"};
            arguments.insert(arguments.end(), rest.begin(), rest.end());
            SCOPED_TRACE((prefix.empty() ? "reattanze" : prefix[0]) + std::string(helpFirst ? " help first" : " help after"));
            std::ostringstream out;
            std::ostringstream err;
            const int status = answerCommandLine(parse(arguments), "1.0.0", out, err);
            EXPECT_EQ(status, helpFirst ? 0 : 2);
            EXPECT_EQ(out.str().starts_with("Usage: reattanze"), helpFirst);
            EXPECT_EQ(err.str().empty(), helpFirst);
            if (!helpFirst) {
                EXPECT_NE(err.str().find("--bogus: unknown option"), std::string::npos) << err.str();
            }
        }
    }
}

// Each usage text fits the 80 columns of a terminal, counted in characters.
TEST(CommandLine, UsageTextsFitEightyColumns) {
    const std::pair<const char*, std::string> texts[] = {
        {"reattanze --help", usageText()},
        {"reattanze table --help", tableUsageText()},
        {"reattanze choke --help", chokeUsageText()},
    };
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const auto characters = std::ranges::count_if(line, [](char c) { return (c & 0xC0) != 0x80; });
            EXPECT_LE(characters, 80) << line;
        }
    }
}

}  // namespace
