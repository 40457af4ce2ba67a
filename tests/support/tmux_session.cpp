#include "support/tmux_session.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultLauncher = "sh -c 'echo $$ > \"$1/pid\"; exec \"$2\"' sh";

// Written whole under a temporary name, then renamed, so that a reader never
// sees half of it.
void writeWhole(const fs::path& path, const std::string& text) {
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << text;
    }
    std::error_code ignored;
    fs::rename(temporary, path, ignored);
}

}  // namespace

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ProcessResult runProcess(const std::vector<std::string>& argv, const fs::path& scratch, const std::string& inputPath) {
    const fs::path outPath = scratch / "process.out";
    const fs::path errPath = scratch / "process.err";
    // posix_spawn rather than fork: no copy of this process's mappings, which
    // under the sanitizers are large enough to make every tmux call slow.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    ProcessResult result;
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

bool eventuallyHolds(const std::function<bool()>& check, int timeoutMs, int intervalMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (check()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

namespace {

// The background that one SGR sequence's parameters leave, from `current`.
std::string backgroundAfter(const std::string& parameters, std::string current) {
    std::vector<std::string> items;
    std::stringstream in(parameters);
    std::string item;
    while (std::getline(in, item, ';')) items.push_back(item);
    if (items.empty()) return "";  // CSI m is CSI 0 m
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& p = items[i];
        if (p.empty() || p == "0" || p == "49") {
            current.clear();
        } else if ((p == "38" || p == "48") && i + 1 < items.size()) {
            // An extended colour takes its following parameters with it.
            const std::size_t count = items[i + 1] == "5" ? 2 : items[i + 1] == "2" ? 4 : 1;
            if (p == "48") {
                current = p;
                for (std::size_t k = 1; k <= count && i + k < items.size(); ++k) current += ";" + items[i + k];
            }
            i += count;
        } else if ((p.size() == 2 && p[0] == '4' && p[1] >= '0' && p[1] <= '7') ||
                   (p.size() == 3 && p.starts_with("10") && p[2] >= '0' && p[2] <= '7')) {
            current = p;
        }
    }
    return current;
}

}  // namespace

std::vector<ColouredRow> colouredRows(const std::string& capture) {
    std::vector<ColouredRow> rows(1);
    std::string background;
    for (std::size_t i = 0; i < capture.size();) {
        const char c = capture[i];
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7e)) ++end;
            if (end == capture.size()) break;
            if (capture[end] == 'm') background = backgroundAfter(capture.substr(i + 2, end - i - 2), background);
            i = end + 1;
        } else {
            std::size_t end = i + 1;
            while (end < capture.size() && (static_cast<unsigned char>(capture[end]) & 0xC0) == 0x80) ++end;
            rows.back().push_back({capture.substr(i, end - i), background});
            i = end;
        }
    }
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

int cellsOnBackground(const ColouredRow& row, const std::string& background) {
    int cells = 0;
    for (const ColouredCell& cell : row) cells += cell.background == background ? 1 : 0;
    return cells;
}

std::string rowText(const ColouredRow& row) {
    std::string text;
    for (const ColouredCell& cell : row) text += cell.text;
    return text;
}

std::string rightTrimmed(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::vector<std::string> goldenRows(const std::string& relativePath) {
    const std::string text = readFile(fs::path(REATTANZE_SOURCE_DIR) / "tests" / relativePath);
    std::vector<std::string> rows;
    const std::vector<std::string> lines = splitLines(text);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].starts_with("--")) break;
        rows.push_back(rightTrimmed(lines[i].size() > 3 ? lines[i].substr(3) : ""));
    }
    return rows;
}

fs::path makeScratchDirectory(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
    const char* made = mkdtemp(pattern.data());
    return made != nullptr ? fs::path(made) : fs::path();
}

std::vector<std::string> pageRows(const std::vector<std::string>& rows) {
    std::vector<std::string> page(rows.begin(),
                                  rows.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(rows.size(), 24)));
    return page;
}

std::string firstDifferentRow(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    const std::size_t rows = std::max(got.size(), want.size());
    for (std::size_t r = 0; r < rows; ++r) {
        const std::string a = r < got.size() ? got[r] : "(no row)";
        const std::string b = r < want.size() ? want[r] : "(no row)";
        if (a != b) return "row " + std::to_string(r + 1) + ": \"" + a + "\" where \"" + b + "\" was wanted";
    }
    return "";
}

