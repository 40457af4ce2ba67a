#include "screens/result_page.h"

#include <cassert>
#include <optional>
#include <string>
#include <string_view>

#include "common/bobbin_label.h"
#include "common/number_format.h"
#include "console/number_output.h"
#include "design/rating.h"
#include "screens/placed_text.h"
#include "screens/result_grid.h"
#include "screens/text_colours.h"

namespace {

constexpr int kFirstColumn = 1;
constexpr int kLastColumn = kColumnCount;

constexpr std::string_view kLegendText = "<A>vanti    <I>ndietro    <F>ine";
constexpr std::string_view kLegendMarks[] = {"<A>", "<I>", "<F>"};

// Code page 437: \x85 a grave, \xFD superscript two.
// clang-format off
constexpr PlacedText kTableHeadings[] = {
    {kGridHeadingRows[0], 5, "Rocchetto"},
    {kGridHeadingRows[0], 21, "Potenza"},
    {kGridHeadingRows[0], 37, "Densit\x85"},
    {kGridHeadingRows[0], 51, "Cad.di tens."},
    {kGridHeadingRows[0], 67, "Volt/spira"},
    {kGridHeadingRows[1], 5, "(mm x mm)"},
    {kGridHeadingRows[1], 22, "(VA)"},
    {kGridHeadingRows[1], 37, "(A/mm\xFD)"},
    {kGridHeadingRows[1], 55, "(%)"},
    {kGridHeadingRows[1], 69, "(V/sp)"},
};
// clang-format on

// Heading k % 5 stands inside cell k % 5 of the grid.
constexpr bool headingsFitTheirCells() {
    int k = 0;
    for (const PlacedText& heading : kTableHeadings) {
        if (!fitsInGridCell(k++ % 5, heading.column, static_cast<int>(heading.text.size()))) return false;
    }
    return true;
}
static_assert(headingsFitTheirCells(), "every heading stands inside its cell of the grid");

// Every item of the page is a positioned write that closes its line.
void lineAt(Console& console, int row, int column, std::string_view text) {
    writePlaced(console, PlacedText{row, column, text}, LineEnd::Advance);
}

void patternAt(Console& console, int row, int column, std::string_view pattern, float value) {
    moveCursor(console, row, column);
    writePattern(console, pattern, value);
}

// Where each figure of a bobbin's row stands, one in each cell of the grid
// after the label, in a field as wide as its pattern.
struct FigureColumn {
    int column;
    std::string_view pattern;
};
constexpr FigureColumn kPowerAt{22, "####"};
constexpr FigureColumn kDensityAt{39, "#.##"};
constexpr FigureColumn kDropAt{54, "##.##"};
constexpr FigureColumn kVoltsPerTurnAt{69, "#.####"};

constexpr bool figureFits(int cell, FigureColumn figure) {
    return fitsInGridCell(cell, figure.column, static_cast<int>(figure.pattern.size()));
}
static_assert(figureFits(1, kPowerAt) && figureFits(2, kDensityAt) && figureFits(3, kDropAt) &&
                  figureFits(4, kVoltsPerTurnAt),
              "each figure stands inside its own cell of the grid");

// The label's eraser: ten blanks from column 4 erase the previous page's
// label, which may be longer.
constexpr int kLabelEraserColumn = 4;
constexpr std::string_view kLabelEraser = "          ";
constexpr int kLabelColumn = 5;
static_assert(fitsInGridCell(0, kLabelEraserColumn, static_cast<int>(kLabelEraser.size())),
              "the label's eraser stays inside the first cell");

void patternAt(Console& console, int row, FigureColumn figure, float value) {
    patternAt(console, row, figure.column, figure.pattern, value);
}

void writeBobbinRows(RunState& state, int column) {
    Console& console = state.console;
    float width = state.tables.columnWidth[column];
    for (int bobbin = 1; bobbin <= kBobbinCount; ++bobbin) {
        const int row = bobbinRow(bobbin);
        RatingRow rating = computeRatingRow(state.inputs, state.tables, column, bobbin);
        lineAt(console, row, kLabelEraserColumn, kLabelEraser);
        lineAt(console, row, kLabelColumn, bobbinLabel(width, state.tables.stackHeight[column][bobbin]));
        patternAt(console, row, kPowerAt, rating.power);
        patternAt(console, row, kDensityAt, rating.currentDensity);
        patternAt(console, row, kDropAt, rating.voltageDrop);
        patternAt(console, row, kVoltsPerTurnAt, rating.voltsPerTurn);
    }
}

// The letter of a navigation key, typed in either case (a, i, f), or nothing.
std::optional<char> navigationLetter(Key key) {
    if (key.code == 0) return std::nullopt;
    const char typed = static_cast<char>(key.code);
    const char lower = toLowerAscii(std::string_view(&typed, 1))[0];
    if (lower == 'a' || lower == 'i' || lower == 'f') return lower;
    return std::nullopt;
}

}  // namespace

void drawResultPage(RunState& state) {
    Console& console = state.console;
    const DesignInputs& inputs = state.inputs;
    const int column = state.shownColumn;
    assert(column >= kFirstColumn && column <= kLastColumn);
    std::string title = "COLONNA" + formatFree(state.tables.columnWidth[column]);

    setColor(console, kPageTitle);
    moveCursor(console, kTitleRow, kFrameLeftColumn + 1);  // the column number, at the left of the title row
    writeNumber(console, static_cast<float>(column));
    lineAt(console, kTitleRow, centreColumn(kPageColumns, static_cast<int>(title.size())), title);

    setColor(console, kHeader);
    const int header = kGridHeaderRow;
    lineAt(console, header, 4, "B =");
    patternAt(console, header, 8, "#.##", inputs.B);
    lineAt(console, header, 13, "T");
    lineAt(console, header, 18, "ws =");
    patternAt(console, header, 23, "#.#", inputs.ws);
    lineAt(console, header, 27, "W/Kg");
    lineAt(console, header, 36, "Ks =");
    patternAt(console, header, 41, "#.##", inputs.Ks);
    lineAt(console, header, 52, "Kr =");
    patternAt(console, header, 57, "#.##", state.tables.Kr[column]);
    lineAt(console, header, 67, std::string("Classe = ") + inputs.insulationClass.letter);

    setColor(console, kTableHeading);
    writePlaced(console, kTableHeadings, LineEnd::Advance);

    setColor(console, kPageText);
    writeBobbinRows(state, column);

    // The grey legend, then its key marks over it in light red.
    int legendColumn = centreColumn(kPageColumns, static_cast<int>(kLegendText.size()));
    setColor(console, kLegend);
    lineAt(console, kBandRow, legendColumn, kLegendText);
    setColor(console, kLegendKey);
    for (std::string_view mark : kLegendMarks) {
        lineAt(console, kBandRow, legendColumn + static_cast<int>(kLegendText.find(mark)), mark);
    }
}

char readNavigationKey(Console& console) {
    hideCursor(console);
    for (;;) {
        const std::optional<Key> key = pollKey(console);
        if (!key) {
            awaitInput(console);
            continue;
        }
        if (const std::optional<char> letter = navigationLetter(*key)) return *letter;
        beep(console);
    }
}

void applyNavigationKey(RunState& state, char key) {
    int& column = state.shownColumn;
    if (key == 'a') {
        if (column >= kLastColumn) beep(state.console);
        else ++column;
    } else if (key == 'i') {
        if (column <= kFirstColumn) beep(state.console);
        else --column;
    }
    assert(column >= kFirstColumn && column <= kLastColumn);
}
