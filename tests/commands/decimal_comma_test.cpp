// A comma where a decimal point belongs gets the same refusal from every
// option of both commands, however it was typed: in a number or before a
// unit, with or without blanks about it, in a list or alone.
#include "commands/choke_command.h"
#include "commands/table_command.h"
#include "support/command_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two quantities the choke needs besides the option under test.
const std::vector<std::string> kChoke = {"--inductance", "10mH", "--current", "5"};

struct Case {
    const char* name;
    bool table;  // else choke
    std::vector<std::string> arguments;
    const char* refusal;  // after "reattanze COMMAND: "
};

TEST(DecimalComma, OneRefusalForEveryOption) {
    // clang-format off
    const std::vector<Case> cases = {
        {"table: a stacking", true, {"--stacking", "0,93"}, "--stacking 0,93: write 0.93 with a decimal point"},
        {"table: blank after the comma", true, {"--stacking", "0, 93"},
         "--stacking '0, 93': write 0.93 with a decimal point"},
        {"table: blank before the comma", true, {"--induction", "1 ,1"},
         "--induction '1 ,1': write 1.1 with a decimal point"},
        {"table: in a list", true, {"--correction", "0.9, 1,2"},
         "--correction '0.9, 1,2': write 1.2 with a decimal point"},
        {"table: a loss figure", true, {"--loss", "1,7"}, "--loss 1,7: write 1.7 with a decimal point"},
        {"table: a column in decimals", true, {"--column", "40,0"}, "--column 40,0: write 40.0 with a decimal point"},
        {"choke: a design option", false, {"--stacking", "0, 93"},
         "--stacking '0, 93': write 0.93 with a decimal point"},
        {"choke: a voltage", false, {"--voltage", "2,5"}, "--voltage 2,5: write 2.5 with a decimal point"},
        {"choke: a voltage with a blank", false, {"--voltage", "2, 5"},
         "--voltage '2, 5': write 2.5 with a decimal point"},
        {"choke: a voltage with its unit", false, {"--voltage", "2,5V"},
         "--voltage 2,5V: write 2.5V with a decimal point"},
        {"choke: a unit after a blank", false, {"--voltage", "2, 5 V"},
         "--voltage '2, 5 V': write '2.5 V' with a decimal point"},
        {"choke: a permeability", false, {"--permeability", "2500,5"},
         "--permeability 2500,5: write 2500.5 with a decimal point"},
        {"choke: a bobbin", false, {"--bobbin", "32,0x40"}, "--bobbin 32,0x40: write 32.0x40 with a decimal point"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.table ? std::vector<std::string>{} : kChoke;
        if (!c.table && c.arguments.front() == "--voltage") arguments.resize(2);  // L and V
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const CommandOutcome run = runCommand(c.table ? runTableCommand : runChokeCommand, arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, std::string(c.table ? "reattanze table: " : "reattanze choke: ") + c.refusal + "\n");
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
