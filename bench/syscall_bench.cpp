// The system calls the real program makes per key, counted by strace -c in
// a pseudo-terminal (pty_program.h). The same run is made with and without
// extra keys; the difference in calls, divided by the keys, is the cost of
// one key: a character typed into a field and rubbed out again, a key the
// result page refuses with a beep, and a change of page (A, I).
// Each key is sent once the answer to the one before it is out, so that
// every key is read on its own.
//
// Usage: syscall_bench STRACE PROGRAM
// Exit status: 0 when every goal is met, 1 when one is missed, 2 when the
// program could not be measured.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "pty_program.h"

namespace {

constexpr int kExtraKeys = 40;
constexpr int kTitleQuietMs = 300;  // no output for this long: the title is complete
constexpr int kKeyQuietMs = 15;     // no output for this long after the answer began: a key is answered
constexpr double kCallsPerKeyGoal = 4.0;

enum class Extra { None, FieldKeys, RefusedKeys, PageChanges };

using Calls = std::map<std::string, long>;  // system call name: calls

// One key, then its answer: some output, then a quiet spell.
bool keyAnswered(PtyChild& c, std::string_view key) {
    const std::size_t before = c.output.size();
    if (!sendKeys(c, key)) return false;
    const std::int64_t start = nowNs();
    while (c.output.size() == before) {
        if (ms(nowNs() - start) > 5000 || pump(c, 100) < 0) return false;
    }
    return readUntilQuiet(c, kKeyQuietMs, 5000);
}

// The summary strace -c leaves: "% time seconds usecs/call calls [errors] syscall".
Calls readSummary(const std::filesystem::path& path) {
    Calls calls;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field;) f.push_back(field);
        if (f.size() < 5 || f.size() > 6 || f.back() == "total" || f[0].find('.') == std::string::npos) continue;
        try {
            calls[f.back()] = std::stol(f[3]);
        } catch (...) {
        }
    }
    return calls;
}

// A whole run, title to the last page and F, with the extra keys; the
// calls it made, or nothing when it did not go through.
bool tracedRun(const std::string& strace, const std::string& program, Extra extra, Calls& calls) {
    const std::filesystem::path summary =
        std::filesystem::temp_directory_path() / ("reattanze-syscalls-" + std::to_string(::getpid()) + ".txt");
    PtyChild run;
    if (!startInPty(run, {strace, "-f", "-c", "-o", summary.string(), "--", program})) return false;
    bool ok = readUntilFirstFrame(run, 10000) && readUntilQuiet(run, kTitleQuietMs, 30000);
    ok = ok && keyAnswered(run, "x") && keyAnswered(run, "y");
    if (extra == Extra::FieldKeys) {
        for (int i = 0; ok && i < kExtraKeys; ++i) ok = keyAnswered(run, i % 2 == 0 ? "x" : "\x7f");
    }
    for (std::string_view answer : {"3", "\r", "2", "\r", "0.93", "\r", "1.1", "\r", "1", "\r", "1", "\r", "s", "\r"}) {
        for (char key : answer) ok = ok && keyAnswered(run, std::string_view(&key, 1));
    }
    ok = ok && run.output.find("COLONNA 25") != std::string::npos;
    if (extra == Extra::RefusedKeys) {
        for (int i = 0; ok && i < kExtraKeys; ++i) ok = keyAnswered(run, "x");
    }
    if (extra == Extra::PageChanges) {
        for (int i = 0; ok && i < kExtraKeys; ++i) ok = keyAnswered(run, i % 2 == 0 ? "A" : "I");
    }
    ok = ok && sendKeys(run, "F");
    ok = reap(run, 10000) && ok && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
    calls = readSummary(summary);
    std::error_code ignored;
    std::filesystem::remove(summary, ignored);
    return ok && !calls.empty();
}

long total(const Calls& calls) {
    long sum = 0;
    for (const auto& [name, count] : calls) sum += count;
    return sum;
}

// The calls per key, in all and by name.
std::string perKey(const Calls& base, const Calls& more, double& all) {
    std::string names;
    all = static_cast<double>(total(more) - total(base)) / kExtraKeys;
    std::map<std::string, long> names_seen;
    for (const auto& [name, count] : more) names_seen[name] = count;
    for (const auto& [name, count] : base) names_seen.try_emplace(name, 0);
    for (const auto& [name, unused] : names_seen) {
        const auto b = base.find(name);
        const auto m = more.find(name);
        const long difference = (m == more.end() ? 0 : m->second) - (b == base.end() ? 0 : b->second);
        if (difference == 0) continue;
        char part[64];
        std::snprintf(part, sizeof part, "%s%s %.2f", names.empty() ? "" : ", ", name.c_str(),
                      static_cast<double>(difference) / kExtraKeys);
        names += part;
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: syscall_bench STRACE PROGRAM\n");
        return 2;
    }
    const std::string strace = argv[1];
    const std::string program = argv[2];
    if (::access(strace.c_str(), X_OK) != 0) {
        std::printf("syscalls: no strace at %s\n\n", strace.c_str());
        return 2;
    }

    Calls base;
    if (!tracedRun(strace, program, Extra::None, base)) {
        std::printf("syscalls: the traced run did not go through\n\n");
        return 2;
    }
    struct Row {
        const char* figure;
        Extra extra;
    };
    const Row rows[] = {
        {"a character typed or rubbed out in a field", Extra::FieldKeys},
        {"a key refused with a beep (result page)", Extra::RefusedKeys},
        {"a page change (A, I)", Extra::PageChanges},
    };
    std::printf("System calls of the program per key, strace -c, %d keys each, one key read at a time\n", kExtraKeys);
    std::printf("  %-44s %-10s %-8s %s\n", "figure", "calls", "goal", "by call");
    bool met = true;
    for (const Row& row : rows) {
        Calls more;
        if (!tracedRun(strace, program, row.extra, more)) {
            std::printf("syscalls: the traced run with extra keys did not go through\n\n");
            return 2;
        }
        double all = 0;
        const std::string names = perKey(base, more, all);
        const bool rowMet = all <= kCallsPerKeyGoal;
        met = met && rowMet;
        char measured[32];
        std::snprintf(measured, sizeof measured, "%.2f", all);
        std::printf("  %-44s %-10s %-8s %s%s\n", row.figure, measured, "<= 4", names.c_str(), rowMet ? "" : "  MISSED");
    }
    std::printf("syscalls: %s\n\n", met ? "all goals met" : "goal MISSED");
    return met ? 0 : 1;
}
