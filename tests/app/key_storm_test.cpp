// Random key storms through the whole program on the scripted console: many
// runs one after the other, each going on with the keys the one before left,
// with the invariants of the run checked at every stop and after every run.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_flow.h"
#include "console/console.h"
#include "screens/run_state.h"
#include "support/run_invariants.h"
#include "support/screen_dump.h"
#include "support/scripted_platform.h"

namespace {

// Fewer keys where the sanitizers slow every step down.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr std::size_t kStormKeys = kSanitized ? 300'000 : 1'000'000;
constexpr std::size_t kBreakStormKeys = kStormKeys / 10;

constexpr std::string_view kBreakPrompt = "Hit any key to return to system";

Key ch(char c) { return characterKey(static_cast<std::uint8_t>(c)); }

struct WeightedKey {
    Key key;
    int weight;
};

// The keys the screens accept, heavily, and every other kind of key now and then.
std::vector<WeightedKey> stormKeys(bool withBreakKeys) {
    std::vector<WeightedKey> keys;
    for (char d = '0'; d <= '9'; ++d) keys.push_back({ch(d), 6});
    for (char c : std::string_view(".")) keys.push_back({ch(c), 8});
    keys.push_back({characterKey(KeyCode::Enter), 14});
    for (char c : std::string_view("snSN")) keys.push_back({ch(c), 3});
    for (char c : std::string_view("aiAI")) keys.push_back({ch(c), 4});
    for (char c : std::string_view("fF")) keys.push_back({ch(c), 1});
    keys.push_back({characterKey(KeyCode::Esc), 3});
    keys.push_back({characterKey(KeyCode::Tab), 2});
    keys.push_back({characterKey(KeyCode::Backspace), 3});
    // Ctrl-A to Ctrl-Z but Ctrl-C, and codes 28-31 (the arrows' Ctrl equivalents).
    for (std::uint8_t code = 1; code <= 31; ++code) {
        if (code != 3 && code != 27) keys.push_back({characterKey(code), 1});
    }
    for (std::uint8_t scan :
         {ScanCode::F1,       ScanCode::F2,       ScanCode::F3,       ScanCode::F4,        ScanCode::F5,
          ScanCode::F6,       ScanCode::F7,       ScanCode::F8,       ScanCode::F9,        ScanCode::F10,
          ScanCode::F11,      ScanCode::F12,      ScanCode::Up,       ScanCode::Down,      ScanCode::PgUp,
          ScanCode::PgDn,     ScanCode::End,      ScanCode::CtrlLeft, ScanCode::CtrlRight, ScanCode::CtrlEnd,
          ScanCode::CtrlHome, ScanCode::CtrlPgDn, ScanCode::CtrlPgUp, ScanCode::ShiftTab}) {
        keys.push_back({extendedKey(scan), 1});
    }
    for (std::uint8_t scan : {ScanCode::Left, ScanCode::Right, ScanCode::Home, ScanCode::Ins, ScanCode::Del}) {
        keys.push_back({extendedKey(scan), 2});
    }
    // Alt-X, and characters the form refuses: blank, comma and quote (more
    // than one item), letters, e acute, code 127.
    keys.push_back({extendedKey(45), 1});
    for (char c : std::string_view(" ,\"xz")) keys.push_back({ch(c), 1});
    keys.push_back({characterKey(130), 1});
    keys.push_back({characterKey(127), 1});
    if (withBreakKeys) {
        keys.push_back({characterKey(3), 2});
        keys.push_back({extendedKey(ScanCode::Break), 2});
    }
    return keys;
}

// Answers a field or the confirmation accepts, typed whole; the form moves on
// when one meets the field it stands for.
// clang-format off
constexpr std::string_view kAnswers[] = {
    "1", "2", "3", "4", "01", "7", "004",                        // choices and columns
    "0.9", ".93", "0.96", "0.960000001", ".95",                  // Ks
    "1.1", "1.3", "0.90", "1", "1.25", "1.",                     // B, density correction
    "s", "n", "S", "N",                                          // the confirmation
};
// clang-format on

// The storm: plain keys drawn by weight, with now and then a whole answer
// and Enter, half of them after an Esc that clears what noise was typed.
// Only the raw output of the fixed-seed generator is used, so the keys are
// the same with every standard library.
std::vector<Key> makeStorm(std::size_t count, bool withBreakKeys, std::uint32_t seed) {
    const std::vector<WeightedKey> pool = stormKeys(withBreakKeys);
    int total = 0;
    for (const WeightedKey& k : pool) total += k.weight;
    std::mt19937 random(seed);
    std::vector<Key> keys;
    keys.reserve(count + 16);
    while (keys.size() < count) {
        if (random() % 6 == 0) {
            if (random() % 2 == 0) keys.push_back(characterKey(KeyCode::Esc));
            for (char c : kAnswers[random() % std::size(kAnswers)]) keys.push_back(ch(c));
            keys.push_back(characterKey(KeyCode::Enter));
            continue;
        }
        int pick = static_cast<int>(random() % static_cast<std::uint32_t>(total));
        for (const WeightedKey& k : pool) {
            pick -= k.weight;
            if (pick < 0) {
                keys.push_back(k.key);
                break;
            }
        }
    }
    keys.resize(count);
    return keys;
}

// Keys in batches of 1 to 4 typed ahead, most of them single keys.
std::vector<std::vector<Key>> batchesOf(const std::vector<Key>& keys, std::size_t from, std::size_t count,
                                        std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::vector<Key>> batches;
    for (std::size_t at = from; at < from + count;) {
        const std::size_t size = std::min<std::size_t>(random() % 3 == 0 ? 1 + random() % 4 : 1, from + count - at);
        batches.emplace_back(keys.begin() + static_cast<std::ptrdiff_t>(at),
                             keys.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    return batches;
}

// Counts the keys the program has read, so that the next run starts with the next one.
class CountingPlatform : public ScriptedPlatform {
public:
    using ScriptedPlatform::ScriptedPlatform;
    std::optional<Key> readKey() override {
        std::optional<Key> key = ScriptedPlatform::readKey();
        if (key) {
            ++keysRead;
            lastKey = *key;
        }
        return key;
    }
    std::size_t keysRead = 0;
    Key lastKey{};
};

// A row's cells from a column on, as the text of the screen.
std::string textAt(const Display& d, int row, int column, std::size_t length) {
    return screenText(d, row, column, column + static_cast<int>(length) - 1);
}

struct StormTally {
    std::size_t runs = 0;
    std::size_t endedByF = 0;
    std::size_t endedByBreak = 0;
    std::size_t resultStops = 0;
    std::set<int> columnsShown;
};

// What must hold at every stop of a run.
class StopChecks {
public:
    StopChecks(const RunState& state, StormTally& tally) : state_(state), tally_(tally) {}

    void operator()(const Display& d) {
        if (failed_) return;
        checkEveryStop(d, check_);
        if (showsResultPage(d)) {
            onResultPages = true;
            ++tally_.resultStops;
            checkPage(d);
        } else {
            check(!onResultPages, "no way back from the result pages");
        }
    }

    // After F: the last page stays, and what held at its stops holds at the end.
    void atTheEnd(const Display& d) {
        check(showsResultLegend(d), "the run ends on a result page");
        if (!failed_) checkPage(d);
    }

    bool onResultPages = false;

private:
    void check(bool holds, const char* what) {
        if (holds || failed_) return;
        failed_ = true;
        ADD_FAILURE() << what;
    }

    void checkPage(const Display& d) {
        checkResultPage(d, state_, check_);
        if (!failed_) tally_.columnsShown.insert(state_.shownColumn);
    }

    const RunState& state_;
    StormTally& tally_;
    bool failed_ = false;
    const InvariantCheck check_ = [this](bool holds, const char* what) { check(holds, what); };
};

// The break message: "*Break*" after the typed text, "Hit any key to return
// to system" on the row below, and the cursor on the row after that.
bool showsBreakMessage(const Display& d) {
    if (d.cursorRow < 3) return false;
    const std::string above = textAt(d, d.cursorRow - 3, 1, 80) + textAt(d, d.cursorRow - 2, 1, 80);
    return above.find("*Break*") != std::string::npos &&
           textAt(d, d.cursorRow - 1, 1, kBreakPrompt.size()) == kBreakPrompt;
}

// Runs the program again and again over the keys until they are used up.
// A run whose share of keys runs out before it ends is run again from its
// start with more of them, so every run but the last ends by itself.
StormTally runStorm(const std::vector<Key>& keys, bool breakKeysEndRuns) {
    StormTally tally;
    std::size_t at = 0;
    std::size_t share = 4096;
    while (at < keys.size()) {
        const std::size_t count = std::min(share, keys.size() - at);
        CountingPlatform platform(batchesOf(keys, at, count, static_cast<std::uint32_t>(at)));
        Console console(platform);
        RunState state(console);
        StopChecks checks(state, tally);
        platform.onWait = [&checks](const Display& d) { checks(d); };

        const ScriptedRun run = runScripted([&] { return runProgram(state); });
        const std::string where = "run " + std::to_string(tally.runs) + " from key " + std::to_string(at);
        if (run.scriptExhausted && at + count < keys.size()) {
            share *= 2;  // not enough keys for this run: the same run again with more
            continue;
        }
        ++tally.runs;
        if (run.scriptExhausted) {
            EXPECT_EQ(platform.keysRead, count) << where;
        } else if (run.status == 0) {
            ++tally.endedByF;
            checks.atTheEnd(console.display);
            EXPECT_TRUE(platform.closed) << where;
            EXPECT_TRUE(platform.lastKey == ch('f') || platform.lastKey == ch('F')) << where;
        } else {
            ++tally.endedByBreak;
            EXPECT_TRUE(breakKeysEndRuns) << where;
            EXPECT_EQ(run.status, 130) << where;
            EXPECT_FALSE(checks.onResultPages) << where << ": the break keys end a run only on the form";
            EXPECT_TRUE(platform.closed) << where;
            EXPECT_TRUE(showsBreakMessage(console.display)) << where;
        }
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "stopped at " << where;
            break;
        }
        EXPECT_GT(platform.keysRead, 0u) << where;
        at += platform.keysRead;
        share = 4096;
    }
    return tally;
}

TEST(KeyStorm, AMillionKeysThroughWholeRuns) {
    const StormTally tally = runStorm(makeStorm(kStormKeys, false, 19980211), false);
    // The storm reaches the end of a run many times and pages through every column.
    EXPECT_EQ(tally.endedByBreak, 0u);
    EXPECT_GE(tally.endedByF, 10u);
    EXPECT_GE(tally.endedByF + 1, tally.runs);
    EXPECT_EQ(tally.columnsShown.size(), static_cast<std::size_t>(kColumnCount));
}

TEST(KeyStorm, BreakKeysEndRunsOnTheFormWithStatus130) {
    const StormTally tally = runStorm(makeStorm(kBreakStormKeys, true, 20011021), true);
    // Break keys on the title, the presentation and the result pages are
    // ordinary keys: runs still get through to F.
    EXPECT_GT(tally.endedByBreak, 0u);
    EXPECT_GT(tally.endedByF, 0u);
    EXPECT_GE(tally.endedByF + tally.endedByBreak + 1, tally.runs);
}

}  // namespace
