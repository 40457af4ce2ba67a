// The real program in a real terminal emulator: it runs in a private tmux
// server, keys go in with send-keys, the pane is read back with capture-pane.
// A wrapper script records the terminal settings before and after the run and
// the exit status, and keeps the pane open so the last page can be read.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/tmux_session.h"

namespace fs = std::filesystem;

namespace {

TmuxOptions program(TmuxOptions::Pane pane = TmuxOptions::Pane::Wrapper, bool holdStart = false) {
    TmuxOptions options;
    options.binary = REATTANZE_BINARY;
    options.pane = pane;
    options.holdStart = holdStart;
    return options;
}

// The PC's blue as tmux shows it: the nearest colour of the 256-colour cube.
const std::string kBlueBackground = "48;5;19";

const std::string kSummary = "Classe = B    -    ws = 1.7 W/Kg    -    Ks = .93    -    B = 1.1 T";

// The six answers of the typical run, and "s" to the question that follows.
void answerTheFormAndConfirm(TmuxRun& run) {
    for (const char* answer : {"3", "2", "0.93", "1.1", "1", "1"}) {
        run.text(answer);
        run.keys({"Enter"});
    }
    ASSERT_TRUE(run.waitForText(kSummary));
    ASSERT_TRUE(run.waitForText("Confermi (s/n) ?"));
    run.text("s");
    run.keys({"Enter"});
}

// From the title through the form to the first result page.
void runToFirstResultPage(TmuxRun& run) {
    run.text("x");
    ASSERT_TRUE(run.waitForScreen("screens/golden/presentation_page.txt"));
    run.text("y");
    ASSERT_TRUE(run.waitForText("INTRODUZIONE DATI"));
    ASSERT_NO_FATAL_FAILURE(answerTheFormAndConfirm(run));
    ASSERT_TRUE(run.waitForScreen("screens/golden/result_page_column_1.txt"));
}

// The same three rows as tmux 3.3a and 3.5a capture them: 3.3a gives the
// blue again where a row starts, 3.5a only where it begins, on the first row.
TEST(TmuxEndToEnd, ThePaneColoursReadAsOneStream) {
    const std::string tmux33 = "\n\x1b[38;5;231m\x1b[48;5;19m \xe2\x94\x82\x1b[39m x\n\x1b[49mEXIT=0\n";
    const std::string tmux35 = "\x1b[38;5;248m\x1b[48;5;19m\n \x1b[38;5;231m\xe2\x94\x82\x1b[39m x\x1b[39m\x1b[49m\nEXIT=0\n";
    for (const std::string& capture : {tmux33, tmux35}) {
        const std::vector<ColouredRow> rows = colouredRows(capture);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_TRUE(rows[0].empty());
        EXPECT_EQ(rowText(rows[1]), " \xe2\x94\x82 x");
        EXPECT_EQ(cellsOnBackground(rows[1], kBlueBackground), 4) << "the box line is one cell, on blue as the rest";
        EXPECT_EQ(cellsOnBackground(rows[2], ""), 6) << "the shell's line on the default background";
    }
    const ColouredRow mixed = colouredRows("\x1b[1;38;5;15;48;5;19ma\x1b[44mb\x1b[0mc\x1b[104md\x1b[48;2;0;0;170me")[0];
    std::vector<std::string> backgrounds;
    for (const ColouredCell& cell : mixed) backgrounds.push_back(cell.background);
    EXPECT_EQ(backgrounds, (std::vector<std::string>{"48;5;19", "44", "", "104", "48;2;0;0;170"}));
}

TEST(TmuxEndToEnd, TypicalRunLeavesTheLastPageAndTheTerminalAsItWas) {
    TmuxRun run(program(TmuxOptions::Pane::Wrapper, true));
    const std::string paneTitle = run.format("#{pane_title}");
    ASSERT_FALSE(paneTitle.empty());
    ASSERT_NO_FATAL_FAILURE(run.go());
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

    EXPECT_TRUE(lastPageStaysWithTheShellBelow(run, goldenRows("screens/golden/result_page_column_1.txt"), 0));
    // The page stands on the PC's blue as the 256-colour cube has it nearest
    // (19), for TERM names 256 colours in tmux.
    const std::vector<ColouredRow> coloured = run.paneWithColours();
    ASSERT_GE(coloured.size(), 25u);
    EXPECT_GT(cellsOnBackground(coloured[1], kBlueBackground), 0) << "the page stands on blue: " << rowText(coloured[1]);
    EXPECT_EQ(run.tmux({"display-message", "-p", "-t", "t", "#{cursor_flag}"}).out, "1\n") << "cursor shown";
    EXPECT_EQ(run.format("#{pane_title}"), paneTitle) << "no query of the program became the pane's title";
}

// Esc, then x a good while later, both while the title still grows: two
// keys, the first ending the title wait and the second the presentation's.
TEST(TmuxEndToEnd, EscThenAKeyTypedDuringTheTitleAreTwoKeys) {
    TmuxRun run(program());
    const int middleRow = 12;  // 0-based: the row through the title's centre
    auto blueCells = [&] {
        const std::vector<ColouredRow> rows = run.paneWithColours();
        return rows.size() > middleRow ? cellsOnBackground(rows[middleRow], kBlueBackground) : 0;
    };
    ASSERT_TRUE(eventuallyHolds([&] { return blueCells() > 0; }, kPaneWaitMs, 2)) << "the title starts to grow";
    run.keys({"Escape"});
    // Each step of the title adds a pixel on each side, so eight more blue
    // cells (four pixels each) are sixteen steps later: longer than any Esc
    // waits for the rest of a sequence.
    const int atEsc = blueCells();
    ASSERT_TRUE(eventuallyHolds([&] { return blueCells() >= atEsc + 8; }, kPaneWaitMs, 2));
    ASSERT_LE(blueCells(), 72) << "the title must still be growing when x is typed";
    ASSERT_FALSE(run.paneShows("premere un tasto per iniziare"));
    run.text("x");
    ASSERT_TRUE(run.waitForText("INTRODUZIONE DATI")) << "Esc and x must not join into Alt-X";
}

// All the program writes in a whole run: Ctrl-Space is a key like any
// other, which the result page refuses with one beep; tmux, which neither
// speaks kitty graphics nor claims mode 2026, is sent neither.
TEST(TmuxEndToEnd, WhatAWholeRunWritesToTmux) {
    TmuxRun run(program(TmuxOptions::Pane::Wrapper, true));
    const fs::path output = run.scratch() / "output";
    run.tmux({"pipe-pane", "-t", "t", "cat > '" + output.string() + "'"});
    ASSERT_NO_FATAL_FAILURE(run.go());
    ASSERT_NO_FATAL_FAILURE(runToFirstResultPage(run));
    run.keys({"C-Space"});
    run.text("F");
    ASSERT_TRUE(run.waitForText("EXIT=0"));
    // All the program wrote, up to the wrapper's line after it.
    ASSERT_TRUE(eventuallyHolds([&] { return readFile(output).find("EXIT=0") != std::string::npos; }));
    const std::string written = readFile(output);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\a'), 1) << "one beep in the whole run";
    EXPECT_EQ(written.find("\x1b_G"), std::string::npos) << "no kitty graphics query or picture";
    EXPECT_EQ(written.find("\x1b[?2026h"), std::string::npos) << "no synchronized output";
    EXPECT_EQ(written.find("\x1b[?2026l"), std::string::npos) << "no end of synchronized output";
}

TEST(TmuxEndToEnd, KeysTypedBeforeTheStartAreKeptInOrder) {
    TmuxRun run(program(TmuxOptions::Pane::Wrapper, true));
    ASSERT_TRUE(eventuallyHolds([&] { return fs::exists(run.scratch() / "ready"); }));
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
    TmuxRun run(program());
    run.text("x");
    ASSERT_TRUE(run.waitForScreen("screens/golden/presentation_page.txt"));
    run.text("y");
    ASSERT_TRUE(run.waitForText("INTRODUZIONE DATI"));
    run.text("12");
    run.keys({"C-c"});
    ASSERT_TRUE(run.waitForText("12*Break*"));
    ASSERT_TRUE(run.waitForText("Hit any key to return to system"));
    // Keys typed during the short pause after the message are discarded, so
    // a key is typed again until the run is over.
    const fs::path statusFile = run.scratch() / "status";
    EXPECT_TRUE(eventuallyHolds([&] {
        run.text("z");
        return fs::exists(statusFile);
    }));

    const std::optional<int> status = run.waitForStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 130);
    EXPECT_EQ(run.sttyAfter(), run.sttyBefore());
}

