#include "terminal/tty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "terminal/monotonic_clock.h"

namespace {

enum class UndoKind { SignalHandler, RawMode, ScreenBytes };

struct UndoAction {
    UndoKind kind = UndoKind::RawMode;
    int signal = 0;
    struct sigaction previous {};
};

// Every signal whose default action ends the process has a handler, and
// each handler an undo action: the real-time signals alone are some 30.
constexpr int kMaxUndo = 128;
constexpr std::size_t kMaxRestoreBytes = 1024;

// How long a handler waits for a terminal that does not read to take the
// restore bytes, so that a restoring signal always ends the program soon.
constexpr int kRestoreWaitMs = 40;

// The session is one per process: the handlers reach it through these.
UndoAction undoStack[kMaxUndo];
volatile sig_atomic_t undoCount = 0;

int terminalFd = -1;
struct termios savedTermios {};
struct termios rawTermios {};
volatile sig_atomic_t rawActive = 0;  // our raw mode is on the terminal

int restoreFd = -1;
char restoreBytes[kMaxRestoreBytes];
volatile sig_atomic_t restoreLength = 0;
// The bytes for a terminal that may hold part of a frame: they also close
// what the cut frame left open and set back what it may have changed.
char cutRestoreBytes[kMaxRestoreBytes];
volatile sig_atomic_t cutRestoreLength = 0;
volatile sig_atomic_t screenActive = 0;  // the screen is in our state: the bytes are due
// A write ended before all its bytes were out: the terminal's queue may end
// inside a frame.
volatile sig_atomic_t frameCut = 0;

// Where no descriptor of our own could be opened, the terminal's own: its
// file description is shared with the shell, so its flags stay as they are,
// and a write to it waits in poll and then writes a small piece.
int sharedOutputFd = -1;
// What a blocking write is given after poll has found the terminal
// writable: a tty reports room for output only while its queue is below 256
// bytes (n_tty's WAKEUP_CHARS), so a piece this small seldom has to wait.
constexpr std::size_t kBlockingPiece = 256;

int wakePipe[2] = {-1, -1};
volatile sig_atomic_t resizedFlag = 0;
volatile sig_atomic_t continuedFlag = 0;

// While the program writes to the terminal or changes the session's state, a
// restoring signal is only noted, and raised again once that is over: its
// restore never lands inside an escape sequence or half-changed state. This
// costs no system call, where blocking the signals would cost two per write.
volatile sig_atomic_t holding = 0;
volatile sig_atomic_t heldSignal = 0;
// The start-up queries' answers are due: a restoring signal waits for them
// (or for the bound the caller sets) as it waits for a write.
volatile sig_atomic_t awaitingReplies = 0;

// An alternate stack, so that a stack overflow can still be restored from.
alignas(16) char alternateStack[64 * 1024];

// The signals that end the process by default and come from outside (kill,
// timers, the kernel's limits): restored from, unless the user had them
// ignored. The real-time signals, SIGRTMIN to SIGRTMAX, are known only at run
// time and go with them.
const int kTerminatingSignals[] = {
    SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
    SIGXCPU, SIGXFSZ, SIGPROF, SIGVTALRM, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// The faults of the program itself, restored from on the alternate stack.
// A fault is never held back (it would come again at once).
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Breakpoints and refused system calls: faults too when they come, but a
// user who had them ignored keeps them so.
const int kTrapSignals[] = {SIGTRAP, SIGSYS};
// SIGRTMIN and SIGRTMAX, read once outside the handlers.
int firstRealTimeSignal = 0;
int lastRealTimeSignal = -1;

void pushUndo(const UndoAction& action) {
    assert(undoCount < kMaxUndo);  // an undo action lost would leave the terminal changed
    if (undoCount >= kMaxUndo) return;
    undoStack[undoCount] = action;
    undoCount = undoCount + 1;
}

bool hasUndo(UndoKind kind) {
    for (int i = 0; i < undoCount; ++i) {
        if (undoStack[i].kind == kind) return true;
    }
    return false;
}

void wake() {
    if (wakePipe[1] >= 0) {
        char byte = 's';
        ssize_t ignored = ::write(wakePipe[1], &byte, 1);
        (void)ignored;
    }
}

constexpr int kNoTimeLimit = -1;

// Async-signal-safe: the one loop that writes to the terminal. Writes the
// bytes to fd, and where the terminal does not take them at once waits in
// poll until it does: for at most limitMs (kNoTimeLimit: however long) and,
// untilSignal, only until a restoring signal is held back, whose handler
// wakes the wait through the self-pipe; other signals are noted and the wait
// goes on. Returns how many bytes did not go out.
std::size_t writeAll(int fd, std::string_view bytes, int limitMs, bool untilSignal) {
    const long long deadline = limitMs == kNoTimeLimit ? 0 : monotonicMs() + limitMs;
    const bool wakeable = untilSignal && wakePipe[0] >= 0;
    const bool blocking = fd == sharedOutputFd;
    bool drained = false;
    // Waits in poll for the terminal to take output; false at the limit.
    const auto waitForTerminal = [&]() {
        int timeout = -1;
        if (limitMs != kNoTimeLimit) {
            const long long left = deadline - monotonicMs();
            if (left <= 0) return false;
            timeout = static_cast<int>(left);
        }
        struct pollfd fds[2] = {{fd, POLLOUT, 0}, {wakePipe[0], POLLIN, 0}};
        if (::poll(fds, wakeable ? 2 : 1, timeout) < 0 && errno != EINTR) return false;
        if (wakeable && (fds[1].revents & POLLIN) != 0) {
            drainSignalWake();
            drained = true;
        }
        return true;
    };
    while (!bytes.empty() && !(untilSignal && heldSignal != 0)) {
        std::size_t piece = bytes.size();
        if (blocking) {
            // A write to a blocking descriptor would hold until the terminal
            // reads: it goes only to a terminal that has room now.
            struct pollfd now = {fd, POLLOUT, 0};
            const int ready = ::poll(&now, 1, 0);
            if (ready == 0 || (ready < 0 && errno == EINTR)) {
                if (!waitForTerminal()) break;
                continue;
            }
            if (piece > kBlockingPiece) piece = kBlockingPiece;
        }
        const ssize_t n = ::write(fd, bytes.data(), piece);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;
        if (!waitForTerminal()) break;
    }
    // A resize or continue noted meanwhile still wakes the main loop's wait.
    if (drained && (resizedFlag || continuedFlag)) wake();
    return bytes.size();
}

// Async-signal-safe: the screen bytes, sent once with a bounded wait. Where
// the terminal's queue may end inside a frame, or the terminal has not taken
// the bytes in time, what it has not read yet is dropped (TCOFLUSH): when it
// reads again it finds the restore first, not the rest of an old frame, and
// the restore then fits.
void writeScreenRestore() {
    const int savedErrno = errno;
    bool cut = frameCut || holding;  // holding: a crash inside a write
    const std::string_view bytes(restoreBytes, static_cast<std::size_t>(restoreLength));
    if (!cut && writeAll(restoreFd, bytes, kRestoreWaitMs, false) > 0) cut = true;
    if (cut) {
        tcflush(restoreFd, TCOFLUSH);
        writeAll(restoreFd, std::string_view(cutRestoreBytes, static_cast<std::size_t>(cutRestoreLength)), 0, false);
        frameCut = 0;
    }
    errno = savedErrno;
}

// Async-signal-safe: the terminal-facing actions, newest first, kept on the
// stack (a stop comes back to them).
void undoTerminalState() {
    for (int i = undoCount - 1; i >= 0; --i) {
        const UndoAction& action = undoStack[i];
        if (action.kind == UndoKind::ScreenBytes && screenActive) {
            writeScreenRestore();
            screenActive = 0;
        } else if (action.kind == UndoKind::RawMode && rawActive) {
            tcsetattr(terminalFd, TCSANOW, &savedTermios);
            rawActive = 0;
        }
    }
}

// The disposition the signal had before the session: the default in place of
// an ignored one, so that the signal sent again ends the program.
void setPreviousDisposition(int sig) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < undoCount; ++i) {
        if (undoStack[i].kind == UndoKind::SignalHandler && undoStack[i].signal == sig &&
            undoStack[i].previous.sa_handler != SIG_IGN) {
            action = undoStack[i].previous;
        }
    }
    sigaction(sig, &action, nullptr);
}

