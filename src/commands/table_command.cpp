#include "commands/table_command.h"

#include <array>

#include "commands/command_options.h"
#include "commands/design_options.h"
#include "commands/output_format.h"
#include "commands/table_writers.h"
#include "common/exit_status.h"

namespace {

constexpr std::string_view kCommand = "table";

constexpr std::array<OutputFormat, 3> kFormats = {OutputFormat::Text, OutputFormat::Csv, OutputFormat::Json};

// The design options, then --format.
constexpr std::array<CommandOption, kDesignOptions.size() + 1> tableOptions() {
    std::array<CommandOption, kDesignOptions.size() + 1> options{};
    for (std::size_t i = 0; i < kDesignOptions.size(); ++i) options[i] = kDesignOptions[i];
    options.back() = {"format", true, "one of text, csv, json"};
    return options;
}
constexpr std::array<CommandOption, kDesignOptions.size() + 1> kTableOptions = tableOptions();

int refuse(std::ostream& err, std::string_view refusal) {
    err << refusalLine(kCommand, refusal);
    return kExitUsage;
}

}  // namespace

int runTableCommand(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
    const CommandArguments given = readCommandArguments(kTableOptions, arguments);
    if (!given.refusal.empty()) return refuse(err, given.refusal);
    if (given.help) {
        out << tableUsageText();
        return kExitSuccess;
    }

    DesignChoices choices = defaultDesignChoices();
    OutputFormat format = OutputFormat::Text;
    for (const GivenOption& option : given.options) {
        const std::optional<DesignOption> design = designOptionNamed(option.name);
        const std::string refusal = design ? readDesignOption(*design, option.value, ValueCount::List, choices)
                                           : readFormatOption(option.value, kFormats, format);
        if (!refusal.empty()) return refuse(err, refusal);
    }

    DesignTables tables;
    loadDesignTables(tables);
    switch (format) {
    case OutputFormat::Text: writeTextTables(out, tables, choices); break;
    case OutputFormat::Csv: writeCsvTables(out, tables, choices); break;
    case OutputFormat::Json: writeJsonTables(out, tables, choices); break;
    case OutputFormat::Svg: break;  // a drawing is the choke's alone: kFormats refuses it
    }
    // The stream's owner knows why a write failed and says so.
    return out.flush() ? kExitSuccess : kExitWriteError;
}

std::string tableUsageText() {
    std::string designLines;
    for (std::size_t i = 0; i < kDesignOptions.size(); ++i)
        designLines += designOptionUsage(static_cast<DesignOption>(i));
    return "Usage: reattanze table [--class A|E|B|F] [--loss 2.3|1.7|1.3] [--stacking KS]\n"
           "                       [--induction B] [--correction C]\n"
           "                       [--column 25|28|32|36|40|45|50] [--format text|csv|json]\n"
           "Writes the design tables of the result pages to standard output: for each\n"
           "column its six bobbins with the maximum power (VA), the current density\n"
           "(A/mm2), the voltage drop (%) and the volts per turn.\n"
           "\n" +
           designLines +
           "  --format FORMAT    text (default), csv or json\n"
           "  --help             show this text and exit\n"
           "\n"
           "Every option but --format and --help takes a comma-separated list (A,F or\n"
           "A, F), each value in it once, and the output holds every combination, in the\n"
           "order class, loss, stacking, induction, correction, the last varying fastest;\n"
           "within one combination the columns in the order given. Numbers are plain\n"
           "decimals with a decimal point (0.93, .93, 1): 0,9 is refused, write 0.9.\n"
           "\n"
           "Examples:\n"
           "  reattanze table --column 25\n"
           "  reattanze table --format csv --induction 0.9,1.0,1.1,1.2,1.3 --class A,F\n"
           "  reattanze table --format json --column 50 --stacking 0.95\n";
}
