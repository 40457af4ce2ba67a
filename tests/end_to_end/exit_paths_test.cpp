// Ways out of the real program and interruptions of it, in tmux: signals at
// a wait, a resize in the middle of a typed answer, a stop and a continue. Each leaves
// the terminal settings as they were and the page readable.
//
// This test program is also the launcher of the program in the pane (see
// main below): as its parent it sees whether the program ended by a signal
// or by an exit status that only looks like one.

#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/tmux_session.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kReportFlag = "--run-and-report";
const std::string kSummary = "Classe = B    -    ws = 1.7 W/Kg    -    Ks = .93    -    B = 1.1 T";
const std::string kStackingField = "lamierini  ? ";

TmuxOptions wrappedProgram() {
    TmuxOptions options;
    options.binary = REATTANZE_BINARY;
    options.launcher = "'" + fs::read_symlink("/proc/self/exe").string() + "' " + std::string(kReportFlag);
    return options;
}

bool cursorShown(TmuxRun& run) { return run.format("#{cursor_flag}") == "1"; }
bool keypadTransmit(TmuxRun& run) { return run.format("#{keypad_flag}") == "1"; }

// Title and presentation, then the form's first field.
void openTheForm(TmuxRun& run) {
    run.text("x");
    ASSERT_TRUE(run.waitForScreen("screens/golden/presentation_page.txt"));
    run.text("y");
    ASSERT_TRUE(run.waitForText("INTRODUZIONE DATI"));
}

// Class B and loss 1.7, then "0.9" typed and not yet entered in field 3.
void typeIntoTheStackingField(TmuxRun& run) {
    ASSERT_NO_FATAL_FAILURE(openTheForm(run));
    run.text("3");
    run.keys({"Enter"});
    run.text("2");
    run.keys({"Enter"});
    ASSERT_TRUE(run.waitForText(kStackingField));
    run.text("0.9");
    ASSERT_TRUE(run.waitForText(kStackingField + "0.9"));
}

// The answer finished with "3", the other fields, the confirmation and the
// first result page.
void finishTheRunFromTheStackingField(TmuxRun& run) {
    run.text("3");
    run.keys({"Enter"});
    for (const char* answer : {"1.1", "1", "1"}) {
        run.text(answer);
        run.keys({"Enter"});
    }
    ASSERT_TRUE(run.waitForText(kSummary)) << "Ks is 0.93: the answer kept its 0.9";
    ASSERT_TRUE(run.waitForText("Confermi (s/n) ?"));
    run.text("s");
    run.keys({"Enter"});
    ASSERT_TRUE(run.waitForScreen("screens/golden/result_page_column_1.txt"));
}

enum class Stage { PresentationWait, FieldWithTypedAnswer };

