#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "console/cp437.h"
#include "console/utf8.h"

namespace {

constexpr std::uint8_t kEscByte = 0x1b;
constexpr std::uint8_t kBelByte = 0x07;
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";
constexpr int kMaxParameter = 99999;
// Keys use at most three parameters; replies list more (xterm's DA1 has 12).
constexpr std::size_t kMaxParameters = 32;

// The PC scan codes of one key alone and with Shift, Ctrl or Alt (enhanced
// keyboard). Shift does not change the keys of the cursor block.
struct PcKey {
    std::uint8_t plain, shift, ctrl, alt;
};

constexpr PcKey kUp{72, 72, 141, 152};
constexpr PcKey kDown{80, 80, 145, 160};
constexpr PcKey kRight{77, 77, 116, 157};
constexpr PcKey kLeft{75, 75, 115, 155};
constexpr PcKey kHome{71, 71, 119, 151};
constexpr PcKey kEnd{79, 79, 117, 159};
constexpr PcKey kPgUp{73, 73, 132, 153};
constexpr PcKey kPgDn{81, 81, 118, 161};
constexpr PcKey kIns{82, 82, 146, 162};
constexpr PcKey kDel{83, 83, 147, 163};
// F1 to F12, in order.
constexpr std::array<PcKey, 12> kFunction = {{
    {59, 84, 94, 104}, {60, 85, 95, 105}, {61, 86, 96, 106}, {62, 87, 97, 107},
    {63, 88, 98, 108}, {64, 89, 99, 109}, {65, 90, 100, 110}, {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
}};

// The keys of CSI n ~ (and rxvt's CSI n $, n ^, n @). 1-6 are the VT220
// editing keys (tmux, Linux console), 7 and 8 rxvt's Home and End, 11-14
// rxvt's F1-F4, 25-34 the shifted F3-F10 of rxvt and the Linux console.
struct NumberedKey {
    int number;
    const PcKey* key;
    bool shifted;
};

constexpr std::array kNumberedKeys = {
    NumberedKey{1, &kHome, false},         NumberedKey{2, &kIns, false},
    NumberedKey{3, &kDel, false},          NumberedKey{4, &kEnd, false},
    NumberedKey{5, &kPgUp, false},         NumberedKey{6, &kPgDn, false},
    NumberedKey{7, &kHome, false},         NumberedKey{8, &kEnd, false},
    NumberedKey{11, &kFunction[0], false}, NumberedKey{12, &kFunction[1], false},
    NumberedKey{13, &kFunction[2], false}, NumberedKey{14, &kFunction[3], false},
    NumberedKey{15, &kFunction[4], false}, NumberedKey{17, &kFunction[5], false},
    NumberedKey{18, &kFunction[6], false}, NumberedKey{19, &kFunction[7], false},
    NumberedKey{20, &kFunction[8], false}, NumberedKey{21, &kFunction[9], false},
    NumberedKey{23, &kFunction[10], false}, NumberedKey{24, &kFunction[11], false},
    NumberedKey{25, &kFunction[2], true},  NumberedKey{26, &kFunction[3], true},
    NumberedKey{28, &kFunction[4], true},  NumberedKey{29, &kFunction[5], true},
    NumberedKey{31, &kFunction[6], true},  NumberedKey{32, &kFunction[7], true},
    NumberedKey{33, &kFunction[8], true},  NumberedKey{34, &kFunction[9], true},
};

struct Mods {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

// The xterm modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, taken as Alt).
Mods modsFromParameter(int parameter, bool alt) {
    const int bits = parameter > 1 ? parameter - 1 : 0;
    return Mods{(bits & 1) != 0, alt || (bits & 2) != 0 || (bits & 8) != 0, (bits & 4) != 0};
}

std::uint8_t byteAt(std::string_view bytes, std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); }

MatchResult keyOf(Key key, std::size_t length) { return MatchResult{Match::Key, key, length, false, Skip::None}; }
MatchResult notAKey(std::size_t length) { return MatchResult{Match::NotAKey, Key{}, length, false, Skip::None}; }
MatchResult replyOf(std::size_t length) { return MatchResult{Match::NotAKey, Key{}, length, true, Skip::None}; }
MatchResult cutAt(std::size_t length, Skip skip) { return MatchResult{Match::NotAKey, Key{}, length, false, skip}; }
MatchResult needMore() { return MatchResult{Match::NeedMore, Key{}, 0, false, Skip::None}; }

// Alt wins over Ctrl, Ctrl over Shift, as on the PC.
MatchResult pcKeyOf(const PcKey& key, Mods mods, std::size_t length) {
    const std::uint8_t scan = mods.alt ? key.alt : mods.ctrl ? key.ctrl : mods.shift ? key.shift : key.plain;
    return keyOf(extendedKey(scan), length);
}

// Alt with a character: letters and the top row give code 0 and the key's
// scan code (Alt-1 … Alt-0 120-129, Alt-- 130, Alt-= 131); nothing else has a PC key.
MatchResult altKeyOf(std::uint8_t character, std::size_t length) {
    if (auto scan = altLetterScan(static_cast<char>(character))) return keyOf(extendedKey(*scan), length);
    if (character >= '1' && character <= '9') return keyOf(extendedKey(static_cast<std::uint8_t>(character - '1' + 120)), length);
    if (character == '0') return keyOf(extendedKey(129), length);
    if (character == '-') return keyOf(extendedKey(130), length);
    if (character == '=') return keyOf(extendedKey(131), length);
    // The punctuation keys of the letter rows.
    constexpr std::string_view punctuation = "[];'`\\,./";
    constexpr std::uint8_t punctuationScan[] = {26, 27, 39, 40, 41, 43, 51, 52, 53};
    if (auto at = punctuation.find(static_cast<char>(character)); at != std::string_view::npos) {
        return keyOf(extendedKey(punctuationScan[at]), length);
    }
    return notAKey(length);
}

// A character typed as text: its code page 437 byte; a character without one
// is the Unmapped key, refused like any other key without a character. So are
// the glyphs of codes 1-31: as bytes they would read as Ctrl keys (♥ as Ctrl-C).
MatchResult textCharacterOf(char32_t character, std::size_t length) {
    if (character >= 0x20 && character < 0x7F) return keyOf(characterKey(static_cast<std::uint8_t>(character)), length);
    auto byte = unicodeToCp437(character);
    if (!byte || *byte < 0x20) return keyOf(extendedKey(ScanCode::Unmapped), length);
    return keyOf(characterKey(*byte), length);
}

MatchResult matchUtf8(std::string_view bytes) {
    const Utf8Decoded decoded = decodeUtf8(bytes);
    if (decoded.status == Utf8Status::Incomplete) return needMore();
    if (decoded.status == Utf8Status::Invalid) return notAKey(1);
    return textCharacterOf(decoded.character, decoded.length);
}

// --- Escape sequences ---

bool isPrivateMarker(std::uint8_t b) { return b >= '<' && b <= '?'; }

// A byte that cannot stand inside an escape sequence: controls, DEL and
// non-ASCII. It ends what came before it and is decoded on its own.
bool interrupts(std::uint8_t b) { return b < 0x20 || b >= 0x7F; }

// ESC P (DCS), ESC _ (APC) and ESC ] (OSC) open a control string only with
// the start of a reply after them; otherwise they are Alt with P, _ or ].
// `bytes` holds at least three bytes.
bool opensControlString(std::string_view bytes) {
    const std::uint8_t kind = byteAt(bytes, 1);
    const std::uint8_t first = byteAt(bytes, 2);
    const bool digit = first >= '0' && first <= '9';
    if (kind == 'P') return digit || first == '>' || first == '+' || first == '$' || first == '=';
    if (kind == '_') return first == 'G';  // kitty graphics
    if (kind == ']') return digit;
    return false;
}

// A control string up to its terminator: ST (ESC \) or BEL. An ESC followed
// by anything else ends it unfinished, and the ESC starts the next sequence.
MatchResult matchControlString(std::string_view bytes) {
    for (std::size_t i = 3; i < bytes.size(); ++i) {
        if (i >= kMaxSequenceBytes) return cutAt(i, Skip::ControlString);
        const std::uint8_t b = byteAt(bytes, i);
        if (b == kBelByte) return replyOf(i + 1);
        if (b == kEscByte) {
            if (i + 1 == bytes.size()) return needMore();
            if (bytes[i + 1] == '\\') return replyOf(i + 2);
            return notAKey(i);
        }
    }
    return needMore();
}

// A character key given by its Unicode value with modifiers, as kitty's
// CSI code;m u and xterm's CSI 27;m;code ~ report it.
MatchResult codepointKeyOf(int codepoint, Mods mods, std::size_t length) {
    switch (codepoint) {
    case KeyCode::Esc: return keyOf(characterKey(KeyCode::Esc), length);
    case KeyCode::Enter: return keyOf(characterKey(KeyCode::Enter), length);
    case KeyCode::Backspace:
    case 0x7F: return keyOf(characterKey(KeyCode::Backspace), length);
    case KeyCode::Tab:
        return keyOf(mods.shift ? extendedKey(ScanCode::ShiftTab) : characterKey(KeyCode::Tab), length);
    default: break;
    }
    if (codepoint < 0x20 || codepoint > 0x10FFFF) return notAKey(length);
    if (mods.alt) {
        if (codepoint < 0x7F) return altKeyOf(static_cast<std::uint8_t>(codepoint), length);
        return keyOf(extendedKey(ScanCode::Unmapped), length);
    }
    if (mods.ctrl) {
        const int upper = (codepoint >= 'a' && codepoint <= 'z') ? codepoint - 'a' + 'A' : codepoint;
        if (upper < 'A' || upper > 'Z') return notAKey(length);
        return keyOf(characterKey(static_cast<std::uint8_t>(upper - 'A' + 1)), length);
    }
    return textCharacterOf(static_cast<char32_t>(codepoint), length);
}

// The parameters of a control sequence: numbers separated by ';', each
// capped; ':' sub-parameters are passed over.
struct Parameters {
    std::array<int, kMaxParameters> values{};
    std::size_t count = 0;  // all parameters given, also those past kMaxParameters

    int at(std::size_t i) const { return i < count && i < kMaxParameters ? values[i] : 0; }
    int last() const { return count == 0 ? 1 : at(count - 1); }
};

struct ParameterScan {
    Parameters parameters;
    std::size_t end;   // the first byte after the parameters
    bool misplacedMarker = false;
    bool cut = false;  // kMaxSequenceBytes reached
};

ParameterScan scanParameters(std::string_view bytes, std::size_t from, bool allowSubparameters) {
    ParameterScan scan{Parameters{}, from};
    int value = 0;
    bool any = false;
    bool inSubparameter = false;
    std::size_t i = from;
    for (; i < bytes.size(); ++i) {
        if (i >= kMaxSequenceBytes) {
            scan.cut = true;
            break;
        }
        const std::uint8_t b = byteAt(bytes, i);
        if (b >= '0' && b <= '9') {
            if (!inSubparameter) value = std::min(value * 10 + (b - '0'), kMaxParameter);
        } else if (b == ';') {
            if (scan.parameters.count < kMaxParameters) scan.parameters.values[scan.parameters.count] = value;
            ++scan.parameters.count;
            value = 0;
            inSubparameter = false;
        } else if (b == ':' && allowSubparameters) {
            inSubparameter = true;
        } else if (isPrivateMarker(b) && allowSubparameters) {
            scan.misplacedMarker = true;
        } else {
            break;
        }
        any = true;
    }
    if (any) {
        if (scan.parameters.count < kMaxParameters) scan.parameters.values[scan.parameters.count] = value;
        ++scan.parameters.count;
    }
    scan.end = i;
    return scan;
}

// CSI n ~ and rxvt's CSI n $ (Shift), CSI n ^ (Ctrl), CSI n @ (Ctrl-Shift).
MatchResult numberedKeyOf(const Parameters& parameters, std::uint8_t final, bool alt, std::size_t length) {
    const int number = parameters.at(0);
    if (final == '~' && number == 27 && parameters.count == 3) {
        return codepointKeyOf(parameters.at(2), modsFromParameter(parameters.at(1), alt), length);
    }
    const auto found = std::find_if(kNumberedKeys.begin(), kNumberedKeys.end(),
                                    [number](const NumberedKey& k) { return k.number == number; });
    if (found == kNumberedKeys.end()) return notAKey(length);
    Mods mods{false, alt, false};
    if (final == '~') {
        if (parameters.count > 2) return notAKey(length);
        if (parameters.count == 2) mods = modsFromParameter(parameters.at(1), alt);
    } else {
        if (parameters.count != 1) return notAKey(length);
        mods.shift = final == '$' || final == '@';
        mods.ctrl = final == '^' || final == '@';
    }
    mods.shift = mods.shift || found->shifted;
    return pcKeyOf(*found->key, mods, length);
}

// The keys that CSI and SS3 both end with a letter: the arrows, Home, End
// and F1-F4.
const PcKey* letterKey(std::uint8_t final) {
    switch (final) {
    case 'A': return &kUp;
    case 'B': return &kDown;
    case 'C': return &kRight;
    case 'D': return &kLeft;
    case 'H': return &kHome;
    case 'F': return &kEnd;
    case 'P': return &kFunction[0];
    case 'Q': return &kFunction[1];
    case 'R': return &kFunction[2];
    case 'S': return &kFunction[3];
    default: return nullptr;
    }
}

// The keys of a complete CSI sequence without private marker or intermediates.
MatchResult csiKeyOf(const Parameters& parameters, std::uint8_t final, bool alt, std::size_t length) {
    // CSI R is a cursor position report, never F3.
    const PcKey* key = final == 'R' ? nullptr : letterKey(final);
    if (key != nullptr) {
        // CSI X, CSI 1;m X (and the older CSI m X).
        if (parameters.count > 2) return notAKey(length);
        return pcKeyOf(*key, modsFromParameter(parameters.last(), alt), length);
    }
    switch (final) {
    case 'Z': return parameters.count <= 2 ? keyOf(extendedKey(ScanCode::ShiftTab), length) : notAKey(length);
    case 'a':
    case 'b':
    case 'c':
    case 'd': {
        // rxvt: Shift with the arrows.
        if (parameters.count != 0) return notAKey(length);
        const std::array<const PcKey*, 4> arrows = {&kUp, &kDown, &kRight, &kLeft};
        return pcKeyOf(*arrows[final - 'a'], Mods{true, alt, false}, length);
    }
    case '~':
    case '^':
    case '$':
    case '@': return numberedKeyOf(parameters, final, alt, length);
    case 'u': {
        if (parameters.count == 0 || parameters.count > 2) return notAKey(length);
        const int mods = parameters.count == 2 ? parameters.at(1) : 1;
        return codepointKeyOf(parameters.at(0), modsFromParameter(mods, alt), length);
    }
    default: return notAKey(length);
    }
}

// A control sequence: ESC [ parameters intermediates final (ECMA-48 5.4).
// `bytes` starts with ESC [.
MatchResult matchCsi(std::string_view bytes, bool alt) {
    std::size_t i = 2;
    if (i == bytes.size()) return needMore();
    // Linux console F1-F5: CSI [ A … CSI [ E.
    if (bytes[i] == '[') {
        if (i + 1 == bytes.size()) return needMore();
        const std::uint8_t letter = byteAt(bytes, i + 1);
        if (letter >= 'A' && letter <= 'E') {
            return pcKeyOf(kFunction[letter - 'A'], Mods{false, alt, false}, i + 2);
        }
        return notAKey(interrupts(letter) ? i + 1 : i + 2);
    }
    std::uint8_t marker = 0;
    if (isPrivateMarker(byteAt(bytes, i))) marker = byteAt(bytes, i++);
    const ParameterScan scan = scanParameters(bytes, i, true);
    if (scan.cut) return cutAt(scan.end, Skip::ControlSequence);
    i = scan.end;
    const Parameters& parameters = scan.parameters;
    // rxvt ends Shift keys with '$', an intermediate byte elsewhere: it is
    // the final byte after a single parameter without private marker.
    const bool rxvtShift = marker == 0 && parameters.count == 1;
    std::uint8_t intermediate = 0;
    std::size_t intermediates = 0;
    for (; i < bytes.size(); ++i) {
        if (i >= kMaxSequenceBytes) return cutAt(i, Skip::ControlSequence);
        const std::uint8_t b = byteAt(bytes, i);
        if (b < 0x20 || b > 0x2F || (b == '$' && rxvtShift && intermediates == 0)) break;
        intermediate = b;
        ++intermediates;
    }
    if (i == bytes.size()) return needMore();
    const std::uint8_t final = byteAt(bytes, i);
    const bool isFinal = (final >= 0x40 && final <= 0x7E) || final == '$';  // '$' only as rxvt's
    if (!isFinal) return notAKey(i);  // interrupted: swallowed up to here
    const std::size_t length = i + 1;
    // Replies: private sequences (device attributes, mode reports, kitty
    // keyboard flags), window reports (t), cursor position reports (r;c R;
    // xterm's Shift-F3 as CSI 1;2R looks the same and goes with them), and
    // ANSI mode reports ($ y).
    if (marker != 0 || final == 't' || (final == 'R' && parameters.count == 2) ||
        (final == 'y' && intermediate == '$')) {
        return replyOf(length);
    }
    if (scan.misplacedMarker || intermediates > 0) return notAKey(length);
    return csiKeyOf(parameters, final, alt, length);
}

// Single shift 3: ESC O letter, from application cursor mode, the function
// keys F1-F4 and the application keypad; older xterms put a modifier between.
// `bytes` starts with ESC O.
MatchResult matchSs3(std::string_view bytes, bool alt) {
    const ParameterScan scan = scanParameters(bytes, 2, false);
    if (scan.cut) return cutAt(scan.end, Skip::ControlSequence);
    const std::size_t i = scan.end;
    if (i == bytes.size()) return needMore();
    const std::uint8_t final = byteAt(bytes, i);
    if (interrupts(final)) {
        // ESC O with nothing of a sequence after it is Alt-O.
        return i == 2 ? altKeyOf('O', 2) : notAKey(i);
    }
    const std::size_t length = i + 1;
    if (scan.parameters.count > 2) return notAKey(length);
    Mods mods = modsFromParameter(scan.parameters.last(), alt);
    const PcKey* key = letterKey(final);
    if (key != nullptr) return pcKeyOf(*key, mods, length);
    switch (final) {
    // rxvt: Ctrl with the arrows.
    case 'a': key = &kUp; mods.ctrl = true; break;
    case 'b': key = &kDown; mods.ctrl = true; break;
    case 'c': key = &kRight; mods.ctrl = true; break;
    case 'd': key = &kLeft; mods.ctrl = true; break;
    // Application keypad: Enter, '=' and "*+,-./0123456789" on j … y.
    case 'M': return keyOf(characterKey(KeyCode::Enter), length);
    case 'X': return keyOf(characterKey('='), length);
    default:
        if (final >= 'j' && final <= 'y') {
            constexpr std::string_view keypad = "*+,-./0123456789";
            return keyOf(characterKey(static_cast<std::uint8_t>(keypad[final - 'j'])), length);
        }
        return notAKey(length);
    }
    return pcKeyOf(*key, mods, length);
}

// Adds a leading ESC (Alt, as rxvt sends it: ESC ESC [ A) to a result.
MatchResult afterAltPrefix(MatchResult result) {
    if (result.match != Match::NeedMore) ++result.length;
    return result;
}

// `bytes` starts with ESC.
MatchResult matchEscape(std::string_view bytes) {
    if (bytes.size() == 1) return needMore();
    const std::uint8_t second = byteAt(bytes, 1);
    switch (second) {
    case '[': return matchCsi(bytes, false);
    case 'O': return matchSs3(bytes, false);
    case 'P':
    case '_':
    case ']':
        if (bytes.size() == 2) return needMore();
        if (opensControlString(bytes)) return matchControlString(bytes);
        return altKeyOf(second, 2);
    case kEscByte: {
        if (bytes.size() == 2) return needMore();
        const std::string_view rest = bytes.substr(1);
        if (rest[1] == '[') {
            // A reply is never typed with Alt: the first ESC was Esc.
            const MatchResult csi = matchCsi(rest, true);
            if (csi.reply) return keyOf(characterKey(KeyCode::Esc), 1);
            return afterAltPrefix(csi);
        }
        if (rest[1] == 'O') return afterAltPrefix(matchSs3(rest, true));
        return keyOf(characterKey(KeyCode::Esc), 1);
    }
    default: break;
    }
    if (second >= 0x80) {
        // Alt with a non-ASCII character: no PC key, refused as Unmapped. A
        // broken character leaves the ESC as Esc.
        const Utf8Decoded decoded = decodeUtf8(bytes.substr(1));
        if (decoded.status == Utf8Status::Incomplete) return needMore();
        if (decoded.status == Utf8Status::Invalid) return keyOf(characterKey(KeyCode::Esc), 1);
        return keyOf(extendedKey(ScanCode::Unmapped), 1 + decoded.length);
    }
    if (interrupts(second)) {
        // Alt with Enter, Backspace or Tab has a PC key; before any other
        // control byte the ESC is Esc, and the control byte (Ctrl-C above
        // all) is a key of its own.
        if (second == KeyCode::Enter) return keyOf(extendedKey(ScanCode::AltEnter), 2);
        if (second == 0x7F || second == KeyCode::Backspace) return keyOf(extendedKey(ScanCode::AltBackspace), 2);
        if (second == KeyCode::Tab) return keyOf(extendedKey(ScanCode::AltTab), 2);
        return keyOf(characterKey(KeyCode::Esc), 1);
    }
    return altKeyOf(second, 2);
}

// Inside a paste: text only. CR is Enter, LF Ctrl-J, Tab itself; other
// controls are dropped, and an ESC starts nothing but the end marker.
MatchResult matchPasted(std::string_view bytes) {
    const std::uint8_t b = byteAt(bytes, 0);
    if (b == kEscByte) {
        if (bytes.substr(0, kPasteEnd.size()) == kPasteEnd) return notAKey(kPasteEnd.size());
        if (kPasteEnd.substr(0, bytes.size()) == bytes) return needMore();
        return notAKey(1);
    }
    if (b == KeyCode::Enter || b == '\n' || b == KeyCode::Tab) return keyOf(characterKey(b), 1);
    if (b < 0x20 || b == 0x7F) return notAKey(1);
    if (b < 0x80) return keyOf(characterKey(b), 1);
    return matchUtf8(bytes);
}

// What bytes that need more are, once nothing has come after them for
// kEscTimeoutMs.
MatchResult timedOut(std::string_view bytes, bool inPaste) {
    // A cut UTF-8 character, or an ESC in a paste that did not become its end.
    if (inPaste || byteAt(bytes, 0) != kEscByte) return notAKey(1);
    // ESC O, ESC P, ESC [ … : Alt with that character.
    if (bytes.size() == 2 && !interrupts(byteAt(bytes, 1))) return altKeyOf(byteAt(bytes, 1), 2);
    // Part of a terminal reply: never typed.
    if (bytes.size() >= 3 && (opensControlString(bytes) || (bytes[1] == '[' && isPrivateMarker(byteAt(bytes, 2))))) {
        return notAKey(bytes.size());
    }
    // Esc, and what follows is decoded on its own.
    return keyOf(characterKey(KeyCode::Esc), 1);
}

std::string_view unread(const KeyDecoder& decoder) { return std::string_view(decoder.pending).substr(decoder.start); }

void consume(KeyDecoder& decoder, std::size_t count) {
    decoder.start += count;
    if (decoder.start >= decoder.pending.size()) {
        decoder.pending.clear();
        decoder.start = 0;
    }
}

// Passes over the rest of a cut sequence; skipping ends at its terminator, or
// at the first byte that cannot belong to it.
void skipCutSequence(KeyDecoder& decoder) {
    while (decoder.skipping != Skip::None) {
        const std::string_view rest = unread(decoder);
        if (rest.empty()) return;
        const std::uint8_t b = byteAt(rest, 0);
        if (decoder.skipping == Skip::ControlSequence) {
            if (b >= 0x20 && b <= 0x3F) {
                consume(decoder, 1);
                continue;
            }
            if (b >= 0x40 && b <= 0x7E) consume(decoder, 1);
            decoder.skipping = Skip::None;
        } else if (b == kBelByte) {
            consume(decoder, 1);
            decoder.skipping = Skip::None;
        } else if (b == kEscByte) {
            if (rest.size() == 1) return;  // perhaps the start of ST
            if (rest[1] == '\\') consume(decoder, 2);
            decoder.skipping = Skip::None;
        } else {
            consume(decoder, 1);
        }
    }
}

// A whole reply in its parts.
TerminalReply splitReply(std::string_view s) {
    TerminalReply reply;
    reply.bytes = std::string(s);
    if (s.size() < 2) return reply;
    reply.introducer = s[1];
    if (reply.introducer != '[') {
        std::size_t end = s.size();
        if (byteAt(s, end - 1) == kBelByte) {
            end -= 1;
        } else if (end >= 4 && s.substr(end - 2) == "\x1b\\") {
            end -= 2;
        }
        reply.text = std::string(s.substr(2, end - 2));
        return reply;
    }
    std::size_t i = 2;
    if (i < s.size() && isPrivateMarker(byteAt(s, i))) reply.marker = s[i++];
    const ParameterScan scan = scanParameters(s, i, true);
    const std::size_t given = std::min(scan.parameters.count, kMaxParameters);
    reply.parameters.assign(scan.parameters.values.begin(),
                            scan.parameters.values.begin() + static_cast<std::ptrdiff_t>(given));
    i = scan.end;
    while (i + 1 < s.size()) reply.intermediates.push_back(s[i++]);
    if (i < s.size()) reply.final = s[i];
    return reply;
}

void keepReply(KeyDecoder& decoder, std::string_view reply) {
    if (decoder.replies.size() >= kMaxReplies) decoder.replies.pop_front();
    decoder.replies.push_back(splitReply(reply));
}

}  // namespace

MatchResult matchSequence(std::string_view bytes) {
    if (bytes.empty()) return needMore();
    const std::uint8_t b = byteAt(bytes, 0);
    if (b == kEscByte) return matchEscape(bytes);
    if (b >= 0x80) return matchUtf8(bytes);
    if (b == 0) return keyOf(extendedKey(ScanCode::CtrlSpace), 1);
    if (b == 0x7F) return keyOf(characterKey(KeyCode::Backspace), 1);
    // Printable ASCII and the controls as their codes: 8 Backspace, 9 Tab,
    // 10 Ctrl-J, 13 Enter, 1-26 Ctrl with a letter, 28-31 Ctrl with \ ] ^ _.
    return keyOf(characterKey(b), 1);
}

void feedBytes(KeyDecoder& decoder, std::string_view bytes) {
    if (decoder.start > 0) {
        decoder.pending.erase(0, decoder.start);
        decoder.start = 0;
    }
    decoder.pending.append(bytes);
}

std::optional<Key> nextKey(KeyDecoder& decoder, int idleMs) {
    const bool quiet = idleMs >= kEscTimeoutMs;
    for (;;) {
        if (decoder.skipping != Skip::None) {
            skipCutSequence(decoder);
            if (decoder.skipping != Skip::None) {
                if (!quiet) return std::nullopt;
                decoder.skipping = Skip::None;  // nothing more came: the sequence is over
            }
        }
        const std::string_view rest = unread(decoder);
        if (rest.empty()) return std::nullopt;
        MatchResult result = decoder.inPaste ? matchPasted(rest) : matchSequence(rest);
        if (result.match == Match::NeedMore) {
            if (!quiet) return std::nullopt;
            result = timedOut(rest, decoder.inPaste);
        }
        if (result.match == Match::Key) {
            consume(decoder, result.length);
            return result.key;
        }
        const std::string_view taken = rest.substr(0, result.length);
        if (decoder.inPaste) {
            if (taken == kPasteEnd) decoder.inPaste = false;
        } else if (taken == kPasteStart) {
            decoder.inPaste = true;
        } else if (result.reply) {
            keepReply(decoder, taken);
        }
        decoder.skipping = result.skip;
        consume(decoder, std::max<std::size_t>(result.length, 1));
    }
}

bool hasPendingBytes(const KeyDecoder& decoder) {
    return decoder.start < decoder.pending.size() || decoder.skipping != Skip::None;
}

std::optional<TerminalReply> takeReply(KeyDecoder& decoder) {
    if (decoder.replies.empty()) return std::nullopt;
    TerminalReply reply = std::move(decoder.replies.front());
    decoder.replies.pop_front();
    return reply;
}
