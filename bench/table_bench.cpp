// reattanze table: what a table costs as a whole process beside the cheapest
// run of the program, what one row of a big CSV sweep costs beside one
// computeRatingRow, and a row as text and as JSON beside a CSV row, measured
// in the same run.
//
// The format goal is held in instructions, which do not depend on what else
// the machine is doing: the program's sweep runs under callgrind, and a row
// costs the sweep's instructions less those of a one-column table, per row
// more. CPU time in process is shown beside it.
//
// Usage: table_bench [benchmark flags] PROGRAM VALGRIND
// Exit status: 0 when every goal is met, 1 when one is missed, 2 when
// something could not be measured.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "commands/table_command.h"
#include "rating_bench.h"

extern char** environ;

namespace {

constexpr double kProcessGoalRatio = 1.2;  // a 42-row table against --version
constexpr double kRowGoalRatio = 20.0;     // one sweep row against one computeRatingRow
constexpr double kFormatGoalRatio = 1.5;   // a text or JSON row against a CSV row
constexpr int kWarmUpRuns = 20;
constexpr int kTimedRuns = 400;  // of each program, alternating

// 4 classes x 3 losses x 7 stacking x 9 induction x 9 correction x 42 bobbins.
const std::vector<std::string> kSweep = {"--class",      "A,E,B,F",
                                         "--loss",       "2.3,1.7,1.3",
                                         "--stacking",   "0.90,0.91,0.92,0.93,0.94,0.95,0.96",
                                         "--induction",  "0.90,0.95,1.00,1.05,1.10,1.15,1.20,1.25,1.30",
                                         "--correction", "0.90,0.95,1.00,1.05,1.10,1.15,1.20,1.25,1.30",
                                         "--format",     "csv"};
constexpr std::int64_t kSweepRows = 4 * 3 * 7 * 9 * 9 * 42;

// The sweep counted under callgrind: the correction left at its default.
constexpr std::int64_t kCountedRows = 4 * 3 * 7 * 9 * 42;
constexpr std::int64_t kBaseRows = 42;  // the table of the defaults, every column

std::int64_t nowNs() {
    struct timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A stream buffer that keeps nothing and counts what it is given.
class CountingBuffer : public std::streambuf {
public:
    std::int64_t bytes = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override {
        bytes += count;
        return count;
    }
    int_type overflow(int_type c) override {
        ++bytes;
        return traits_type::not_eof(c);
    }
};

// Starts `words` (the program first) with its input and output on /dev/null
// and, where errorFd is not -1, its standard error on that descriptor;
// 0 when it could not be started.
pid_t spawnQuiet(std::vector<std::string> words, int errorFd = -1) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errorFd != -1) posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : 0;
}

// Whether the child ended with exit status 0.
bool endedWell(pid_t child) {
    int status = 0;
    return child != 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The wall time of one run of the program, its output to /dev/null; -1 when it failed.
std::int64_t timedRun(const std::string& program, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), program);
    const std::int64_t start = nowNs();
    const pid_t child = spawnQuiet(arguments);
    if (!endedWell(child)) return -1;
    return nowNs() - start;
}

double medianMs(std::vector<std::int64_t> times) {
    std::sort(times.begin(), times.end());
    return static_cast<double>(times[times.size() / 2]) / 1e6;
}

// The instructions the program executes for these arguments, as callgrind
// counts them (its "Collected" line); nothing when it could not be run.
std::optional<std::int64_t> countedInstructions(const std::string& valgrind, const std::string& program,
                                                std::vector<std::string> arguments) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return std::nullopt;
    arguments.insert(arguments.begin(), {valgrind, "--tool=callgrind", "--callgrind-out-file=/dev/null", program});
    // callgrind reports on standard error, which the table leaves empty.
    const pid_t child = spawnQuiet(arguments, report[1]);
    close(report[1]);
    std::string log;
    char buffer[4096];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;)
        log.append(buffer, static_cast<std::size_t>(got));
    close(report[0]);
    if (!endedWell(child)) return std::nullopt;
    const std::size_t at = log.find("Collected : ");
    if (at == std::string::npos) return std::nullopt;
    return std::stoll(log.substr(at + 12));
}

// Instructions a row as text and as JSON beside a CSV row; 2 when they could
// not be counted, else 0 or 1 as the goal is met.
int countFormats(const std::string& valgrind, const std::string& program) {
    std::vector<std::string> sweep = {"table",   "--class",     "A,E,B,F", "--loss",   "2.3,1.7,1.3", "--stacking",
                                      kSweep[5], "--induction", kSweep[7], "--format", "csv"};
    std::printf(
        "instructions (callgrind), the sweep of %lld rows without --correction, per row beyond a %lld-row "
        "table:\n",
        static_cast<long long>(kCountedRows), static_cast<long long>(kBaseRows));
    bool met = true;
    double csvRow = 0;
    for (const char* format : {"csv", "text", "json"}) {
        sweep.back() = format;
        const std::optional<std::int64_t> all = countedInstructions(valgrind, program, sweep);
        const std::optional<std::int64_t> base = countedInstructions(valgrind, program, {"table", "--format", format});
        if (!all || !base) {
            std::printf("table_bench: %s could not be counted under %s\n", program.c_str(), valgrind.c_str());
            return 2;
        }
        const double row = static_cast<double>(*all - *base) / static_cast<double>(kCountedRows - kBaseRows);
        if (csvRow == 0) {
            csvRow = row;
            std::printf("  csv: %.0f instructions a row\n", row);
            continue;
        }
        const double ratio = row / csvRow;
        const bool ok = ratio <= kFormatGoalRatio;
        met = met && ok;
        std::printf("  %s: %.0f instructions a row, %.2f x a CSV row, goal at most %.1f: %s\n", format, row, ratio,
                    kFormatGoalRatio, ok ? "met" : "MISSED");
        std::printf("summary: table rows, %s: %.2f x a CSV row's instructions (goal %.1f): %s\n", format, ratio,
                    kFormatGoalRatio, ok ? "met" : "MISSED");
    }
    return met ? 0 : 1;
}

