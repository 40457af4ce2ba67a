#include "commands/choke_command.h"
#include "support/command_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/decimal_text.h"
#include "common/number_format.h"
#include "design/choke_choice.h"
#include "design/magnetic_circuit.h"
#include "design/winding_design.h"

namespace {

CommandOutcome choke(const std::vector<std::string>& arguments) { return runCommand(runChokeCommand, arguments); }

// 10 mH at 5 A with the default settings, the case the winding design's
// own test works out by hand.
constexpr const char* kWorkedSheet =
    "inductance         10.00 mH\n"
    "current            5.000 A\n"
    "voltage            15.71 V at 50 Hz\n"
    "reactive power     78.54 VA\n"
    "settings           class B  ws 1.7 W/kg  Ks 0.93  B 1.1 T  correction 1\n"
    "permeability       4200 (1.7 W/kg laminations at 1.1 T)\n"
    "\n"
    "bobbin             25 x 25\n"
    "rated power        113.2 VA\n"
    "turns              111\n"
    "wire               1 x 1.12 mm, 1.184 mm over grade 1 enamel\n"
    "current density    5.075 A/mm2\n"
    "copper fill        0.2333 of Kr 0.32\n"
    "winding space      11.50 x 35.50 mm inside 1.000 mm walls\n"
    "layers             4 of 29 turns, 4.736 mm of 11.50 mm\n"
    "total air gap      1.428 mm\n"
    "spacer             0.7138 mm; 0.700 mm stock gives 10.14 mH\n"
    "peak flux density  1.097 T\n"
    "mean turn          121.2 mm\n"
    "per strand         13.45 m, 0.1178 kg\n"
    "resistance         0.2939 ohm at 83 C (0.3279 at the class's 120 C, 0.2354 at 20 C)\n"
    "reactance          3.142 ohm, Q 10.7\n"
    "copper loss        7.348 W\n"
    "iron loss          1.355 W\n"
    "total loss         8.703 W of the 16.07 W the rating sheds\n"
    "resistive drop     9.356 %\n"
    "stored energy      0.1250 J\n"
    "iron mass          0.6626 kg\n"
    "copper mass        0.1178 kg\n"
    "\n"
    "next bobbins       turns   wire                fill   spacer\n"
    "25 x 30               93   1 x 1.12 mm       0.1955   0.5418 mm\n"
    "25 x 35               80   1 x 1.12 mm       0.1681   0.4368 mm\n"
    "28 x 28               89   1 x 1.25 mm       0.1857   0.5054 mm\n";

TEST(ChokeCommand, WorkedCaseSheet) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"inductance and current", {"--inductance", "10mH", "--current", "5"}},
        {"the same with = and the defaults spelt out",
         {"--inductance=0.01", "--current=5A", "--class=b", "--loss=1.7", "--stacking=0.93", "--induction=1.1",
          "--correction=1.0", "--format=text"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandOutcome run = choke(c.arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, kWorkedSheet);
        EXPECT_EQ(run.err, "");
    }
    // From current and voltage the inductance comes back to 10 mH, and the
    // design with it.
    const CommandOutcome fromVoltage = choke({"--current", "5", "--voltage", "15.707963267948966"});
    EXPECT_EQ(fromVoltage.out, kWorkedSheet);
}

TEST(ChokeCommand, SheetWithStrandsWarningsAndNoAlternative) {
    // 2.5 V at 40 A on 25 x 30: 7.52 mm² in two strands; 150 VA on 25 x 25,
    // of too little power and room; 1 H at 0.1 mA: Q 3.1.
    const CommandOutcome strands = choke({"--voltage", "2.5", "--current", "40", "--bobbin", "25x30"});
    EXPECT_NE(strands.out.find("\nbobbin (given)     25 x 30\n"), std::string::npos);
    EXPECT_NE(strands.out.find("\nwire               2 x 2.24 mm, 2.316 mm over grade 1 enamel\n"), std::string::npos);

    const CommandOutcome imposed = choke({"--voltage", "30", "--current", "5", "--bobbin", "25x25"});
    EXPECT_EQ(imposed.status, 0);
    EXPECT_NE(imposed.out.find("\nwarning: bobbin 25 x 25 rates 113.2 VA, less than the 150.0 VA of the choke\n"
                               "warning: copper fill 0.4456 above the Kr 0.32 of column 25 that the rating's cooling "
                               "assumes\n"
                               "warning: the winding runs at 139 C, above the 120 C of class B\n"),
              std::string::npos);

    const CommandOutcome lossy = choke({"--inductance", "1H", "--current", "0.0001"});
    EXPECT_EQ(lossy.status, 0);
    EXPECT_NE(lossy.out.find("\nturns              401 (1 at the design B, more for the gap)\n"), std::string::npos);
    EXPECT_NE(lossy.out.find("\nwarning: resistive drop 32.34 % above 20 % (Q 3.09 below 5): much of the voltage "
                             "is lost in the copper\n"),
              std::string::npos);

    // 2200 VA at the default settings: only 50 x 100 carries it.
    const CommandOutcome largest = choke({"--voltage", "100", "--current", "22"});
    EXPECT_EQ(largest.status, 0);
    EXPECT_NE(largest.out.find("\nbobbin             50 x 100\n"), std::string::npos);
    EXPECT_TRUE(largest.out.ends_with("\n\nno other bobbin carries it\n"));
}

