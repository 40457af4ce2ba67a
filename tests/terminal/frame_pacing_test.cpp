// The pacing of frames to the terminal's status replies, as scripts of
// requests sent, replies come and time passed, then the question: does a
// frame of the animation (passing) or one the program waits on (standing) go?

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/frame_pacing.h"

namespace {

// A script: 's' a request sent (after a passing frame), 'r' a reply came,
// 'z' a stop and continue, '+' 100 ms pass.
FramePacing play(bool answersQueries, std::string_view script, std::int64_t& nowMs) {
    // The clock belongs to the caller: nowMs moves on with the script, so a test can put its
    // questions at the very moment the script ended.
    FramePacing pacing = startPacing(answersQueries);
    for (char step : script) {
        switch (step) {
        case 's': noteRequestSent(pacing, nowMs, 100); break;
        case 'r': noteStatusReply(pacing, nowMs); break;
        case 'z': forgetRequests(pacing); break;
        case '+': nowMs += 100; break;
        // A mistyped script fails the test instead of being passed over. ADD_FAILURE is used
        // because the fatal assertions cannot stand in a function that returns a value.
        default: ADD_FAILURE() << "no such step " << step;
        }
        // Time is noted after each step and not once at the end, so a limit that runs out takes
        // effect where it falls in the script. In "s+++++r" from 1000, the request is given up by
        // 1500, before the reply is noted; with a single note at the end the reply would have come
        // first.
        notePacingTime(pacing, nowMs);
    }
    return pacing;
}

// A script and the answers expected from the state it leaves. The two "goes" fields are asked for
// the same moment, and they differ when exactly one request is in flight.
struct PacingCase {
    const char* name;
    bool answersQueries;
    std::string_view script;
    bool passingGoes;
    bool standingGoes;
    bool requestFollows;  // after a passing frame
};

// In "srrrs" the first reply answers the first request and the two extra ones must be dropped. The
// last request is then in flight and a standing frame waits; if the extras were kept as credit,
// that frame would go.
const PacingCase kPacingCases[] = {
    {"no answer to the start-up queries: every frame, no request", false, "", true, true, false},
    {"the first request unanswered yet: every frame", true, "sss+", true, true, true},
    {"answered, nothing in flight: every frame", true, "sr", true, true, true},
    {"one frame in flight: the animation's goes, the page waits", true, "srs", true, false, true},
    {"two frames in flight: the animation's frame is skipped", true, "srss", false, false, true},
    {"both taken: the finished title goes", true, "srssrr", true, true, true},
    {"replies to requests long gone do not count twice", true, "srrrs", true, false, true},
    {"a slow terminal that has answered is waited for", true, "srss++++++++++++++++++++++++++++++", false, false,
     true},
    {"no reply within the limit: given up, every frame, no request", true, "s+++++", true, true, false},
    {"a late reply after giving up changes nothing", true, "s+++++r", true, true, false},
    {"after a stop the replies are not waited for", true, "srssz", true, true, true},
};

TEST(FramePacing, WhichFrameGoesAfterTheRequestsAndReplies) {
    for (const auto& row : kPacingCases) {
        SCOPED_TRACE(row.name);
        std::int64_t now = 1000;
        FramePacing pacing = play(row.answersQueries, row.script, now);
        // The second question gets a copy taken before the first was asked, so nothing the first
        // call might change can colour its answer.
        FramePacing again = pacing;
        EXPECT_EQ(frameGoesNow(pacing, FrameRole::Passing, now), row.passingGoes);
        EXPECT_EQ(frameGoesNow(again, FrameRole::Standing, now), row.standingGoes);
        EXPECT_EQ(requestFollows(pacing, FrameRole::Passing), row.requestFollows);
        EXPECT_FALSE(requestFollows(pacing, FrameRole::Standing)) << "a page is not followed by a request";
    }
}

// The budget of a frame of the title after frames of so many bytes, each
// answered so many ms after its request.
struct SentFrame {
    // The size and the delay together give the pace: 480 bytes answered after 500 ms make 960
    // bytes a second.
    std::size_t bytes;
    int replyAfterMs;
};

struct BudgetCase {
    const char* name;
    std::vector<SentFrame> frames;
    FrameContent content;
    std::size_t budget;  // 0: whole
};

// A budget is 150 ms of the measured pace: 4800 bytes in 500 ms are 9600 B/s, hence 1440, and 480
// bytes in 10 ms are 48000 B/s, hence 7200. At 20 bytes in 1000 ms that would be 3 bytes, so the
// floor applies. Ten bytes in 20 ms would give 75, but so small a frame leaves the earlier 144
// standing.
TEST(FramePacing, TheTitleGoesInPiecesOfWhatASlowTerminalTakes) {
    const BudgetCase cases[] = {
        {"a terminal that keeps up: whole", {{2000, 2}, {2000, 3}, {300, 1}}, FrameContent::Title, 0},
        {"one reply late at 960 B/s: 150 ms of it", {{480, 500}}, FrameContent::Title, 144},
        {"the pace of the latest slow reply", {{480, 100}, {480, 500}}, FrameContent::Title, 144},
        {"at 9600 B/s", {{4800, 500}}, FrameContent::Title, 1440},
        {"slower than the floor's pace", {{20, 1000}}, FrameContent::Title, kPieceFloorBytes},
        {"a fast reply after slow ones raises the pace", {{480, 500}, {480, 10}}, FrameContent::Title, 7200},
        {"a small frame answered quickly says nothing of the pace", {{480, 500}, {10, 20}}, FrameContent::Title, 144},
        {"a page goes whole on a slow terminal", {{480, 500}}, FrameContent::Page, 0},
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacing pacing = startPacing(true);
        std::int64_t now = 1000;
        for (const SentFrame& frame : c.frames) {
            // The next frame is sent when the last one has been answered, so a delay measures the
            // bytes of one frame. notePacingTime is left out on purpose of the steps: a first
            // reply after 1000 ms still counts as a measurement here.
            noteRequestSent(pacing, now, frame.bytes);
            now += frame.replyAfterMs;
            noteStatusReply(pacing, now);
        }
        EXPECT_EQ(frameBudget(pacing, c.content), c.budget);
    }
}

// Pieces go at each reply; a terminal given up on gets every frame whole.
TEST(FramePacing, NoBudgetWithoutReplies) {
    // The three cases share one clock. The second script moves it on by 500 ms, so the last
    // request is sent at 1500, which does not matter as only differences count.
    std::int64_t now = 1000;
    FramePacing silent = play(false, "", now);
    EXPECT_EQ(frameBudget(silent, FrameContent::Title), 0u) << "a terminal that did not answer the queries";
    FramePacing givenUp = play(true, "s+++++", now);
    EXPECT_EQ(frameBudget(givenUp, FrameContent::Title), 0u) << "no reply to the first request";
    FramePacing waiting = startPacing(true);
    noteRequestSent(waiting, now, 500);
    EXPECT_EQ(frameBudget(waiting, FrameContent::Title), 0u) << "no pace is known before a reply";
}

TEST(FramePacing, AWaitEndsWhenTheFirstReplyIsOverdue) {
    std::int64_t now = 1000;
    FramePacing pacing = play(true, "s+", now);
    EXPECT_EQ(msUntilPacingChanges(pacing, now), kFirstReplyLimitMs - 100);
    EXPECT_TRUE(repliesOwed(pacing));
    // The request is now 100 ms past its limit. The wait must come out as 0 and not as a negative
    // number, since -1 has a meaning of its own below.
    now += kFirstReplyLimitMs;
    EXPECT_EQ(msUntilPacingChanges(pacing, now), 0);
    notePacingTime(pacing, now);
    EXPECT_FALSE(repliesOwed(pacing)) << "a terminal given up on owes nothing to wait for at the end";

    // A fresh clock for a terminal that has answered once: its second request is still owed a
    // reply, but no longer has a time limit.
    std::int64_t later = 1000;
    FramePacing heard = play(true, "srs", later);
    EXPECT_EQ(msUntilPacingChanges(heard, later), -1) << "once heard, only a reply changes anything";
    EXPECT_TRUE(repliesOwed(heard));
    noteStatusReply(heard, later);
    EXPECT_FALSE(repliesOwed(heard));
}

TEST(FramePacing, OnlyDeviceStatusReportsAnswerTheRequests) {
    struct Case {
        const char* name;
        std::string_view bytes;
        bool status;
    };
    // The private status report also ends in "n" and is still refused, so the final byte alone
    // does not decide.
    const Case cases[] = {
        {"ready", "\x1b[0n", true},
        {"malfunction", "\x1b[3n", true},
        {"cursor position", "\x1b[12;40R", false},
        {"DA1", "\x1b[?62;22c", false},
        {"private status", "\x1b[?50n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDecoder decoder;
        feedBytes(decoder, c.bytes);
        // The key is asked for first, so the bytes have been worked through by the time the reply
        // is taken.
        EXPECT_EQ(nextKey(decoder, 0), std::nullopt) << "a reply is never typed";
        const std::optional<TerminalReply> reply = takeReply(decoder);
        // Fatal, because the next line dereferences the reply.
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(isStatusReply(*reply), c.status);
    }
}

}  // namespace
