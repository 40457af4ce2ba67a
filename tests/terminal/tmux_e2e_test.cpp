// The real program in a real terminal emulator: it runs in a private tmux
// server, keys go in with send-keys, the pane is read back with capture-pane.
// A wrapper script records the terminal settings before and after the run and
// the exit status, and keeps the pane open so the last page can be read.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWaitMs = 15000;  // upper bound of every wait for the pane

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs argv with standard input from inputPath; output and errors collected.
ProcessResult runProcess(const std::vector<std::string>& argv, const fs::path& scratch,
                         const std::string& inputPath = "/dev/null") {
    const fs::path outPath = scratch / "process.out";
    const fs::path errPath = scratch / "process.err";
    const pid_t pid = fork();
    if (pid == 0) {
        int in = ::open(inputPath.c_str(), O_RDONLY);
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    ProcessResult result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

// Retries check every few milliseconds until it holds or the time is up.
template <typename Check>
bool eventually(Check check, int timeoutMs = kWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (check()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string rightTrimmed(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The text rows of a golden screen (ruler format: a ruler line, then "NN "
// and the row), right-trimmed.
std::vector<std::string> goldenRows(const std::string& name) {
    const std::string text = readFile(fs::path(REATTANZE_SOURCE_DIR) / "tests/screens/golden" / name);
    std::vector<std::string> rows;
    const std::vector<std::string> lines = splitLines(text);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].rfind("--", 0) == 0) break;
        rows.push_back(rightTrimmed(lines[i].size() > 3 ? lines[i].substr(3) : ""));
    }
    return rows;
}

// A fresh directory under the system's temporary folder; empty on failure.
fs::path makeScratchDirectory(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
    const char* made = mkdtemp(pattern.data());
    return made != nullptr ? fs::path(made) : fs::path();
}

class TmuxRun {
public:
    enum class Pane {
        Wrapper,           // the program under the wrapper script
        InteractiveShell,  // bash with job control; the test types the commands
    };

    // Starts a detached session of a server of our own, whose socket lives in
    // the scratch folder.
    // holdStart: the wrapper starts the program only once go() is called, so
    // that keys can be typed before it runs.
    explicit TmuxRun(Pane pane = Pane::Wrapper, bool holdStart = false) {
        dir_ = makeScratchDirectory("reattanze-e2e-");
        if (dir_.empty()) {
            ADD_FAILURE() << "no scratch directory";
            return;
        }
        std::string command = "PS1='$ ' exec bash --norc --noprofile -i";
        if (pane == Pane::Wrapper) {
            const fs::path wrapper = dir_ / "run.sh";
            std::ofstream script(wrapper);
            script << "#!/bin/sh\n"
                   << "d='" << dir_.string() << "'\n"
                   << "ulimit -c 0\n"
                   << "stty -g > \"$d/before\"\n"
                   << "echo ready > \"$d/ready\"\n"
                   << (holdStart ? "while [ ! -e \"$d/go\" ]; do sleep 0.01; done\n" : "")
                   << "sh -c 'echo $$ > \"$1/pid\"; exec \"$2\"' sh \"$d\" '" << REATTANZE_BINARY << "'\n"
                   << "status=$?\n"
                   << "stty -g > \"$d/after\"\n"
                   << "echo \"$status\" > \"$d/status.tmp\" && mv \"$d/status.tmp\" \"$d/status\"\n"
                   << "printf 'EXIT=%s' \"$status\"\n"
                   << "exec sleep 600\n";
            script.close();
            fs::permissions(wrapper, fs::perms::owner_all);
            command = wrapper.string();
        }
        tmux({"-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", "80", "-y", "25", command});
    }

    // With holdStart: once the wrapper waits, lets the program start.
    void go() {
        ASSERT_TRUE(eventually([&] { return fs::exists(dir_ / "ready"); }));
        std::ofstream(dir_ / "go") << "go\n";
    }

    ~TmuxRun() {
        if (dir_.empty()) return;
        tmux({"kill-server"});
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    ProcessResult tmux(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"tmux", "-S", (dir_ / "tmux.socket").string()});
        return runProcess(arguments, scratch());
    }

    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> arguments{"send-keys", "-t", "t"};
        arguments.insert(arguments.end(), names.begin(), names.end());
        tmux(arguments);
    }

    void text(const std::string& literal) { tmux({"send-keys", "-t", "t", "-l", literal}); }

    std::vector<std::string> pane() {
        std::vector<std::string> rows = splitLines(tmux({"capture-pane", "-p", "-t", "t"}).out);
        for (std::string& row : rows) row = rightTrimmed(row);
        return rows;
    }

    std::string paneWithColours() { return tmux({"capture-pane", "-p", "-e", "-t", "t"}).out; }

    bool paneShows(const std::string& wanted) {
        for (const std::string& row : pane()) {
            if (row.find(wanted) != std::string::npos) return true;
        }
        return false;
    }

    bool waitForText(const std::string& wanted) {
        return eventually([&] { return paneShows(wanted); });
    }

    // Rows 1-24 of the pane equal the golden screen's.
    bool waitForScreen(const std::string& golden) {
        const std::vector<std::string> want = goldenRows(golden);
        return eventually([&] {
            std::vector<std::string> rows = pane();
            if (rows.size() < 24 || want.size() < 24) return false;
            for (std::size_t r = 0; r < 24; ++r) {
                if (rows[r] != want[r]) return false;
            }
            return true;
        });
    }

    std::optional<int> waitForStatus() {
        const fs::path path = dir_ / "status";
        const bool written = eventually([&] {
            const std::string text = readFile(path);
            return !text.empty() && text.back() == '\n';
        });
        if (!written) return std::nullopt;
        return std::stoi(readFile(path));
    }

    pid_t programPid() {
        const fs::path path = dir_ / "pid";
        if (!eventually([&] { return fs::exists(path) && !readFile(path).empty(); })) return -1;
        return static_cast<pid_t>(std::stol(readFile(path)));
    }

    std::string sttyBefore() { return readFile(dir_ / "before"); }
    std::string sttyAfter() { return readFile(dir_ / "after"); }
    const fs::path& scratch() const { return dir_; }

private:
    fs::path dir_;
};

const std::string kSummary = "Classe = B    -    ws = 1.7 W/Kg    -    Ks = .93    -    B = 1.1 T";

// From the title through the form to the first result page.
void runToFirstResultPage(TmuxRun& run) {
    run.text("x");
    ASSERT_TRUE(run.waitForScreen("presentation_page.txt"));
    run.text("y");
    ASSERT_TRUE(run.waitForText("INTRODUZIONE DATI"));
    for (const char* answer : {"3", "2", "0.93", "1.1", "1", "1"}) {
        run.text(answer);
        run.keys({"Enter"});
    }
    ASSERT_TRUE(run.waitForText(kSummary));
    ASSERT_TRUE(run.waitForText("Confermi (s/n) ?"));
    run.text("s");
    run.keys({"Enter"});
    ASSERT_TRUE(run.waitForScreen("result_page_column_1.txt"));
}

TEST(TmuxEndToEnd, TypicalRunLeavesTheLastPageAndTheTerminalAsItWas) {
    TmuxRun run;
    ASSERT_NO_FATAL_FAILURE(runToFirstResultPage(run));

    run.text("A");
    ASSERT_TRUE(run.waitForText("COLONNA 28"));
    EXPECT_TRUE(run.paneShows("28 x 28"));
    run.text("I");
    ASSERT_TRUE(run.waitForText("COLONNA 25"));
    run.text("F");

    const std::optional<int> status = run.waitForStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(run.sttyAfter(), run.sttyBefore());

    // The last page stays, and the shell writes on the line below it in its
    // own colours.
    ASSERT_TRUE(run.waitForText("EXIT=0"));
    const std::vector<std::string> rows = run.pane();
    const std::vector<std::string> want = goldenRows("result_page_column_1.txt");
    ASSERT_GE(rows.size(), 25u);
    for (std::size_t r = 0; r < 24; ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 1));
        EXPECT_EQ(rows[r], want[r]);
    }
    EXPECT_EQ(rows[24], "EXIT=0");
    // capture-pane -e gives each colour change as SGR: the page is on blue
    // (44), the shell's text on the default background (49).
    const std::vector<std::string> coloured = splitLines(run.paneWithColours());
    ASSERT_GE(coloured.size(), 25u);
    EXPECT_NE(coloured[0].find("\x1b[44m"), std::string::npos) << "the page stands on blue";
    EXPECT_NE(coloured[24].find("\x1b[49mEXIT=0"), std::string::npos)
        << "the shell must not inherit the blue background: " << coloured[24];
    EXPECT_EQ(run.tmux({"display-message", "-p", "-t", "t", "#{cursor_flag}"}).out, "1\n") << "cursor shown";
}

