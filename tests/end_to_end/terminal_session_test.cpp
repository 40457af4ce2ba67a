// The modes the session sets on the terminal and gives back, in a
// pseudo-terminal the test plays byte for byte: keypad transmit and the
// cursor's colour on every way out, st's editing keys in a field, every
// signal that ends the program by default, and the flags of the terminal's
// file description, which the program shares with whoever started it.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_job.h"
#include "support/virtual_terminal.h"

namespace {

constexpr int kLimitMs = 5000;
// A restoring signal ends the program soon whatever the terminal does; this
// bound only tells a stuck program from one that ended.
constexpr int kEndBoundMs = 1000;

constexpr std::string_view kKeypadOn = "\x1b[?1h\x1b=";
constexpr std::string_view kKeypadOff = "\x1b[?1l\x1b>";
constexpr std::string_view kSetCursorColour = "\x1b]12;";
constexpr std::string_view kOwnCursorColour = "\x1b]112\x1b\\";
constexpr std::string_view kWhiteCursor = "\x1b]12;rgb:ff/ff/ff\x1b\\";

PtyJobOptions programIn(const std::string& term, std::vector<std::pair<std::string, std::string>> more = {}) {
    PtyJobOptions options;
    options.argv = {REATTANZE_BINARY};
    options.environment = {{"TERM", term}, {"LC_ALL", "C.UTF-8"}};
    options.environment.insert(options.environment.end(), more.begin(), more.end());
    return options;
}

// A terminal that takes OSC 12: VTE, known by the variable it sets.
PtyJobOptions programInVte() { return programIn("xterm-256color", {{"VTE_VERSION", "7006"}}); }

// Which of the two sequences the output holds last: true for `on`; nullopt: neither.
std::optional<bool> lastIsOn(const std::string& output, std::string_view on, std::string_view off) {
    const std::size_t lastOn = output.rfind(on);
    const std::size_t lastOff = output.rfind(off);
    if (lastOn == std::string::npos && lastOff == std::string::npos) return std::nullopt;
    if (lastOff == std::string::npos) return true;
    return lastOn != std::string::npos && lastOn > lastOff;
}

std::optional<bool> keypadOn(const PtyJob& job) { return lastIsOn(job.output(), kKeypadOn, kKeypadOff); }
std::optional<bool> cursorColourOurs(const PtyJob& job) {
    return lastIsOn(job.output(), kSetCursorColour, kOwnCursorColour);
}

// Reads until the screen the output draws satisfies `holds`.
bool readUntilScreen(PtyJob& job, const std::function<bool(const VirtualTerminal&)>& holds) {
    for (int waited = 0; waited < kLimitMs; waited += 20) {
        VirtualTerminal vt(80, 25);
        vt.feed(job.output());
        if (holds(vt)) return true;
        job.readFor(20);
    }
    return false;
}

bool rowShows(const VirtualTerminal& vt, int row, std::string_view text) {
    return vt.text(row, 1, 80).find(text) != std::string::npos;
}

bool screenShows(PtyJob& job, std::string_view text) {
    return readUntilScreen(job, [&](const VirtualTerminal& vt) {
        for (int row = 1; row <= 25; ++row) {
            if (rowShows(vt, row, text)) return true;
        }
        return false;
    });
}

const std::string kStackingField = "lamierini  ? ";

// Title and presentation, class B and loss 1.7: the cursor waits in the
// stacking factor's field.
void reachTheStackingField(PtyJob& job) {
    ASSERT_TRUE(job.started());
    ASSERT_TRUE(job.readUntil("\x1b[?2004h", kLimitMs)) << "the start sequence";
    job.type("x");
    ASSERT_TRUE(screenShows(job, "PRESENTAZIONE"));
    job.type("y");
    ASSERT_TRUE(screenShows(job, "INTRODUZIONE DATI"));
    job.type("3\r");
    job.type("2\r");
    ASSERT_TRUE(screenShows(job, kStackingField));
}

// The stacking field's row shows `answer` after its prompt, and nothing more.
bool stackingFieldShows(PtyJob& job, const std::string& answer) {
    return readUntilScreen(job, [&](const VirtualTerminal& vt) {
        const std::string row = vt.text(12, 1, 80);
        const std::size_t at = row.find(kStackingField);
        if (at == std::string::npos) return false;
        const std::size_t from = at + kStackingField.size();
        return row.substr(from, answer.size() + 1) == answer + " ";
    });
}

// Keypad transmit is on from the start, and the cursor in a field takes the
// white of the answers: both are as the program wants them.
void expectOurModes(const PtyJob& job) {
    EXPECT_EQ(keypadOn(job), true);
    EXPECT_EQ(cursorColourOurs(job), true);
    EXPECT_NE(job.output().find(kWhiteCursor), std::string::npos) << "the answer's colour, white";
}

void expectTheTerminalsModes(const PtyJob& job) {
    EXPECT_EQ(keypadOn(job), false) << "keypad transmit off";
    EXPECT_EQ(cursorColourOurs(job), false) << "the terminal's own cursor colour";
    VirtualTerminal vt(80, 25);
    vt.feed(job.output());
    EXPECT_TRUE(vt.cursorVisible);
}

// st before it is switched to keypad transmit, and whenever the switch is
// lost: Del, Insert and Ctrl-End as the ANSI editing functions. Each acts in
// the field as the PC key does.
TEST(SessionModes, StsEditingKeysActInAField) {
    PtyJob job(programIn("st-256color"));
    ASSERT_NO_FATAL_FAILURE(reachTheStackingField(job));
    job.type("0.93");
    ASSERT_TRUE(stackingFieldShows(job, "0.93"));
    job.type("\x1b[H\x1b[P");  // Home, Del
    EXPECT_TRUE(stackingFieldShows(job, ".93")) << "Del took the 0 under the cursor";

    const std::size_t beforeInsert = job.output().size();
    job.type("\x1b[4h");  // Ins
    EXPECT_TRUE(job.readUntil("\x1b[2 q", kLimitMs, beforeInsert)) << "the block cursor of insert mode";
    job.type("0");
    EXPECT_TRUE(stackingFieldShows(job, "0.93")) << "inserted, not written over the point";

    job.type("\x1b[J");  // Ctrl-End, the cursor on the point
    EXPECT_TRUE(stackingFieldShows(job, "0")) << "Ctrl-End cleared from the cursor to the end";
    job.type("\x1b[4h.93");  // Ins again: overwrite
    EXPECT_TRUE(stackingFieldShows(job, "0.93"));
    job.type("\r1.1\r1\r1\r");
    EXPECT_TRUE(screenShows(job, "Ks = .93")) << "the answer entered as it stood";
}

// Every way out gives the terminal back its keypad mode and its cursor
// colour; a stop gives them back and a continue takes them again.
TEST(SessionModes, KeypadAndCursorColourAreGivenBackOnEveryWayOut) {
    enum class Way { NormalEnd, BreakKey, Termination, StopThenTermination };
    struct Case {
        const char* name;
        Way way;
    };
    const Case cases[] = {
        {"F on the result page", Way::NormalEnd},
        {"Ctrl-C in a field", Way::BreakKey},
        {"SIGTERM in a field", Way::Termination},
        {"SIGTSTP in a field, continued, then SIGTERM", Way::StopThenTermination},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyJob job(programInVte());
        ASSERT_NO_FATAL_FAILURE(reachTheStackingField(job));
        ASSERT_TRUE(job.readUntil(kWhiteCursor, kLimitMs)) << "the cursor in the answer's colour";
        expectOurModes(job);

        std::optional<JobState> end;
        switch (c.way) {
        case Way::NormalEnd:
            job.type("0.93\r1.1\r1\r1\r");
            ASSERT_TRUE(screenShows(job, "Confermi"));
            job.type("s\r");
            ASSERT_TRUE(screenShows(job, "Kr"));
            job.type("F");
            end = job.waitForChange(kLimitMs);
            ASSERT_TRUE(end.has_value());
            EXPECT_EQ(*end, (JobState{JobState::Kind::Exited, 0})) << describe(*end);
            break;
        case Way::BreakKey:
            job.type("\x03");
            ASSERT_TRUE(screenShows(job, "Hit any key to return to system"));
            // Keys typed during the short pause after the message are
            // discarded: a key goes in until the run is over.
            for (int waited = 0; !end && waited < kLimitMs; waited += 50) {
                job.type("x");
                job.readFor(10);
                end = job.waitForChange(40);
            }
            ASSERT_TRUE(end.has_value());
            EXPECT_EQ(*end, (JobState{JobState::Kind::Exited, 130})) << describe(*end);
            break;
        case Way::StopThenTermination: {
            ASSERT_EQ(kill(job.pid(), SIGTSTP), 0);
            const std::optional<JobState> stopped = job.waitForChange(kEndBoundMs);
            ASSERT_TRUE(stopped.has_value());
            EXPECT_EQ(stopped->kind, JobState::Kind::Stopped);
            job.readWaiting();
            expectTheTerminalsModes(job);
            ASSERT_EQ(kill(job.pid(), SIGCONT), 0);
            const std::size_t beforeContinue = job.output().size();
            ASSERT_TRUE(job.readUntil(kWhiteCursor, kLimitMs, beforeContinue)) << "the cursor's colour again";
            expectOurModes(job);
            [[fallthrough]];
        }
        case Way::Termination:
            ASSERT_EQ(kill(job.pid(), SIGTERM), 0);
            do {
                end = job.waitForChange(kEndBoundMs);
            } while (end && end->kind == JobState::Kind::Continued);
            ASSERT_TRUE(end.has_value());
            EXPECT_EQ(*end, (JobState{JobState::Kind::Signalled, SIGTERM})) << describe(*end);
            break;
        }
        job.readWaiting();
        expectTheTerminalsModes(job);
        EXPECT_EQ(termiosSummary(job.slaveTermios()), termiosSummary(freshTermios()));
    }
}

// Every signal whose default action ends the process: the terminal is given
// back first, and the program then ends by that very signal, so that its
// parent sees the real cause.
// With the terminal's own colours the page is in the theme's, whose RGB the
// program does not know: the cursor keeps the terminal's colour too.
TEST(SessionModes, TheThemesColoursLeaveTheCursorColourAlone) {
    PtyJobOptions options = programInVte();
    options.argv.push_back("--colors=terminal");
    PtyJob job(options);
    ASSERT_NO_FATAL_FAILURE(reachTheStackingField(job));
    job.type("0.9");
    ASSERT_TRUE(stackingFieldShows(job, "0.9"));
    EXPECT_EQ(keypadOn(job), true) << "the keypad is the program's as with the PC's colours";
    ASSERT_EQ(kill(job.pid(), SIGTERM), 0);
    ASSERT_TRUE(job.waitForChange(kEndBoundMs).has_value());
    EXPECT_EQ(job.output().find(kSetCursorColour), std::string::npos);
    EXPECT_EQ(job.output().find(kOwnCursorColour), std::string::npos);
}

TEST(SessionModes, EverySignalThatEndsTheProgramRestoresTheTerminalFirst) {
    struct Case {
        const char* name;
        int signal;
    };
    const Case cases[] = {
        {"SIGUSR1", SIGUSR1},   {"SIGUSR2", SIGUSR2},     {"SIGALRM", SIGALRM},     {"SIGXCPU", SIGXCPU},
        {"SIGXFSZ", SIGXFSZ},   {"SIGSYS", SIGSYS},       {"SIGTRAP", SIGTRAP},     {"SIGPROF", SIGPROF},
        {"SIGVTALRM", SIGVTALRM}, {"SIGPWR", SIGPWR},     {"SIGSTKFLT", SIGSTKFLT}, {"SIGIO", SIGIO},
        {"SIGPIPE", SIGPIPE},   {"SIGRTMIN", SIGRTMIN},   {"SIGRTMIN+7", SIGRTMIN + 7}, {"SIGRTMAX", SIGRTMAX},
        {"SIGQUIT", SIGQUIT},
    };
    const std::string fresh = termiosSummary(freshTermios());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyJob job(programInVte());
        ASSERT_NO_FATAL_FAILURE(reachTheStackingField(job));
        ASSERT_TRUE(job.readUntil(kWhiteCursor, kLimitMs));
        ASSERT_EQ(kill(job.pid(), c.signal), 0);
        const std::optional<JobState> end = job.waitForChange(kEndBoundMs);
        ASSERT_TRUE(end.has_value()) << "still running after the signal";
        EXPECT_EQ(*end, (JobState{JobState::Kind::Signalled, c.signal})) << describe(*end);
        EXPECT_EQ(termiosSummary(job.slaveTermios()), fresh);
        job.readWaiting();
        EXPECT_TRUE(job.output().ends_with("\x1b[?2004l")) << "bracketed paste off, last";
        expectTheTerminalsModes(job);
    }
}

