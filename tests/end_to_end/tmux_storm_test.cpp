// A storm of random keys into the real program in tmux, checked against a
// twin: the same keys through the same program on the scripted console, in
// this process. After every chunk of keys the pane must show the twin's page
// and cursor; closing keys then end the run on a result page, with exit
// status 0 and the terminal settings as they were.
//
// Every storm key has one tmux name whose bytes the key decoder reads as one
// PC key, so both programs get the same keys. Esc is the exception: its byte
// begins the escape sequences, so it goes alone and only where it changes
// the page, and the next keys follow only once the pane shows that change.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_flow.h"
#include "console/console.h"
#include "screens/run_state.h"
#include "support/screen_dump.h"
#include "support/scripted_platform.h"
#include "support/tmux_session.h"

namespace {

constexpr std::uint32_t kSeed = 20240611;
constexpr std::size_t kStormKeys = 10'000;
constexpr std::size_t kFormOnlyKeys = kStormKeys * 7 / 10;
constexpr std::size_t kMaxChunk = 32;
constexpr int kChunkWaitMs = 10000;
constexpr int kMaxClosingRounds = 8;

struct StormKey {
    Key key;           // as the program reads it
    std::string name;  // as tmux send-keys takes it
    friend bool operator==(const StormKey&, const StormKey&) = default;
};

StormKey ch(char c) { return {characterKey(static_cast<std::uint8_t>(c)), std::string(1, c)}; }
StormKey ctrl(char letter) { return {characterKey(KeyCode::ctrl(letter)), std::string("C-") + letter}; }
StormKey extended(std::uint8_t scan, const char* name) { return {extendedKey(scan), name}; }

const StormKey kEnter{characterKey(KeyCode::Enter), "Enter"};
const StormKey kEsc{characterKey(KeyCode::Esc), "Escape"};

struct WeightedKey {
    StormKey key;
    int weight;
};

// Heavily the keys the screens take (digits, '.', Enter, s, n, a, i, f),
// the editing keys often, every other kind of key now and then; never
// Ctrl-C. tmux sends BSpace as DEL, which is Backspace too.
std::vector<WeightedKey> stormKeys() {
    std::vector<WeightedKey> keys;
    for (char d = '0'; d <= '9'; ++d) keys.push_back({ch(d), 6});
    keys.push_back({ch('.'), 8});
    keys.push_back({kEnter, 14});
    for (char c : std::string_view("snSN")) keys.push_back({ch(c), 3});
    for (char c : std::string_view("aiAI")) keys.push_back({ch(c), 3});
    for (char c : std::string_view("fF")) keys.push_back({ch(c), 1});
    keys.push_back({kEsc, 3});
    keys.push_back({{characterKey(KeyCode::Backspace), "BSpace"}, 3});
    keys.push_back({{characterKey(KeyCode::Tab), "Tab"}, 2});
    keys.push_back({{characterKey(' '), "Space"}, 1});
    for (char c : std::string_view(",\"xz")) keys.push_back({ch(c), 1});
    for (char c : std::string_view("abdefgjklnopqrstuvwxyz")) keys.push_back({ctrl(c), 1});
    keys.push_back({extended(ScanCode::Left, "Left"), 2});
    keys.push_back({extended(ScanCode::Right, "Right"), 2});
    keys.push_back({extended(ScanCode::Home, "Home"), 2});
    keys.push_back({extended(ScanCode::End, "End"), 2});
    keys.push_back({extended(ScanCode::Ins, "IC"), 2});
    keys.push_back({extended(ScanCode::Del, "DC"), 2});
    keys.push_back({extended(ScanCode::Up, "Up"), 1});
    keys.push_back({extended(ScanCode::Down, "Down"), 1});
    keys.push_back({extended(ScanCode::PgUp, "PPage"), 1});
    keys.push_back({extended(ScanCode::PgDn, "NPage"), 1});
    keys.push_back({extended(ScanCode::CtrlLeft, "C-Left"), 1});
    keys.push_back({extended(ScanCode::CtrlRight, "C-Right"), 1});
    keys.push_back({extended(ScanCode::CtrlEnd, "C-End"), 1});
    keys.push_back({extended(ScanCode::CtrlHome, "C-Home"), 1});
    keys.push_back({extended(ScanCode::CtrlPgDn, "C-NPage"), 1});
    keys.push_back({extended(ScanCode::ShiftTab, "BTab"), 1});
    const std::uint8_t functionScans[] = {ScanCode::F1, ScanCode::F2,  ScanCode::F3,  ScanCode::F4,
                                          ScanCode::F5, ScanCode::F6,  ScanCode::F7,  ScanCode::F8,
                                          ScanCode::F9, ScanCode::F10, ScanCode::F11, ScanCode::F12};
    static const char* const functionNames[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                "F7", "F8", "F9", "F10", "F11", "F12"};
    for (std::size_t i = 0; i < std::size(functionScans); ++i) {
        keys.push_back({extended(functionScans[i], functionNames[i]), 1});
    }
    return keys;
}

// Answers a field or the confirmation takes, typed whole; the form moves on
// when one meets the field it stands for.
constexpr std::string_view kAnswers[] = {
    "1", "2", "3", "4", "01", "7", "004", "0.9", ".93", "0.96", ".95", "1.1", "1.3", "1.25", "1.", "s", "n", "N",
};

using Chunk = std::vector<StormKey>;

// The storm in chunks of 1 to kMaxChunk keys, each chunk one send-keys; an
// Esc is a chunk of its own. Now and then a whole answer and Enter, half of
// them after a Ctrl-U that clears what noise was typed. Only the raw output
// of the fixed-seed generator is used, so the storm is the same with every
// standard library.
std::vector<Chunk> makeStorm() {
    const std::vector<WeightedKey> pool = stormKeys();
    std::mt19937 random(kSeed);
    std::vector<StormKey> keys;
    while (keys.size() < kStormKeys) {
        // There is no way back from the result pages: the form is stormed
        // first, with no "s" to confirm it.
        const bool formOnly = keys.size() < kFormOnlyKeys;
        const auto allowed = [&](const StormKey& k) { return !formOnly || (k.name != "s" && k.name != "S"); };
        if (random() % 6 == 0) {
            const std::string_view answer = kAnswers[random() % std::size(kAnswers)];
            if (random() % 2 == 0) keys.push_back(ctrl('u'));
            if (formOnly && answer == "s") continue;
            for (char c : answer) keys.push_back(ch(c));
            keys.push_back(kEnter);
            continue;
        }
        std::uint32_t total = 0;
        for (const WeightedKey& k : pool) total += allowed(k.key) ? static_cast<std::uint32_t>(k.weight) : 0;
        std::int64_t pick = random() % total;
        for (const WeightedKey& k : pool) {
            if (!allowed(k.key)) continue;
            pick -= k.weight;
            if (pick < 0) {
                keys.push_back(k.key);
                break;
            }
        }
    }
    keys.resize(kStormKeys);

    std::vector<Chunk> chunks;
    for (std::size_t at = 0; at < keys.size();) {
        const std::size_t size = 1 + random() % kMaxChunk;
        Chunk chunk;
        for (; at < keys.size() && chunk.size() < size; ++at) {
            if (keys[at] == kEsc) {
                if (!chunk.empty()) chunks.push_back(chunk);
                chunks.push_back({kEsc});
                chunk.clear();
                ++at;
                break;
            }
            chunk.push_back(keys[at]);
        }
        if (!chunk.empty()) chunks.push_back(chunk);
    }
    return chunks;
}

// Keys that end the run from wherever the storm left it: each answer clears
// its line first; "1" passes fields 1, 2, 4, 5 and 6, "0.9" fields 3, 4 and 5,
// "s" the confirmation, and "f" ends the run on a result page (elsewhere it
// is a character the next Ctrl-U clears).
Chunk closingRound() {
    return {ctrl('u'), ch('1'), kEnter,    ctrl('u'), ch('0'), ch('.'),
            ch('9'),   kEnter,  ctrl('u'), ch('s'),   kEnter,  ch('f')};
}

// What the pane must show: rows 1-24 and the cursor.
struct Stop {
    std::vector<std::string> rows;
    PaneCursor cursor;  // x and y only when shown
    friend bool operator==(const Stop&, const Stop&) = default;
};

Stop stopOf(const Display& d) {
    Stop stop;
    const std::vector<std::string> lines = splitLines(dumpScreen(d));
    for (std::size_t r = 1; r < lines.size() && stop.rows.size() < 24; ++r) {
        stop.rows.push_back(lines[r].size() > 3 ? lines[r].substr(3) : "");
    }
    stop.cursor.shown = d.cursorVisible && d.mode == DisplayMode::Text;
    if (stop.cursor.shown) {
        stop.cursor.x = std::clamp(d.cursorColumn, 1, d.width) - 1;
        stop.cursor.y = std::clamp(d.cursorRow, 1, kViewportRows) - 1;
    }
    return stop;
}

Stop stopOf(const PaneSnapshot& shot) {
    Stop stop;
    stop.rows = pageRows(shot.rows);
    while (stop.rows.size() < 24) stop.rows.push_back("");
    stop.cursor = shot.cursor;
    if (!stop.cursor.shown) stop.cursor.x = stop.cursor.y = -1;
    return stop;
}

bool showsResultPage(const Display& d) {
    constexpr std::string_view legend = "<A>vanti";
    for (int r = 20; r <= kViewportRows; ++r) {
        std::string bytes;
        for (int c = 0; c < d.width; ++c)
            bytes += static_cast<char>(d.cells[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c)].ch);
        if (bytes.find(legend) != std::string::npos) return true;
    }
    return false;
}

