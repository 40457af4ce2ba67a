// readLine on the scripted console with arbitrary keys, asked again and again
// until the keys run out. The input: the start row, the start column, the
// prompt, then the keys (fuzz_check.h). The program waits before every key;
// at each wait the screen is compared with the line the editing keys make:
// the line shown from the input position, the cells it freed blank, the
// cursor at the edit position in the shape of the mode, one beep per refused
// key, row 25 untouched. Every item returned is the line's item, at most 255
// characters; a break key ends the run after one more key, with the status
// the program gave the console for a break (130, as the program flow gives).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/line_edit.h"
#include "console/line_input.h"
#include "fuzz_check.h"
#include "support/scripted_platform.h"

namespace {

constexpr std::string_view kPrompts[] = {
    "",
    "Confermi (s/n) ",
    // 79 characters: the question mark ends row, its blank starts the next.
    "- Coefficiente di stipamento dei lamierini .....................................",
};
constexpr ScreenCell kRow25Mark{'#', makeAttribute(14, 4)};
constexpr std::string_view kBreakPrompt = "Hit any key to return to system";

// The line as the editing keys leave it, kept beside the program.
struct LineModel {
    LineEdit line;
    std::size_t longest = 0;  // cells the line has held: those it freed must be blank
    bool broken = false;      // a break key was read
    int bells = 0;
    std::vector<std::string> items;  // what readLine must have returned, in order
};

void readKey(LineModel& model, Key key) {
    if (model.broken) return;
    const LineAction action = lineActionFor(key);
    if (action == LineAction::Break) {
        model.broken = true;
        return;
    }
    if (action == LineAction::Refuse || !editFits(model.line, action)) {
        ++model.bells;
        return;
    }
    applyEdit(model.line, action, static_cast<char>(key.code));
    model.longest = std::max(model.longest, model.line.text.size());
    if (action != LineAction::Enter) return;
    // The item, or "Redo from start": either way a new line follows.
    if (std::optional<std::string> item = lineItem(model.line.text)) model.items.push_back(*item);
    model.line = LineEdit{};
    model.longest = 0;
}

std::uint8_t cellAt(const Display& d, int cell) {
    return d.cells[static_cast<std::size_t>(cell / d.width)][static_cast<std::size_t>(cell % d.width)].ch;
}

void checkRow25(const Display& d) {
    for (int c = 0; c < d.width; ++c) {
        fuzzCheck(d.cells[kPageRows - 1][static_cast<std::size_t>(c)] == kRow25Mark, "row 25 is never written");
    }
}

void checkEditing(const Display& d, const LineModel& model) {
    const LineEdit& line = model.line;
    fuzzCheck(d.cursorVisible, "the cursor shows while the line waits");
    fuzzCheck(d.cursorShape == (line.insert ? CursorShape::HalfBlock : CursorShape::Underline),
              "the cursor shape shows the mode");
    fuzzCheck(d.cursorRow >= 1 && d.cursorRow <= kViewportRows, "the cursor stands on rows 1-24");
    fuzzCheck(d.cursorColumn >= 1 && d.cursorColumn <= d.width, "the cursor stands within the row");
    const int cursor = (d.cursorRow - 1) * d.width + (d.cursorColumn - 1);
    const int origin = cursor - static_cast<int>(line.position);
    for (std::size_t i = 0; i < model.longest; ++i) {
        const int cell = origin + static_cast<int>(i);
        if (cell < 0) continue;  // scrolled off the top
        const std::uint8_t shown = i < line.text.size() ? static_cast<std::uint8_t>(line.text[i]) : ' ';
        fuzzCheck(cellAt(d, cell) == shown, "the display matches the line");
    }
    if (origin >= 2) {
        fuzzCheck(cellAt(d, origin - 2) == '?' && cellAt(d, origin - 1) == ' ', "the line follows \"? \"");
    }
}

void checkBreakMessage(const Display& d) {
    fuzzCheck(!d.cursorVisible, "no cursor after the break");
    fuzzCheck(d.cursorColumn == static_cast<int>(kBreakPrompt.size()) + 1, "the cursor follows the message");
    const auto& row = d.cells[static_cast<std::size_t>(d.cursorRow - 1)];
    for (std::size_t i = 0; i < kBreakPrompt.size(); ++i) {
        fuzzCheck(row[i].ch == static_cast<std::uint8_t>(kBreakPrompt[i]), "the break message is shown");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int startRow = data[0] % kViewportRows + 1;
    const int startColumn = data[1] % kPageColumns + 1;
    const std::string_view prompt = kPrompts[data[2] % std::size(kPrompts)];
    const std::vector<Key> keys = keysFromBytes(data + 3, size - 3);

    ScriptedPlatform platform(oneKeyPerWait(keys));
    Console console(platform);
    console.breakExitStatus = 130;
    setColor(console, 15, 1);
    clearScreen(console);
    console.display.cells[kPageRows - 1].fill(kRow25Mark);
    moveCursor(console, startRow, startColumn);

    LineModel model;
    std::vector<std::string> returned;
    std::size_t waits = 0;
    platform.onWait = [&](const Display& d) {
        // Before wait n the program has read keys 0 to n - 2.
        if (waits > 0) readKey(model, keys[waits - 1]);
        ++waits;
        checkRow25(d);
        fuzzCheck(returned == model.items, "readLine returns the line's item");
        fuzzCheck(platform.bells == model.bells, "one beep for each refused key");
        if (model.broken) {
            checkBreakMessage(d);
        } else {
            checkEditing(d, model);
        }
    };

    const ScriptedRun run = runScripted([&]() -> int {
        for (;;) {
            returned.push_back(readLine(console, prompt));
            fuzzCheck(returned.back().size() <= kLineLimit, "an item has at most 255 characters");
        }
    });

    fuzzCheck(waits >= 1 && waits <= keys.size() + 1, "one wait for each key");
    if (model.broken && waits <= keys.size()) {
        fuzzCheck(run.status == 130 && !run.scriptExhausted, "a break key and one more key end the run with 130");
    } else {
        fuzzCheck(run.scriptExhausted, "without a break the run ends only with the keys");
        fuzzCheck(waits == keys.size() + 1, "every key was read");
    }
    return 0;
}