// Side by side, as hyperfine does, but alternating run by run so that both
// see the same state of the machine.
int measureProcesses(const std::string& program) {
    const std::vector<std::vector<std::string>> runs = {{"--version"}, {"table"}, {"table", "--column", "25"}};
    std::vector<std::vector<std::int64_t>> times(runs.size());
    for (int i = 0; i < kWarmUpRuns + kTimedRuns; ++i) {
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const std::int64_t t = timedRun(program, runs[r]);
            if (t < 0) {
                std::printf("table_bench: %s could not be run\n", program.c_str());
                return 2;
            }
            if (i >= kWarmUpRuns) times[r].push_back(t);
        }
    }
    const double versionMs = medianMs(times[0]);
    const double tableMs = medianMs(times[1]);
    const double columnMs = medianMs(times[2]);
    const double ratio = tableMs / versionMs;
    std::printf(
        "process, medians of %d runs each, taken in turn: '--version' %.3f ms, 'table' (42 rows) %.3f ms, "
        "'table --column 25' (6 rows) %.3f ms\n",
        kTimedRuns, versionMs, tableMs, columnMs);
    std::printf("  'table' / '--version' %.3f, goal at most %.1f: %s; 'table --column 25' / '--version' %.3f\n", ratio,
                kProcessGoalRatio, ratio <= kProcessGoalRatio ? "met" : "MISSED", columnMs / versionMs);

    std::vector<std::int64_t> sweepTimes;
    std::vector<std::string> sweep = kSweep;
    sweep.insert(sweep.begin(), "table");
    for (int i = 0; i < 5; ++i) {
        const std::int64_t t = timedRun(program, sweep);
        if (t < 0) return 2;
        sweepTimes.push_back(t);
    }
    const double sweepMs = medianMs(sweepTimes);
    std::printf("process: the CSV sweep of %lld rows to /dev/null in %.1f ms, %.0f rows/s (median of 5)\n",
                static_cast<long long>(kSweepRows), sweepMs, static_cast<double>(kSweepRows) / (sweepMs / 1e3));
    return ratio <= kProcessGoalRatio ? 0 : 1;
}

BENCHMARK(BM_computeRatingRow);

void BM_tableSweepCsv(benchmark::State& state) {
    CountingBuffer buffer;
    std::ostream out(&buffer);
    std::ostream err(&buffer);
    for (auto _ : state) {
        if (runTableCommand(kSweep, out, err) != 0) state.SkipWithError("the sweep was refused");
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(kSweepRows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = static_cast<double>(buffer.bytes / std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_tableSweepCsv)->Unit(benchmark::kMillisecond);

// The same sweep in another format.
void sweepAs(benchmark::State& state, const char* format) {
    std::vector<std::string> sweep = kSweep;
    sweep.back() = format;
    CountingBuffer buffer;
    std::ostream out(&buffer);
    std::ostream err(&buffer);
    for (auto _ : state) {
        if (runTableCommand(sweep, out, err) != 0) state.SkipWithError("the sweep was refused");
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(kSweepRows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = static_cast<double>(buffer.bytes / std::max<std::int64_t>(1, state.iterations()));
}

void BM_tableSweepText(benchmark::State& state) { sweepAs(state, "text"); }
BENCHMARK(BM_tableSweepText)->Unit(benchmark::kMillisecond);

void BM_tableSweepJson(benchmark::State& state) { sweepAs(state, "json"); }
BENCHMARK(BM_tableSweepJson)->Unit(benchmark::kMillisecond);

// Keeps the CPU time per iteration of every benchmark, in nanoseconds: the
// cost of the work, whatever else the machine is doing meanwhile.
class KeepingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerIteration;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            nsPerIteration[run.benchmark_name()] = run.GetAdjustedCPUTime() * toNs;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 3) {
        std::printf("usage: table_bench [benchmark flags] PROGRAM VALGRIND\n");
        return 2;
    }
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto row = reporter.nsPerIteration.find("BM_computeRatingRow");
    const auto sweep = reporter.nsPerIteration.find("BM_tableSweepCsv");
    if (row == reporter.nsPerIteration.end() || sweep == reporter.nsPerIteration.end()) return 2;
    const double perRowNs = sweep->second / static_cast<double>(kSweepRows);
    const double rowRatio = perRowNs / row->second;
    std::printf("sweep (CPU time): %lld CSV rows in %.1f ms, %.0f rows/s; %.1f ns a row, computeRatingRow %.1f ns\n",
                static_cast<long long>(kSweepRows), sweep->second / 1e6, 1e9 / perRowNs, perRowNs, row->second);
    std::printf("  a row costs %.1f computeRatingRow, goal at most %.0f: %s\n", rowRatio, kRowGoalRatio,
                rowRatio <= kRowGoalRatio ? "met" : "MISSED");

    for (const char* name : {"BM_tableSweepText", "BM_tableSweepJson"}) {
        const auto format = reporter.nsPerIteration.find(name);
        if (format == reporter.nsPerIteration.end()) return 2;
        std::printf("  %s: %.1f ns a row, %.2f x a CSV row\n", name + 13,
                    format->second / static_cast<double>(kSweepRows), format->second / sweep->second);
    }

    const int formats = countFormats(argv[2], argv[1]);
    const int processes = measureProcesses(argv[1]);
    if (formats == 2 || processes == 2) return 2;
    return processes == 0 && rowRatio <= kRowGoalRatio && formats == 0 ? 0 : 1;
}
