/*
 * Checks how two console readers, one for whole numbers and one for decimals, accept, refuse and
 * re-ask a typed answer. A session feeds a key script through a scripted platform into a console,
 * runs one reader at row 8, column 4, and then exposes the screen, the cursor and the bell count.
 * Two kinds of refusal are told apart: a wrong character beeps and asks again in place, while a
 * comma brings a message below the field and no beep.
 */
#include "screens/field_input.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_dump.h"
#include "support/scripted_platform.h"

namespace {

constexpr std::string_view kPrompt = "- Classe d'isolamento ....................";  // 42 characters, columns 4-45

using FieldReader = std::string (*)(Console&, std::string_view, int, int);

// The platform must stay declared before the console: members are initialised in declaration order
// and the console is built from the platform.
struct FieldSession {
    explicit FieldSession(std::string_view script) : platform(script) {
        setColor(console, 15, 1);
        clearScreen(console);
    }
    std::string read(FieldReader reader) { return reader(console, kPrompt, 8, 4); }
    const Display& display() const { return console.display; }

    ScriptedPlatform platform;
    Console console{platform};
};

TEST(FieldInput, CharacterTestsOfBothReaders) {
    struct Case {
        const char* name;
        FieldReader reader;
        const char* script;
        const char* answer;
        // Counts refused answers, not wrong characters: "-0.9" and "1.5.2" each cost one beep.
        int bells;
    } cases[] = {
        {"integer: 12", readIntegerField, "12{Enter}", "12", 0},
        {"integer: 0", readIntegerField, "0{Enter}", "0", 0},
        {"integer: 0004", readIntegerField, "0004{Enter}", "0004", 0},
        {"integer: empty is returned", readIntegerField, "{Enter}", "", 0},
        {"integer: blanks around are dropped", readIntegerField, "  12  {Enter}", "12", 0},
        {"integer: -1 fails", readIntegerField, "-1{Enter}7{Enter}", "7", 1},
        {"integer: 1.5 fails", readIntegerField, "1.5{Enter}7{Enter}", "7", 1},
        {"integer: 1a fails", readIntegerField, "1a{Enter}7{Enter}", "7", 1},
        {"integer: an inner blank fails", readIntegerField, "2 3{Enter}7{Enter}", "7", 1},
        {"integer: an accented letter fails", readIntegerField, "\x85{Enter}7{Enter}", "7", 1},
        {"integer: each failure beeps once", readIntegerField, "a{Enter}b{Enter}c{Enter}{Enter}", "", 3},
        {"decimal: 1.5", readDecimalField, "1.5{Enter}", "1.5", 0},
        {"decimal: .5", readDecimalField, ".5{Enter}", ".5", 0},
        {"decimal: 5.", readDecimalField, "5.{Enter}", "5.", 0},
        {"decimal: a lone point", readDecimalField, ".{Enter}", ".", 0},
        {"decimal: digits only", readDecimalField, "0004{Enter}", "0004", 0},
        {"decimal: 1.5.2 fails", readDecimalField, "1.5.2{Enter}0.93{Enter}", "0.93", 1},
        {"decimal: two points together fail", readDecimalField, "..{Enter}0.93{Enter}", "0.93", 1},
        {"decimal: -0.9 fails", readDecimalField, "-0.9{Enter}0.93{Enter}", "0.93", 1},
        {"decimal: 0.9T fails", readDecimalField, "0.9T{Enter}0.93{Enter}", "0.93", 1},
        {"decimal: an accented letter fails", readDecimalField, "0.9\x82{Enter}0.93{Enter}", "0.93", 1},
        {"decimal: a new answer counts its points afresh", readDecimalField, "1.5.2{Enter}2.5{Enter}", "2.5", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FieldSession s(c.script);
        // A refusal does not end the read: for -1, Enter, 7, Enter the reader beeps once and
        // returns "7".
        EXPECT_EQ(s.read(c.reader), c.answer);
        EXPECT_EQ(s.platform.bells, c.bells);
        // A reader that returned too early would leave part of the script unread.
        EXPECT_FALSE(s.platform.keysLeft());
    }
}

TEST(FieldInput, PromptQuestionMarkAndAnswerColumns) {
    FieldSession s("0.93{Enter}");
    EXPECT_EQ(s.read(readDecimalField), "0.93");
    // Columns 1-3 are blank, the prompt fills 4-45, the question mark stands in 48 and the answer
    // starts in 50.
    EXPECT_EQ(screenText(s.display(), 8, 1, 55), "   " + std::string(kPrompt) + "  ? 0.93  ");
    EXPECT_EQ(s.display().cursorRow, 9);
    EXPECT_EQ(s.display().cursorColumn, 1);
}

// A refused answer is cleared only as far as column 54.
TEST(FieldInput, AskingAgainClearsNineColumns) {
    FieldSession refused("1234567a{Enter}9{Enter}");
    EXPECT_EQ(refused.read(readIntegerField), "9");
    // The refused "1234567a" filled columns 50-57. Clearing 46-54 removes its first five
    // characters, so "67a" survives in 55-57 beside the new 9 in column 50.
    EXPECT_EQ(screenText(refused.display(), 8, 46, 60), "  ? 9    67a   ");
    EXPECT_EQ(refused.platform.bells, 1);
}

TEST(FieldInput, AManyItemLineIsAskedAgainBelowTheField) {
    FieldSession s("0,93{Enter}0.93{Enter}");
    EXPECT_EQ(s.read(readDecimalField), "0.93");
    // The comma splits the line into two items where one is expected. The first answer stays on
    // row 8 and the second is typed on row 11, without the prompt.
    EXPECT_EQ(screenText(s.display(), 8, 48, 53), "? 0,93");
    EXPECT_EQ(screenText(s.display(), 10, 1, 15), "Redo from start");
    EXPECT_EQ(screenText(s.display(), 11, 1, 7), "? 0.93 ");
    EXPECT_EQ(s.platform.bells, 0);
}

}  // namespace
