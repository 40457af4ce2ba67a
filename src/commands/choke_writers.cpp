#include "commands/choke_writers.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "commands/design_json.h"
#include "commands/inputs_text.h"
#include "commands/json_text.h"
#include "common/bobbin_label.h"
#include "common/number_format.h"

namespace {

constexpr int kSheetDigits = 4;
constexpr std::size_t kLabelWidth = 19;

std::string figure(double value, int digits = kSheetDigits) { return significantDecimal(value, digits); }

// A whole number of turns, strands or millimetres; past a billion, as no
// real winding has, in the exponent form of the other figures.
std::string whole(double value) {
    if (!(value < 1e9)) return figure(value);
    return wholeNumber(value);
}

std::string inductanceText(double henries) {
    if (henries >= 1) return figure(henries) + " H";
    if (henries >= 1e-3) return figure(henries * 1e3) + " mH";
    if (henries >= 1e-6) return figure(henries * 1e6) + " uH";
    return figure(henries * 1e9) + " nH";
}

std::string turnsText(double turns) { return whole(turns) + (turns == 1 ? " turn" : " turns"); }

std::string permeabilityText(const ChokeInputs& inputs, const BobbinDesign& d) {
    const std::string mu = whole(std::round(d.permeability));
    if (inputs.permeability > 0) return mu + " (given)";
    return mu + " (" + shortestDecimal(inputs.rating.ws) + " W/kg laminations at " + shortestDecimal(inputs.rating.B) +
           " T)";
}

// "25 x 30": the page's bobbinLabel without the blank of its sign position.
std::string sheetBobbinLabel(const BobbinDesign& design) {
    const std::string label = bobbinLabel(static_cast<float>(design.W), static_cast<float>(design.S));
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
        text += padded(sheetBobbinLabel(design), kLabelWidth - 1, false) + padded(whole(design.turns), 6, true) +
                "   " + padded(wireText(design.wire), 15, false) + padded(figure(design.fill), 9, true) + "   " +
                figure(design.spacer) + " mm\n";
    }
}

// The limit that keeps the bobbins of enough power from carrying the choke.
std::string_view limitPhrase(BobbinLimit limit) {
    switch (limit) {
    case BobbinLimit::TooManyStrands: return "the wire needs more than 8 strands (foil or a larger bobbin is needed)";
    case BobbinLimit::NoGap: return "no air gap gives the inductance";
    case BobbinLimit::GapTooLarge: return "the air gap passes the 8 mm the inductance rule holds to";
    case BobbinLimit::OverSpace: return "the winding does not go into the bobbin";
    case BobbinLimit::Overheats: return "the copper loss outruns the cooling";
    case BobbinLimit::ResistiveChoke: return "the resistance exceeds the reactance";
    case BobbinLimit::FillOver: return "the copper fill passes the Kr of the column";
    case BobbinLimit::Carries:
    case BobbinLimit::PowerShort: break;
    }
    return "the power is too small";
}

// Why the imposed bobbin cannot be wound, with its figures.
std::string imposedRefusal(const ChokeInputs& inputs, const BobbinDesign& d) {
    switch (windingLimit(d)) {
    case BobbinLimit::TooManyStrands:
        return "the wire needs " + whole(d.wire.strands) + " strands of " + figure(d.wire.diameter, 3) +
               " mm, more than " + whole(kMostStrands) + ": foil or a larger bobbin is needed";
    case BobbinLimit::GapTooLarge:
        return "the total air gap of " + figure(d.gap.length) + " mm passes the " + shortestDecimal(kLargestGap) +
               " mm the inductance rule holds to";
    case BobbinLimit::OverSpace:
        if (d.winding.turnsPerLayer < 1) return "a layer of " + figure(d.winding.spaceHeight) + " mm holds no turn";
        return "the winding of " + turnsText(d.turns) + " in " + whole(d.winding.layers) + " layers is " +
               figure(d.winding.height) + " mm high, more than the bobbin's " + figure(d.winding.spaceWidth) + " mm";
    case BobbinLimit::Overheats: return "the copper loss outruns the cooling: no winding temperature settles";
    case BobbinLimit::ResistiveChoke:
        return "the resistance " + figure(d.resistance) + " ohm exceeds the reactance " + figure(d.reactance) +
               " ohm: a resistor more than a choke";
    case BobbinLimit::NoGap:
    case BobbinLimit::Carries:
    case BobbinLimit::PowerShort:
    case BobbinLimit::FillOver: break;
    }
    const std::string with = "no air gap gives " + inductanceText(inputs.inductance) + " with " + turnsText(d.turns);
    if (d.gap.noGap) return with + ": the iron alone gives less";
    return with + (d.gap.reachesWindow ? ", the gap reaches the window height of " + figure(1.5 * d.W) + " mm"
                                       : std::string(", the gap does not settle"));
}

