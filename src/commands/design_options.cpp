#include "commands/design_options.h"

#include <algorithm>
#include <map>

#include "commands/shell_quote.h"
#include "common/answer_value.h"
#include "common/decimal_text.h"
#include "design/design_tables.h"
#include "design/input_ranges.h"

namespace {

constexpr bool namedAs(DesignOption option, std::string_view name) {
    return kDesignOptions[static_cast<std::size_t>(option)].name == name;
}
static_assert(kDesignOptions.size() == static_cast<std::size_t>(DesignOption::Column) + 1 &&
                  namedAs(DesignOption::Class, "class") && namedAs(DesignOption::Loss, "loss") &&
                  namedAs(DesignOption::Stacking, "stacking") && namedAs(DesignOption::Induction, "induction") &&
                  namedAs(DesignOption::Correction, "correction") && namedAs(DesignOption::Column, "column"),
              "kDesignOptions names the design options in the order of the enum");

// The range of a decimal option, and the range as the messages write it.
struct DecimalRule {
    InputRange range;
    std::string_view text;
};

DecimalRule decimalRule(DesignOption option) {
    switch (option) {
    case DesignOption::Stacking: return {kStackingRange, kStackingRangeText};
    case DesignOption::Induction: return {kInductionRange, kInductionRangeText};
    default: return {kDensityCorrectionRange, kCorrectionRangeText};
    }
}

// The class choice 1-4 of a letter in either case, 0 for none.
int classChoiceOf(std::string_view item) {
    if (item.size() != 1) return 0;
    const char letter = asciiUpper(item[0]);
    for (int choice = 1; choice <= kClassCount; ++choice) {
        if (insulationClassFor(choice).letter == letter) return choice;
    }
    return 0;
}

// The loss choice 1-3 whose figure is the item's single, 0 for none.
int lossChoiceOf(std::string_view item) {
    if (!isDecimal(item, kPlainDecimal)) return 0;
    const float value = answerValue(item);
    for (int choice = 1; choice <= kLossCount; ++choice) {
        if (lossFigureFor(choice) == value) return choice;
    }
    return 0;
}

// The column index 1-7 whose width in mm is the item's single, 0 for none.
int columnOf(std::string_view item) {
    if (!isDecimal(item, kPlainDecimal)) return 0;
    DesignTables tables;
    loadDesignTables(tables);
    const float value = answerValue(item);
    for (int column = 1; column <= kColumnCount; ++column) {
        if (tables.columnWidth[column] == value) return column;
    }
    return 0;
}

// Reads one item; the refusal names the item, or is empty.
std::string readItem(DesignOption option, std::string_view item, DesignChoices& choices) {
    const CommandOption& names = kDesignOptions[static_cast<std::size_t>(option)];
    const std::string given = "--" + std::string(names.name) + " " + shellQuoted(item);
    const std::string notOneOf = given + ": not " + std::string(names.accepted);
    switch (option) {
    case DesignOption::Class:
        if (const int choice = classChoiceOf(item)) {
            choices.classChoices.push_back(choice);
            return {};
        }
        return notOneOf;
    case DesignOption::Loss:
        if (const int choice = lossChoiceOf(item)) {
            choices.lossChoices.push_back(choice);
            return {};
        }
        return notOneOf;
    case DesignOption::Column:
        if (const int column = columnOf(item)) {
            choices.columns.push_back(column);
            return {};
        }
        return notOneOf;
    case DesignOption::Stacking:
    case DesignOption::Induction:
    case DesignOption::Correction: break;
    }
    if (!isDecimal(item, kPlainDecimal)) return given + ": not a number, expected " + std::string(names.accepted);
    const DecimalRule rule = decimalRule(option);
    if (!answerInRange(item, rule.range.low, rule.range.high)) return given + ": outside " + std::string(rule.text);
    const float value = answerValue(item);
    if (option == DesignOption::Stacking) choices.Ks.push_back(value);
    if (option == DesignOption::Induction) choices.B.push_back(value);
    if (option == DesignOption::Correction) choices.densityCorrection.push_back(value);
    return {};
}

void clearValues(DesignOption option, DesignChoices& choices) {
    switch (option) {
    case DesignOption::Class: choices.classChoices.clear(); break;
    case DesignOption::Loss: choices.lossChoices.clear(); break;
    case DesignOption::Stacking: choices.Ks.clear(); break;
    case DesignOption::Induction: choices.B.clear(); break;
    case DesignOption::Correction: choices.densityCorrection.clear(); break;
    case DesignOption::Column: choices.columns.clear(); break;
    }
}

// The last value read, as a number to compare: the choice, the column or the decimal.
float lastValue(DesignOption option, const DesignChoices& choices) {
    switch (option) {
    case DesignOption::Class: return static_cast<float>(choices.classChoices.back());
    case DesignOption::Loss: return static_cast<float>(choices.lossChoices.back());
    case DesignOption::Stacking: return choices.Ks.back();
    case DesignOption::Induction: return choices.B.back();
    case DesignOption::Correction: return choices.densityCorrection.back();
    case DesignOption::Column: break;
    }
    return static_cast<float>(choices.columns.back());
}

}  // namespace