::testing::AssertionResult lastPageStaysWithTheShellBelow(TmuxRun& run, const std::vector<std::string>& page,
                                                          int status) {
    const std::string exitLine = "EXIT=" + std::to_string(status);
    if (!run.waitForText(exitLine)) return ::testing::AssertionFailure() << "no " << exitLine << " in the pane";
    const std::vector<std::string> rows = run.pane();
    if (rows.size() < 25) return ::testing::AssertionFailure() << "the pane has " << rows.size() << " rows";
    std::vector<std::string> shown = pageRows(rows);
    std::vector<std::string> wanted = pageRows(page);
    wanted.resize(24);
    const std::string difference = firstDifferentRow(shown, wanted);
    if (!difference.empty()) return ::testing::AssertionFailure() << "the last page did not stay: " << difference;
    if (rows[24] != exitLine) {
        return ::testing::AssertionFailure()
               << "row 25 is \"" << rows[24] << "\" where the shell's " << exitLine << " was wanted";
    }
    const std::vector<ColouredRow> coloured = run.paneWithColours();
    if (coloured.size() < 25 || coloured[24].empty() ||
        cellsOnBackground(coloured[24], "") != static_cast<int>(coloured[24].size())) {
        return ::testing::AssertionFailure() << "the shell's line inherits the page's colours";
    }
    return ::testing::AssertionSuccess();
}

TmuxRun::TmuxRun(TmuxOptions options) {
    dir_ = makeScratchDirectory("reattanze-e2e-");
    if (dir_.empty()) {
        ADD_FAILURE() << "no scratch directory";
        return;
    }
    if (!fs::exists(options.binary)) ADD_FAILURE() << "the program is not built: " << options.binary;
    std::string command = "PS1='$ ' exec bash --norc --noprofile -i";
    if (options.pane == TmuxOptions::Pane::Wrapper) {
        const std::string launcher = options.launcher.empty() ? kDefaultLauncher : options.launcher;
        const fs::path wrapper = dir_ / "run.sh";
        std::ofstream script(wrapper);
        script << "#!/bin/sh\n"
               << "d='" << dir_.string() << "'\n"
               << "ulimit -c 0\n"
               << "stty -g > \"$d/before\"\n"
               << "echo ready > \"$d/ready\"\n"
               << (options.holdStart ? "while [ ! -e \"$d/go\" ]; do sleep 0.01; done\n" : "") << launcher
               << " \"$d\" '" << options.binary << "'\n"
               << "status=$?\n"
               << "stty -g > \"$d/after\"\n"
               << "echo \"$status\" > \"$d/status.tmp\" && mv \"$d/status.tmp\" \"$d/status\"\n"
               << "printf 'EXIT=%s' \"$status\"\n"
               << "exec sleep 600\n";
        script.close();
        fs::permissions(wrapper, fs::perms::owner_all);
        command = wrapper.string();
    }
    // The same terminal wherever the tests run: TERM names 256 colours, the
    // locale is UTF-8, and no COLORTERM or GNU screen of the caller's leaks
    // into the pane.
    const fs::path config = dir_ / "tmux.conf";
    std::ofstream(config) << "set -g default-terminal tmux-256color\n"
                          << "set-environment -g LC_ALL C.UTF-8\n"
                          << "set-environment -g -u COLORTERM\n"
                          << "set-environment -g -u STY\n";
    tmux({"-f", config.string(), "new-session", "-d", "-s", "t", "-x", "80", "-y", std::to_string(options.rows),
          command});
}

TmuxRun::~TmuxRun() {
    if (dir_.empty()) return;
    tmux({"kill-server"});
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

void TmuxRun::go() {
    ASSERT_TRUE(eventuallyHolds([&] { return fs::exists(dir_ / "ready"); }));
    std::ofstream(dir_ / "go") << "go\n";
}

ProcessResult TmuxRun::tmux(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"tmux", "-S", (dir_ / "tmux.socket").string()});
    return runProcess(arguments, dir_);
}

