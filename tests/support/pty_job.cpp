#include "support/pty_job.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace {

constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
const char* const kHints[] = {"TMUX",        "STY",       "KITTY_WINDOW_ID", "TERM_PROGRAM",
                              "VTE_VERSION", "COLORTERM", "WT_SESSION"};

long long nowMs() {
    struct timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

std::vector<std::string> programEnvironment(const PtyJobOptions& options) {
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool dropped = false;
        for (const char* hint : kHints) dropped = dropped || name == hint;
        for (const auto& [set, value] : options.environment) dropped = dropped || name == set;
        if (!dropped) out.push_back(entry);
    }
    for (const auto& [name, value] : options.environment) out.push_back(name + "=" + value);
    return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

bool writeAll(int fd, const void* data, std::size_t length) {
    const char* at = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t n = ::write(fd, at, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

// In the forked leader: only system calls from here on.
[[noreturn]] void leadTheSession(int slave, int master, int report, bool unreachableByName, char* const* argv,
                                  char* const* envp) {
    ::close(master);
    // SIGQUIT ends the program without a core file in the test's folder.
    struct rlimit noCore {};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::setsid();
    if (unreachableByName) {
        // No permission left on the device, and none for root to override:
        // the two capabilities leave the bounding set, so the program runs
        // without them (for another user the calls fail, and need not work).
        ::fchmod(slave, 0);
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    } else {
        ::ioctl(slave, TIOCSCTTY, 0);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        if (!unreachableByName) {
            ::signal(SIGTTOU, SIG_IGN);
            ::tcsetpgrp(slave, ::getpid());
            ::signal(SIGTTOU, SIG_DFL);
        }
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        if (slave > 2) ::close(slave);
        ::close(report);
        ::execve(argv[0], argv, envp);
        ::_exit(127);
    }
    if (child < 0) ::_exit(1);
    ::setpgid(child, child);
    writeAll(report, &child, sizeof child);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(child, &status, WUNTRACED | WCONTINUED);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) ::_exit(1);
        writeAll(report, &status, sizeof status);
        if (WIFEXITED(status) || WIFSIGNALED(status)) ::_exit(0);
    }
}

}  // namespace

std::string describe(const JobState& state) {
    switch (state.kind) {
    case JobState::Kind::Exited: return "exit " + std::to_string(state.value);
    case JobState::Kind::Signalled: return "signal " + std::to_string(state.value);
    case JobState::Kind::Stopped: return "stopped by " + std::to_string(state.value);
    case JobState::Kind::Continued: return "continued";
    }
    return "?";
}

PtyJob::PtyJob(const PtyJobOptions& options) : deviceAttributesReply_(options.deviceAttributesReply) {
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(options.columns);
    size.ws_row = static_cast<unsigned short>(options.rows);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return;
    std::vector<std::string> args = options.argv;
    std::vector<std::string> environment = programEnvironment(options);
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(environment);
    // The report pipe's write end must outlive exec in the leader only.
    ::fcntl(report[1], F_SETFD, 0);
    leader_ = ::fork();
    if (leader_ == 0) leadTheSession(slave_, master_, report[1], options.unreachableByName, argv.data(), envp.data());
    ::close(report[1]);
    reports_ = report[0];
    if (leader_ < 0) return;
    pollfd p{reports_, POLLIN, 0};
    pid_t child = -1;
    if (::poll(&p, 1, 5000) == 1 && ::read(reports_, &child, sizeof child) == sizeof child) pid_ = child;
}

PtyJob::~PtyJob() {
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGKILL);
        ::kill(pid_, SIGCONT);
        while (std::optional<JobState> state = waitForChange(5000)) {
            if (state->kind == JobState::Kind::Exited || state->kind == JobState::Kind::Signalled) break;
        }
    }
    if (leader_ > 0) ::waitpid(leader_, nullptr, 0);
    for (int fd : {master_, slave_, reports_}) {
        if (fd >= 0) ::close(fd);
    }
}

