#include "commands/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

// Every byte a string may hold comes back from a JSON parser as it went in.
TEST(JsonText, StringsReadBackAsWrittenWhateverTheyHold) {
    struct Case {
        const char* name;
        std::string value;
    };
    std::string everyByte;
    for (int byte = 1; byte < 128; ++byte) everyByte += static_cast<char>(byte);
    const Case cases[] = {
        {"plain", "warning"},
        {"quote and backslash", "a \"b\" \\c"},
        {"control characters and NUL", std::string("tab\there\nline\x01\x1f\0", 16)},
        {"every ASCII byte", everyByte},
        {"UTF-8 passes through", "220\xc2\xb5H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JsonObject object;
        object.string("text", c.value);
        object.whole("n", -3);
        object.number("x", 0.1);
        object.raw("list", "[true]");
        const nlohmann::json parsed = nlohmann::json::parse(object.close());
        EXPECT_EQ(parsed.at("text").get<std::string>(), c.value);
        EXPECT_EQ(parsed.at("n").get<int>(), -3);
        EXPECT_EQ(parsed.at("x").get<double>(), 0.1);
        EXPECT_EQ(parsed.at("list"), nlohmann::json::parse("[true]"));
    }
}

TEST(JsonText, MembersInTheOrderGiven) {
    JsonObject object;
    EXPECT_EQ(object.close(), "{}");
    object.single("kr", 0.32f);
    object.string("class", "B");
    EXPECT_EQ(object.close(), "{\"kr\": 0.32, \"class\": \"B\"}");
}

}  // namespace
