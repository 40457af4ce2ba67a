#include "commands/json_text.h"

#include <array>

#include "commands/number_text.h"

void JsonObject::key(std::string_view name) {
    if (text.size() > 1) text += ", ";
    text += jsonString(name);
    text += ": ";
}

void JsonObject::number(std::string_view name, double value) {
    key(name);
    appendShortestDecimal(text, value);
}

void JsonObject::single(std::string_view name, float value) {
    key(name);
    appendShortestDecimal(text, value);
}

void JsonObject::whole(std::string_view name, int value) {
    key(name);
    text += std::to_string(value);
}

void JsonObject::string(std::string_view name, std::string_view value) {
    key(name);
    text += jsonString(value);
}

void JsonObject::raw(std::string_view name, std::string_view json) {
    key(name);
    text += json;
}

std::string JsonObject::close() const { return text + '}'; }

std::string jsonString(std::string_view value) {
    constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string text = "\"";
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 0x20) {
            text += "\\u00";
            text += kHex[byte >> 4];
            text += kHex[byte & 0xF];
        } else {
            text += c;
        }
    }
    return text + '"';
}
