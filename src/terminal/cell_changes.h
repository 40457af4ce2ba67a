#pragma once
// The cells of a frame: the bytes that bring the terminal's cells from what
// the renderer knows it shows to the page, with the shortest cursor moves,
// colours only where they change, and runs of blanks erased where that is
// shorter than writing them.

#include <string>

#include "terminal/locale_charset.h"
#include "terminal/pen.h"
#include "terminal/terminal_cells.h"
#include "terminal/terminal_cursor.h"

// The part of the renderer's state that writing cells reads and changes.
struct CellWriter {
    PageGrid& shown;  // what the terminal's page cells show
    Pen& pen;
    TerminalCursor& cursor;
    int terminalColumns;
    const LocaleCharset* charset = nullptr;  // null: UTF-8
    bool inGraphics = false;                 // G0 is the DEC special graphics set (back to ASCII at the end)
    int terminalRows = 0;                    // 0: not known (the page is never erased to the screen's end)
    // The most bytes the output may reach (0: no limit): the writing stops
    // before the run of cells that would pass it, the first run excepted,
    // and what it left unwritten is still different from the target.
    std::size_t budget = 0;
    bool stopped = false;  // the budget stopped the writing before the last change
};

// Writes every changed cell of the first pageRows rows and records them as
// shown. mayErase false: every cell is written, none erased. Where the page
// fills the terminal and ends in blanks on one background, the changed ones
// among them may go with one erase to the end of the screen (ED). Gives the
// number of places the writing starts at (each reached by a cursor move, or
// where the cursor already was). With a charset, the cells hold what it
// shows (glyphOf), and G0 is ASCII again at the end. With a budget, the
// writing goes run by run (the cells from one cursor move to the next) and
// stops where the next run would take out past it; the cells, pen and
// cursor it leaves recorded are those of the runs written.
int writeChangedCells(CellWriter& writer, const PageGrid& target, int pageRows, bool mayErase, std::string& out);
