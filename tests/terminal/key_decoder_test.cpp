#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

void PrintTo(const Key& key, std::ostream* out) { *out << "Key{" << int{key.code} << ", " << int{key.scan} << "}"; }

void PrintTo(const TerminalReply& reply, std::ostream* out) { *out << ::testing::PrintToString(reply.bytes); }

namespace {

Key ch(char c) { return characterKey(static_cast<std::uint8_t>(c)); }
Key ch(int code) { return characterKey(static_cast<std::uint8_t>(code)); }
Key ext(int scan) { return extendedKey(static_cast<std::uint8_t>(scan)); }

const Key kEsc = characterKey(KeyCode::Esc);
const Key kEnter = characterKey(KeyCode::Enter);
const Key kUp = extendedKey(ScanCode::Up);
const Key kDown = extendedKey(ScanCode::Down);

std::vector<Key> drain(KeyDecoder& decoder, int idleMs) {
    std::vector<Key> keys;
    while (auto key = nextKey(decoder, idleMs)) keys.push_back(*key);
    return keys;
}

// The bytes of the oldest reply kept.
std::optional<std::string> replyBytes(KeyDecoder& decoder) {
    std::optional<TerminalReply> reply = takeReply(decoder);
    if (!reply) return std::nullopt;
    return reply->bytes;
}

// All the keys of `bytes` fed at once, then a quiet spell.
std::vector<Key> decodeAll(std::string_view bytes) {
    KeyDecoder decoder;
    feedBytes(decoder, bytes);
    std::vector<Key> keys = drain(decoder, 0);
    std::vector<Key> late = drain(decoder, kEscTimeoutMs);
    keys.insert(keys.end(), late.begin(), late.end());
    return keys;
}

struct KeyCase {
    const char* name;
    std::string_view bytes;
    Key key;
};

// What each terminal sends, and the PC key it stands for.
// clang-format off
const KeyCase kKeyCases[] = {
    // xterm, VTE and kitty
    {"xterm Up", "\x1b[A", kUp},
    {"xterm Down", "\x1b[B", kDown},
    {"xterm Right", "\x1b[C", ext(77)},
    {"xterm Left", "\x1b[D", ext(75)},
    {"xterm Home", "\x1b[H", ext(71)},
    {"xterm End", "\x1b[F", ext(79)},
    {"xterm Ins", "\x1b[2~", ext(82)},
    {"xterm Del", "\x1b[3~", ext(83)},
    {"xterm PgUp", "\x1b[5~", ext(73)},
    {"xterm PgDn", "\x1b[6~", ext(81)},
    {"xterm F1", "\x1bOP", ext(59)},
    {"xterm F2", "\x1bOQ", ext(60)},
    {"xterm F3", "\x1bOR", ext(61)},
    {"xterm F4", "\x1bOS", ext(62)},
    {"xterm F5", "\x1b[15~", ext(63)},
    {"xterm F6", "\x1b[17~", ext(64)},
    {"xterm F7", "\x1b[18~", ext(65)},
    {"xterm F8", "\x1b[19~", ext(66)},
    {"xterm F9", "\x1b[20~", ext(67)},
    {"xterm F10", "\x1b[21~", ext(68)},
    {"xterm F11", "\x1b[23~", ext(133)},
    {"xterm F12", "\x1b[24~", ext(134)},
    {"xterm Ctrl-Left", "\x1b[1;5D", ext(115)},
    {"xterm Ctrl-Right", "\x1b[1;5C", ext(116)},
    {"xterm Ctrl-Home", "\x1b[1;5H", ext(119)},
    {"xterm Ctrl-End", "\x1b[1;5F", ext(117)},
    {"xterm Ctrl-PgDn", "\x1b[6;5~", ext(118)},
    {"xterm Ctrl-PgUp", "\x1b[5;5~", ext(132)},
    {"xterm Shift-Tab", "\x1b[Z", ext(15)},
    {"xterm Shift-F1", "\x1b[1;2P", ext(84)},
    {"xterm Ctrl-F2", "\x1b[1;5Q", ext(95)},
    {"xterm Alt-F4", "\x1b[1;3S", ext(107)},
    {"xterm Shift-F5", "\x1b[15;2~", ext(88)},
    {"xterm Alt-F11", "\x1b[23;3~", ext(139)},
    {"xterm Ctrl-F12", "\x1b[24;5~", ext(138)},
    {"xterm Shift-Up is Up", "\x1b[1;2A", kUp},
    {"xterm Shift-Home is Home", "\x1b[1;2H", ext(71)},
    {"xterm Ctrl-Up", "\x1b[1;5A", ext(141)},
    {"xterm Ctrl-Down", "\x1b[1;5B", ext(145)},
    {"xterm Alt-Left", "\x1b[1;3D", ext(155)},
    {"xterm Ctrl-Shift-Left", "\x1b[1;6D", ext(115)},
    {"xterm Ctrl-Alt-Left: Alt wins", "\x1b[1;7D", ext(155)},
    {"xterm Meta-Left as Alt", "\x1b[1;9D", ext(155)},
    {"xterm Ctrl-Del", "\x1b[3;5~", ext(147)},
    {"xterm Alt-Ins", "\x1b[2;3~", ext(162)},
    {"xterm modifyOtherKeys Ctrl-U", "\x1b[27;5;117~", ch(21)},
    {"kitty Shift-F3", "\x1b[13;2~", ext(86)},
    {"kitty CSI u Ctrl-A", "\x1b[97;5u", ch(1)},
    {"kitty CSI u Alt-A", "\x1b[97;3u", ext(30)},
    {"kitty CSI u Esc", "\x1b[27u", kEsc},
    {"kitty CSI u Shift-Tab", "\x1b[9;2u", ext(15)},
    {"kitty CSI u e-acute", "\x1b[233u", ch(130)},
    // application cursor mode, application keypad, older xterm modifiers
    {"DECCKM Up", "\x1bOA", kUp},
    {"DECCKM Down", "\x1bOB", kDown},
    {"DECCKM Right", "\x1bOC", ext(77)},
    {"DECCKM Left", "\x1bOD", ext(75)},
    {"DECCKM Home", "\x1bOH", ext(71)},
    {"DECCKM End", "\x1bOF", ext(79)},
    {"old xterm Ctrl-Left", "\x1bO5D", ext(115)},
    {"old xterm Shift-F1", "\x1bO1;2P", ext(84)},
    {"keypad Enter", "\x1bOM", kEnter},
    {"keypad 0", "\x1bOp", ch('0')},
    {"keypad 9", "\x1bOy", ch('9')},
    {"keypad plus", "\x1bOk", ch('+')},
    {"keypad point", "\x1bOn", ch('.')},
    {"keypad minus", "\x1bOm", ch('-')},
    {"keypad times", "\x1bOj", ch('*')},
    {"keypad divide", "\x1bOo", ch('/')},
    {"keypad separator", "\x1bOl", ch(',')},
    {"keypad equals", "\x1bOX", ch('=')},
    {"urxvt keypad 7 with Num Lock off, as ESC = makes it", "\x1bOw", ch('7')},
    {"keypad Shift-Enter", "\x1bO2M", kEnter},
    // st with keypad transmit off: the ANSI editing functions
    {"st Ins", "\x1b[4h", ext(82)},
    {"st Shift-Ins is Ins", "\x1b[4l", ext(82)},
    {"st Ctrl-Ins", "\x1b[L", ext(146)},
    {"st Del", "\x1b[P", ext(83)},
    {"st Shift-Del is Del", "\x1b[2K", ext(83)},
    {"st Ctrl-Del", "\x1b[M", ext(147)},
    {"st Shift-End is End", "\x1b[K", ext(79)},
    {"st Ctrl-End", "\x1b[J", ext(117)},
    {"st Shift-Home is Home", "\x1b[2J", ext(71)},
    {"st Alt-Del, ESC before it", "\x1b\x1b[P", ext(163)},
    // st with keypad transmit on: xterm's forms
    {"st keypad mode Ins", "\x1b[2~", ext(82)},
    {"st keypad mode Del", "\x1b[3~", ext(83)},
    {"st keypad mode Ctrl-End", "\x1b[1;5F", ext(117)},
    {"st keypad mode Shift-Del is Del", "\x1b[3;2~", ext(83)},
    // tmux, TERM screen and tmux-256color
    {"tmux Home", "\x1b[1~", ext(71)},
    {"tmux End", "\x1b[4~", ext(79)},
    {"tmux Ctrl-Left", "\x1b[1;5D", ext(115)},
    {"tmux Ctrl-Home", "\x1b[1;5H", ext(119)},
    // rxvt and urxvt
    {"urxvt Home", "\x1b[7~", ext(71)},
    {"urxvt End", "\x1b[8~", ext(79)},
    {"urxvt F1", "\x1b[11~", ext(59)},
    {"urxvt F2", "\x1b[12~", ext(60)},
    {"urxvt F3", "\x1b[13~", ext(61)},
    {"urxvt F4", "\x1b[14~", ext(62)},
    {"urxvt Ctrl-Up", "\x1bOa", ext(141)},
    {"urxvt Ctrl-Down", "\x1bOb", ext(145)},
    {"urxvt Ctrl-Right", "\x1bOc", ext(116)},
    {"urxvt Ctrl-Left", "\x1bOd", ext(115)},
    {"urxvt Shift-Up is Up", "\x1b[a", kUp},
    {"urxvt Shift-Left is Left", "\x1b[d", ext(75)},
    {"urxvt Ctrl-Home", "\x1b[7^", ext(119)},
    {"urxvt Ctrl-End", "\x1b[8^", ext(117)},
    {"urxvt Ctrl-PgDn", "\x1b[6^", ext(118)},
    {"urxvt Ctrl-PgUp", "\x1b[5^", ext(132)},
    {"urxvt Shift-Ins is Ins", "\x1b[2$", ext(82)},
    {"urxvt Ctrl-Shift-Home", "\x1b[7@", ext(119)},
    {"urxvt Ctrl-F1", "\x1b[11^", ext(94)},
    {"urxvt Shift-F3", "\x1b[25~", ext(86)},
    {"urxvt Shift-F10", "\x1b[34~", ext(93)},
    {"urxvt Shift-F11", "\x1b[23$", ext(135)},
    {"urxvt Alt-Up", "\x1b\x1b[A", ext(152)},
    {"urxvt Alt-F1", "\x1b\x1b[11~", ext(104)},
    {"urxvt Alt-Ctrl-Left: Alt wins", "\x1b\x1bOd", ext(155)},
    // Linux console
    {"linux F1", "\x1b[[A", ext(59)},
    {"linux F4", "\x1b[[D", ext(62)},
    {"linux F5", "\x1b[[E", ext(63)},
    {"linux F6", "\x1b[17~", ext(64)},
    {"linux Home", "\x1b[1~", ext(71)},
    {"linux End", "\x1b[4~", ext(79)},
    // Alt with a character
    {"Alt-Q", "\x1b" "q", ext(16)},
    {"Alt-M", "\x1b" "m", ext(50)},
    {"Alt-Shift-A", "\x1b" "A", ext(30)},
    {"Alt-O after ESC", "\x1b" "o", ext(24)},
    {"Alt-1", "\x1b" "1", ext(120)},
    {"Alt-0", "\x1b" "0", ext(129)},
    {"Alt-minus", "\x1b" "-", ext(130)},
    {"Alt-equals", "\x1b" "=", ext(131)},
    // single bytes
    {"DEL is Backspace", "\x7f", ch(KeyCode::Backspace)},
    {"BS is Backspace", "\x08", ch(KeyCode::Backspace)},
    {"CR is Enter", "\r", kEnter},
    {"LF is Ctrl-J", "\n", ch(10)},
    {"Tab", "\t", ch(KeyCode::Tab)},
    {"Ctrl-A", "\x01", ch(1)},
    {"Ctrl-C", "\x03", ch(3)},
    {"Ctrl-Z", "\x1a", ch(26)},
    {"Ctrl-backslash", "\x1c", ch(28)},
    {"Ctrl-underscore", "\x1f", ch(31)},
    {"blank", " ", ch(' ')},
    {"letter", "a", ch('a')},
    {"capital", "A", ch('A')},
    {"tilde", "~", ch('~')},
    // UTF-8 into code page 437
    {"e acute", "\xc3\xa9", ch(130)},
    {"E acute", "\xc3\x89", ch(144)},
    {"u umlaut", "\xc3\xbc", ch(129)},
    {"one half", "\xc2\xbd", ch(171)},
    {"degree", "\xc2\xb0", ch(248)},
    {"superscript two", "\xc2\xb2", ch(253)},
    {"no-break space", "\xc2\xa0", ch(255)},
    {"full block", "\xe2\x96\x88", ch(219)},
    {"house glyph", "\xe2\x8c\x82", ch(127)},
};
// clang-format on

TEST(KeyDecoder, EachTerminalSequenceIsOneKey) {
    for (const auto& row : kKeyCases) {
        SCOPED_TRACE(row.name);
        // A letter after the sequence shows it is taken whole and no further.
        const std::vector<Key> expected = {row.key, ch('x')};
        EXPECT_EQ(decodeAll(std::string(row.bytes) + "x"), expected);
    }
}

TEST(KeyDecoder, SequencesArrivingByteByByteGiveTheKeyOnlyAtTheEnd) {
    for (const auto& row : kKeyCases) {
        SCOPED_TRACE(row.name);
        KeyDecoder decoder;
        for (std::size_t i = 0; i + 1 < row.bytes.size(); ++i) {
            feedBytes(decoder, row.bytes.substr(i, 1));
            EXPECT_EQ(nextKey(decoder, 0), std::nullopt) << "after byte " << i;
            EXPECT_TRUE(hasPendingBytes(decoder));
        }
        feedBytes(decoder, row.bytes.substr(row.bytes.size() - 1));
        EXPECT_EQ(nextKey(decoder, 0), row.key);
        EXPECT_FALSE(hasPendingBytes(decoder));
    }
}

TEST(KeyDecoder, AltLettersGiveTheScanCodeOfTheLetterKey) {
    struct KeyRow {
        std::string_view letters;
        int firstScan;
    };
    for (const KeyRow& keyRow : {KeyRow{"qwertyuiop", 16}, KeyRow{"asdfghjkl", 30}, KeyRow{"zxcvbnm", 44}}) {
        for (std::size_t i = 0; i < keyRow.letters.size(); ++i) {
            SCOPED_TRACE(std::string("Alt-") + keyRow.letters[i]);
            const std::string bytes = std::string("\x1b") + keyRow.letters[i];
            EXPECT_EQ(decodeAll(bytes), std::vector<Key>{ext(keyRow.firstScan + static_cast<int>(i))});
        }
    }
}

struct SequenceCase {
    const char* name;
    std::string_view bytes;
    std::vector<Key> keys;
};

// Sequences without a PC key, malformed ones and bytes that are no text:
// swallowed whole, so only the keys that follow them come out.
const SequenceCase kSwallowCases[] = {
    {"keypad 5", "\x1b[E", {}},
    {"Ctrl keypad 5", "\x1b[1;5E", {}},
    {"linux keypad 5", "\x1b[G", {}},
    {"unknown tilde number", "\x1b[99~", {}},
    {"ANSI erase that st does not send", "\x1b[3J", {}},
    {"st's Ctrl-End with a modifier", "\x1b[1;5J", {}},
    {"huge parameter", "\x1b[99999999999999999999999999~", {}},
    {"focus in", "\x1b[I", {}},
    {"paste end outside a paste", "\x1b[201~", {}},
    {"intermediate byte", "\x1b[1 q", {}},
    {"too many parameters", "\x1b[1;2;3;4;5A", {}},
    {"private marker inside", "\x1b[1?5A", {}},
    {"a reply's negative numbers: swallowed to the final byte", "\x1b[6;-16;-8t", {}},
    {"parameter bytes after an intermediate, as a key would end", "\x1b[1;2 5~", {}},
    {"linux console unknown", "\x1b[[Z", {}},
    {"unknown SS3", "\x1bOz", {}},
    {"Alt with punctuation", "\x1b;", {ext(39)}},
    {"Alt with a symbol the PC has no Alt key for", "\x1b!", {}},
    {"Alt with e acute is refused as a key", "\x1b\xc3\xa9", {ext(ScanCode::Unmapped)}},
    {"Alt-Enter", "\x1b\r", {ext(ScanCode::AltEnter)}},
    {"Alt-Backspace", "\x1b\x7f", {ext(ScanCode::AltBackspace)}},
    {"Alt-Tab", "\x1b\t", {ext(ScanCode::AltTab)}},
    {"Esc then Ctrl-C in one read: both keys, the break is not lost", "\x1b\x03", {kEsc, ch(3)}},
    {"NUL is Ctrl-Space, the PC's key with code 0 and scan code 3", std::string_view("\0", 1), {ext(3)}},
    {"euro sign has no code page 437 byte: refused as a key", "\xe2\x82\xac", {ext(ScanCode::Unmapped)}},
    {"emoji", "\xf0\x9f\x98\x80", {ext(ScanCode::Unmapped)}},
    {"xterm's Alt-x, o-slash, has no code page 437 byte", "\xc3\xb8", {ext(ScanCode::Unmapped)}},
    {"smiley glyph is not Ctrl-A", "\xe2\x98\xba", {ext(ScanCode::Unmapped)}},
    {"heart glyph is not Ctrl-C", "\xe2\x99\xa5", {ext(ScanCode::Unmapped)}},
    {"lone continuation byte", "\x80", {}},
    {"byte FF", "\xff", {}},
    {"overlong slash", "\xc0\xaf", {}},
    {"surrogate", "\xed\xa0\x80", {}},
    {"past U+10FFFF", "\xf4\x90\x80\x80", {}},
    {"lead byte then ASCII", "\xc3", {}},
    {"cut three-byte character then ASCII", "\xe2\x82", {}},
    {"CSI cut by ESC", "\x1b[1;5\x1b[A", {kUp}},
    {"CSI cut by a control", "\x1b[1;5\x03", {ch(3)}},
    {"CSI cut by UTF-8", "\x1b[2\xc3\xa9", {ch(130)}},
    {"SS3 cut by ESC", "\x1bO5\x1b[B", {kDown}},
    {"ESC O then ESC is Alt-O", "\x1bO\x1b[B", {ext(24), kDown}},
    {"ESC ESC letter", "\x1b\x1bq", {kEsc, ext(16)}},
    {"ESC P then a letter is Alt-P", "\x1bPq", {ext(25), ch('q')}},
    {"ESC _ then a letter other than kitty's G is Alt-_ (no PC key) then the letter", "\x1b_H", {ch('H')}},
    {"control string cut by ESC", "\x1bP1$r\x1b[A", {kUp}},
};

TEST(KeyDecoder, MalformedAndUnknownInputLeavesNoStrayCharacters) {
    for (const auto& row : kSwallowCases) {
        SCOPED_TRACE(row.name);
        std::vector<Key> expected = row.keys;
        expected.push_back(ch('x'));
        KeyDecoder decoder;
        feedBytes(decoder, std::string(row.bytes) + "x");
        EXPECT_EQ(drain(decoder, 0), expected);
        EXPECT_FALSE(hasPendingBytes(decoder));
        EXPECT_EQ(takeReply(decoder), std::nullopt);
    }
}

struct ReplyCase {
    const char* name;
    std::string_view bytes;
};

const ReplyCase kReplyCases[] = {
    {"DA1 xterm", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"},
    {"DA1 Linux console", "\x1b[?6c"},
    {"DA2", "\x1b[>41;379;0c"},
    {"DECRQM synchronized output", "\x1b[?2026;2$y"},
    {"ANSI mode report", "\x1b[4;1$y"},
    {"DECRQSS cursor style", "\x1bP1$r2 q\x1b\\"},
    {"DECRQSS refused", "\x1bP0$r\x1b\\"},
    {"XTVERSION", "\x1bP>|xterm(379)\x1b\\"},
    {"kitty graphics", "\x1b_Gi=31;OK\x1b\\"},
    {"OSC ended by BEL", "\x1b]11;rgb:0000/0000/aaaa\x07"},
    {"cell size", "\x1b[6;20;9t"},
    {"text area size", "\x1b[4;500;720t"},
    {"cursor position", "\x1b[12;40R"},
    {"cursor position on row 1 (xterm's Shift-F3 reads the same)", "\x1b[1;2R"},
    {"kitty keyboard flags", "\x1b[?0u"},
    {"device status: ready", "\x1b[0n"},
    {"device status: malfunction", "\x1b[3n"},
};

TEST(KeyDecoder, TerminalRepliesAreTakenOutWholeAndKept) {
    for (const auto& row : kReplyCases) {
        SCOPED_TRACE(row.name);
        KeyDecoder decoder;
        feedBytes(decoder, "a" + std::string(row.bytes) + "b");
        EXPECT_EQ(drain(decoder, 0), (std::vector<Key>{ch('a'), ch('b')}));
        EXPECT_EQ(replyBytes(decoder), std::string(row.bytes));
        EXPECT_EQ(takeReply(decoder), std::nullopt);
    }
}

TEST(KeyDecoder, RepliesAreSplitIntoTheirParts) {
    struct Case {
        const char* name;
        std::string_view bytes;
        char introducer, marker;
        std::vector<int> parameters;
        std::string intermediates;
        char final;
        std::string text;
    };
    // clang-format off
    const Case cases[] = {
        {"DA1 with twelve parameters", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", '[', '?',
         {64, 1, 2, 6, 9, 15, 16, 17, 18, 21, 22, 28}, "", 'c', ""},
        {"DECRPM", "\x1b[?2026;2$y", '[', '?', {2026, 2}, "$", 'y', ""},
        {"sixel size limit", "\x1b[?2;0;1000;925S", '[', '?', {2, 0, 1000, 925}, "", 'S', ""},
        {"cell size", "\x1b[6;20;9t", '[', 0, {6, 20, 9}, "", 't', ""},
        {"XTVERSION ended by ST", "\x1bP>|XTerm(379)\x1b\\", 'P', 0, {}, "", 0, ">|XTerm(379)"},
        {"kitty graphics", "\x1b_Gi=31;OK\x1b\\", '_', 0, {}, "", 0, "Gi=31;OK"},
        {"OSC ended by BEL", "\x1b]11;rgb:0/0/a\x07", ']', 0, {}, "", 0, "11;rgb:0/0/a"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDecoder decoder;
        feedBytes(decoder, c.bytes);
        EXPECT_EQ(drain(decoder, 0), std::vector<Key>{});
        const std::optional<TerminalReply> reply = takeReply(decoder);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->bytes, std::string(c.bytes));
        EXPECT_EQ(reply->introducer, c.introducer);
        EXPECT_EQ(reply->marker, c.marker);
        EXPECT_EQ(reply->parameters, c.parameters);
        EXPECT_EQ(reply->intermediates, c.intermediates);
        EXPECT_EQ(reply->final, c.final);
        EXPECT_EQ(reply->text, c.text);
    }
}

TEST(KeyDecoder, EscTypedJustBeforeAReplyStaysEsc) {
    KeyDecoder decoder;
    feedBytes(decoder, "\x1b\x1b[?62;4c");
    EXPECT_EQ(drain(decoder, 0), std::vector<Key>{kEsc});
    EXPECT_EQ(replyBytes(decoder), std::string("\x1b[?62;4c"));
}

TEST(KeyDecoder, RepliesSplitAcrossReadsAreStillTakenOut) {
    KeyDecoder decoder;
    feedBytes(decoder, "1\x1b[?64;");
    EXPECT_EQ(drain(decoder, 0), std::vector<Key>{ch('1')});
    feedBytes(decoder, "4c\x1bP1$r0 q\x1b");
    EXPECT_EQ(drain(decoder, 0), std::vector<Key>{});
    feedBytes(decoder, "\\2");
    EXPECT_EQ(drain(decoder, 0), std::vector<Key>{ch('2')});
    EXPECT_EQ(replyBytes(decoder), std::string("\x1b[?64;4c"));
    EXPECT_EQ(replyBytes(decoder), std::string("\x1bP1$r0 q\x1b\\"));
}

TEST(KeyDecoder, OnlyTheLatestRepliesAreKept) {
    KeyDecoder decoder;
    for (std::size_t i = 0; i < kMaxReplies + 4; ++i) feedBytes(decoder, "\x1b[?1;" + std::to_string(i) + "c");
    EXPECT_EQ(drain(decoder, 0), std::vector<Key>{});
    for (std::size_t i = 4; i < kMaxReplies + 4; ++i) {
        EXPECT_EQ(replyBytes(decoder), "\x1b[?1;" + std::to_string(i) + "c");
    }
    EXPECT_EQ(takeReply(decoder), std::nullopt);
}

TEST(KeyDecoder, LoneEscIsEscOnlyAfterTheTimeout) {
    KeyDecoder decoder;
    feedBytes(decoder, "\x1b");
    EXPECT_EQ(nextKey(decoder, 0), std::nullopt);
    EXPECT_TRUE(hasPendingBytes(decoder));
    EXPECT_EQ(nextKey(decoder, kEscTimeoutMs - 1), std::nullopt);
    EXPECT_EQ(nextKey(decoder, kEscTimeoutMs), kEsc);
    EXPECT_FALSE(hasPendingBytes(decoder));
    EXPECT_EQ(nextKey(decoder, 60), std::nullopt);
}

TEST(KeyDecoder, EscThenBracketWithAPauseShorterThanTheTimeoutIsStillASequence) {
    KeyDecoder decoder;
    feedBytes(decoder, "\x1b");
    EXPECT_EQ(nextKey(decoder, 0), std::nullopt);
    feedBytes(decoder, "[");
    EXPECT_EQ(nextKey(decoder, 30), std::nullopt);
    feedBytes(decoder, "1;");
    EXPECT_EQ(nextKey(decoder, 10), std::nullopt);
    feedBytes(decoder, "5D");
    EXPECT_EQ(nextKey(decoder, 0), ext(115));
    EXPECT_FALSE(hasPendingBytes(decoder));
}

TEST(KeyDecoder, UnfinishedInputAfterTheTimeoutIsTakenAsTyped) {
    const SequenceCase cases[] = {
        {"ESC [ 1 ; is Esc and characters", "\x1b[1;", {kEsc, ch('['), ch('1'), ch(';')}},
        {"ESC O is Alt-O", "\x1bO", {ext(24)}},
        {"ESC P is Alt-P", "\x1bP", {ext(25)}},
        {"ESC [ is Alt-[", "\x1b[", {ext(26)}},
        {"two ESCs are two Escs", "\x1b\x1b", {kEsc, kEsc}},
        {"ESC ESC [ is Esc, Alt-[", "\x1b\x1b[", {kEsc, ext(26)}},
        {"cut UTF-8 character is dropped", "\xc3", {}},
        {"ESC and a cut character", "\x1b\xc3", {kEsc}},
        {"cut device attributes are not typed", "\x1b[?64;1", {}},
        {"cut control string is not typed", "\x1bP1$r2", {}},
        {"control string waiting at its ST", "\x1bP1$r2 q\x1b", {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        KeyDecoder decoder;
        feedBytes(decoder, row.bytes);
        EXPECT_EQ(nextKey(decoder, 0), std::nullopt);
        EXPECT_EQ(drain(decoder, kEscTimeoutMs + 10), row.keys);
        EXPECT_FALSE(hasPendingBytes(decoder));
        EXPECT_EQ(takeReply(decoder), std::nullopt);
    }
}

TEST(KeyDecoder, BytesAfterATimedOutEscAreDecodedNormally) {
    KeyDecoder decoder;
    feedBytes(decoder, "\x1b");
    EXPECT_EQ(nextKey(decoder, 80), kEsc);
    feedBytes(decoder, "[A");
    EXPECT_EQ(drain(decoder, 0), (std::vector<Key>{ch('['), ch('A')}));
}

TEST(KeyDecoder, BracketedPasteIsText) {
    EXPECT_EQ(decodeAll("\x1b[200~a\rb\x1b[Ac\x1b[201~\x1b[A"),
              (std::vector<Key>{ch('a'), kEnter, ch('b'), ch('['), ch('A'), ch('c'), kUp}));
    // UTF-8, Tab and LF are text; other controls, DEL and ESC are not.
    EXPECT_EQ(decodeAll("\x1b[200~\xc3\xa9\t1\x03\n\x7f\x1b\x1bOP\x1b[201~"),
              (std::vector<Key>{ch(130), ch(KeyCode::Tab), ch('1'), ch(10), ch('O'), ch('P')}));
    // A paste start inside a paste is text too.
    EXPECT_EQ(decodeAll("\x1b[200~\x1b[200~z\x1b[201~z"),
              (std::vector<Key>{ch('['), ch('2'), ch('0'), ch('0'), ch('~'), ch('z'), ch('z')}));
}

TEST(KeyDecoder, PasteEndSplitAcrossReads) {
    KeyDecoder decoder;
    feedBytes(decoder, "\x1b[200~ab\x1b[20");
    EXPECT_EQ(drain(decoder, 0), (std::vector<Key>{ch('a'), ch('b')}));
    EXPECT_TRUE(hasPendingBytes(decoder));
    feedBytes(decoder, "1~\x1b[B");
    EXPECT_EQ(drain(decoder, 0), std::vector<Key>{kDown});
    EXPECT_FALSE(decoder.inPaste);
}

TEST(KeyDecoder, PasteEscThatNeverBecomesTheEndIsDroppedAfterTheTimeout) {
    KeyDecoder decoder;
    feedBytes(decoder, "\x1b[200~a\x1b[2");
    EXPECT_EQ(drain(decoder, 0), std::vector<Key>{ch('a')});
    EXPECT_EQ(drain(decoder, kEscTimeoutMs), (std::vector<Key>{ch('['), ch('2')}));
    feedBytes(decoder, "x\x1b[A\x1b[201~\x1b[A");
    EXPECT_EQ(drain(decoder, 0), (std::vector<Key>{ch('x'), ch('['), ch('A'), kUp}));
}

TEST(KeyDecoder, OverlongControlSequenceIsSwallowedWithBoundedMemory) {
    // In one read.
    EXPECT_EQ(decodeAll("\x1b[" + std::string(10000, '1') + "mx"), std::vector<Key>{ch('x')});
    // In many reads: what waits stays small.
    KeyDecoder decoder;
    feedBytes(decoder, "\x1b[");
    for (int read = 0; read < 100; ++read) {
        feedBytes(decoder, std::string(100, '9'));
        EXPECT_EQ(nextKey(decoder, 0), std::nullopt);
        EXPECT_TRUE(hasPendingBytes(decoder));
        EXPECT_LE(decoder.pending.size() - decoder.start, kMaxSequenceBytes + 100);
    }
    feedBytes(decoder, ";5~x");
    EXPECT_EQ(drain(decoder, 0), std::vector<Key>{ch('x')});
}

TEST(KeyDecoder, OverlongControlStringIsSwallowedAndNotKept) {
    EXPECT_EQ(decodeAll("\x1bP1$r" + std::string(5000, 'a') + "\x1b\\x"), std::vector<Key>{ch('x')});
    // An ESC other than ST ends it, and starts the next key.
    EXPECT_EQ(decodeAll("\x1b]0;" + std::string(1000, 'a') + "\x1b[A"), std::vector<Key>{kUp});
    KeyDecoder decoder;
    feedBytes(decoder, "\x1b_G" + std::string(3000, 'q') + "\x07y");
    EXPECT_EQ(drain(decoder, 0), std::vector<Key>{ch('y')});
    EXPECT_EQ(takeReply(decoder), std::nullopt);
    // Its ST split across reads.
    feedBytes(decoder, "\x1bP1$r" + std::string(300, 'a') + "\x1b");
    EXPECT_EQ(drain(decoder, 0), std::vector<Key>{});
    feedBytes(decoder, "\\z");
    EXPECT_EQ(drain(decoder, 0), std::vector<Key>{ch('z')});
}

TEST(KeyDecoder, SkippingACutSequenceEndsWhenTheInputGoesQuiet) {
    KeyDecoder decoder;
    feedBytes(decoder, "\x1b[" + std::string(1000, '1'));
    EXPECT_EQ(nextKey(decoder, 0), std::nullopt);
    EXPECT_TRUE(hasPendingBytes(decoder));
    EXPECT_EQ(nextKey(decoder, kEscTimeoutMs), std::nullopt);
    EXPECT_FALSE(hasPendingBytes(decoder));
    feedBytes(decoder, "5");
    EXPECT_EQ(nextKey(decoder, 0), ch('5'));
}

TEST(KeyDecoder, UtfEightCharacterSplitAcrossReads) {
    KeyDecoder decoder;
    feedBytes(decoder, "\xc3");
    EXPECT_EQ(nextKey(decoder, 0), std::nullopt);
    feedBytes(decoder, "\xa9\xe2\x96");
    EXPECT_EQ(nextKey(decoder, 0), ch(130));
    EXPECT_EQ(nextKey(decoder, 0), std::nullopt);
    feedBytes(decoder, "\x88");
    EXPECT_EQ(nextKey(decoder, 0), ch(219));
}

TEST(KeyDecoder, MatchSequenceClassifiesTheStartOfTheBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        Match match;
        std::size_t length;
        bool reply;
        Skip skip;
    };
    const Case cases[] = {
        {"empty", "", Match::NeedMore, 0, false, Skip::None},
        {"ESC", "\x1b", Match::NeedMore, 0, false, Skip::None},
        {"CSI parameters", "\x1b[1;", Match::NeedMore, 0, false, Skip::None},
        {"half a character", "\xe2\x82", Match::NeedMore, 0, false, Skip::None},
        {"paste end prefix outside paste", "\x1b[201", Match::NeedMore, 0, false, Skip::None},
        {"key and more", "\x1b[Axyz", Match::Key, 3, false, Skip::None},
        {"character and more", "\xc3\xa9z", Match::Key, 2, false, Skip::None},
        {"reply and more", "\x1b[?6cz", Match::NotAKey, 5, true, Skip::None},
        {"invalid byte", "\x80z", Match::NotAKey, 1, false, Skip::None},
        {"cut control sequence", "\x1b[" + std::string(300, '1'), Match::NotAKey, kMaxSequenceBytes, false,
         Skip::ControlSequence},
        {"cut control string", "\x1bP1" + std::string(300, 'a'), Match::NotAKey, kMaxSequenceBytes, false,
         Skip::ControlString},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const MatchResult result = matchSequence(row.bytes);
        EXPECT_EQ(result.match, row.match);
        EXPECT_EQ(result.length, row.length);
        EXPECT_EQ(result.reply, row.reply);
        EXPECT_EQ(result.skip, row.skip);
    }
}

// Pieces of terminal input, glued at random into one stream.
std::string randomInput(std::mt19937& random, std::size_t pieces) {
    std::vector<std::string_view> fragments;
    for (const auto& row : kKeyCases) fragments.push_back(row.bytes);
    for (const auto& row : kSwallowCases) fragments.push_back(row.bytes);
    for (const auto& row : kReplyCases) fragments.push_back(row.bytes);
    for (std::string_view extra : {"\x1b[200~", "\x1b[201~", "\x1b", "\x1b[", "\x1bP1", "\x1b\\", "\x07"}) {
        fragments.push_back(extra);
    }
    std::string input;
    std::uniform_int_distribution<std::size_t> pick(0, fragments.size() + 15);
    std::uniform_int_distribution<int> anyByte(0, 255);
    for (std::size_t i = 0; i < pieces; ++i) {
        const std::size_t choice = pick(random);
        if (choice < fragments.size()) {
            input += fragments[choice];
        } else if (choice == fragments.size()) {
            input += "\x1b[" + std::string(400, '7');  // now and then a cut sequence
        } else if (choice == fragments.size() + 1) {
            input += "\x1bP1" + std::string(400, 'a');  // or a cut control string
        } else {
            input += static_cast<char>(anyByte(random));
        }
    }
    return input;
}

TEST(KeyDecoder, HowTheInputIsSplitIntoReadsDoesNotChangeTheKeys) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> readSize(1, 9);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string input = randomInput(random, 60);

        KeyDecoder whole;
        feedBytes(whole, input);
        std::vector<Key> wholeKeys = drain(whole, 0);

        KeyDecoder split;
        std::vector<Key> splitKeys;
        for (std::size_t at = 0; at < input.size();) {
            const std::size_t size = std::min(readSize(random), input.size() - at);
            feedBytes(split, std::string_view(input).substr(at, size));
            at += size;
            const std::vector<Key> keys = drain(split, 0);
            splitKeys.insert(splitKeys.end(), keys.begin(), keys.end());
            ASSERT_LE(split.pending.size() - split.start, kMaxSequenceBytes + 9);
        }
        ASSERT_EQ(splitKeys, wholeKeys);

        // After a quiet spell nothing waits, and no key is the Break key.
        drain(whole, kEscTimeoutMs);
        EXPECT_FALSE(hasPendingBytes(whole));
        for (const Key& key : wholeKeys) EXPECT_FALSE(key.code == 0 && key.scan == 0);
        while (auto reply = takeReply(whole)) EXPECT_EQ(takeReply(split), reply);
        EXPECT_EQ(takeReply(split), std::nullopt);
    }
}

}  // namespace
