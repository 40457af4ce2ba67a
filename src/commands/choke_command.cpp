#include "commands/choke_command.h"

#include <array>
#include <cmath>
#include <optional>

#include "commands/choke_drawing.h"
#include "commands/choke_options.h"
#include "commands/choke_writers.h"
#include "commands/command_options.h"
#include "commands/design_options.h"
#include "commands/output_format.h"
#include "commands/shell_quote.h"
#include "common/exit_status.h"
#include "common/number_format.h"
#include "design/choke_choice.h"
#include "design/magnetic_circuit.h"
#include "design/winding_design.h"

namespace {

constexpr std::string_view kCommand = "choke";

constexpr std::array<OutputFormat, 3> kFormats = {OutputFormat::Text, OutputFormat::Json, OutputFormat::Svg};

constexpr std::array<ChokeQuantity, 3> kQuantities = {ChokeQuantity::Inductance, ChokeQuantity::Current,
                                                      ChokeQuantity::Voltage};

// The quantities, the design options but the column (the choice of bobbin
// is the command's own), --permeability, --bobbin and --format.
constexpr std::size_t kChokeOptionCount = kQuantityOptions.size() + (kDesignOptions.size() - 1) + 3;
constexpr std::array<CommandOption, kChokeOptionCount> chokeOptions() {
    std::array<CommandOption, kChokeOptionCount> options{};
    std::size_t next = 0;
    for (const CommandOption& option : kQuantityOptions) options[next++] = option;
    for (const CommandOption& option : kDesignOptions) {
        if (option.name != "column") options[next++] = option;
    }
    options[next++] = kPermeabilityOption;
    options[next++] = kBobbinOption;
    options[next++] = {"format", true, "one of text, json, svg"};
    return options;
}
constexpr std::array<CommandOption, kChokeOptionCount> kChokeOptions = chokeOptions();

std::optional<ChokeQuantity> quantityNamed(std::string_view name) {
    for (ChokeQuantity quantity : kQuantities) {
        if (kQuantityOptions[static_cast<std::size_t>(quantity)].name == name) return quantity;
    }
    return std::nullopt;
}

// A constant of the magnetic rule as the usage text writes it: to the three
// significant digits of the fit, so that 0.880 keeps its last zero.
std::string fittedConstant(double value) { return significantDecimal(value, 3); }

int refuse(std::ostream& err, std::string_view refusal) {
    err << refusalLine(kCommand, refusal);
    return kExitUsage;
}

// The quantities as given on the command line, and what each was typed as.
struct GivenQuantities {
    std::array<std::optional<double>, 3> values;
    std::array<std::string, 3> typed;  // "--inductance 10mH"

    int count() const {
        int given = 0;
        for (const std::optional<double>& value : values) given += value.has_value() ? 1 : 0;
        return given;
    }
};

std::string optionNames(const GivenQuantities& given, bool wanted) {
    std::string names;
    for (std::size_t i = 0; i < kQuantities.size(); ++i) {
        if (given.values[i].has_value() != wanted) continue;
        names += (names.empty() ? "--" : " and --") + std::string(kQuantityOptions[i].name);
    }
    return names;
}

// Exactly two quantities given: the refusal otherwise, or an empty text.
std::string twoOfThree(const GivenQuantities& given) {
    switch (given.count()) {
    case 0: return "two of --inductance, --current and --voltage are needed";
    case 1: return optionNames(given, true) + " alone: one more of " + optionNames(given, false) + " is needed";
    case 2: return {};
    default: return "--inductance, --current and --voltage all given: give two, the third follows from them";
    }
}

// The third quantity from the other two, and Q: both must be finite and above
// zero. Returns the refusal, or an empty text.
std::string completeQuantities(const GivenQuantities& given, double frequency, ChokeInputs& inputs) {
    const std::optional<double>& L = given.values[0];
    const std::optional<double>& I = given.values[1];
    const std::optional<double>& V = given.values[2];
    inputs.inductance = L ? *L : inductanceFor(*I, *V, frequency);
    inputs.current = I ? *I : currentFor(*L, *V, frequency);
    inputs.voltage = V ? *V : voltageFor(*L, *I, frequency);
    const std::string_view derived = !L ? "inductance" : !I ? "current" : "voltage";
    const double third = !L ? inputs.inductance : !I ? inputs.current : inputs.voltage;

    std::string typed;
    for (const std::string& text : given.typed) {
        if (!text.empty()) typed += (typed.empty() ? "" : " ") + text;
    }
    const std::string they = typed + ": the " + std::string(derived) + " they give is ";
    if (!std::isfinite(third)) return they + "too large a number";
    if (third == 0) return they + "too small to tell from zero";
    // Q = V·I can leave the doubles on either side although V and I do not.
    const double Q = reactivePower(inputs);
    if (!std::isfinite(Q)) return typed + ": the reactive power they give is too large a number";
    if (Q == 0) return typed + ": the reactive power they give is too small to tell from zero";
    return {};
}

}  // namespace

