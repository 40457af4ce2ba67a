#include "screens/data_entry_form.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/screen_dump.h"
#include "support/scripted_platform.h"

namespace {

// Puts a '#' on row 5, column 62 of the help area (a cell every help panel
// writes) at one wait for input, so that a test sees whether the panel is
// written again after that wait.
class MarkingPlatform : public ScriptedPlatform {
public:
    using ScriptedPlatform::ScriptedPlatform;
    void waitForInput(int timeoutMs) override {
        if (console != nullptr && static_cast<int>(waits.size()) == markAtWait) console->display.cells[4][61].ch = '#';
        ScriptedPlatform::waitForInput(timeoutMs);
    }
    Console* console = nullptr;
    int markAtWait = -1;
};

struct FormSession {
    explicit FormSession(std::string_view script) : platform(script) { platform.console = &console; }
    ScriptedRun run() {
        return runScripted([&] {
            runDataEntryForm(state);
            return 0;
        });
    }
    const Display& display() const { return console.display; }
    const DesignInputs& inputs() const { return state.inputs; }

    MarkingPlatform platform;
    Console console{platform};
    RunState state{console};
};

using Answers = std::array<std::string, 6>;
const Answers kTypical = {"3", "2", "0.93", "1.1", "1", "1"};

int fieldRow(int field) { return 8 + 2 * (field - 1); }

// The answers of the fields before `field` (1-based), each with its Enter.
std::string answersBefore(const Answers& answers, int field) {
    std::string script;
    for (int f = 1; f < field; ++f) script += answers[static_cast<std::size_t>(f - 1)] + "{Enter}";
    return script;
}

std::string allAnswers(const Answers& answers) { return answersBefore(answers, 7); }

Answers withAnswer(int field, const std::string& answer) {
    Answers answers = kTypical;
    answers[static_cast<std::size_t>(field - 1)] = answer;
    return answers;
}

TEST(DataEntryForm, TypicalRunFillsTheInputs) {
    FormSession s(allAnswers(kTypical) + "s{Enter}");
    const ScriptedRun run = s.run();
    EXPECT_FALSE(run.scriptExhausted);
    EXPECT_EQ(s.platform.bells, 0);
    EXPECT_EQ(s.inputs().classChoice, 3);
    EXPECT_EQ(s.inputs().insulationClass.letter, 'B');
    EXPECT_EQ(s.inputs().lossChoice, 2);
    EXPECT_EQ(s.inputs().ws, 1.7f);
    EXPECT_EQ(s.inputs().Ks, 0.93f);
    EXPECT_EQ(s.inputs().B, 1.1f);
    EXPECT_EQ(s.inputs().densityCorrection, 1.0f);
    EXPECT_EQ(s.inputs().column, 1);
    EXPECT_EQ(screenText(s.display(), 23, 1, 80),
              " \u2502   Classe = B    -    ws = 1.7 W/Kg    -    Ks = .93    -    B = 1.1 T      \u2502 ");
}

// A refused answer brings one beep and the same field again; only a range
// refusal writes the help panel again.
TEST(DataEntryForm, RefusedAnswersAskTheSameFieldAgain) {
    struct Case {
        const char* name;
        int field;
        std::string answer;
        bool panelWrittenAgain;
    } cases[] = {
        {"class 0", 1, "0", true},
        {"class 5", 1, "5", true},
        {"class empty", 1, "", true},
        {"class with a letter", 1, "a", false},
        {"class with a point", 1, "1.5", false},
        {"loss 4", 2, "4", true},
        {"loss 0", 2, "0", true},
        {"loss empty", 2, "", true},
        {"Ks 0.961", 3, "0.961", true},
        {"Ks 0.89", 3, "0.89", true},
        {"Ks 0.96000001 is a different single", 3, "0.96000001", true},
        {"Ks a lone point reads as 0", 3, ".", true},
        {"Ks empty", 3, "", true},
        {"Ks with two points", 3, "0.9.3", false},
        {"Ks negative", 3, "-0.93", false},
        {"B 1.31", 4, "1.31", true},
        {"B 0.89", 4, "0.89", true},
        {"B empty", 4, "", true},
        {"correction 1.31", 5, "1.31", true},
        {"correction empty", 5, "", true},
        {"column 8", 6, "8", true},
        {"column 0", 6, "0", true},
        {"column empty", 6, "", true},
        {"column with a blank inside", 6, "1 2", false},
        {"an answer beyond the singles", 3, std::string(40, '9'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormSession s(answersBefore(kTypical, c.field) + "{wait}" + c.answer + "{Enter}");
        s.platform.markAtWait = 0;  // the first wait is the field's first reading
        EXPECT_TRUE(s.run().scriptExhausted);
        EXPECT_EQ(s.platform.bells, 1);
        ASSERT_FALSE(s.platform.waits.empty());
        EXPECT_EQ(s.platform.waits.back(), (CursorRecord{fieldRow(c.field), 50, true, CursorShape::Underline}));
        EXPECT_EQ(screenText(s.display(), 5, 62, 62) == "#", !c.panelWrittenAgain);
        EXPECT_EQ(screenText(s.display(), fieldRow(c.field), 48, 50), "?  ");
    }
}

TEST(DataEntryForm, AcceptedAnswersAndBounds) {
    struct Case {
        const char* name;
        int field;
        const char* answer;
        float (*stored)(const DesignInputs&);
        float value;
    } cases[] = {
        {"class 1", 1, "1", [](const DesignInputs& i) { return float(i.classChoice); }, 1},
        {"class 4 is F", 1, "4", [](const DesignInputs& i) { return float(i.insulationClass.letter); }, 'F'},
        {"class 01 is A", 1, "01", [](const DesignInputs& i) { return float(i.insulationClass.letter); }, 'A'},
        {"loss 1", 2, "1", [](const DesignInputs& i) { return i.ws; }, 2.3f},
        {"loss 3", 2, "3", [](const DesignInputs& i) { return i.ws; }, 1.3f},
        {"Ks 0.9", 3, "0.9", [](const DesignInputs& i) { return i.Ks; }, 0.9f},
        {"Ks 0.90", 3, "0.90", [](const DesignInputs& i) { return i.Ks; }, 0.9f},
        {"Ks .95", 3, ".95", [](const DesignInputs& i) { return i.Ks; }, 0.95f},
        {"Ks 0.96", 3, "0.96", [](const DesignInputs& i) { return i.Ks; }, 0.96f},
        {"Ks 0.960000001 is the bound's single", 3, "0.960000001", [](const DesignInputs& i) { return i.Ks; }, 0.96f},
        {"B 0.9", 4, "0.9", [](const DesignInputs& i) { return i.B; }, 0.9f},
        {"B 1.3", 4, "1.3", [](const DesignInputs& i) { return i.B; }, 1.3f},
        {"correction 0.9", 5, "0.9", [](const DesignInputs& i) { return i.densityCorrection; }, 0.9f},
        {"correction 1.3", 5, "1.3", [](const DesignInputs& i) { return i.densityCorrection; }, 1.3f},
        {"column 7", 6, "7", [](const DesignInputs& i) { return float(i.column); }, 7},
        {"column 004", 6, "004", [](const DesignInputs& i) { return float(i.column); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormSession s(allAnswers(withAnswer(c.field, c.answer)) + "s{Enter}");
        EXPECT_FALSE(s.run().scriptExhausted);
        EXPECT_EQ(s.platform.bells, 0);
        EXPECT_EQ(c.stored(s.inputs()), c.value);
    }
}

// The class letter replaces only the first typed character; ws covers the
// blank after "?" and four answer columns; other answers stay as typed.
TEST(DataEntryForm, ChoicesAreShownWhereTheNumberWasTyped) {
    FormSession s(allAnswers({"01", "1", "0.930", "1.1", "1", "004"}) + "s{Enter}");
    s.run();
    EXPECT_EQ(screenText(s.display(), 8, 46, 53), "  ? A1  ");
    EXPECT_EQ(screenText(s.display(), 10, 46, 55), "  ? 2.3   ");
    EXPECT_EQ(screenText(s.display(), 12, 46, 56), "  ? 0.930 \u2502");
    EXPECT_EQ(screenText(s.display(), 18, 46, 55), "  ? 004   ");
    EXPECT_EQ(s.inputs().column, 4);
    EXPECT_EQ(foregroundAt(s.display(), 10, 50), 15);
}

TEST(DataEntryForm, NoStartsAFreshForm) {
    FormSession fresh("");
    fresh.run();
    FormSession again(allAnswers({"01", "1", "0.930", "1.1", "1", "004"}) + "n{Enter}");
    EXPECT_TRUE(again.run().scriptExhausted);
    EXPECT_EQ(dumpScreen(again.display()), dumpScreen(fresh.display()));
    EXPECT_EQ(dumpColours(again.display()), dumpColours(fresh.display()));
    EXPECT_EQ(again.platform.waits.back(), (CursorRecord{8, 50, true, CursorShape::Underline}));
}

TEST(DataEntryForm, Confirmation) {
    struct Case {
        const char* name;
        std::string keys;  // after the six typical answers
        int bells;
        int classChoice;  // the class of the pass that was confirmed
    } cases[] = {
        {"s", "s{Enter}", 0, 3},
        {"S", "S{Enter}", 0, 3},
        {"n, then a second pass", "n{Enter}" + allAnswers(withAnswer(1, "1")) + "s{Enter}", 0, 1},
        {"N", "N{Enter}" + allAnswers(withAnswer(1, "4")) + "S{Enter}", 0, 4},
        {"si is refused", "si{Enter}s{Enter}", 1, 3},
        {"empty is refused", "{Enter}s{Enter}", 1, 3},
        {"blanks around s are dropped", "  s {Enter}", 0, 3},
        {"two refusals", "x{Enter}no{Enter}s{Enter}", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormSession s(allAnswers(kTypical) + c.keys);
        EXPECT_FALSE(s.run().scriptExhausted);
        EXPECT_EQ(s.platform.bells, c.bells);
        EXPECT_EQ(s.inputs().classChoice, c.classChoice);
    }
}

TEST(DataEntryForm, ConfirmationIsAskedAgainOverItsOwnRow) {
    FormSession s(allAnswers(kTypical) + "sinceramente{Enter}s{Enter}");
    s.run();
    EXPECT_EQ(screenText(s.display(), 21, 2, 40), "\u2502 Confermi (s/n) ? s" + std::string(19, ' '));
    EXPECT_EQ(foregroundAt(s.display(), 21, 4), 14);
    EXPECT_EQ(foregroundAt(s.display(), 21, 21), 14);
    EXPECT_EQ(foregroundAt(s.display(), 21, 36), 14);
    EXPECT_EQ(foregroundAt(s.display(), 21, 37), 15);
    EXPECT_EQ(s.platform.bells, 1);
}

TEST(DataEntryForm, ACommaAnswerIsReadAgainBelowTheField) {
    FormSession s("3{Enter}2{Enter}0,93{Enter}0.93{Enter}1.1{Enter}1{Enter}1{Enter}s{Enter}");
    s.run();
    EXPECT_EQ(screenText(s.display(), 12, 48, 53), "? 0,93");
    EXPECT_EQ(screenText(s.display(), 14, 1, 3), "Red");
    EXPECT_EQ(screenText(s.display(), 15, 1, 7), "? 0.93 ");
    EXPECT_EQ(s.inputs().Ks, 0.93f);
    EXPECT_EQ(s.platform.bells, 0);
}

TEST(DataEntryForm, SummaryLineIsCentredOnRow23) {
    struct Case {
        const char* name;
        Answers answers;
        const char* text;
        int column;
        // clang-format off
    } cases[] = {
        {"67 characters from column 6", {"1", "1", "0.93", "1.1", "1", "1"},
         "Classe = A    -    ws = 2.3 W/Kg    -    Ks = .93    -    B = 1.1 T", 6},
        {"64 characters from column 8", {"1", "1", "0.9", "1", "1", "1"},
         "Classe = A    -    ws = 2.3 W/Kg    -    Ks = .9    -    B = 1 T", 8},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormSession s(allAnswers(c.answers) + "s{Enter}");
        s.run();
        const int last = c.column + static_cast<int>(std::string(c.text).size()) - 1;
        EXPECT_EQ(screenText(s.display(), 23, c.column - 1, last + 1), std::string(" ") + c.text + " ");
        EXPECT_EQ(foregroundAt(s.display(), 23, c.column), 11);
        EXPECT_EQ(foregroundAt(s.display(), 23, last), 11);
        EXPECT_EQ(backgroundAt(s.display(), 23, last), 1);
    }
}

// The form as it waits for each field, and at the confirmation: frame, help
// divider, the field's help panel, the earlier answers, and their colours.
TEST(DataEntryForm, GoldenScreens) {
    const char* names[] = {"classes", "loss", "stacking", "induction", "density_correction", "columns"};
    for (int field = 1; field <= 6; ++field) {
        SCOPED_TRACE(names[field - 1]);
        FormSession s(answersBefore(kTypical, field));
        EXPECT_TRUE(s.run().scriptExhausted);
        expectGolden(dumpScreen(s.display()) + dumpColours(s.display()),
                     std::string("screens/golden/form_") + names[field - 1] + ".txt");
    }
    FormSession s(allAnswers(kTypical));
    EXPECT_TRUE(s.run().scriptExhausted);
    EXPECT_EQ(s.platform.waits.back(), (CursorRecord{21, 21, true, CursorShape::Underline}));
    expectGolden(dumpScreen(s.display()) + dumpColours(s.display()), "screens/golden/form_confirmation.txt");
}

}  // namespace
