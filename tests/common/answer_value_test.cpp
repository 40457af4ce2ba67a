/*
 * Checks how a typed answer becomes a single and how that single is held against a range. Both
 * tests run through tables of named rows, chosen around the points where rounding decides the
 * outcome.
 */
#include "common/answer_value.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Both bounds are inclusive and are singles themselves, so "0.9" meets 0.9f exactly.
struct RangeRow {
    const char* name;
    const char* answer;
    float low;
    float high;
    bool accepted;
};

// Near 0.96 the halfway point between two singles is about 0.960000008. So 0.960000001 rounds down
// to the bound and is accepted, while 0.96000001 rounds up to the next single and is refused.
TEST(AnswerInRange, ComparesTheSingleOfTheAnswerWithSingleBounds) {
    const std::vector<RangeRow> rows = {
        {"Ks lower bound", "0.9", 0.9f, 0.96f, true},
        {"Ks lower bound with a trailing zero", "0.90", 0.9f, 0.96f, true},
        {"Ks without a leading zero", ".95", 0.9f, 0.96f, true},
        {"Ks upper bound", "0.96", 0.9f, 0.96f, true},
        {"Ks rounding to the bound's single", "0.960000001", 0.9f, 0.96f, true},
        {"Ks the next single above the bound", "0.96000001", 0.9f, 0.96f, false},
        {"Ks above", "0.961", 0.9f, 0.96f, false},
        {"Ks below", "0.89", 0.9f, 0.96f, false},
        {"B lower bound", "0.9", 0.9f, 1.3f, true},
        {"B upper bound", "1.3", 0.9f, 1.3f, true},
        {"B above", "1.31", 0.9f, 1.3f, false},
        {"class lowest", "1", 1.0f, 4.0f, true},
        {"class highest", "4", 1.0f, 4.0f, true},
        {"class too high", "5", 1.0f, 4.0f, false},
        {"column with leading zeros", "004", 1.0f, 7.0f, true},
        {"empty answer reads as zero", "", 1.0f, 7.0f, false},
        {"lone point reads as zero", ".", 0.9f, 1.3f, false},
        {"forty digits", "1234567890123456789012345678901234567890", 1.0f, 7.0f, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(answerInRange(row.answer, row.low, row.high), row.accepted);
    }
}

struct ValueRow {
    const char* name;
    // A string and not a pointer, because one row builds its 400 digits at run time.
    std::string answer;
    float value;
};

TEST(AnswerValue, NearestSingleOfTheDouble) {
    // 16777217 is 2^24 + 1, halfway between two singles, and goes to the even one. The two long
    // values are neighbouring doubles around the point where rounding to a single turns into
    // infinity.
    const std::vector<ValueRow> rows = {
        {"empty", "", 0.0f},
        {"decimal", "0.93", 0.93f},
        {"tie between singles goes to even", "16777217", 16777216.0f},
        {"just below the overflow tie is the largest single", "340282356779733623858607532500980858880",
         std::numeric_limits<float>::max()},
        {"the overflow tie is infinity", "340282356779733661637539395458142568448", kInfinity},
        {"forty digits", "1234567890123456789012345678901234567890", kInfinity},
        {"beyond the doubles", std::string(400, '9'), kInfinity},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(answerValue(row.answer), row.value);
    }
}

}  // namespace