int runChokeCommand(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
    const CommandArguments given = readCommandArguments(kChokeOptions, arguments);
    if (!given.refusal.empty()) return refuse(err, given.refusal);
    if (given.help) {
        out << chokeUsageText();
        return kExitSuccess;
    }

    DesignTables tables;
    loadDesignTables(tables);
    DesignChoices choices = defaultDesignChoices();
    GivenQuantities quantities;
    ChokeInputs inputs;
    OutputFormat format = OutputFormat::Text;
    for (const GivenOption& option : given.options) {
        std::string refusal;
        if (const std::optional<DesignOption> design = designOptionNamed(option.name)) {
            refusal = readDesignOption(*design, option.value, ValueCount::One, choices);
        } else if (const std::optional<ChokeQuantity> quantity = quantityNamed(option.name)) {
            const std::size_t index = static_cast<std::size_t>(*quantity);
            double value = 0;
            refusal = readQuantityOption(*quantity, option.value, value);
            quantities.values[index] = value;
            quantities.typed[index] = "--" + std::string(option.name) + " " + shellQuoted(option.value);
        } else if (option.name == kPermeabilityOption.name) {
            refusal = readPermeabilityOption(option.value, inputs.permeability);
        } else if (option.name == kBobbinOption.name) {
            refusal = readBobbinOption(option.value, tables, inputs.bobbin);
            inputs.bobbinImposed = true;
        } else {
            refusal = readFormatOption(option.value, kFormats, format);
        }
        if (!refusal.empty()) return refuse(err, refusal);
    }
    if (const std::string refusal = twoOfThree(quantities); !refusal.empty()) return refuse(err, refusal);
    if (const std::string refusal = completeQuantities(quantities, supplyFrequency(tables), inputs); !refusal.empty()) {
        return refuse(err, refusal);
    }
    inputs.rating = designCombinations(choices).front();

    const ChokeChoice choice = chooseBobbin(inputs, tables);
    if (choice.outcome != ChokeOutcome::Designed) {
        err << refusalLine(kCommand, chokeFailureText(inputs, choice));
        return kExitFailure;
    }
    switch (format) {
    case OutputFormat::Json: out << chokeSheetJson(inputs, tables, choice); break;
    case OutputFormat::Svg: out << chokeSheetSvg(inputs, tables, choice); break;
    case OutputFormat::Text:
    case OutputFormat::Csv: out << chokeSheetText(inputs, tables, choice); break;
    }
    return kExitSuccess;
}

