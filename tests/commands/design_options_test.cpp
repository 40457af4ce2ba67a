#include "commands/design_options.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/answer_value.h"
#include "design/input_ranges.h"

namespace {

std::vector<float> valuesOf(DesignOption option, const DesignChoices& choices) {
    std::vector<float> values;
    auto add = [&](const auto& list) {
        for (auto v : list) values.push_back(static_cast<float>(v));
    };
    switch (option) {
    case DesignOption::Class: add(choices.classChoices); break;
    case DesignOption::Loss: add(choices.lossChoices); break;
    case DesignOption::Stacking: add(choices.Ks); break;
    case DesignOption::Induction: add(choices.B); break;
    case DesignOption::Correction: add(choices.densityCorrection); break;
    case DesignOption::Column: add(choices.columns); break;
    }
    return values;
}

TEST(DesignOptions, AcceptedValuesReplaceTheDefault) {
    struct Case {
        const char* name;
        DesignOption option;
        const char* value;
        std::vector<float> values;
    };
    const Case cases[] = {
        {"class letters in either case, in the order given", DesignOption::Class, "f,a,E,b", {4, 1, 2, 3}},
        {"loss figures", DesignOption::Loss, "1.3,2.3,1.70", {3, 1, 2}},
        {"loss figure rounding to the held single", DesignOption::Loss, "1.7000000001", {2}},
        {"stacking forms of a plain decimal", DesignOption::Stacking, "0.90,.93,0.96", {0.9f, 0.93f, 0.96f}},
        {"stacking rounding to the bound's single", DesignOption::Stacking, "0.960000001", {0.96f}},
        {"induction bounds", DesignOption::Induction, "0.9,1.3", {0.9f, 1.3f}},
        {"correction whole number", DesignOption::Correction, "1,1.10", {1.0f, 1.1f}},
        {"columns by width, in the order given", DesignOption::Column, "50,25,36.0", {7, 1, 4}},
        {"blanks after the commas, as a spreadsheet writes a list", DesignOption::Class, "A, F", {1, 4}},
        {"blanks and tabs around the items", DesignOption::Induction, " 1.1 ,\t0.9\t", {1.1f, 0.9f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignChoices choices = defaultDesignChoices();
        EXPECT_EQ(readDesignOption(c.option, c.value, ValueCount::List, choices), "");
        EXPECT_EQ(valuesOf(c.option, choices), c.values);
    }
}

TEST(DesignOptions, RefusalsNameTheOptionTheValueAndWhatIsAccepted) {
    struct Case {
        const char* name;
        DesignOption option;
        const char* value;
        ValueCount count;
        const char* refusal;
    };
    const ValueCount list = ValueCount::List;
    // clang-format off
    const Case cases[] = {
        {"above the range", DesignOption::Stacking, "0.97", list, "--stacking 0.97: outside 0.90-0.96"},
        {"the next single above the bound", DesignOption::Stacking, "0.96000001", list,
         "--stacking 0.96000001: outside 0.90-0.96"},
        {"below the range", DesignOption::Induction, "0.89", list, "--induction 0.89: outside 0.90-1.30"},
        {"forty digits", DesignOption::Correction, "1234567890123456789012345678901234567890", list,
         "--correction 1234567890123456789012345678901234567890: outside 0.90-1.30"},
        {"the refused item of a list", DesignOption::Induction, "0.9,1.31,1.0", list,
         "--induction 1.31: outside 0.90-1.30"},
        {"sign", DesignOption::Stacking, "+0.93", list, "--stacking +0.93: not a number, expected a decimal in 0.90-0.96"},
        {"exponent", DesignOption::Stacking, "9.3e-1", list,
         "--stacking 9.3e-1: not a number, expected a decimal in 0.90-0.96"},
        {"two points", DesignOption::Correction, "1.0.0", list,
         "--correction 1.0.0: not a number, expected a decimal in 0.90-1.30"},
        {"a lone point", DesignOption::Correction, ".", list,
         "--correction .: not a number, expected a decimal in 0.90-1.30"},
        {"a blank inside a number", DesignOption::Induction, "1. 1", list,
         "--induction '1. 1': not a number, expected a decimal in 0.90-1.30"},
        {"an item of blanks only", DesignOption::Class, "A, ,F", list,
         "--class 'A, ,F': empty item in the list, expected one of A, E, B, F"},
        {"a value given twice", DesignOption::Class, "A,A", list, "--class A,A: A given twice"},
        {"a column given twice", DesignOption::Column, "25,50,25", list, "--column 25,50,25: 25 given twice"},
        {"a letter in either case is the same class", DesignOption::Class, "a, F, A", list,
         "--class 'a, F, A': a and A are the same value"},
        {"two forms of one decimal", DesignOption::Stacking, "0.93,.93", list,
         "--stacking 0.93,.93: 0.93 and .93 are the same value"},
        {"two decimals of one single", DesignOption::Stacking, "0.96,0.960000001", list,
         "--stacking 0.96,0.960000001: 0.96 and 0.960000001 are the same value"},
        {"two forms of one column", DesignOption::Column, "36,36.0", list,
         "--column 36,36.0: 36 and 36.0 are the same value"},
        {"a decimal comma", DesignOption::Correction, "0,9", list,
         "--correction 0,9: write 0.9 with a decimal point"},
        {"a decimal comma that is also a value twice", DesignOption::Induction, "1,1", list,
         "--induction 1,1: write 1.1 with a decimal point"},
        {"decimal commas in a list", DesignOption::Induction, "0,9,1,2", list,
         "--induction 0,9,1,2: write 0.9 with a decimal point"},
        {"a loss figure with a decimal comma", DesignOption::Loss, "1,7", list,
         "--loss 1,7: write 1.7 with a decimal point"},
        {"a decimal comma where one value is wanted", DesignOption::Stacking, "0,93", ValueCount::One,
         "--stacking 0,93: write 0.93 with a decimal point"},
        {"no decimal comma that gives no value", DesignOption::Stacking, "0,97", list,
         "--stacking 0: outside 0.90-0.96"},
        {"a comma in a list is no decimal comma when the decimal is refused", DesignOption::Column, "40,5", list,
         "--column 5: not one of 25, 28, 32, 36, 40, 45, 50"},
        {"unknown class", DesignOption::Class, "C", list, "--class C: not one of A, E, B, F"},
        {"class by its choice number", DesignOption::Class, "3", list, "--class 3: not one of A, E, B, F"},
        {"two letters", DesignOption::Class, "AB", list, "--class AB: not one of A, E, B, F"},
        {"loss figure not in the table", DesignOption::Loss, "2", list, "--loss 2: not one of 2.3, 1.7, 1.3"},
        {"loss by its choice number", DesignOption::Loss, "1", list, "--loss 1: not one of 2.3, 1.7, 1.3"},
        {"column by its index", DesignOption::Column, "1", list, "--column 1: not one of 25, 28, 32, 36, 40, 45, 50"},
        {"column not a number", DesignOption::Column, "25mm", list,
         "--column 25mm: not one of 25, 28, 32, 36, 40, 45, 50"},
        {"empty item inside", DesignOption::Induction, "1.0,,1.2", list,
         "--induction 1.0,,1.2: empty item in the list, expected a decimal in 0.90-1.30"},
        {"empty item at the end", DesignOption::Class, "A,", list,
         "--class A,: empty item in the list, expected one of A, E, B, F"},
        {"no value", DesignOption::Column, "", list, "--column: no value, expected one of 25, 28, 32, 36, 40, 45, 50"},
        {"a list where one value is wanted", DesignOption::Stacking, "0.9,0.93", ValueCount::One,
         "--stacking 0.9,0.93: one value only, expected a decimal in 0.90-0.96"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignChoices choices = defaultDesignChoices();
        EXPECT_EQ(readDesignOption(c.option, c.value, c.count, choices), c.refusal);
    }
}

// The texts that every message and usage line shows are the ranges the values are tested against.
TEST(DesignOptions, RangeTextsAreTheRanges) {
    const std::pair<std::string_view, InputRange> ranges[] = {
        {kStackingRangeText, kStackingRange},
        {kInductionRangeText, kInductionRange},
        {kCorrectionRangeText, kDensityCorrectionRange},
    };
    for (const auto& [text, range] : ranges) {
        SCOPED_TRACE(text);
        const std::size_t dash = text.find('-');
        ASSERT_NE(dash, std::string_view::npos);
        EXPECT_EQ(answerValue(text.substr(0, dash)), range.low);
        EXPECT_EQ(answerValue(text.substr(dash + 1)), range.high);
    }
    EXPECT_EQ(kDesignOptions[static_cast<std::size_t>(DesignOption::Stacking)].accepted, "a decimal in 0.90-0.96");
}

TEST(DesignOptions, NamesAndDefaults) {
    EXPECT_EQ(designOptionNamed("induction"), DesignOption::Induction);
    EXPECT_EQ(designOptionNamed("format"), std::nullopt);

    const std::vector<DesignInputs> combinations = designCombinations(defaultDesignChoices());
    ASSERT_EQ(combinations.size(), 1u);
    const DesignInputs& inputs = combinations[0];
    EXPECT_EQ(inputs.insulationClass.letter, 'B');
    EXPECT_EQ(inputs.classChoice, 3);
    EXPECT_EQ(inputs.lossChoice, 2);
    EXPECT_EQ(inputs.ws, 1.7f);
    EXPECT_EQ(inputs.Ks, 0.93f);
    EXPECT_EQ(inputs.B, 1.1f);
    EXPECT_EQ(inputs.densityCorrection, 1.0f);
    EXPECT_EQ(defaultDesignChoices().columns, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(DesignOptions, CombinationsVaryTheLastFastest) {
    DesignChoices choices = defaultDesignChoices();
    ASSERT_EQ(readDesignOption(DesignOption::Class, "F,A", ValueCount::List, choices), "");
    ASSERT_EQ(readDesignOption(DesignOption::Loss, "2.3,1.3", ValueCount::List, choices), "");
    ASSERT_EQ(readDesignOption(DesignOption::Stacking, "0.9,0.96", ValueCount::List, choices), "");
    ASSERT_EQ(readDesignOption(DesignOption::Induction, "1.3,0.9", ValueCount::List, choices), "");
    ASSERT_EQ(readDesignOption(DesignOption::Correction, "1,1.2", ValueCount::List, choices), "");
    const std::vector<DesignInputs> combinations = designCombinations(choices);
    ASSERT_EQ(combinations.size(), 32u);
    std::vector<std::string> order;
    for (const DesignInputs& inputs : combinations) {
        order.push_back(std::string(1, inputs.insulationClass.letter) + " " + std::to_string(inputs.lossChoice) + " " +
                        std::to_string(inputs.Ks == 0.9f) + std::to_string(inputs.B == 1.3f) +
                        std::to_string(inputs.densityCorrection == 1.0f));
    }
    EXPECT_EQ(order[0], "F 1 111");
    EXPECT_EQ(order[1], "F 1 110");
    EXPECT_EQ(order[2], "F 1 101");
    EXPECT_EQ(order[4], "F 1 011");
    EXPECT_EQ(order[8], "F 3 111");
    EXPECT_EQ(order[16], "A 1 111");
    EXPECT_EQ(order[31], "A 3 000");
    EXPECT_EQ(combinations[16].insulationClass.windingFactor, 2.44f);
    EXPECT_EQ(combinations[8].ws, 1.3f);
}

}  // namespace
