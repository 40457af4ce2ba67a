// The start in instructions, beside ncurses. Callgrind counts the
// instructions of the real program in a pseudo-terminal (pty_program.h)
// from exec to the end of its first title frame, and those of the small
// ncurses program (ncurses_start.cpp) drawing the same frame's cells in
// their colours, from exec to the end of its refresh() and to its exit.
// Instructions, unlike milliseconds, are the same on every run and machine
// load.
//
// Usage: start_bench PROGRAM NCURSES_START VALGRIND
// Exit status: 0 when the goal is met, 1 when it is missed, 2 when a program
// could not be measured.

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ncurses_page.h"
#include "pty_program.h"
#include "scripted_run.h"
#include "terminal/page_cells.h"

namespace {

constexpr int kLimitMs = 60000;  // a program under callgrind runs some 50 times slower

struct Count {
    bool ok = false;
    long long firstFrame = 0;  // exec to the end of the first frame
    long long whole = 0;       // every part up to the end
};

long long totalsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("totals: ", 0) == 0) return std::atoll(line.c_str() + 8);
    }
    return -1;
}

// Runs argv under callgrind, with a dump of the counts each time `frameEnd`
// returns. ownEnd: the program ends by itself; otherwise it is ended by
// SIGTERM once its first synchronized frame is out.
Count countInstructions(const std::string& valgrind, const std::filesystem::path& dir, const std::string& name,
                        const std::string& frameEnd, const std::vector<std::string>& argv, bool ownEnd) {
    std::vector<std::string> command{valgrind, "--tool=callgrind", "--log-file=" + (dir / (name + ".log")).string(),
                                     "--callgrind-out-file=" + (dir / (name + ".%p")).string(),
                                     "--dump-after=" + frameEnd};
    command.insert(command.end(), argv.begin(), argv.end());
    PtyChild c;
    Count count;
    if (!startInPty(c, command)) return count;
    if (!ownEnd) {
        const bool framed = readUntilFirstFrame(c, kLimitMs);
        ::kill(c.pid, SIGTERM);
        if (!reap(c, kLimitMs) || !framed) return count;
    } else if (!reap(c, kLimitMs) || !WIFEXITED(c.status) || WEXITSTATUS(c.status) != 0) {
        return count;
    }
    const std::string stem = name + "." + std::to_string(c.pid);
    count.firstFrame = totalsOf(dir / (stem + ".1"));
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string file = entry.path().filename().string();
        if (file == stem || file.rfind(stem + ".", 0) == 0) count.whole += totalsOf(entry.path());
    }
    count.ok = count.firstFrame > 0;
    return count;
}

bool writePage(const std::filesystem::path& file, const PageGrid& page) {
    std::string bytes;
    for (const auto& row : page) {
        for (const TerminalCell& cell : row) {
            char record[kCellRecordBytes];
            const std::uint32_t ch = cell.ch;
            std::memcpy(record, &ch, 4);
            record[4] = static_cast<char>(cell.fg);
            record[5] = static_cast<char>(cell.bg);
            bytes.append(record, sizeof record);
        }
    }
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

double millions(long long n) { return static_cast<double>(n) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: start_bench PROGRAM NCURSES_START VALGRIND\n");
        return 2;
    }
    // The first title frame as the program presents it, as terminal cells.
    const BenchRun run = recordBenchRun();
    if (run.firstPresented.mode != DisplayMode::Graphics320x200) {
        std::printf("start: the scripted run presented no title first\n");
        return 2;
    }
    PageGrid page;
    pageCells(run.firstPresented, page);

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : P_tmpdir) + "/start_bench.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::printf("start: no temporary folder\n");
        return 2;
    }
    const std::filesystem::path dir = pattern;
    const std::filesystem::path cells = dir / "cells";
    // Both draw UTF-8.
    ::setenv("LC_ALL", "C.UTF-8", 1);
    Count ours, curses;
    if (writePage(cells, page)) {
        ours = countInstructions(argv[3], dir, "ours", "PosixTerminal::writeFrame*", {argv[1]}, false);
        curses = countInstructions(argv[3], dir, "ncurses", "doupdate*", {argv[2], cells.string()}, true);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (!ours.ok || !curses.ok) {
        std::printf("start: callgrind could not count %s\n", ours.ok ? "the ncurses program" : "the program");
        return 2;
    }

    const double ratio = static_cast<double>(ours.firstFrame) / static_cast<double>(curses.firstFrame);
    const bool met = ours.firstFrame <= curses.firstFrame;
    std::printf("The start in instructions (callgrind), 80x25 pseudo-terminal, TERM=xterm-256color\n");
    std::printf("  %-52s %12s %12s\n", "program", "first frame", "to its end");
    std::printf("  %-52s %10.2f M %12s\n", "reattanze, exec to the end of the first title frame",
                millions(ours.firstFrame), "");
    std::printf("  %-52s %10.2f M %10.2f M\n", "ncurses program drawing the same cells, one refresh()",
                millions(curses.firstFrame), millions(curses.whole));
    std::printf("  ratio %.2f (goal: at or below 1): %s\n", ratio, met ? "ok" : "MISSED");
    std::printf("summary: start: %.2f M instructions to the first title frame, ncurses %.2f M: %.2fx (goal <= 1): %s\n",
                millions(ours.firstFrame), millions(curses.firstFrame), ratio, met ? "met" : "MISSED");
    std::printf("start: %s\n\n", met ? "goal met" : "goal MISSED");
    return met ? 0 : 1;
}
