#pragma once
// The ASCII classes by which typed text is judged: digits, letters in either
// case, blanks. None depends on the C locale: a byte beyond ASCII is never a
// digit, a letter or a blank here.

#include <string_view>

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A-Z to a-z and a-z to A-Z; every other byte as it is.
constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The text without the blanks (spaces and tabs) before and after it.
constexpr std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}
