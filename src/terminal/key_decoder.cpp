#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>

#include "common/ascii_text.h"
#include "common/utf8.h"

namespace {

constexpr std::uint8_t kEscByte = 0x1b;
constexpr std::uint8_t kBelByte = 0x07;
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";
constexpr int kMaxParameter = 99999;
// Keys use at most three parameters; replies list more (xterm's DA1 has 12).
constexpr std::size_t kMaxParameters = 32;

constexpr Modifiers kNoMods{};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true};

// What a sequence sent without modifiers stands for: a PC key, with the
// modifiers the sequence itself carries (rxvt's Shift and Ctrl arrows), or
// one key whatever the modifiers (Shift-Tab, the application keypad).
struct SequenceKey {
    std::string_view sequence;
    const PcKeyScans* key;  // nullptr: `fixed`
    Modifiers implied;
    Key fixed;
};

constexpr SequenceKey pc(std::string_view sequence, const PcKeyScans& key, Modifiers implied = kNoMods) {
    return SequenceKey{sequence, &key, implied, Key{}};
}

constexpr SequenceKey fixed(std::string_view sequence, Key key) { return SequenceKey{sequence, nullptr, kNoMods, key}; }

constexpr SequenceKey text(std::string_view sequence, char character) {
    return fixed(sequence, characterKey(static_cast<std::uint8_t>(character)));
}

// Every key sequence of the terminals the program knows, as sent without
// modifiers. The modifiers come by one rule for all of them (modifiedForm
// below): CSI 1;m X and the older CSI m X are CSI X, CSI n;m ~ is CSI n ~,
// SS3 m X and SS3 1;m X are SS3 X, each with the xterm modifier m
// (1 + Shift 1 + Alt 2 + Ctrl 4); rxvt's CSI n $, n ^ and n @ are CSI n ~
// with Shift, Ctrl and Ctrl-Shift; an ESC before any of them is Alt.
// clang-format off
constexpr SequenceKey kSequenceKeys[] = {
    // xterm, VTE, kitty and tmux; SS3 in application cursor mode (DECCKM)
    pc("\x1b[A", PcKey::Up), pc("\x1bOA", PcKey::Up),
    pc("\x1b[B", PcKey::Down), pc("\x1bOB", PcKey::Down),
    pc("\x1b[C", PcKey::Right), pc("\x1bOC", PcKey::Right),
    pc("\x1b[D", PcKey::Left), pc("\x1bOD", PcKey::Left),
    pc("\x1b[H", PcKey::Home), pc("\x1bOH", PcKey::Home),
    pc("\x1b[F", PcKey::End), pc("\x1bOF", PcKey::End),
    pc("\x1b[2~", PcKey::Ins), pc("\x1b[3~", PcKey::Del),
    pc("\x1b[5~", PcKey::PgUp), pc("\x1b[6~", PcKey::PgDn),
    pc("\x1bOP", PcKey::F1), pc("\x1bOQ", PcKey::F2), pc("\x1bOR", PcKey::F3), pc("\x1bOS", PcKey::F4),
    // xterm's modified F1, F2 and F4 (CSI 1;m P); its CSI 1;m R reads as a
    // cursor position report and goes with the replies
    pc("\x1b[P", PcKey::F1), pc("\x1b[Q", PcKey::F2), pc("\x1b[S", PcKey::F4),
    pc("\x1b[15~", PcKey::F5), pc("\x1b[17~", PcKey::F6), pc("\x1b[18~", PcKey::F7),
    pc("\x1b[19~", PcKey::F8), pc("\x1b[20~", PcKey::F9), pc("\x1b[21~", PcKey::F10),
    pc("\x1b[23~", PcKey::F11), pc("\x1b[24~", PcKey::F12),
    fixed("\x1b[Z", extendedKey(ScanCode::ShiftTab)),
    // the VT220 editing keys of tmux and the Linux console
    pc("\x1b[1~", PcKey::Home), pc("\x1b[4~", PcKey::End),
    // rxvt and urxvt
    pc("\x1b[7~", PcKey::Home), pc("\x1b[8~", PcKey::End),
    pc("\x1b[11~", PcKey::F1), pc("\x1b[12~", PcKey::F2), pc("\x1b[13~", PcKey::F3), pc("\x1b[14~", PcKey::F4),
    pc("\x1b[a", PcKey::Up, kShift), pc("\x1b[b", PcKey::Down, kShift),
    pc("\x1b[c", PcKey::Right, kShift), pc("\x1b[d", PcKey::Left, kShift),
    pc("\x1bOa", PcKey::Up, kCtrl), pc("\x1bOb", PcKey::Down, kCtrl),
    pc("\x1bOc", PcKey::Right, kCtrl), pc("\x1bOd", PcKey::Left, kCtrl),
    // the shifted F3-F10 of rxvt and the Linux console
    pc("\x1b[25~", PcKey::F3, kShift), pc("\x1b[26~", PcKey::F4, kShift),
    pc("\x1b[28~", PcKey::F5, kShift), pc("\x1b[29~", PcKey::F6, kShift),
    pc("\x1b[31~", PcKey::F7, kShift), pc("\x1b[32~", PcKey::F8, kShift),
    pc("\x1b[33~", PcKey::F9, kShift), pc("\x1b[34~", PcKey::F10, kShift),
    // the Linux console's F1-F5
    pc("\x1b[[A", PcKey::F1), pc("\x1b[[B", PcKey::F2), pc("\x1b[[C", PcKey::F3),
    pc("\x1b[[D", PcKey::F4), pc("\x1b[[E", PcKey::F5),
    // the application keypad
    fixed("\x1bOM", characterKey(KeyCode::Enter)), text("\x1bOX", '='),
    text("\x1bOj", '*'), text("\x1bOk", '+'), text("\x1bOl", ','), text("\x1bOm", '-'),
    text("\x1bOn", '.'), text("\x1bOo", '/'), text("\x1bOp", '0'), text("\x1bOq", '1'),
    text("\x1bOr", '2'), text("\x1bOs", '3'), text("\x1bOt", '4'), text("\x1bOu", '5'),
    text("\x1bOv", '6'), text("\x1bOw", '7'), text("\x1bOx", '8'), text("\x1bOy", '9'),
};

