// Hostile terminal input: sequences cut anywhere, overlong parameters,
// broken UTF-8, a huge paste, a late terminal reply, and replies to the
// start-up queries that are split by pauses, overlong or malformed, decoded
// into keys and typed into the line input on the scripted console.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/line_input.h"
#include "support/scripted_platform.h"
#include "terminal/key_decoder.h"

void PrintTo(const Key& key, std::ostream* out) { *out << "Key{" << int{key.code} << ", " << int{key.scan} << "}"; }

namespace {

Key ch(char c) { return characterKey(static_cast<std::uint8_t>(c)); }
Key ch(int code) { return characterKey(static_cast<std::uint8_t>(code)); }
Key ext(int scan) { return extendedKey(static_cast<std::uint8_t>(scan)); }

// Each read decoded as it arrives, the next one following within the Esc
// timeout; at the end a quiet spell gives out whatever waits.
struct Decoded {
    std::vector<Key> keys;
    std::vector<std::string> replies;
    std::size_t mostWaiting = 0;  // the most bytes left undecoded after a read
};

// With repliesDue, as the start-up queries read: replies are awaited until
// the last read, and then no more.
Decoded decodeReads(const std::vector<std::string>& reads, int pauseMs = 0, bool repliesDue = false) {
    Decoded out;
    KeyDecoder decoder;
    if (repliesDue) awaitReplies(decoder);
    for (const std::string& read : reads) {
        feedBytes(decoder, read);
        while (std::optional<Key> key = nextKey(decoder, 0)) out.keys.push_back(*key);
        while (std::optional<Key> key = nextKey(decoder, pauseMs)) out.keys.push_back(*key);
        out.mostWaiting = std::max(out.mostWaiting, decoder.pending.size() - decoder.start);
    }
    if (repliesDue) stopAwaitingReplies(decoder);
    while (std::optional<Key> key = nextKey(decoder, kEscTimeoutMs)) out.keys.push_back(*key);
    EXPECT_FALSE(hasPendingBytes(decoder));
    while (std::optional<TerminalReply> reply = takeReply(decoder)) out.replies.push_back(reply->bytes);
    return out;
}

// The bytes in reads of `size` bytes.
std::vector<std::string> inReadsOf(std::string_view bytes, std::size_t size) {
    std::vector<std::string> reads;
    for (std::size_t at = 0; at < bytes.size(); at += size) reads.emplace_back(bytes.substr(at, size));
    return reads;
}

struct CutCase {
    const char* name;
    std::string_view bytes;
    std::vector<Key> keys;
    bool reply = false;
};

// Keys and replies of the terminals the decoder knows, with modifiers, Alt
// prefixes, control strings and multi-byte characters.
const CutCase kCutCases[] = {
    {"xterm Ctrl-Right", "\x1b[1;5C", {ext(116)}},
    {"xterm Ctrl-Shift-Alt F12", "\x1b[24;8~", {ext(140)}},
    {"application cursor Up", "\x1bOA", {ext(72)}},
    {"old xterm SS3 with modifier", "\x1bO5D", {ext(115)}},
    {"rxvt Ctrl-Del", "\x1b[3^", {ext(147)}},
    {"rxvt Shift-Home", "\x1b[7$", {ext(71)}},
    {"rxvt Alt-Up", "\x1b\x1b[A", {ext(152)}},
    {"Linux console F3", "\x1b[[C", {ext(61)}},
    {"kitty Ctrl-a", "\x1b[97;5u", {ch(1)}},
    {"xterm modifyOtherKeys Ctrl-b", "\x1b[27;5;98~", {ch(2)}},
    {"Alt-q", "\x1bq", {ext(16)}},
    {"e acute", "\xc3\xa9", {ch(130)}},
    {"full block", "\xe2\x96\x88", {ch(219)}},
    {"pasted text", "\x1b[200~a,\xc3\xa9\x1b[201~", {ch('a'), ch(','), ch(130)}},
    {"DA1 reply", "\x1b[?64;1;2;4c", {}, true},
    {"DECRQSS reply", "\x1bP1$r2 q\x1b\\", {}, true},
    {"OSC reply ended by BEL", "\x1b]11;rgb:0000/0000/aaaa\x07", {}, true},
};

TEST(HostileInput, ASequenceCutAtAnyByteGivesItsKeyOnce) {
    for (const CutCase& row : kCutCases) {
        std::vector<Key> expected = row.keys;
        expected.push_back(ch('x'));
        for (std::size_t cut = 1; cut < row.bytes.size(); ++cut) {
            SCOPED_TRACE(std::string(row.name) + ", cut after byte " + std::to_string(cut));
            const std::string head(row.bytes.substr(0, cut));
            const std::string tail = std::string(row.bytes.substr(cut)) + "x";
            // The rest arrives just inside the Esc timeout.
            const Decoded decoded = decodeReads({head, tail}, kEscTimeoutMs - 1);
            EXPECT_EQ(decoded.keys, expected);
            const std::vector<std::string> replies =
                row.reply ? std::vector<std::string>{std::string(row.bytes)} : std::vector<std::string>{};
            EXPECT_EQ(decoded.replies, replies);
        }
    }
}

TEST(HostileInput, OverlongParametersAreSwallowedWithNothingTyped) {
    const std::string digits(100'000, '7');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"CSI ending as a cursor key", "\x1b[" + digits + "A"},
        {"CSI with separators", "\x1b[1;" + digits + ";" + digits + "~"},
        {"private CSI, as a reply would start", "\x1b[?" + digits + "c"},
        {"SS3 with a modifier", "\x1bO" + digits + "P"},
        {"Alt-prefixed CSI", "\x1b\x1b[" + digits + "D"},
        {"control string", "\x1bP1$r" + digits + "\x1b\\"},
    };
    for (const auto& row : cases) {
        for (std::size_t readSize : {row.bytes.size(), std::size_t{4096}, std::size_t{1}}) {
            SCOPED_TRACE(std::string(row.name) + ", reads of " + std::to_string(readSize));
            std::vector<std::string> reads = inReadsOf(row.bytes, readSize);
            reads.emplace_back("x");
            const Decoded decoded = decodeReads(reads);
            EXPECT_EQ(decoded.keys, std::vector<Key>{ch('x')});
            EXPECT_TRUE(decoded.replies.empty());
            // What waits is at most one cut sequence and the read that came.
            if (readSize < row.bytes.size()) {
                EXPECT_LE(decoded.mostWaiting, kMaxSequenceBytes + 1 + readSize);
            }
        }
    }
}

TEST(HostileInput, InvalidUtfEightDropsOnlyTheBrokenBytes) {
    const CutCase cases[] = {
        {"overlong two-byte NUL", "\xc0\x80", {}},
        {"overlong three-byte slash", "\xe0\x80\xaf", {}},
        {"overlong four-byte", "\xf0\x80\x80\xaf", {}},
        {"high surrogate", "\xed\xa0\x80", {}},
        {"low surrogate", "\xed\xbf\xbf", {}},
        {"five-byte lead", "\xf8\x88\x80\x80\x80", {}},
        {"six-byte lead", "\xfc\x84\x80\x80\x80\x80", {}},
        {"bytes FE and FF", "\xfe\xff", {}},
        {"a run of continuation bytes", "\x80\x81\xbf", {}},
        {"lead then ASCII keeps the ASCII", "\xc3(", {ch('(')}},
        {"three-byte lead, ASCII, continuation", "\xe2(\xa1", {ch('(')}},
        {"lead then a whole character keeps the character", "\xe2\xc3\xa9", {ch(130)}},
        {"cut four-byte character then a key", "\xf0\x9f\x98\x1b[A", {ext(72)}},
        {"noncharacter U+FFFE: a character, refused as a key", "\xef\xbf\xbe", {ext(ScanCode::Unmapped)}},
        {"past U+10FFFF", "\xf4\x90\x80\x80", {}},
    };
    for (const CutCase& row : cases) {
        std::vector<Key> expected = row.keys;
        expected.push_back(ch('x'));
        const std::string bytes = std::string(row.bytes) + "x";
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decodeReads({bytes}).keys, expected) << "in one read";
        EXPECT_EQ(decodeReads(inReadsOf(bytes, 1)).keys, expected) << "one byte per read";
    }
}

