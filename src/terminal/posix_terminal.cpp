#include "terminal/posix_terminal.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "console/screen_geometry.h"
#include "terminal/monotonic_clock.h"
#include "terminal/session_modes.h"
#include "terminal/tty_session.h"

namespace {

// How long the start-up queries may take before the terminal counts as one
// that does not answer them.
constexpr int kProbeTimeoutMs = 500;
// How long a restoring signal during the queries waits, at most, for the
// answers still due, so that none of them reaches the shell after the end.
constexpr int kLateRepliesMs = 300;
constexpr std::size_t kReadChunk = 4096;

int remainingMs(std::int64_t deadline) {
    const std::int64_t left = deadline - monotonicMs();
    if (left <= 0) return 0;
    return left > 1000000 ? 1000000 : static_cast<int>(left);
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

ProbeEnvironment probeEnvironment() {
    ProbeEnvironment environment;
    environment.term = environmentValue("TERM");
    environment.colorTerm = environmentValue("COLORTERM");
    environment.tmux = std::getenv("TMUX") != nullptr;
    environment.screen = std::getenv("STY") != nullptr;
    environment.vte = std::getenv("VTE_VERSION") != nullptr;
    environment.mlterm = std::getenv("MLTERM") != nullptr;
    return environment;
}

}  // namespace

PosixTerminal::PosixTerminal(int inputFd, int outputFd, Palette palette)
    : in_(inputFd), out_(outputFd), palette_(palette) {}

PosixTerminal::~PosixTerminal() { close(); }

bool PosixTerminal::start() {
    if (!installSignalHandlers() || !enterRawMode(in_)) {
        restoreTerminal();
        return false;
    }
    started_ = true;
    out_ = openTerminalOutput(out_);
    charset_ = charsetForCodeset(localeCodeset());
    environment_ = probeEnvironment();
    refreshSize();
    takeCookedKeys();
    if (!isLinuxConsole(environment_)) probe();
    fillProbedTraits(traits_, probe_.replies, environment_);
    if (palette_ == Palette::Terminal) traits_.colours = ColourMode::Sgr16;
    // With the theme's colours the cursor keeps the theme's own too: the
    // program knows the RGB of the PC's colours only.
    traits_.cursorColour = palette_ == Palette::Pc && takesCursorColour(probe_.replies, environment_);
    if (!charset_.utf8) traits_.charset = &charset_;
    renderer_ = Renderer(probe_.replies.cursorShape);
    refreshSize();
    // A terminal that answered the queries is asked after the start
    // sequence too: its answer comes at once, and tells early whether the
    // terminal answers status requests.
    pacing_ = startPacing(probe_.finished);
    std::string startBytes = startSequence(traits_);
    if (pacing_.asking) startBytes += kStatusRequest;
    if (writeToTerminal(out_, startBytes) && pacing_.asking)
        noteRequestSent(pacing_, monotonicMs(), startBytes.size());
    keepRepliesFromTheShell();
    updateRestoreBytes();
    return true;
}

// Keys typed before raw mode went through the cooked line discipline, which
// turned each Enter (CR) into a line feed: they are read first, before any
// reply can arrive, and their line feeds are Enter again.
void PosixTerminal::takeCookedKeys() {
    int queued = 0;
    if (::ioctl(in_, FIONREAD, &queued) != 0 || queued <= 0) return;
    std::string typed;
    char buffer[kReadChunk];
    while (static_cast<int>(typed.size()) < queued) {
        const std::size_t want = std::min(sizeof buffer, static_cast<std::size_t>(queued) - typed.size());
        const ssize_t n = ::read(in_, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        typed.append(buffer, static_cast<std::size_t>(n));
    }
    std::replace(typed.begin(), typed.end(), '\n', '\r');
    if (typed.empty()) return;
    feedBytes(decoder_, typedAsUtf8(charset_, typed));
    lastByteMs_ = monotonicMs();
}

// Each round of queries in one write, then input is read until the round's
// DA1 reply (asked last) is in. The key decoder takes the replies out, however
// they are split; every other byte is typed keys, kept in order. A restoring
// signal meanwhile waits for the replies still due, and asks no more.
void PosixTerminal::probe() {
    probing_ = true;
    awaitReplies(decoder_);
    holdSignalsForReplies();
    writeToTerminal(out_, beginProbe(probe_));
    std::int64_t deadline = monotonicMs() + kProbeTimeoutMs;
    bool signalled = false;
    while (!probe_.finished) {
        if (!signalled && signalHeldForReplies()) {
            signalled = true;
            deadline = std::min(deadline, monotonicMs() + kLateRepliesMs);
        }
        const int wait = remainingMs(deadline);
        if (wait == 0) break;
        struct pollfd fds[2] = {{in_, POLLIN, 0}, {signalWakeFd(), POLLIN, 0}};
        const int r = ::poll(fds, 2, wait);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        if ((fds[1].revents & POLLIN) != 0) drainSignalWake();
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        if (!readInput()) break;  // a hang-up shows in the first wait for keys
        decodeKeys();
        if (!probeQueries_.empty()) {
            const std::string queries = std::exchange(probeQueries_, {});
            if (signalled || signalHeldForReplies()) break;  // the round's DA1 was the last reply due
            writeToTerminal(out_, queries);
            deadline = monotonicMs() + kProbeTimeoutMs;
        }
    }
    probing_ = false;
    stopAwaitingReplies(decoder_);
    releaseSignalsAfterReplies();
}

void PosixTerminal::refreshSize() {
    struct winsize size {};
    window_ = WindowSize{};
    if (::ioctl(out_, TIOCGWINSZ, &size) == 0 || ::ioctl(in_, TIOCGWINSZ, &size) == 0) {
        window_ = WindowSize{size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
    }
    // A line without a size (a serial console) is taken as the page's size.
    if (window_.columns <= 0 || window_.rows <= 0) window_ = WindowSize{kPageColumns, kViewportRows, 0, 0};
    const PixelSize cell = cellPixelSize(probe_.replies, window_);
    traits_.cellPixelWidth = cell.width;
    traits_.cellPixelHeight = cell.height;
    const PixelSize area = windowPixelSize(probe_.replies, window_);
    traits_.windowPixelWidth = area.width;
    traits_.windowPixelHeight = area.height;
}

void PosixTerminal::updateRestoreBytes() {
    std::string bytes = endSequence(renderer_, traits_, probe_.replies.cursorShape);
    std::string afterCut = endSequenceAfterCutFrame(renderer_, traits_, probe_.replies.cursorShape);
    if (bytes == restoreBytes_ && afterCut == cutRestoreBytes_) return;
    restoreBytes_ = std::move(bytes);
    cutRestoreBytes_ = std::move(afterCut);
    setRestoreBytes(out_, restoreBytes_, cutRestoreBytes_);
}

// The frame, and after a frame of an animation the status request that
// tells when the terminal has taken it, in one write. Where the pacing gives
// the title a budget, this is a piece of it; the rest stays to go, each
// piece at the reply to the one before, unless a newer display replaces it.
void PosixTerminal::writeFrame(const Display& display, FrameRole role, FrameWhole whole) {
    std::string frame = std::move(bells_);
    bells_.clear();
    const FrameContent content =
        display.mode == DisplayMode::Graphics320x200 ? FrameContent::Title : FrameContent::Page;
    const std::size_t budget = whole == FrameWhole::Always ? 0 : frameBudget(pacing_, content);
    const FramePiece piece =
        renderFramePiece(renderer_, display, traits_, window_.columns, window_.rows, budget);
    unsent_ = !piece.whole;
    frame += piece.bytes;
    updateRestoreBytes();
    if (frame.empty()) return;
    const bool asks = !piece.bytes.empty() && (requestFollows(pacing_, role) || !piece.whole);
    if (asks) frame += kStatusRequest;
    // A frame cut short (a stop came in the middle) left the terminal showing
    // something the renderer does not know: the next frame draws everything.
    if (!writeToTerminal(out_, frame)) {
        forceFullRedraw(renderer_);
        updateRestoreBytes();
        return;
    }
    if (asks) noteRequestSent(pacing_, monotonicMs(), frame.size());
    keepRepliesFromTheShell();
}

// While the terminal owes status replies, a restoring signal waits for them
// (handleSignals reads them, for a bounded time): given back to the shell,
// the terminal would otherwise type them into its next line.
void PosixTerminal::keepRepliesFromTheShell() {
    const bool owed = repliesOwed(pacing_);
    if (owed == holdingForReplies_) return;
    holdingForReplies_ = owed;
    if (owed) {
        holdSignalsForReplies();
    } else {
        releaseSignalsAfterReplies();
    }
}

// A frame held back is not rendered: the renderer still knows what the
// terminal shows, so the frame that goes later brings it all the way.
void PosixTerminal::sendDueFrame(FrameRole role) {
    if (closed_ || !unsent_ || last_ == nullptr) return;
    if (frameGoesNow(pacing_, role, monotonicMs())) writeFrame(*last_, role);
    keepRepliesFromTheShell();  // a terminal given up on owes nothing
}

int PosixTerminal::pacedWait(int timeoutMs) const {
    if (!unsent_) return timeoutMs;
    const int change = msUntilPacingChanges(pacing_, monotonicMs());
    if (change < 0) return timeoutMs;
    return timeoutMs < 0 ? change : std::min(timeoutMs, change);
}

void PosixTerminal::present(const Display& display) {
    if (closed_) return;
    last_ = &display;
    unsent_ = true;
    handleSignals();
}

void PosixTerminal::handleSignals() {
    if (holdingForReplies_ && signalHeldForReplies()) {
        // The signal raised on release ends the run (or stops it).
        takeOwedReplies(monotonicMs() + kLateRepliesMs);
        holdingForReplies_ = false;
        releaseSignalsAfterReplies();
    }
    const PendingSignals pending = takePendingSignals();
    if (!pending.continued && !pending.resized) return;
    // The terminal no longer shows what the renderer knows: the restore bytes
    // then give back everything until the redraw.
    forceFullRedraw(renderer_);
    updateRestoreBytes();
    if (pending.continued) {
        // The terminal was given back cooked at the stop, and whatever read
        // it meanwhile may have taken the replies.
        forgetRequests(pacing_);
        keepRepliesFromTheShell();
        resumeRawMode();
        writeToTerminal(out_, startSequence(traits_));
    }
    refreshSize();
    if (last_ != nullptr) writeFrame(*last_, FrameRole::Standing);
}

[[noreturn]] void PosixTerminal::hangUp() {
    // The terminal is gone: end as a hang-up signal would.
    close();
    ::signal(SIGHUP, SIG_DFL);
    ::raise(SIGHUP);
    ::_exit(128 + SIGHUP);
}

// One read of what is ready; false when the terminal is gone.
bool PosixTerminal::readInput() {
    char buffer[kReadChunk];
    const ssize_t n = ::read(in_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;
    // An ESC that has already waited out its timeout is a key of its own,
    // whatever arrives after it, even when the wake-up came late.
    if (hasPendingBytes(decoder_)) decodeKeys();
    feedBytes(decoder_, typedAsUtf8(charset_, std::string_view(buffer, static_cast<std::size_t>(n))));
    lastByteMs_ = monotonicMs();
    return true;
}

void PosixTerminal::decodeKeys() {
    const std::int64_t idle = monotonicMs() - lastByteMs_;
    const int idleMs = idle > 1000000 ? 1000000 : static_cast<int>(idle);
    while (std::optional<Key> key = nextKey(decoder_, idleMs)) keys_.push_back(*key);
    // Other replies after the start-up queries are late answers; nothing asks for more.
    while (std::optional<TerminalReply> reply = takeReply(decoder_)) {
        if (probing_) {
            probeQueries_ += takeProbeReply(probe_, *reply, environment_);
        } else if (isStatusReply(*reply)) {
            noteStatusReply(pacing_, monotonicMs());
        }
    }
    keepRepliesFromTheShell();
}

void PosixTerminal::waitOnce(int timeoutMs) {
    // A lone ESC or an unfinished sequence: wake when it has waited long enough.
    int wait = timeoutMs;
    if (hasPendingBytes(decoder_)) {
        const std::int64_t left = std::max<std::int64_t>(1, kEscTimeoutMs - (monotonicMs() - lastByteMs_));
        if (wait < 0 || left < wait) wait = static_cast<int>(left);
    }
    struct pollfd fds[2] = {{in_, POLLIN, 0}, {signalWakeFd(), POLLIN, 0}};
    const int r = ::poll(fds, 2, wait);
    if (r <= 0) return;  // timed out, or a signal came (it is handled next)
    if ((fds[1].revents & POLLIN) != 0) drainSignalWake();
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !readInput()) hangUp();
}

std::optional<Key> PosixTerminal::readKey() {
    if (closed_) return std::nullopt;
    decodeKeys();
    if (keys_.empty()) return std::nullopt;
    Key key = keys_.front();
    keys_.pop_front();
    return key;
}

void PosixTerminal::waitForInput(int timeoutMs) {
    if (closed_) return;
    const std::int64_t deadline = timeoutMs >= 0 ? monotonicMs() + timeoutMs : 0;
    for (;;) {
        handleSignals();
        decodeKeys();
        sendDueFrame(FrameRole::Standing);
        if (!keys_.empty()) return;
        int wait = -1;
        if (timeoutMs >= 0) {
            wait = remainingMs(deadline);
            if (wait == 0) return;
        }
        waitOnce(pacedWait(wait));
    }
}

void PosixTerminal::ringBell() {
    if (closed_) return;
    bells_ += '\a';
}

// The pause reads the terminal too: keys typed meanwhile are decoded as they
// arrive, and wait in order for their turn.
// A frame the terminal has not room for yet goes as soon as a reply makes
// room within the pause, or is passed over for the next one.
void PosixTerminal::pause(int milliseconds) {
    if (closed_) return;
    sendDueFrame(FrameRole::Passing);
    if (milliseconds <= 0) return;
    const std::int64_t deadline = monotonicMs() + milliseconds;
    for (;;) {
        handleSignals();
        const int wait = remainingMs(deadline);
        if (wait == 0) return;
        waitOnce(pacedWait(wait));
        decodeKeys();
        sendDueFrame(FrameRole::Passing);
    }
}

// Reads the terminal until it owes no status reply, or until the deadline;
// keys typed now are not for the run any more.
void PosixTerminal::takeOwedReplies(std::int64_t deadline) {
    for (;;) {
        const std::int64_t now = monotonicMs();
        notePacingTime(pacing_, now);
        keepRepliesFromTheShell();
        if (!repliesOwed(pacing_)) return;
        int wait = remainingMs(deadline);
        if (wait == 0) return;
        const int change = msUntilPacingChanges(pacing_, now);
        if (change >= 0 && change < wait) wait = std::max(change, 1);
        pollfd p{in_, POLLIN, 0};
        const int r = ::poll(&p, 1, wait);
        if (r < 0 && errno != EINTR) return;
        if (r > 0 && !readInput()) return;  // the terminal is gone
        decodeKeys();
    }
}

// The last display goes whole after the frames before it, or at the
// deadline whatever they do; then the replies still owed are read, so that
// none reaches the shell.
void PosixTerminal::sendLastFrame() {
    const std::int64_t deadline = monotonicMs() + kLastRepliesLimitMs;
    if (unsent_ && last_ != nullptr) {
        takeOwedReplies(deadline);
        writeFrame(*last_, FrameRole::Standing, FrameWhole::Always);
    }
    takeOwedReplies(deadline);
}

void PosixTerminal::close() {
    if (closed_) return;
    if (started_) sendLastFrame();
    closed_ = true;
    if (!started_) return;
    if (!bells_.empty()) writeToTerminal(out_, bells_);
    bells_.clear();
    updateRestoreBytes();
    // Replies still owed past the deadline are not waited for any longer.
    holdingForReplies_ = false;
    releaseSignalsAfterReplies();
    restoreTerminal();
}

void PosixTerminal::endRun(int status) {
    close();
    std::exit(status);
}
