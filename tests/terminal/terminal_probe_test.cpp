#include "terminal/terminal_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds a stream in one piece and byte by byte; both must agree.
ProbeScan scanWhole(std::string_view stream) {
    ProbeScan scan;
    scanProbeBytes(scan, stream);
    return scan;
}

ProbeScan scanBytewise(std::string_view stream) {
    ProbeScan scan;
    for (char c : stream) scanProbeBytes(scan, std::string_view(&c, 1));
    return scan;
}

TEST(ProbeQueries, DeviceAttributesGoLast) {
    const std::string q = probeQueries();
    ASSERT_GE(q.size(), 3u);
    EXPECT_EQ(q.substr(q.size() - 3), "\x1b[c");
    EXPECT_EQ(q.find("\x1b[c"), q.size() - 3);
    EXPECT_NE(q.find("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"), std::string::npos);
    EXPECT_NE(q.find("\x1bP$q q\x1b\\"), std::string::npos);
}

TEST(ProbeScan, DeviceAttributesAndSixel) {
    struct Case {
        const char* name;
        const char* reply;
        std::vector<int> list;
        bool sixel;
    };
    const Case cases[] = {
        {"xterm as vt340", "\x1b[?63;1;2;4;6;9;15;22c", {63, 1, 2, 4, 6, 9, 15, 22}, true},
        {"xterm default", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", {64, 1, 2, 6, 9, 15, 16, 17, 18, 21, 22, 28}, false},
        {"VTE", "\x1b[?65;1;9c", {65, 1, 9}, false},
        {"tmux", "\x1b[?1;2c", {1, 2}, false},
        {"Linux console", "\x1b[?6c", {6}, false},
        {"device class 4 is not sixel", "\x1b[?4;6c", {4, 6}, false},
        {"sixel last", "\x1b[?62;4c", {62, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const ProbeScan& scan : {scanWhole(c.reply), scanBytewise(c.reply)}) {
            EXPECT_TRUE(scan.replies.deviceAttributesSeen);
            EXPECT_EQ(scan.replies.deviceAttributes, c.list);
            EXPECT_EQ(hasSixel(scan.replies), c.sixel);
            EXPECT_EQ(scan.keys, "");
            EXPECT_EQ(scan.pending, "");
        }
    }
}

TEST(ProbeScan, RepliesBeforeDeviceAttributes) {
    struct Case {
        const char* name;
        const char* reply;
        const char* cursorShape;
        bool kitty;
        int cellWidth, cellHeight, areaWidth, areaHeight;
        int synchronized;
    };
    const Case cases[] = {
        {"cursor shape steady block", "\x1bP1$r2 q\x1b\\", "2", false, 0, 0, 0, 0, -1},
        {"cursor shape with status 0", "\x1bP0$r0 q\x1b\\", "0", false, 0, 0, 0, 0, -1},
        {"cursor shape refused", "\x1bP0$r\x1b\\", "", false, 0, 0, 0, 0, -1},
        {"other setting reported", "\x1bP1$r0m\x1b\\", "", false, 0, 0, 0, 0, -1},
        {"kitty OK", "\x1b_Gi=31;OK\x1b\\", "", true, 0, 0, 0, 0, -1},
        {"kitty error", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\", "", false, 0, 0, 0, 0, -1},
        {"kitty OK for another id", "\x1b_Gi=7;OK\x1b\\", "", false, 0, 0, 0, 0, -1},
        {"cell size", "\x1b[6;20;9t", "", false, 9, 20, 0, 0, -1},
        {"text area size", "\x1b[4;625;800t", "", false, 0, 0, 800, 625, -1},
        {"mode 2026 known", "\x1b[?2026;2$y", "", false, 0, 0, 0, 0, 2},
        {"all of kitty's", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;9t\x1b[4;500;720t\x1bP1$r1 q\x1b\\\x1b[?2026;2$y", "1", true, 9,
         20, 720, 500, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stream = std::string(c.reply) + "\x1b[?62c";
        for (const ProbeScan& scan : {scanWhole(stream), scanBytewise(stream)}) {
            EXPECT_TRUE(scan.replies.deviceAttributesSeen);
            EXPECT_EQ(scan.replies.cursorShape, c.cursorShape);
            EXPECT_EQ(scan.replies.kittyGraphics, c.kitty);
            EXPECT_EQ(scan.replies.cellPixelWidth, c.cellWidth);
            EXPECT_EQ(scan.replies.cellPixelHeight, c.cellHeight);
            EXPECT_EQ(scan.replies.windowPixelWidth, c.areaWidth);
            EXPECT_EQ(scan.replies.windowPixelHeight, c.areaHeight);
            EXPECT_EQ(scan.replies.synchronizedOutput, c.synchronized);
            EXPECT_EQ(scan.keys, "");
        }
    }
}

TEST(ProbeScan, TypedKeysAreKeptInOrder) {
    struct Case {
        const char* name;
        std::string stream;
        std::string keys;
        std::string pending;  // left waiting when the stream ends
    };
    const Case cases[] = {
        {"keys around replies", "ab\x1b[6;16;8tc\x1bP1$r4 q\x1b\\d\x1b[?62;4c", "abcd", ""},
        {"cursor keys between replies", "\x1b[A\x1b[4;400;640t\x1b[1;5D\x1bOP\x1b[?62c", "\x1b[A\x1b[1;5D\x1bOP", ""},
        {"function key with a tilde", "\x1b[15~\x1b[?62c", "\x1b[15~", ""},
        {"Linux console F1", "\x1b[[A\x1b[?6c", "\x1b[[A", ""},
        {"lone Esc before a reply", "\x1b\x1b[?62c", "\x1b", ""},
        {"Alt-P then x", "\x1bPx\x1b[?62c", "\x1bPx", ""},
        {"Alt-underscore then a", "\x1b_a\x1b[?62c", "\x1b_a", ""},
        {"Alt-P then an arrow", "\x1bP\x1b[D\x1b[?62c", "\x1bP\x1b[D", ""},
        {"bytes after DA1 are keys", "\x1b[?62cz\x1b[6;1;1t", "z\x1b[6;1;1t", ""},
        {"UTF-8 text", "\xc3\xa8\x1b[?62c", "\xc3\xa8", ""},
        {"Ctrl keys", "\x03\x1a\x13\x11\x1b[?62c", "\x03\x1a\x13\x11", ""},
        {"lone Esc at the end waits", "x\x1b", "x", "\x1b"},
        {"unfinished reply waits", "\x1b[?62;", "", "\x1b[?62;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const ProbeScan& scan : {scanWhole(c.stream), scanBytewise(c.stream)}) {
            EXPECT_EQ(scan.keys, c.keys);
            EXPECT_EQ(scan.pending, c.pending);
        }
    }
}

TEST(ProbeScan, TimeoutTurnsPendingIntoKeys) {
    ProbeScan scan;
    scanProbeBytes(scan, "q\x1b[?6");
    EXPECT_FALSE(scan.replies.deviceAttributesSeen);
    EXPECT_EQ(scan.keys, "q");
    finishProbeScan(scan);
    EXPECT_EQ(scan.keys, "q\x1b[?6");
    EXPECT_EQ(scan.pending, "");
}

TEST(ProbeScan, OverlongSequenceIsNoReply) {
    ProbeScan scan;
    const std::string stream = "\x1bP1$r" + std::string(400, '1');
    scanProbeBytes(scan, stream);
    EXPECT_EQ(scan.keys, stream);
    EXPECT_EQ(scan.pending, "");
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
        CellPixels cell = cellPixelSize(replies, c.window);
        EXPECT_EQ(cell.width, c.width);
        EXPECT_EQ(cell.height, c.height);
    }
}

}  // namespace
