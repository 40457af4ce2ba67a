// The real program behind a slow link: a pseudo-terminal (pty_program.h)
// whose other end takes the output at 9600 baud, 960 bytes a second, in
// small reads paced by the clock, and answers status requests as a terminal
// does, once it has read every byte before them. A key pressed 2 s into the
// title must bring the presentation page within the page's own transfer
// time, plus a margin for what may be in flight when the key comes: on a
// terminal this slow the title goes in pieces of about 150 ms of the line
// each, and at most two are not yet taken when the page is made. The same figures for a terminal that does not answer,
// which gets every frame (as the program did before it paced them), stand
// beside them.
//
// Usage: slow_link_bench PROGRAM
// Exit status: 0 when the goal is met, 1 when it is missed, 2 when the
// program could not be measured.

#include <signal.h>
#include <time.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "pty_program.h"

namespace {

constexpr double kBytesPerSecond = 960.0;  // 9600 baud, 8 data bits, a start and a stop bit
// A read takes at most this much, so that the line's pace shows in how the
// bytes arrive; the status reply may come this many bytes' time early.
constexpr std::size_t kLinePiece = 8;
constexpr double kKeyIntoTitleS = 2.0;
// Two pieces of 150 ms, and 0.1 s for the reads' pace and the replies' way back.
constexpr double kMarginS = 0.4;
// Nothing read for this long at the line's pace: the program waits for a key.
constexpr int kQuietMs = 1500;
constexpr int kRunLimitMs = 90000;
constexpr std::string_view kPagePrompt = "Premere un tasto per continuare";
constexpr std::string_view kFrameEnd = "\x1b[?2026l";

void sleepNs(std::int64_t ns) {
    struct timespec t {
        static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)
    };
    nanosleep(&t, nullptr);
}

// The output read so far, with the time each read's bytes had come over the line.
struct SlowLink {
    PtyChild child;
    std::vector<std::pair<std::size_t, std::int64_t>> received;  // output size after a read, and when
};

// One piece of the line: up to kLinePiece bytes, then the time they take.
long readPiece(SlowLink& link, int timeoutMs) {
    const long n = pump(link.child, timeoutMs, kLinePiece);
    if (n > 0) {
        sleepNs(static_cast<std::int64_t>(static_cast<double>(n) * 1e9 / kBytesPerSecond));
        link.received.emplace_back(link.child.output.size(), nowNs());
    }
    return n;
}

// When the byte at offset had come over the line; -1: not yet.
std::int64_t receivedAt(const SlowLink& link, std::size_t offset) {
    for (const auto& [size, at] : link.received) {
        if (size > offset) return at;
    }
    return -1;
}

// The presentation page's frame in the output: from its synchronized start
// to its end; npos when it has not all come.
struct PageFrame {
    std::size_t start = std::string::npos;
    std::size_t end = std::string::npos;
};

PageFrame pageFrame(const std::string& output) {
    PageFrame frame;
    const std::size_t prompt = output.find(kPagePrompt);
    if (prompt == std::string::npos) return frame;
    const std::size_t end = output.find(kFrameEnd, prompt);
    const std::size_t start = output.rfind(kFrameStart, prompt);
    if (end == std::string::npos || start == std::string::npos) return frame;
    frame.start = start;
    frame.end = end + kFrameEnd.size();
    return frame;
}

struct KeyRun {
    bool ok = false;
    double keyToPageS = 0;
    double titleS = 0;          // first title frame to the last title byte, when every frame went
    std::size_t pageBytes = 0;
    std::size_t behindAtKey = 0;  // bytes of the title still to come when the key was pressed
    std::size_t requestsAnswered = 0;
};

void endChild(SlowLink& link) {
    ::kill(link.child.pid, SIGTERM);
    reap(link.child, 5000);
}