TEST(TmuxEndToEnd, KeysTypedBeforeTheStartAreKeptInOrder) {
    TmuxRun run(TmuxRun::Pane::Wrapper, true);
    ASSERT_TRUE(eventually([&] { return fs::exists(run.scratch() / "ready"); }));
    // In the tty's queue before raw mode: they meet the answers to the
    // start-up queries, and end the title wait and then the presentation wait.
    // The cooked tty turns the Enter into a line feed; it is still Enter.
    run.text("xy3");
    run.keys({"Enter"});
    run.text("2");
    ASSERT_NO_FATAL_FAILURE(run.go());
    ASSERT_TRUE(run.waitForText("Classe d'isolamento ....................  ? B"));
    ASSERT_TRUE(run.waitForText("Cifra di perdita dei lamierini ...(W/Kg)  ? 2"))
        << "the class answer 3 and its Enter were taken, then the 2";
}

TEST(TmuxEndToEnd, BreakKeysInAFieldEndTheRunWith130) {
    TmuxRun run;
    run.text("x");
    ASSERT_TRUE(run.waitForScreen("presentation_page.txt"));
    run.text("y");
    ASSERT_TRUE(run.waitForText("INTRODUZIONE DATI"));
    run.text("12");
    run.keys({"C-c"});
    ASSERT_TRUE(run.waitForText("12*Break*"));
    ASSERT_TRUE(run.waitForText("Hit any key to return to system"));
    // Keys typed during the short pause after the message are discarded, so
    // a key is typed again until the run is over.
    const fs::path statusFile = run.scratch() / "status";
    EXPECT_TRUE(eventually([&] {
        run.text("z");
        return fs::exists(statusFile);
    }));

    const std::optional<int> status = run.waitForStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 130);
    EXPECT_EQ(run.sttyAfter(), run.sttyBefore());
}

