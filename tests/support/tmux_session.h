#pragma once
// The real program in a real terminal emulator: a private tmux server whose
// socket lives in a scratch folder, keys in with send-keys, the pane read back
// with capture-pane. A wrapper script records the terminal settings before and
// after the run and the exit status, and keeps the pane open so that the last
// page can be read.

#include <sys/types.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

inline constexpr int kPaneWaitMs = 15000;  // upper bound of every wait for the pane

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

std::string readFile(const std::filesystem::path& path);

// Runs argv with standard input from inputPath; output and errors collected
// through files in scratch.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                         const std::string& inputPath = "/dev/null");

// Calls check every intervalMs until it holds or timeoutMs has passed.
bool eventuallyHolds(const std::function<bool()>& check, int timeoutMs = kPaneWaitMs, int intervalMs = 20);

std::vector<std::string> splitLines(const std::string& text);
std::string rightTrimmed(std::string line);

// The text rows of a golden screen under tests/ (ruler format: a ruler line,
// then "NN " and the row), right-trimmed; the colour layer is left out.
std::vector<std::string> goldenRows(const std::string& relativePath);

// One cell of a pane read with capture-pane -e: its character (UTF-8) and
// the background it stands on, as SGR parameters ("48;5;19", "44"), or ""
// for the terminal's default.
struct ColouredCell {
    std::string text;
    std::string background;
};
using ColouredRow = std::vector<ColouredCell>;

// The rows of capture-pane -e read as one stream: a colour carries on from
// one row into the next until an SGR changes it. tmux 3.3 repeats a row's
// colours at its start, tmux 3.5 writes them once where they begin, so a row
// read on its own does not know its colours.
std::vector<ColouredRow> colouredRows(const std::string& capture);

// The cells of a row that stand on the background, and the row's text.
int cellsOnBackground(const ColouredRow& row, const std::string& background);
std::string rowText(const ColouredRow& row);

// A fresh directory under the system's temporary folder; empty on failure.
std::filesystem::path makeScratchDirectory(const std::string& prefix);

// Where the terminal's cursor is, as tmux reports it (0-based).
struct PaneCursor {
    int x = -1;
    int y = -1;
    bool shown = false;
    friend bool operator==(const PaneCursor&, const PaneCursor&) = default;
};

// The pane's text rows (right-trimmed) and its cursor, read in one go.
struct PaneSnapshot {
    std::vector<std::string> rows;
    PaneCursor cursor;
};

struct TmuxOptions {
    enum class Pane {
        Wrapper,           // the program under the wrapper script
        InteractiveShell,  // bash with job control; the test types the commands
    };
    std::string binary;  // the program
    Pane pane = Pane::Wrapper;
    // The wrapper starts the program only once go() is called, so that keys
    // can be typed before it runs.
    bool holdStart = false;
    // The command that starts the program, given the scratch folder and the
    // program as $1 and $2; it writes the program's process id to $1/pid.
    // The default is a shell that writes its own id and execs the program.
    std::string launcher;
    // The pane's height: 23 is tmux's pane in an 80x24 terminal, its status
    // line on the last row.
    int rows = 25;
};

class TmuxRun {
public:
    // Starts a detached session of a server of our own, 80 columns by
    // options.rows.
    explicit TmuxRun(TmuxOptions options);
    ~TmuxRun();
    TmuxRun(const TmuxRun&) = delete;
    TmuxRun& operator=(const TmuxRun&) = delete;

    // With holdStart: once the wrapper waits, lets the program start.
    void go();

    ProcessResult tmux(std::vector<std::string> arguments);
    // Named keys ("Enter", "Left", "C-u") or single characters.
    void keys(const std::vector<std::string>& names);
    // Literal text.
    void text(const std::string& literal);
    // A tmux format of the pane, such as "#{cursor_flag}", without the newline.
    std::string format(const std::string& name);

    std::vector<std::string> pane();
    std::vector<ColouredRow> paneWithColours();
    PaneSnapshot snapshot();
    PaneCursor cursor();
    bool paneShows(const std::string& wanted);
    bool waitForText(const std::string& wanted);
    // Rows 1-24 of the pane equal these (right-trimmed) rows.
    bool waitForRows(const std::vector<std::string>& want);
    // Rows 1-24 of the pane equal the golden screen's (under tests/).
    bool waitForScreen(const std::string& goldenPath);

    void resize(int columns, int rows);
    // Clears the pane behind the program's back, so that only a full redraw
    // brings its page back.
    void wipePane();

    std::optional<int> waitForStatus();
    pid_t programPid();
    std::string sttyBefore();
    std::string sttyAfter();
    const std::filesystem::path& scratch() const { return dir_; }

private:
    std::filesystem::path dir_;
};

// Rows 1-24 of a page.
std::vector<std::string> pageRows(const std::vector<std::string>& rows);

// The first row (1-based) where got and want differ, with both texts; empty
// when they are the same.
std::string firstDifferentRow(const std::vector<std::string>& got, const std::vector<std::string>& want);

// The end of a run under the wrapper: once its line "EXIT=<status>" is out,
// rows 1-24 still show `page` (right-trimmed rows) and that line stands on
// row 25 in the shell's own colours, not on the page's blue.
::testing::AssertionResult lastPageStaysWithTheShellBelow(TmuxRun& run, const std::vector<std::string>& page,
                                                          int status);

// A launcher that sees how the program ended: it runs the program as its
// child, writes the child's id to scratch/pid and, once it is over,
// "exit N" or "signal N" to scratch/ended, and exits as a shell would report
// the child (N, or 128 + N).
int runAndReport(const std::filesystem::path& scratch, const std::string& binary);
// What runAndReport wrote, such as "signal 1"; empty until then.
std::string howItEnded(const std::filesystem::path& scratch);
