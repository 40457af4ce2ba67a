#include "ncurses_frames.h"

#include <clocale>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "ncurses_page.h"

namespace {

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
    if (!startNcursesColours(defaultColours)) return false;
    s.written = fileSize(s.out);
    return LINES == kPageRows && COLS == kPageColumns;
}

std::string drawNcursesFrame(NcursesScreen& s, const PageGrid& page, int cursorRow, int cursorColumn) {
    set_term(static_cast<SCREEN*>(s.screen));
    putNcursesPage(page, cursorRow, cursorColumn);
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
