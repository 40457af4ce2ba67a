#include "commands/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

TEST(ShortestDecimal, FixedNotationOfTheFewestDigitsThatReadBack) {
    struct Case {
        const char* name;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {"held 0.32 lies below it", 0.32f, "0.32"},
        {"whole number without a point", 1.0f, "1"},
        {"a rating", 113.178139f, "113.17814"},
        {"zero", 0.0f, "0"},
        {"small, no exponent", 1e-7f, "0.0000001"},
        {"two to the 24th", 16777216.0f, "16777216"},
        {"negative", -0.5f, "-0.5"},
        // As many characters as the rounded form, and exact: of equal lengths the nearest is written.
        {"largest single in full", std::numeric_limits<float>::max(), "340282346638528859811704183484516925440"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shortestDecimal(c.value), c.text);
    }
    EXPECT_EQ(shortestDecimal(0.1), "0.1");
    EXPECT_EQ(shortestDecimal(static_cast<double>(0.1f)), "0.10000000149011612");
}

TEST(ShortestDecimal, ReadsBackAsTheSameSingle) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> magnitude(-8.0f, 5.0f);
    for (int i = 0; i < 10000; ++i) {
        const float value = std::pow(10.0f, magnitude(random));
        const std::string text = shortestDecimal(value);
        SCOPED_TRACE(text);
        ASSERT_EQ(text.find_first_not_of("0123456789."), std::string::npos);
        float back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(back, value);
    }
}

}  // namespace