KeyRun keyRun(const char* program, bool answers) {
    KeyRun run;
    SlowLink link;
    link.child.answersStatus = answers;
    if (!startInPty(link.child, {program})) return run;
    const std::int64_t limit = nowNs() + static_cast<std::int64_t>(kRunLimitMs) * 1000000;
    std::int64_t keyNs = -1;
    std::size_t outputAtKey = 0;
    PageFrame page;
    while (nowNs() < limit) {
        if (readPiece(link, 5) < 0) break;
        const std::int64_t now = nowNs();
        if (keyNs < 0 && link.child.firstFrameNs >= 0 &&
            ms(now - link.child.firstFrameNs) >= kKeyIntoTitleS * 1000.0) {
            if (!sendKeys(link.child, "x")) break;
            keyNs = now;
            outputAtKey = link.child.output.size();
        }
        page = pageFrame(link.child.output);
        if (page.end != std::string::npos) break;
    }
    if (keyNs >= 0 && page.end != std::string::npos) {
        run.ok = true;
        run.keyToPageS = ms(receivedAt(link, page.end - 1) - keyNs) / 1000.0;
        run.titleS = ms(receivedAt(link, page.start - 1) - link.child.firstFrameNs) / 1000.0;
        run.pageBytes = page.end - page.start;
        run.behindAtKey = page.start > outputAtKey ? page.start - outputAtKey : 0;
        run.requestsAnswered = link.child.statusAnswered;
    }
    endChild(link);
    return run;
}

// The title with no key: from its first frame to its last byte, once the
// line has been quiet for kQuietMs; -1 when it could not be measured.
double titleWithoutKeyS(const char* program) {
    SlowLink link;
    link.child.answersStatus = true;
    if (!startInPty(link.child, {program})) return -1;
    const std::int64_t limit = nowNs() + static_cast<std::int64_t>(kRunLimitMs) * 1000000;
    std::int64_t lastNs = -1;
    while (nowNs() < limit) {
        const long n = readPiece(link, 50);
        if (n < 0) break;
        if (n > 0) lastNs = nowNs();
        if (link.child.firstFrameNs >= 0 && lastNs >= 0 && ms(nowNs() - lastNs) >= kQuietMs) break;
    }
    const bool quiet = lastNs >= 0 && ms(nowNs() - lastNs) >= kQuietMs && link.child.firstFrameNs >= 0;
    endChild(link);
    return quiet ? ms(lastNs - link.child.firstFrameNs) / 1000.0 : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: slow_link_bench PROGRAM\n");
        return 2;
    }
    const char* program = argv[1];
    const KeyRun paced = keyRun(program, true);
    const double pacedTitleS = titleWithoutKeyS(program);
    const KeyRun everyFrame = keyRun(program, false);
    if (!paced.ok || pacedTitleS < 0 || !everyFrame.ok) {
        std::printf("slow link: the title or the presentation page did not come over the line\n");
        return 2;
    }

    const double pageTransferS = static_cast<double>(paced.pageBytes) / kBytesPerSecond;
    const double goalS = pageTransferS + kMarginS;
    const bool met = paced.keyToPageS <= goalS;

    std::printf("The program behind a 9600-baud line (960 B/s in reads of %zu bytes), key 2 s into the title\n",
                kLinePiece);
    std::printf("  %-50s %-16s %-16s %s\n", "figure", "answers", "does not answer", "");
    std::printf("  %-50s %-16.2f %-16.2f\n", "key to the presentation page complete (s)", paced.keyToPageS,
                everyFrame.keyToPageS);
    std::printf("  %-50s %-16.2f %-16.2f\n", "title, first frame to last byte, no key (s)", pacedTitleS,
                everyFrame.titleS);
    std::printf("  %-50s %-16zu %-16zu\n", "title bytes still to come at the key", paced.behindAtKey,
                everyFrame.behindAtKey);
    std::printf("  %-50s %-16zu %-16zu\n", "presentation page frame (bytes)", paced.pageBytes, everyFrame.pageBytes);
    std::printf("  %-50s %-16zu %-16zu\n", "status requests answered", paced.requestsAnswered,
                everyFrame.requestsAnswered);
    std::printf("  goal: key to page <= the page's %zu bytes at 960 B/s (%.2f s) + %.1f s margin = %.2f s: %s\n",
                paced.pageBytes, pageTransferS, kMarginS, goalS, met ? "ok" : "MISSED");
    // No semicolon in a summary: the side-by-side list would cut the line there.
    std::printf("summary: slow link, 9600 baud: key to page %.2f s (goal %.2f s, every frame %.2f s), title %.2f s "
                "(every frame %.2f s): %s\n",
                paced.keyToPageS, goalS, everyFrame.keyToPageS, pacedTitleS, everyFrame.titleS,
                met ? "met" : "MISSED");
    std::printf("slow link: %s\n\n", met ? "goal met" : "goal MISSED");
    return met ? 0 : 1;
}
