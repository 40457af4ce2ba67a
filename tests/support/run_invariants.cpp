#include "support/run_invariants.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "design/rating.h"

namespace {

constexpr std::string_view kLegend = "<A>vanti    <I>ndietro    <F>ine";
constexpr int kLegendRow = 23;
constexpr int kLegendColumn = 24;

// The code page 437 bytes of a row from a 1-based column on.
bool textAt(const Display& d, int row, int column, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (d.cellAt(row, column + static_cast<int>(i)).ch != static_cast<std::uint8_t>(text[i])) return false;
    }
    return true;
}

bool within(float value, float low, float high) { return value >= low && value <= high; }

void checkInputs(const DesignInputs& in, const InvariantCheck& check) {
    check(in.classChoice >= 1 && in.classChoice <= 4, "class choice 1-4");
    if (in.classChoice >= 1 && in.classChoice <= 4) {
        const InsulationClass chosen = insulationClassFor(in.classChoice);
        check(in.insulationClass.letter == chosen.letter && in.insulationClass.windingFactor == chosen.windingFactor &&
                  in.insulationClass.dissipationFactor1 == chosen.dissipationFactor1 &&
                  in.insulationClass.dissipationFactor2 == chosen.dissipationFactor2,
              "the class is the row the choice selects");
    }
    check(in.lossChoice >= 1 && in.lossChoice <= 3, "loss choice 1-3");
    if (in.lossChoice >= 1 && in.lossChoice <= 3) check(in.ws == lossFigureFor(in.lossChoice), "ws of the choice");
    check(within(in.Ks, 0.9f, 0.96f), "Ks 0.9-0.96");
    check(within(in.B, 0.9f, 1.3f), "B 0.9-1.3");
    check(within(in.densityCorrection, 0.9f, 1.3f), "density correction 0.9-1.3");
    check(in.column >= 1 && in.column <= kColumnCount, "column 1-7");
}

}  // namespace

bool showsResultLegend(const Display& d) { return textAt(d, kLegendRow, kLegendColumn, kLegend); }

bool showsResultPage(const Display& d) {
    return d.mode == DisplayMode::Text && !d.cursorVisible && showsResultLegend(d);
}

void checkEveryStop(const Display& d, const InvariantCheck& check) {
    check(d.cursorRow >= 1 && d.cursorRow <= d.rows, "the cursor row lies on the screen");
    check(d.cursorColumn >= 1 && d.cursorColumn <= d.width + 1, "the cursor column lies on the screen");
    if (d.cursorVisible) check(d.cursorColumn <= d.width, "a shown cursor stands on a cell");
    if (d.mode == DisplayMode::Text) check(d.width == 80, "the text screens are 80 columns wide");
    // The mode switch blanks row 25 in the mode's colours; nothing writes it after.
    if (d.mode == DisplayMode::Graphics640x480) return;
    const std::uint8_t attribute = makeAttribute(d.mode == DisplayMode::Text ? 7 : 15, 0);
    for (int c = 0; c < d.width; ++c) {
        check(d.cellAt(kPageRows, c + 1) == ScreenCell{' ', attribute}, "row 25 is never written");
    }
}

void checkResultPage(const Display& d, const RunState& state, const InvariantCheck& check) {
    const DesignInputs& in = state.inputs;
    checkInputs(in, check);
    const int shown = state.shownColumn;
    check(shown >= 1 && shown <= kColumnCount, "shown column 1-7");
    if (shown < 1 || shown > kColumnCount) return;
    check(d.cellAt(3, 4).ch == '0' + shown, "the page shows the shown column's number");
    const int width = static_cast<int>(state.tables.columnWidth[static_cast<std::size_t>(shown)]);
    const char digits[] = {static_cast<char>('0' + width / 10), static_cast<char>('0' + width % 10), '\0'};
    check(textAt(d, 3, 35, "COLONNA ") && textAt(d, 3, 43, digits), "the title names the column's width");
    for (int column = 1; column <= kColumnCount; ++column) {
        for (int bobbin = 1; bobbin <= kBobbinCount; ++bobbin) {
            const RatingRow r = computeRatingRow(in, state.tables, column, bobbin);
            for (float value : {r.power, r.currentDensity, r.voltageDrop, r.voltsPerTurn}) {
                check(std::isfinite(value) && value > 0, "every rating is finite and positive");
            }
        }
    }
    for (int row = 10; row <= 20; row += 2) {
        for (int c = 17; c <= 78; ++c) {
            check(d.cellAt(row, c).ch != '%', "every rating fits its field");
        }
    }
}
