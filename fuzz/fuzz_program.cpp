// The whole program on the scripted console with arbitrary keys
// (fuzz_check.h), one key per wait. At every stop: the cursor on the screen,
// row 25 as the last mode switch left it, and, once the result pages are
// reached, confirmed inputs within their ranges, the page of the current
// column, and every rating of every column finite and positive. The run ends
// only with F on a result page (status 0), a break key on the form (130) or
// the end of the keys.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/program_flow.h"
#include "console/console.h"
#include "design/rating.h"
#include "fuzz_check.h"
#include "screens/run_state.h"
#include "support/scripted_terminal.h"

namespace {

constexpr std::string_view kLegend = "<A>vanti    <I>ndietro    <F>ine";
constexpr int kLegendRow = 23;
constexpr int kLegendColumn = 24;

bool textAt(const Display& d, int row, int column, std::string_view text) {
    const auto& cells = d.cells[static_cast<std::size_t>(row - 1)];
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (cells[static_cast<std::size_t>(column - 1) + i].ch != static_cast<std::uint8_t>(text[i])) return false;
    }
    return true;
}

// A result page waits with no cursor, its legend on row 23.
bool showsResultPage(const Display& d) {
    return d.mode == DisplayMode::Text && !d.cursorVisible && textAt(d, kLegendRow, kLegendColumn, kLegend);
}

void checkCursor(const Display& d) {
    fuzzCheck(d.cursorRow >= 1 && d.cursorRow <= d.rows, "the cursor row lies on the screen");
    fuzzCheck(d.cursorColumn >= 1 && d.cursorColumn <= d.width + 1, "the cursor column lies on the screen");
    if (d.cursorVisible) fuzzCheck(d.cursorColumn <= d.width, "a shown cursor stands on a cell");
}

// The mode switch blanks row 25 in the mode's colours; nothing writes it after.
void checkRow25(const Display& d) {
    if (d.mode == DisplayMode::Graphics640x480) return;
    const std::uint8_t attribute = makeAttribute(d.mode == DisplayMode::Text ? 7 : 15, 0);
    for (int c = 0; c < d.width; ++c) {
        fuzzCheck(d.cells[kScreenRows - 1][static_cast<std::size_t>(c)] == ScreenCell{' ', attribute},
                  "row 25 is never written");
    }
}

bool within(float value, float low, float high) { return value >= low && value <= high; }

void checkInputs(const RunState& state) {
    const DesignInputs& in = state.inputs;
    fuzzCheck(in.classChoice >= 1 && in.classChoice <= 4, "class choice 1-4");
    const InsulationClass chosen = insulationClassFor(in.classChoice);
    fuzzCheck(in.insulationClass.letter == chosen.letter && in.insulationClass.windingFactor == chosen.windingFactor &&
                  in.insulationClass.dissipationFactor1 == chosen.dissipationFactor1 &&
                  in.insulationClass.dissipationFactor2 == chosen.dissipationFactor2,
              "the class is the row the choice selects");
    fuzzCheck(in.lossChoice >= 1 && in.lossChoice <= 3, "loss choice 1-3");
    fuzzCheck(in.ws == lossFigureFor(in.lossChoice), "ws is the figure the choice selects");
    fuzzCheck(within(in.Ks, 0.9f, 0.96f), "Ks 0.9-0.96");
    fuzzCheck(within(in.B, 0.9f, 1.3f), "B 0.9-1.3");
    fuzzCheck(within(in.densityCorrection, 0.9f, 1.3f), "density correction 0.9-1.3");
    fuzzCheck(in.column >= 1 && in.column <= kColumnCount, "column 1-7");
    for (int column = 1; column <= kColumnCount; ++column) {
        for (int bobbin = 1; bobbin <= kBobbinCount; ++bobbin) {
            const RatingRow r = computeRatingRow(in, state.tables, column, bobbin);
            for (float value : {r.power, r.currentDensity, r.voltageDrop, r.voltsPerTurn}) {
                fuzzCheck(std::isfinite(value) && value > 0, "every rating is finite and positive");
            }
        }
    }
}

void checkResultPage(const Display& d, const RunState& state) {
    const int column = state.inputs.column;
    fuzzCheck(d.cells[2][3].ch == '0' + column, "the page shows the current column's number");
    const int width = static_cast<int>(state.tables.columnWidth[static_cast<std::size_t>(column)]);
    const char digits[] = {static_cast<char>('0' + width / 10), static_cast<char>('0' + width % 10), '\0'};
    fuzzCheck(textAt(d, 3, 35, "COLONNA ") && textAt(d, 3, 43, digits), "the title names the column's width");
    for (int row = 10; row <= 20; row += 2) {
        for (int c = 17; c <= 78; ++c) {
            fuzzCheck(d.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c - 1)].ch != '%',
                      "every rating fits its field");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<Key> keys = keysFromBytes(data, size);
    ScriptedTerminal terminal(oneKeyPerWait(keys));
    Console console(terminal);
    RunState state(console);

    std::size_t waits = 0;
    bool onResultPages = false;
    terminal.onWait = [&](const Display& d) {
        ++waits;
        checkCursor(d);
        checkRow25(d);
        if (showsResultPage(d)) {
            onResultPages = true;
            checkInputs(state);
            checkResultPage(d, state);
        } else {
            fuzzCheck(!onResultPages, "no way back from the result pages");
        }
    };

    const ScriptedRun run = runScripted([&] { return runProgram(state); });

    fuzzCheck(waits >= 1 && waits <= keys.size() + 1, "one wait for each key");
    if (run.status == 0 && !run.scriptExhausted) {
        fuzzCheck(onResultPages && terminal.closed, "the run ends on a result page, console closed");
        const Key last = keys[waits - 1];
        fuzzCheck(last.code == 'f' || last.code == 'F', "only F ends the run");
    } else if (run.status == 130 && !run.scriptExhausted) {
        fuzzCheck(!onResultPages, "the break keys end the run only on the form");
    } else {
        fuzzCheck(run.scriptExhausted && waits == keys.size() + 1, "otherwise the run ends with the keys");
    }
    return 0;
}
