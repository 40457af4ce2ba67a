#include "screens/help_panel.h"

#include <span>
#include <string_view>

#include "screens/page_layout.h"
#include "screens/placed_text.h"
#include "screens/text_colours.h"

namespace {

constexpr int kBodyColumn = 58;
constexpr PlacedText kChoiceHint{21, 60, "Scelta = numero"};

// Headings, then either an advice body (consecutive rows from bodyRow at
// column 58, an empty entry leaving its row blank) or numbered choices that
// end with the hint "Scelta = numero".
struct HelpPanel {
    std::span<const PlacedText> headings;
    int bodyRow = 0;
    std::span<const std::string_view> body;
    std::span<const PlacedText> choices;
};

// Code page 437: \xF8 degree sign, \x8A e grave, \x95 o grave.
constexpr PlacedText kClassHeadings[] = {
    {5, 58, "CLASSI DI ISOLAMENTO"},
    {6, 58, " (sovratemperature)"},
};
// clang-format off
constexpr PlacedText kClassChoices[] = {
    {10, 58, "1 - Classe A (60\xF8" "C)"},
    {12, 58, "2 - Classe E (75\xF8" "C)"},
    {14, 58, "3 - Classe B (80\xF8" "C)"},
    {16, 58, "4 - Classe F (100\xF8" "C)"},
};
// clang-format on

constexpr PlacedText kLossHeadings[] = {
    {5, 58, "  PERDITA LAMIERINI"},
};
constexpr PlacedText kLossChoices[] = {
    {11, 58, "1 - Perdita 2.3 W/Kg"},
    {13, 58, "2 - Perdita 1.7 W/Kg"},
    {15, 58, "3 - Perdita 1.3 W/Kg"},
};

constexpr PlacedText kStackingHeadings[] = {
    {5, 58, "    COEFFICIENTE"},
    {6, 58, "   DI  STIPAMENTO"},
    {7, 58, "   DEI  LAMIERINI"},
};
// clang-format off
constexpr std::string_view kStackingBody[] = {
    "Il coefficiente di",
    "stipamento \x8A, di",
    "norma, compreso fra",
    "0.90 e 0.96.",
    "Valori tipici sono:",
    "0.92 - 0.93 - 0.94",
};
// clang-format on

constexpr PlacedText kInductionHeadings[] = {
    {5, 58, "     INDUZIONE"},
};
constexpr std::string_view kInductionBody[] = {
    "L'induzione \x8A di",
    "norma compresa fra",
    "0.90 T e 1.20 T.",
};

constexpr PlacedText kCorrectionHeadings[] = {
    {5, 58, " COEFFICIENTE  PER"},
    {6, 58, "   LA CORREZIONE"},
    {7, 58, "   DELLA DENSITA'"},
    {8, 58, "    DI CORRENTE"},
};
constexpr std::string_view kCorrectionBody[] = {
    "Di norma = 1",
    "",
    "Per reattanze che",
    "funzionano per brevi",
    "periodi e rimangono",
    "inattive per lunghi",
    "periodi pu\x95 essere",
    "assunto maggiore di 1",
    "",
    "Valore massimo = 1.3",
};

constexpr PlacedText kColumnHeadings[] = {
    {5, 59, "      COLONNE"},
};
// clang-format off
constexpr PlacedText kColumnChoices[] = {
    {10, 60, "1 - Colonna 25"},
    {11, 60, "2 - Colonna 28"},
    {12, 60, "3 - Colonna 32"},
    {13, 60, "4 - Colonna 36"},
    {14, 60, "5 - Colonna 40"},
    {15, 60, "6 - Colonna 45"},
    {16, 60, "7 - Colonna 50"},
};
// clang-format on

constexpr HelpPanel panelFor(HelpPanelId id) {
    switch (id) {
    case HelpPanelId::Classes: return HelpPanel{kClassHeadings, 0, {}, kClassChoices};
    case HelpPanelId::Loss: return HelpPanel{kLossHeadings, 0, {}, kLossChoices};
    case HelpPanelId::Stacking: return HelpPanel{kStackingHeadings, 12, kStackingBody, {}};
    case HelpPanelId::Induction: return HelpPanel{kInductionHeadings, 12, kInductionBody, {}};
    case HelpPanelId::DensityCorrection: return HelpPanel{kCorrectionHeadings, 11, kCorrectionBody, {}};
    case HelpPanelId::Columns: return HelpPanel{kColumnHeadings, 0, {}, kColumnChoices};
    }
    return HelpPanel{};
}

// Every text of a panel stands inside the help area, rows 5-21 and columns
// 57-78, which clearHelpPanel blanks before the next field.
constexpr bool insideHelpArea(int row, int column, std::size_t length) {
    return row >= kHelpTopRow && row <= kHelpBottomRow && column >= kHelpLeftColumn &&
           column + static_cast<int>(length) - 1 <= kHelpRightColumn;
}
constexpr bool insideHelpArea(std::span<const PlacedText> texts) {
    for (const PlacedText& text : texts) {
        if (!insideHelpArea(text.row, text.column, text.text.size())) return false;
    }
    return true;
}
constexpr bool panelsStayInsideTheHelpArea() {
    for (HelpPanelId id : {HelpPanelId::Classes, HelpPanelId::Loss, HelpPanelId::Stacking, HelpPanelId::Induction,
                           HelpPanelId::DensityCorrection, HelpPanelId::Columns}) {
        const HelpPanel panel = panelFor(id);
        if (!insideHelpArea(panel.headings) || !insideHelpArea(panel.choices)) return false;
        int row = panel.bodyRow;
        for (std::string_view entry : panel.body) {
            if (!insideHelpArea(row++, kBodyColumn, entry.size())) return false;
        }
    }
    return insideHelpArea(kChoiceHint.row, kChoiceHint.column, kChoiceHint.text.size());
}
static_assert(panelsStayInsideTheHelpArea(), "every text of the help panels stands inside the help area");

}  // namespace

void showHelpPanel(Console& console, HelpPanelId id) {
    HelpPanel panel = panelFor(id);
    setColor(console, kHelpText);
    writePlaced(console, panel.headings, LineEnd::Stay);
    int row = panel.bodyRow;
    for (std::string_view entry : panel.body) {
        if (!entry.empty()) writePlaced(console, PlacedText{row, kBodyColumn, entry}, LineEnd::Stay);
        ++row;
    }
    writePlaced(console, panel.choices, LineEnd::Stay);
    if (!panel.choices.empty()) {
        setColor(console, kHelpHint);
        writePlaced(console, kChoiceHint, LineEnd::Stay);
    }
    setColor(console, kPageText);
}