std::string chokeUsageText() {
    std::string designLines;  // all but the column: the choice of bobbin is the command's own
    for (std::size_t i = 0; i < kDesignOptions.size(); ++i) {
        const DesignOption option = static_cast<DesignOption>(i);
        if (option != DesignOption::Column) designLines += designOptionUsage(option);
    }
    const PermeabilityRange grades = gradePermeabilityRange();
    const std::string cIron = fittedConstant(kIronPathWidths);
    return "Usage: reattanze choke (two of --inductance L, --current I, --voltage V)\n"
           "                       [--class A|E|B|F] [--loss 2.3|1.7|1.3] [--stacking KS]\n"
           "                       [--induction B] [--correction C] [--permeability MU]\n"
           "                       [--bobbin WxS] [--format text|json|svg]\n"
           "Designs a single-phase choke from the design tables: the bobbin, the turns,\n"
           "the wire and its layers, the air gap, the losses and the masses, as a winding\n"
           "sheet.\n"
           "\n"
           "  --inductance L     henries, optional unit H, mH, uH or \xC2\xB5H: 0.01, 10mH, 220uH\n"
           "  --current I        amperes rms, with an optional A\n"
           "  --voltage V        volts rms across the choke at that current, optional V\n" +
           designLines + "  --permeability MU  the iron's relative permeability, " +
           std::string(kPermeabilityRangeText) +
           " (default: the\n"
           "                     lamination grade's at B, " +
           wholeNumber(grades.lowest) + "-" + wholeNumber(grades.highest) +
           ")\n"
           "  --bobbin WxS       design on this standard bobbin (32x40), not the chosen one\n"
           "  --format FORMAT    text (default), json, or svg: one A4 page, the lamination\n"
           "                     full size, the window with the layers, and the sheet\n"
           "  --help             show this text and exit\n"
           "\n"
           "Exactly two of L, I and V; the third follows from V = 2 pi f L I at 50 Hz.\n"
           "Each option takes one value; numbers take a decimal point (2.5, not 2,5).\n"
           "The method: Q = V I. On each of the 42 standard bobbins, with the power P, the\n"
           "current density J and the volts per turn Vt of its table row: the thinnest\n"
           "wire of the R20 series (0.100-2.50 mm, grade 1 enamel) with at least I / J mm2,\n"
           "or parallel strands of at most 2.50 mm. The turns N are V / Vt rounded up, or\n"
           "more where that few would leave a total gap below " +
           shortestDecimal(kSmallestGap) +
           " mm (the flux is then\n"
           "below B). The total gap l gives L = mu0 N^2 P, in permeances (mm):\n"
           "  1/P = 1/Pg + " +
           cIron +
           " W / (mur Ac)\n"
           "  Pg = W S / l + (" +
           fittedConstant(kFringingAtSides) + " S + " + fittedConstant(kFringingAtFaces) + " W) ln(2G / l) + " +
           fittedConstant(kWindingLeakage) +
           " (2(W + S) + pi W/2)\n"
           "with Ac = W S Ks and G = 1.5W the window height: the iron's path of " +
           cIron +
           "W at\n"
           "its permeability mur, the gap over the stack, the fringing at the legs' sides\n"
           "and the stack's faces, and the winding's own leakage, a rule fitted to a\n"
           "three-dimensional field model of the core. The E-I spacer is l/2, also\n"
           "rounded to 0.05 mm stock. The winding lies in layers inside bobbin walls of\n" +
           shortestDecimal(kBobbinWallWidths) + "W. A bobbin carries the choke when P >= Q, at most " +
           wholeNumber(kMostStrands) +
           " strands are needed,\n"
           "the gap is at most " +
           shortestDecimal(kLargestGap) +
           " mm (the range the rule was checked over), the layers go\n"
           "into the bobbin, the copper fill over the window 0.5W x 1.5W is at most the Kr\n"
           "of its column, and the resistance is below the reactance; the choice is the\n"
           "one of least iron, W x W x S. The winding's temperature is 40 C plus the\n"
           "class's rise (A 60, E 75, B 80, F 100) scaled by the loss over the loss the\n"
           "rating sheds. A drop above 20 % (Q below 5) is warned of. A given bobbin of\n"
           "too little power or too much copper for the rating is designed on with a\n"
           "warning; one where the winding cannot be made is\n"
           "refused with the reason.\n"
           "\n"
           "Exit status: 0 for a design, 1 when no bobbin carries the choke (or the given\n"
           "one cannot be wound), 2 for bad input.\n"
           "\n"
           "Examples:\n"
           "  reattanze choke --inductance 10mH --current 5\n"
           "  reattanze choke --current 2A --voltage 230V --class F --format json\n"
           "  reattanze choke --inductance 2.2mH --current 20 --bobbin 32x40\n";
}
