#include "commands/choke_options.h"

#include <array>
#include <optional>
#include <span>

#include "commands/shell_quote.h"
#include "common/decimal_text.h"
#include "common/number_format.h"

namespace {

struct Unit {
    std::string_view symbol;
    int powerOfTen;
};

constexpr std::array<Unit, 5> kInductanceUnits = {{
    {"H", 0},
    {"mH", -3},
    {"uH", -6},
    {"\xC2\xB5H", -6},  // MICRO SIGN
    {"\xCE\xBCH", -6},  // GREEK SMALL LETTER MU, which keyboards give as often
}};
constexpr std::array<Unit, 1> kCurrentUnits = {{{"A", 0}}};
constexpr std::array<Unit, 1> kVoltageUnits = {{{"V", 0}}};

// The units each quantity may be written in.
std::span<const Unit> unitsOf(ChokeQuantity quantity) {
    switch (quantity) {
    case ChokeQuantity::Inductance: return kInductanceUnits;
    case ChokeQuantity::Current: return kCurrentUnits;
    case ChokeQuantity::Voltage: break;
    }
    return kVoltageUnits;
}

// A decimal with the exponent and the sign that a quantity may be written with.
constexpr DecimalRule kQuantityNumber{.sign = true, .exponent = true};

// The whole number or plain decimal a bobbin dimension is written as.
std::optional<float> readDimension(std::string_view text) {
    const std::optional<DecimalText> decimal = readDecimal(text, kPlainDecimal);
    if (!decimal || decimal->length != text.size()) return std::nullopt;
    bool tooLarge = false;
    const std::optional<double> value = decimalValue(*decimal, 0, tooLarge);
    if (!value) return std::nullopt;
    return static_cast<float>(*value);
}

}  // namespace

std::string readQuantityOption(ChokeQuantity quantity, std::string_view value, double& result) {
    const CommandOption& option = kQuantityOptions[static_cast<std::size_t>(quantity)];
    const std::string name = "--" + std::string(option.name);
    const std::string expected = ", expected " + std::string(option.accepted);
    const std::string given = name + " " + shellQuoted(value);
    if (value.empty()) return noValueRefusal(option);
    const auto accepts = [quantity](std::string_view meant) {
        double scratch = 0;
        return readQuantityOption(quantity, meant, scratch).empty();
    };
    if (std::string refusal = decimalCommaRefusal(option, value, accepts); !refusal.empty()) return refusal;
    const std::optional<DecimalText> decimal = readDecimal(value, kQuantityNumber);
    if (!decimal) return given + ": not a number" + expected;

    const std::string_view symbol = trimBlanks(value.substr(decimal->length));
    int powerOfTen = 0;
    if (!symbol.empty()) {
        const Unit* unit = nullptr;
        for (const Unit& candidate : unitsOf(quantity)) {
            if (candidate.symbol == symbol) unit = &candidate;
        }
        if (!unit) return given + ": unknown unit" + expected;
        powerOfTen = unit->powerOfTen;
    }

    bool tooLarge = false;
    const std::optional<double> magnitude = decimalValue(*decimal, powerOfTen, tooLarge);
    if (!magnitude) return given + (tooLarge ? ": too large a number" : ": too small a number to tell from zero");
    if (decimal->negative || *magnitude == 0) return given + ": not above zero";
    result = *magnitude;
    return {};
}

std::string readPermeabilityOption(std::string_view value, double& permeability) {
    const std::string name = "--" + std::string(kPermeabilityOption.name);
    const std::string expected = ", expected " + std::string(kPermeabilityOption.accepted);
    if (value.empty()) return noValueRefusal(kPermeabilityOption);
    const std::string given = name + " " + shellQuoted(value);
    const auto accepts = [](std::string_view meant) {
        double scratch = 0;
        return readPermeabilityOption(meant, scratch).empty();
    };
    if (std::string refusal = decimalCommaRefusal(kPermeabilityOption, value, accepts); !refusal.empty()) {
        return refusal;
    }
    const std::optional<DecimalText> decimal = readDecimal(value, kPlainDecimal);
    if (!decimal || decimal->length != value.size()) return given + ": not a number" + expected;
    bool tooLarge = false;
    const std::optional<double> mu = decimalValue(*decimal, 0, tooLarge);
    if (!mu || *mu < kLowestPermeability || *mu > kHighestPermeability) {
        return given + ": outside " + std::string(kPermeabilityRangeText);
    }
    permeability = *mu;
    return {};
}

std::string readBobbinOption(std::string_view value, const DesignTables& tables, BobbinRef& bobbin) {
    const std::string given = "--bobbin " + shellQuoted(value);
    const std::string notBobbin = given + ": not " + std::string(kBobbinOption.accepted);
    if (value.empty()) return noValueRefusal(kBobbinOption);
    const auto accepts = [&tables](std::string_view meant) {
        BobbinRef scratch;
        return readBobbinOption(meant, tables, scratch).empty();
    };
    if (std::string refusal = decimalCommaRefusal(kBobbinOption, value, accepts); !refusal.empty()) return refusal;
    const std::size_t cross = value.find_first_of("xX");
    if (cross == std::string_view::npos) return notBobbin;
    const std::optional<float> width = readDimension(trimBlanks(value.substr(0, cross)));
    const std::optional<float> stack = readDimension(trimBlanks(value.substr(cross + 1)));
    if (!width || !stack) return notBobbin;

    std::string widths;
    for (int column = 1; column <= kColumnCount; ++column) {
        widths += (column > 1 ? ", " : "") + wholeNumber(tables.columnWidth[column]);
        if (tables.columnWidth[column] != *width) continue;
        std::string stacks;
        for (int index = 1; index <= kBobbinCount; ++index) {
            stacks += (index > 1 ? ", " : "") + wholeNumber(tables.stackHeight[column][index]);
            if (tables.stackHeight[column][index] == *stack) {
                bobbin = BobbinRef{column, index};
                return {};
            }
        }
        return given + ": not a standard bobbin, the stacks of column " + wholeNumber(*width) + " are " + stacks;
    }
    return given + ": not a standard bobbin, the columns are " + widths;
}