// The bobbin's object, named `bobbin` in the open object.
void addJsonBobbin(JsonWriter& json, const BobbinDesign& design) {
    json.beginObject("bobbin");
    addJsonBobbinSize(json, design.W, design.S);
    json.single("power_va", design.rating.power);
    json.single("kr", static_cast<float>(design.Kr));
    json.end();
}

// What the winder needs of any bobbin, the chosen one and the alternatives.
void addWinding(JsonWriter& json, const BobbinDesign& design) {
    json.number("turns", design.turns);
    json.number("strands", design.wire.strands);
    json.number("wire_diameter_mm", design.wire.diameter);
    json.number("fill", design.fill);
    json.number("gap_total_mm", design.gap.length);
    json.number("spacer_mm", design.spacer);
}

}  // namespace

std::string sheetFigure(double value, int digits) { return figure(value, digits); }

std::string chokeWarningText(ChokeWarning warning, const ChokeChoice& choice) {
    const BobbinDesign& design = choice.chosen;
    switch (warning) {
    case ChokeWarning::HighDrop:
        return "resistive drop " + figure(design.drop) + " % above " + shortestDecimal(kLargestQuietDrop) + " % (Q " +
               figure(design.quality, 3) + " below 5): much of the voltage is lost in the copper";
    case ChokeWarning::PowerShort:
        return "bobbin " + sheetBobbinLabel(design) + " rates " + figure(design.rating.power) + " VA, less than the " +
               figure(choice.reactivePower) + " VA of the choke";
    case ChokeWarning::HotWinding:
        return "the winding runs at " + whole(std::round(design.windingTemperature)) + " C, above the " +
               whole(design.classTemperature) + " C of class " + std::string(1, choice.classLetter);
    case ChokeWarning::FillOver: break;
    }
    return "copper fill " + figure(design.fill) + " above the Kr " + shortestDecimal(static_cast<float>(design.Kr)) +
           " of column " + whole(design.W) + " that the rating's cooling assumes";
}

std::string chokeFailureText(const ChokeInputs& inputs, const ChokeChoice& choice) {
    const std::string largest = "the largest power at these settings is " + figure(choice.largestPower) + " VA";
    if (choice.outcome == ChokeOutcome::NoBobbinCarries) {
        const std::string carried = "no bobbin carries the choke's " + figure(choice.reactivePower) + " VA";
        if (choice.limits.empty()) return carried + ": " + largest;
        std::string reasons;
        for (BobbinLimit limit : choice.limits) {
            reasons += (reasons.empty() ? "" : ", or ") + std::string(limitPhrase(limit));
        }
        return carried + ": on every bobbin of enough power " + reasons;
    }
    const BobbinDesign& d = choice.chosen;
    return "--bobbin " + whole(d.W) + "x" + whole(d.S) + ": " + imposedRefusal(inputs, d);
}

std::string chokeSheetText(const ChokeInputs& inputs, const DesignTables& tables, const ChokeChoice& choice) {
    const BobbinDesign& d = choice.chosen;
    const BobbinWinding& w = d.winding;
    std::string text;
    appendLine(text, "inductance", inductanceText(inputs.inductance));
    appendLine(text, "current", figure(inputs.current) + " A");
    appendLine(text, "voltage", figure(inputs.voltage) + " V at " + whole(supplyFrequency(tables)) + " Hz");
    appendLine(text, "reactive power", figure(choice.reactivePower) + " VA");
    appendLine(text, "settings", designInputsText(inputs.rating));
    appendLine(text, "permeability", permeabilityText(inputs, d));
    text += '\n';
    appendLine(text, inputs.bobbinImposed ? "bobbin (given)" : "bobbin", sheetBobbinLabel(d));
    appendLine(text, "rated power", figure(d.rating.power) + " VA");
    appendLine(text, "turns",
               whole(d.turns) + (d.turns > d.turnsForFlux
                                     ? " (" + whole(d.turnsForFlux) + " at the design B, more for the gap)"
                                     : std::string()));
    appendLine(text, "wire", wireText(d.wire) + ", " + figure(w.wireOverall) + " mm over grade 1 enamel");
    appendLine(text, "current density", figure(d.currentDensity) + " A/mm2");
    appendLine(text, "copper fill", figure(d.fill) + " of Kr " + shortestDecimal(static_cast<float>(d.Kr)));
    appendLine(text, "winding space",
               figure(w.spaceWidth) + " x " + figure(w.spaceHeight) + " mm inside " + figure(w.wall) + " mm walls");
    appendLine(text, "layers",
               whole(w.layers) + " of " + whole(w.turnsPerLayer) + " turns, " + figure(w.height) + " mm of " +
                   figure(w.spaceWidth) + " mm");
    appendLine(text, "total air gap", figure(d.gap.length) + " mm");
    appendLine(
        text, "spacer",
        figure(d.spacer) + " mm; " + figure(d.spacerStock, 3) + " mm stock gives " + inductanceText(d.stockInductance));
    appendLine(text, "peak flux density", figure(d.fluxDensity) + " T");
    appendLine(text, "mean turn", figure(d.meanTurn) + " mm");
    appendLine(text, "per strand", figure(d.strandLength) + " m, " + figure(d.strandMass) + " kg");
    appendLine(text, "resistance",
               figure(d.resistance) + " ohm at " + whole(std::round(d.windingTemperature)) + " C (" +
                   figure(d.resistanceAtClass) + " at the class's " + whole(d.classTemperature) + " C, " +
                   figure(d.resistance20) + " at 20 C)");
    appendLine(text, "reactance", figure(d.reactance) + " ohm, Q " + figure(d.quality, 3));
    appendLine(text, "copper loss", figure(d.copperLoss) + " W");
    appendLine(text, "iron loss", figure(d.ironLoss) + " W");
    appendLine(text, "total loss",
               figure(d.copperLoss + d.ironLoss) + " W of the " + figure(d.dissipation) + " W the rating sheds");
    appendLine(text, "resistive drop", figure(d.drop) + " %");
    appendLine(text, "stored energy", figure(d.energy) + " J");
    appendLine(text, "iron mass", figure(d.ironMass) + " kg");
    appendLine(text, "copper mass", figure(d.copperMass) + " kg");
    for (ChokeWarning warning : choice.warnings) text += "warning: " + chokeWarningText(warning, choice) + '\n';
    appendAlternatives(text, choice);
    return text;
}

