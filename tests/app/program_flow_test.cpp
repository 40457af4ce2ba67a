#include "app/program_flow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/screen_dump.h"
#include "support/scripted_platform.h"

namespace {

// One whole run on the scripted console, with the display kept at every stop
// (every wait for input).
struct ScriptedProgram {
    explicit ScriptedProgram(std::string_view script) : platform(script) {
        platform.onWait = [this](const Display& shown) {
            stops.push_back(std::make_unique<Display>(shown));
            rowTwentyFiveUntouched = rowTwentyFiveUntouched && rowTwentyFiveIsBlank(shown);
        };
    }
    ScriptedRun run() {
        return runScripted([&] { return runProgram(state); });
    }
    static bool rowTwentyFiveIsBlank(const Display& d) {
        if (d.mode != DisplayMode::Text) return true;
        for (int c = 0; c < d.width; ++c) {
            if (!(d.cells[24][static_cast<std::size_t>(c)] == ScreenCell{' ', makeAttribute(7, 0)})) return false;
        }
        return true;
    }
    const Display& stop(std::size_t i) const { return *stops.at(i); }

    ScriptedPlatform platform;
    Console console{platform};
    RunState state{console};
    std::vector<std::unique_ptr<Display>> stops;
    bool rowTwentyFiveUntouched = true;
};

int changedCells(const Display& a, const Display& b) {
    int changed = 0;
    for (int r = 0; r < kPageRows; ++r)
        for (int c = 0; c < kPageColumns; ++c)
            changed += !(a.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] ==
                         b.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    return changed;
}

constexpr const char* kTypicalRun =
    "{wait}x{wait}{F1}{wait}3{Enter}2{Enter}0.93{Enter}1.1{Enter}1{Enter}1{Enter}{wait}s{Enter}{wait}a{wait}i{wait}f";

TEST(ProgramFlow, TypicalRunFromTitleToF) {
    ScriptedProgram program(kTypicalRun);
    ScriptedRun run = program.run();
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.scriptExhausted);
    ASSERT_EQ(program.stops.size(), 7u) << "title, presentation, form, confirmation, three result pages";

    const Display& title = program.stop(0);
    EXPECT_EQ(title.mode, DisplayMode::Graphics320x200);
    EXPECT_EQ(title.width, 40);
    expectGolden(dumpScreen(title) + dumpColours(title), "app/golden/title_grid.txt");
    EXPECT_FALSE(title.cursorVisible);

    const Display& presentation = program.stop(1);
    EXPECT_EQ(presentation.mode, DisplayMode::Text);
    EXPECT_EQ(presentation.width, 80) << "through the 640x480 mode, so 80 columns";
    expectGolden(dumpScreen(presentation) + dumpColours(presentation), "screens/golden/presentation_page.txt");

    const Display& form = program.stop(2);
    EXPECT_EQ(screenText(form, 3, 32, 48), "INTRODUZIONE DATI");
    EXPECT_EQ(screenText(form, 8, 4, 49), "- Classe d'isolamento ....................  ? ");
    EXPECT_TRUE(form.cursorVisible) << "the cursor shows while a field waits";
    EXPECT_EQ(form.cursorRow, 8);
    EXPECT_EQ(form.cursorColumn, 50);

    const Display& confirmation = program.stop(3);
    EXPECT_EQ(screenText(confirmation, 23, 6, 72),
              "Classe = B    -    ws = 1.7 W/Kg    -    Ks = .93    -    B = 1.1 T");
    EXPECT_EQ(screenText(confirmation, 21, 4, 20), "Confermi (s/n) ? ");
    EXPECT_EQ(screenText(confirmation, 18, 50, 50), "1");

    expectGolden(dumpScreen(program.stop(4)) + dumpColours(program.stop(4)), "screens/golden/result_page_column_1.txt");
    EXPECT_FALSE(program.stop(4).cursorVisible);
    expectGolden(dumpScreen(program.stop(5)) + dumpColours(program.stop(5)), "app/golden/result_page_column_2.txt");
    EXPECT_EQ(changedCells(program.stop(4), program.stop(5)), 91) << "column 1 to column 2";
    EXPECT_EQ(changedCells(program.stop(4), program.stop(6)), 0) << "back to column 1: the same page";

    EXPECT_EQ(program.state.shownColumn, 1);
    EXPECT_EQ(program.platform.bells, 0);
    EXPECT_TRUE(program.platform.closed);
    EXPECT_TRUE(program.rowTwentyFiveUntouched);
    EXPECT_TRUE(ScriptedProgram::rowTwentyFiveIsBlank(program.console.display));
    EXPECT_EQ(changedCells(program.console.display, program.stop(6)), 0) << "the last page stays on the screen";
    EXPECT_TRUE(program.console.display.cursorVisible);
    EXPECT_EQ(program.console.foreground, 15);
    EXPECT_EQ(program.console.background, 1);
}

