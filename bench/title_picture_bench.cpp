// The cost of the pixel title at the cell sizes a terminal may report: the
// whole title (161 steps and the finished screen) drawn by the console and
// rendered for a kitty terminal (which takes changed pixels into its image),
// for one that takes kitty graphics but each picture whole (kitty-whole:
// WezTerm, ghostty) and for a sixel terminal, each size in a process of its
// own. Figures: the
// bytes written, the CPU time of the title (the least of several runs), the
// picture's factor and the process's peak resident memory.
//
// Then the real program in a pseudo-terminal that answers as kitty with
// cells of each size: the bytes up to the finished title and the program's
// CPU time (start-up and title) and peak RSS.
//
// The text title too, for a terminal without pixels: the CPU time of the
// whole animation drawn and rendered, beside ncurses drawing the same frames
// (the page cells of each frame handed to it ready).
//
// Goals (kitty): at every size at most 2x the bytes and the CPU time of 8x16
// cells; peak RSS under 16 MB on every path. Text: at most ncurses' CPU time.
//
// Usage: title_picture_bench [PROGRAM]  (runs every case as a child of itself)
//        title_picture_bench --case kitty|kitty-whole|sixel|text WIDTH HEIGHT
//        title_picture_bench --frames FILE   (the text title's frames as rendered, to compare runs)
// Exit status: 0 when every goal is met, 1 when one is missed, 2 when a case
// could not be measured.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "ncurses_frames.h"
#include "pty_program.h"
#include "screens/title_screen.h"
#include "support/pattern_font.h"
#include "terminal/font_file.h"
#include "terminal/page_cells.h"
#include "terminal/picture_placement.h"
#include "terminal/renderer.h"

namespace {

constexpr int kRuns = 15;
constexpr double kRatioGoal = 2.0;
constexpr long kRssGoalKb = 16 * 1024;

// Renders every frame the console presents, as the real terminal would, and
// counts the bytes; with keepFrames it also keeps each frame's page cells and
// rendered bytes (never in a timed run).
class RenderingPlatform : public Platform {
public:
    RenderingPlatform(TerminalTraits traits, bool keepFrames) : traits_(traits), keepFrames_(keepFrames) {}
    void present(const Display& display) override {
        std::string frame = renderFrame(renderer_, display, traits_, kPageColumns, kPageRows);
        bytes += frame.size();
        if (!keepFrames_) return;
        PageGrid grid;
        pageCells(display, grid);
        grids.push_back(grid);
        rendered.push_back(std::move(frame));
    }
    std::optional<Key> readKey() override { return std::nullopt; }
    void waitForInput(int) override {}
    void ringBell() override {}
    void pause(int) override {}
    void close() override {}
    [[noreturn]] void endRun(int status) override { std::exit(status); }
    std::size_t bytes = 0;
    std::vector<PageGrid> grids;
    std::vector<std::string> rendered;

private:
    TerminalTraits traits_;
    bool keepFrames_;
    Renderer renderer_;
};

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

TerminalTraits traitsFor(std::string_view path, int width, int height) {
    TerminalTraits traits;
    traits.kitty = path == "kitty" || path == "kitty-whole";
    traits.kittyFrames = path == "kitty";
    traits.sixel = path == "sixel";
    traits.cellPixelWidth = width;
    traits.cellPixelHeight = height;
    return traits;
}

Font8x8 titleFont() {
    const std::optional<Font8x8> system = loadSystemFont8x8();
    return system ? *system : patternFont();
}

// The text title's frames, each drawn once: page cells and rendered bytes.
RenderingPlatform textTitleFrames(const Font8x8& font) {
    RenderingPlatform platform(traitsFor("text", 8, 16), true);
    Console console(platform, &font);
    setDisplayMode(console, DisplayMode::Graphics320x200);
    drawTitleScreen(console);
    platform.present(console.display);
    return platform;
}

// The least CPU time of ncurses drawing these frames, each on a fresh screen.
double ncursesSeconds(const std::vector<PageGrid>& grids) {
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        NcursesScreen screen;
        if (!openNcurses(screen, false)) {
            closeNcurses(screen);
            return -1;
        }
        const double start = cpuSeconds();
        for (const PageGrid& grid : grids) drawNcursesFrame(screen, grid, 0, 0);
        best = std::min(best, cpuSeconds() - start);
        closeNcurses(screen);
    }
    return best;
}