std::optional<DesignOption> designOptionNamed(std::string_view name) {
    for (std::size_t i = 0; i < kDesignOptions.size(); ++i) {
        if (kDesignOptions[i].name == name) return static_cast<DesignOption>(i);
    }
    return std::nullopt;
}

std::string designOptionUsage(DesignOption option) {
    switch (option) {
    case DesignOption::Class: return "  --class A|E|B|F    insulation class, either case (default B)\n";
    case DesignOption::Loss: return "  --loss W/KG        laminations' loss figure, 2.3, 1.7 or 1.3 (default 1.7)\n";
    case DesignOption::Stacking:
        return "  --stacking KS      stacking factor, " + std::string(kStackingRangeText) + " (default 0.93)\n";
    case DesignOption::Induction:
        return "  --induction B      flux density in tesla, " + std::string(kInductionRangeText) + " (default 1.1)\n";
    case DesignOption::Correction:
        return "  --correction C     current density correction, " + std::string(kCorrectionRangeText) +
               " (default 1.0)\n";
    case DesignOption::Column: break;
    }
    return "  --column MM        lamination column by its width in mm (default: all seven)\n";
}

DesignChoices defaultDesignChoices() {
    DesignChoices choices;
    choices.classChoices = {3};
    choices.lossChoices = {2};
    choices.Ks = {0.93f};
    choices.B = {1.1f};
    choices.densityCorrection = {1.0f};
    for (int column = 1; column <= kColumnCount; ++column) choices.columns.push_back(column);
    return choices;
}

std::string readDesignOption(DesignOption option, std::string_view value, ValueCount count, DesignChoices& choices) {
    const CommandOption& names = kDesignOptions[static_cast<std::size_t>(option)];
    const std::string given = "--" + std::string(names.name);
    const std::string expected = ", expected " + std::string(names.accepted);
    if (value.empty()) return noValueRefusal(names);
    const std::string givenValue = given + " " + shellQuoted(value);
    const auto acceptsItem = [option](std::string_view item) {
        DesignChoices scratch;
        return readItem(option, item, scratch).empty();
    };
    if (std::string refusal = decimalCommaRefusal(names, value, acceptsItem); !refusal.empty()) return refusal;
    const std::vector<std::string_view> items = commaSeparatedItems(value);
    if (count == ValueCount::One && items.size() > 1) return givenValue + ": one value only" + expected;
    if (std::ranges::any_of(items, [](std::string_view item) { return item.empty(); })) {
        return givenValue + ": empty item in the list" + expected;
    }
    clearValues(option, choices);
    std::map<float, std::string_view> read;  // each value read, and the item it was read from
    for (std::string_view item : items) {
        std::string refusal = readItem(option, item, choices);
        if (!refusal.empty()) return refusal;
        // A sweep over the same value twice would only repeat its tables.
        const auto [earlier, isNew] = read.emplace(lastValue(option, choices), item);
        if (isNew) continue;
        const std::string first = shellQuoted(earlier->second);
        if (earlier->second == item) return givenValue + ": " + first + " given twice";
        return givenValue + ": " + first + " and " + shellQuoted(item) + " are the same value";
    }
    return {};
}

void forEachDesignCombination(const DesignChoices& choices, const std::function<bool(const DesignInputs&)>& visit) {
    DesignInputs inputs;
    for (int classChoice : choices.classChoices) {
        inputs.classChoice = classChoice;
        inputs.insulationClass = insulationClassFor(classChoice);
        for (int lossChoice : choices.lossChoices) {
            inputs.lossChoice = lossChoice;
            inputs.ws = lossFigureFor(lossChoice);
            for (float Ks : choices.Ks) {
                inputs.Ks = Ks;
                for (float B : choices.B) {
                    inputs.B = B;
                    for (float correction : choices.densityCorrection) {
                        inputs.densityCorrection = correction;
                        if (!visit(inputs)) return;
                    }
                }
            }
        }
    }
}

std::vector<DesignInputs> designCombinations(const DesignChoices& choices) {
    std::vector<DesignInputs> combinations;
    forEachDesignCombination(choices, [&](const DesignInputs& inputs) {
        combinations.push_back(inputs);
        return true;
    });
    return combinations;
}