TEST(ChokeCommand, JsonHoldsEveryFigureExactly) {
    const CommandOutcome run = choke({"--inductance", "10mH", "--current", "5", "--format", "json"});
    ASSERT_EQ(run.status, 0);
    ASSERT_TRUE(nlohmann::json::accept(run.out));
    const nlohmann::json sheet = nlohmann::json::parse(run.out);

    DesignTables tables;
    loadDesignTables(tables);
    ChokeInputs inputs;
    inputs.inductance = 0.01;
    inputs.current = 5;
    inputs.voltage = voltageFor(0.01, 5, 50);
    inputs.rating.classChoice = 3;
    inputs.rating.insulationClass = insulationClassFor(3);
    inputs.rating.lossChoice = 2;
    inputs.rating.ws = 1.7f;
    inputs.rating.Ks = 0.93f;
    inputs.rating.B = 1.1f;
    inputs.rating.densityCorrection = 1.0f;
    const ChokeChoice choice = chooseBobbin(inputs, tables);
    const BobbinDesign& d = choice.chosen;

    // Read back as doubles, the figures are the design's own.
    // clang-format off
    const std::pair<const char*, double> figures[] = {
        {"inductance_h", inputs.inductance}, {"current_a", inputs.current},
        {"voltage_v", inputs.voltage},       {"reactive_power_va", choice.reactivePower},
        {"fill", d.fill},                    {"turns", d.turns},
        {"strands", d.wire.strands},         {"wire_diameter_mm", d.wire.diameter},
        {"gap_total_mm", d.gap.length},      {"spacer_mm", d.spacer},
        {"flux_density_t", d.fluxDensity},   {"mean_turn_mm", d.meanTurn},
        {"resistance_ohm", d.resistance},    {"copper_loss_w", d.copperLoss},
        {"iron_loss_w", d.ironLoss},         {"drop_pct", d.drop},
        {"iron_mass_kg", d.ironMass},        {"copper_mass_kg", d.copperMass},
        {"current_density_a_mm2", d.currentDensity},
        {"permeability", d.permeability},    {"bobbin_wall_mm", d.winding.wall},
        {"layers", d.winding.layers},        {"turns_per_layer", d.winding.turnsPerLayer},
        {"winding_temperature_c", d.windingTemperature}, {"q", d.quality},
        {"spacer_stock_mm", d.spacerStock},  {"inductance_stock_h", d.stockInductance},
        {"strand_length_m", d.strandLength}, {"energy_j", d.energy},
    };
    // clang-format on
    for (const auto& [key, value] : figures) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(sheet.contains(key));
        EXPECT_EQ(sheet[key].get<double>(), value);
    }
    EXPECT_EQ(sheet["voltage_v"].dump(), "15.707963267948966");
    EXPECT_EQ(sheet["turns"].dump(), "111");
    EXPECT_EQ(sheet["bobbin"]["column_mm"], 25);
    EXPECT_EQ(sheet["bobbin"]["stack_mm"], 25);
    EXPECT_EQ(static_cast<float>(sheet["bobbin"]["power_va"].get<double>()), d.rating.power);
    EXPECT_EQ(sheet["class"], "B");
    EXPECT_TRUE(sheet["warnings"].empty());
    ASSERT_EQ(sheet["alternatives"].size(), 3u);
    EXPECT_EQ(sheet["alternatives"][2]["bobbin"]["column_mm"], 28);
    EXPECT_EQ(sheet["alternatives"][0]["turns"], 93);
    EXPECT_EQ(sheet["permeability_given"], false);

    // A permeability given is the one used, and it changes the gap alone.
    const CommandOutcome given =
        choke({"--inductance", "10mH", "--current", "5", "--permeability", "3000", "--format", "json"});
    const nlohmann::json withGiven = nlohmann::json::parse(given.out);
    EXPECT_EQ(withGiven["permeability"], 3000);
    EXPECT_EQ(withGiven["permeability_given"], true);
    EXPECT_EQ(withGiven["turns"], 111);
    EXPECT_LT(withGiven["gap_total_mm"].get<double>(), d.gap.length);
}

