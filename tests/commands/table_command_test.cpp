/*
 * Runs the table command and checks its text, CSV and JSON against two references: the digits a
 * headless console draws on the result page, and the singles that computeRatingRow returns. Random
 * designs go both ways, as typed arguments into the command and as DesignInputs into Page and the
 * rating. Fixed invocations then pin the defaults, the order of a sweep, the wording of errors and
 * the end of a run whose output stops taking bytes. Columns and bobbins count from 1, and
 * loadDesignTables must fill the tables before a page is drawn or a rating computed. Status 0
 * means success, 1 a failed write and 2 bad arguments.
 */
#include "commands/table_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "commands/table_writers.h"
#include "common/answer_value.h"
#include "common/number_format.h"
#include "design/rating.h"
#include "screens/page_frame.h"
#include "screens/result_page.h"
#include "support/command_run.h"
#include "support/csv_reader.h"
#include "support/screen_dump.h"
#include "support/scripted_platform.h"

namespace {

// JSON numbers read straight to singles (strtof), so a read-back compares exactly.
using SingleJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

CommandOutcome table(const std::vector<std::string>& arguments) { return runCommand(runTableCommand, arguments); }

// Reads straight to a float, with no double between that could round a second time. The whole text
// must be used up: "0.93 " would stop at the blank and fail the expectation. After a failed read
// the result is normally the initial 0, and the test goes on because EXPECT does not return.
float single(std::string_view text) {
    float value = 0;
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(read.ec == std::errc() && read.ptr == text.data() + text.size()) << text;
    return value;
}

// Splitting at whitespace drops the padding, so two rows compare equal when their figures agree
// even if their columns are spaced differently.
std::vector<std::string> words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> result;
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

// One design as typed on the command line, and the inputs the form would hold for it.
struct Design {
    // Option names and values alternate here, and no --column or --format is among them, so a run
    // covers all columns in the text format unless a test adds to the list.
    std::vector<std::string> arguments;
    DesignInputs inputs;
};

// The draws happen in a fixed order: class, loss, stacking, induction, correction. Adding or
// moving one changes all designs that follow from the same seed. The same strings feed the
// arguments and the inputs, so a mismatch in a test can't come from different typed digits.
Design randomDesign(std::mt19937& random) {
    // Choices count from 1 while these arrays count from 0, hence the minus one below: class
    // choice 3 is 'B' and loss choice 2 is "1.7". The order has to agree with insulationClassFor
    // and lossFigureFor, or the arguments and the inputs would describe different designs.
    const char* letters = "AEBF";
    const char* losses[] = {"2.3", "1.7", "1.3"};
    const int classChoice = std::uniform_int_distribution<int>(1, 4)(random);
    const int lossChoice = std::uniform_int_distribution<int>(1, 3)(random);
    // Draws whole thousandths, both ends included, and writes them with integer arithmetic so the
    // text has exactly three decimals. The %03d keeps the inner zeros: 1050 gives 1 and 50,
    // written "1.050", where a plain %d would give "1.50".
    auto decimal = [&](int low, int high) {
        char text[16];
        const int thousandths = std::uniform_int_distribution<int>(low, high)(random);
        std::snprintf(text, sizeof text, "%d.%03d", thousandths / 1000, thousandths % 1000);
        return std::string(text);
    };
    // 0.900 to 0.960 is the range the command accepts for --stacking, and 0.900 to 1.300 the one
    // for the next two, so a drawn design is not refused.
    const std::string ks = decimal(900, 960);
    const std::string b = decimal(900, 1300);
    const std::string correction = decimal(900, 1300);
    Design design;
    design.arguments = {"--class",      std::string(1, letters[classChoice - 1]),
                        "--loss",       losses[lossChoice - 1],
                        "--stacking",   ks,
                        "--induction",  b,
                        "--correction", correction};
    design.inputs.classChoice = classChoice;
    design.inputs.insulationClass = insulationClassFor(classChoice);
    design.inputs.lossChoice = lossChoice;
    design.inputs.ws = lossFigureFor(lossChoice);
    // The expected inputs go through answerValue, the conversion for form answers, so the tests
    // also show that the command's own reading of the text lands on the same single.
    design.inputs.Ks = answerValue(ks);
    design.inputs.B = answerValue(b);
    design.inputs.densityCorrection = answerValue(correction);
    return design;
}

// The result page of one column as the headless console draws it.
struct Page {
    // Members are built in the order they are declared, and each of the next two takes the one
    // before it. Reordering them would hand a constructor an object that does not exist yet.
    ScriptedPlatform platform{""};
    Console console{platform};
    RunState state{console};