std::string chokeSheetJson(const ChokeInputs& inputs, const DesignTables& tables, const ChokeChoice& choice) {
    const BobbinDesign& d = choice.chosen;
    std::string text;
    JsonWriter sheet(text);
    sheet.beginObject();
    sheet.number("inductance_h", inputs.inductance);
    sheet.number("current_a", inputs.current);
    sheet.number("voltage_v", inputs.voltage);
    sheet.number("frequency_hz", supplyFrequency(tables));
    sheet.number("reactive_power_va", choice.reactivePower);
    addJsonDesignInputs(sheet, inputs.rating);
    sheet.number("permeability", d.permeability);
    sheet.boolean("permeability_given", inputs.permeability > 0);
    sheet.number("iron_path_mm", d.ironPath);
    sheet.number("iron_gap_mm", d.ironGap);
    addJsonBobbin(sheet, d);
    sheet.boolean("bobbin_imposed", inputs.bobbinImposed);
    sheet.number("bobbin_wall_mm", d.winding.wall);
    addWinding(sheet, d);
    sheet.number("turns_at_design_b", d.turnsForFlux);
    sheet.number("wire_overall_mm", d.winding.wireOverall);
    sheet.number("winding_space_width_mm", d.winding.spaceWidth);
    sheet.number("winding_space_height_mm", d.winding.spaceHeight);
    sheet.number("turns_per_layer", d.winding.turnsPerLayer);
    sheet.number("layers", d.winding.layers);
    sheet.number("winding_height_mm", d.winding.height);
    sheet.number("spacer_stock_mm", d.spacerStock);
    sheet.number("inductance_stock_h", d.stockInductance);
    sheet.number("current_density_a_mm2", d.currentDensity);
    sheet.number("flux_density_t", d.fluxDensity);
    sheet.number("mean_turn_mm", d.meanTurn);
    sheet.number("strand_length_m", d.strandLength);
    sheet.number("strand_mass_kg", d.strandMass);
    sheet.number("winding_temperature_c", d.windingTemperature);
    sheet.number("class_temperature_c", d.classTemperature);
    sheet.number("resistance_ohm", d.resistance);
    sheet.number("resistance_class_ohm", d.resistanceAtClass);
    sheet.number("resistance_20c_ohm", d.resistance20);
    sheet.number("reactance_ohm", d.reactance);
    sheet.number("q", d.quality);
    sheet.number("energy_j", d.energy);
    sheet.number("rated_dissipation_w", d.dissipation);
    sheet.number("copper_loss_w", d.copperLoss);
    sheet.number("iron_loss_w", d.ironLoss);
    sheet.number("total_loss_w", d.copperLoss + d.ironLoss);
    sheet.number("drop_pct", d.drop);
    sheet.number("iron_mass_kg", d.ironMass);
    sheet.number("copper_mass_kg", d.copperMass);
    sheet.beginArray("warnings");
    for (ChokeWarning warning : choice.warnings) sheet.string(chokeWarningText(warning, choice));
    sheet.end();
    sheet.beginArray("alternatives");
    for (const BobbinDesign& design : choice.alternatives) {
        sheet.beginObject();
        addJsonBobbin(sheet, design);
        addWinding(sheet, design);
        sheet.end();
    }
    sheet.end();
    sheet.end();
    text += '\n';
    return text;
}
