// The small ncurses program the start is held against: it reads a page of
// cells (as start_bench writes them), draws it on its terminal in one
// refresh() and ends. It uses nothing of the C++ library, so that it loads
// only ncurses and the C library, as a C program drawing one screen would.
//
// Usage: ncurses_start CELLS   (a page of kCellRecordBytes records, ncurses_page.h)

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstring>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "ncurses_page.h"

namespace {

bool readPage(const char* path, PageGrid& page) {
    static std::uint8_t bytes[kPageRows * kPageColumns * kCellRecordBytes];
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) return false;
    const ssize_t got = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof bytes)) return false;
    const std::uint8_t* at = bytes;
    for (auto& row : page) {
        for (TerminalCell& cell : row) {
            std::memcpy(&cell.ch, at, 4);
            cell.fg = at[4];
            cell.bg = at[5];
            at += kCellRecordBytes;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    static PageGrid page;
    if (argc != 2 || !readPage(argv[1], page)) return 2;
    std::setlocale(LC_ALL, "");
    initscr();
    noecho();
    if (!startNcursesColours(false)) {
        endwin();
        return 2;
    }
    putNcursesPage(page, 0, 0);
    refresh();
    endwin();
    return 0;
}