bool isRestoringSignal(int sig) {
    for (int s : kTerminatingSignals) {
        if (s == sig) return true;
    }
    return sig == SIGTSTP || (sig >= firstRealTimeSignal && sig <= lastRealTimeSignal);
}

// Inside a handler: the signal waits for the end of the held stretch. A
// write waiting for the terminal is woken, so that it stops there.
bool heldBack(int sig) {
    if ((!holding && !awaitingReplies) || !isRestoringSignal(sig)) return false;
    if (heldSignal == 0) heldSignal = sig;
    wake();
    return true;
}

void holdRestoringSignals() {
    holding = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void releaseRestoringSignals() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    holding = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const int sig = heldSignal;
    if (sig != 0 && !awaitingReplies) {
        heldSignal = 0;
        raise(sig);
    }
}

// Terminating and crash signals: restore, then the signal again. It is
// blocked in here, so it arrives on return (a fault also comes again).
void onFatalSignal(int sig) {
    if (heldBack(sig)) return;
    undoTerminalState();
    setPreviousDisposition(sig);
    raise(sig);
}

void onStopSignal(int sig) {
    if (heldBack(sig)) return;
    const int savedErrno = errno;
    undoTerminalState();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(sig, &stop, nullptr);
    sigset_t only;
    sigset_t before;
    sigemptyset(&only);
    sigaddset(&only, sig);
    raise(sig);
    sigprocmask(SIG_UNBLOCK, &only, &before);  // the process stops here
    sigprocmask(SIG_SETMASK, &before, nullptr);
    struct sigaction again {};
    again.sa_handler = onStopSignal;
    sigemptyset(&again.sa_mask);
    again.sa_flags = SA_RESTART;
    sigaction(sig, &again, nullptr);
    continuedFlag = 1;
    wake();
    errno = savedErrno;
}

