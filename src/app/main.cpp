// The program: the command line, then the interactive run in this terminal.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/command_output.h"
#include "app/program_flow.h"
#include "console/console.h"
#include "screens/run_state.h"
#include "terminal/posix_terminal.h"
#include "terminal/title_font.h"
#include "terminal/title_image.h"

namespace {

// Whether the whole text reached the stream.
bool writeTo(std::FILE* stream, const std::string& text) {
    return std::fputs(text.c_str(), stream) >= 0 && std::fflush(stream) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (commandLine.action != CommandAction::Run) return answerOnStandardOutput(commandLine, REATTANZE_VERSION);

    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        writeTo(stderr, notTerminalText());
        return kExitNoTerminal;
    }
    // A terminal without cursor addressing cannot show the page at all.
    if (const char* term = std::getenv("TERM"); term != nullptr && std::string(term) == "dumb") {
        writeTo(stderr, "reattanze: the terminal cannot move the cursor (TERM=dumb), which the page needs\n");
        return kExitNoTerminal;
    }

    PosixTerminal terminal(STDIN_FILENO, STDOUT_FILENO, commandLine.palette);
    if (!terminal.start()) {
        writeTo(stderr, notTerminalText());
        return kExitNoTerminal;
    }
    // The title's 8x8 glyphs, only for a terminal that may show the title as
    // a picture: the text title takes its characters from the cells.
    const std::optional<Font8x8> font =
        takesPictures(terminal.traits()) ? titleFont8x8() : std::optional<Font8x8>{};
    Console console(terminal, font ? &*font : nullptr);
    RunState state(console);
    const int status = runProgram(state);
    terminal.close();
    return status;
}
