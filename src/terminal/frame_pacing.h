#pragma once
// Frame pacing: how far the terminal has got with the frames sent, and which
// frame goes now. It does no I/O and keeps no clock: the caller tells it the
// time.
//
// The kernel takes tens of kilobytes of a pseudo-terminal's or a network's
// output at once (a pty reports no output queue), so a write that returns
// says nothing of what the terminal shows. A device status request (DSR,
// CSI 5 n) written after a frame is answered (CSI 0 n) by the terminal only
// once it has taken every byte before it: the replies count the frames the
// terminal has taken. A frame of the animation (one a pause follows) that
// finds kFramesInFlight frames not yet taken is skipped; the renderer then
// still knows what the terminal shows, and the frame that goes later is the
// difference from that, so nothing is lost. A frame the program waits on
// (the finished title, a page) is never skipped: it goes whole once the
// terminal has taken every frame before it, or, where a key has moved the
// program on meanwhile, the newer screen goes in its place.
//
// Where the terminal is seen to be slow, a frame of the title (one a newer
// screen may replace: the animation's, the finished title) also goes in
// pieces of a byte budget, each followed by a request, the next piece at
// each reply: what the terminal has not taken yet stays a piece or two, so
// that a page brought on by a key waits behind little. The budget is what
// the terminal takes in kPieceMs at the pace its replies showed. A terminal
// whose replies come within kKeepsUpMs gets no budget: it draws every frame
// whole. Pages always go whole.
//
// Frames are held back only once the terminal has answered a request. A
// terminal that did not answer the start-up queries gets no requests; one
// that answered them but gives no status reply within kFirstReplyLimitMs of
// the first request gets no more. Either way every frame goes as it comes.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "terminal/key_decoder.h"

inline constexpr std::string_view kStatusRequest = "\x1b[5n";
// Frames sent and not yet taken before a frame of the animation is skipped.
inline constexpr int kFramesInFlight = 2;
// As long as the start-up queries may take: the first request follows only
// the few bytes of the start sequence.
inline constexpr int kFirstReplyLimitMs = 500;
// How long the end of the run waits for the replies still to come, so that
// none lands in the shell's input after the run.
inline constexpr int kLastRepliesLimitMs = 1000;

// A reply later than this (from the moment the terminal could start on the
// frame) shows a terminal slower than the animation: a few of its steps.
inline constexpr int kKeepsUpMs = 50;
// The line's time a piece of a frame takes, at the pace the terminal showed.
inline constexpr int kPieceMs = 150;
// The smallest piece: below it the request and the cursor's moves would be
// most of what goes.
inline constexpr std::size_t kPieceFloorBytes = 64;

// What follows the frame: a pause of an animation, or a wait for a key (or
// the end of the run).
enum class FrameRole { Passing, Standing };

// What the frame is: the title (a newer screen may replace what of it has
// not gone) or a page (it goes whole).
enum class FrameContent { Title, Page };

// A request sent and not yet answered: when, and the bytes since the one before.
struct SentRequest {
    std::int64_t sentMs = 0;
    std::size_t bytes = 0;
};

struct FramePacing {
    bool asking = false;   // status requests follow the frames of an animation
    bool heard = false;    // a status reply has come: the terminal answers them
    int unanswered = 0;    // requests sent and not yet answered
    std::int64_t firstAskedMs = 0;  // when the first request went out
    std::deque<SentRequest> inFlight;  // the unanswered requests, oldest first
    std::int64_t lastReplyMs = 0;      // when the last reply came
    // The pace the terminal has shown in replies slower than kKeepsUpMs
    // (raised by any faster one since); 0: it has kept up.
    double bytesPerSecond = 0;
};

// Pacing for a terminal that answered the start-up queries (answersQueries)
// or not.
FramePacing startPacing(bool answersQueries);

// The time has come to nowMs: a terminal that has not answered the first
// request in time is given up on, and from then on every frame goes.
void notePacingTime(FramePacing& pacing, std::int64_t nowMs);

// Whether a frame of this role goes now (after notePacingTime).
bool frameGoesNow(FramePacing& pacing, FrameRole role, std::int64_t nowMs);

// Whether a status request follows a frame of this role.
bool requestFollows(const FramePacing& pacing, FrameRole role);

// A request went out after bytes of output (the frame, or its piece).
void noteRequestSent(FramePacing& pacing, std::int64_t nowMs, std::size_t bytes);

// Whether a reply taken out of the input answers a status request.
bool isStatusReply(const TerminalReply& reply);

// A status reply came.
void noteStatusReply(FramePacing& pacing, std::int64_t nowMs);

// The most bytes of this frame's difference that go now, the rest at the
// next reply; 0: the frame goes whole.
std::size_t frameBudget(const FramePacing& pacing, FrameContent content);

// After a stop the terminal was someone else's: the replies to the requests
// sent before it may have gone to them.
void forgetRequests(FramePacing& pacing);

// How long a wait may last before frameGoesNow may answer otherwise without a
// reply (the first request's limit); -1: only a reply changes it.
int msUntilPacingChanges(const FramePacing& pacing, std::int64_t nowMs);

// True while the terminal owes replies that would otherwise reach the shell.
bool repliesOwed(const FramePacing& pacing);
