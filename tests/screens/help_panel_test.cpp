/*
 * Checks the help texts drawn into the area to the right of the form, rows 5-21 and columns 57-78.
 * The fixture draws a frame, a divider and a blank white help area on a scripted console, and each
 * test then shows one or more panels over it. Golden text pins the look of the panels, while the
 * other tests compare screen snapshots or single cells to prove that a panel touches nothing but
 * its own characters and always ends in white on blue.
 */
#include "screens/help_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "screens/page_frame.h"
#include "support/screen_dump.h"
#include "support/scripted_platform.h"

namespace {

struct NamedPanel {
    const char* name;
    HelpPanelId id;
};

constexpr NamedPanel kPanels[] = {
    {"Classes", HelpPanelId::Classes},
    {"Loss", HelpPanelId::Loss},
    {"Stacking", HelpPanelId::Stacking},
    {"Induction", HelpPanelId::Induction},
    {"DensityCorrection", HelpPanelId::DensityCorrection},
    {"Columns", HelpPanelId::Columns},
};

// The area is 22 columns by 17 rows. The divider in column 56 and the frame side in column 79 lie
// just outside it.
bool insideHelpArea(int row, int column) { return row >= 5 && row <= 21 && column >= 57 && column <= 78; }

struct HelpPanelTest : ::testing::Test {
    ScriptedPlatform platform{""};
    Console console{platform};
    // A live view of the console's screen. A test that needs an earlier state must copy it into a
    // Display value first.
    const Display& display = console.display;

    // The order matters: the frame leaves white on blue as the current colour, and the divider and
    // the blanking write in whatever colour is current. Calling this again also removes the
    // previous panel.
    void formWithBlankHelpArea() {
        drawPageFrame(console, "INTRODUZIONE DATI");
        drawHelpDivider(console);
        clearHelpPanel(console);
    }
};

// Rows 4-22 from the help divider to the frame side: the text, then the
// foreground of each cell as a hexadecimal digit.
std::string helpAreaDump(const Display& display) {
    std::string out = "   ";
    // Builds a ruler over the text: column 60 gives '6', column 65 gives ':' and column 56 gives
    // '.'. The three leading blanks match the width of a row label such as "04 ".
    for (int column = 56; column <= 79; ++column)
        out += column % 10 == 0 ? static_cast<char>('0' + column / 10 % 10) : column % 5 == 0 ? ':' : '.';
    out += "\n";
    for (int row = 4; row <= 22; ++row) {
        out += (row < 10 ? "0" : "") + std::to_string(row) + " " + screenText(display, row, 56, 79) + " | ";
        // The colour number indexes the digit string, so it has to lie in 0-15; 12 prints as 'c'.
        for (int column = 56; column <= 79; ++column) out += "0123456789abcdef"[foregroundAt(display, row, column)];
        out += "\n";
    }
    return out;
}

TEST_F(HelpPanelTest, EveryPanelMatchesGolden) {
    std::string all;
    for (const NamedPanel& panel : kPanels) {
        formWithBlankHelpArea();
        showHelpPanel(console, panel.id);
        all += std::string("== ") + panel.name + "\n" + helpAreaDump(display);
    }
    expectGolden(all, "screens/golden/help_panels.txt");
}

TEST_F(HelpPanelTest, WritesOnlyItsTextsAndBlanksNothing) {
    for (const NamedPanel& panel : kPanels) {
        SCOPED_TRACE(panel.name);
        // On a blank help area the panel's own cells are those not left white.
        formWithBlankHelpArea();
        showHelpPanel(console, panel.id);
        // This copy serves as a mask of the panel's cells. It relies on panels not writing in
        // white: a white cell would be taken for untouched and then fail the comparison below.
        Display alone = display;

        formWithBlankHelpArea();
        // Grey dots replace the white blanks, so a panel that blanked or recoloured a cell outside
        // its text would now show a difference.
        setColor(console, 7, 1);
        for (int row = 5; row <= 21; ++row) {
            moveCursor(console, row, 57);
            writeText(console, std::string(22, '.'));
        }
        Display before = display;
        showHelpPanel(console, panel.id);
        // The whole screen is compared, not just the help area, to catch text that runs over the
        // divider or the frame.
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                const ScreenCell& now = display.cells[row - 1][column - 1];
                bool panelCell = insideHelpArea(row, column) && foregroundAt(alone, row, column) != 15;
                const ScreenCell& want =
                    panelCell ? alone.cells[row - 1][column - 1] : before.cells[row - 1][column - 1];
                EXPECT_EQ(now, want) << "at " << row << "," << column;
            }
        }
    }
}

TEST_F(HelpPanelTest, EmptyBodyEntriesLeaveTheirRowsAsTheyWere) {
    formWithBlankHelpArea();
    // Rows 12 and 19 belong to empty entries of this panel, so text placed there beforehand must
    // survive.
    for (int row : {12, 19}) {
        moveCursor(console, row, 58);
        writeText(console, "resto");
    }
    showHelpPanel(console, HelpPanelId::DensityCorrection);
    EXPECT_EQ(screenText(display, 12, 58, 62), "resto");
    EXPECT_EQ(screenText(display, 19, 58, 62), "resto");
    EXPECT_EQ(foregroundAt(display, 12, 58), 15);
    // The empty entry still takes up its row: the text after it lands on row 20 and does not move
    // up to 19.
    EXPECT_EQ(screenText(display, 20, 58, 77), "Valore massimo = 1.3");
}

TEST_F(HelpPanelTest, ShowingTwiceLeavesTheScreenAsOnceAndTheColourWhiteOnBlue) {
    for (const NamedPanel& panel : kPanels) {
        SCOPED_TRACE(panel.name);
        formWithBlankHelpArea();
        // Starting from another colour shows that the panel sets its own. The second showing
        // starts from white on blue and must still give identical cells.
        setColor(console, 9, 0);
        showHelpPanel(console, panel.id);
        EXPECT_EQ(console.foreground, 15);
        EXPECT_EQ(console.background, 1);
        Display once = display;
        showHelpPanel(console, panel.id);
        EXPECT_EQ(display.cells, once.cells);
        EXPECT_EQ(console.foreground, 15);
        EXPECT_EQ(console.background, 1);
    }
}

TEST_F(HelpPanelTest, AccentedLettersAreCodePage437Bytes) {
    struct Case {
        // The degree sign and the C after it are separate literals, because a hexadecimal escape
        // would otherwise take the C as one more digit.
        const char* name;
        HelpPanelId id;
        int row;
        int column;
        std::uint8_t code;
        // clang-format off
    } cases[] = {
        {"degree sign of 60\xC2\xB0" "C", HelpPanelId::Classes, 10, 74, 248},
        {"degree sign of 100\xC2\xB0" "C", HelpPanelId::Classes, 16, 75, 248},
        {"e grave of stipamento", HelpPanelId::Stacking, 13, 69, 138},
        {"e grave of induzione", HelpPanelId::Induction, 12, 70, 138},
        {"o grave of pu\xC3\xB2", HelpPanelId::DensityCorrection, 17, 68, 149},
        {"apostrophe of DENSITA'", HelpPanelId::DensityCorrection, 7, 74, '\''},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        formWithBlankHelpArea();
        showHelpPanel(console, c.id);
        // Compares the stored byte itself, not the UTF-8 text that screenText returns. Cells are
        // indexed from zero, so row 10, column 74 is cells[9][73].
        EXPECT_EQ(display.cells[c.row - 1][c.column - 1].ch, c.code);
    }
}

}  // namespace
