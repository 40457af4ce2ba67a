#include "commands/command_options.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

constexpr std::array<CommandOption, 3> kOptions = {{
    {"class", true, "one of A, E, B, F"},
    {"column", true, "a width"},
    {"quiet", false, ""},
}};

CommandArguments read(const std::vector<std::string>& arguments) { return readCommandArguments(kOptions, arguments); }

TEST(CommandOptions, ValuesInEitherFormAndInTheirOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::pair<std::string, std::string>> options;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"separate value", {"--class", "A"}, {{"class", "A"}}},
        {"joined value", {"--class=A,F"}, {{"class", "A,F"}}},
        {"joined empty value", {"--class="}, {{"class", ""}}},
        {"a value that looks like an option", {"--class", "--column"}, {{"class", "--column"}}},
        {"unambiguous abbreviation", {"--cla", "E", "--q"}, {{"class", "E"}, {"quiet", ""}}},
        {"order kept", {"--column", "25", "--class", "B"}, {{"column", "25"}, {"class", "B"}}},
        {"double dash ends the options", {"--quiet", "--"}, {{"quiet", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandArguments given = read(c.arguments);
        EXPECT_EQ(given.refusal, "");
        EXPECT_FALSE(given.help);
        std::vector<std::pair<std::string, std::string>> options;
        for (const GivenOption& option : given.options) options.emplace_back(option.name, option.value);
        EXPECT_EQ(options, c.options);
    }
}

TEST(CommandOptions, TheFirstProblemIsTheRefusal) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* refusal;
    };
    // clang-format off
    const Case cases[] = {
        {"unknown", {"--colour", "x"}, "--colour: unknown option; the options are --class, --column, --quiet, --help"},
        {"unknown with a value", {"--size=3"}, "--size=3: unknown option; the options are --class, --column, --quiet, --help"},
        {"short option", {"-c"}, "-c: unknown option; the options are --class, --column, --quiet, --help"},
        {"short options named whole", {"--quiet", "-cq"}, "-cq: unknown option; the options are --class, --column, --quiet, --help"},
        {"a short option of two bytes", {"-\xC3\xA9"}, "-\xC3\xA9: unknown option; the options are --class, --column, --quiet, --help"},
        {"ambiguous", {"--c=1"}, "--c=1: ambiguous, could be --class, --column"},
        {"missing value", {"--class"}, "--class: no value, expected one of A, E, B, F"},
        {"value to a flag", {"--quiet=yes"}, "--quiet: takes no value"},
        {"value to help", {"--help=me"}, "--help: takes no value"},
        {"repeated", {"--class", "A", "--class=F"}, "--class F: given more than once"},
        {"repeated flag", {"--quiet", "--quiet"}, "--quiet: given more than once"},
        {"operand", {"--class", "A", "extra"}, "extra: unexpected argument"},
        {"operand after double dash", {"--", "--class"}, "--class: unexpected argument"},
        {"empty operand", {"--quiet", ""}, "'': unexpected argument"},
        {"empty operand after double dash", {"--", ""}, "'': unexpected argument"},
        {"first problem wins", {"x", "--bogus"}, "x: unexpected argument"},
        {"a problem before help wins", {"--bogus", "--help"}, "--bogus: unknown option; the options are --class, --column, --quiet, --help"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandArguments given = read(c.arguments);
        EXPECT_EQ(given.refusal, c.refusal);
        EXPECT_FALSE(given.help);
    }
}

// The program's own options: --help is one of the table, a repeat is the caller's.
TEST(CommandOptions, ReadOptionsStopsAtTheFirstProblem) {
    constexpr std::array<CommandOption, 2> kProgramOptions = {
        {{"colors", true, "one of pc, terminal"}, {"help", false, ""}}};
    const OptionReading repeated = readOptions(kProgramOptions, {{"--colors=pc", "--help", "--colors", "terminal"}});
    EXPECT_EQ(repeated.refusal, "");
    ASSERT_EQ(repeated.options.size(), 3u);
    EXPECT_EQ(repeated.options[2].name, "colors");
    EXPECT_EQ(repeated.options[2].value, "terminal");

    const OptionReading stopped = readOptions(kProgramOptions, {{"--help", "--bogus", "--colors"}});
    ASSERT_EQ(stopped.options.size(), 1u);
    EXPECT_EQ(stopped.options[0].name, "help");
    EXPECT_EQ(stopped.refusal, "--bogus: unknown option; the options are --colors, --help");
}

TEST(CommandOptions, HelpStopsTheReading) {
    const CommandArguments given = read({"--class", "A", "--help", "--bogus"});
    EXPECT_TRUE(given.help);
    EXPECT_EQ(given.refusal, "");
    // Each reading starts afresh, whatever the one before left behind.
    EXPECT_EQ(read({"--class", "F"}).options.size(), 1u);
}

TEST(CommandOptions, RefusalLine) {
    EXPECT_EQ(refusalLine("table", "--class X: not one of A, E, B, F"),
              "reattanze table: --class X: not one of A, E, B, F\n");
}

}  // namespace