// st's editing keys while keypad transmit is off (its config.def.h key
// table, which it sends before the program turns the mode on): ANSI editing
// functions, each only as these very bytes. CSI P stands for Del here, and
// only with a parameter (CSI 1;m P) for xterm's modified F1.
constexpr SequenceKey kWholeSequenceKeys[] = {
    pc("\x1b[4h", PcKey::Ins), pc("\x1b[4l", PcKey::Ins, kShift), pc("\x1b[L", PcKey::Ins, kCtrl),
    pc("\x1b[P", PcKey::Del), pc("\x1b[2K", PcKey::Del, kShift), pc("\x1b[M", PcKey::Del, kCtrl),
    pc("\x1b[K", PcKey::End, kShift), pc("\x1b[J", PcKey::End, kCtrl),
    pc("\x1b[2J", PcKey::Home, kShift),
};
// clang-format on

const SequenceKey* findSequence(std::string_view sequence, const auto& table) {
    for (const SequenceKey& entry : table) {
        if (entry.sequence == sequence) return &entry;
    }
    return nullptr;
}

const SequenceKey* sequenceKey(std::string_view sequence) { return findSequence(sequence, kSequenceKeys); }

// The xterm modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, taken as Alt).
Modifiers modsFromParameter(int parameter, bool alt) {
    const int bits = parameter > 1 ? parameter - 1 : 0;
    return Modifiers{.shift = (bits & 1) != 0,
                     .ctrl = (bits & 4) != 0,
                     .alt = alt || (bits & 2) != 0 || (bits & 8) != 0};
}

std::uint8_t byteAt(std::string_view bytes, std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); }

MatchResult keyOf(Key key, std::size_t length) { return MatchResult{Match::Key, key, length, false, Skip::None, {}}; }
MatchResult notAKey(std::size_t length) { return MatchResult{Match::NotAKey, Key{}, length, false, Skip::None, {}}; }
MatchResult cutAt(std::size_t length, Skip skip) { return MatchResult{Match::NotAKey, Key{}, length, false, skip, {}}; }
MatchResult needMore() { return MatchResult{Match::NeedMore, Key{}, 0, false, Skip::None, {}}; }

// A whole reply of `length` bytes, already split into its parts.
MatchResult replyOf(std::string_view bytes, std::size_t length, TerminalReply parts) {
    parts.bytes = std::string(bytes.substr(0, length));
    return MatchResult{Match::NotAKey, Key{}, length, true, Skip::None, std::move(parts)};
}

// The key of a table entry with these modifiers and those its sequence implies.
MatchResult sequenceKeyOf(const SequenceKey& entry, Modifiers mods, std::size_t length) {
    if (entry.key == nullptr) return keyOf(entry.fixed, length);
    mods.shift = mods.shift || entry.implied.shift;
    mods.ctrl = mods.ctrl || entry.implied.ctrl;
    return keyOf(extendedKey(scanWith(*entry.key, mods)), length);
}