// The presentation page, or "0.9" typed and not yet entered in field 3.
void reach(TmuxRun& run, Stage stage) {
    if (stage == Stage::PresentationWait) {
        run.text("x");
        ASSERT_TRUE(run.waitForScreen("screens/golden/presentation_page.txt"));
    } else {
        ASSERT_NO_FATAL_FAILURE(typeIntoTheStackingField(run));
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A terminating or crash signal at a wait: the terminal is given back, the
// program ends by that very signal, and the page it showed stays above the
// shell's line, which is in the shell's own colours.
TEST(ExitPaths, FatalSignalsAtAWaitRestoreAndEndByTheSignal) {
    struct Case {
        const char* name;
        int signal;
        Stage stage;
    };
    const Case cases[] = {
        {"termination at the presentation wait", SIGTERM, Stage::PresentationWait},
        {"hang-up at the presentation wait", SIGHUP, Stage::PresentationWait},
        {"hang-up in a field", SIGHUP, Stage::FieldWithTypedAnswer},
        // Ctrl-C is a key in raw mode: only kill sends the signal.
        {"interrupt in a field", SIGINT, Stage::FieldWithTypedAnswer},
        {"crash at the presentation wait", SIGSEGV, Stage::PresentationWait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxRun run(wrappedProgram());
        ASSERT_NO_FATAL_FAILURE(reach(run, c.stage));
        const std::vector<std::string> page = pageRows(run.pane());
        const pid_t pid = run.programPid();
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(keypadTransmit(run));
        ASSERT_EQ(kill(pid, c.signal), 0);

        const std::optional<int> status = run.waitForStatus();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(run.sttyAfter(), run.sttyBefore());
        EXPECT_TRUE(cursorShown(run));
        EXPECT_FALSE(keypadTransmit(run));
        if (kSanitized && c.signal == SIGSEGV) {
            // The sanitizer's report ends the run its own way, on the page.
            EXPECT_NE(*status, 0);
            continue;
        }
        EXPECT_EQ(*status, 128 + c.signal);
        EXPECT_EQ(howItEnded(run.scratch()), "signal " + std::to_string(c.signal));
        EXPECT_TRUE(lastPageStaysWithTheShellBelow(run, page, 128 + c.signal));
        EXPECT_FALSE(run.paneShows("*Break*"));
    }
}

TEST(ExitPaths, ResizeInATypedAnswerKeepsItAndTheRunGoesOn) {
    TmuxRun run(wrappedProgram());
    ASSERT_NO_FATAL_FAILURE(typeIntoTheStackingField(run));
    const std::vector<std::string> page = pageRows(run.pane());
    const PaneCursor cursor = run.cursor();
    EXPECT_EQ(cursor, (PaneCursor{52, 11, true})) << "after 0.9, at row 12, column 53";

    run.resize(60, 20);
    ASSERT_TRUE(run.waitForText("(ora 60x20)")) << "the notice names the size needed and the size there is";
    EXPECT_TRUE(run.paneShows("80x23"));
    EXPECT_FALSE(run.paneShows("INTRODUZIONE DATI"));
    // Only a redraw in full can bring the page back now.
    run.wipePane();
    ASSERT_TRUE(eventuallyHolds([&] { return !run.paneShows("80x23"); }));

    run.resize(80, 25);
    ASSERT_TRUE(run.waitForRows(page)) << "the page with the typed 0.9, as before";
    EXPECT_TRUE(eventuallyHolds([&] { return run.cursor() == cursor; })) << "the cursor after the 0.9 again";

    ASSERT_NO_FATAL_FAILURE(finishTheRunFromTheStackingField(run));
    run.text("F");
    const std::optional<int> status = run.waitForStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(howItEnded(run.scratch()), "exit 0");
    EXPECT_EQ(run.sttyAfter(), run.sttyBefore());
}

// A stop needs a shell with job control: in the wrapper's process group,
// which no shell of the session watches, the kernel drops SIGTSTP. The
// terminal is given back at the stop, and on fg the page and its cursor are
// redrawn in full; the run then goes on, and its signals still restore.
TEST(ExitPaths, StopAndContinueGiveTheTerminalBackAndRedrawIt) {
    struct Case {
        const char* name;
        Stage stage;
        bool endBySignal;  // else the run is finished with F
    };
    const Case cases[] = {
        {"at the presentation wait, then a termination", Stage::PresentationWait, true},
        {"in a typed answer, then the rest of the run", Stage::FieldWithTypedAnswer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxOptions options;
        options.binary = REATTANZE_BINARY;
        options.pane = TmuxOptions::Pane::InteractiveShell;
        TmuxRun run(options);
        const fs::path d = run.scratch();
        const auto shell = [&](const std::string& command) {
            run.text(command);
            run.keys({"Enter"});
        };
        shell("stty -g > " + (d / "before").string());
        ASSERT_TRUE(eventuallyHolds([&] { return !readFile(d / "before").empty(); }));
        shell("sh -c 'echo $$ > \"$1\"; exec \"$2\"' sh " + (d / "pid").string() + " " + REATTANZE_BINARY);
        ASSERT_NO_FATAL_FAILURE(reach(run, c.stage));
        const std::vector<std::string> page = pageRows(run.pane());
        const PaneCursor cursor = run.cursor();
        const pid_t pid = run.programPid();
        ASSERT_GT(pid, 0);

        ASSERT_EQ(kill(pid, SIGTSTP), 0);
        ASSERT_TRUE(run.waitForText("Stopped"));
        EXPECT_TRUE(cursorShown(run));
        EXPECT_FALSE(keypadTransmit(run)) << "given back at the stop";
        // The shell's report of the stop is in its own colours: the page's
        // blue was reset before the stop.
        bool reported = false;
        for (const ColouredRow& row : run.paneWithColours()) {
            if (rowText(row).find("Stopped") == std::string::npos) continue;
            reported = true;
            EXPECT_EQ(cellsOnBackground(row, ""), static_cast<int>(row.size())) << rowText(row);
        }
        EXPECT_TRUE(reported);

        run.wipePane();
        ASSERT_TRUE(eventuallyHolds([&] { return !run.paneShows("PRESENTAZIONE") && !run.paneShows("INTRODUZIONE"); }));
        shell("fg");
        ASSERT_TRUE(run.waitForRows(page)) << "the page redrawn in full";
        EXPECT_TRUE(eventuallyHolds([&] { return run.cursor() == cursor; })) << "the cursor where it was";
        EXPECT_TRUE(keypadTransmit(run)) << "on again after fg";

        int wantStatus = 0;
        if (c.endBySignal) {
            run.text("y");
            ASSERT_TRUE(run.waitForText("INTRODUZIONE DATI"));
            ASSERT_EQ(kill(pid, SIGTERM), 0);
            wantStatus = 128 + SIGTERM;
        } else {
            ASSERT_NO_FATAL_FAILURE(finishTheRunFromTheStackingField(run));
            run.text("F");
        }
        ASSERT_TRUE(eventuallyHolds([&] { return kill(pid, 0) != 0; })) << "the program is over";
        shell("echo $? > " + (d / "status").string() + "; stty -g > " + (d / "after").string());
        const std::optional<int> status = run.waitForStatus();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, wantStatus);
        ASSERT_TRUE(eventuallyHolds([&] { return !run.sttyAfter().empty(); }));
        EXPECT_EQ(run.sttyAfter(), run.sttyBefore());
        EXPECT_FALSE(keypadTransmit(run));
    }
}

// A hang-up ignored by whoever started the program (as nohup does) stays
// ignored: the run goes on through it and ends normally.
TEST(ExitPaths, AHangUpIgnoredAtTheStartStaysIgnored) {
    TmuxOptions options;
    options.binary = REATTANZE_BINARY;
    options.pane = TmuxOptions::Pane::InteractiveShell;
    TmuxRun run(options);
    const fs::path d = run.scratch();
    run.text("trap '' HUP; sh -c 'echo $$ > \"$1\"; exec \"$2\"' sh " + (d / "pid").string() + " " + REATTANZE_BINARY +
             "; echo \"status $?\"");
    run.keys({"Enter"});
    ASSERT_NO_FATAL_FAILURE(typeIntoTheStackingField(run));
    const pid_t pid = run.programPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGHUP), 0);
    ASSERT_NO_FATAL_FAILURE(finishTheRunFromTheStackingField(run));
    run.text("F");
    EXPECT_TRUE(run.waitForText("status 0"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == kReportFlag) return runAndReport(argv[2], argv[3]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
