#pragma once
// The real program in a pseudo-terminal of 80x25 with TERM=xterm-256color,
// for the benchmarks that measure it from outside. The pseudo-terminal
// answers the start-up queries as a text terminal with synchronized output
// does at once (mode 2026 known, then DA1 without sixel), so the program
// does not wait out its probe and wraps its frames in mode 2026.

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kFrameStart = "\x1b[?2026h";
// Mode 2026 known and reset, then a VT220 with ANSI colour and no sixel.
inline constexpr std::string_view kTextTerminalReplies = "\x1b[?2026;2$y\x1b[?62;22c";

std::int64_t nowNs();
double ms(std::int64_t ns);

struct PtyChild {
    pid_t pid = -1;
    int master = -1;
    std::int64_t forkNs = 0;
    std::int64_t firstFrameNs = -1;  // when the first synchronized frame began to arrive
    std::string output;
    // The bytes the pseudo-terminal writes back at each device attributes
    // query in turn (a round's other replies, then its DA1 reply); by
    // default a text terminal with synchronized output, in one round.
    std::vector<std::string> roundReplies{std::string(kTextTerminalReplies)};
    std::size_t roundsAnswered = 0;
    std::size_t scanned = 0;  // output before this has been looked at for queries
    // Device status requests (CSI 5 n) answered as a terminal does (CSI 0 n),
    // once every byte before them has been read.
    bool answersStatus = false;
    std::size_t statusAnswered = 0;  // requests answered so far
    std::size_t statusScanned = 0;   // output before this has been looked at for requests
    bool exited = false;
    int status = 0;
    struct rusage usage {};
};

// Starts argv (argv[0] a path) in a fresh pseudo-terminal, with the hints of
// other terminals taken out of its environment.
bool startInPty(PtyChild& c, const std::vector<std::string>& argv);

// Waits up to timeoutMs for output and reads what is there, at most
// maxBytes: the bytes read, 0 when none came, -1 when the terminal is closed.
long pump(PtyChild& c, int timeoutMs, std::size_t maxBytes = 65536);

// Reads until no output has come for quietMs (true), or the limit passes or
// the terminal closes (false).
bool readUntilQuiet(PtyChild& c, int quietMs, int limitMs);

bool readUntilFirstFrame(PtyChild& c, int limitMs);

bool sendKeys(PtyChild& c, std::string_view keys);

// Reads on until the program has ended and reaps it, with its resource use.
bool reap(PtyChild& c, int limitMs);
