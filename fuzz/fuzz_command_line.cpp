// The whole command line with arbitrary arguments: the program's own options,
// `table` and `choke`, answered headless (into a stand-in for standard
// output). The first byte picks what follows "reattanze": nothing, "table"
// or "choke"; the rest are the arguments, split at each 0 byte.
//
// The contract of every answer: exit status 0 with output and nothing on
// stderr; or 1 or 2 with nothing on stdout and exactly one line on stderr,
// holding no byte below 0x20 but its newline and no DEL, and no character
// that cannot be seen (every argument it echoes is quoted for the shell,
// the invisible characters escaped). The one exception
// is an output too large for the stand-in, which refuses it as a full disk
// would: then status 1 and the write failure as that one line. A command
// line that starts the interactive program names no command.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/command_output.h"
#include "commands/shell_quote.h"
#include "common/utf8.h"
#include "fuzz_check.h"
#include "support/command_run.h"

namespace {

// Whether every character of the text is well-formed UTF-8 that can be seen.
bool showsEveryCharacter(std::string_view text) {
    while (!text.empty()) {
        const Utf8Decoded decoded = decodeUtf8(text);
        if (decoded.status != Utf8Status::Character) return false;
        if (decoded.character >= 0x80 && !isPlainlyVisible(decoded.character)) return false;
        text.remove_prefix(decoded.length);
    }
    return true;
}

// Takes the first kLimit bytes, then fails as a full disk does; a sweep
// longer than that is cut short, as it would be there.
class BoundedSink : public AnswerSink {
public:
    static constexpr std::size_t kLimit = 64 * 1024;
    std::string bytes;

    int write(std::string_view more) override {
        const std::size_t room = kLimit - bytes.size();
        bytes.append(more.substr(0, room));
        return more.size() > room ? ENOSPC : 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<std::string> words = {"reattanze"};
    const std::string_view commands[] = {"", "table", "choke"};
    const std::string_view command = commands[data[0] % 3];
    if (!command.empty()) words.emplace_back(command);
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    for (std::size_t start = 0;;) {
        const std::size_t end = rest.find('\0', start);
        words.emplace_back(rest.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (size == 1) words.pop_back();  // no byte after the first: no argument

    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    const CommandLine commandLine = parseCommandLine(static_cast<int>(words.size()), argv.data());
    if (commandLine.action == CommandAction::Run) {
        fuzzCheck(command.empty(), "a command never starts the interactive program");
        return 0;
    }

    BoundedSink out;
    std::ostringstream errStream;
    const int status = answerCommandLineInto(commandLine, "1.0.0", out, errStream);
    const std::string err = errStream.str();

    if (status == 0) {
        fuzzCheck(!out.bytes.empty(), "a success writes its answer");
        fuzzCheck(err.empty(), "a success writes nothing on stderr");
    } else if (status == 1 && out.bytes.size() == BoundedSink::kLimit) {
        fuzzCheck(err == writeFailureLine(programName(commandLine), ENOSPC), "a cut answer says why, alone");
    } else {
        fuzzCheck(status == 1 || status == 2, "the exit status is 0, 1 or 2");
        fuzzCheck(out.bytes.empty(), "a refusal writes nothing on stdout");
        fuzzCheck(isOneCleanLine(err), "a refusal is one line of text on stderr");
        fuzzCheck(showsEveryCharacter(err), "a refusal shows every character it echoes");
    }
    return 0;
}