    Page(const DesignInputs& inputs, int column) {
        // The tables, the inputs and the shown column must be in the state before drawResultPage
        // reads it. The grid is drawn first, so the figures are written over it and not the other
        // way round.
        loadDesignTables(state.tables);
        state.inputs = inputs;
        state.shownColumn = column;
        drawResultGrid(console);
        drawResultPage(state);
    }

    // Both column numbers are inclusive: 5 to 13 gives nine characters, the width that the text
    // rows use for their label.
    std::string at(int row, int first, int last) const { return screenText(console.display, row, first, last); }
    // Bobbin rows stand on every second screen line from 10: bobbin 1 is on 10, bobbin 2 on 12 and
    // bobbin 6 on 20.
    int row(int bobbin) const { return 10 + 2 * (bobbin - 1); }
    std::string label(int bobbin) const { return at(row(bobbin), 5, 13); }
    // The span is as wide as the pattern for the figure: four cells for "####" here, four for
    // "#.##", five for "##.##" and six for "#.####" below. A change to a pattern's width needs the
    // matching span changed too.
    std::string power(int bobbin) const { return at(row(bobbin), 22, 25); }
    std::string density(int bobbin) const { return at(row(bobbin), 39, 42); }
    std::string drop(int bobbin) const { return at(row(bobbin), 54, 58); }
    std::string voltsPerTurn(int bobbin) const { return at(row(bobbin), 69, 74); }
};

struct RandomDesigns : ::testing::Test {
    DesignTables tables;
    std::vector<Design> designs;

    void SetUp() override {
        // GoogleTest builds a new fixture for each test, and the generator starts from the same
        // seed, so the three tests of this fixture check the same twelve designs.
        loadDesignTables(tables);
        std::mt19937 random(20261224);
        for (int i = 0; i < 12; ++i) designs.push_back(randomDesign(random));
    }

    // Takes the list by value, so the format is added to a copy and the design's own arguments
    // stay as they are.
    static std::vector<std::string> withFormat(std::vector<std::string> arguments, const char* format) {
        arguments.push_back("--format");
        arguments.push_back(format);
        return arguments;
    }