// Counts the keys the program reads, and notes the first one read on a
// result page.
class CountingPlatform : public ScriptedPlatform {
public:
    using ScriptedPlatform::ScriptedPlatform;
    std::optional<Key> readKey() override {
        std::optional<Key> key = ScriptedPlatform::readKey();
        if (!key) return key;
        if (!firstOnResultPage && live != nullptr && showsResultPage(*live)) firstOnResultPage = keysRead;
        ++keysRead;
        return key;
    }
    const Display* live = nullptr;  // the console's display as it is now
    std::size_t keysRead = 0;
    std::optional<std::size_t> firstOnResultPage;
};

struct TwinRun {
    std::vector<Stop> stops;  // where the program waits with chunk k used up
    bool ended = false;       // the program ended (F on a result page)
    int status = -1;
    std::size_t keysRead = 0;
    std::optional<std::size_t> firstOnResultPage;  // index of the first key read there
    Stop last;                                     // the display at the end
};

// The chunks through the program on the scripted console.
TwinRun runTwin(const std::vector<Chunk>& chunks) {
    std::vector<std::vector<Key>> batches;
    std::vector<std::size_t> ends;
    std::size_t total = 0;
    for (const Chunk& chunk : chunks) {
        std::vector<Key> batch;
        for (const StormKey& k : chunk) batch.push_back(k.key);
        batches.push_back(batch);
        total += batch.size();
        ends.push_back(total);
    }
    CountingPlatform platform(batches);
    Console console(platform);
    RunState state(console);
    platform.live = &console.display;
    TwinRun twin;
    platform.onWait = [&](const Display& shown) {
        if (twin.stops.size() < ends.size() && platform.keysRead == ends[twin.stops.size()]) {
            twin.stops.push_back(stopOf(shown));
        }
    };
    const ScriptedRun run = runScripted([&] { return runProgram(state); });
    twin.ended = !run.scriptExhausted;
    twin.status = run.status;
    twin.keysRead = platform.keysRead;
    twin.firstOnResultPage = platform.firstOnResultPage;
    if (platform.lastPresented != nullptr) twin.last = stopOf(*platform.lastPresented);
    return twin;
}