TEST(ProgramFlow, KeysTypedDuringTheTitleEndTheTwoWaitsInOrder) {
    ScriptedProgram program("{F5}q{wait}3{Enter}");
    program.run();
    ASSERT_GE(program.stops.size(), 1u);
    EXPECT_EQ(screenText(program.stop(0), 3, 32, 48), "INTRODUZIONE DATI") << "the first wait is already the form's";
}

TEST(ProgramFlow, ACharacterWithoutACodePageByteIsAKeyThatIsRefused) {
    // The terminal gives such a character (a euro sign) as the Unmapped key:
    // it ends the any-key waits and beeps in a field like any key without a character.
    ScriptedProgram program("{Unmapped}{Unmapped}{wait}3{Unmapped}{Enter}");
    program.run();
    ASSERT_GE(program.stops.size(), 2u);
    EXPECT_EQ(screenText(program.stop(0), 3, 32, 48), "INTRODUZIONE DATI");
    EXPECT_EQ(program.platform.bells, 1);
    EXPECT_EQ(screenText(program.console.display, 8, 50, 51), "B ") << "the refused key left the answer alone";
}

TEST(ProgramFlow, ResultPageKeys) {
    const std::string toResults = "xy3{Enter}2{Enter}0.93{Enter}1.1{Enter}1{Enter}";
    struct Case {
        const char* name;
        std::string startColumn;
        std::string keys;
        int finalColumn;
        int bells;
        int pages;  // result pages drawn, counted as stops on a result page
    } cases[] = {
        {"f on the first page ends at once", "1", "{wait}f", 1, 0, 1},
        {"F acts as f", "3", "{wait}F", 3, 0, 1},
        {"a on column 7 beeps and redraws", "7", "{wait}a{wait}f", 7, 1, 2},
        {"i on column 1 beeps and redraws", "1", "{wait}I{wait}f", 1, 1, 2},
        {"A and I move", "4", "{wait}A{wait}A{wait}i{wait}f", 5, 0, 4},
        {"other keys beep without a redraw", "2", "{wait}x{Right}{Enter}{F1}7{wait}f", 2, 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedProgram program(toResults + c.startColumn + "{Enter}s{Enter}" + c.keys);
        ScriptedRun run = program.run();
        EXPECT_EQ(run.status, 0);
        EXPECT_FALSE(run.scriptExhausted);
        EXPECT_EQ(program.state.shownColumn, c.finalColumn);
        EXPECT_EQ(program.state.inputs.column, std::stoi(c.startColumn)) << "the confirmed start column stays as typed";
        EXPECT_EQ(program.platform.bells, c.bells);
        EXPECT_EQ(static_cast<int>(program.stops.size()), c.pages);
    }
}

TEST(ProgramFlow, AllSevenColumnsOnceEachWay) {
    ScriptedProgram program(
        "xy3{Enter}2{Enter}0.93{Enter}1.1{Enter}1{Enter}1{Enter}s{Enter}"
        "{wait}a{wait}a{wait}a{wait}a{wait}a{wait}a{wait}i{wait}i{wait}i{wait}i{wait}i{wait}i{wait}f");
    ScriptedRun run = program.run();
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(program.stops.size(), 13u);
    const char* titles[] = {"COLONNA 25", "COLONNA 28", "COLONNA 32", "COLONNA 36", "COLONNA 40",
                            "COLONNA 45", "COLONNA 50", "COLONNA 45", "COLONNA 40", "COLONNA 36",
                            "COLONNA 32", "COLONNA 28", "COLONNA 25"};
    for (std::size_t i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(screenText(program.stop(i), 3, 35, 44), titles[i]);
    }
    EXPECT_EQ(program.platform.bells, 0);
}

TEST(ProgramFlow, BreakDuringAFieldEndsTheRun) {
    ScriptedProgram program("xy3{Enter}12{Ctrl-C}{wait}z");
    ScriptedRun run = program.run();
    EXPECT_EQ(run.status, 130);
    EXPECT_FALSE(run.scriptExhausted);
    EXPECT_EQ(screenText(program.console.display, 10, 50, 58), "12*Break*");
    EXPECT_EQ(screenText(program.console.display, 11, 1, 31), "Hit any key to return to system");
    EXPECT_TRUE(program.platform.closed);
}

}  // namespace
