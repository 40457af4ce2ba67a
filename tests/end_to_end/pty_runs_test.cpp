// The real program in a pseudo-terminal that the test plays byte for byte:
// a terminal that stops reading, one that reads slowly, a terminal that
// answers the start-up queries late, a terminal that answers as rxvt-unicode
// does, a locale that is not UTF-8, and a terminal that cannot address the
// cursor.

#include <signal.h>
#include <time.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/page_checks.h"
#include "support/pty_job.h"
#include "support/tmux_session.h"
#include "support/virtual_terminal.h"
#include "terminal/locale_charset.h"

namespace {

// A restoring signal must end the program soon whatever the terminal does;
// this bound only tells a stuck program from one that ended.
constexpr int kEndBoundMs = 1000;
constexpr int kStartLimitMs = 5000;

PtyJobOptions programIn(const std::string& term) {
    PtyJobOptions options;
    options.argv = {REATTANZE_BINARY};
    options.environment = {{"TERM", term}, {"LC_ALL", "C.UTF-8"}};
    return options;
}

void sleepMs(int ms) {
    struct timespec t {
        0, ms * 1000000L
    };
    nanosleep(&t, nullptr);
}

// Started, its queries answered and its first frames read.
void startAndShowTheTitle(PtyJob& job) {
    ASSERT_TRUE(job.started());
    ASSERT_TRUE(job.readUntil("\x1b[?2004h", kStartLimitMs)) << "the start sequence";
    job.readFor(200);
}

// Resizes that each ask for the page in full, with nobody reading: the
// terminal's queue fills and the program's write waits.
void floodWhileNobodyReads(PtyJob& job) {
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(kill(job.pid(), SIGWINCH), 0);
        sleepMs(5);
    }
}

// The signal, and the program's stop or end by it within the bound.
std::optional<JobState> signalAndWait(PtyJob& job, int signal) {
    EXPECT_EQ(kill(job.pid(), signal), 0);
    return job.waitForChange(kEndBoundMs);
}

// Once the terminal reads again, what it finds after what it had read ends
// the run cleanly: the restore comes last and whole, so the cursor is shown
// below the page and bracketed paste is off.
void expectACleanEndWhenTheTerminalReadsAgain(PtyJob& job, std::size_t readBefore) {
    job.readWaiting();
    const std::string& all = job.output();
    ASSERT_GT(all.size(), readBefore);
    const std::string tail = all.substr(readBefore);
    EXPECT_EQ(tail.substr(tail.size() - 8), "\x1b[?2004l") << "the restore is the last thing sent";
    VirtualTerminal vt(80, 25);
    vt.feed(all);
    EXPECT_TRUE(vt.cursorVisible);
    EXPECT_EQ(vt.cursorRow(), 25);
    EXPECT_EQ(vt.cursorColumn(), 1);
}

TEST(StuckTerminal, ARestoringSignalEndsTheProgramAndGivesTheModesBack) {
    struct Case {
        const char* name;
        int signal;
    };
    const Case cases[] = {
        {"termination", SIGTERM}, {"hang-up", SIGHUP}, {"interrupt", SIGINT}, {"quit", SIGQUIT}, {"stop", SIGTSTP},
    };
    const std::string fresh = termiosSummary(freshTermios());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyJob job(programIn("xterm-256color"));
        ASSERT_NO_FATAL_FAILURE(startAndShowTheTitle(job));
        const std::size_t readBefore = job.output().size();
        ASSERT_NO_FATAL_FAILURE(floodWhileNobodyReads(job));

        std::optional<JobState> outcome = signalAndWait(job, c.signal);
        ASSERT_TRUE(outcome.has_value()) << "still running " << kEndBoundMs << " ms after the signal";
        EXPECT_EQ(termiosSummary(job.slaveTermios()), fresh);
        if (c.signal == SIGTSTP) {
            EXPECT_EQ(*outcome, (JobState{JobState::Kind::Stopped, SIGTSTP})) << describe(*outcome);
            // Continued, it takes the terminal again and redraws, still to
            // nobody; a termination then ends it as well.
            ASSERT_EQ(kill(job.pid(), SIGCONT), 0);
            const std::optional<JobState> continued = job.waitForChange(kEndBoundMs);
            ASSERT_TRUE(continued.has_value());
            EXPECT_EQ(continued->kind, JobState::Kind::Continued);
            bool raw = false;
            for (int waited = 0; waited < kEndBoundMs && !raw; waited += 5) {
                sleepMs(5);
                raw = termiosSummary(job.slaveTermios()) != fresh;
            }
            EXPECT_TRUE(raw) << "raw mode again";
            outcome = signalAndWait(job, SIGTERM);
            ASSERT_TRUE(outcome.has_value()) << "still running after the termination";
            EXPECT_EQ(*outcome, (JobState{JobState::Kind::Signalled, SIGTERM})) << describe(*outcome);
            EXPECT_EQ(termiosSummary(job.slaveTermios()), fresh);
        } else {
            EXPECT_EQ(*outcome, (JobState{JobState::Kind::Signalled, c.signal})) << describe(*outcome);
        }
        expectACleanEndWhenTheTerminalReadsAgain(job, readBefore);
    }
}

