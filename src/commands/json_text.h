#pragma once
// JSON as the commands write it: objects and arrays nested, members in the
// order given, numbers in the shortest form that reads back as the very same
// value (see common/number_format.h), strings escaped.

#include <array>
#include <string>
#include <string_view>

// A member's name as the source spells it: text that JSON takes as it is
// (no quote, backslash or control character), checked when it is compiled,
// so that no row escapes its names again.
struct JsonName {
    consteval JsonName(const char* name) : text(name) {
        for (const char c : text) {
            if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) throw "a name JSON would need escaped";
        }
    }
    std::string_view text;
};

// How an array sets out its items: on one line with ", " between them, or
// each on a line of its own after `indent` spaces, the closing bracket on a
// line of its own too.
struct JsonArrayLayout {
    bool lines = false;
    int indent = 0;
};
inline constexpr JsonArrayLayout kJsonOneLine{};
constexpr JsonArrayLayout jsonOnePerLine(int indent) { return {true, indent}; }

// Writes one JSON value at the end of a string: an object or an array with
// whatever they hold. The writer keeps where it is apart from the text, so
// the text may be written out and cleared between items of a long array.
class JsonWriter {
public:
    explicit JsonWriter(std::string& text) : text_(text) {}

    // Members of the innermost open object.
    void number(JsonName name, double value);
    void single(JsonName name, float value);
    void whole(JsonName name, int value);
    void string(JsonName name, std::string_view value);
    void boolean(JsonName name, bool value);
    void beginObject(JsonName name);
    void beginArray(JsonName name, JsonArrayLayout layout = kJsonOneLine);

    // Items of the innermost open array, or the value itself when nothing
    // is open.
    void string(std::string_view value);
    void beginObject();
    void beginArray(JsonArrayLayout layout = kJsonOneLine);

    // Closes the innermost object or array.
    void end();
    // How many objects and arrays are open.
    int depth() const { return depth_; }

private:
    struct Level {
        bool array;
        bool empty;
        JsonArrayLayout layout;
    };

    void key(JsonName name);
    void item();
    void open(char bracket, bool array, JsonArrayLayout layout);

    std::string& text_;
    std::array<Level, 8> levels_{};
    int depth_ = 0;
};
