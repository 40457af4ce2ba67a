#include "support/key_names.h"

#include <array>
#include <cctype>

#include "common/ascii_text.h"

namespace {

struct NamedKey {
    std::string_view name;
    Key key;
};

// Keys with a name of their own; characters are named by themselves.
constexpr std::array kNamedKeys = {
    NamedKey{"Enter", characterKey(KeyCode::Enter)},
    NamedKey{"Esc", characterKey(KeyCode::Esc)},
    NamedKey{"Backspace", characterKey(KeyCode::Backspace)},
    NamedKey{"Tab", characterKey(KeyCode::Tab)},
    NamedKey{"Break", extendedKey(ScanCode::Break)},
    NamedKey{"Ctrl-Space", extendedKey(ScanCode::CtrlSpace)},
    NamedKey{"Shift-Tab", extendedKey(ScanCode::ShiftTab)},
    NamedKey{"F1", extendedKey(ScanCode::F1)},
    NamedKey{"F2", extendedKey(ScanCode::F2)},
    NamedKey{"F3", extendedKey(ScanCode::F3)},
    NamedKey{"F4", extendedKey(ScanCode::F4)},
    NamedKey{"F5", extendedKey(ScanCode::F5)},
    NamedKey{"F6", extendedKey(ScanCode::F6)},
    NamedKey{"F7", extendedKey(ScanCode::F7)},
    NamedKey{"F8", extendedKey(ScanCode::F8)},
    NamedKey{"F9", extendedKey(ScanCode::F9)},
    NamedKey{"F10", extendedKey(ScanCode::F10)},
    NamedKey{"F11", extendedKey(ScanCode::F11)},
    NamedKey{"F12", extendedKey(ScanCode::F12)},
    NamedKey{"Home", extendedKey(ScanCode::Home)},
    NamedKey{"Up", extendedKey(ScanCode::Up)},
    NamedKey{"PgUp", extendedKey(ScanCode::PgUp)},
    NamedKey{"Left", extendedKey(ScanCode::Left)},
    NamedKey{"Right", extendedKey(ScanCode::Right)},
    NamedKey{"End", extendedKey(ScanCode::End)},
    NamedKey{"Down", extendedKey(ScanCode::Down)},
    NamedKey{"PgDn", extendedKey(ScanCode::PgDn)},
    NamedKey{"Ins", extendedKey(ScanCode::Ins)},
    NamedKey{"Del", extendedKey(ScanCode::Del)},
    NamedKey{"Ctrl-Left", extendedKey(ScanCode::CtrlLeft)},
    NamedKey{"Ctrl-Right", extendedKey(ScanCode::CtrlRight)},
    NamedKey{"Ctrl-End", extendedKey(ScanCode::CtrlEnd)},
    NamedKey{"Ctrl-PgDn", extendedKey(ScanCode::CtrlPgDn)},
    NamedKey{"Ctrl-Home", extendedKey(ScanCode::CtrlHome)},
    NamedKey{"Ctrl-PgUp", extendedKey(ScanCode::CtrlPgUp)},
    NamedKey{"Unmapped", extendedKey(ScanCode::Unmapped)},
};

// A decimal number 0-255 of one to three digits.
std::optional<std::uint8_t> parseByte(std::string_view digits) {
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    int value = 0;
    for (char d : digits) {
        if (!isDigit(d)) return std::nullopt;
        value = value * 10 + (d - '0');
    }
    if (value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

std::string withSuffix(std::string_view prefix, char last) {
    std::string out(prefix);
    out.push_back(last);
    return out;
}

std::string numbered(std::string_view prefix, int number) {
    std::string out(prefix);
    out.append(std::to_string(number));
    return out;
}

}  // namespace

std::string keyName(Key key) {
    for (const auto& named : kNamedKeys) {
        if (named.key == key) return std::string(named.name);
    }
    if (key.code == 0) {
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            if (altLetterScan(letter) == key.scan) return withSuffix("Alt-", letter);
        }
        return numbered("scan", key.scan);
    }
    if (key.code < 27) return withSuffix("Ctrl-", static_cast<char>('A' + key.code - 1));
    if (key.code < 32 || key.code >= 127) return numbered("#", key.code);
    return std::string(1, static_cast<char>(key.code));
}

std::optional<Key> keyFromName(std::string_view name) {
    for (const auto& named : kNamedKeys) {
        if (named.name == name) return named.key;
    }
    if (name.size() == 6 && name.starts_with("Ctrl-") && std::isalpha(static_cast<unsigned char>(name[5]))) {
        return characterKey(KeyCode::ctrl(name[5]));
    }
    if (name.size() == 5 && name.starts_with("Alt-")) {
        if (auto scan = altLetterScan(name[4])) return extendedKey(*scan);
    }
    if (name.starts_with("#")) {
        auto code = parseByte(name.substr(1));
        if (code && *code != 0) return characterKey(*code);
    }
    if (name.starts_with("scan")) {
        if (auto scan = parseByte(name.substr(4))) return extendedKey(*scan);
    }
    return std::nullopt;
}

std::optional<std::vector<Key>> parseKeyScript(std::string_view script) {
    std::vector<Key> keys;
    for (std::size_t i = 0; i < script.size(); ++i) {
        char c = script[i];
        if (c != '{') {
            if (c == '\0') return std::nullopt;
            keys.push_back(characterKey(static_cast<std::uint8_t>(c)));
            continue;
        }
        if (i + 1 < script.size() && script[i + 1] == '{') {
            keys.push_back(characterKey('{'));
            ++i;
            continue;
        }
        std::size_t close = script.find('}', i);
        if (close == std::string_view::npos) return std::nullopt;
        auto key = keyFromName(script.substr(i + 1, close - i - 1));
        if (!key) return std::nullopt;
        keys.push_back(*key);
        i = close;
    }
    return keys;
}