// Inputs far out at the edges of the doubles still give valid JSON with
// finite numbers and a sheet of plain text, or a refusal.
TEST(ChokeCommand, FarOutInputsStayValidJsonAndText) {
    const std::vector<std::string> cases[] = {
        {"--inductance", "1e300", "--current", "1e-152", "--bobbin", "25x25"},
        {"--inductance", "1e-6", "--current", "1e-3"},
        {"--voltage", "1e-300", "--current", "1e-5"},
        {"--inductance", "1H", "--voltage", "4000", "--bobbin", "50x100"},
    };
    for (std::vector<std::string> arguments : cases) {
        SCOPED_TRACE(arguments[1] + " " + arguments[3]);
        const CommandOutcome sheet = choke(arguments);
        for (char c : sheet.out) {
            EXPECT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << "byte " << static_cast<int>(c);
        }
        arguments.insert(arguments.end(), {"--format", "json"});
        const CommandOutcome run = choke(arguments);
        EXPECT_EQ(run.status, sheet.status);
        if (run.status != 0) {
            EXPECT_EQ(run.out, "");
            continue;
        }
        ASSERT_TRUE(nlohmann::json::accept(run.out)) << run.out;
        const nlohmann::json document = nlohmann::json::parse(run.out);
        for (const auto& [key, value] : document.items()) {
            if (value.is_number()) {
                EXPECT_TRUE(std::isfinite(value.get<double>())) << key;
            }
        }
    }
}

