#include "commands/table_writers.h"

#include <string>
#include <string_view>

#include "commands/design_json.h"
#include "commands/inputs_text.h"
#include "commands/json_text.h"
#include "common/bobbin_label.h"
#include "common/number_format.h"
#include "design/rating.h"

namespace {

// The bobbin labels padded to the longest, " 50 x 100".
constexpr std::size_t kLabelWidth = 9;
constexpr std::string_view kFigureGap = "   ";

// The page's patterns of the four figures, and the names the text format
// gives them, each right-aligned over its figure.
struct Figure {
    std::string_view pattern;
    std::string_view name;
};
constexpr Figure kFigures[] = {{"####", "VA"}, {"#.##", "A/mm2"}, {"##.##", "%"}, {"#.####", "V/turn"}};

// " mm x mm      VA  A/mm2       %  V/turn": what each column of figures is.
std::string textLegend() {
    std::string line = " mm x mm";
    line.resize(kLabelWidth, ' ');
    std::size_t end = kLabelWidth;
    for (const Figure& figure : kFigures) {
        end += kFigureGap.size() + figure.pattern.size();
        line.resize(end - figure.name.size(), ' ');
        line += figure.name;
    }
    return line;
}

void appendTextRow(std::string& text, const DesignTables& tables, const DesignInputs& inputs, int column, int bobbin) {
    const RatingRow rating = computeRatingRow(inputs, tables, column, bobbin);
    std::string label = bobbinLabel(tables.columnWidth[column], tables.stackHeight[column][bobbin]);
    label.resize(kLabelWidth, ' ');
    const float figures[] = {rating.power, rating.currentDensity, rating.voltageDrop, rating.voltsPerTurn};
    text += label;
    for (std::size_t i = 0; i < std::size(kFigures); ++i) {
        text += kFigureGap;
        text += formatPattern(kFigures[i].pattern, figures[i]);
    }
    text += '\n';
}

// "B,1.7,0.93,1.1,1,": the inputs that start every CSV line of a combination.
std::string csvInputs(const DesignInputs& inputs) {
    std::string text(1, inputs.insulationClass.letter);
    for (float value : {inputs.ws, inputs.Ks, inputs.B, inputs.densityCorrection}) {
        text += ',';
        appendShortestDecimal(text, value);
    }
    text += ',';
    return text;
}

void appendCsvRow(std::string& text, const std::string& inputs, const DesignTables& tables, const DesignInputs& design,
                  int column, int bobbin) {
    const RatingRow rating = computeRatingRow(design, tables, column, bobbin);
    text += inputs;
    appendWholeNumber(text, tables.columnWidth[column]);
    text += ',';
    appendWholeNumber(text, tables.stackHeight[column][bobbin]);
    for (float value :
         {tables.Kr[column], rating.power, rating.currentDensity, rating.voltageDrop, rating.voltsPerTurn}) {
        text += ',';
        appendShortestDecimal(text, value);
    }
    text += '\n';
}

// One bobbin's object, an item of the open array.
void addJsonBobbin(JsonWriter& json, const DesignTables& tables, const DesignInputs& inputs, int column, int bobbin) {
    const RatingRow rating = computeRatingRow(inputs, tables, column, bobbin);
    json.beginObject();
    addJsonBobbinSize(json, tables.columnWidth[column], tables.stackHeight[column][bobbin]);
    json.single("kr", tables.Kr[column]);
    json.single("power_va", rating.power);
    json.single("current_density_a_mm2", rating.currentDensity);
    json.single("voltage_drop_pct", rating.voltageDrop);
    json.single("volts_per_turn", rating.voltsPerTurn);
    json.end();
}

// The object of one combination, an item of the open array, its bobbins one
// to a line.
void addJsonTable(JsonWriter& json, const DesignTables& tables, const DesignInputs& inputs,
                  std::span<const int> columns) {
    json.beginObject();
    addJsonDesignInputs(json, inputs);
    json.beginArray("bobbins", jsonOnePerLine(2));
    for (int column : columns) {
        for (int bobbin = 1; bobbin <= kBobbinCount; ++bobbin) addJsonBobbin(json, tables, inputs, column, bobbin);
    }
    json.end();
    json.end();
}

}  // namespace

void writeTextTables(std::ostream& out, const DesignTables& tables, const DesignChoices& choices) {
    out << textLegend() << '\n';
    std::string text;
    forEachDesignCombination(choices, [&](const DesignInputs& inputs) {
        const std::string heading = designInputsText(inputs);
        text.clear();
        for (int column : choices.columns) {
            text += "\n" + heading + "  column " + shortestDecimal(tables.columnWidth[column]) + " mm  Kr " +
                    shortestDecimal(tables.Kr[column]) + "\n";
            for (int bobbin = 1; bobbin <= kBobbinCount; ++bobbin) appendTextRow(text, tables, inputs, column, bobbin);
        }
        return static_cast<bool>(out.write(text.data(), static_cast<std::streamsize>(text.size())));
    });
}

void writeCsvTables(std::ostream& out, const DesignTables& tables, const DesignChoices& choices) {
    out << kCsvHeader << '\n';
    std::string text;
    forEachDesignCombination(choices, [&](const DesignInputs& inputs) {
        const std::string prefix = csvInputs(inputs);
        text.clear();
        for (int column : choices.columns) {
            for (int bobbin = 1; bobbin <= kBobbinCount; ++bobbin) {
                appendCsvRow(text, prefix, tables, inputs, column, bobbin);
            }
        }
        return static_cast<bool>(out.write(text.data(), static_cast<std::streamsize>(text.size())));
    });
}

void writeJsonTables(std::ostream& out, const DesignTables& tables, const DesignChoices& choices) {
    // Written out a combination at a time, the writer keeping its place
    // while the text is cleared.
    std::string text;
    JsonWriter json(text);
    json.beginObject();
    json.beginArray("tables", jsonOnePerLine(0));
    const auto flush = [&] {
        return static_cast<bool>(out.write(text.data(), static_cast<std::streamsize>(text.size())));
    };
    flush();
    forEachDesignCombination(choices, [&](const DesignInputs& inputs) {
        text.clear();
        addJsonTable(json, tables, inputs, choices.columns);
        return flush();
    });
    text.clear();
    json.end();
    json.end();
    text += '\n';
    flush();
}
