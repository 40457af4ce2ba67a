// Which displays a terminal of 23 rows shows whole: every stop of a run, from
// the title through the form, its help panels and the confirmation to the
// result pages, the end and the break, leaves row 1 blank. Only a form that
// a long answer to the confirmation question has scrolled up needs 24 rows.

#include "terminal/page_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_flow.h"
#include "support/scripted_platform.h"

namespace {

const std::string kToConfirmation = "{wait}x{wait}y{wait}3{Enter}2{Enter}0.93{Enter}1.1{Enter}1{Enter}1{Enter}{wait}";

// The rows needed at each wait of the run, and by the display it ended on.
struct RowsOfARun {
    std::vector<int> atWaits;
    int atEnd = 0;
    ScriptedRun run;
};

RowsOfARun rowsOfARun(const std::string& script) {
    ScriptedPlatform platform(script);
    Console console(platform);
    RunState state{console};
    RowsOfARun rows;
    platform.onWait = [&](const Display& shown) { rows.atWaits.push_back(rowsNeeded(shown)); };
    rows.run = runScripted([&] { return runProgram(state); });
    rows.atEnd = rowsNeeded(console.display);
    return rows;
}

TEST(PageRows, EveryStopOfARunFitsTwentyThreeRows) {
    struct Case {
        const char* name;
        std::string script;
        int status;
    };
    const Case cases[] = {
        {"the typical run to F", kToConfirmation + "s{Enter}{wait}a{wait}i{wait}f", 0},
        {"refused answers, then n and the form again",
         "x{wait}y{wait}9{Enter}{wait}3{Enter}2{Enter}0.93{Enter}1.1{Enter}1{Enter}1{Enter}{wait}q{Enter}{wait}"
         "n{Enter}{wait}3{Enter}2{Enter}0.93{Enter}1.1{Enter}1{Enter}1{Enter}{wait}s{Enter}{wait}f",
         0},
        {"the break in a field", "x{wait}y{wait}3{Enter}12{Ctrl-C}{wait}z", 130},
        {"the break at the confirmation", kToConfirmation + "s{Ctrl-C}{wait}z", 130},
        {"220 characters at the confirmation fill rows 21-23",
         kToConfirmation + std::string(220, 'x') + "{Enter}{wait}s{Enter}{wait}f", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RowsOfARun rows = rowsOfARun(c.script);
        EXPECT_EQ(rows.run.status, c.status);
        EXPECT_FALSE(rows.run.scriptExhausted);
        ASSERT_FALSE(rows.atWaits.empty());
        for (std::size_t i = 0; i < rows.atWaits.size(); ++i) EXPECT_EQ(rows.atWaits[i], 23) << "stop " << i;
        EXPECT_EQ(rows.atEnd, 23) << "the last page";
    }
}

TEST(PageRows, LongConfirmationAnswersScrollTheFormUpAndThenNeedTwentyFourRows) {
    // 221 characters from column 21 of row 21 end on row 24; Enter there
    // scrolls the screen, and the frame's top line stands on row 1 until the
    // form is drawn again.
    const RowsOfARun rows = rowsOfARun(kToConfirmation + std::string(221, 'x') + "{Enter}{wait}n{Enter}{wait}3{Enter}");
    EXPECT_TRUE(rows.run.scriptExhausted);
    // Title, presentation, the first field, the confirmation; the question
    // again on the form moved up a row; the form drawn again, its next field.
    EXPECT_EQ(rows.atWaits, (std::vector<int>{23, 23, 23, 23, 24, 23, 23}));
    EXPECT_EQ(rows.atEnd, 23) << "the form drawn again";

    // The break after a long answer: where "*Break*" reaches row 23, "Hit
    // any key" takes row 24 and the line advance after its key scrolls the
    // last page; where it reaches row 24, the screen scrolls before the key
    // wait.
    struct Break {
        int length;
        int atKeyWait, atEnd;
    };
    for (const Break& c : {Break{133, 23, 23}, Break{134, 23, 24}, Break{213, 23, 24}, Break{214, 24, 24}}) {
        SCOPED_TRACE(std::to_string(c.length) + " characters");
        const RowsOfARun broken =
            rowsOfARun(kToConfirmation + std::string(static_cast<std::size_t>(c.length), 'x') + "{Ctrl-C}{wait}z");
        EXPECT_EQ(broken.run.status, 130);
        EXPECT_EQ(broken.atWaits.back(), c.atKeyWait) << "the break's key wait";
        EXPECT_EQ(broken.atEnd, c.atEnd);
    }
}

}  // namespace