TEST(ChokeCommand, NoDesignIsAFailureOfOneLine) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"more power than any bobbin", {"--voltage", "300", "--current", "10"},
         "no bobbin carries the choke's 3000 VA: the largest power at these settings is 2582 VA"},
        {"power enough but no bobbin has the strands", {"--voltage", "0.01", "--current", "1000"},
         "no bobbin carries the choke's 10.00 VA: on every bobbin of enough power the wire needs more than 8 strands "
         "(foil or a larger bobbin is needed)"},
        {"resistive on every bobbin", {"--inductance", "0.1mH", "--current", "0.1"},
         "no bobbin carries the choke's 3.142e-04 VA: on every bobbin of enough power the resistance exceeds the "
         "reactance"},
        {"power enough but too much copper", {"--voltage", "100", "--current", "24"},
         "no bobbin carries the choke's 2400 VA: on every bobbin of enough power the copper fill passes the Kr of the "
         "column"},
        {"no gap on the bobbin given", {"--inductance", "1mH", "--current", "100", "--bobbin", "25x25"},
         "--bobbin 25x25: no air gap gives 1.000 mH with 222 turns, the gap reaches the window height of 37.50 mm"},
        {"no gap even with one turn", {"--inductance", "1e-8", "--current", "1", "--bobbin", "25x25"},
         "--bobbin 25x25: no air gap gives 10.00 nH with 1 turn, the gap reaches the window height of 37.50 mm"},
        {"too wide a gap on the bobbin given", {"--inductance", "1H", "--current", "2", "--bobbin", "25x25"},
         "--bobbin 25x25: no air gap gives 1.000 H with 4427 turns, the gap reaches the window height of 37.50 mm"},
        {"a gap beyond the rule's range", {"--inductance", "50mH", "--current", "4", "--bobbin", "25x25"},
         "--bobbin 25x25: the total air gap of 11.94 mm passes the 8 mm the inductance rule holds to"},
        {"more layers than the bobbin holds",
         {"--voltage", "140", "--current", "1", "--class", "A", "--correction", "0.9", "--bobbin", "25x25"},
         "--bobbin 25x25: the winding of 987 turns in 19 layers is 12.90 mm high, more than the bobbin's 11.50 mm"},
        {"strands on the bobbin given", {"--inductance", "1uH", "--current", "1000", "--bobbin", "50x100"},
         "--bobbin 50x100: the wire needs 69 strands of 2.50 mm, more than 8: foil or a larger bobbin is needed"},
        {"resistive on the bobbin given", {"--inductance", "0.1mH", "--current", "0.1", "--bobbin", "25x25"},
         "--bobbin 25x25: the resistance 0.4942 ohm exceeds the reactance 0.03142 ohm: a resistor more than a "
         "choke"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandOutcome run = choke(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "reattanze choke: " + std::string(c.message) + "\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST(ChokeCommand, BadInvocationsWriteOneLineAndNothingElse) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"nothing", {}, "two of --inductance, --current and --voltage are needed"},
        {"one quantity", {"--current", "5"}, "--current alone: one more of --inductance and --voltage is needed"},
        {"three quantities", {"--inductance", "10mH", "--current", "5", "--voltage", "15"},
         "--inductance, --current and --voltage all given: give two, the third follows from them"},
        {"a quantity twice", {"--current", "5", "--current", "6"}, "--current 6: given more than once"},
        {"a quantity without its value", {"--current", "5", "--inductance"},
         "--inductance: no value, expected henries, as 0.01, 10mH, 220uH or 220\xC2\xB5H"},
        {"a quantity with an empty value", {"--current", "5", "--inductance="},
         "--inductance: no value, expected henries, as 0.01, 10mH, 220uH or 220\xC2\xB5H"},
        {"no unit of that name", {"--inductance", "10mA", "--current", "5"},
         "--inductance 10mA: unknown unit, expected henries, as 0.01, 10mH, 220uH or 220\xC2\xB5H"},
        {"negative", {"--inductance", "10mH", "--current", "-5"}, "--current -5: not above zero"},
        {"zero", {"--inductance", "0", "--current", "5"}, "--inductance 0: not above zero"},
        {"not finite", {"--inductance", "10mH", "--voltage", "1e999"}, "--voltage 1e999: too large a number"},
        {"the third beyond the doubles", {"--inductance", "1e300", "--current", "1e300"},
         "--inductance 1e300 --current 1e300: the voltage they give is too large a number"},
        {"the third below the doubles", {"--current", "1e200", "--voltage", "1e-200"},
         "--current 1e200 --voltage 1e-200: the inductance they give is too small to tell from zero"},
        {"Q beyond the doubles", {"--current", "1e200", "--voltage", "1e200"},
         "--current 1e200 --voltage 1e200: the reactive power they give is too large a number"},
        {"Q below the doubles", {"--current", "1e-200", "--voltage", "1e-200"},
         "--current 1e-200 --voltage 1e-200: the reactive power they give is too small to tell from zero"},
        {"a list where one value is wanted", {"--inductance", "10mH", "--current", "5", "--class", "A,F"},
         "--class A,F: one value only, expected one of A, E, B, F"},
        {"a setting out of range", {"--inductance", "10mH", "--current", "5", "--stacking", "0.97"},
         "--stacking 0.97: outside 0.90-0.96"},
        {"a setting with a decimal comma", {"--inductance", "10mH", "--current", "5", "--stacking", "0,93"},
         "--stacking 0,93: write 0.93 with a decimal point"},
        {"a quantity with a decimal comma", {"--inductance", "10mH", "--current", "2,5"},
         "--current 2,5: write 2.5 with a decimal point"},
        {"a permeability with a decimal comma", {"--inductance", "10mH", "--current", "5", "--permeability", "2500,5"},
         "--permeability 2500,5: write 2500.5 with a decimal point"},
        {"not one of the 42", {"--inductance", "10mH", "--current", "5", "--bobbin", "32x41"},
         "--bobbin 32x41: not a standard bobbin, the stacks of column 32 are 32, 35, 40, 45, 50, 60"},
        {"the column is the choice's own", {"--inductance", "10mH", "--current", "5", "--column", "25"},
         "--column: unknown option; the options are --inductance, --current, --voltage, --class, --loss, "
         "--stacking, --induction, --correction, --permeability, --bobbin, --format, --help"},
        {"csv is the tables' own", {"--inductance", "10mH", "--current", "5", "--format", "csv"},
         "--format csv: not one of text, json, svg"},
        {"the first problem in the order given", {"--bobbin", "30x30", "--current", "x"},
         "--bobbin 30x30: not a standard bobbin, the columns are 25, 28, 32, 36, 40, 45, 50"},
        {"a permeability below the range", {"--inductance", "10mH", "--current", "5", "--permeability", "100"},
         "--permeability 100: outside 500-20000"},
        {"a permeability above the range", {"--inductance", "10mH", "--current", "5", "--permeability", "20000.5"},
         "--permeability 20000.5: outside 500-20000"},
        {"a permeability in exponent form", {"--inductance", "10mH", "--current", "5", "--permeability", "3e3"},
         "--permeability 3e3: not a number, expected a relative permeability in 500-20000"},
        {"a permeability with a sign", {"--inductance", "10mH", "--current", "5", "--permeability", "-3000"},
         "--permeability -3000: not a number, expected a relative permeability in 500-20000"},
        {"a permeability without its value", {"--inductance", "10mH", "--current", "5", "--permeability="},
         "--permeability: no value, expected a relative permeability in 500-20000"},
        {"a unit apart from its number", {"--inductance", "10", "mH", "--current", "5"}, "mH: unexpected argument"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandOutcome run = choke(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "reattanze choke: " + std::string(c.message) + "\n");
        EXPECT_EQ(run.out, "");
    }
}

// An argument's control bytes reach stderr escaped, wherever the argument stands.
TEST(ChokeCommand, HostileArgumentsGiveOneQuotedLine) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"a unit that forges a line", {"--inductance", "10mH\nreattanze choke: forged", "--current", "5"},
         "--inductance $'10mH\\nreattanze choke: forged': unknown unit, expected henries, as 0.01, 10mH, 220uH or "
         "220\xC2\xB5H"},
        {"a screen clear as a bobbin", {"--bobbin", "\x1b[2J"}, "--bobbin $'\\e[2J': not width x stack in mm, as 32x40"},
        {"a stacking", {"--stacking", "\x1b[2J"}, "--stacking $'\\e[2J': not a number, expected a decimal in 0.90-0.96"},
        {"a bell after a unit", {"--current", "5A\x07"}, "--current $'5A\\a': unknown unit, expected amperes rms, as 5 or 5A"},
        {"quantities echoed together", {"--inductance", "1e300", "--current", "1e300 "},
         "--inductance 1e300 --current '1e300 ': the voltage they give is too large a number"},
        {"an operand", {"--current", "5", "\x7f"}, "$'\\x7f': unexpected argument"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandOutcome run = choke(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "reattanze choke: " + std::string(c.message) + "\n");
        EXPECT_TRUE(isOneCleanLine(run.err));
        EXPECT_EQ(run.out, "");
    }
}