// Writes the text title's frames, cells and bytes, so that two builds can be compared.
int writeFrames(const char* path) {
    const Font8x8 font = titleFont();
    const RenderingPlatform frames = textTitleFrames(font);
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) return 2;
    for (std::size_t i = 0; i < frames.grids.size(); ++i) {
        std::fprintf(out, "frame %zu cells\n", i);
        for (const auto& row : frames.grids[i]) {
            for (const TerminalCell& cell : row)
                std::fprintf(out, "%x.%x.%x ", static_cast<unsigned>(cell.ch), cell.fg, cell.bg);
            std::fputc('\n', out);
        }
        std::fprintf(out, "frame %zu bytes %zu\n", i, frames.rendered[i].size());
        std::fwrite(frames.rendered[i].data(), 1, frames.rendered[i].size(), out);
        std::fputc('\n', out);
    }
    return std::fclose(out) == 0 ? 0 : 2;
}

// One case, in this process: prints "bytes cpu factor rss-kb ncurses-cpu"
// (ncurses only for the text title, 0 otherwise).
int runCase(std::string_view path, int width, int height) {
    const Font8x8 font = titleFont();
    const TerminalTraits traits = traitsFor(path, width, height);
    double ncurses = 0;
    if (path == "text") {
        ncurses = ncursesSeconds(textTitleFrames(font).grids);
        if (ncurses < 0) return 2;
    }
    std::size_t bytes = 0;
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        RenderingPlatform platform(traits, false);
        Console console(platform, &font);
        const double start = cpuSeconds();
        setDisplayMode(console, DisplayMode::Graphics320x200);
        drawTitleScreen(console);
        platform.present(console.display);  // the finished title, as it waits for a key
        best = std::min(best, cpuSeconds() - start);
        bytes = platform.bytes;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const int factor = placePicture(traits, traits.kitty ? TitleImage::Kitty : TitleImage::Sixel, kPageRows).factor;
    std::printf("%zu %.6f %d %ld %.6f\n", bytes, best, factor, usage.ru_maxrss, ncurses);
    return 0;
}

struct Figures {
    std::size_t bytes = 0;
    double cpu = 0;
    int factor = 0;
    long rssKb = 0;
    double ncursesCpu = 0;
};

// Runs one case in a child process of this program and reads its figures.
std::optional<Figures> measure(const char* self, const char* path, int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        const std::string w = std::to_string(width), h = std::to_string(height);
        execl(self, self, "--case", path, w.c_str(), h.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Figures f;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(out.c_str(), "%zu %lf %d %ld %lf", &f.bytes, &f.cpu, &f.factor, &f.rssKb, &f.ncursesCpu) != 5)
        return std::nullopt;
    return f;
}