// A signal ignored by whoever started the program stays ignored.
TEST(SessionModes, ASignalIgnoredAtTheStartStaysIgnored) {
    PtyJobOptions options = programInVte();
    options.argv = {"/bin/sh", "-c", "trap '' USR1 ALRM; exec \"$0\"", REATTANZE_BINARY};
    PtyJob job(options);
    ASSERT_NO_FATAL_FAILURE(reachTheStackingField(job));
    ASSERT_EQ(kill(job.pid(), SIGUSR1), 0);
    ASSERT_EQ(kill(job.pid(), SIGALRM), 0);
    job.type("0.9");
    EXPECT_TRUE(stackingFieldShows(job, "0.9")) << "the run goes on";
    ASSERT_EQ(kill(job.pid(), SIGTERM), 0);
    const std::optional<JobState> end = job.waitForChange(kEndBoundMs);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(*end, (JobState{JobState::Kind::Signalled, SIGTERM})) << describe(*end);
}

// The program writes to a terminal that does not block it through a file
// description of its own. Where it cannot open one (no /dev/tty, no
// /proc/self/fd/N: here a terminal that is not the controlling one, on a
// device without permissions), it writes to the one it shares with its parent, whose flags
// it must not change: O_NONBLOCK left there would break the shell's next
// reads, and a SIGKILL leaves no chance to take it back.
TEST(SharedTerminal, ItsFileDescriptionFlagsStayAsTheyWere) {
    struct Case {
        const char* name;
        bool hidden;  // the terminal cannot be opened again
        int signal;
    };
    const Case cases[] = {
        {"own descriptor, killed", false, SIGKILL},
        {"no way to open the terminal again, killed", true, SIGKILL},
        {"no way to open the terminal again, terminated while nobody reads", true, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyJobOptions options = programIn("xterm-256color");
        options.unreachableByName = c.hidden;
        PtyJob job(options);
        const int before = job.slaveFlags();
        ASSERT_GE(before, 0);
        ASSERT_EQ(before & O_NONBLOCK, 0);
        ASSERT_NO_FATAL_FAILURE(reachTheStackingField(job));
        job.type("0.9");
        ASSERT_TRUE(stackingFieldShows(job, "0.9")) << "the page is drawn, and the keys answered";
        EXPECT_EQ(job.slaveFlags(), before) << "while the program runs";
        if (c.signal == SIGTERM) {
            // Resizes that each ask for the page in full, with nobody reading.
            for (int i = 0; i < 100; ++i) ASSERT_EQ(kill(job.pid(), SIGWINCH), 0);
        }
        ASSERT_EQ(kill(job.pid(), c.signal), 0);
        const std::optional<JobState> end = job.waitForChange(kEndBoundMs);
        ASSERT_TRUE(end.has_value()) << "still running after the signal";
        EXPECT_EQ(*end, (JobState{JobState::Kind::Signalled, c.signal})) << describe(*end);
        EXPECT_EQ(job.slaveFlags(), before) << "after the end";
    }
}

}  // namespace