// Alt with a character: code 0 and the scan code of its key; a character
// without an Alt key is no key.
MatchResult altKeyOf(std::uint8_t character, std::size_t length) {
    if (auto scan = altCharacterScan(static_cast<char>(character))) return keyOf(extendedKey(*scan), length);
    return notAKey(length);
}

// A character typed as text: its code page 437 byte, or the Unmapped key for
// a character without one and for the glyphs of codes 1-31.
MatchResult textCharacterOf(char32_t character, std::size_t length) {
    return keyOf(typedCharacterKey(character), length);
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
    TerminalReply parts;
    parts.introducer = bytes[1];
    for (std::size_t i = 3; i < bytes.size(); ++i) {
        if (i >= kMaxSequenceBytes) return cutAt(i, Skip::ControlString);
        const std::uint8_t b = byteAt(bytes, i);
        if (b == kBelByte || (b == kEscByte && i + 1 < bytes.size() && bytes[i + 1] == '\\')) {
            parts.text = std::string(bytes.substr(2, i - 2));
            return replyOf(bytes, b == kBelByte ? i + 1 : i + 2, std::move(parts));
        }
        if (b == kEscByte) return i + 1 == bytes.size() ? needMore() : notAKey(i);
    }
    return needMore();
}

// A character key given by its Unicode value with modifiers, as kitty's
// CSI code;m u and xterm's CSI 27;m;code ~ report it.
MatchResult codepointKeyOf(int codepoint, Modifiers mods, std::size_t length) {
    switch (codepoint) {
    case KeyCode::Esc: return keyOf(characterKey(KeyCode::Esc), length);
    case KeyCode::Enter: return keyOf(characterKey(KeyCode::Enter), length);
    case KeyCode::Backspace:
    case 0x7F: return keyOf(characterKey(KeyCode::Backspace), length);
    case KeyCode::Tab: return keyOf(mods.shift ? extendedKey(ScanCode::ShiftTab) : characterKey(KeyCode::Tab), length);
    default: break;
    }
    if (codepoint < 0x20 || codepoint > 0x10FFFF) return notAKey(length);
    if (mods.alt) {
        if (codepoint < 0x7F) return altKeyOf(static_cast<std::uint8_t>(codepoint), length);
        return keyOf(extendedKey(ScanCode::Unmapped), length);
    }
    if (mods.ctrl) {
        const int upper = codepoint < 0x80 ? asciiUpper(static_cast<char>(codepoint)) : codepoint;
        if (upper < 'A' || upper > 'Z') return notAKey(length);
        return keyOf(characterKey(KeyCode::ctrl(static_cast<char>(upper))), length);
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
    std::size_t end = 0;  // the first byte after the parameters
    bool misplacedMarker = false;
    bool overflow = false;  // a parameter past kMaxParameter
    bool cut = false;       // kMaxSequenceBytes reached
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
            if (!inSubparameter) {
                scan.overflow = scan.overflow || value * 10 + (b - '0') > kMaxParameter;
                value = std::min(value * 10 + (b - '0'), kMaxParameter);
            }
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

// The key of a table entry in its unmodified form, or no key.
MatchResult tableKeyOf(std::string_view form, Modifiers mods, std::size_t length) {
    const SequenceKey* entry = sequenceKey(form);
    return entry != nullptr ? sequenceKeyOf(*entry, mods, length) : notAKey(length);
}

// A complete CSI sequence without private marker or intermediates, by the
// rule of the table. xterm's CSI 27;m;code ~ (modifyOtherKeys) and kitty's
// CSI code;m u give a character key by its Unicode value instead.
MatchResult csiKeyOf(const Parameters& parameters, std::uint8_t final, bool alt, std::size_t length) {
    if (final == '~' && parameters.at(0) == 27 && parameters.count == 3) {
        return codepointKeyOf(parameters.at(2), modsFromParameter(parameters.at(1), alt), length);
    }
    if (final == 'u') {
        if (parameters.count == 0 || parameters.count > 2) return notAKey(length);
        const int mods = parameters.count == 2 ? parameters.at(1) : 1;
        return codepointKeyOf(parameters.at(0), modsFromParameter(mods, alt), length);
    }
    std::string form = "\x1b[";
    if (final == '~' || final == '$' || final == '^' || final == '@') {
        // CSI n ~, CSI n;m ~, and rxvt's CSI n $ (Shift), n ^ (Ctrl), n @ (Ctrl-Shift).
        const bool rxvt = final != '~';
        if (parameters.count == 0 || parameters.count > (rxvt ? 1u : 2u)) return notAKey(length);
        form += std::to_string(parameters.at(0));
        form += '~';
        Modifiers mods = parameters.count == 2 ? modsFromParameter(parameters.at(1), alt) : Modifiers{.alt = alt};
        mods.shift = mods.shift || final == '$' || final == '@';
        mods.ctrl = mods.ctrl || final == '^' || final == '@';
        return tableKeyOf(form, mods, length);
    }
    // CSI X, CSI 1;m X and the older CSI m X.
    if (parameters.count > 2) return notAKey(length);
    form += static_cast<char>(final);
    return tableKeyOf(form, modsFromParameter(parameters.last(), alt), length);
}

// A control sequence split into its parts, ESC [ marker parameters
// intermediates final (ECMA-48 5.4), before anything is made of it: keys and
// replies are both read from this one split.
struct ControlSequence {
    std::uint8_t marker = 0;  // a private marker '<'-'?' before the parameters, 0 for none
    ParameterScan scan;
    std::string_view intermediates;
    std::uint8_t final = 0;
    bool malformed = false;  // parameter bytes after the intermediates
};

enum class SplitEnd { Whole, NeedMore, Cut, Interrupted };

struct SplitSequence {
    SplitEnd end = SplitEnd::NeedMore;
    std::size_t length = 0;  // Whole: the bytes up to the final byte; Cut, Interrupted: the bytes before the cut
    ControlSequence parts;
};

// Splits the control sequence at the start of `bytes`, which starts with ESC [.
SplitSequence splitControlSequence(std::string_view bytes) {
    SplitSequence split;
    ControlSequence& parts = split.parts;
    std::size_t i = 2;
    if (i < bytes.size() && isPrivateMarker(byteAt(bytes, i))) parts.marker = byteAt(bytes, i++);
    parts.scan = scanParameters(bytes, i, true);
    split.length = parts.scan.end;
    if (parts.scan.cut) {
        split.end = SplitEnd::Cut;
        return split;
    }
    // rxvt ends Shift keys with '$', an intermediate byte elsewhere: it is
    // the final byte after a single parameter without private marker.
    const bool rxvtShift = parts.marker == 0 && parts.scan.parameters.count == 1;
    const std::size_t first = parts.scan.end;
    for (i = first; i < bytes.size(); ++i) {
        if (i >= kMaxSequenceBytes) {
            split.end = SplitEnd::Cut;
            split.length = i;
            return split;
        }
        const std::uint8_t b = byteAt(bytes, i);
        if (b < 0x20 || b > 0x2F || (b == '$' && rxvtShift && i == first)) break;
    }
    parts.intermediates = bytes.substr(first, i - first);
    // A parameter byte after an intermediate breaks the form, as the minus
    // signs of "6;-16;-8t" do: the sequence is malformed, taken up to its
    // final byte and made nothing of (the CSI ignore state of DEC's parser).
    for (; !parts.intermediates.empty() && i < bytes.size(); ++i) {
        if (i >= kMaxSequenceBytes) {
            split.end = SplitEnd::Cut;
            split.length = i;
            return split;
        }
        const std::uint8_t b = byteAt(bytes, i);
        if (b < 0x20 || b > 0x3F) break;
        parts.malformed = true;
    }
    if (i == bytes.size()) return split;
    parts.final = byteAt(bytes, i);
    const bool isFinal = (parts.final >= 0x40 && parts.final <= 0x7E) || parts.final == '$';  // '$' only as rxvt's
    split.end = isFinal ? SplitEnd::Whole : SplitEnd::Interrupted;  // interrupted: swallowed up to there
    split.length = isFinal ? i + 1 : i;
    return split;
}

// Replies: private sequences (device attributes, mode reports, kitty
// keyboard flags), window reports (t), cursor position reports (r;c R;
// xterm's Shift-F3 as CSI 1;2R looks the same and goes with them), device
// status reports (CSI 0 n, the answer that paces the frames) and ANSI mode
// reports ($ y).
bool isReply(const ControlSequence& sequence) {
    return sequence.marker != 0 || sequence.final == 't' || sequence.final == 'n' ||
           (sequence.final == 'R' && sequence.scan.parameters.count == 2) ||
           (sequence.final == 'y' && sequence.intermediates.ends_with('$'));
}

TerminalReply replyParts(const ControlSequence& sequence) {
    TerminalReply reply;
    reply.introducer = '[';
    reply.marker = static_cast<char>(sequence.marker);
    const Parameters& parameters = sequence.scan.parameters;
    const std::size_t given = std::min(parameters.count, kMaxParameters);
    reply.parameters.assign(parameters.values.begin(), parameters.values.begin() + static_cast<std::ptrdiff_t>(given));
    reply.intermediates = std::string(sequence.intermediates);
    reply.final = static_cast<char>(sequence.final);
    return reply;
}

// A control sequence, as a key or a reply. `bytes` starts with ESC [.
MatchResult matchCsi(std::string_view bytes, bool alt) {
    if (bytes.size() == 2) return needMore();
    // The Linux console's CSI [ letter.
    if (bytes[2] == '[') {
        if (bytes.size() == 3) return needMore();
        if (interrupts(byteAt(bytes, 3))) return notAKey(3);
        return tableKeyOf(bytes.substr(0, 4), Modifiers{.alt = alt}, 4);
    }
    const SplitSequence split = splitControlSequence(bytes);
    switch (split.end) {
    case SplitEnd::NeedMore: return needMore();
    case SplitEnd::Cut: return cutAt(split.length, Skip::ControlSequence);
    case SplitEnd::Interrupted: return notAKey(split.length);
    case SplitEnd::Whole: break;
    }
    const ControlSequence& sequence = split.parts;
    if (sequence.malformed) return notAKey(split.length);
    if (isReply(sequence)) {
        if (sequence.scan.overflow) return notAKey(split.length);
        return replyOf(bytes, split.length, replyParts(sequence));
    }
    if (sequence.scan.misplacedMarker || !sequence.intermediates.empty()) return notAKey(split.length);
    if (const SequenceKey* entry = findSequence(bytes.substr(0, split.length), kWholeSequenceKeys)) {
        return sequenceKeyOf(*entry, Modifiers{.alt = alt}, split.length);
    }
    return csiKeyOf(sequence.scan.parameters, sequence.final, alt, split.length);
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
    // SS3 X, and SS3 m X or SS3 1;m X with a modifier.
    if (scan.parameters.count > 2) return notAKey(length);
    std::string form = "\x1bO";
    form += static_cast<char>(final);
    return tableKeyOf(form, modsFromParameter(scan.parameters.last(), alt), length);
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
        if (bytes.starts_with(kPasteEnd)) return notAKey(kPasteEnd.size());
        if (kPasteEnd.starts_with(bytes)) return needMore();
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

// Bytes that are, or may grow into, a terminal reply: an ESC, a control
// sequence with parameter bytes (or none yet), a control string a reply opens.
bool mayBeReply(std::string_view bytes) {
    if (bytes.empty() || byteAt(bytes, 0) != kEscByte) return false;
    if (bytes.size() == 1) return true;
    switch (bytes[1]) {
    case '[': return bytes.size() == 2 || (byteAt(bytes, 2) >= 0x30 && byteAt(bytes, 2) <= 0x3F);
    case 'P':
    case '_':
    case ']': return bytes.size() == 2 || opensControlString(bytes);
    default: return false;
    }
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

void keepReply(KeyDecoder& decoder, TerminalReply reply) {
    if (decoder.replies.size() >= kMaxReplies) decoder.replies.pop_front();
    decoder.replies.push_back(std::move(reply));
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
                // The rest of a reply too long to keep may still come after a pause.
                if (!quiet || decoder.repliesDue) return std::nullopt;
                decoder.skipping = Skip::None;  // nothing more came: the sequence is over
            }
        }
        const std::string_view rest = unread(decoder);
        if (rest.empty()) return std::nullopt;
        MatchResult result = decoder.inPaste ? matchPasted(rest) : matchSequence(rest);
        if (decoder.heldBytes > 0 && !mayBeReply(rest)) {
            // What waited as the start of a reply went on as none: it was typed.
            result = timedOut(rest.substr(0, decoder.heldBytes), false);
        } else if (result.match == Match::NeedMore) {
            if (decoder.repliesDue && !decoder.inPaste && mayBeReply(rest)) {
                if (quiet) decoder.heldBytes = rest.size();
                return std::nullopt;
            }
            if (!quiet) return std::nullopt;
            result = timedOut(rest, decoder.inPaste);
        }
        decoder.heldBytes = 0;
        // A match takes whole bytes of what is there, and a key at least
        // one, or keys would be repeated or bytes lost.
        assert(result.match != Match::NeedMore && result.length <= rest.size());
        assert(result.match != Match::Key || result.length > 0);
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
            keepReply(decoder, std::move(result.replyParts));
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

void awaitReplies(KeyDecoder& decoder) { decoder.repliesDue = true; }

void stopAwaitingReplies(KeyDecoder& decoder) {
    decoder.repliesDue = false;
    decoder.heldBytes = 0;
    const std::string_view rest = unread(decoder);
    if (!decoder.inPaste && rest.size() > 2 && mayBeReply(rest) && matchSequence(rest).match == Match::NeedMore) {
        consume(decoder, rest.size());
    }
}