void onResize(int) {
    const int savedErrno = errno;
    resizedFlag = 1;
    wake();
    errno = savedErrno;
}

void onContinue(int) {
    const int savedErrno = errno;
    continuedFlag = 1;
    wake();
    errno = savedErrno;
}

void installHandler(int sig, void (*handler)(int), bool keepIgnored, int extraFlags) {
    struct sigaction previous {};
    if (sigaction(sig, nullptr, &previous) != 0) return;
    if (keepIgnored && previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | extraFlags;
    if (sigaction(sig, &action, nullptr) != 0) return;
    UndoAction undo;
    undo.kind = UndoKind::SignalHandler;
    undo.signal = sig;
    undo.previous = previous;
    pushUndo(undo);
}

void setNonBlockingCloseOnExec(int fd) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int fdFlags = fcntl(fd, F_GETFD);
    if (fdFlags >= 0) fcntl(fd, F_SETFD, fdFlags | FD_CLOEXEC);
}

}  // namespace

bool installSignalHandlers() {
    if (wakePipe[0] < 0) {
        if (pipe(wakePipe) != 0) return false;
        setNonBlockingCloseOnExec(wakePipe[0]);
        setNonBlockingCloseOnExec(wakePipe[1]);
    }
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        stack_t ours{};
        ours.ss_sp = alternateStack;
        ours.ss_size = sizeof alternateStack;
        sigaltstack(&ours, nullptr);
    }
    for (int sig : kTerminatingSignals) installHandler(sig, onFatalSignal, true, 0);
    firstRealTimeSignal = SIGRTMIN;
    lastRealTimeSignal = SIGRTMAX;
    for (int sig = firstRealTimeSignal; sig <= lastRealTimeSignal; ++sig) installHandler(sig, onFatalSignal, true, 0);
    for (int sig : kCrashSignals) installHandler(sig, onFatalSignal, false, SA_ONSTACK);
    for (int sig : kTrapSignals) installHandler(sig, onFatalSignal, true, SA_ONSTACK);
    installHandler(SIGTSTP, onStopSignal, true, 0);
    installHandler(SIGWINCH, onResize, false, 0);
    installHandler(SIGCONT, onContinue, false, 0);
    return true;
}

bool enterRawMode(int fd) {
    struct termios original {};
    if (tcgetattr(fd, &original) != 0) return false;
    struct termios raw = original;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON | INLCR | IGNCR);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    holdRestoringSignals();
    terminalFd = fd;
    savedTermios = original;
    rawTermios = raw;
    bool ok = tcsetattr(fd, TCSANOW, &raw) == 0;
    if (ok) {
        rawActive = 1;
        if (!hasUndo(UndoKind::RawMode)) pushUndo(UndoAction{UndoKind::RawMode, 0, {}});
    }
    releaseRestoringSignals();
    return ok;
}

