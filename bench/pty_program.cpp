#include "pty_program.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr std::string_view kStatusRequest = "\x1b[5n";
constexpr std::string_view kStatusReady = "\x1b[0n";

// Answers each status request read since the last look.
void answerStatusRequests(PtyChild& c) {
    for (;;) {
        const std::size_t request = c.output.find(kStatusRequest, c.statusScanned);
        if (request == std::string::npos) {
            // A request may straddle reads: its first bytes are looked at again.
            c.statusScanned =
                std::max(c.statusScanned, c.output.size() - std::min(c.output.size(), kStatusRequest.size() - 1));
            return;
        }
        if (::write(c.master, kStatusReady.data(), kStatusReady.size()) != static_cast<ssize_t>(kStatusReady.size()))
            return;
        ++c.statusAnswered;
        c.statusScanned = request + kStatusRequest.size();
    }
}

}  // namespace

std::int64_t nowNs() {
    struct timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double ms(std::int64_t ns) { return static_cast<double>(ns) / 1e6; }

bool startInPty(PtyChild& c, const std::vector<std::string>& argv) {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    c.forkNs = nowNs();
    c.pid = forkpty(&c.master, nullptr, nullptr, &size);
    if (c.pid < 0) return false;
    if (c.pid == 0) {
        ::setenv("TERM", "xterm-256color", 1);
        // Hints of other terminals would change what the program sends.
        for (const char* hint : {"TMUX", "STY", "KITTY_WINDOW_ID", "TERM_PROGRAM", "VTE_VERSION", "COLORTERM"}) {
            ::unsetenv(hint);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return true;
}

long pump(PtyChild& c, int timeoutMs, std::size_t maxBytes) {
    pollfd p{c.master, POLLIN, 0};
    int r = ::poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR) return 0;
    if (r <= 0) return r == 0 ? 0 : -1;
    char buffer[65536];
    ssize_t n = ::read(c.master, buffer, std::min(sizeof buffer, maxBytes));
    std::int64_t at = nowNs();
    if (n <= 0) return -1;  // EIO: the program has closed its side
    std::size_t before = c.output.size();
    c.output.append(buffer, static_cast<std::size_t>(n));
    if (c.firstFrameNs < 0) {
        // Look from a little before the new bytes: a marker may straddle reads.
        std::size_t from = before >= kFrameStart.size() ? before - kFrameStart.size() : 0;
        if (c.output.find(kFrameStart, from) != std::string::npos) c.firstFrameNs = at;
    }
    while (c.roundsAnswered < c.roundReplies.size()) {
        const std::size_t query = c.output.find(kDeviceAttributesQuery, c.scanned);
        if (query == std::string::npos) {
            // A query may straddle reads: its first bytes are looked at again.
            c.scanned =
                std::max(c.scanned, c.output.size() - std::min(c.output.size(), kDeviceAttributesQuery.size() - 1));
            break;
        }
        const std::string& reply = c.roundReplies[c.roundsAnswered++];
        if (::write(c.master, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size())) break;
        c.scanned = query + kDeviceAttributesQuery.size();
    }
    if (c.answersStatus) answerStatusRequests(c);
    return n;
}

bool readUntilQuiet(PtyChild& c, int quietMs, int limitMs) {
    std::int64_t start = nowNs();
    std::int64_t last = start;
    for (;;) {
        std::int64_t now = nowNs();
        if (ms(now - start) >= limitMs) return false;
        int wait = quietMs - static_cast<int>(ms(now - last));
        if (wait <= 0) return true;
        long n = pump(c, wait);
        if (n < 0) return false;
        if (n > 0) last = nowNs();
    }
}

bool readUntilFirstFrame(PtyChild& c, int limitMs) {
    std::int64_t start = nowNs();
    while (c.firstFrameNs < 0) {
        if (ms(nowNs() - start) >= limitMs) return false;
        if (pump(c, 50) < 0) return false;
    }
    return true;
}

bool sendKeys(PtyChild& c, std::string_view keys) {
    return ::write(c.master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

bool reap(PtyChild& c, int limitMs) {
    std::int64_t start = nowNs();
    while (!c.exited) {
        pid_t r = ::wait4(c.pid, &c.status, WNOHANG, &c.usage);
        if (r == c.pid) {
            c.exited = true;
            break;
        }
        if (ms(nowNs() - start) >= limitMs) {
            ::kill(c.pid, SIGKILL);
            ::wait4(c.pid, &c.status, 0, &c.usage);
            c.exited = true;
            ::close(c.master);
            return false;
        }
        if (pump(c, 20) < 0) {
            ::wait4(c.pid, &c.status, 0, &c.usage);
            c.exited = true;
        }
    }
    while (pump(c, 0) > 0) {
    }
    ::close(c.master);
    return true;
}
