#include "ncurses_page.h"

#include <cwchar>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

namespace {

// Curses colour numbers follow ANSI order (red before blue); the PC's do not.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short cursesColour(int pc) { return static_cast<short>(kCursesColour[pc & 7] + (pc >= 8 ? 8 : 0)); }

// One pair per foreground 0-15 and background 0-7.
short pairOf(int fg, int bg) { return static_cast<short>(1 + fg * 8 + bg); }

}  // namespace

bool startNcursesColours(bool defaultColours) {
    if (!has_colors() || start_color() != OK || COLORS < 16 || COLOR_PAIRS < 129) return false;
    // The terminal's own colours as pair 0: ncurses then resets with SGR 39;49 alone.
    if (defaultColours && use_default_colors() != OK) return false;
    for (int fg = 0; fg < 16; ++fg) {
        for (int bg = 0; bg < 8; ++bg) init_pair(pairOf(fg, bg), cursesColour(fg), cursesColour(bg));
    }
    return true;
}

void putNcursesPage(const PageGrid& page, int cursorRow, int cursorColumn) {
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
}