    // The held value read back reproduces the held rating, and through the page's pattern the page's digits.
    static void expectHeld(float readBack, float held, std::string_view pattern, const std::string& page) {
        // The comparison is exact, without a tolerance, because the output must carry enough
        // digits to restore the single. For example, 5.3157268 has to come back as the held value
        // and then round through "#.##" to the page's 5.32.
        EXPECT_EQ(readBack, held);
        EXPECT_EQ(formatPattern(pattern, readBack), page);
    }
};

// Walks the output line by line in the order it must have: one legend, then for each column an
// empty line, a heading and one row per bobbin. A line too many or too few shifts the rest and
// shows up in the checks that follow.
TEST_F(RandomDesigns, TextRowsAreThePageDigits) {
    for (const Design& design : designs) {
        const CommandOutcome run = table(design.arguments);
        ASSERT_EQ(run.status, 0);
        std::istringstream lines(run.out);
        std::string line;
        std::getline(lines, line);  // the names of the figures
        for (int column = 1; column <= kColumnCount; ++column) {
            SCOPED_TRACE("column " + std::to_string(column));
            // A page shows one column, so a new one is drawn for each block of the text.
            const Page page(design.inputs, column);
            std::getline(lines, line);
            EXPECT_EQ(line, "");
            std::getline(lines, line);
            const std::vector<std::string> heading = words(line);
            // The heading is read by word position, as in "class B ws 1.7 W/kg Ks 0.93 B 1.1 T
            // correction 1 column 25 mm Kr 0.32". Units count as words: Ks is word 6, the column
            // 13 and Kr 16. The count is asserted first because the indexing below would otherwise
            // run past the end.
            ASSERT_EQ(heading.size(), 17u) << line;
            EXPECT_EQ(heading[1], std::string(1, design.inputs.insulationClass.letter));
            EXPECT_EQ(single(heading[6]), design.inputs.Ks);
            EXPECT_EQ(single(heading[8]), design.inputs.B);
            EXPECT_EQ(single(heading[11]), design.inputs.densityCorrection);
            EXPECT_EQ("COLONNA " + heading[13], page.at(3, 35, 44));
            // The heading gives Kr in full while the page shows two decimals, so it is rounded
            // through the page's pattern before comparing.
            EXPECT_EQ(formatPattern("#.##", single(heading[16])), page.at(5, 57, 60));
            for (int bobbin = 1; bobbin <= kBobbinCount; ++bobbin) {
                std::getline(lines, line);
                const std::string pageRow = page.label(bobbin) + " " + page.power(bobbin) + " " + page.density(bobbin) +
                                            " " + page.drop(bobbin) + " " + page.voltsPerTurn(bobbin);
                // The figures are compared word by word because the page spreads them wider than
                // the text does. The label is then compared by position, which also pins its inner
                // padding.
                EXPECT_EQ(words(line), words(pageRow)) << line;
                EXPECT_EQ(line.substr(0, 9), page.label(bobbin));
            }
        }
        // Nothing may follow the last bobbin of the last column.
        EXPECT_FALSE(std::getline(lines, line)) << line;
    }
}

TEST_F(RandomDesigns, CsvValuesReadBackAsTheHeldSingles) {
    for (const Design& design : designs) {
        const CommandOutcome run = table(withFormat(design.arguments, "csv"));
        ASSERT_EQ(run.status, 0);
        const std::optional<CsvRecords> records = readCsv(run.out);
        ASSERT_TRUE(records.has_value());
        // One design gives one header record and 7 columns of 6 bobbins, 43 records in all.
        // Asserting this keeps the running index below inside the list.
        ASSERT_EQ(records->size(), 1u + kColumnCount * kBobbinCount);
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), kCsvHeader);
        // Record 0 is the header. The index is not reset between columns, so this also checks that
        // the records run column by column, with the bobbins in order within each.
        std::size_t next = 1;
        for (int column = 1; column <= kColumnCount; ++column) {
            const Page page(design.inputs, column);
            for (int bobbin = 1; bobbin <= kBobbinCount; ++bobbin) {
                SCOPED_TRACE("column " + std::to_string(column) + " bobbin " + std::to_string(bobbin));
                const std::vector<std::string>& record = (*records)[next++];
                ASSERT_EQ(record.size(), 12u);
                // The full single is computed here because the page holds only rounded digits. The
                // page then serves as a second, independent check on the same figure.
                const RatingRow held = computeRatingRow(design.inputs, tables, column, bobbin);
                EXPECT_EQ(record[0], std::string(1, design.inputs.insulationClass.letter));
                EXPECT_EQ(single(record[1]), design.inputs.ws);
                EXPECT_EQ(single(record[2]), design.inputs.Ks);
                EXPECT_EQ(single(record[3]), design.inputs.B);
                EXPECT_EQ(single(record[4]), design.inputs.densityCorrection);
                // The CSV has the two measures in separate fields, so they are joined again in the
                // form of the page's label, and words() evens out the padding.
                EXPECT_EQ(words(record[5] + " x " + record[6]), words(page.label(bobbin)));
                // Both measures are written as whole numbers, 25 and not 25.0.
                EXPECT_EQ(record[5].find('.'), std::string::npos);
                EXPECT_EQ(record[6].find('.'), std::string::npos);
                EXPECT_EQ(single(record[7]), tables.Kr[column]);
                expectHeld(single(record[8]), held.power, "####", page.power(bobbin));
                expectHeld(single(record[9]), held.currentDensity, "#.##", page.density(bobbin));
                expectHeld(single(record[10]), held.voltageDrop, "##.##", page.drop(bobbin));
                expectHeld(single(record[11]), held.voltsPerTurn, "#.####", page.voltsPerTurn(bobbin));
            }
        }
    }
}

