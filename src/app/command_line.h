#pragma once
// The command line, read by the same option reader as the commands'. With
// no argument the program is the interactive system; --help and --version
// answer as any Unix tool does; --colors chooses the palette of the pages;
// "reattanze table ..." and the other commands run without a terminal;
// anything else is a usage error.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "common/exit_status.h"
#include "console/palette.h"

enum class CommandAction { Run, Help, Version, Command, UsageError };

struct CommandLine {
    CommandAction action = CommandAction::Run;
    Palette palette = Palette::Pc;
    const NamedCommand* command = nullptr;      // CommandAction::Command: which one
    std::vector<std::string> commandArguments;  // the arguments after its name
    std::string refusal;                        // CommandAction::UsageError: why, as "--colour: unknown option; ..."
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// The text of --help, ending in a newline.
std::string usageText();

// The text of --version: "reattanze VERSION", then the copyright and licence line.
std::string versionText(std::string_view version);

// The message of a usage error for stderr: "reattanze: ", the refusal, a
// newline; every argument in it quoted for the shell.
std::string usageErrorText(const CommandLine& commandLine);

// Answers a command line that does not run the interactive program: --help,
// --version (of this version), a command, a usage error, written to `out`
// and `err` as to standard output and standard error. Returns the exit
// status. A write to `out` that failed is the stream owner's to tell: only it
// knows why.
int answerCommandLine(const CommandLine& commandLine, std::string_view version, std::ostream& out, std::ostream& err);

// Who speaks in the messages of the command line: "reattanze" or "reattanze table".
std::string programName(const CommandLine& commandLine);

// The one line for stderr when standard input or output is no terminal.
std::string notTerminalText();
