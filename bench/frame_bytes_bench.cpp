// Bytes written for each change of the screen, three ways: our renderer,
// ncurses drawing the same frames, and the changed-runs bound (change_bound.h).
// The frames are the displays standing at each wait of one whole run of the
// program, typed key by key; every frame goes through all three in order, once
// for each colour encoding of the renderer (24-bit, 256 colours, the 16 SGR
// colours), the bound counted in the same encoding, and each time on a
// terminal that takes synchronized output (mode 2026) and on one that does not.
//
// ncurses runs twice: with the 16x8 colour pairs alone, and with
// use_default_colors() as well, which saves it the colour reset at the end of
// each refresh. "Fewer bytes than ncurses" is held against the smaller.
//
// Usage: frame_bytes_bench [--show N]   (N: also print the bytes of change N)
//        frame_bytes_bench --frames FILE  (also write every frame with mode 2026, cells and bytes, to compare builds)
// Exit status: 0 when every goal is met, 1 when one is missed, 2 when the run
// could not be measured.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "change_bound.h"
#include "ncurses_frames.h"
#include "scripted_run.h"
#include "terminal/page_cells.h"
#include "terminal/renderer.h"

namespace {

constexpr double kBoundFactorGoal = 1.02;
constexpr int kExpectedColumnChangeCells = 91;  // column 1 to 2 of the worked example

struct CursorPlace {
    int row = 0;  // 0: hidden
    int column = 0;
};

// Where the terminal shows the display's cursor, in page cells.
CursorPlace visibleCursor(const Display& d) {
    if (!d.cursorVisible || d.mode != DisplayMode::Text) return {};
    int row = std::clamp(d.cursorRow, 1, kPageRows);
    int column = std::clamp(d.cursorColumn, 1, d.width);
    if (d.width <= kPageColumns / 2) column = 2 * column - 1;
    return {row, column};
}

// The bytes of a frame in these sequences.
std::size_t countedBytes(std::string_view frame, const std::vector<std::string_view>& sequences) {
    std::size_t total = 0;
    for (std::string_view w : sequences) {
        for (std::size_t at = frame.find(w); at != std::string_view::npos; at = frame.find(w, at + w.size())) {
            total += w.size();
        }
    }
    return total;
}

// The bytes of a frame that only wrap it: synchronized output, cursor
// hiding and showing, cursor shape.
std::size_t envelopeBytes(std::string_view frame) {
    return countedBytes(frame,
                        {"\x1b[?2026h", "\x1b[?2026l", "\x1b[?25l", "\x1b[?25h", "\x1b[0 q", "\x1b[2 q", "\x1b[4 q"});
}

// The bytes with escapes and controls made visible.
std::string visible(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == 0x1b) {
            out += "\\e";
        } else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

struct Change {
    std::string cause;
    BoundCount bound;
    std::string ours;
    std::string ncursesPairs;    // colour pairs only
    std::string ncursesDefault;  // and use_default_colors()
    std::size_t ncurses() const { return std::min(ncursesPairs.size(), ncursesDefault.size()); }
    bool fewerThanNcurses() const { return ours.size() < ncurses(); }
    // Ours against the bound: the whole frame against the whole bound, and
    // the cells alone (ours without its envelope) against the cells' bound.
    double wholeRatio() const { return ratio(ours.size(), bound.wholeBytes()); }
    double cellsRatio() const { return ratio(ours.size() - envelopeBytes(ours), bound.bytes()); }
    bool nearBound() const { return wholeRatio() <= kBoundFactorGoal && cellsRatio() <= kBoundFactorGoal; }

private:
    // A change the bound says costs nothing must cost nothing.
    static double ratio(std::size_t ours, std::size_t bound) {
        if (bound == 0) return ours == 0 ? 1.0 : 1e9;
        return static_cast<double>(ours) / static_cast<double>(bound);
    }
};

// Every row has the bound's goal; the named rows also that of ncurses,
// which the other rows show as yes or no.
void printRow(const std::string& label, const Change& c, bool named) {
    auto mark = [](bool met, bool goal) { return goal ? (met ? "ok" : "MISSED") : (met ? "yes" : "no"); };
    std::printf("  %-26s %5d %4d %6zu %4zu %6zu %6.3f %6zu %6.3f %6zu %6zu   %-6s %-6s\n", label.c_str(),
                c.bound.changedCells, c.bound.runs, c.bound.bytes(), c.bound.envelopeBytes, c.ours.size(),
                c.wholeRatio(), c.ours.size() - envelopeBytes(c.ours), c.cellsRatio(), c.ncursesPairs.size(),
                c.ncursesDefault.size(), mark(c.fewerThanNcurses(), named), mark(c.nearBound(), true));
}

void printHeader() {
    std::printf("  %-26s %5s %4s %6s %4s %6s %6s %6s %6s %6s %6s   %-6s %-6s\n", "change", "cells", "runs", "bound",
                "env", "ours", "ratio", "o-cell", "ratio", "nc", "nc-dc", "<nc", "<=1.02");
}

// One frame's page cells and rendered bytes, as text to compare.
void writeFrame(std::FILE* out, const char* encoding, std::size_t index, const PageGrid& grid,
                const std::string& bytes) {
    std::fprintf(out, "%s frame %zu cells\n", encoding, index);
    for (const auto& row : grid) {
        for (const TerminalCell& cell : row)
            std::fprintf(out, "%x.%x.%x ", static_cast<unsigned>(cell.ch), cell.fg, cell.bg);
        std::fputc('\n', out);
    }
    std::fprintf(out, "%s frame %zu bytes %zu\n%s\n", encoding, index, bytes.size(), visible(bytes).c_str());
}

struct Measured {
    bool met = true;
    double largestRatio = 0;  // the largest of both ratios over every change
};

// Every change of the run in one colour encoding, on a terminal that takes
// synchronized output or one that does not; its table printed.
Measured measureEncoding(const BenchRun& run, const std::vector<PageGrid>& grids,
                         const std::vector<CursorPlace>& cursors, const std::vector<std::string>& ncursesPairs,
                         const std::vector<std::string>& ncursesDefault, const char* name, ColourMode colours,
                         bool synchronized, int show, std::FILE* framesOut) {
    // The first frame only sets the scene: its bytes are not a change.
    Renderer renderer;
    TerminalTraits traits;  // a text terminal: no pixels, not the Linux console
    traits.colours = colours;
    traits.synchronizedOutput = synchronized;
    BoundState boundState;
    boundState.colours = colours;
    boundState.synchronizedOutput = traits.synchronizedOutput;
    PageGrid previous;
    blankPage(previous);
    std::vector<Change> changes;
    for (std::size_t i = 0; i < run.frames.size(); ++i) {
        Change change;
        change.cause = run.frames[i].cause.empty() ? "(start)" : run.frames[i].cause;
        change.ours = renderFrame(renderer, run.frames[i].display, traits, kPageColumns, kPageRows);
        change.ncursesPairs = ncursesPairs[i];
        change.ncursesDefault = ncursesDefault[i];
        const bool shapeChanged = i > 0 && run.frames[i].display.cursorShape != run.frames[i - 1].display.cursorShape;
        change.bound =
            changedRunsBound(boundState, previous, grids[i], cursors[i].row, cursors[i].column, shapeChanged);
        if (framesOut != nullptr && synchronized) writeFrame(framesOut, name, i, grids[i], change.ours);
        changes.push_back(change);
        previous = grids[i];
    }
    const Change& forward = changes[static_cast<std::size_t>(frameCausedBy(run, "a"))];
    const Change& back = changes[static_cast<std::size_t>(frameCausedBy(run, "i"))];
    const Change& character = changes[static_cast<std::size_t>(frameCausedBy(run, "3"))];

    std::printf("\n %s, %s\n", name, synchronized ? "synchronized output (mode 2026)" : "without mode 2026");
    printHeader();
    printRow("A   column 1 -> 2", forward, true);
    printRow("I   column 2 -> 1", back, true);
    printRow("typed \"3\" (class field)", character, true);
    std::printf("  check: column 1 -> 2 changes %d cells (expected %d): %s\n", forward.bound.changedCells,
                kExpectedColumnChangeCells,
                forward.bound.changedCells == kExpectedColumnChangeCells ? "ok" : "DIFFERENT");

    std::printf("  every change of the run:\n");
    for (std::size_t i = 1; i < changes.size(); ++i) {
        printRow(std::to_string(i) + " after " + changes[i].cause, changes[i], false);
    }
    if (show >= 0 && show < static_cast<int>(changes.size())) {
        const Change& c = changes[static_cast<std::size_t>(show)];
        std::printf("  change %d, ours:  %s\n", show, visible(c.ours).c_str());
        std::printf("  change %d, nc:    %s\n", show, visible(c.ncursesPairs).c_str());
        std::printf("  change %d, nc-dc: %s\n", show, visible(c.ncursesDefault).c_str());
    }
    std::printf("  the end sequence after the last frame (the user's shape \"2\"): %zu B: %s\n",
                endSequence(renderer, traits, "2").size(), visible(endSequence(renderer, traits, "2")).c_str());
    Measured m;
    for (const Change* c : {&forward, &back, &character}) m.met = m.met && c->fewerThanNcurses();

    // The largest ratios over every change: the goal's one figure per mode.
    double wholeLargest = 0;
    double cellsLargest = 0;
    std::size_t wholeAt = 0;
    std::size_t cellsAt = 0;
    for (std::size_t i = 1; i < changes.size(); ++i) {
        const Change& c = changes[i];
        m.met = m.met && c.nearBound();
        if (c.wholeRatio() > wholeLargest) {
            wholeLargest = c.wholeRatio();
            wholeAt = i;
        }
        if (c.cellsRatio() > cellsLargest) {
            cellsLargest = c.cellsRatio();
            cellsAt = i;
        }
    }
    std::printf("  every change, largest ours / bound: whole frames %.3f (change %zu), cells %.3f (change %zu)\n",
                wholeLargest, wholeAt, cellsLargest, cellsAt);
    m.largestRatio = std::max(wholeLargest, cellsLargest);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    const int show = argc == 3 && std::string_view(argv[1]) == "--show" ? std::atoi(argv[2]) : -1;
    std::FILE* framesOut = argc == 3 && std::string_view(argv[1]) == "--frames" ? std::fopen(argv[2], "wb") : nullptr;

    const BenchRun run = recordBenchRun();
    if (!run.ended || run.status != 0 || run.frames.size() < 2) {
        std::printf("frame bytes: the scripted run did not end normally (status %d, %zu frames)\n", run.status,
                    run.frames.size());
        return 2;
    }

    NcursesScreen pairs;
    NcursesScreen defaults;
    if (!openNcurses(pairs, false) || !openNcurses(defaults, true)) {
        closeNcurses(pairs);
        closeNcurses(defaults);
        std::printf("frame bytes: ncurses could not open an 80x25 xterm-256color screen with 16 colours\n");
        return 2;
    }

    // ncurses draws each frame once, in its 16 colours.
    std::vector<PageGrid> grids;
    std::vector<CursorPlace> cursors;
    std::vector<std::string> ncursesPairs, ncursesDefault;
    for (const RecordedFrame& frame : run.frames) {
        PageGrid grid;
        pageCells(frame.display, grid);
        const CursorPlace cursor = visibleCursor(frame.display);
        ncursesPairs.push_back(drawNcursesFrame(pairs, grid, cursor.row, cursor.column));
        ncursesDefault.push_back(drawNcursesFrame(defaults, grid, cursor.row, cursor.column));
        grids.push_back(grid);
        cursors.push_back(cursor);
    }
    closeNcurses(pairs);
    closeNcurses(defaults);

    // The changes with goals: A and I on the result pages, one typed character.
    const int columnForward = frameCausedBy(run, "a");
    const int columnBack = frameCausedBy(run, "i");
    const int typed = frameCausedBy(run, "3");
    if (columnForward < 1 || columnBack < 1 || typed < 1) {
        std::printf("frame bytes: the run has no frame after a, i or the first typed character\n");
        return 2;
    }

    std::printf("Bytes per change, 80x25 xterm-256color, one frame per key as typed\n");
    std::printf(
        "  bound: per changed run (runs <= 4 unchanged cells apart merged) the shortest cursor move,\n"
        "  the UTF-8 bytes of every cell written, an SGR with only the parameters that change\n"
        "  wherever a written cell needs another colour (blank: background only, full block:\n"
        "  foreground only), in the same colour encoding as ours, the shortest move of a visible\n"
        "  cursor to its place. env: what the terminal needs around the cells: 2026 around a\n"
        "  change of two runs or more where the terminal takes synchronized output, the cursor's\n"
        "  showing or hiding where it appears or goes, its shape where that changes.\n"
        "  ratio: ours / (bound + env); o-cell: ours without 2026 and cursor hide/show/shape,\n"
        "  its ratio to the bound alone.\n"
        "  nc: ncurses 6.4 with 16x8 colour pairs; nc-dc: the same with use_default_colors().\n"
        "  goals: on the three named changes ours < both ncurses; on every change both ratios\n"
        "  <= 1.02, with and without mode 2026.\n");

    struct Encoding {
        const char* name;
        ColourMode colours;
    };
    const Encoding encodings[] = {
        {"--colors=pc, 24-bit colour", ColourMode::Direct24},
        {"--colors=pc, 256 colours", ColourMode::Cube256},
        {"--colors=terminal (16 SGR colours)", ColourMode::Sgr16},
    };
    bool met = true;
    for (const Encoding& palette : encodings) {
        double largest[2] = {0, 0};  // with and without synchronized output
        for (bool synchronized : {true, false}) {
            const Measured m = measureEncoding(run, grids, cursors, ncursesPairs, ncursesDefault, palette.name,
                                               palette.colours, synchronized, show, framesOut);
            met = met && m.met;
            largest[synchronized ? 0 : 1] = m.largestRatio;
        }
        const bool near = largest[0] <= kBoundFactorGoal && largest[1] <= kBoundFactorGoal;
        std::printf(
            "summary: frames, %s: every change at most %.3f x the bound with mode 2026, %.3f without (goal %.2f): "
            "%s\n",
            palette.name, largest[0], largest[1], kBoundFactorGoal, near ? "met" : "MISSED");
    }
    if (framesOut != nullptr && std::fclose(framesOut) != 0) return 2;
    std::printf("\nframe bytes: %s\n\n", met ? "all goals met" : "goal MISSED");
    return met ? 0 : 1;
}