TEST_F(RandomDesigns, JsonValuesReadBackAsTheHeldSingles) {
    for (const Design& design : designs) {
        const CommandOutcome run = table(withFormat(design.arguments, "json"));
        ASSERT_EQ(run.status, 0);
        // Validity is asserted before parsing, since parse throws on malformed text and would end
        // the test with a less useful message.
        ASSERT_TRUE(SingleJson::accept(run.out));
        const SingleJson document = SingleJson::parse(run.out);
        ASSERT_EQ(document.size(), 1u);
        // One combination of inputs makes one table. Checking with at() first also matters for the
        // next line, because operator[] on a const document requires the key to exist.
        ASSERT_EQ(document.at("tables").size(), 1u);
        const SingleJson& inputs = document["tables"][0];
        EXPECT_EQ(inputs.at("class"), std::string(1, design.inputs.insulationClass.letter));
        EXPECT_EQ(inputs.at("ws").get<float>(), design.inputs.ws);
        EXPECT_EQ(inputs.at("ks").get<float>(), design.inputs.Ks);
        EXPECT_EQ(inputs.at("b").get<float>(), design.inputs.B);
        EXPECT_EQ(inputs.at("correction").get<float>(), design.inputs.densityCorrection);
        const SingleJson& bobbins = inputs.at("bobbins");
        // The bobbins of all columns lie in one flat array of 42 entries, so the column has to be
        // read from each entry and the index runs on across columns.
        ASSERT_EQ(bobbins.size(), static_cast<std::size_t>(kColumnCount * kBobbinCount));
        std::size_t next = 0;
        for (int column = 1; column <= kColumnCount; ++column) {
            const Page page(design.inputs, column);
            for (int bobbin = 1; bobbin <= kBobbinCount; ++bobbin) {
                SCOPED_TRACE("column " + std::to_string(column) + " bobbin " + std::to_string(bobbin));
                const SingleJson& row = bobbins[next++];
                // The seven members are the two measures, Kr and the four figures checked below,
                // so an added or dropped member fails here.
                ASSERT_EQ(row.size(), 7u);
                const RatingRow held = computeRatingRow(design.inputs, tables, column, bobbin);
                // The parser types 25 as an integer and 25.0 as a float, so this pins the way the
                // number is written, which the value comparison below would not notice.
                EXPECT_TRUE(row.at("column_mm").is_number_integer());
                EXPECT_TRUE(row.at("stack_mm").is_number_integer());
                EXPECT_EQ(row.at("column_mm").get<float>(), tables.columnWidth[column]);
                EXPECT_EQ(row.at("stack_mm").get<float>(), tables.stackHeight[column][bobbin]);
                EXPECT_EQ(row.at("kr").get<float>(), tables.Kr[column]);
                expectHeld(row.at("power_va").get<float>(), held.power, "####", page.power(bobbin));
                expectHeld(row.at("current_density_a_mm2").get<float>(), held.currentDensity, "#.##",
                           page.density(bobbin));
                expectHeld(row.at("voltage_drop_pct").get<float>(), held.voltageDrop, "##.##", page.drop(bobbin));
                expectHeld(row.at("volts_per_turn").get<float>(), held.voltsPerTurn, "#.####",
                           page.voltsPerTurn(bobbin));
            }
        }
    }
}