// A console on white-on-blue with the line input at (row, column).
struct LineOnConsole {
    LineOnConsole(std::vector<Key> keys, int row, int column)
        : platform(std::vector<std::vector<Key>>{std::move(keys)}) {
        setColor(console, 15, 1);
        clearScreen(console);
        moveCursor(console, row, column);
    }
    std::string read(std::string_view prompt) {
        std::string item;
        run = runScripted([&] {
            item = readLine(console, prompt);
            return 0;
        });
        return item;
    }
    ScriptedPlatform platform;
    Console console{platform};
    ScriptedRun run;
};

TEST(HostileInput, APastedTenThousandCharacterLineStopsAt255WithABeepForEachRefusedKey) {
    // Digits, letters and code page 437 characters from UTF-8, no comma.
    const std::string_view pieces[] = {"1", "2", "a", "\xc3\xa9", ".", "\xc2\xb2", "Z", " ", "9", "\xe2\x96\x88"};
    const std::uint8_t codes[] = {'1', '2', 'a', 130, '.', 253, 'Z', ' ', '9', 219};
    std::string paste = "\x1b[200~";
    std::string expectedLine;
    for (std::size_t i = 0; i < 10'000; ++i) {
        paste += pieces[i % std::size(pieces)];
        if (expectedLine.size() < 255) expectedLine.push_back(static_cast<char>(codes[i % std::size(codes)]));
    }
    paste += "\x1b[201~\r";
    const Decoded decoded = decodeReads(inReadsOf(paste, 4096));
    ASSERT_EQ(decoded.keys.size(), 10'001u);

    LineOnConsole line(decoded.keys, 1, 1);
    EXPECT_EQ(line.read(""), expectedLine);
    EXPECT_EQ(line.run.status, 0);
    EXPECT_EQ(line.platform.bells, 10'000 - 255);
    // The line shown after "? ": 255 cells from row 1, column 3, then blanks.
    const Display& d = line.console.display;
    for (std::size_t i = 0; i < 260; ++i) {
        const std::size_t cell = 2 + i;
        const std::uint8_t shown = d.cells[cell / 80][cell % 80].ch;
        EXPECT_EQ(shown, i < 255 ? static_cast<std::uint8_t>(expectedLine[i]) : ' ') << "character " << i;
    }
    EXPECT_EQ(d.cursorRow, 5);
    EXPECT_EQ(d.cursorColumn, 1);
}

TEST(HostileInput, ALateDeviceAttributesReplyMidTypingIsSwallowed) {
    const std::string_view reply = "\x1b[?64;1;2;4c";
    const std::string typed = std::string("0.9") + std::string(reply) + "3\r";
    // The reply in one read with the typing, and cut at every byte.
    std::vector<std::vector<std::string>> splits = {{typed}};
    for (std::size_t cut = 4; cut < 3 + reply.size(); ++cut)
        splits.push_back({typed.substr(0, cut), typed.substr(cut)});
    for (const auto& reads : splits) {
        SCOPED_TRACE("first read " + std::to_string(reads[0].size()) + " bytes");
        const Decoded decoded = decodeReads(reads, kEscTimeoutMs - 1);
        EXPECT_EQ(decoded.replies, std::vector<std::string>{std::string(reply)});

        LineOnConsole line(decoded.keys, 21, 4);
        EXPECT_EQ(line.read("Confermi (s/n) "), "0.93");
        EXPECT_EQ(line.platform.bells, 0);
        EXPECT_FALSE(line.platform.keysLeft());
    }
}

// The pause of a hostile terminal inside its replies: past the Esc timeout.
constexpr int kHostilePauseMs = 60;

const std::string_view kSplitReplies[] = {
    "\x1b[?63;1;2;4c",          // DA1 of a terminal with sixel
    "\x1b[6;16;8t",             // the cell size
    "\x1bP>|XTerm(388)\x1b\\",  // XTVERSION
};

TEST(HostileReplies, AReplySplitByAPauseAtAnyByteIsStillOneReply) {
    for (std::string_view reply : kSplitReplies) {
        const std::string whole(reply);
        for (std::size_t cut = 1; cut < reply.size(); ++cut) {
            SCOPED_TRACE(::testing::PrintToString(whole) + ", pause after byte " + std::to_string(cut));
            const Decoded decoded =
                decodeReads({whole.substr(0, cut), whole.substr(cut) + "x"}, kHostilePauseMs, true);
            EXPECT_EQ(decoded.keys, std::vector<Key>{ch('x')});
            EXPECT_EQ(decoded.replies, std::vector<std::string>{whole});
        }
        SCOPED_TRACE(::testing::PrintToString(whole) + ", a pause after every byte");
        std::vector<std::string> reads = inReadsOf(reply, 1);
        reads.emplace_back("x");
        const Decoded decoded = decodeReads(reads, kHostilePauseMs, true);
        EXPECT_EQ(decoded.keys, std::vector<Key>{ch('x')});
        EXPECT_EQ(decoded.replies, std::vector<std::string>{whole});
    }
}

TEST(HostileReplies, MalformedOverlongOrPausedRepliesAreNeverTyped) {
    const std::string longDeviceAttributes = "\x1b[?" + std::string(253, '1');  // 256 bytes
    const std::string longVersion = "\x1bP>|" + std::string(252, 'v');         // 256 bytes
    struct Case {
        const char* name;
        std::vector<std::string> reads;  // each followed by a pause of kHostilePauseMs
        std::vector<Key> keys;
        std::vector<std::string> replies;
    };
    const Key kEsc = ch(KeyCode::Esc);
    // clang-format off
    const Case cases[] = {
        {"negative parameters", {"\x1b[6;-16;-8tx"}, {ch('x')}, {}},
        {"negative parameters, paused after the minus", {"\x1b[6;-", "16;-8tx"}, {ch('x')}, {}},
        {"DA1 with a negative feature", {"\x1b[?64;-4cx"}, {ch('x')}, {}},
        {"a parameter past the largest number", {"\x1b[6;16;1000000tx"}, {ch('x')}, {}},
        {"a wrong final byte for the cell size", {"\x1b[6;16;8xx"}, {ch('x')}, {}},
        {"DA1 paused after its 256th byte", {longDeviceAttributes, ";4c", "x"}, {ch('x')}, {}},
        {"XTVERSION paused after its 256th byte", {longVersion, "(388)\x1b\\", "x"}, {ch('x')}, {}},
        {"an overlong XTVERSION paused inside its tail", {longVersion + "vvvv", "(388)\x1b", "\\x"}, {ch('x')}, {}},
        {"an overlong DA1 paused inside its tail", {longDeviceAttributes + ";1;1", ";4", "cx"}, {ch('x')}, {}},
        {"a reply still unfinished when the time is up", {"\x1b[6;16"}, {}, {}},
        {"keys typed around a split reply", {"a\x1b[?6", "2;4c\x1b[A", "b"}, {ch('a'), ext(72), ch('b')},
         {"\x1b[?62;4c"}},
        {"Esc that waited, then a letter", {"\x1b", "x"}, {kEsc, ch('x')}, {}},
        {"Esc that waited, then Up", {"\x1b", "\x1b[A"}, {kEsc, ext(72)}, {}},
        {"Esc that waited, then a reply", {"\x1b", "\x1b[?62c"}, {kEsc}, {"\x1b[?62c"}},
        {"ESC [ that waited, then a letter: Alt-[ and the letter", {"\x1b[", "A"}, {ext(26), ch('A')}, {}},
        {"Ctrl-Left split by a pause", {"\x1b[1;5", "D"}, {ext(115)}, {}},
        {"Esc left alone at the end", {"\x1b"}, {kEsc}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded decoded = decodeReads(c.reads, kHostilePauseMs, true);
        EXPECT_EQ(decoded.keys, c.keys);
        EXPECT_EQ(decoded.replies, c.replies);
        EXPECT_LE(decoded.mostWaiting, kMaxSequenceBytes + 1);
    }
}

}  // namespace
