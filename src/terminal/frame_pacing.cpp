#include "terminal/frame_pacing.h"

#include <algorithm>

namespace {

bool firstReplyOverdue(const FramePacing& p, std::int64_t nowMs) {
    return p.asking && !p.heard && p.unanswered > 0 && nowMs - p.firstAskedMs >= kFirstReplyLimitMs;
}

}  // namespace

FramePacing startPacing(bool answersQueries) {
    FramePacing pacing;
    pacing.asking = answersQueries;
    return pacing;
}

void notePacingTime(FramePacing& p, std::int64_t nowMs) {
    if (!firstReplyOverdue(p, nowMs)) return;
    p.asking = false;
    p.unanswered = 0;
    p.inFlight.clear();
}

bool frameGoesNow(FramePacing& p, FrameRole role, std::int64_t nowMs) {
    notePacingTime(p, nowMs);
    // Until the first reply every frame goes: a terminal that never answers
    // gets the whole animation.
    if (!p.asking || !p.heard) return true;
    if (role == FrameRole::Standing) return p.unanswered == 0;
    return p.unanswered < kFramesInFlight;
}

bool requestFollows(const FramePacing& p, FrameRole role) { return p.asking && role == FrameRole::Passing; }

void noteRequestSent(FramePacing& p, std::int64_t nowMs, std::size_t bytes) {
    if (!p.asking) return;
    if (!p.heard && p.unanswered == 0) p.firstAskedMs = nowMs;
    ++p.unanswered;
    p.inFlight.push_back(SentRequest{nowMs, bytes});
}

// DSR's answers: CSI 0 n (ready) or CSI 3 n (malfunction); either one comes
// after every byte before the request.
bool isStatusReply(const TerminalReply& r) {
    return r.introducer == '[' && r.marker == 0 && r.intermediates.empty() && r.final == 'n';
}

// The terminal started on a frame's bytes when they went or when it had
// answered the frame before, whichever came later: the time from then to
// the reply is what it took over them. A slow reply sets the pace; a fast
// one only shows that the terminal is faster than the pace says, as a
// small frame answered quickly says nothing of the pace.
void noteStatusReply(FramePacing& p, std::int64_t nowMs) {
    if (!p.asking) return;  // a late answer after the terminal was given up on
    p.heard = true;
    if (p.unanswered > 0) --p.unanswered;
    if (!p.inFlight.empty()) {
        const SentRequest sent = p.inFlight.front();
        p.inFlight.pop_front();
        const std::int64_t took = nowMs - std::max(sent.sentMs, p.lastReplyMs);
        const double pace = static_cast<double>(sent.bytes) * 1000.0 / static_cast<double>(std::max<std::int64_t>(took, 1));
        if (took > kKeepsUpMs || (p.bytesPerSecond > 0 && pace > p.bytesPerSecond)) p.bytesPerSecond = pace;
    }
    p.lastReplyMs = nowMs;
}

void forgetRequests(FramePacing& p) {
    p.unanswered = 0;
    p.inFlight.clear();
}

std::size_t frameBudget(const FramePacing& p, FrameContent content) {
    if (content == FrameContent::Page || !p.asking || !p.heard || p.bytesPerSecond <= 0) return 0;
    const auto budget = static_cast<std::size_t>(p.bytesPerSecond * kPieceMs / 1000.0);
    return std::max(budget, kPieceFloorBytes);
}

int msUntilPacingChanges(const FramePacing& p, std::int64_t nowMs) {
    if (!p.asking || p.heard || p.unanswered == 0) return -1;
    const std::int64_t left = p.firstAskedMs + kFirstReplyLimitMs - nowMs;
    return left <= 0 ? 0 : static_cast<int>(left);
}

bool repliesOwed(const FramePacing& p) { return p.asking && p.unanswered > 0; }
