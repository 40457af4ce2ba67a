#pragma once
// The design options of the commands, the parameters of the data-entry form
// in the user's units: --class by its letter, --loss by its figure in W/kg,
// --stacking, --induction and --correction as plain decimals, --column by
// its width in mm. Each takes a comma-separated list (a sweep), blanks
// around its items allowed and each value in it once, or, where a command
// wants one design, a single value. The ranges are the form's.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_options.h"
#include "design/design_inputs.h"

enum class DesignOption { Class, Loss, Stacking, Induction, Correction, Column };

// The ranges of the decimal options as every text writes them: the values
// they accept, their refusals and the usage texts.
inline constexpr std::string_view kStackingRangeText = "0.90-0.96";
inline constexpr std::string_view kInductionRangeText = "0.90-1.30";
inline constexpr std::string_view kCorrectionRangeText = "0.90-1.30";

// Texts joined at compile time into one that lives as long as the program,
// so that a constant table can hold a range written once elsewhere.
template <const std::string_view&... parts>
struct JoinedText {
    static constexpr std::array<char, (parts.size() + ...)> kChars = [] {
        std::array<char, (parts.size() + ...)> chars{};
        std::size_t at = 0;
        for (std::string_view part : {parts...}) {
            for (char c : part) chars[at++] = c;
        }
        return chars;
    }();
    static constexpr std::string_view kText{kChars.data(), kChars.size()};
};

inline constexpr std::string_view kADecimalIn = "a decimal in ";

// The command-line names of the design options, in the order of the enum.
inline constexpr std::array<CommandOption, 6> kDesignOptions = {{
    {"class", true, "one of A, E, B, F"},
    {"loss", true, "one of 2.3, 1.7, 1.3"},
    {"stacking", true, JoinedText<kADecimalIn, kStackingRangeText>::kText},
    {"induction", true, JoinedText<kADecimalIn, kInductionRangeText>::kText},
    {"correction", true, JoinedText<kADecimalIn, kCorrectionRangeText>::kText},
    {"column", true, "one of 25, 28, 32, 36, 40, 45, 50"},
}};

// The option's line in a usage text, ending in a newline:
// "  --stacking KS      stacking factor, 0.90-0.96 (default 0.93)".
std::string designOptionUsage(DesignOption option);

// The design option of a command-line name, if it is one.
std::optional<DesignOption> designOptionNamed(std::string_view name);

// The values given for each design option, in the order given.
struct DesignChoices {
    std::vector<int> classChoices;  // 1-4
    std::vector<int> lossChoices;   // 1-3
    std::vector<float> Ks;
    std::vector<float> B;
    std::vector<float> densityCorrection;
    std::vector<int> columns;  // column indexes 1-7
};

// Class B, 1.7 W/kg, Ks 0.93, B 1.1 T, correction 1.0, every column.
DesignChoices defaultDesignChoices();

enum class ValueCount { One, List };

// Reads the value of one design option in place of its default. Returns
// why it was refused ("--stacking 0.97: outside 0.90-0.96"; "--correction
// 0,9: write 0.9 with a decimal point" for a decimal comma), or an empty
// text when it was accepted.
std::string readDesignOption(DesignOption option, std::string_view value, ValueCount count, DesignChoices& choices);

// Every combination of class, loss, stacking, induction and correction, in
// that order, the last varying fastest, handed to visit one at a time until
// it answers false: a sweep is never held whole, however long its lists.
// The column is left at 0: each command chooses the columns it looks at.
void forEachDesignCombination(const DesignChoices& choices, const std::function<bool(const DesignInputs&)>& visit);

// The combinations of forEachDesignCombination, for a choice of few values.
std::vector<DesignInputs> designCombinations(const DesignChoices& choices);
