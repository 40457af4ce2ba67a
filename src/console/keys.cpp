#include "console/keys.h"

#include <array>
#include <cctype>
#include <string_view>

#include "common/ascii_text.h"
#include "console/cp437.h"

namespace {

// Scan codes of the letter keys A-Z, as Alt with a letter reports them.
constexpr std::array<std::uint8_t, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace

Key typedCharacterKey(char32_t character) {
    if (character >= 0x20 && character < 0x7F) return characterKey(static_cast<std::uint8_t>(character));
    const std::optional<std::uint8_t> byte = unicodeToCp437(character);
    if (!byte || *byte < 0x20) return extendedKey(ScanCode::Unmapped);
    return characterKey(*byte);
}

std::optional<std::uint8_t> altLetterScan(char letter) {
    const char upper = asciiUpper(letter);
    if (upper < 'A' || upper > 'Z') return std::nullopt;
    return kLetterScan[static_cast<std::size_t>(upper - 'A')];
}

std::optional<std::uint8_t> altCharacterScan(char character) {
    if (auto scan = altLetterScan(character)) return scan;
    if (character >= '1' && character <= '9') return static_cast<std::uint8_t>(120 + (character - '1'));
    constexpr std::string_view others = "0-=[];'`\\,./";
    constexpr std::uint8_t otherScan[] = {129, 130, 131, 26, 27, 39, 40, 41, 43, 51, 52, 53};
    static_assert(std::size(otherScan) == others.size());
    if (auto at = others.find(character); at != std::string_view::npos) return otherScan[at];
    return std::nullopt;
}