TEST(TmuxEndToEnd, RefusedAnswerRingsTheBell) {
    TmuxRun run(program());
    auto bell = [&] { return run.tmux({"display-message", "-p", "-t", "t", "#{window_bell_flag}"}).out; };
    run.text("x");
    ASSERT_TRUE(run.waitForScreen("screens/golden/presentation_page.txt"));
    run.text("y");
    ASSERT_TRUE(run.waitForText("INTRODUZIONE DATI"));
    EXPECT_EQ(bell(), "0\n");
    run.text("9");
    run.keys({"Enter"});
    EXPECT_TRUE(eventuallyHolds([&] { return bell() == "1\n"; }));
}

// Rows 2-24 of a golden screen: what a pane of 23 rows shows of its page.
std::vector<std::string> rowsTwoToTwentyFour(const std::string& goldenPath) {
    const std::vector<std::string> rows = goldenRows(goldenPath);
    return std::vector<std::string>(rows.begin() + 1, rows.begin() + 24);
}

// The pane's first rows equal these.
bool waitForTopRows(TmuxRun& run, const std::vector<std::string>& want) {
    return eventuallyHolds([&] {
        const std::vector<std::string> rows = run.pane();
        return rows.size() >= want.size() && std::equal(want.begin(), want.end(), rows.begin());
    });
}

