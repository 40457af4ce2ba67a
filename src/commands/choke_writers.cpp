#include "commands/choke_writers.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "commands/inputs_text.h"
#include "commands/json_text.h"
#include "commands/number_text.h"
#include "console/bobbin_label.h"

namespace {

constexpr int kSheetDigits = 4;
constexpr std::size_t kLabelWidth = 17;

// The value to `digits` significant digits in fixed notation, or in
// exponent form where fixed notation would run to many zeros.
std::string figure(double value, int digits = kSheetDigits) {
    char buffer[64];
    const std::to_chars_result scientific =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits - 1);
    const char* e = std::find(buffer, scientific.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), scientific.ptr, exponent);
    if (value != 0 && (exponent < -3 || exponent >= 7)) return std::string(buffer, scientific.ptr);
    const int decimals = std::max(0, digits - 1 - exponent);
    const std::to_chars_result fixed =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, fixed.ptr);
}

// A whole number of turns, strands or millimetres; past a billion, as no
// real winding has, in the exponent form of the other figures.
std::string whole(double value) {
    if (!(value < 1e9)) return figure(value);
    char buffer[16];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    return std::string(buffer, written.ptr);
}

std::string inductanceText(double henries) {
    if (henries >= 1) return figure(henries) + " H";
    if (henries >= 1e-3) return figure(henries * 1e3) + " mH";
    return figure(henries * 1e6) + " uH";
}

// "25 x 30": the page's label without the blank of its sign position.
std::string bobbinLabel(const BobbinDesign& design) {
    const std::string label = ::bobbinLabel(static_cast<float>(design.W), static_cast<float>(design.S));
    return label.substr(label.find_first_not_of(' '));
}

std::string wireText(const Wire& wire) { return whole(wire.strands) + " x " + figure(wire.diameter, 3) + " mm"; }

void appendLine(std::string& text, std::string_view label, const std::string& value) {
    std::string line(label);
    line.resize(std::max(kLabelWidth, label.size() + 1), ' ');
    text += line + value + '\n';
}

std::string padded(std::string text, std::size_t width, bool right) {
    if (text.size() >= width) return text;
    const std::string blanks(width - text.size(), ' ');
    return right ? blanks + text : text + blanks;
}

void appendAlternatives(std::string& text, const ChokeChoice& choice) {
    text += '\n';
    if (choice.alternatives.empty()) {
        text += "no other bobbin carries it\n";
        return;
    }
    text += padded("next bobbins", kLabelWidth - 1, false) + padded("turns", 6, true) + "   " +
            padded("wire", 15, false) + padded("fill", 9, true) + "   spacer\n";
    for (const BobbinDesign& design : choice.alternatives) {
        text += padded(bobbinLabel(design), kLabelWidth - 1, false) + padded(whole(design.turns), 6, true) + "   " +
                padded(wireText(design.wire), 15, false) + padded(figure(design.fill), 9, true) + "   " +
                figure(design.spacer) + " mm\n";
    }
}

std::string jsonBobbin(const BobbinDesign& design) {
    JsonObject bobbin;
    bobbin.whole("column_mm", static_cast<int>(design.W));
    bobbin.whole("stack_mm", static_cast<int>(design.S));
    bobbin.single("power_va", design.rating.power);
    bobbin.single("kr", static_cast<float>(design.Kr));
    return bobbin.close();
}

// What the winder needs of any bobbin, the chosen one and the alternatives.
void addWinding(JsonObject& object, const BobbinDesign& design) {
    object.number("turns", design.turns);
    object.number("strands", design.wire.strands);
    object.number("wire_diameter_mm", design.wire.diameter);
    object.number("fill", design.fill);
    object.number("gap_total_mm", design.gap.length);
    object.number("spacer_mm", design.spacer);
}

std::string jsonAlternative(const BobbinDesign& design) {
    JsonObject alternative;
    alternative.raw("bobbin", jsonBobbin(design));
    addWinding(alternative, design);
    return alternative.close();
}

}  // namespace

std::string chokeWarningText(ChokeWarning warning, const ChokeChoice& choice) {
    const BobbinDesign& design = choice.chosen;
    switch (warning) {
    case ChokeWarning::SmallGap:
        return "total gap " + figure(design.gap.length) + " mm below " + shortestDecimal(kSmallestReliableGap) +
               " mm, of the order of the laminations' own joints: expect less inductance than asked";
    case ChokeWarning::PowerShort:
        return "bobbin " + bobbinLabel(design) + " rates " + figure(design.rating.power) + " VA, less than the " +
               figure(choice.reactivePower) + " VA of the choke";
    case ChokeWarning::FillOver: break;
    }
    return "copper fill " + figure(design.fill) + " above the Kr " + shortestDecimal(static_cast<float>(design.Kr)) +
           " of column " + whole(design.W) + ": the winding may not go into the window";
}

