#pragma once
// JSON as the commands write it: an object member by member, in the order
// given, numbers in the shortest form that reads back as the very same value
// (see number_text.h), strings escaped.

#include <string>
#include <string_view>

struct JsonObject {
    std::string text = "{";

    void number(std::string_view name, double value);
    void single(std::string_view name, float value);
    void whole(std::string_view name, int value);
    void string(std::string_view name, std::string_view value);
    // A member whose value is already JSON text: an object, an array, true.
    void raw(std::string_view name, std::string_view json);
    // The object's text, closed.
    std::string close() const;

private:
    void key(std::string_view name);
};

// A JSON string: quotes, the backslash and control characters escaped.
std::string jsonString(std::string_view value);