TEST(TmuxEndToEnd, TerminateSignalRestoresTheTerminal) {
    TmuxRun run;
    run.text("x");
    ASSERT_TRUE(run.waitForScreen("presentation_page.txt"));
    const pid_t pid = run.programPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);

    const std::optional<int> status = run.waitForStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 128 + SIGTERM);
    EXPECT_EQ(run.sttyAfter(), run.sttyBefore());
    ASSERT_TRUE(run.waitForText("EXIT=143"));
    EXPECT_EQ(run.tmux({"display-message", "-p", "-t", "t", "#{cursor_flag}"}).out, "1\n") << "cursor shown";
}

// A stop needs a shell with job control: in the wrapper's process group,
// which no shell of the session watches, the kernel drops SIGTSTP.
TEST(TmuxEndToEnd, CrashSignalRestoresTheTerminal) {
    TmuxRun run;
    run.text("x");
    ASSERT_TRUE(run.waitForScreen("presentation_page.txt"));
    const pid_t pid = run.programPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGSEGV), 0);

    const std::optional<int> status = run.waitForStatus();
    ASSERT_TRUE(status.has_value());
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_NE(*status, 0);  // the sanitizer's report ends the run its own way
#else
    EXPECT_EQ(*status, 128 + SIGSEGV);
#endif
    EXPECT_EQ(run.sttyAfter(), run.sttyBefore());
    EXPECT_EQ(run.tmux({"display-message", "-p", "-t", "t", "#{cursor_flag}"}).out, "1\n") << "cursor shown";
}