TEST(TableCommand, DefaultsFirstBobbinInEachFormat) {
    const CommandOutcome csv = table({"--format=csv", "--column=25"});
    // Cuts out the second line with its line end. With the first newline at p and the second at q,
    // the text starts at p + 1 and is q - p long, so it includes the newline at q.
    EXPECT_EQ(csv.out.substr(csv.out.find('\n') + 1, csv.out.find('\n', csv.out.find('\n') + 1) - csv.out.find('\n')),
              "B,1.7,0.93,1.1,1,25,25,0.32,113.17814,5.3157268,12.9697485,0.14194125\n");

    const CommandOutcome text = table({"--column", "25"});
    std::istringstream lines(text.out);
    std::string legend, blank, heading, first;
    std::getline(lines, legend);
    std::getline(lines, blank);
    std::getline(lines, heading);
    std::getline(lines, first);
    EXPECT_EQ(heading, "class B  ws 1.7 W/kg  Ks 0.93  B 1.1 T  correction 1  column 25 mm  Kr 0.32");
    // The same bobbin as the CSV line above, rounded for reading: 113.17814 becomes 113, 5.3157268
    // becomes 5.32, 12.9697485 becomes 12.97 and 0.14194125 becomes 0.1419.
    EXPECT_EQ(first, " 25 x 25     113   5.32   12.97   0.1419");
    // The names stand over their figures.
    EXPECT_EQ(legend.size(), first.size());
    // The unit is right-aligned with the figure: the cells over "113" hold a blank and then VA.
    EXPECT_EQ(legend.substr(first.find("113"), 3), " VA");
}

TEST(TableCommand, ExtremeCornersStayValidCsvAndJson) {
    const std::vector<std::string> sweep = {"--class",  "A,F",         "--loss",  "2.3,1.3",      "--stacking",
                                            "0.9,0.96", "--induction", "0.9,1.3", "--correction", "0.9,1.3"};
    std::vector<std::string> csv = sweep;
    csv.insert(csv.end(), {"--format", "csv"});
    std::vector<std::string> json = sweep;
    json.insert(json.end(), {"--format", "json"});
    const CommandOutcome csvRun = table(csv);
    const CommandOutcome jsonRun = table(json);
    const std::optional<CsvRecords> records = readCsv(csvRun.out);
    ASSERT_TRUE(records.has_value());
    // Two values for each of five options give 2^5 = 32 combinations, each with 7 x 6 = 42
    // bobbins, plus the header.
    EXPECT_EQ(records->size(), 1u + 32 * 42);
    ASSERT_TRUE(SingleJson::accept(jsonRun.out));
    // A JSON table stands for one combination of inputs, with all its columns inside, so there are
    // 32 and not 32 x 7.
    EXPECT_EQ(SingleJson::parse(jsonRun.out).at("tables").size(), 32u);
}

