#include "screens/result_page.h"

#include <string>
#include <string_view>

#include "console/number_format.h"
#include "console/number_output.h"
#include "design/rating.h"

namespace {

constexpr int kFirstColumn = 1;
constexpr int kLastColumn = kColumnCount;

constexpr std::string_view kLegend = "<A>vanti    <I>ndietro    <F>ine";
constexpr std::string_view kLegendKeys[] = {"<A>", "<I>", "<F>"};

struct Heading {
    int row;
    int column;
    std::string_view text;
};

// Code page 437: \x85 a grave, \xFD superscript two.
constexpr Heading kTableHeadings[] = {
    {7, 5, "Rocchetto"},
    {7, 21, "Potenza"},
    {7, 37, "Densit\x85"},
    {7, 51, "Cad.di tens."},
    {7, 67, "Volt/spira"},
    {8, 5, "(mm x mm)"},
    {8, 22, "(VA)"},
    {8, 37, "(A/mm\xFD)"},
    {8, 55, "(%)"},
    {8, 69, "(V/sp)"},
};

// Every item of the page is a positioned write that closes its line.
void lineAt(Console& console, int row, int column, std::string_view text) {
    moveCursor(console, row, column);
    writeLine(console, text);
}

void patternAt(Console& console, int row, int column, std::string_view pattern, float value) {
    moveCursor(console, row, column);
    writePattern(console, pattern, value);
}

// " 25 x 30": the width and the stack height in the short free format.
std::string bobbinLabel(float width, float height) { return formatFree(width) + " x" + formatFree(height); }

void writeBobbinRows(RunState& state, int column) {
    Console& console = state.console;
    float width = state.tables.columnWidth[column];
    int row = 10;
    for (int bobbin = 1; bobbin <= kBobbinCount; ++bobbin) {
        RatingRow rating = computeRatingRow(state.inputs, state.tables, column, bobbin);
        // The ten blanks erase the previous page's label, which may be longer.
        lineAt(console, row, 4, std::string(10, ' '));
        lineAt(console, row, 5, bobbinLabel(width, state.tables.stackHeight[column][bobbin]));
        patternAt(console, row, 22, "####", rating.power);
        patternAt(console, row, 39, "#.##", rating.currentDensity);
        patternAt(console, row, 54, "##.##", rating.voltageDrop);
        patternAt(console, row, 69, "#.####", rating.voltsPerTurn);
        row += 2;
    }
}

bool isNavigationKey(std::string_view key) { return key == "a" || key == "i" || key == "f"; }

}  // namespace

void drawResultPage(RunState& state) {
    Console& console = state.console;
    const DesignInputs& inputs = state.inputs;
    int column = inputs.column;
    std::string title = "COLONNA" + formatFree(state.tables.columnWidth[column]);

    setColor(console, 12, 1);
    moveCursor(console, 3, 3);
    writeNumber(console, static_cast<float>(column));
    lineAt(console, 3, centreColumn(80, static_cast<int>(title.size())), title);

    setColor(console, 11, 1);
    lineAt(console, 5, 4, "B =");
    patternAt(console, 5, 8, "#.##", inputs.B);
    lineAt(console, 5, 13, "T");
    lineAt(console, 5, 18, "ws =");
    patternAt(console, 5, 23, "#.#", inputs.ws);
    lineAt(console, 5, 27, "W/Kg");
    lineAt(console, 5, 36, "Ks =");
    patternAt(console, 5, 41, "#.##", inputs.Ks);
    lineAt(console, 5, 52, "Kr =");
    patternAt(console, 5, 57, "#.##", state.tables.Kr[column]);
    lineAt(console, 5, 67, std::string("Classe = ") + inputs.insulationClass.letter);

    setColor(console, 14, 1);
    for (const Heading& heading : kTableHeadings) lineAt(console, heading.row, heading.column, heading.text);

    setColor(console, 15, 1);
    writeBobbinRows(state, column);

    // The grey legend, then its key marks over it in light red.
    int legendColumn = centreColumn(80, static_cast<int>(kLegend.size()));
    setColor(console, 7, 1);
    lineAt(console, 23, legendColumn, kLegend);
    setColor(console, 12, 1);
    for (std::string_view mark : kLegendKeys) {
        lineAt(console, 23, legendColumn + static_cast<int>(kLegend.find(mark)), mark);
    }
}

char readNavigationKey(Console& console) {
    hideCursor(console);
    for (;;) {
        std::string key = pollKey(console);
        if (key.empty()) {
            awaitInput(console);
            continue;
        }
        std::string lower = toLowerAscii(key);
        if (isNavigationKey(lower)) return lower[0];
        beep(console);
    }
}

void applyNavigationKey(RunState& state, char key) {
    int& column = state.inputs.column;
    if (key == 'a') {
        if (column >= kLastColumn) beep(state.console);
        else ++column;
    } else if (key == 'i') {
        if (column <= kFirstColumn) beep(state.console);
        else --column;
    }
}
