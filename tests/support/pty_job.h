#pragma once
// The real program as the foreground job of a pseudo-terminal of its own,
// for the tests that need a terminal they control byte for byte: one that
// answers the start-up queries as a given terminal does, or stops reading.
//
// A small job-control parent (a forked copy of the test) leads the
// terminal's session and starts the program in a process group of its own
// in the foreground, as a shell does, so that SIGTSTP stops it; it reports
// each stop, continue and end of the program through a pipe. The test keeps
// the terminal's slave side open, so that its termios can be read after the
// program has ended.

#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct PtyJobOptions {
    std::vector<std::string> argv;  // argv[0] a path
    // Set in the program's environment (TERM, LANG, ...); the hints of other
    // terminals (TMUX, STY, COLORTERM, ...) are taken out.
    std::vector<std::pair<std::string, std::string>> environment;
    // Written back for each device attributes query (CSI c) the program
    // sends; the other queries go unanswered.
    std::string deviceAttributesReply = "\x1b[?62;22c";
    int columns = 80;
    int rows = 25;
    // The terminal cannot be opened again by name: it is not the program's
    // controlling terminal (no /dev/tty), and its device has no permissions
    // left that the program could use or override (no /proc/self/fd/N).
    bool unreachableByName = false;
};

// How the program stands, as its parent saw it.
struct JobState {
    enum class Kind { Exited, Signalled, Stopped, Continued } kind = Kind::Exited;
    int value = 0;  // the exit status or the signal
    friend bool operator==(const JobState&, const JobState&) = default;
};

std::string describe(const JobState& state);

class PtyJob {
public:
    explicit PtyJob(const PtyJobOptions& options);
    ~PtyJob();  // kills what is left and reaps it
    PtyJob(const PtyJob&) = delete;
    PtyJob& operator=(const PtyJob&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Reads what the program writes for timeoutMs, answering its queries.
    void readFor(int timeoutMs);
    // Reads until the output holds text after `from`; false at the limit.
    bool readUntil(std::string_view text, int limitMs, std::size_t from = 0);
    // Reads whatever is waiting now (the terminal reads again).
    void readWaiting();
    // One read of at most maxBytes, waiting up to timeoutMs (a slow
    // terminal): the bytes read, 0 when none came, -1 when the terminal is closed.
    long readPiece(std::size_t maxBytes, int timeoutMs) { return readOnce(timeoutMs, maxBytes); }
    const std::string& output() const { return output_; }

    bool type(std::string_view keys);
    // A new window size, as a terminal sets it (the program gets SIGWINCH).
    bool resize(int columns, int rows);

    // The program's next change of state within limitMs.
    std::optional<JobState> waitForChange(int limitMs);

    // The termios of the terminal, read on its slave side.
    struct termios slaveTermios() const;
    // The status flags (F_GETFL) of the slave's file description, the one
    // the program's standard input and output share with the test.
    int slaveFlags() const;
    // What the next program to read the terminal (the shell, after the
    // program) would get at once: the slave side read without waiting, an
    // unfinished line included.
    std::string inputLeftForTheShell();

private:
    long readOnce(int timeoutMs, std::size_t maxBytes = 65536);

    pid_t pid_ = -1;
    pid_t leader_ = -1;
    int master_ = -1;
    int slave_ = -1;
    int reports_ = -1;
    std::string deviceAttributesReply_;
    std::size_t answeredUpTo_ = 0;
    std::string output_;
    bool ended_ = false;
};

// The termios a fresh pseudo-terminal starts with: what the program must
// leave behind.
struct termios freshTermios();

// The parts of a termios that raw mode changes, for comparing.
std::string termiosSummary(const struct termios& t);
