#include "screens/field_input.h"

#include "common/decimal_text.h"
#include "console/line_input.h"
#include "screens/form_layout.h"

namespace {

// The form's fields: a whole answer of digits, or digits with at most one
// point; the empty answer passes both, for the form to refuse by its range.
bool digitsOnly(std::string_view answer) { return isDecimal(answer, {.point = false, .digitNeeded = false}); }

bool digitsAndOnePoint(std::string_view answer) { return isDecimal(answer, {.digitNeeded = false}); }

// Asks the field until the answer passes the test.
std::string readField(Console& console, std::string_view prompt, int row, int column,
                      bool (*passes)(std::string_view)) {
    for (;;) {
        moveCursor(console, row, column + static_cast<int>(prompt.size()));
        writeLine(console, kAnswerEraser);
        moveCursor(console, row, column);
        writeText(console, prompt);
        writeText(console, kPromptGap);
        std::string answer = readLine(console, "");
        if (passes(answer)) return answer;
        beep(console);
    }
}

}  // namespace

std::string readIntegerField(Console& console, std::string_view prompt, int row, int column) {
    return readField(console, prompt, row, column, digitsOnly);
}

std::string readDecimalField(Console& console, std::string_view prompt, int row, int column) {
    return readField(console, prompt, row, column, digitsAndOnePoint);
}
