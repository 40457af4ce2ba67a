#include "screens/data_entry_form.h"

#include <array>
#include <string>
#include <string_view>

#include "common/answer_value.h"
#include "common/number_format.h"
#include "console/line_input.h"
#include "console/number_output.h"
#include "design/input_ranges.h"
#include "screens/field_input.h"
#include "screens/form_layout.h"
#include "screens/help_panel.h"
#include "screens/page_frame.h"
#include "screens/page_layout.h"
#include "screens/text_colours.h"

namespace {

enum class FieldTarget { ClassChoice, LossChoice, Ks, B, DensityCorrection, Column };

struct FormField {
    std::string_view prompt;  // code page 437
    HelpPanelId panel;
    bool decimal;  // read with the decimal reader, else the integer reader
    FieldTarget target;
    InputRange range;
};

// clang-format off
constexpr std::array<FormField, 6> kFields = {{
    {"- Classe d'isolamento ....................", HelpPanelId::Classes, false, FieldTarget::ClassChoice, kClassChoiceRange},
    {"- Cifra di perdita dei lamierini ...(W/Kg)", HelpPanelId::Loss, false, FieldTarget::LossChoice, kLossChoiceRange},
    {"- Coefficiente di stipamento dei lamierini", HelpPanelId::Stacking, true, FieldTarget::Ks, kStackingRange},
    {"- Induzione (T) ..........................", HelpPanelId::Induction, true, FieldTarget::B, kInductionRange},
    // \x85 is the a grave of code page 437
    {"- Coeff. correzione densit\x85 di corrente...", HelpPanelId::DensityCorrection, true,
     FieldTarget::DensityCorrection, kDensityCorrectionRange},
    {"- Colonna da cui iniziare i calcoli ......", HelpPanelId::Columns, false, FieldTarget::Column, kColumnRange},
}};
// clang-format on

constexpr bool promptsFillTheirColumns() {
    for (const FormField& field : kFields) {
        if (field.prompt.size() != kPromptLength) return false;
    }
    return true;
}
static_assert(promptsFillTheirColumns(), "every prompt spans columns 4 to 45");

// Shows the field's panel and reads until the answer lies within the range;
// an answer out of range beeps and the panel is written again over itself.
float askField(Console& console, const FormField& field, int row) {
    for (;;) {
        showHelpPanel(console, field.panel);
        const std::string answer = field.decimal ? readDecimalField(console, field.prompt, row, kPromptColumn)
                                                 : readIntegerField(console, field.prompt, row, kPromptColumn);
        if (answerInRange(answer, field.range.low, field.range.high)) return answerValue(answer);
        beep(console);
    }
}

// Stores an accepted value; the choice fields also show what they chose
// where the typed number began.
void storeField(Console& console, DesignInputs& inputs, const FormField& field, float value, int row) {
    switch (field.target) {
    case FieldTarget::ClassChoice:
        inputs.classChoice = static_cast<int>(value);
        inputs.insulationClass = insulationClassFor(inputs.classChoice);
        moveCursor(console, row, kAnswerColumn);
        writeLine(console, std::string(1, inputs.insulationClass.letter));
        break;
    case FieldTarget::LossChoice:
        inputs.lossChoice = static_cast<int>(value);
        inputs.ws = lossFigureFor(inputs.lossChoice);
        moveCursor(console, row, kAnswerColumn - 1);  // the number's sign position covers the blank after "?"
        writeNumber(console, inputs.ws);
        break;
    case FieldTarget::Ks: inputs.Ks = value; break;
    case FieldTarget::B: inputs.B = value; break;
    case FieldTarget::DensityCorrection: inputs.densityCorrection = value; break;
    case FieldTarget::Column: inputs.column = static_cast<int>(value); break;
    }
}

void showSummary(Console& console, const DesignInputs& inputs) {
    std::string text = "Classe = ";
    text += inputs.insulationClass.letter;
    text += "    -    ws =" + formatFree(inputs.ws) + " W/Kg";
    text += "    -    Ks =" + formatFree(inputs.Ks);
    text += "    -    B =" + formatFree(inputs.B) + " T";
    setColor(console, kHeader);
    moveCursor(console, kBandRow, centreColumn(kPageColumns, static_cast<int>(text.size())));
    writeLine(console, text);
    setColor(console, kPageText);
}

// Asks "Confermi (s/n) " until the answer is s or n; true for s.
bool confirmed(Console& console) {
    for (;;) {
        setColor(console, kQuestion);
        moveCursor(console, kConfirmationRow, kPromptColumn);
        writeLine(console, kConfirmationEraser);
        moveCursor(console, kConfirmationRow, kPromptColumn);
        const std::string answer = toLowerAscii(readLine(console, "Confermi (s/n) "));
        if (answer == "s") return true;
        if (answer == "n") return false;
        beep(console);
    }
}

}  // namespace

void runDataEntryForm(RunState& state) {
    Console& console = state.console;
    for (;;) {
        drawPageFrame(console, "INTRODUZIONE DATI");
        drawHelpDivider(console);
        int row = kFirstFieldRow;
        clearHelpPanel(console);
        for (std::size_t f = 0; f < kFields.size(); ++f) {
            const float value = askField(console, kFields[f], row);
            storeField(console, state.inputs, kFields[f], value, row);
            if (f + 1 < kFields.size()) {
                row += kFieldRowStep;
                clearHelpPanel(console);
            }
        }
        showSummary(console, state.inputs);
        if (confirmed(console)) return;
    }
}
