/*
 * Drives the console's line input with scripted keys and checks the text it returns, the screen
 * cells, the cursor and the beeps. Each case builds its own LineSession, which joins a scripted
 * platform to a console, runs one read, and only then looks at the display and at what the
 * platform recorded. Scripts that finish the line go through read(); those that stop while it
 * waits for a key, or that break off the run, go through readUntilScriptEnds(), which reports how
 * the run ended. Screen rows and columns count from 1.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_dump.h"
#include "support/scripted_platform.h"

namespace {

// Whatever status the program gives a break, the line input ends the run with it.
constexpr int kGivenBreakStatus = 77;

// A console on white-on-blue with the cursor where the line input begins.
struct LineSession {
    // With the default place and no prompt, "? " fills columns 48 and 49, so edit position p
    // stands in column 50 + p. The column numbers in the tests below rest on this.
    explicit LineSession(std::string_view script, int row = 8, int column = 48) : platform(script) {
        console.breakExitStatus = kGivenBreakStatus;
        setColor(console, 15, 1);
        clearScreen(console);
        // The cursor is placed last, so the line starts here wherever the clear leaves the cursor.
        moveCursor(console, row, column);
    }
    // The script needs an Enter that completes an accepted line, since nothing here handles a
    // script that runs out.
    std::string read(std::string_view prompt = "") { return readLine(console, prompt); }
    // Reads until the script runs out while the line waits for a key.
    ScriptedRun readUntilScriptEnds(std::string_view prompt = "") {
        return runScripted([&] {
            readLine(console, prompt);
            // This status is reached only when the line is completed. It differs from
            // kGivenBreakStatus, so a test can tell a finished line from a break.
            return 0;
        });
    }
    const Display& display() const { return console.display; }

    // Must stay declared before console: members are constructed in this order, and console is
    // initialised with platform.
    ScriptedPlatform platform;
    Console console{platform};
};

std::string repeated(char ch, std::size_t count) { return std::string(count, ch); }

// bells defaults to 0, so a row that leaves it out also states that no key in its script beeps.
struct ItemCase {
    const char* name;
    std::string script;
    std::string item;
    int bells = 0;
};

void expectItems(const std::vector<ItemCase>& cases) {
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        LineSession s(c.script);
        EXPECT_EQ(s.read(), c.item);
        EXPECT_EQ(s.platform.bells, c.bells);
        // The whole script must have been used up, which shows that the read ended at the last
        // Enter and not at an earlier key.
        EXPECT_FALSE(s.platform.keysLeft());
    }
}

TEST(LineInput, TheItemOfALine) {
    // A quote opens a quoted item only as the first character after any leading blanks; in a"b it
    // is plain text. Blanks around an unquoted item are dropped, while those inside quotes are
    // kept, even if the closing quote is absent.
    expectItems({
        {"blanks around the item are dropped", "  12  {Enter}", "12"},
        {"an empty line gives the empty text", "{Enter}", ""},
        {"an inner blank belongs to the item", "2 3{Enter}", "2 3"},
        {"a quoted item keeps its comma and blanks", "  \" a, b \"{Enter}", " a, b "},
        {"blanks may follow the closing quote", "\"x\"   {Enter}", "x"},
        {"a quote without its partner runs to the end", "\"ab, c{Enter}", "ab, c"},
        {"a quote inside an item is an ordinary character", "a\"b{Enter}", "a\"b"},
    });
}

TEST(LineInput, EditingKeys) {
    // Each script is built so that a wrong mode or position changes the result. In
    // "123{#29}{#29}9{#28}8" the position goes from 3 to 1, 9 replaces the 2, code 28 moves from 2
    // to 3, and 8 is added at the end: 1938. Del and Backspace leave insert mode on, whereas the
    // cursor moves tried here turn it off.
    expectItems({
        {"overwrite is the default", "12{Home}3{Enter}", "32"},
        {"Ins after Home inserts", "12{Home}{Ins}3{Enter}", "312"},
        {"Home turns insert off", "12{Ins}{Home}3{Enter}", "32"},
        {"Ctrl-K and Ctrl-R", "12{Ctrl-K}{Ctrl-R}3{Enter}", "312"},
        {"Ins twice is overwrite again", "12{Home}{Ins}{Ins}3{Enter}", "32"},
        {"Left turns insert off", "12{Ins}{Left}3{Enter}", "13"},
        {"Del keeps insert mode", "123{Home}{Ins}{Del}9{Enter}", "923"},
        {"Backspace keeps insert mode", "123{Left}{Ins}{Backspace}9{Enter}", "193"},
        {"codes 29 and 28 move left and right", "123{#29}{#29}9{#28}8{Enter}", "1938"},
        {"Right at the end adds a blank", "12{Right}3{Enter}", "12 3"},
        {"that blank alone is trailing", "12{Right}{Enter}", "12"},
        {"Left at the start does nothing", "1{Home}{Left}2{Enter}", "2"},
        {"End and Ctrl-N go to the end", "123{Home}{End}4{Home}{Ctrl-N}5{Enter}", "12345"},
        {"Esc empties the line", "0.93{Esc}{Enter}", ""},
        {"Ctrl-U empties the line", "0.93{Ctrl-U}7{Enter}", "7"},
        {"Backspace deletes left of the edit position", "123{Left}{Backspace}{Enter}", "13"},
        {"Backspace at 0 deletes the character there", "12{Home}{Backspace}{Enter}", "2"},
        {"Backspace on an empty line does nothing", "{Backspace}1{Enter}", "1"},
        {"Del deletes the character under the edit position", "123{Home}{Del}{Enter}", "23"},
        {"Del at the end does nothing", "123{Del}{Enter}", "123"},
        {"code 127 is a character", "1{#127}{Enter}", "1\x7f"},
        {"Ctrl keys with a character are typed",
         "{Ctrl-A}{Ctrl-D}{Ctrl-O}{Ctrl-P}{Ctrl-Q}{Ctrl-S}{Ctrl-V}{Ctrl-Z}{Enter}", "\x01\x04\x0f\x10\x11\x13\x16\x1a"},
        {"Ctrl-End deletes to the end", "12345{Home}{Right}{Right}{Ctrl-End}{Enter}", "12"},
        {"Ctrl-E deletes to the end", "12345{Left}{Left}{Ctrl-E}6{Enter}", "1236"},
        {"Ctrl-J, Ctrl-T and function keys are ignored", "1{Ctrl-J}{Ctrl-T}{F1}{F10}{F11}{F12}2{Enter}", "12"},
        {"typed-ahead keys before and after a wait", "1{wait}2{wait}{Enter}", "12"},
    });
}

TEST(LineInput, WordMoves) {
    // X overwrites one character and so marks where the move ended. In "ab cd.ef" the words start
    // at positions 0, 3 and 6, as both the blank and the point separate them. The literal with
    // \x82 is split because the b after it is a hex digit and would be read as part of the escape.
    expectItems({
        {"Ctrl-Left to the start of the last word", "ab cd.ef{Ctrl-Left}X{Enter}", "ab cd.Xf"},
        {"Ctrl-B twice", "ab cd.ef{Ctrl-B}{Ctrl-B}X{Enter}", "ab Xd.ef"},
        {"Ctrl-Left from inside a word", "abcd{Left}{Ctrl-Left}X{Enter}", "Xbcd"},
        {"Ctrl-Left at the start stays", "ab{Home}{Ctrl-Left}X{Enter}", "Xb"},
        {"Ctrl-Right to the next word", "ab cd.ef{Home}{Ctrl-Right}X{Enter}", "ab Xd.ef"},
        {"Ctrl-F twice skips the point", "ab cd.ef{Home}{Ctrl-F}{Ctrl-F}X{Enter}", "ab cd.Xf"},
        {"Ctrl-Right after the last word goes to the end", "ab cd  {Home}{Ctrl-F}{Ctrl-F}X{Enter}", "ab cd  X"},
        {"accented letters are not word characters",
         "a\x82"
         "b{Ctrl-B}X{Enter}",
         "a\x82X"},
        {"a word move turns insert off", "ab cd{Ins}{Ctrl-Left}X{Enter}", "ab Xd"},
    });
}

TEST(LineInput, TabPutsBlanksToTheNextMultipleOfEight) {
    // The opening quote keeps the blanks from being trimmed and itself takes position 0, so the
    // text after it starts at position 1. From there a Tab needs 7 blanks to reach position 8;
    // from position 8 it goes on to 16.
    expectItems({
        {"from position 1: 7 blanks", "\"{Tab}x{Enter}", repeated(' ', 7) + "x"},
        {"from position 8: 8 blanks", "\"1234567{Tab}x{Enter}", "1234567" + repeated(' ', 8) + "x"},
        {"from position 15: 1 blank", "\"12345678901234{Tab}x{Enter}", "12345678901234 x"},
        {"overwrites in overwrite mode", "\"abcdefghij{Home}{Right}{Tab}{Enter}", repeated(' ', 7) + "hij"},
        {"inserts in insert mode", "\"ab{Home}{Right}{Ins}{Tab}{Enter}", repeated(' ', 7) + "ab"},
    });
}

TEST(LineInput, KeysWithoutUseBeepAndLeaveTheLine) {
    for (const char* name : {"Up", "Down", "#30", "#31", "Ctrl-Home", "Ctrl-PgDn", "Ctrl-G", "Ctrl-L", "PgUp", "PgDn",
                             "Ctrl-PgUp", "Shift-Tab", "Alt-X", "scan84"}) {
        SCOPED_TRACE(name);
        LineSession s(std::string("12{Left}{") + name + "}3{Enter}");
        // Left puts the edit position on the 2, and the 3 typed after the useless key must replace
        // it. Any change to the text, the position or the insert mode would give something other
        // than 13.
        EXPECT_EQ(s.read(), "13");
        EXPECT_EQ(s.platform.bells, 1);
        EXPECT_EQ(screenText(s.display(), 8, 48, 52), "? 13 ");
    }
}

TEST(LineInput, TheLineHoldsAtMost255Characters) {
    const std::string full = repeated('x', 255);
    // The opening quote counts towards the 255. With 247 more characters the position is 248, and
    // a Tab would need 8 blanks to reach 256, so nothing is put, yet the single y still fits. With
    // 239 the Tab goes from 240 to 248 and is taken.
    expectItems({
        {"the 256th character beeps", full + "y{Enter}", full, 1},
        {"Right at the end of a full line beeps", full + "{Right}{Enter}", full, 1},
        {"overwriting inside a full line is allowed", full + "{Home}y{Enter}", "y" + full.substr(1)},
        {"inserting into a full line beeps", full + "{Home}{Ins}y{Enter}", full, 1},
        {"a Tab past the limit beeps and puts nothing", "\"" + repeated('x', 247) + "{Tab}y{Enter}",
         repeated('x', 247) + "y", 1},
        {"a Tab that stays within the limit is taken", "\"" + repeated('x', 239) + "{Tab}{Enter}",
         repeated('x', 239) + repeated(' ', 8)},
    });
}

TEST(LineInput, PromptQuestionMarkAndEcho) {
    LineSession s("s{Enter}", 21, 4);
    EXPECT_EQ(s.read("Confermi (s/n) "), "s");
    // The 15 characters of the prompt fill columns 4 to 18, followed by the question mark in 19, a
    // blank in 20 and the typed s in 21. The cells on either side are included to show that
    // nothing else was written.
    EXPECT_EQ(screenText(s.display(), 21, 3, 22), " Confermi (s/n) ? s ");
    EXPECT_EQ(screenText(s.display(), 21, 19, 19), "?");
    EXPECT_EQ(screenText(s.display(), 21, 21, 21), "s");
    EXPECT_EQ(foregroundAt(s.display(), 21, 21), 15);
    EXPECT_EQ(backgroundAt(s.display(), 21, 21), 1);
    // Enter leaves the cursor at the start of the next row, so later output does not run into the
    // answer.
    EXPECT_EQ(s.display().cursorRow, 22);
    EXPECT_EQ(s.display().cursorColumn, 1);
    EXPECT_FALSE(s.display().cursorVisible);
}

// The display follows the buffer after every kind of change; the script
// ends while the line waits, so the row shows the line being edited.
TEST(LineInput, TheDisplayMatchesTheLine) {
    struct Case {
        const char* name;
        const char* script;
        const char* row;  // columns 48 to 57 of row 8
    } cases[] = {
        {"echo from column 50", "0.93", "? 0.93    "},
        {"Esc blanks the typed text", "0.93{Esc}", "?         "},
        {"Del moves the rest left and frees a cell", "12345{Home}{Del}", "? 2345    "},
        {"Backspace in the middle", "12345{Left}{Left}{Backspace}", "? 1245    "},
        {"insert moves the rest right", "12345{Home}{Ins}ab", "? ab12345 "},
        {"Ctrl-E blanks the tail", "12345{Home}{Right}{Ctrl-E}", "? 1       "},
        {"Right at the end shows nothing new", "12{Right}{Right}", "? 12      "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineSession s(c.script);
        // The script must have run out while the line was waiting; had the line ended, the row
        // would no longer show it being edited.
        EXPECT_TRUE(s.readUntilScriptEnds().scriptExhausted);
        EXPECT_EQ(screenText(s.display(), 8, 48, 57), c.row);
    }
}

TEST(LineInput, AManyItemLineIsAskedAgainTwoRowsBelow) {
    // Each of these holds more than one item: a comma outside quotes, or something other than
    // blanks after a closing quote. None is cut down to its first item; the line is refused as a
    // whole and a new one is read.
    for (const char* line : {"1,5", "\"a\"b", "\"a\" ,"}) {
        SCOPED_TRACE(line);
        LineSession s(std::string(line) + "{Enter}7{Enter}");
        EXPECT_EQ(s.read(), "7");
        EXPECT_EQ(screenText(s.display(), 8, 48, 49), "? ");
        EXPECT_EQ(screenText(s.display(), 9, 1, 80), repeated(' ', 80));
        EXPECT_EQ(screenText(s.display(), 10, 1, 16), "Redo from start ");
        EXPECT_EQ(screenText(s.display(), 11, 1, 4), "? 7 ");
        EXPECT_EQ(s.display().cursorRow, 12);
        EXPECT_EQ(s.display().cursorColumn, 1);
        // A refused line is announced by the message alone, without a beep.
        EXPECT_EQ(s.platform.bells, 0);
    }
}

// The message stands two rows below the last row of the refused line however
// the line ends: short of column 80, exactly in it (the cursor after it is
// pending on that row), just past it, and at the foot of the viewport, where
// the rows scroll.
TEST(LineInput, RedoFromStartStandsTwoRowsBelowTheLastRowOfTheLine) {
    // The lines that start on row 24 end up on row 20: the blank row, the message, the new line
    // and the row for the cursor need four more rows, and the text area ends at row 24.
    const struct {
        const char* name;
        int row;
        std::size_t length;  // of the refused line "1,xx…", typed from column 50
        int lastRow;         // where the line's last character stands at the end
    } cases[] = {
        {"ending in column 79", 8, 30, 8},
        {"ending in column 80", 8, 31, 8},
        {"ending in column 1 of the next row", 8, 32, 9},
        {"filling two rows to column 80", 8, 111, 9},
        {"ending in column 80 of row 24", 24, 31, 20},
        {"ending in column 79 of row 24", 24, 30, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The "1," is part of the length, and its comma is what gets the line refused.
        const std::string line = "1," + repeated('x', c.length - 2);
        LineSession s(line + "{Enter}7{Enter}", c.row);
        EXPECT_EQ(s.read(), "7");
        // Column 50 is 49 counted from zero. A length of 31 gives (49 + 30) % 80 + 1 = 80, and one
        // character more gives column 1 of the next row.
        const int lastColumn = static_cast<int>((49 + c.length - 1) % 80) + 1;
        EXPECT_EQ(screenText(s.display(), c.lastRow, lastColumn, lastColumn), "x");
        // After column 80 there are no cells left on the row to check.
        if (lastColumn < 80) {
            EXPECT_EQ(screenText(s.display(), c.lastRow, lastColumn + 1, 80), repeated(' ', 80 - lastColumn));
        }
        EXPECT_EQ(screenText(s.display(), c.lastRow + 1, 1, 80), repeated(' ', 80));
        EXPECT_EQ(screenText(s.display(), c.lastRow + 2, 1, 16), "Redo from start ");
        EXPECT_EQ(screenText(s.display(), c.lastRow + 3, 1, 4), "? 7 ");
        EXPECT_EQ(s.display().cursorRow, c.lastRow + 4);
        EXPECT_EQ(s.display().cursorColumn, 1);
    }
}

TEST(LineInput, RedoFromStartWritesThePromptAgainAtColumnOne) {
    LineSession s("a,b{Enter}n{Enter}", 21, 4);
    EXPECT_EQ(s.read("Confermi (s/n) "), "n");
    // The advance after the answer on row 24 scrolls the page up by one.
    EXPECT_EQ(screenText(s.display(), 20, 4, 23), "Confermi (s/n) ? a,b");
    EXPECT_EQ(screenText(s.display(), 22, 1, 15), "Redo from start");
    // The repeated prompt starts in column 1, not in column 4 where the first one began.
    EXPECT_EQ(screenText(s.display(), 23, 1, 18), "Confermi (s/n) ? n");
    EXPECT_EQ(s.display().cursorRow, 24);
}

TEST(LineInput, KeysTypedAheadAreTakenWithoutWaiting) {
    LineSession s("12{Home}{Ins}3{Enter}");
    EXPECT_EQ(s.read(), "312");
    // The platform records the cursor at each wait for a key. None is expected because the keys
    // are all ready from the start.
    EXPECT_TRUE(s.platform.waits.empty());
}

// The cursor is shown at the edit position only while the line waits: an
// underline in overwrite mode, a half block in insert mode.
TEST(LineInput, CursorShapeAndPlaceWhileWaiting) {
    struct Case {
        const char* name;
        const char* script;  // the run ends at the last wait
        int column;
        CursorShape shape;
    } cases[] = {
        {"an empty line waits at column 50", "", 50, CursorShape::Underline},
        {"after typing", "123", 53, CursorShape::Underline},
        {"Ins gives the half block", "123{Ins}", 53, CursorShape::HalfBlock},
        {"Ctrl-R gives the half block", "123{Ctrl-R}", 53, CursorShape::HalfBlock},
        {"Ins twice", "123{Ins}{Ins}", 53, CursorShape::Underline},
        {"insert survives Backspace", "123{Ins}{Backspace}", 52, CursorShape::HalfBlock},
        {"insert survives Del and Tab", "123{Home}{Ins}{Del}{Tab}", 58, CursorShape::HalfBlock},
        {"insert survives a beep and F1", "123{Ins}{Up}{F1}", 53, CursorShape::HalfBlock},
        {"Home ends insert", "123{Ins}{Home}", 50, CursorShape::Underline},
        {"Right ends insert", "123{Home}{Ins}{Right}", 51, CursorShape::Underline},
        {"Ctrl-E ends insert", "123{Left}{Ins}{Ctrl-E}", 52, CursorShape::Underline},
        {"Esc ends insert", "123{Ins}{Esc}", 50, CursorShape::Underline},
        {"Ctrl-J ends insert", "123{Ins}{Ctrl-J}", 53, CursorShape::Underline},
        {"Ctrl-F ends insert", "1 3{Home}{Ins}{Ctrl-F}", 52, CursorShape::Underline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineSession s(c.script);
        s.readUntilScriptEnds();
        // Guards the back() call below, which is undefined on an empty vector.
        ASSERT_FALSE(s.platform.waits.empty());
        // The last record shows the state after the whole script. The parentheses are needed
        // because the preprocessor would otherwise split the macro's argument at the commas inside
        // the braces.
        EXPECT_EQ(s.platform.waits.back(), (CursorRecord{8, c.column, true, c.shape}));
    }
}

TEST(LineInput, CursorIsHiddenAfterEveryKey) {
    // The two {wait} marks make the line wait once after the 1 and once after Ins. Both waits are
    // at column 51, since Ins changes the cursor's shape but not its place.
    LineSession s("1{wait}{Ins}{wait}2{Enter}");
    EXPECT_EQ(s.read(), "12");
    const std::vector<CursorRecord> expected = {
        {8, 51, true, CursorShape::Underline},
        {8, 51, true, CursorShape::HalfBlock},
    };
    EXPECT_EQ(s.platform.waits, expected);
    EXPECT_FALSE(s.display().cursorVisible);
}

// A line that passes column 80 goes on at column 1 of the next row, and the
// display keeps matching the buffer across the wrap.
TEST(LineInput, WrapsPastColumnEighty) {
    // The text starts in column 72, so nine characters fit on row 5 and the other three go on to
    // row 6. Del leaves eleven, and four Backspaces from the end leave "bcdefgh", with the edit
    // position 7 in column 79 of the first row again.
    LineSession s("abcdefghijkl{Home}{Del}{wait}{End}{Backspace}{Backspace}{Backspace}{Backspace}", 5, 70);
    s.readUntilScriptEnds();
    // The first wait comes from the mark after Del and the last from the end of the script, so at
    // least two records are needed.
    ASSERT_GE(s.platform.waits.size(), 2u);
    EXPECT_EQ(s.platform.waits[0], (CursorRecord{5, 72, true, CursorShape::Underline}));
    EXPECT_EQ(s.platform.waits.back(), (CursorRecord{5, 79, true, CursorShape::Underline}));
    EXPECT_EQ(screenText(s.display(), 5, 70, 80), "? bcdefgh  ");
    EXPECT_EQ(screenText(s.display(), 6, 1, 4), "    ");
}

TEST(LineInput, DeletingAcrossTheWrapFreesTheLastCell) {
    LineSession s("abcdefghijkl{Home}{Del}", 5, 70);
    s.readUntilScriptEnds();
    // Removing the a pulls j from row 6 up into column 80. k and l then move left on row 6, and
    // the cell that held l has to be blanked.
    EXPECT_EQ(screenText(s.display(), 5, 70, 80), "? bcdefghij");
    EXPECT_EQ(screenText(s.display(), 6, 1, 4), "kl  ");
    EXPECT_EQ(s.platform.waits.back(), (CursorRecord{5, 72, true, CursorShape::Underline}));
}

TEST(LineInput, APromptEndingInColumnEightyStartsTheLineBelow) {
    // The question mark and its blank take columns 79 and 80, so the first typed character already
    // belongs to the next row.
    LineSession s("ab{Enter}", 3, 79);
    EXPECT_EQ(s.read(), "ab");
    EXPECT_EQ(screenText(s.display(), 3, 79, 80), "? ");
    EXPECT_EQ(screenText(s.display(), 4, 1, 3), "ab ");
    EXPECT_EQ(s.display().cursorRow, 5);
}

// Near the foot of the screen the line scrolls the page up; the line input
// keeps track of where its line now starts.
TEST(LineInput, ScrollsAtTheFootAndKeepsTheLineInPlace) {
    // The twelve letters need a second row below row 24, which moves the page up by one and the
    // start of the line to row 23. Home and X then have to act on that new row.
    LineSession s("abcdefghijkl{Home}X", 24, 70);
    moveCursor(s.console, 2, 1);
    writeText(s.console, "marker");
    // Writing the marker moved the cursor, so it is put back where the line is to begin.
    moveCursor(s.console, 24, 70);
    s.readUntilScriptEnds();
    EXPECT_EQ(screenText(s.display(), 1, 1, 6), "marker");
    EXPECT_EQ(screenText(s.display(), 23, 70, 80), "? Xbcdefghi");
    EXPECT_EQ(screenText(s.display(), 24, 1, 4), "jkl ");
    EXPECT_EQ(s.platform.waits.back(), (CursorRecord{23, 73, true, CursorShape::Underline}));
    // Row 25 is outside the part that scrolls and must stay blank.
    EXPECT_EQ(screenText(s.display(), 25, 1, 3), "   ");
}

struct BreakCase {
    const char* name;
    const char* script;
    const char* lineRow;  // row 8 from column 48
};

TEST(LineInput, BreakKeysEndTheRunAfterOneKey) {
    // clang-format off
    const BreakCase cases[] = {
        {"Ctrl-C after typing", "12{Ctrl-C}{wait}x", "? 12*Break*"},
        {"Ctrl-Break", "12{Break}{wait}x", "? 12*Break*"},
        {"keys typed after Ctrl-C are discarded", "12{Ctrl-C}345{Enter}{wait}x", "? 12*Break*"},
        {"the message follows the text, not the edit position", "1234{Home}{Right}{Ctrl-C}{wait}x",
         "? 1234*Break*"},
        {"on an empty line", "{Ctrl-C}{wait}x", "? *Break*"},
    };
    // clang-format on
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        LineSession s(c.script);
        const ScriptedRun run = s.readUntilScriptEnds();
        // The status set in the session's constructor has to come back, not the 0 of a completed
        // line.
        EXPECT_EQ(run.status, kGivenBreakStatus);
        EXPECT_FALSE(run.scriptExhausted);
        EXPECT_FALSE(s.platform.keysLeft());
        EXPECT_TRUE(s.platform.closed);
        EXPECT_EQ(s.platform.pauses, 1);
        // The range is one cell wider than the expected text, to show that the message ends there:
        // "? 12*Break*" has 11 characters and is read from column 48 to 59.
        EXPECT_EQ(screenText(s.display(), 8, 48, 47 + static_cast<int>(std::string(c.lineRow).size()) + 1),
                  std::string(c.lineRow) + " ");
        EXPECT_EQ(screenText(s.display(), 9, 1, 32), "Hit any key to return to system ");
        EXPECT_EQ(s.display().cursorRow, 10);
        EXPECT_EQ(s.display().cursorColumn, 1);
    }
}

TEST(LineInput, BreakWaitsForExactlyOneLaterKey) {
    // With no key after the break the run must stay in the pause, so the script runs out there
    // instead of the run ending with a status.
    LineSession waiting("12{Ctrl-C}");
    EXPECT_TRUE(waiting.readUntilScriptEnds().scriptExhausted);
    EXPECT_EQ(screenText(waiting.display(), 9, 1, 31), "Hit any key to return to system");

    // x ends the pause and y must remain unread, which shows that one key is taken and no more.
    LineSession later("12{Ctrl-C}{wait}xy");
    EXPECT_EQ(later.readUntilScriptEnds().status, kGivenBreakStatus);
    EXPECT_TRUE(later.platform.keysLeft());
}

}  // namespace