long PtyJob::readOnce(int timeoutMs, std::size_t maxBytes) {
    pollfd p{master_, POLLIN, 0};
    const int r = ::poll(&p, 1, timeoutMs);
    if (r <= 0) return 0;
    char buffer[65536];
    const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, maxBytes));
    if (n <= 0) return -1;
    output_.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t at = output_.find(kDeviceAttributesQuery, answeredUpTo_); at != std::string::npos;
         at = output_.find(kDeviceAttributesQuery, answeredUpTo_)) {
        writeAll(master_, deviceAttributesReply_.data(), deviceAttributesReply_.size());
        answeredUpTo_ = at + kDeviceAttributesQuery.size();
    }
    // A query may straddle two reads.
    if (output_.size() >= kDeviceAttributesQuery.size())
        answeredUpTo_ = std::max(answeredUpTo_, output_.size() - kDeviceAttributesQuery.size() + 1);
    return n;
}

void PtyJob::readFor(int timeoutMs) {
    const long long end = nowMs() + timeoutMs;
    for (long long left = timeoutMs; left > 0; left = end - nowMs()) {
        if (readOnce(static_cast<int>(left)) < 0) return;
    }
}

bool PtyJob::readUntil(std::string_view text, int limitMs, std::size_t from) {
    const long long end = nowMs() + limitMs;
    while (output_.find(text, from) == std::string::npos) {
        const long long left = end - nowMs();
        if (left <= 0 || readOnce(static_cast<int>(std::min(left, 50LL))) < 0) return false;
    }
    return true;
}

void PtyJob::readWaiting() {
    while (readOnce(0) > 0) {
    }
}

bool PtyJob::type(std::string_view keys) { return writeAll(master_, keys.data(), keys.size()); }

bool PtyJob::resize(int columns, int rows) {
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    return ::ioctl(master_, TIOCSWINSZ, &size) == 0;
}

std::optional<JobState> PtyJob::waitForChange(int limitMs) {
    pollfd p{reports_, POLLIN, 0};
    int status = 0;
    if (::poll(&p, 1, limitMs) != 1 || ::read(reports_, &status, sizeof status) != sizeof status) return std::nullopt;
    JobState state;
    if (WIFEXITED(status)) {
        state = {JobState::Kind::Exited, WEXITSTATUS(status)};
    } else if (WIFSIGNALED(status)) {
        state = {JobState::Kind::Signalled, WTERMSIG(status)};
    } else if (WIFSTOPPED(status)) {
        state = {JobState::Kind::Stopped, WSTOPSIG(status)};
    } else {
        state = {JobState::Kind::Continued, 0};
    }
    if (state.kind == JobState::Kind::Exited || state.kind == JobState::Kind::Signalled) ended_ = true;
    return state;
}

struct termios PtyJob::slaveTermios() const {
    struct termios t {};
    ::tcgetattr(slave_, &t);
    return t;
}

int PtyJob::slaveFlags() const { return ::fcntl(slave_, F_GETFL); }
std::string PtyJob::inputLeftForTheShell() {
    struct termios saved {};
    if (::tcgetattr(slave_, &saved) != 0) return {};
    struct termios now = saved;
    now.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    now.c_cc[VMIN] = 0;
    now.c_cc[VTIME] = 0;
    ::tcsetattr(slave_, TCSANOW, &now);
    std::string left;
    char buffer[4096];
    for (ssize_t n = ::read(slave_, buffer, sizeof buffer); n > 0; n = ::read(slave_, buffer, sizeof buffer)) {
        left.append(buffer, static_cast<std::size_t>(n));
    }
    ::tcsetattr(slave_, TCSANOW, &saved);
    return left;
}

struct termios freshTermios() {
    struct termios t {};
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
        ::tcgetattr(slave, &t);
        ::close(slave);
        ::close(master);
    }
    return t;
}

std::string termiosSummary(const struct termios& t) {
    char text[128];
    std::snprintf(text, sizeof text, "iflag %o oflag %o cflag %o lflag %o min %d time %d", t.c_iflag, t.c_oflag,
                  t.c_cflag, t.c_lflag, t.c_cc[VMIN], t.c_cc[VTIME]);
    return text;
}