namespace {

// The same terminal as fd, by its device number.
bool sameTerminal(int fd, int other) {
    struct stat a {};
    struct stat b {};
    return isatty(other) && fstat(fd, &a) == 0 && fstat(other, &b) == 0 && S_ISCHR(a.st_mode) &&
           a.st_rdev == b.st_rdev;
}

// A new file description for writing to fd's terminal, non-blocking: by
// fd's name in /proc, else by the process's controlling terminal. -1: none.
int openOwnOutput(int fd) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    for (const char* name : {static_cast<const char*>(path), "/dev/tty"}) {
        const int own = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (own < 0) continue;
        if (sameTerminal(fd, own)) return own;
        ::close(own);
    }
    return -1;
}

}  // namespace

int openTerminalOutput(int fd) {
    const int own = openOwnOutput(fd);
    if (own >= 0) return own;
    holdRestoringSignals();
    sharedOutputFd = fd;
    releaseRestoringSignals();
    return fd;
}

namespace {

std::size_t copyRestoreBytes(char* to, std::string_view bytes) {
    assert(bytes.size() <= kMaxRestoreBytes);  // cut, they would leave the terminal half restored
    const std::size_t length = bytes.size() < kMaxRestoreBytes ? bytes.size() : kMaxRestoreBytes;
    std::memcpy(to, bytes.data(), length);
    return length;
}

}  // namespace

void setRestoreBytes(int fd, std::string_view bytes, std::string_view afterCutFrame) {
    holdRestoringSignals();
    restoreLength = static_cast<sig_atomic_t>(copyRestoreBytes(restoreBytes, bytes));
    cutRestoreLength = static_cast<sig_atomic_t>(copyRestoreBytes(cutRestoreBytes, afterCutFrame));
    restoreFd = fd;
    screenActive = 1;
    if (!hasUndo(UndoKind::ScreenBytes)) pushUndo(UndoAction{UndoKind::ScreenBytes, 0, {}});
    releaseRestoringSignals();
}

bool writeToTerminal(int fd, std::string_view bytes) {
    holdRestoringSignals();
    const std::size_t left = writeAll(fd, bytes, kNoTimeLimit, true);
    if (left > 0 && left < bytes.size()) frameCut = 1;
    releaseRestoringSignals();
    return left == 0;
}

void holdSignalsForReplies() {
    awaitingReplies = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

bool signalHeldForReplies() { return awaitingReplies && heldSignal != 0; }

void releaseSignalsAfterReplies() {
    if (!awaitingReplies) return;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    awaitingReplies = 0;
    if (!holding) releaseRestoringSignals();
}

int signalWakeFd() { return wakePipe[0]; }

void drainSignalWake() {
    if (wakePipe[0] < 0) return;
    char drain[64];
    ssize_t ignored = ::read(wakePipe[0], drain, sizeof drain);
    (void)ignored;
}

PendingSignals takePendingSignals() {
    PendingSignals pending;
    if (resizedFlag) {
        resizedFlag = 0;
        pending.resized = true;
    }
    if (continuedFlag) {
        continuedFlag = 0;
        pending.continued = true;
    }
    return pending;
}

bool resumeRawMode() {
    if (!hasUndo(UndoKind::RawMode)) return false;
    holdRestoringSignals();
    bool ok = tcsetattr(terminalFd, TCSANOW, &rawTermios) == 0;
    if (ok) {
        rawActive = 1;
        if (hasUndo(UndoKind::ScreenBytes)) screenActive = 1;
    }
    releaseRestoringSignals();
    return ok;
}

void restoreTerminal() {
    // The screen bytes first, written as a frame is: a slow terminal is
    // waited for, and a restoring signal meanwhile ends the wait (its handler
    // then restores with a bounded wait).
    if (screenActive && !frameCut &&
        writeToTerminal(restoreFd, std::string_view(restoreBytes, static_cast<std::size_t>(restoreLength)))) {
        screenActive = 0;
    }
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    while (undoCount > 0) {
        const UndoAction action = undoStack[undoCount - 1];
        undoCount = undoCount - 1;
        switch (action.kind) {
        case UndoKind::ScreenBytes:
            if (screenActive) writeScreenRestore();
            screenActive = 0;
            break;
        case UndoKind::RawMode:
            if (rawActive) tcsetattr(terminalFd, TCSANOW, &savedTermios);
            rawActive = 0;
            break;
        case UndoKind::SignalHandler: sigaction(action.signal, &action.previous, nullptr); break;
        }
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}