TEST(TableCommand, SweepOrderAndCount) {
    // The values are typed in descending or mixed order so that sorting them would fail the test,
    // and the small "a" has to come out as "A".
    const CommandOutcome run = table({"--class", "F,a", "--loss", "1.3,2.3", "--stacking", "0.96,0.9", "--induction",
                                      "1.3,0.9", "--correction", "1.3,0.9", "--column", "50,28", "--format", "csv"});
    ASSERT_EQ(run.status, 0);
    const std::optional<CsvRecords> records = readCsv(run.out);
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 1u + 32 * 2 * 6);
    // Class, loss, stacking, induction, correction, column, stack for row n.
    auto key = [&](std::size_t n) {
        const std::vector<std::string>& r = (*records)[n];
        return r[0] + " " + r[1] + " " + r[2] + " " + r[3] + " " + r[4] + " " + r[5] + " " + r[6];
    };
    // The last option varies fastest. A combination fills 2 columns x 6 bobbins = 12 rows, so the
    // correction changes after 12 rows, the induction after 24, the stacking after 48, the loss
    // after 96 and the class after 192. With the header at 0, those changes first show at rows 13,
    // 25, 49, 97 and 193.
    EXPECT_EQ(key(1), "F 1.3 0.96 1.3 1.3 50 50");
    EXPECT_EQ(key(6), "F 1.3 0.96 1.3 1.3 50 100");
    EXPECT_EQ(key(7), "F 1.3 0.96 1.3 1.3 28 28");
    EXPECT_EQ(key(12), "F 1.3 0.96 1.3 1.3 28 55");
    EXPECT_EQ(key(13), "F 1.3 0.96 1.3 0.9 50 50");
    EXPECT_EQ(key(25), "F 1.3 0.96 0.9 1.3 50 50");
    EXPECT_EQ(key(49), "F 1.3 0.9 1.3 1.3 50 50");
    EXPECT_EQ(key(97), "F 2.3 0.96 1.3 1.3 50 50");
    EXPECT_EQ(key(193), "A 1.3 0.96 1.3 1.3 50 50");
    EXPECT_EQ(key(384), "A 2.3 0.9 0.9 0.9 28 55");
    // Every line's figures are the rating of the inputs that line states.
    DesignTables tables;
    loadDesignTables(tables);
    for (std::size_t n = 1; n < records->size(); ++n) {
        SCOPED_TRACE(key(n));
        const std::vector<std::string>& r = (*records)[n];
        DesignInputs inputs;
        for (int choice = 1; choice <= kClassCount; ++choice) {
            if (r[0] == std::string(1, insulationClassFor(choice).letter))
                inputs.insulationClass = insulationClassFor(choice);
        }
        inputs.ws = single(r[1]);
        inputs.Ks = single(r[2]);
        inputs.B = single(r[3]);
        inputs.densityCorrection = single(r[4]);
        // The record names its bobbin by measures, so the indices are found by searching the
        // tables. 0 means not found, as real indices start at 1, and the assertion below stops the
        // test before such an index reaches the rating.
        int column = 0;
        int bobbin = 0;
        for (int c = 1; c <= kColumnCount; ++c) {
            for (int b = 1; b <= kBobbinCount; ++b) {
                if (tables.columnWidth[c] == single(r[5]) && tables.stackHeight[c][b] == single(r[6])) {
                    column = c;
                    bobbin = b;
                }
            }
        }
        ASSERT_NE(column, 0);
        const RatingRow held = computeRatingRow(inputs, tables, column, bobbin);
        EXPECT_EQ(single(r[8]), held.power);
        EXPECT_EQ(single(r[9]), held.currentDensity);
        EXPECT_EQ(single(r[10]), held.voltageDrop);
        EXPECT_EQ(single(r[11]), held.voltsPerTurn);
    }

    const CommandOutcome text = table({"--class", "F,A", "--induction", "1.3,0.9,1.0", "--column", "50,28"});
    std::size_t headings = 0;
    std::istringstream lines(text.out);
    for (std::string line; std::getline(lines, line);) headings += line.starts_with("class ");
    // The text repeats the heading for each column: 2 classes x 3 inductions x 2 columns = 12.
    EXPECT_EQ(headings, 2u * 3u * 2u);

    const CommandOutcome json =
        table({"--class", "F,A", "--induction", "1.3,0.9,1.0", "--column", "50,28", "--format", "json"});
    const SingleJson document = SingleJson::parse(json.out);
    // The same sweep in JSON has 2 x 3 = 6 tables, because the columns share one. Table 1 is
    // therefore the second induction of class F, table 3 the first of class A, and entry 6 of the
    // bobbins the first one of the second column.
    ASSERT_EQ(document.at("tables").size(), 6u);
    EXPECT_EQ(document["tables"][0]["class"], "F");
    EXPECT_EQ(document["tables"][1]["b"].get<float>(), 0.9f);
    EXPECT_EQ(document["tables"][3]["class"], "A");
    EXPECT_EQ(document["tables"][0]["bobbins"][6]["column_mm"], 28);
}