// tmux in an 80x24 terminal gives its pane 23 rows: every page stands there
// without its blank row 1, the title is laid out for 23 rows, and the end
// leaves the shell's line below the page.
TEST(TmuxEndToEnd, TypicalRunInATwentyThreeRowPane) {
    TmuxOptions options = program();
    options.rows = 23;
    TmuxRun run(options);
    ASSERT_EQ(run.format("#{pane_height}"), "23");
    ASSERT_TRUE(eventuallyHolds([&] {
        const std::vector<std::string> rows = run.pane();
        return rows.size() == 23 && rows[21].find("p r e m e r e") != std::string::npos;
    })) << "the title's prompt on row 22, above the bottom border";
    EXPECT_FALSE(run.paneShows("(ora"));

    run.text("x");
    const std::string presentation = "screens/golden/presentation_page.txt";
    ASSERT_TRUE(waitForTopRows(run, rowsTwoToTwentyFour(presentation)));
    // One row more and back again, while the page is shown.
    run.resize(80, 24);
    ASSERT_TRUE(waitForTopRows(run, pageRows(goldenRows(presentation))));
    run.resize(80, 23);
    ASSERT_TRUE(waitForTopRows(run, rowsTwoToTwentyFour(presentation)));

    run.text("y");
    ASSERT_TRUE(run.waitForText("INTRODUZIONE DATI"));
    EXPECT_TRUE(eventuallyHolds([&] {
        return run.cursor() == PaneCursor{49, 6, true};
    })) << "the first answer's place, row 8 column 50 of the page, on the pane's row 7";
    ASSERT_NO_FATAL_FAILURE(answerTheFormAndConfirm(run));
    const std::vector<std::string> result = rowsTwoToTwentyFour("screens/golden/result_page_column_1.txt");
    ASSERT_TRUE(waitForTopRows(run, result));
    run.text("A");
    ASSERT_TRUE(run.waitForText("COLONNA 28"));
    run.text("I");
    ASSERT_TRUE(waitForTopRows(run, result));
    run.text("F");

    const std::optional<int> status = run.waitForStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    ASSERT_TRUE(run.waitForText("EXIT=0"));
    // The cursor went below the page: the page moved up a row, its top line
    // into the history, and the shell's line stands on the last row.
    std::vector<std::string> withHistory = splitLines(run.tmux({"capture-pane", "-p", "-t", "t", "-S", "-1"}).out);
    for (std::string& row : withHistory) row = rightTrimmed(row);
    ASSERT_EQ(withHistory.size(), 24u);
    EXPECT_EQ(firstDifferentRow(std::vector<std::string>(withHistory.begin(), withHistory.begin() + 23), result), "");
    EXPECT_EQ(withHistory[23], "EXIT=0");
    const std::vector<ColouredRow> coloured = run.paneWithColours();
    ASSERT_EQ(coloured.size(), 23u);
    EXPECT_EQ(cellsOnBackground(coloured[22], ""), static_cast<int>(coloured[22].size()))
        << "the shell's line in its own colours";
}

TEST(TmuxEndToEnd, SmallWindowShowsANoticeUntilItIsLargeEnough) {
    TmuxRun run(program());
    run.text("x");
    ASSERT_TRUE(run.waitForScreen("screens/golden/presentation_page.txt"));
    run.tmux({"resize-window", "-t", "t", "-x", "70", "-y", "20"});
    ASSERT_TRUE(eventuallyHolds([&] { return !run.paneShows("PRESENTAZIONE"); }));
    EXPECT_TRUE(eventuallyHolds([&] { return run.paneShows("80x23"); })) << "the notice names the size needed";
    run.tmux({"resize-window", "-t", "t", "-x", "80", "-y", "25"});
    ASSERT_TRUE(run.waitForScreen("screens/golden/presentation_page.txt"));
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

    for (const char* flag : {"--help", "--version"}) {
        SCOPED_TRACE(flag);
        const ProcessResult full =
            runProcess({"sh", "-c", std::string(REATTANZE_BINARY) + " " + flag + " >/dev/full"}, dir_);
        EXPECT_EQ(full.status, 1) << "an answer that could not be written is a failure";
        EXPECT_FALSE(full.err.empty());
    }
}

}  // namespace
