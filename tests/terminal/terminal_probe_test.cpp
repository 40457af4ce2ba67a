#include "terminal/terminal_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "terminal/kitty_image.h"
#include "terminal/picture_placement.h"

namespace {

const std::string kKittyQuery = "\x1b_G";
const std::string kSixelLimitQuery = "\x1b[?2;1;0S";
const std::string kDeviceAttributesQuery = "\x1b[c";
const std::string kXtversionQuery = "\x1b[>q";
const std::string kSyncQuery = "\x1b[?2026$p";
const std::string kRgbQuery = "\x1bP+q524742\x1b\\";
const std::string kColorsQuery = "\x1bP+q636F6C6F7273\x1b\\";
const std::string kSgrQuery = "\x1bP$qm\x1b\\";
const std::string kKittyOk = "\x1b_Gi=" + std::to_string(kTitleImageId) + ";OK\x1b\\";

// A terminal that answers the queries it knows, in the order they were
// asked, and DA1 always.
struct ScriptedTerminal {
    std::vector<std::pair<std::string, std::string>> answers;  // query, reply
    std::string deviceAttributes;
    std::string typed;  // bytes the user types while the first round is answered

    std::string answer(const std::string& queries) const {
        std::vector<std::pair<std::size_t, std::string>> replies;
        for (const auto& [query, reply] : answers) {
            const std::size_t at = queries.find(query);
            if (at != std::string::npos) replies.emplace_back(at, reply);
        }
        const std::size_t da1 = queries.rfind(kDeviceAttributesQuery);
        if (da1 != std::string::npos) replies.emplace_back(da1, deviceAttributes);
        std::sort(replies.begin(), replies.end());
        std::string out;
        for (const auto& [at, reply] : replies) out += reply;
        return out;
    }
};

struct ProbeRun {
    std::string written;  // every query sent, round after round
    int rounds = 0;
    ProbeState probe;
    std::vector<Key> keys;
    TerminalTraits traits;
};

// The rounds as the real terminal runs them: each round's answers read
// through the key decoder, replies to the probe, keys kept.
ProbeRun runProbe(const ScriptedTerminal& terminal, const ProbeEnvironment& environment) {
    ProbeRun run;
    KeyDecoder decoder;
    awaitReplies(decoder);
    std::string queries = beginProbe(run.probe);
    std::string typed = terminal.typed;
    while (!queries.empty() && run.rounds < 4) {
        run.written += queries;
        ++run.rounds;
        feedBytes(decoder, typed + terminal.answer(queries));
        typed.clear();
        queries.clear();
        while (std::optional<Key> key = nextKey(decoder, 0)) run.keys.push_back(*key);
        while (std::optional<TerminalReply> reply = takeReply(decoder)) {
            queries += takeProbeReply(run.probe, *reply, environment);
        }
    }
    fillProbedTraits(run.traits, run.probe.replies, environment);
    return run;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const ScriptedTerminal kXterm{{{kXtversionQuery, "\x1bP>|XTerm(379)\x1b\\"},
                               {"\x1bP$q q\x1b\\", "\x1bP1$r2 q\x1b\\"},
                               {kSyncQuery, "\x1b[?2026;0$y"},
                               {kRgbQuery, "\x1bP0+r524742\x1b\\"},
                               {kColorsQuery, "\x1bP1+r636F6C6F7273=323536\x1b\\"},
                               {kSgrQuery, "\x1bP1$r0;48:2::1:2:3m\x1b\\"}},
                              "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
                              ""};

const ScriptedTerminal kXtermVt340{{{kXtversionQuery, "\x1bP>|XTerm(379)\x1b\\"},
                                    {kSixelLimitQuery, "\x1b[?2;0;1000;925S"},
                                    {kSyncQuery, "\x1b[?2026;0$y"},
                                    {kColorsQuery, "\x1bP1+r636F6C6F7273=323536\x1b\\"}},
                                   "\x1b[?63;1;2;4;6;9;15;22c",
                                   ""};

const ScriptedTerminal kKitty{{{kXtversionQuery, "\x1bP>|kitty(0.26.5)\x1b\\"},
                               {"\x1b[16t", "\x1b[6;20;9t"},
                               {"\x1bP$q q\x1b\\", "\x1bP1$r1 q\x1b\\"},
                               {kSyncQuery, "\x1b[?2026;2$y"},
                               {kKittyQuery, kKittyOk}},
                              "\x1b[?62;c",
                              ""};

const ScriptedTerminal kVte{{{"\x1b[14t", "\x1b[4;625;800t"}, {kSyncQuery, "\x1b[?2026;4$y"}}, "\x1b[?65;1;9c", ""};

const ScriptedTerminal kTmux{{{kXtversionQuery, "\x1bP>|tmux 3.3a\x1b\\"}}, "\x1b[?1;2c", ""};

// tmux 3.5a built with sixel claims it in DA1 whatever its clients show.
const ScriptedTerminal kTmuxWithSixel{{{kXtversionQuery, "\x1bP>|tmux 3.5a\x1b\\"}}, "\x1b[?1;2;4c", ""};

// GNU screen answers DA1 itself and hands device control strings on to the
// terminal around it: here a kitty, whose answers then speak for kitty.
const ScriptedTerminal kScreenOverKitty{
    {{"\x1bP$q q\x1b\\", "\x1bP1$r1 q\x1b\\"}, {kRgbQuery, "\x1bP1+r524742\x1b\\"}}, "\x1b[?1;2c", ""};

const ScriptedTerminal kSilent{{}, "\x1b[?62c", ""};

TEST(TerminalProbe, WhatEachTerminalIsAskedAndWhatItsAnswersGive) {
    struct Case {
        const char* name;
        const ScriptedTerminal& terminal;
        ProbeEnvironment environment;
        int rounds;
        bool kittyAsked, sixelLimitAsked;
        bool sixel, kitty;
        int maxWidth, maxHeight;
        bool synchronized;
        ColourMode colours;
    };
    // clang-format off
    const Case cases[] = {
        {"xterm: 24-bit from the SGR read back, no 2026 (DECRPM 0)", kXterm, {"xterm-256color", "", false, false}, 1,
         false, false, false, false, 0, 0, false, ColourMode::Direct24},
        {"xterm as vt340: the sixel limit asked in a second round", kXtermVt340, {"xterm", "", false, false}, 2,
         false, true, true, false, 1000, 925, false, ColourMode::Cube256},
        {"kitty: named by XTVERSION, so asked for graphics", kKitty, {"xterm-kitty", "truecolor", false, false}, 2,
         true, false, false, true, 0, 0, true, ColourMode::Direct24},
        {"VTE: 2026 permanently reset is no support", kVte, {"xterm-256color", "truecolor", false, false}, 1, false,
         false, false, false, 0, 0, false, ColourMode::Direct24},
        {"tmux: never the kitty query, the cube from TERM", kTmux, {"tmux-256color", "", true, false}, 1, false,
         false, false, false, 0, 0, false, ColourMode::Cube256},
        {"tmux's own sixel claim is no sixel, not even asked for its limit", kTmuxWithSixel,
         {"tmux-256color", "", true, false}, 1, false, false, false, false, 0, 0, false, ColourMode::Cube256},
        {"tmux's sixel claim under a TERM of the outer terminal, told by XTVERSION", kTmuxWithSixel,
         {"xterm-256color", "", false, false}, 1, false, false, false, false, 0, 0, false, ColourMode::Cube256},
        {"kitty's name inside tmux is still no kitty query", kKitty, {"tmux-256color", "", true, false}, 1, false,
         false, false, false, 0, 0, true, ColourMode::Cube256},
        {"GNU screen: the outer terminal's answers and COLORTERM do not count", kScreenOverKitty,
         {"screen-256color", "truecolor", false, true}, 1, false, false, false, false, 0, 0, false,
         ColourMode::Cube256},
        {"a terminal that answers only DA1", kSilent, {"xterm", "", false, false}, 1, false, false, false, false, 0, 0,
         false, ColourMode::Sgr16},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProbeRun run = runProbe(c.terminal, c.environment);
        EXPECT_TRUE(run.probe.finished);
        EXPECT_EQ(run.rounds, c.rounds);
        EXPECT_EQ(contains(run.written, kKittyQuery), c.kittyAsked);
        EXPECT_EQ(contains(run.written, kSixelLimitQuery), c.sixelLimitAsked);
        EXPECT_EQ(run.written.rfind(kDeviceAttributesQuery), run.written.size() - kDeviceAttributesQuery.size())
            << "DA1 ends every round";
        EXPECT_EQ(run.traits.sixel, c.sixel);
        EXPECT_EQ(run.traits.kitty, c.kitty);
        EXPECT_EQ(run.traits.kittyFrames, c.kitty) << "kitty itself takes changed pixels into its image";
        EXPECT_EQ(run.traits.maxGraphicWidth, c.maxWidth);
        EXPECT_EQ(run.traits.maxGraphicHeight, c.maxHeight);
        EXPECT_EQ(run.traits.synchronizedOutput, c.synchronized);
        EXPECT_EQ(run.traits.colours, c.colours);
        EXPECT_TRUE(run.keys.empty());
    }
}

TEST(TerminalProbe, XtversionIsAskedFirst) {
    ProbeState probe;
    const std::string first = beginProbe(probe);
    EXPECT_EQ(first.rfind(kXtversionQuery, 0), 0u);
    EXPECT_FALSE(contains(first, kKittyQuery)) << "no string a multiplexer could show as a title";
    EXPECT_FALSE(contains(first, kSixelLimitQuery));
}

TEST(TerminalProbe, KeysTypedAmongTheRepliesAreKeptInOrder) {
    ScriptedTerminal typing = kKitty;
    typing.typed = "a\x1b[A\x1b";  // a, Up and an Esc just before the first reply
    const ProbeRun run = runProbe(typing, {"xterm-kitty", "", false, false});
    EXPECT_TRUE(run.traits.kitty);
    EXPECT_EQ(run.keys, (std::vector<Key>{characterKey('a'), extendedKey(ScanCode::Up), characterKey(KeyCode::Esc)}));
}

// The first round answered by a hostile terminal in reads with a pause of
// pauseMs after each, as the probe waits for them: the decoder told how
// quiet the input was before each read.
ProbeRun runProbeReads(const std::vector<std::string>& reads, int pauseMs) {
    ProbeRun run;
    KeyDecoder decoder;
    awaitReplies(decoder);
    beginProbe(run.probe);
    for (const std::string& read : reads) {
        feedBytes(decoder, read);
        while (std::optional<Key> key = nextKey(decoder, 0)) run.keys.push_back(*key);
        while (std::optional<Key> key = nextKey(decoder, pauseMs)) run.keys.push_back(*key);
        while (std::optional<TerminalReply> reply = takeReply(decoder)) takeProbeReply(run.probe, *reply, {});
    }
    stopAwaitingReplies(decoder);
    while (std::optional<Key> key = nextKey(decoder, kEscTimeoutMs)) run.keys.push_back(*key);
    return run;
}

// A terminal that pauses 60 ms inside its replies, at any byte: the sixel
// claim of its DA1, its version and its cell size come out as whole replies
// would give them, and nothing of them is typed.
TEST(TerminalProbe, RepliesSplitByPausesAreUnderstoodAsWhole) {
    const std::string version = "\x1bP>|XTerm(388)\x1b\\";
    const std::string cellSize = "\x1b[6;16;8t";
    const std::string deviceAttributes = "\x1b[?63;1;2;4;6;9;15;22c";
    const std::string answers = version + cellSize + deviceAttributes;
    for (std::size_t cut = 1; cut < answers.size(); ++cut) {
        SCOPED_TRACE("a pause after byte " + std::to_string(cut));
        const ProbeRun run = runProbeReads({"a" + answers.substr(0, cut), answers.substr(cut) + "b"}, 60);
        EXPECT_EQ(run.probe.replies.deviceAttributesReplies, 1);
        EXPECT_TRUE(hasSixel(run.probe.replies));
        EXPECT_EQ(run.probe.replies.terminalVersion, "XTerm(388)");
        EXPECT_EQ(run.probe.replies.cellPixelWidth, 8);
        EXPECT_EQ(run.probe.replies.cellPixelHeight, 16);
        EXPECT_EQ(run.keys, (std::vector<Key>{characterKey('a'), characterKey('b')})) << "typed keys kept in order";
    }
}

// Malformed replies are dropped whole: they fill in nothing, type nothing,
// and the DA1 after them still ends the round.
TEST(TerminalProbe, MalformedRepliesGiveNothing) {
    const struct {
        const char* name;
        std::string reply;
    } cases[] = {
        {"negative cell size", "\x1b[6;-16;-8t"},
        {"cell size past the largest number", "\x1b[6;16;1000000t"},
        {"cell size with a wrong final byte", "\x1b[6;16;8T"},
        {"DA1 with a wrong final byte", "\x1b[?63;1;2;4C"},
        {"DA1 with a negative feature", "\x1b[?63;-4c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProbeRun run = runProbeReads({c.reply.substr(0, 5), c.reply.substr(5) + "\x1b[?62c"}, 60);
        EXPECT_EQ(run.probe.replies.deviceAttributesReplies, 1);
        EXPECT_EQ(run.probe.replies.deviceAttributes, std::vector<int>{62});
        EXPECT_EQ(run.probe.replies.cellPixelWidth, 0);
        EXPECT_EQ(run.probe.replies.cellPixelHeight, 0);
        EXPECT_TRUE(run.keys.empty());
    }
}

TEST(TerminalProbe, RepliesAndWhatTheyMean) {
    struct Case {
        const char* name;
        std::string reply;
        int sixelWidth, sixelHeight;
        int synchronized;
        std::string cursorShape;
        bool directCapability, directEcho;
        int colourCount;
    };
    const Case cases[] = {
        {"sixel limit", "\x1b[?2;0;1000;925S", 1000, 925, -1, "", false, false, 0},
        {"sixel limit refused (status 3)", "\x1b[?2;3;0;0S", 0, 0, -1, "", false, false, 0},
        {"another graphics item", "\x1b[?1;0;256S", 0, 0, -1, "", false, false, 0},
        {"mode 2026 reset", "\x1b[?2026;2$y", 0, 0, 2, "", false, false, 0},
        {"another mode", "\x1b[?2004;1$y", 0, 0, -1, "", false, false, 0},
        {"cursor shape", "\x1bP1$r2 q\x1b\\", 0, 0, -1, "2", false, false, 0},
        {"cursor shape with status 0", "\x1bP0$r0 q\x1b\\", 0, 0, -1, "0", false, false, 0},
        {"setting refused", "\x1bP0$r\x1b\\", 0, 0, -1, "", false, false, 0},
        {"SGR read back with colons", "\x1bP1$r0;48:2::1:2:3m\x1b\\", 0, 0, -1, "", false, true, 0},
        {"SGR read back with semicolons", "\x1bP1$r0;48;2;1;2;3m\x1b\\", 0, 0, -1, "", false, true, 0},
        {"SGR read back without the colour", "\x1bP1$r0m\x1b\\", 0, 0, -1, "", false, false, 0},
        {"SGR read back as the nearest cube colour", "\x1bP1$r0;48;5;16m\x1b\\", 0, 0, -1, "", false, false, 0},
        {"RGB capability", "\x1bP1+r524742\x1b\\", 0, 0, -1, "", true, false, 0},
        {"Tc capability, lower-case hex", "\x1bP1+r5463\x1b\\", 0, 0, -1, "", true, false, 0},
        {"RGB refused", "\x1bP0+r524742\x1b\\", 0, 0, -1, "", false, false, 0},
        {"colors 256", "\x1bP1+r636f6c6f7273=323536\x1b\\", 0, 0, -1, "", false, false, 256},
        {"colors not a number", "\x1bP1+r636F6C6F7273=7878\x1b\\", 0, 0, -1, "", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDecoder decoder;
        feedBytes(decoder, c.reply);
        EXPECT_EQ(nextKey(decoder, 0), std::nullopt);
        std::optional<TerminalReply> reply = takeReply(decoder);
        ASSERT_TRUE(reply.has_value());
        ProbeState probe;
        beginProbe(probe);
        EXPECT_EQ(takeProbeReply(probe, *reply, {}), "");
        const ProbeReplies& r = probe.replies;
        EXPECT_EQ(r.sixelMaxWidth, c.sixelWidth);
        EXPECT_EQ(r.sixelMaxHeight, c.sixelHeight);
        EXPECT_EQ(r.synchronizedOutput, c.synchronized);
        EXPECT_EQ(r.cursorShape, c.cursorShape);
        EXPECT_EQ(r.directColourCapability, c.directCapability);
        EXPECT_EQ(r.directColourEcho, c.directEcho);
        EXPECT_EQ(r.colourCount, c.colourCount);
        EXPECT_FALSE(probe.finished);
    }
}

TEST(TerminalProbe, KittyAnswerCountsOnlyForOurImageAndOk) {
    const std::string id = std::to_string(kTitleImageId);
    struct Case {
        std::string reply;
        bool ok;
    };
    const Case cases[] = {
        {"\x1b_Gi=" + id + ";OK\x1b\\", true},
        {"\x1b_Gi=" + id + ",p=1;OK\x1b\\", true},
        {"\x1b_Gi=" + id + ";ENOTSUPPORTED:no\x1b\\", false},
        {"\x1b_Gi=7;OK\x1b\\", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        KeyDecoder decoder;
        feedBytes(decoder, c.reply);
        EXPECT_EQ(nextKey(decoder, 0), std::nullopt);
        ProbeState probe;
        beginProbe(probe);
        takeProbeReply(probe, *takeReply(decoder), {});
        EXPECT_EQ(probe.replies.kittyGraphics, c.ok);
    }
}

TEST(TerminalProbe, DeviceAttributesAndSixel) {
    struct Case {
        const char* name;
        std::vector<int> list;
        bool sixel;
    };
    const Case cases[] = {
        {"xterm as vt340", {63, 1, 2, 4, 6, 9, 15, 22}, true},
        {"xterm default", {64, 1, 2, 6, 9, 15, 16, 17, 18, 21, 22, 28}, false},
        {"Linux console", {6}, false},
        {"device class 4 is not sixel", {4, 6}, false},
        {"sixel last", {62, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeReplies replies;
        replies.deviceAttributes = c.list;
        EXPECT_EQ(hasSixel(replies), c.sixel);
    }
}

TEST(ColourDetection, TwentyFourBitOnlyOnAPositiveDetection) {
    struct Case {
        const char* name;
        ProbeEnvironment environment;
        bool directCapability, directEcho;
        int colourCount;
        ColourMode mode;
    };
    // clang-format off
    const Case cases[] = {
        {"COLORTERM truecolor", {"xterm", "truecolor", false, false}, false, false, 0, ColourMode::Direct24},
        {"COLORTERM 24bit", {"xterm", "24bit", false, false}, false, false, 0, ColourMode::Direct24},
        {"COLORTERM of another kind", {"xterm", "yes", false, false}, false, false, 0, ColourMode::Sgr16},
        {"XTGETTCAP RGB", {"xterm", "", false, false}, true, false, 0, ColourMode::Direct24},
        {"SGR read back", {"xterm", "", false, false}, false, true, 0, ColourMode::Direct24},
        {"XTGETTCAP colors 16777216", {"xterm", "", false, false}, false, false, 16777216, ColourMode::Direct24},
        {"XTGETTCAP colors 256", {"xterm", "", false, false}, false, false, 256, ColourMode::Cube256},
        {"XTGETTCAP colors 8", {"xterm", "", false, false}, false, false, 8, ColourMode::Sgr16},
        {"xterm-256color", {"xterm-256color", "", false, false}, false, false, 0, ColourMode::Cube256},
        {"tmux-256color", {"tmux-256color", "", true, false}, false, false, 0, ColourMode::Cube256},
        {"tmux with TERM screen: a tmux pane takes 256 colours", {"screen", "", true, false}, false, false, 0,
         ColourMode::Cube256},
        {"tmux with COLORTERM: tmux takes 24-bit colour", {"screen", "truecolor", true, false}, false, false, 0,
         ColourMode::Direct24},
        {"screen-256color", {"screen-256color", "", false, true}, false, false, 0, ColourMode::Cube256},
        {"GNU screen: nothing but TERM counts", {"screen", "truecolor", false, true}, true, true, 16777216,
         ColourMode::Sgr16},
        {"TERM screen without STY is GNU screen too", {"screen.xterm-256color", "truecolor", false, false}, false,
         false, 0, ColourMode::Cube256},
        {"rxvt-unicode-256color", {"rxvt-unicode-256color", "", false, false}, false, false, 0, ColourMode::Cube256},
        {"the Linux console keeps its own palette", {"linux", "truecolor", false, false}, true, false, 0,
         ColourMode::Sgr16},
        {"nothing known", {"xterm", "", false, false}, false, false, 0, ColourMode::Sgr16},
        {"no TERM", {"", "", false, false}, false, false, 0, ColourMode::Sgr16},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeReplies replies;
        replies.directColourCapability = c.directCapability;
        replies.directColourEcho = c.directEcho;
        replies.colourCount = c.colourCount;
        EXPECT_EQ(detectColourMode(replies, c.environment), c.mode);
    }
}

// GNU screen is known by STY as well as by TERM: a user's screen often runs
// with TERM=xterm-256color, and still erases in the default colours.
TEST(TerminalProbe, TheConsoleAndTheMultiplexerFromTheEnvironment) {
    struct Case {
        const char* name;
        ProbeEnvironment environment;
        bool linuxConsole, backgroundErase;
    };
    const Case cases[] = {
        {"xterm", {"xterm-256color", "", false, false}, false, true},
        {"the Linux console", {"linux", "", false, false}, true, true},
        {"the Linux console in 16 colours", {"linux-16color", "", false, false}, true, true},
        {"GNU screen by its TERM", {"screen-256color", "", false, false}, false, false},
        {"GNU screen with another TERM", {"xterm-256color", "", false, true}, false, false},
        {"tmux, whose TERM may be screen", {"screen", "", true, false}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalTraits traits;
        fillProbedTraits(traits, ProbeReplies{}, c.environment);
        EXPECT_EQ(traits.linuxConsole, c.linuxConsole);
        EXPECT_EQ(isLinuxConsole(c.environment), c.linuxConsole) << "the console is asked nothing";
        EXPECT_EQ(traits.backgroundErase, c.backgroundErase);
    }
}

TEST(CellPixelSize, KernelThenCellReplyThenAreaReply) {
    struct Case {
        const char* name;
        WindowSize window;
        int cellW, cellH, areaW, areaH;
        int width, height;
    };
    const Case cases[] = {
        {"kernel size, floor of the quotient", {80, 25, 484, 329}, 6, 13, 480, 325, 6, 13},
        {"kernel size beats the replies", {80, 25, 720, 500}, 7, 7, 0, 0, 9, 20},
        {"no kernel size: cell reply", {80, 25, 0, 0}, 9, 20, 800, 625, 9, 20},
        {"no cell reply: area reply", {80, 25, 0, 0}, 0, 0, 800, 625, 10, 25},
        {"kernel size under one pixel a cell", {80, 25, 40, 20}, 0, 0, 640, 400, 8, 16},
        {"nothing known", {80, 25, 0, 0}, 0, 0, 0, 0, 0, 0},
        {"no cells", {0, 0, 640, 400}, 0, 0, 640, 400, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeReplies replies;
        replies.cellPixelWidth = c.cellW;
        replies.cellPixelHeight = c.cellH;
        replies.windowPixelWidth = c.areaW;
        replies.windowPixelHeight = c.areaH;
        PixelSize cell = cellPixelSize(replies, c.window);
        EXPECT_EQ(cell.width, c.width);
        EXPECT_EQ(cell.height, c.height);
    }
}

TEST(TerminalProbe, OnlyKittyItselfIsSentChangedPixels) {
    for (const char* version : {"WezTerm 20230712-072601-f4abf8fd", "ghostty 1.1.3"}) {
        SCOPED_TRACE(version);
        ProbeReplies replies;
        replies.terminalVersion = version;
        replies.kittyGraphics = true;
        TerminalTraits traits;
        fillProbedTraits(traits, replies, ProbeEnvironment{"xterm-256color", "", false, false});
        EXPECT_TRUE(traits.kitty);
        EXPECT_FALSE(traits.kittyFrames) << "each picture goes whole";
    }
}

// A kitty that reports cells of its own size, and how large the title's
// picture then is: never past 4096 pixels, whatever it says.
TEST(TerminalProbe, ReportedCellsOfAnySizeGiveABoundedPicture) {
    struct Case {
        const char* cellReply;
        int width, height;
        int factor;
    };
    const Case cases[] = {{"\x1b[6;16;8t", 8, 16, 2},
                          {"\x1b[6;8;16t", 16, 8, 1},
                          {"\x1b[6;48;86t", 86, 48, 6},
                          {"\x1b[6;1000;1000t", 1000, 1000, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cellReply);
        const ScriptedTerminal kitty{
            {{kXtversionQuery, "\x1bP>|kitty(0.26.5)\x1b\\"}, {"\x1b[16t", c.cellReply}, {kKittyQuery, kKittyOk}},
            "\x1b[?62;c",
            ""};
        ProbeRun run = runProbe(kitty, {"xterm-kitty", "", false, false});
        ASSERT_TRUE(run.traits.kitty);
        const PixelSize cell = cellPixelSize(run.probe.replies, WindowSize{80, 25, 0, 0});
        EXPECT_EQ(cell.width, c.width);
        EXPECT_EQ(cell.height, c.height);
        run.traits.cellPixelWidth = cell.width;
        run.traits.cellPixelHeight = cell.height;
        const PicturePlacement place = placePicture(run.traits, TitleImage::Kitty, 25);
        EXPECT_EQ(place.factor, c.factor);
        EXPECT_LE(320 * place.factor, 4096);
    }
}

TEST(WindowPixelSize, KernelThenAreaReply) {
    struct Case {
        const char* name;
        WindowSize window;
        int areaW, areaH;
        int width, height;
    };
    const Case cases[] = {
        {"kernel size", {80, 25, 720, 500}, 6880, 1200, 720, 500},
        {"no kernel size: the area reply", {80, 25, 0, 0}, 6880, 1200, 6880, 1200},
        {"half a kernel size is none", {80, 25, 720, 0}, 0, 0, 0, 0},
        {"nothing known", {80, 25, 0, 0}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeReplies replies;
        replies.windowPixelWidth = c.areaW;
        replies.windowPixelHeight = c.areaH;
        const PixelSize area = windowPixelSize(replies, c.window);
        EXPECT_EQ(area.width, c.width);
        EXPECT_EQ(area.height, c.height);
    }
}

}  // namespace