// The program ended by `signal` within the bound, its terminal's modes as
// they were, and no reply of the terminal's left for the shell's next read.
void expectEndedByWithNothingForTheShell(PtyJob& job, int signal) {
    const std::optional<JobState> outcome = job.waitForChange(kEndBoundMs);
    ASSERT_TRUE(outcome.has_value()) << "still running " << kEndBoundMs << " ms after the signal";
    EXPECT_EQ(*outcome, (JobState{JobState::Kind::Signalled, signal})) << describe(*outcome);
    EXPECT_EQ(termiosSummary(job.slaveTermios()), termiosSummary(freshTermios()));
    EXPECT_EQ(job.inputLeftForTheShell(), "");
}

// A terminal that answers the start-up queries late, a reply split by a
// pause, and the program told to end while it waits for them: it reads and
// drops the replies still due before it gives the terminal back, so that the
// shell's next read finds none of them. A terminal that never answers holds
// the end back only for a bounded time.
TEST(LateReplies, EndedDuringTheQueriesLeavesNoReplyForTheShell) {
    struct Case {
        const char* name;
        int signal;
        bool answers;
    };
    const Case cases[] = {
        {"termination", SIGTERM, true},
        {"hang-up", SIGHUP, true},
        {"interrupt", SIGINT, true},
        {"termination, a terminal that never answers", SIGTERM, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyJobOptions options = programIn("xterm-256color");
        options.deviceAttributesReply = "";  // the test answers, late
        PtyJob job(options);
        ASSERT_TRUE(job.started());
        ASSERT_TRUE(job.readUntil("\x1b[c", kStartLimitMs)) << "the queries, DA1 last";
        ASSERT_EQ(kill(job.pid(), c.signal), 0);
        if (c.answers) {
            sleepMs(80);
            job.type("\x1bP>|XTerm(388)");
            sleepMs(60);
            job.type("\x1b\\\x1b[6;16;8t\x1b[?64;1;2;4c");
        }
        expectEndedByWithNothingForTheShell(job, c.signal);
    }
}

// The same while the title's frames wait for the terminal's status replies:
// the program told to end reads the replies still owed (the terminal sends
// them late) before it gives the terminal back.
TEST(LateReplies, EndedDuringTheTitleLeavesNoStatusReplyForTheShell) {
    constexpr std::string_view kRequest = "\x1b[5n";
    constexpr std::string_view kReady = "\x1b[0n";
    struct Case {
        const char* name;
        int signal;
        bool answers;
    };
    const Case cases[] = {
        {"termination", SIGTERM, true},
        {"hang-up", SIGHUP, true},
        {"interrupt", SIGINT, true},
        {"termination, a terminal that answers no more", SIGTERM, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyJob job(programIn("xterm-256color"));
        ASSERT_TRUE(job.started());
        ASSERT_TRUE(job.readUntil(kRequest, kStartLimitMs)) << "the request after the start sequence";
        job.type(kReady);
        const std::size_t afterFirst = job.output().find(kRequest) + kRequest.size();
        ASSERT_TRUE(job.readUntil(kRequest, kStartLimitMs, afterFirst)) << "a frame of the title and its request";
        ASSERT_EQ(kill(job.pid(), c.signal), 0);
        job.readFor(80);
        if (c.answers) {
            for (std::size_t owed = countOf(job.output(), kRequest) - 1; owed > 0; --owed) job.type(kReady);
        }
        expectEndedByWithNothingForTheShell(job, c.signal);
    }
}

// A resize that comes while the program waits for the terminal is not lost:
// once the terminal reads again, the program follows the new size while it
// waits for a key.
TEST(StuckTerminal, AResizeWhileNobodyReadsIsFollowedOnceItReadsAgain) {
    PtyJob job(programIn("xterm-256color"));
    ASSERT_NO_FATAL_FAILURE(startAndShowTheTitle(job));
    job.type("x");
    ASSERT_TRUE(job.readUntil("PRESENTAZIONE", kStartLimitMs));
    job.readFor(200);
    ASSERT_NO_FATAL_FAILURE(floodWhileNobodyReads(job));
    ASSERT_TRUE(job.resize(60, 20));
    const std::size_t before = job.output().size();
    EXPECT_TRUE(job.readUntil("(ora 60x20)", kStartLimitMs, before)) << "the small terminal's notice";
}

// DECSCUSR sequences (CSI Ps SP q) in what the program wrote.
std::vector<std::string> cursorShapesSent(const std::string& bytes) {
    std::vector<std::string> out;
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
        if (bytes.compare(end, 2, " q") == 0) out.push_back(bytes.substr(at + 2, end - at - 2));
    }
    return out;
}

// rxvt-unicode answers device attributes as a VT100 with advanced video and
// nothing else: no cursor shape, no version, no mode 2026. Its cursor is a
// steady block, and must be one after the run.
TEST(RxvtUnicode, TheCursorEndsAsTheSteadyBlockItWas) {
    struct Case {
        const char* name;
        bool reachTheForm;  // where the program shows its underline cursor
        std::vector<std::string> shapes;
    };
    const Case cases[] = {
        {"ended on the title: no shape sent at all", false, {}},
        {"ended in a form field: underline, then the steady block", true, {"4", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyJobOptions options = programIn("rxvt-unicode-256color");
        options.deviceAttributesReply = "\x1b[?1;2c";
        PtyJob job(options);
        ASSERT_NO_FATAL_FAILURE(startAndShowTheTitle(job));
        if (c.reachTheForm) {
            job.type("x");
            ASSERT_TRUE(job.readUntil("PRESENTAZIONE", kStartLimitMs));
            job.type("y");
            ASSERT_TRUE(job.readUntil("\x1b[4 q", kStartLimitMs)) << "the form's underline cursor";
        }
        const std::optional<JobState> outcome = signalAndWait(job, SIGTERM);
        ASSERT_TRUE(outcome.has_value());
        job.readWaiting();
        EXPECT_EQ(cursorShapesSent(job.output()), c.shapes);
    }
}

// The golden page as a terminal of this charset shows it.
std::vector<std::string> goldenRowsIn(const LocaleCharset& charset, const std::string& golden) {
    std::vector<std::string> rows;
    for (const std::string& row : goldenRows(golden)) {
        std::string shown;
        for (std::size_t at = 0; at < row.size();) {
            const Utf8Decoded c = decodeUtf8(std::string_view(row).substr(at));
            at += c.length > 0 ? c.length : 1;
            shown += utf8(glyphOf(charset, c.character).shown);
        }
        rows.push_back(rightTrimmed(shown));
    }
    return rows;
}

// LANG=C in a terminal: the page is written in ASCII and the DEC special
// graphics set, one column per cell, and G0 is ASCII again at the end.
TEST(NotUtf8Locale, ThePageKeepsItsShapeInAsciiAndTheGraphicsSet) {
    PtyJobOptions options = programIn("xterm-256color");
    options.environment = {{"TERM", "xterm-256color"}, {"LC_ALL", "C"}, {"LANG", "C"}};
    PtyJob job(options);
    ASSERT_NO_FATAL_FAILURE(startAndShowTheTitle(job));
    job.type("x");
    ASSERT_TRUE(job.readUntil("PRESENTAZIONE", kStartLimitMs));
    job.readFor(300);
    const std::string& bytes = job.output();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_LT(static_cast<unsigned char>(bytes[i]), 0x80) << "at " << i;
    }
    EXPECT_NE(bytes.find("\x1b(0"), std::string::npos) << "the box lines from the graphics set";
    VirtualTerminal vt(80, 25);
    vt.feed(bytes);
    const std::vector<std::string> want =
        goldenRowsIn(charsetForCodeset("ANSI_X3.4-1968"), "screens/golden/presentation_page.txt");
    ASSERT_GE(want.size(), 24u);
    for (int row = 1; row <= 24; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(rightTrimmed(vt.text(row, 1, 80)), want[static_cast<std::size_t>(row - 1)]);
    }

    const std::size_t before = bytes.size();
    ASSERT_TRUE(signalAndWait(job, SIGTERM).has_value());
    job.readWaiting();
    EXPECT_NE(job.output().find(kAsciiCharset, before), std::string::npos) << "ASCII again on the way out";
}

// Where bytes may go to libvterm: not inside a UTF-8 character, which it
// does not take in two writes.
std::size_t wholeCharactersEnd(const std::string& bytes) {
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto b = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

// Reads as a slow terminal does, a few bytes at a time, feeding the
// emulator and sending back its answers to status requests once it has
// taken the bytes before them, until nothing has come for quietMs. The
// answers sent back.
int readSlowlyUntilQuiet(PtyJob& job, VirtualTerminal& vt, int quietMs) {
    constexpr std::string_view kReady = "\x1b[0n";
    int answered = 0;
    std::size_t fed = 0;
    for (int quiet = 0; quiet < quietMs;) {
        const long n = job.readPiece(16, 10);
        if (n < 0) break;
        if (n == 0) {
            quiet += 10;
            continue;
        }
        quiet = 0;
        const std::size_t end = wholeCharactersEnd(job.output());
        vt.feed(std::string_view(job.output()).substr(fed, end - fed));
        fed = end;
        const std::string answers = vt.takeAnswers();
        for (std::size_t at = answers.find(kReady); at != std::string::npos; at = answers.find(kReady, at + 1)) {
            job.type(kReady);
            ++answered;
        }
        sleepMs(2);
    }
    return answered;
}

void readUntilQuiet(PtyJob& job) {
    for (std::size_t before = 0; before != job.output().size();) {
        before = job.output().size();
        job.readFor(300);
    }
}

// A terminal that takes the output far more slowly than the title makes it
// gets fewer frames, yet the finished title and then the presentation page
// it shows are exactly those of a terminal that took every frame (this
// one does not answer status requests, so it gets them all).
TEST(SlowTerminal, SkippedFramesLoseNothingOfTheTitleOrThePage) {
    PtyJob everyFrame(programIn("xterm-256color"));
    ASSERT_TRUE(everyFrame.started());
    ASSERT_TRUE(everyFrame.readUntil("\x1b[?2004h", kStartLimitMs));
    readUntilQuiet(everyFrame);
    VirtualTerminal want(80, 25);
    want.feed(everyFrame.output());

    PtyJob slow(programIn("xterm-256color"));
    ASSERT_TRUE(slow.started());
    VirtualTerminal shown(80, 25);
    const int answered = readSlowlyUntilQuiet(slow, shown, 1000);
    EXPECT_GT(answered, 0) << "the terminal answered the program's status requests";
    EXPECT_LT(slow.output().size(), everyFrame.output().size()) << "frames of the title were skipped";
    {
        SCOPED_TRACE("the finished title");
        expectScreensLookAlike(shown, want);
    }

    everyFrame.type("x");
    ASSERT_TRUE(everyFrame.readUntil("PRESENTAZIONE", kStartLimitMs));
    readUntilQuiet(everyFrame);
    VirtualTerminal wantPage(80, 25);
    wantPage.feed(everyFrame.output());
    slow.type("x");
    readSlowlyUntilQuiet(slow, shown, 1000);
    SCOPED_TRACE("the presentation page");
    expectScreensLookAlike(shown, wantPage);
}

// No cursor addressing: one line on stderr saying why, exit status 1, and
// nothing sent to the terminal before it.
TEST(DumbTerminal, IsRefusedWithOneLineBeforeAnythingIsWritten) {
    PtyJob job(programIn("dumb"));
    ASSERT_TRUE(job.started());
    const std::optional<JobState> end = job.waitForChange(kStartLimitMs);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(*end, (JobState{JobState::Kind::Exited, 1})) << describe(*end);
    job.readWaiting();
    const std::string& said = job.output();
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
    EXPECT_NE(said.find("TERM=dumb"), std::string::npos) << said;
}

}  // namespace