// The usage text writes the rule's constants from the magnetic model, each
// as the number module writes it and in all the digits the constant has: a
// refit shows in --help, and a digit more than the text keeps fails here.
TEST(ChokeCommand, UsageTextWritesTheRulesConstants) {
    const PermeabilityRange grades = gradePermeabilityRange();
    struct Case {
        const char* name;
        double constant;
        std::string number;  // as the number module writes it
        const char* before;  // the text about it, so that each is found where it belongs
        const char* after;
    };
    const std::vector<Case> cases = {
        {"the iron's path", kIronPathWidths, significantDecimal(kIronPathWidths, 3), "1/Pg + ", " W / (mur Ac)"},
        {"the iron's path in words", kIronPathWidths, significantDecimal(kIronPathWidths, 3), "path of ", "W"},
        {"fringing at the sides", kFringingAtSides, significantDecimal(kFringingAtSides, 3), "(", " S + "},
        {"fringing at the faces", kFringingAtFaces, significantDecimal(kFringingAtFaces, 3), " + ", " W) ln"},
        {"the winding's leakage", kWindingLeakage, significantDecimal(kWindingLeakage, 3), " + ", " (2(W + S)"},
        {"the smallest gap", kSmallestGap, shortestDecimal(kSmallestGap), "below ", " mm"},
        {"the largest gap", kLargestGap, shortestDecimal(kLargestGap), "at most ", " mm"},
        {"the most strands", kMostStrands, wholeNumber(kMostStrands), "at most ", " strands"},
        {"the bobbin's wall", kBobbinWallWidths, shortestDecimal(kBobbinWallWidths), "walls of\n", "W."},
        {"the grades' lowest permeability", grades.lowest, wholeNumber(grades.lowest), "at B, ", "-"},
        {"the grades' highest permeability", grades.highest, wholeNumber(grades.highest), "-", ")\n"},
    };
    const std::string usage = chokeUsageText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string written = c.before + c.number + c.after;
        EXPECT_NE(usage.find(written), std::string::npos) << written;
        // The number in the text is the constant itself, not a rounding of it.
        const std::optional<DecimalText> decimal = readDecimal(c.number, kPlainDecimal);
        ASSERT_TRUE(decimal);
        bool tooLarge = false;
        EXPECT_EQ(decimalValue(*decimal, 0, tooLarge), c.constant);
    }
    EXPECT_LT(grades.lowest, grades.highest);
}

TEST(ChokeCommand, Help) {
    const CommandOutcome run = choke({"--current", "5", "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, chokeUsageText());
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with("Usage: reattanze choke "));
}

}  // namespace