// The program started in a pseudo-terminal that answers its start-up
// queries as kitty does, with cells of this size, run until its title is
// finished and waiting (no output for a while), then ended with SIGTERM.
std::optional<Figures> measureProgram(const std::string& program, int width, int height) {
    PtyChild c;
    c.roundReplies = {"\x1bP>|kitty(0.26.5)\x1b\\\x1b[6;" + std::to_string(height) + ";" + std::to_string(width) +
                          "t\x1b[?2026;2$y\x1b[?62;22c",
                      "\x1b_Gi=29285;OK\x1b\\\x1b[?62;22c"};
    if (!startInPty(c, {program})) return std::nullopt;
    const bool quiet = readUntilQuiet(c, 500, 60000);
    const std::size_t bytes = c.output.size();
    ::kill(c.pid, SIGTERM);
    if (!quiet || !reap(c, 5000) || c.roundsAnswered != 2) return std::nullopt;
    Figures f;
    f.bytes = bytes;
    f.cpu = static_cast<double>(c.usage.ru_utime.tv_sec + c.usage.ru_stime.tv_sec) +
            static_cast<double>(c.usage.ru_utime.tv_usec + c.usage.ru_stime.tv_usec) * 1e-6;
    f.rssKb = c.usage.ru_maxrss;
    f.factor = c.output.find("a=T,f=100") != std::string::npos ? -1 : 0;  // -1: a kitty picture was sent
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "--case")
        return runCase(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 3 && std::string_view(argv[1]) == "--frames") return writeFrames(argv[2]);

    struct Size {
        int width, height;
    };
    const Size sizes[] = {{8, 16}, {16, 8}, {86, 48}, {400, 400}, {1000, 1000}, {99999, 99999}};
    std::printf("The pixel title at each cell size (80x25 terminal, no limit reported; CPU: least of %d runs)\n",
                kRuns);
    std::printf("  goals: kitty at most %.0fx the bytes and CPU of 8x16 cells; peak RSS under %ld MB\n", kRatioGoal,
                kRssGoalKb / 1024);
    bool met = true;
    for (const char* path : {"kitty", "kitty-whole", "sixel"}) {
        std::printf("\n %s\n  %-12s %6s %10s %8s %9s %8s %7s   %s\n", path, "cell", "factor", "bytes", "x 8x16",
                    "cpu ms", "x 8x16", "RSS MB", "goals");
        std::optional<Figures> reference;
        for (const Size& size : sizes) {
            const std::optional<Figures> f = measure(argv[0], path, size.width, size.height);
            if (!f) {
                std::printf("title picture: the %s case %dx%d could not be measured\n", path, size.width, size.height);
                return 2;
            }
            if (!reference) reference = f;
            const double bytesRatio = static_cast<double>(f->bytes) / static_cast<double>(reference->bytes);
            const double cpuRatio = f->cpu / reference->cpu;
            bool ok = f->rssKb < kRssGoalKb;
            if (std::string_view(path) == "kitty") ok = ok && bytesRatio <= kRatioGoal && cpuRatio <= kRatioGoal;
            met = met && ok;
            const std::string cell = std::to_string(size.width) + "x" + std::to_string(size.height);
            std::printf("  %-12s %6d %10zu %8.2f %9.2f %8.2f %7.1f   %s\n", cell.c_str(), f->factor, f->bytes,
                        bytesRatio, f->cpu * 1000, cpuRatio, static_cast<double>(f->rssKb) / 1024,
                        ok ? "ok" : "MISSED");
        }
    }
    if (argc == 2) {
        std::printf("\n the program in a pseudo-terminal answering as kitty (start-up and title)\n");
        std::printf("  %-12s %7s %10s %8s %9s %8s %7s   %s\n", "cell", "picture", "bytes", "x 8x16", "cpu ms", "x 8x16",
                    "RSS MB", "goals");
        std::optional<Figures> reference;
        for (const Size& size : {Size{8, 16}, Size{86, 48}, Size{1000, 1000}}) {
            const std::optional<Figures> f = measureProgram(argv[1], size.width, size.height);
            if (!f || f->factor != -1) {
                std::printf("title picture: the program with %dx%d cells could not be measured\n", size.width,
                            size.height);
                return 2;
            }
            if (!reference) reference = f;
            const double bytesRatio = static_cast<double>(f->bytes) / static_cast<double>(reference->bytes);
            const double cpuRatio = f->cpu / reference->cpu;
            const bool ok = f->rssKb < kRssGoalKb && bytesRatio <= kRatioGoal && cpuRatio <= kRatioGoal;
            met = met && ok;
            const std::string cell = std::to_string(size.width) + "x" + std::to_string(size.height);
            std::printf("  %-12s %7s %10zu %8.2f %9.2f %8.2f %7.1f   %s\n", cell.c_str(), "kitty", f->bytes, bytesRatio,
                        f->cpu * 1000, cpuRatio, static_cast<double>(f->rssKb) / 1024, ok ? "ok" : "MISSED");
        }
    }

    // The text title, against ncurses drawing its frames.
    const std::optional<Figures> text = measure(argv[0], "text", 8, 16);
    if (!text) {
        std::printf("title picture: the text title could not be measured\n");
        return 2;
    }
    const bool textOk = text->cpu <= text->ncursesCpu;
    met = met && textOk;
    std::printf("\n text title, the whole animation (CPU: least of %d runs)\n", kRuns);
    std::printf(
        "  ours %.2f ms, %zu bytes; ncurses drawing the same frames %.2f ms; ours / ncurses %.2f, goal at "
        "most 1: %s\n",
        text->cpu * 1000, text->bytes, text->ncursesCpu * 1000, text->cpu / text->ncursesCpu, textOk ? "ok" : "MISSED");
    std::printf("summary: text title, the whole animation: %.2f x ncurses' CPU for the same frames (goal 1): %s\n",
                text->cpu / text->ncursesCpu, textOk ? "met" : "MISSED");
    std::printf("\ntitle picture: %s\n\n", met ? "all goals met" : "goal MISSED");
    return met ? 0 : 1;
}