TEST(TmuxEndToEnd, RefusedAnswerRingsTheBell) {
    TmuxRun run;
    auto bell = [&] { return run.tmux({"display-message", "-p", "-t", "t", "#{window_bell_flag}"}).out; };
    run.text("x");
    ASSERT_TRUE(run.waitForScreen("presentation_page.txt"));
    run.text("y");
    ASSERT_TRUE(run.waitForText("INTRODUZIONE DATI"));
    EXPECT_EQ(bell(), "0\n");
    run.text("9");
    run.keys({"Enter"});
    EXPECT_TRUE(eventually([&] { return bell() == "1\n"; }));
}

TEST(TmuxEndToEnd, StopAndContinueGiveTheTerminalBackAndRedraw) {
    TmuxRun run(TmuxRun::Pane::InteractiveShell);
    const fs::path d = run.scratch();
    run.text("stty -g > " + (d / "before").string());
    run.keys({"Enter"});
    ASSERT_TRUE(eventually([&] { return fs::exists(d / "before"); }));
    run.text("sh -c 'echo $$ > \"$1\"; exec \"$2\"' sh " + (d / "pid").string() + " " + REATTANZE_BINARY);
    run.keys({"Enter"});
    run.text("x");
    ASSERT_TRUE(run.waitForScreen("presentation_page.txt"));
    const pid_t pid = run.programPid();
    ASSERT_GT(pid, 0);

    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(run.waitForText("Stopped"));
    EXPECT_EQ(run.tmux({"display-message", "-p", "-t", "t", "#{cursor_flag}"}).out, "1\n") << "cursor shown";

    // Wipe the pane, so that only a full redraw brings the page back.
    std::string tty = run.tmux({"display-message", "-p", "-t", "t", "#{pane_tty}"}).out;
    while (!tty.empty() && tty.back() == '\n') tty.pop_back();
    {
        std::ofstream pane(tty);
        pane << "\x1b[H\x1b[2J";
    }
    ASSERT_TRUE(eventually([&] { return !run.paneShows("PRESENTAZIONE"); }));
    run.text("fg");
    run.keys({"Enter"});
    ASSERT_TRUE(run.waitForScreen("presentation_page.txt"));
    run.text("y");
    ASSERT_TRUE(run.waitForText("INTRODUZIONE DATI"));

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    run.text("echo $? > " + (d / "status").string() + "; stty -g > " + (d / "after").string());
    run.keys({"Enter"});
    const std::optional<int> status = run.waitForStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 128 + SIGTERM);
    ASSERT_TRUE(eventually([&] { return !run.sttyAfter().empty(); }));
    EXPECT_EQ(run.sttyAfter(), run.sttyBefore());
}

TEST(TmuxEndToEnd, SmallWindowShowsANoticeUntilItIsLargeEnough) {
    TmuxRun run;
    run.text("x");
    ASSERT_TRUE(run.waitForScreen("presentation_page.txt"));
    run.tmux({"resize-window", "-t", "t", "-x", "70", "-y", "20"});
    ASSERT_TRUE(eventually([&] { return !run.paneShows("PRESENTAZIONE"); }));
    EXPECT_TRUE(eventually([&] { return run.paneShows("80x24"); })) << "the notice names the size needed";
    run.tmux({"resize-window", "-t", "t", "-x", "80", "-y", "25"});
    ASSERT_TRUE(run.waitForScreen("presentation_page.txt"));
    // The run went on underneath.
    run.text("y");
    ASSERT_TRUE(run.waitForText("INTRODUZIONE DATI"));
}

class CommandLineEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = makeScratchDirectory("reattanze-cli-");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        if (dir_.empty()) return;
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path dir_;
};

TEST_F(CommandLineEndToEnd, NoTerminalIsOneLineOnStderr) {
    const ProcessResult result = runProcess({REATTANZE_BINARY}, dir_);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    ASSERT_FALSE(result.err.empty());
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1);
}

TEST_F(CommandLineEndToEnd, HelpVersionAndUsageErrors) {
    const ProcessResult help = runProcess({REATTANZE_BINARY, "--help"}, dir_);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: reattanze", 0), 0u);
    EXPECT_EQ(help.err, "");

    const ProcessResult version = runProcess({REATTANZE_BINARY, "--version"}, dir_);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("reattanze ", 0), 0u);

    const ProcessResult wrong = runProcess({REATTANZE_BINARY, "--bogus"}, dir_);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_NE(wrong.err.find("--bogus"), std::string::npos);
}

}  // namespace