// Drops the keys both programs could not be sure to read alike, and the F
// that would end the run inside the storm, until the twin runs the whole
// storm through. An Esc that leaves page and cursor as they were cannot be
// seen to have been taken; on the result pages every Esc is such a one, and
// every F ends the run.
std::vector<Chunk> settleStorm(std::vector<Chunk> chunks) {
    for (;;) {
        const TwinRun twin = runTwin(chunks);
        bool dropped = false;
        std::size_t index = 0;  // of the chunk's first key
        for (std::size_t k = 0; k < chunks.size(); ++k) {
            Chunk& chunk = chunks[k];
            const bool silentEsc =
                chunk == Chunk{kEsc} && k > 0 && k < twin.stops.size() && twin.stops[k] == twin.stops[k - 1];
            const std::size_t first = index;
            index += chunk.size();
            if (silentEsc) {
                chunk.clear();
                dropped = true;
                continue;
            }
            if (!twin.firstOnResultPage) continue;
            for (std::size_t i = chunk.size(); i-- > 0;) {
                const bool endsOrSilent = chunk[i] == kEsc || chunk[i].name == "f" || chunk[i].name == "F";
                if (first + i >= *twin.firstOnResultPage && endsOrSilent) {
                    chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(i));
                    dropped = true;
                }
            }
        }
        std::erase_if(chunks, [](const Chunk& chunk) { return chunk.empty(); });
        if (!dropped) {
            EXPECT_FALSE(twin.ended) << "only closing keys end the run";
            return chunks;
        }
    }
}

