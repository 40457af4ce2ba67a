#include "terminal/frame_pacing.h"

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

void noteRequestSent(FramePacing& p, std::int64_t nowMs) {
    if (!p.asking) return;
    if (!p.heard && p.unanswered == 0) p.firstAskedMs = nowMs;
    ++p.unanswered;
}

// DSR's answers: CSI 0 n (ready) or CSI 3 n (malfunction); either one comes
// after every byte before the request.
bool isStatusReply(const TerminalReply& r) {
    return r.introducer == '[' && r.marker == 0 && r.intermediates.empty() && r.final == 'n';
}

void noteStatusReply(FramePacing& p) {
    if (!p.asking) return;  // a late answer after the terminal was given up on
    p.heard = true;
    if (p.unanswered > 0) --p.unanswered;
}

void forgetRequests(FramePacing& p) { p.unanswered = 0; }

int msUntilPacingChanges(const FramePacing& p, std::int64_t nowMs) {
    if (!p.asking || p.heard || p.unanswered == 0) return -1;
    const std::int64_t left = p.firstAskedMs + kFirstReplyLimitMs - nowMs;
    return left <= 0 ? 0 : static_cast<int>(left);
}

bool repliesOwed(const FramePacing& p) { return p.asking && p.unanswered > 0; }