std::string chokeFailureText(const ChokeInputs& inputs, const ChokeChoice& choice) {
    const std::string largest = "the largest power at these settings is " + figure(choice.largestPower) + " VA";
    if (choice.outcome == ChokeOutcome::NoBobbinCarries) {
        const std::string carried = "no bobbin carries the choke's " + figure(choice.reactivePower) + " VA";
        if (choice.reactivePower > choice.largestPower) return carried + ": " + largest;
        return carried + ": on every bobbin of the power the winding overfills the window or no air gap gives " +
               inductanceText(inputs.inductance) + " (" + largest + ")";
    }
    const BobbinDesign& d = choice.chosen;
    return "--bobbin " + whole(d.W) + "x" + whole(d.S) + ": no air gap gives " + inductanceText(inputs.inductance) +
           " with " + whole(d.turns) + (d.turns == 1 ? " turn, " : " turns, ") +
           (d.gap.reachesWindow ? "the gap reaches the window height of " + figure(1.5 * d.W) + " mm"
                                : std::string("the gap does not settle"));
}

std::string chokeSheetText(const ChokeInputs& inputs, const DesignTables& tables, const ChokeChoice& choice) {
    const BobbinDesign& d = choice.chosen;
    std::string text;
    appendLine(text, "inductance", inductanceText(inputs.inductance));
    appendLine(text, "current", figure(inputs.current) + " A");
    appendLine(text, "voltage", figure(inputs.voltage) + " V at " + whole(supplyFrequency(tables)) + " Hz");
    appendLine(text, "reactive power", figure(choice.reactivePower) + " VA");
    appendLine(text, "settings", designInputsText(inputs.rating));
    text += '\n';
    appendLine(text, inputs.bobbinImposed ? "bobbin (given)" : "bobbin", bobbinLabel(d));
    appendLine(text, "rated power", figure(d.rating.power) + " VA");
    appendLine(text, "copper fill", figure(d.fill) + " of Kr " + shortestDecimal(static_cast<float>(d.Kr)));
    appendLine(text, "turns", whole(d.turns));
    appendLine(text, "wire", wireText(d.wire));
    appendLine(text, "current density", figure(d.currentDensity) + " A/mm2");
    appendLine(text, "total air gap", figure(d.gap.length) + " mm");
    appendLine(text, "spacer", figure(d.spacer) + " mm");
    appendLine(text, "flux density", figure(d.fluxDensity) + " T");
    appendLine(text, "mean turn", figure(d.meanTurn) + " mm");
    appendLine(text, "resistance", figure(d.resistance) + " ohm at " + whole(d.windingTemperature) + " C");
    appendLine(text, "copper loss", figure(d.copperLoss) + " W");
    appendLine(text, "iron loss", figure(d.ironLoss) + " W");
    appendLine(text, "total loss", figure(d.copperLoss + d.ironLoss) + " W");
    appendLine(text, "resistive drop", figure(d.drop) + " %");
    appendLine(text, "iron mass", figure(d.ironMass) + " kg");
    appendLine(text, "copper mass", figure(d.copperMass) + " kg");
    for (ChokeWarning warning : choice.warnings) text += "warning: " + chokeWarningText(warning, choice) + '\n';
    appendAlternatives(text, choice);
    return text;
}

std::string chokeSheetJson(const ChokeInputs& inputs, const DesignTables& tables, const ChokeChoice& choice) {
    const BobbinDesign& d = choice.chosen;
    JsonObject sheet;
    sheet.number("inductance_h", inputs.inductance);
    sheet.number("current_a", inputs.current);
    sheet.number("voltage_v", inputs.voltage);
    sheet.number("frequency_hz", supplyFrequency(tables));
    sheet.number("reactive_power_va", choice.reactivePower);
    sheet.string("class", std::string_view(&inputs.rating.insulationClass.letter, 1));
    sheet.single("ws", inputs.rating.ws);
    sheet.single("ks", inputs.rating.Ks);
    sheet.single("b", inputs.rating.B);
    sheet.single("correction", inputs.rating.densityCorrection);
    sheet.raw("bobbin", jsonBobbin(d));
    sheet.raw("bobbin_imposed", inputs.bobbinImposed ? "true" : "false");
    addWinding(sheet, d);
    sheet.number("current_density_a_mm2", d.currentDensity);
    sheet.number("flux_density_t", d.fluxDensity);
    sheet.number("mean_turn_mm", d.meanTurn);
    sheet.number("resistance_ohm", d.resistance);
    sheet.number("copper_loss_w", d.copperLoss);
    sheet.number("iron_loss_w", d.ironLoss);
    sheet.number("total_loss_w", d.copperLoss + d.ironLoss);
    sheet.number("drop_pct", d.drop);
    sheet.number("iron_mass_kg", d.ironMass);
    sheet.number("copper_mass_kg", d.copperMass);
    std::string warnings = "[";
    for (ChokeWarning warning : choice.warnings) {
        if (warnings.size() > 1) warnings += ", ";
        warnings += jsonString(chokeWarningText(warning, choice));
    }
    sheet.raw("warnings", warnings + "]");
    std::string alternatives = "[";
    for (const BobbinDesign& design : choice.alternatives) {
        if (alternatives.size() > 1) alternatives += ", ";
        alternatives += jsonAlternative(design);
    }
    sheet.raw("alternatives", alternatives + "]");
    return sheet.close() + '\n';
}