std::string chunkNames(const Chunk& chunk) {
    std::string names;
    for (const StormKey& k : chunk) names += (names.empty() ? "" : " ") + k.name;
    return names;
}

std::string describeScreen(const Stop& stop) {
    const auto has = [&](std::string_view text) {
        return std::any_of(stop.rows.begin(), stop.rows.end(),
                           [&](const std::string& row) { return row.find(text) != std::string::npos; });
    };
    if (has("<A>vanti")) return "result page";
    if (has("Confermi (s/n)")) return "confirmation";
    if (has("INTRODUZIONE DATI")) return "form";
    return "other";
}

TEST(TmuxStorm, TenThousandRandomKeysShowWhatTheTwinShows) {
    // The title's key first; the storm starts on the presentation page.
    std::vector<Chunk> chunks = settleStorm([] {
        std::vector<Chunk> all{{ch('x')}};
        for (Chunk& chunk : makeStorm()) all.push_back(chunk);
        return all;
    }());
    const std::size_t stormChunks = chunks.size();
    std::size_t stormKeys = 0;
    for (const Chunk& chunk : chunks) stormKeys += chunk.size();
    TwinRun twin = runTwin(chunks);
    for (int round = 0; !twin.ended && round < kMaxClosingRounds; ++round) {
        chunks.push_back(closingRound());
        twin = runTwin(chunks);
    }
    ASSERT_TRUE(twin.ended) << "the closing rounds end the run";
    ASSERT_EQ(twin.status, 0);
    EXPECT_GT(stormKeys, kStormKeys * 9 / 10) << "few keys were dropped";
    // The storm goes through every screen the keys can reach.
    std::vector<std::string> seen;
    for (std::size_t k = 0; k < stormChunks; ++k) seen.push_back(describeScreen(twin.stops[k]));
    for (const char* screen : {"form", "confirmation", "result page"}) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), screen), seen.end()) << screen;
    }

    TmuxOptions options;
    options.binary = REATTANZE_BINARY;
    TmuxRun run(options);
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        std::vector<std::string> names;
        for (const StormKey& key : chunks[k]) names.push_back(key.name);
        run.keys(names);
        if (k == 0) {
            ASSERT_TRUE(run.waitForScreen("screens/golden/presentation_page.txt"));
        }
        if (k >= twin.stops.size()) break;  // the run's last chunk ends it
        const Stop& want = twin.stops[k];
        Stop got;
        const bool same = eventuallyHolds(
            [&] {
                got = stopOf(run.snapshot());
                return got == want;
            },
            kChunkWaitMs, 2);
        ASSERT_TRUE(same) << "after chunk " << k << " of " << chunks.size() << " (" << chunkNames(chunks[k]) << "), "
                          << describeScreen(want) << ": " << firstDifferentRow(got.rows, want.rows) << "; cursor "
                          << got.cursor.x << "," << got.cursor.y << (got.cursor.shown ? " shown" : " hidden")
                          << " where " << want.cursor.x << "," << want.cursor.y
                          << (want.cursor.shown ? " shown" : " hidden") << " was wanted";
    }

    const std::optional<int> status = run.waitForStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(run.sttyAfter(), run.sttyBefore());
    EXPECT_EQ(describeScreen(twin.last), "result page");
    EXPECT_TRUE(lastPageStaysWithTheShellBelow(run, twin.last.rows, 0));
}

}  // namespace
