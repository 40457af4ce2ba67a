#include "screens/page_frame.h"

#include <string>

#include "screens/placed_text.h"
#include "screens/result_grid.h"
#include "screens/text_colours.h"

namespace {

// Code page 437 single-line box characters.
constexpr char kUpperLeft = '\xDA';
constexpr char kUpperRight = '\xBF';
constexpr char kLowerLeft = '\xC0';
constexpr char kLowerRight = '\xD9';
constexpr char kHorizontal = '\xC4';
constexpr char kVertical = '\xB3';
constexpr char kTeeRight = '\xC3';  // left end of a divider line
constexpr char kTeeLeft = '\xB4';   // right end of a divider line
constexpr char kTeeDown = '\xC2';   // separator meeting a divider from below
constexpr char kTeeUp = '\xC1';     // separator meeting a line from above
constexpr char kCross = '\xC5';

const std::string& horizontalRule() {
    static const std::string rule(76, kHorizontal);
    return rule;
}

// Columns 2-79: a tee, the rule, a tee.
const std::string& dividerLine() {
    static const std::string line = std::string(1, kTeeRight) + horizontalRule() + std::string(1, kTeeLeft);
    return line;
}

// Every write is positioned and none ends with a line advance, so the frame
// can be drawn on row 24 without scrolling.
void putAt(Console& console, int row, int column, std::string_view text) {
    writePlaced(console, PlacedText{row, column, text}, LineEnd::Stay);
}

// One box character.
void putAt(Console& console, int row, int column, char ch) { putAt(console, row, column, std::string_view(&ch, 1)); }

void putInSeparators(Console& console, int row, char ch) {
    for (int column : kGridSeparatorColumns) putAt(console, row, column, ch);
}

}  // namespace

void drawPageFrame(Console& console, std::string_view title) {
    setColor(console, kPageText);
    clearScreen(console);
    putAt(console, 2, 2, kUpperLeft);
    putAt(console, 2, 79, kUpperRight);
    putAt(console, 24, 2, kLowerLeft);
    putAt(console, 24, 79, kLowerRight);
    putAt(console, 2, 3, horizontalRule());
    putAt(console, 24, 3, horizontalRule());
    for (int row = 3; row <= 23; ++row) putAt(console, row, 2, kVertical);
    for (int row = 3; row <= 23; ++row) putAt(console, row, 79, kVertical);
    putAt(console, 4, 2, dividerLine());
    putAt(console, 22, 2, dividerLine());
    setColor(console, kPageTitle);
    if (!title.empty()) putAt(console, 3, centreColumn(80, static_cast<int>(title.size())), title);
    setColor(console, kPageText);
}

void drawHelpDivider(Console& console) {
    putAt(console, 4, 56, kTeeDown);
    for (int row = 5; row <= 21; ++row) putAt(console, row, 56, kVertical);
    putAt(console, 22, 56, kTeeUp);
}

void clearHelpPanel(Console& console) {
    static const std::string blanks(22, ' ');
    for (int row = 5; row <= 21; ++row) putAt(console, row, 57, blanks);
}

void drawResultGrid(Console& console) {
    drawPageFrame(console, "");
    putAt(console, 4, 2, dividerLine());
    putAt(console, kGridHeaderRow + 1, 2, dividerLine());
    for (int bobbin = 1; bobbin <= kBobbinCount; ++bobbin) putAt(console, bobbinDividerRow(bobbin), 2, dividerLine());
    putAt(console, kGridLastRow, 2, dividerLine());

    // Each set goes into all four separator columns before the next begins.
    putInSeparators(console, 4, kTeeDown);
    putInSeparators(console, kGridHeaderRow, kVertical);
    putInSeparators(console, kGridHeaderRow + 1, kCross);
    for (int bobbin = 1; bobbin <= kBobbinCount; ++bobbin) putInSeparators(console, bobbinDividerRow(bobbin), kCross);
    for (int row : kGridHeadingRows) putInSeparators(console, row, kVertical);
    for (int bobbin = 1; bobbin <= kBobbinCount; ++bobbin) putInSeparators(console, bobbinRow(bobbin), kVertical);
    putInSeparators(console, kGridLastRow, kTeeUp);

    // The table box closes on its last row; rows 22-24 are a box of their own.
    putAt(console, kGridLastRow, 2, kLowerLeft);
    putAt(console, kGridLastRow, 79, kLowerRight);
    putAt(console, 22, 2, kUpperLeft);
    putAt(console, 22, 79, kUpperRight);
}
