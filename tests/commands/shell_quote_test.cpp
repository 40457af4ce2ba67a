#include "commands/shell_quote.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct Case {
    const char* name;
    std::string text;
    const char* quoted;
};

// clang-format off
const Case kCases[] = {
    {"a plain word", "0.97", "0.97"},
    {"an option with its value", "--colors=pc", "--colors=pc"},
    {"the word's other plain characters", "a+b,c/d:e@f%g^h_i", "a+b,c/d:e@f%g^h_i"},
    {"empty", "", "''"},
    {"a blank", "a b", "'a b'"},
    {"shell characters", "$HOME;*|&<>()`\"\\!#~?[]{}", "'$HOME;*|&<>()`\"\\!#~?[]{}'"},
    {"a single quote", "it's", "'it'\\''s'"},
    {"printable UTF-8 stays", "220\xC2\xB5H", "220\xC2\xB5H"},
    {"accented letters beside a blank", "densit\xC3\xA0 di", "'densit\xC3\xA0 di'"},
    {"a screen-clearing sequence", "\x1b[2J", "$'\\e[2J'"},
    {"a forged second line", "B\nreattanze table: forged line", "$'B\\nreattanze table: forged line'"},
    {"the named control escapes", "\a\b\t\v\f\r", "$'\\a\\b\\t\\v\\f\\r'"},
    {"other control bytes in hex", std::string("\x01\x1f\x7f", 3), "$'\\x01\\x1f\\x7f'"},
    {"quote and backslash beside a control byte", "'\\\n", "$'\\'\\\\\\n'"},
    {"a byte that starts no character", "a\xff" "b", "$'a\\xffb'"},
    {"a character cut short", "x\xC3", "$'x\\xc3'"},
    {"an overlong form", "\xC0\xAF", "$'\\xc0\\xaf'"},
    {"a C1 control by its code point", "\xC2\x9B" "2J", "$'\\u009b2J'"},
    {"a zero width space", "A\u200B", "$'A\\u200b'"},
    {"a right-to-left override", "F\u202E" "A", "$'F\\u202eA'"},
    {"the bidirectional isolates", "\u2066\u2069", "$'\\u2066\\u2069'"},
    {"a line separator", "B\u2028x", "$'B\\u2028x'"},
    {"a byte order mark", "\uFEFF" "5", "$'\\ufeff5'"},
    {"a soft hyphen", "1\u00AD" "5", "$'1\\u00ad5'"},
    {"a no-break space", "2\u00A0" "A", "$'2\\u00a0A'"},
    {"the typographic spaces", "\u2000\u200A\u202F\u205F\u3000", "$'\\u2000\\u200a\\u202f\\u205f\\u3000'"},
    {"a variation selector", "A\uFE0F", "$'A\\ufe0f'"},
    {"a noncharacter", "\uFFFF", "$'\\uffff'"},
    {"a tag beyond the basic plane", "A\U000E0001", "$'A\\U000e0001'"},
    {"visible letters kept beside one escaped", "\u00E9\u200B'", "$'\u00E9\\u200b\\''"},
    {"UTF-8 kept whole beside an escape", "\xC2\xB5\x1b", "$'\xC2\xB5\\e'"},
};
// clang-format on

TEST(ShellQuote, Forms) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shellQuoted(c.text), c.quoted);
    }
}

// What bash reads back from a word: printf's output for it.
std::string bashReads(const std::string& word) {
    const std::string script = testing::TempDir() + "shell_quote_test.sh";
    std::ofstream(script, std::ios::binary) << "printf %s " << word << "\n";
    // A UTF-8 locale, as the terminal's that shows the messages: bash writes
    // a \u escape in the locale's encoding.
    std::FILE* pipe = popen(("LC_ALL=C.UTF-8 bash " + script).c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (pipe == nullptr) return {};
    std::string text;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    unlink(script.c_str());
    return text;
}

// The point of the quoting: the shell takes every form back to the bytes it stands for.
TEST(ShellQuote, BashReadsBackTheText) {
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bashReads(shellQuoted(c.text)), c.text);
    }
}

// Whatever the bytes, the quoted form is printable: no byte below 0x20 and no DEL.
TEST(ShellQuote, EveryByteComesOutPrintable) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string quoted = shellQuoted(std::string(1, static_cast<char>(byte)) + "x");
        SCOPED_TRACE(quoted);
        for (char c : quoted) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
}

}  // namespace