void TmuxRun::keys(const std::vector<std::string>& names) {
    std::vector<std::string> arguments{"send-keys", "-t", "t"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    tmux(arguments);
}

void TmuxRun::text(const std::string& literal) { tmux({"send-keys", "-t", "t", "-l", literal}); }

std::string TmuxRun::format(const std::string& name) {
    std::string out = tmux({"display-message", "-p", "-t", "t", name}).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::vector<std::string> TmuxRun::pane() {
    std::vector<std::string> rows = splitLines(tmux({"capture-pane", "-p", "-t", "t"}).out);
    for (std::string& row : rows) row = rightTrimmed(row);
    return rows;
}

std::vector<ColouredRow> TmuxRun::paneWithColours() {
    return colouredRows(tmux({"capture-pane", "-p", "-e", "-t", "t"}).out);
}

PaneSnapshot TmuxRun::snapshot() {
    // One tmux client for both: the cursor line comes after the rows.
    const std::string out = tmux({"capture-pane", "-p", "-t", "t", ";", "display-message", "-p", "-t", "t",
                                  "cursor #{cursor_x} #{cursor_y} #{cursor_flag}"})
                                .out;
    PaneSnapshot shot;
    shot.rows = splitLines(out);
    if (shot.rows.empty()) return shot;
    std::istringstream last(shot.rows.back());
    std::string word;
    int flag = 0;
    if (last >> word >> shot.cursor.x >> shot.cursor.y >> flag && word == "cursor") {
        shot.cursor.shown = flag == 1;
        shot.rows.pop_back();
    }
    for (std::string& row : shot.rows) row = rightTrimmed(row);
    return shot;
}

PaneCursor TmuxRun::cursor() { return snapshot().cursor; }

bool TmuxRun::paneShows(const std::string& wanted) {
    for (const std::string& row : pane()) {
        if (row.find(wanted) != std::string::npos) return true;
    }
    return false;
}

bool TmuxRun::waitForText(const std::string& wanted) {
    return eventuallyHolds([&] { return paneShows(wanted); });
}

bool TmuxRun::waitForRows(const std::vector<std::string>& want) {
    return eventuallyHolds([&] {
        const std::vector<std::string> rows = pane();
        if (rows.size() < 24 || want.size() < 24) return false;
        for (std::size_t r = 0; r < 24; ++r) {
            if (rows[r] != want[r]) return false;
        }
        return true;
    });
}

bool TmuxRun::waitForScreen(const std::string& goldenPath) { return waitForRows(goldenRows(goldenPath)); }

void TmuxRun::resize(int columns, int rows) {
    tmux({"resize-window", "-t", "t", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

void TmuxRun::wipePane() {
    const std::string tty = format("#{pane_tty}");
    std::ofstream pane(tty);
    pane << "\x1b[H\x1b[2J";
}

std::optional<int> TmuxRun::waitForStatus() {
    const fs::path path = dir_ / "status";
    const bool written = eventuallyHolds([&] {
        const std::string text = readFile(path);
        return !text.empty() && text.back() == '\n';
    });
    if (!written) return std::nullopt;
    return std::stoi(readFile(path));
}

pid_t TmuxRun::programPid() {
    const fs::path path = dir_ / "pid";
    if (!eventuallyHolds([&] { return fs::exists(path) && !readFile(path).empty(); })) return -1;
    return static_cast<pid_t>(std::stol(readFile(path)));
}

std::string TmuxRun::sttyBefore() { return readFile(dir_ / "before"); }
std::string TmuxRun::sttyAfter() { return readFile(dir_ / "after"); }

int runAndReport(const fs::path& scratch, const std::string& binary) {
    const pid_t child = fork();
    if (child < 0) return 126;
    if (child == 0) {
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    writeWhole(scratch / "pid", std::to_string(child) + "\n");
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return 126;
    }
    if (WIFSIGNALED(status)) {
        writeWhole(scratch / "ended", "signal " + std::to_string(WTERMSIG(status)) + "\n");
        return 128 + WTERMSIG(status);
    }
    writeWhole(scratch / "ended", "exit " + std::to_string(WEXITSTATUS(status)) + "\n");
    return WEXITSTATUS(status);
}

std::string howItEnded(const fs::path& scratch) {
    std::string text = readFile(scratch / "ended");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}