// The whole message is compared. A bad value in a sweep is named alone, as 1.4 is in 0.9,1.0,1.4,
// while an empty or doubled item quotes the whole list, because the fault lies in how the items
// stand together.
TEST(TableCommand, BadInvocationsWriteOneLineAndNothingElse) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"out of range", {"--stacking", "0.97"}, "--stacking 0.97: outside 0.90-0.96"},
        {"out of range in a sweep", {"--induction=0.9,1.0,1.4"}, "--induction 1.4: outside 0.90-1.30"},
        {"unknown letter", {"--class", "A,C"}, "--class C: not one of A, E, B, F"},
        {"malformed number", {"--correction", "1,O"}, "--correction O: not a number, expected a decimal in 0.90-1.30"},
        {"empty list item", {"--column", "25,,50"},
         "--column 25,,50: empty item in the list, expected one of 25, 28, 32, 36, 40, 45, 50"},
        {"unknown option", {"--colours"},
         "--colours: unknown option; the options are --class, --loss, --stacking, --induction, --correction, "
         "--column, --format, --help"},
        {"unknown format", {"--format", "xml"}, "--format xml: not one of text, csv, json"},
        {"format list", {"--format", "csv,json"}, "--format csv,json: not one of text, csv, json"},
        {"empty format", {"--format="}, "--format: no value, expected one of text, csv, json"},
        {"repeated option", {"--class", "A", "--class", "F"}, "--class F: given more than once"},
        {"missing value", {"--loss"}, "--loss: no value, expected one of 2.3, 1.7, 1.3"},
        {"operand", {"--column", "25", "B"}, "B: unexpected argument"},
        {"an error after a good sweep is still an error", {"--class", "A,E,B,F", "--loss", "1.5"},
         "--loss 1.5: not one of 2.3, 1.7, 1.3"},
        {"a class given twice", {"--class", "A,A"}, "--class A,A: A given twice"},
        {"a column given twice", {"--column", "25,25"}, "--column 25,25: 25 given twice"},
        {"one stacking written two ways", {"--stacking", "0.93,.93"}, "--stacking 0.93,.93: 0.93 and .93 are the same value"},
        {"a decimal comma", {"--correction", "0,9"},
         "--correction 0,9: write 0.9 with a decimal point"},
        {"a zero width space behind a class", {"--class", "A\u200B"}, "--class $'A\\u200b': not one of A, E, B, F"},
        {"a right-to-left override in a value", {"--column", "\u202E" "52"}, "--column $'\\u202e52': not one of 25, 28, 32, 36, 40, 45, 50"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandOutcome run = table(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "reattanze table: " + std::string(c.message) + "\n");
        // Nothing may reach the output before the arguments have all been checked, even when the
        // bad option comes after a valid sweep.
        EXPECT_EQ(run.out, "");
    }
}

// An argument's control bytes reach stderr escaped, wherever the argument stands.
TEST(TableCommand, HostileArgumentsGiveOneQuotedLine) {
    struct Case {
        const char* name;
        // A literal is split after \x9b because a hex escape takes as many hex digits as follow
        // and would swallow the 2. In the messages a doubled backslash stands for the one
        // backslash that is printed.
        std::vector<std::string> arguments;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"a forged line in a class", {"--class", "B\nreattanze table: forged line"},
         "--class $'B\\nreattanze table: forged line': not one of A, E, B, F"},
        {"a screen clear as the stacking", {"--stacking", "\x1b[2J"},
         "--stacking $'\\e[2J': not a number, expected a decimal in 0.90-0.96"},
        {"in a list", {"--induction=1.0,\x1b[31m"},
         "--induction $'\\e[31m': not a number, expected a decimal in 0.90-1.30"},
        {"a format", {"--format", "csv\r"}, "--format $'csv\\r': not one of text, csv, json"},
        {"an unknown option", {"--\x1b[2J"},
         "$'--\\e[2J': unknown option; the options are --class, --loss, --stacking, --induction, --correction, "
         "--column, --format, --help"},
        {"an operand", {"\x9b" "2J"}, "$'\\x9b2J': unexpected argument"},
        {"a repeated option", {"--loss", "1.7", "--loss", "\b\b\b"}, "--loss $'\\b\\b\\b': given more than once"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandOutcome run = table(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "reattanze table: " + std::string(c.message) + "\n");
        EXPECT_TRUE(isOneCleanLine(run.err));
        EXPECT_EQ(run.out, "");
    }
}

