// The page's key table on arbitrary key events and pasted text. The input is
// a modifier byte (1 Shift, 2 Ctrl, 4 Alt, 8 Meta), then the event's key and
// its code, each ended by a zero byte, then the text of a paste. Checked:
// every key is one the PC keyboard gives; Meta leaves every key to the
// browser; Alt with a character gives no character key; a printable
// character typed without Ctrl or Alt (or with AltGr) is always taken, as
// the key of the byte that shows that very character or as the Unmapped
// key, never as a control key; and the paste, handed over a character at a
// time as the page hands it, gives the keys that a terminal's bracketed
// paste of the same text gives.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.h"
#include "console/cp437.h"
#include "fuzz_check.h"
#include "terminal/key_decoder.h"
#include "web/browser_keys.h"

namespace {

constexpr int kLongQuiet = 10000;

void checkPcKey(const Key& key) {
    if (key.code != 0) {
        fuzzCheck(key.scan == 0, "a character key carries no scan code");
    } else {
        fuzzCheck(isPcScanCode(key.scan), "a key without a character has a PC scan code");
    }
}

// The one character a key string holds, or nothing.
std::optional<char32_t> singleCharacter(std::string_view key) {
    const Utf8Decoded decoded = decodeUtf8(key);
    if (decoded.status != Utf8Status::Character || decoded.length != key.size()) return std::nullopt;
    return decoded.character;
}

bool isPrintable(char32_t character) { return character >= 0x20 && character != 0x7F; }

void checkEvent(const BrowserKeyEvent& event) {
    const std::optional<Key> key = pcKeyOf(event);
    if (key) checkPcKey(*key);
    if (event.meta) fuzzCheck(!key, "Meta combinations stay the browser's");

    const std::optional<char32_t> typed = singleCharacter(event.key);
    // The Pause key is Ctrl-Break whatever its key reads.
    if (!typed || event.meta || event.code == "Pause") return;
    const bool altGr = event.ctrl && event.alt;
    if (event.alt && !altGr) fuzzCheck(!key || key->code == 0, "Alt with a character is a scan code or nothing");
    if ((event.ctrl || event.alt) && !altGr) return;
    if (!isPrintable(*typed)) {
        fuzzCheck(!key, "a control that comes as text is dropped");
        return;
    }
    fuzzCheck(key.has_value(), "a printable character typed is taken");
    if (key->code != 0) {
        fuzzCheck(key->code >= 0x20, "a printable character is never a control key");
        fuzzCheck(cp437ToUnicode(key->code) == *typed, "a character key shows the character typed");
    } else {
        fuzzCheck(key->scan == ScanCode::Unmapped, "a printable character without a byte is the Unmapped key");
    }
}

// The characters of a text, as the page's script has them: well-formed
// code points only (its strings hold nothing else).
std::vector<char32_t> charactersOf(std::string_view bytes) {
    std::vector<char32_t> characters;
    while (!bytes.empty()) {
        const Utf8Decoded decoded = decodeUtf8(bytes);
        if (decoded.status == Utf8Status::Incomplete) break;
        if (decoded.status == Utf8Status::Character) characters.push_back(decoded.character);
        bytes.remove_prefix(decoded.length);
    }
    return characters;
}

// The paste as the page hands it over: each line end (CR LF, CR or LF) one
// Enter, a tab Tab, any other character a key event of that character with
// no code and no modifier. The page's buffer ends a key at a zero.
std::vector<Key> pageKeysOfPaste(const std::vector<char32_t>& text) {
    std::vector<Key> keys;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string key;
        std::string code;
        if (text[i] == U'\r' || text[i] == U'\n') {
            if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
            key = code = "Enter";
        } else if (text[i] == U'\t') {
            key = code = "Tab";
        } else if (text[i] != 0) {
            key = utf8(text[i]);
        }
        const BrowserKeyEvent event{key, code};
        checkEvent(event);
        if (const std::optional<Key> pcKey = pcKeyOf(event)) keys.push_back(*pcKey);
    }
    return keys;
}

// The same paste through a terminal: a line end arrives as CR, as terminals
// send it; an ESC is left out, as inside the paste only the end marker has one.
std::vector<Key> terminalKeysOfPaste(const std::vector<char32_t>& text) {
    std::string bytes = "\x1b[200~";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\r' || text[i] == U'\n') {
            if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
            bytes += '\r';
        } else if (text[i] != 0x1B) {
            bytes += utf8(text[i]);
        }
    }
    bytes += "\x1b[201~";
    KeyDecoder decoder;
    feedBytes(decoder, bytes);
    std::vector<Key> keys;
    while (const std::optional<Key> key = nextKey(decoder, kLongQuiet)) keys.push_back(*key);
    return keys;
}

// The text up to the next zero byte, which is passed over.
std::string_view takeField(std::string_view& rest) {
    const std::size_t end = rest.find('\0');
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t modifiers = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string_view key = takeField(rest);
    const std::string_view code = takeField(rest);
    checkEvent(BrowserKeyEvent{key, code, (modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0,
                               (modifiers & 8) != 0});

    const std::vector<char32_t> pasted = charactersOf(rest);
    fuzzCheck(pageKeysOfPaste(pasted) == terminalKeysOfPaste(pasted),
              "a paste gives the page the keys it gives the terminal");
    return 0;
}
