#include "ncurses_frames.h"

#include <clocale>
#include <cstdlib>
#include <cwchar>

#include <sys/stat.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

namespace {

// Curses colour numbers follow ANSI order (red before blue); the PC's do not.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short cursesColour(int pc) { return static_cast<short>(kCursesColour[pc & 7] + (pc >= 8 ? 8 : 0)); }

// One pair per foreground 0-15 and background 0-7.
short pairOf(int fg, int bg) { return static_cast<short>(1 + fg * 8 + bg); }

long fileSize(std::FILE* file) {
    std::fflush(file);
    struct stat st {};
    if (::fstat(fileno(file), &st) != 0) return 0;
    return static_cast<long>(st.st_size);
}

}  // namespace

bool openNcurses(NcursesScreen& s, bool defaultColours) {
    std::setlocale(LC_ALL, "C.UTF-8");
    ::setenv("COLUMNS", "80", 1);
    ::setenv("LINES", "25", 1);
    s.out = std::tmpfile();
    s.in = std::fopen("/dev/null", "r");
    if (s.out == nullptr || s.in == nullptr) return false;
    SCREEN* screen = newterm("xterm-256color", s.out, s.in);
    if (screen == nullptr) return false;
    s.screen = screen;
    set_term(screen);
    typeahead(-1);  // no input to look ahead at
    noecho();
    if (!has_colors() || start_color() != OK || COLORS < 16 || COLOR_PAIRS < 129) return false;
    // The terminal's own colours as pair 0: ncurses then resets with SGR 39;49 alone.
    if (defaultColours && use_default_colors() != OK) return false;
    for (int fg = 0; fg < 16; ++fg) {
        for (int bg = 0; bg < 8; ++bg) init_pair(pairOf(fg, bg), cursesColour(fg), cursesColour(bg));
    }
    s.written = fileSize(s.out);
    return LINES == kPageRows && COLS == kPageColumns;
}

std::string drawNcursesFrame(NcursesScreen& s, const PageGrid& page, int cursorRow, int cursorColumn) {
    set_term(static_cast<SCREEN*>(s.screen));
    for (int r = 0; r < kPageRows; ++r) {
        for (int c = 0; c < kPageColumns; ++c) {
            const TerminalCell& cell = page[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            wchar_t text[2] = {static_cast<wchar_t>(cell.ch), L'\0'};
            cchar_t cc;
            setcchar(&cc, text, A_NORMAL, pairOf(cell.fg, cell.bg), nullptr);
            // The bottom right cell answers ERR (the cursor cannot advance) but is drawn.
            mvadd_wch(r, c, &cc);
        }
    }
    if (cursorRow > 0) {
        curs_set(1);
        move(cursorRow - 1, cursorColumn - 1);
    } else {
        curs_set(0);
    }
    refresh();
    long now = fileSize(s.out);
    std::string bytes(static_cast<std::size_t>(now - s.written), '\0');
    ssize_t got = ::pread(fileno(s.out), bytes.data(), bytes.size(), s.written);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    s.written = now;
    return bytes;
}

void closeNcurses(NcursesScreen& s) {
    if (s.screen != nullptr) {
        set_term(static_cast<SCREEN*>(s.screen));
        endwin();
        delscreen(static_cast<SCREEN*>(s.screen));
        s.screen = nullptr;
    }
    if (s.out != nullptr) std::fclose(s.out);
    if (s.in != nullptr) std::fclose(s.in);
    s.out = nullptr;
    s.in = nullptr;
}