// Takes the first `limit` bytes, then refuses every write, as a full disk does.
class FullAfter : public std::streambuf {
public:
    explicit FullAfter(std::size_t limit) : limit_(limit) {}
    std::size_t taken = 0;

protected:
    // A block is taken whole or not at all. Returning less than count makes the ostream set its
    // badbit, which is how the command can learn of the failure. The bytes are only counted, so a
    // huge output costs no memory.
    std::streamsize xsputn(const char*, std::streamsize count) override {
        const std::size_t n = static_cast<std::size_t>(count);
        if (taken + n > limit_) return 0;
        taken += n;
        return count;
    }
    // No put area is ever set, so single characters arrive here and not in xsputn. Passing an
    // empty string with a count of 1 works because xsputn never reads the pointer. not_eof keeps
    // the success value distinct from eof.
    int_type overflow(int_type c) override { return xsputn("", 1) == 1 ? traits_type::not_eof(c) : traits_type::eof(); }

private:
    std::size_t limit_;
};

// Every value from low to high in steps of 1/scale, as a list.
std::string steps(int low, int high, int scale) {
    std::string list;
    for (int v = low; v <= high; ++v) {
        list += (list.empty() ? "" : ",") + std::to_string(v / scale) + "." +
                std::string(std::to_string(scale).size() - 1 - std::to_string(v % scale).size(), '0') +
                std::to_string(v % scale);
    }
    return list;
}

TEST(TableCommand, ASweepTooBigToHoldStopsAtTheFirstFailedWrite) {
    // 4 x 3 x 61 x 4001 x 4001 combinations: their inputs alone would take hundreds of gigabytes.
    const std::vector<std::string> arguments = {"--class",      "A,E,B,F",
                                                "--loss",       "2.3,1.7,1.3",
                                                "--stacking",   steps(900, 960, 1000),
                                                "--induction",  steps(9000, 13000, 10000),
                                                "--correction", steps(9000, 13000, 10000),
                                                "--format",     "csv"};
    // Checks the generated lists themselves, at both ends, so that a slip in steps() is not
    // mistaken for a fault of the command. Items 5 and 7 are the values of --stacking and
    // --induction.
    EXPECT_EQ(arguments[5].substr(0, 12), "0.900,0.901,");
    EXPECT_EQ(arguments[7].substr(arguments[7].size() - 14), ",1.2999,1.3000");
    FullAfter full(1 << 20);
    std::ostream out(&full);
    std::ostringstream err;
    // Called directly and not through table(), because the test needs its own stream in place of
    // captured output.
    EXPECT_EQ(runTableCommand(arguments, out, err), 1);
    // More than half of the allowed mebibyte was taken, so rows were really being written when the
    // failure came. The command reports it by its status alone and leaves err empty.
    EXPECT_GT(full.taken, 1u << 19);
    EXPECT_EQ(err.str(), "");
}

// A list as a spreadsheet writes it, blanks after the commas, is the same list.
TEST(TableCommand, BlanksAfterTheCommasAreTheSameList) {
    const CommandOutcome spaced = table({"--class", "A, F", "--column", "25, 50", "--format", "csv"});
    const CommandOutcome plain = table({"--class", "A,F", "--column", "25,50", "--format", "csv"});
    EXPECT_EQ(spaced.status, 0);
    EXPECT_EQ(spaced.err, "");
    EXPECT_EQ(spaced.out, plain.out);
    // A header and 2 classes x 2 columns x 6 bobbins make 25 lines. Without this, two outputs that
    // were both empty would pass as equal.
    EXPECT_EQ(std::ranges::count(spaced.out, '\n'), 1 + 2 * 2 * 6);
}

TEST(TableCommand, Help) {
    // --help after a valid option still prints the usage to the output, with status 0 and no
    // table.
    const CommandOutcome run = table({"--class", "F", "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, tableUsageText());
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with("Usage: reattanze table "));
}

}  // namespace
