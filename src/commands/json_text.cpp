#include "commands/json_text.h"

#include <cassert>

#include "common/number_format.h"

namespace {

// The JSON string of value at the end of text: quotes, the backslash and
// control characters escaped.
void appendJsonString(std::string& text, std::string_view value) {
    constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    text += '"';
    // Names and most values need no escape: in one piece.
    const auto plain = [](char c) { return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20; };
    std::size_t run = 0;
    while (run < value.size() && plain(value[run])) ++run;
    text.append(value.substr(0, run));
    for (const char c : value.substr(run)) {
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
    text += '"';
}

}  // namespace

void JsonWriter::key(JsonName name) {
    assert(depth_ > 0 && !levels_[depth_ - 1].array);
    Level& level = levels_[depth_ - 1];
    if (!level.empty) text_ += ", ";
    level.empty = false;
    text_ += '"';
    text_ += name.text;
    text_ += "\": ";
}

void JsonWriter::item() {
    if (depth_ == 0) return;
    Level& level = levels_[depth_ - 1];
    assert(level.array);
    if (level.layout.lines) {
        if (!level.empty) text_ += ',';
        text_ += '\n';
        text_.append(static_cast<std::size_t>(level.layout.indent), ' ');
    } else if (!level.empty) {
        text_ += ", ";
    }
    level.empty = false;
}

void JsonWriter::open(char bracket, bool array, JsonArrayLayout layout) {
    assert(depth_ < static_cast<int>(levels_.size()));
    text_ += bracket;
    levels_[depth_++] = {array, true, layout};
}

void JsonWriter::end() {
    assert(depth_ > 0);
    const Level& level = levels_[--depth_];
    if (!level.array) {
        text_ += '}';
        return;
    }
    if (level.layout.lines) text_ += '\n';
    text_ += ']';
}

void JsonWriter::number(JsonName name, double value) {
    key(name);
    appendShortestDecimal(text_, value);
}

void JsonWriter::single(JsonName name, float value) {
    key(name);
    appendShortestDecimal(text_, value);
}

void JsonWriter::whole(JsonName name, int value) {
    key(name);
    appendWholeNumber(text_, value);
}

void JsonWriter::string(JsonName name, std::string_view value) {
    key(name);
    appendJsonString(text_, value);
}

void JsonWriter::boolean(JsonName name, bool value) {
    key(name);
    text_ += value ? "true" : "false";
}

void JsonWriter::beginObject(JsonName name) {
    key(name);
    open('{', false, {});
}

void JsonWriter::beginArray(JsonName name, JsonArrayLayout layout) {
    key(name);
    open('[', true, layout);
}

void JsonWriter::string(std::string_view value) {
    item();
    appendJsonString(text_, value);
}

void JsonWriter::beginObject() {
    item();
    open('{', false, {});
}

void JsonWriter::beginArray(JsonArrayLayout layout) {
    item();
    open('[', true, layout);
}
