#include "terminal/renderer.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "common/ascii_text.h"
#include "terminal/cell_changes.h"
#include "terminal/kitty_image.h"
#include "terminal/locale_charset.h"
#include "terminal/page_cells.h"
#include "terminal/page_rows.h"
#include "terminal/picture_changes.h"
#include "terminal/picture_placement.h"
#include "terminal/session_modes.h"
#include "terminal/sixel_image.h"
#include "terminal/title_text.h"

namespace {

// The most a frame's cells may be and still reach the terminal in one read:
// Linux hands a write to a terminal on in pieces of 2048 bytes
// (iterate_tty_write in drivers/tty/tty_io.c), and the terminal's reader may
// wake between them.
constexpr std::size_t kOneReadBytes = 2048;
// The most the cursor's move and showing after the cells take: CUP to row
// 25, column 80 and DECTCEM.
constexpr std::size_t kCursorTailBytes = 14;

// A cell the terminal cannot be showing: every cell differs from it.
constexpr TerminalCell kUnknownCell{static_cast<char32_t>(0xFFFFFFFF), 0, 0};

void forgetShownCells(ShownPage& page) {
    for (auto& row : page.cells) row.fill(kUnknownCell);
}

// The terminal no longer shows what the renderer knows: the next frame
// redraws everything and gives the cursor its look again.
void forgetTerminal(RendererState& s) {
    s.page.valid = false;
    s.page.noticeShown = false;
    s.cursor.lookKnown = false;
    if (s.cursorColour != kTerminalCursorColour) s.cursorColour = kUnknownCursorColour;
}

// A blank terminal in its default colours with the cursor at home. The first
// time, the user's screen is scrolled up into the scrollback rather than erased.
void clearTerminal(RendererState& s, std::string& out) {
    out += "\x1b[0m";
    if (!s.page.drawn) {
        out += "\x1b[r" + cursorPosition(s.page.rows, 1);
        out.append(static_cast<std::size_t>(s.page.rows), '\n');
        out += "\x1b[H";
        s.page.drawn = true;
    } else {
        out += "\x1b[H\x1b[2J";
    }
    forgetPen(s.pen, s.pen.mode);
    placeCursor(s.cursor, 1, 1);
    forgetShownCells(s.page);
}

void removePicture(RendererState& s, std::string& out) {
    if (s.picture.image == TitleImage::Kitty) out += kittyDelete();
    if (s.picture.image == TitleImage::Sixel) forgetShownCells(s.page);  // the cells are written again over it
    s.picture.image = TitleImage::None;
    s.picture.place = PicturePlacement{};
}

void hideTerminalCursor(TerminalCursor& cursor, std::string& out) {
    out += "\x1b[?25l";
    cursor.shown = false;
}

std::string userShapeParameter(std::string_view shape, int fallback) {
    if (shape.substr(0, 2) == "\x1b[") shape.remove_prefix(2);
    std::string digits;
    for (char c : shape) {
        if (!isDigit(c)) break;
        digits += c;
    }
    return digits.empty() ? std::to_string(fallback) : digits;
}

std::vector<std::string> wrapWords(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        while (static_cast<int>(line.size()) > width) {
            lines.push_back(line.substr(0, static_cast<std::size_t>(width)));
            line.erase(0, static_cast<std::size_t>(width));
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The small terminal's notice, once, in place of the page, and again where
// the rows it names change.
std::string renderNotice(RendererState& s, const TerminalTraits& t, int rowsNeeded) {
    if (s.page.noticeShown && s.page.noticeRows == rowsNeeded) return {};
    std::string out = t.synchronizedOutput ? "\x1b[?2026h" : "";
    removePicture(s, out);
    if (s.cursor.shown) hideTerminalCursor(s.cursor, out);
    clearTerminal(s, out);
    const int columns = s.page.columns;
    const int rows = s.page.rows;
    std::vector<std::string> lines = wrapWords(smallTerminalNotice(columns, rows, rowsNeeded), columns);
    int top = std::max(1, (rows - static_cast<int>(lines.size())) / 2 + 1);
    for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) <= rows; ++i) {
        out += cursorPosition(top + static_cast<int>(i), (columns - static_cast<int>(lines[i].size())) / 2 + 1);
        out += lines[i];
    }
    if (t.synchronizedOutput) out += "\x1b[?2026l";
    forgetPlace(s.cursor);
    s.page.noticeShown = true;
    s.page.noticeRows = rowsNeeded;
    s.page.valid = false;  // a terminal large enough again gets the whole page
    return out;
}

// A new size or a new colour mode: every cell is shown anew.
void followTerminal(RendererState& s, const TerminalTraits& t, int columns, int rows) {
    if (columns != s.page.columns || rows != s.page.rows) forgetTerminal(s);
    if (t.colours != s.pen.mode) {
        forgetTerminal(s);
        forgetPen(s.pen, t.colours);
    }
    s.page.columns = columns;
    s.page.rows = rows;
}

// The title as a picture where the terminal shows pixels and one fits.
struct TitlePlan {
    TitleImage image = TitleImage::None;
    PicturePlacement place{};
};

TitlePlan planTitle(const Display& d, const TerminalTraits& t, int rows) {
    const TitleImage image = titleImageFor(t);
    if (d.mode != DisplayMode::Graphics320x200 || image == TitleImage::None || glyphsMissing(d)) return {};
    TitlePlan plan;
    plan.image = image;
    plan.place = placePicture(t, plan.image, rows);
    if (plan.place.factor == 0) return {};  // no picture the terminal takes fits: the text title
    return plan;
}

// What goes before the cells: everything when the terminal's screen is not
// known (the first frame, a resize, a continue), and a picture that is no
// longer wanted where it stands.
struct Clearing {
    bool whole = false;        // the screen was cleared
    bool pictureGone = false;  // a picture was taken away
    bool mayErase = true;      // blanks may be erased rather than written
};

Clearing clearWhatGoes(RendererState& s, const TerminalTraits& t, const TitlePlan& plan, std::string& out) {
    Clearing cleared;
    const bool pictureMoves = s.picture.image != plan.image || s.picture.place != plan.place;
    cleared.pictureGone = s.picture.image != TitleImage::None && (!s.page.valid || pictureMoves);
    // Cells over a sixel picture are written, never erased: not every
    // terminal takes an erase as covering the picture.
    cleared.mayErase = t.backgroundErase && !(cleared.pictureGone && s.picture.image == TitleImage::Sixel);
    cleared.whole = !s.page.valid;
    if (cleared.whole) {
        removePicture(s, out);
        clearTerminal(s, out);
        s.page.valid = true;
    }
    if (cleared.pictureGone) removePicture(s, out);
    return cleared;
}

// The cells the page wants: the display's from its row firstRow on, or
// blanks under a picture.
void targetCells(RendererState& s, const Display& d, const TitlePlan& plan, int rows, int firstRow, PageGrid& target) {
    if (plan.image != TitleImage::None) {
        blankPage(target);
        return;
    }
    if (d.mode == DisplayMode::Graphics320x200) {
        updateTitleTextCells(d, s.titleText);
        target = s.titleText.grid;
    } else {
        pageCells(d, target, firstRow);
    }
    if (d.mode == DisplayMode::Graphics320x200 && rows < kPageRows) fitTitleRows(d, target, rows);
}

// In a charset other than UTF-8, each cell holds what the terminal will show
// for its character, so that cells are compared as they look.
void showInCharset(const LocaleCharset& charset, PageGrid& target) {
    for (auto& row : target) {
        for (TerminalCell& cell : row) cell.ch = glyphOf(charset, cell.ch).shown;
    }
}

// Sends the picture where it is new or its pixels changed; true when sent.
bool sendPicture(RendererState& s, const Display& d, const TerminalTraits& t, const TitlePlan& plan, int rows,
                 std::string& out) {
    if (plan.image == TitleImage::None) return false;
    TitlePicture pixels;
    shownPicture(d, pixels);
    if (s.picture.image == plan.image && pixels == s.picture.pixels) return false;
    const PicturePlacement& place = plan.place;
    if (plan.image == TitleImage::Kitty && s.picture.image == TitleImage::Kitty && t.kittyFrames) {
        // The image stands where it should (else it was removed above): only
        // the changes go, at the image's own factor (1 where the terminal fits
        // it to the page's cells).
        out += kittyImageUpdate(pixels, changedRectangles(s.picture.pixels, pixels), place.factor);
        s.picture.pixels = pixels;
        return true;
    }
    moveTo(s.cursor, place.row, place.column, out);
    if (plan.image == TitleImage::Sixel) {
        out += encodeSixel(pixels, place.factor, place.offsetX, place.offsetY);
        forgetPlace(s.cursor);  // the terminal moves the cursor past the image
    } else if (t.cellPixelWidth > 0 && t.cellPixelHeight > 0) {
        out += kittyImage(pixels, place.factor, 0, 0, place.offsetX, place.offsetY);
    } else {
        out += kittyImage(pixels, 1, kPageColumns, std::min(kPageRows, rows), 0, 0);
    }
    s.picture = ShownPicture{plan.image, place, pixels};
    return true;
}

// The text colour of the cell the cursor stands on (a pending cursor on the
// last column's).
int foregroundUnderCursor(const Display& d) {
    const ScreenCell& cell = d.cellAt(std::clamp(d.cursorRow, 1, d.rows), std::clamp(d.cursorColumn, 1, d.width));
    return cell.attr & 0x0f;
}

// The cursor's look and place around the frame's cells, and the frame
// wrapped where it needs to be.
//
// A small frame goes out bare: the cells change in at most one place,
// reached by at most one cursor move, and the cursor then takes at most one
// more move to its place (a typed character, a deleted one, a moved
// cursor). The terminal shows such a frame as one step however it reads it,
// so synchronized output and hiding the cursor would only add bytes. Every
// other frame (several places, a full redraw, a picture) is wrapped in
// synchronized output (mode 2026, where the terminal said it supports it),
// so it never tears; the terminal then shows the cursor only where the frame
// leaves it, so a cursor that stays visible is not hidden.
//
// Without synchronized output a terminal paints between the reads it takes
// the frame in, never inside one: a frame that goes to the terminal in one
// piece (kOneReadBytes) shows its cursor only where it ends, as if wrapped,
// and a visible cursor stays shown. A longer frame may be seen half written,
// so the cursor is hidden while its cells change and is never seen jumping.
std::string finishFrame(RendererState& s, const Display& d, const TerminalTraits& t, int rows, int firstRow,
                        const std::string& cells, bool small) {
    TerminalCursor& cursor = s.cursor;
    const bool visible = d.cursorVisible && d.mode == DisplayMode::Text;
    const bool wrapped = !small && t.synchronizedOutput;
    // What follows the cells: the cursor's shape, then its place and look.
    std::string after;
    if (d.cursorShape != cursor.shape || (!cursor.lookKnown && d.cursorShape != CursorShape::Start)) {
        after += cursorShapeSequence(t, d.cursorShape, s.userCursorShape);
        cursor.shape = d.cursorShape;
        s.shapeSent = true;
    }
    const bool takenWhole = small || wrapped || cells.size() + after.size() + kCursorTailBytes <= kOneReadBytes;
    std::string frame;
    if (cursor.shown && !cells.empty() && (!visible || !takenWhole)) hideTerminalCursor(cursor, frame);
    frame += cells;
    frame += after;
    if (visible) {
        const int shownRows = std::min({d.rows, kPageRows, rows + firstRow - 1}) - (firstRow - 1);
        int row = std::clamp(d.cursorRow - (firstRow - 1), 1, shownRows);
        int column = std::clamp(d.cursorColumn, 1, d.width);  // a pending cursor shows in the last column
        if (d.width <= kPageColumns / 2) column = 2 * column - 1;
        moveTo(cursor, row, column, frame);
        if (t.cursorColour) setCursorColour(s.cursorColour, foregroundUnderCursor(d), frame);
        if (!cursor.shown || !cursor.lookKnown) frame += "\x1b[?25h";
    } else if (cursor.shown || !cursor.lookKnown) {
        frame += "\x1b[?25l";
    }
    cursor.shown = visible;
    cursor.lookKnown = true;
    if (frame.empty() || !wrapped) return frame;
    return "\x1b[?2026h" + frame + "\x1b[?2026l";
}

}  // namespace

std::string smallTerminalNotice(int columns, int rows, int rowsNeeded) {
    return "reattanze richiede un terminale di almeno 80x" + std::to_string(rowsNeeded) + " (ora " +
           std::to_string(columns) + "x" + std::to_string(rows) + ")";
}

std::string cursorShapeSequence(const TerminalTraits& traits, CursorShape shape, std::string_view userShape) {
    switch (shape) {
    case CursorShape::Underline: return traits.linuxConsole ? "\x1b[?2c" : "\x1b[4 q";
    case CursorShape::HalfBlock: return traits.linuxConsole ? "\x1b[?4c" : "\x1b[2 q";
    case CursorShape::Start: break;
    }
    return traits.linuxConsole ? std::string("\x1b[?0c")
                               : "\x1b[" + userShapeParameter(userShape, traits.defaultCursorShape) + " q";
}

std::string renderFrame(Renderer& r, const Display& d, const TerminalTraits& t, int terminalColumns, int terminalRows) {
    return renderFramePiece(r, d, t, terminalColumns, terminalRows, 0).bytes;
}

FramePiece renderFramePiece(Renderer& r, const Display& d, const TerminalTraits& t, int terminalColumns,
                            int terminalRows, std::size_t budget) {
    assert(d.width == kPageColumns || d.width == kPageColumns / 2);
    assert(d.rows >= 1);
    RendererState& s = r.state_;
    const int columns = terminalColumns > 0 ? terminalColumns : kPageColumns;
    const int rows = terminalRows > 0 ? terminalRows : kPageRows;
    followTerminal(s, t, columns, rows);
    const int needed = rowsNeeded(d);
    if (columns < kPageColumns || rows < needed) return FramePiece{renderNotice(s, t, needed), true};
    s.page.noticeShown = false;
    const int firstRow = firstShownRow(d, rows);

    const TitlePlan plan = planTitle(d, t, rows);
    std::string cells;
    const Clearing cleared = clearWhatGoes(s, t, plan, cells);
    PageGrid target;
    targetCells(s, d, plan, rows, firstRow, target);
    if (t.charset != nullptr) showInCharset(*t.charset, target);
    CellWriter writer{s.page.cells, s.pen, s.cursor, columns, t.charset};
    writer.terminalRows = rows;
    if (plan.image == TitleImage::None) writer.budget = budget;
    const int pieces =
        writeChangedCells(writer, target, std::min(kPageRows - (firstRow - 1), rows), cleared.mayErase, cells);
    const bool pictureSent = sendPicture(s, d, t, plan, rows, cells);
    const bool small = !cleared.whole && !cleared.pictureGone && !pictureSent && pieces <= 1;
    return FramePiece{finishFrame(s, d, t, rows, firstRow, cells, small), !writer.stopped};
}

void forceFullRedraw(Renderer& renderer) {
    // After a stop and continue the terminal has had the restore bytes and a
    // new start: its cursor is not what the last frame left.
    forgetTerminal(renderer.state_);
}

std::string startSequence(const TerminalTraits& traits) { return "\x1b[?2004h\x1b[?25l" + keypadTransmitOn(traits); }

namespace {

// The end sequence; cut: the terminal may hold any part of the last frame.
std::string endBytes(const RendererState& s, const TerminalTraits& t, std::string_view savedCursorShape, bool cut) {
    std::string out;
    if (cut) {
        out += "\x18\x1b\\";
        if (t.synchronizedOutput) out += "\x1b[?2026l";
    }
    if (t.charset != nullptr) out += kAsciiCharset;
    if (s.picture.image == TitleImage::Kitty || (cut && t.kitty)) out += kittyDelete();
    out += "\x1b[0m";
    // The user's cursor shape and a shown cursor, unless the last frame left
    // them so. A shape the terminal did not report is best left alone: the
    // terminal still has it unless the run changed it.
    const bool lookKnown = s.cursor.lookKnown && !cut;
    const bool shapeToGiveBack = !savedCursorShape.empty() || s.shapeSent;
    if (shapeToGiveBack && (s.cursor.shape != CursorShape::Start || !lookKnown))
        out += cursorShapeSequence(t, CursorShape::Start, savedCursorShape);
    if (!s.cursor.shown || !lookKnown) out += "\x1b[?25h";
    int cursorColour = s.cursorColour;
    giveBackCursorColour(cursorColour, out);
    if (s.page.columns > 0 && s.page.rows > 0) {
        // The page's last row: 24, or the terminal's last where it has 23 or 24.
        int lastRow = s.page.noticeShown ? s.page.rows : std::min(kViewportRows, s.page.rows);
        out += lastRow < s.page.rows ? cursorPosition(lastRow + 1, 1) : cursorPosition(s.page.rows, 1) + "\r\n";
        // The row of the shell's prompt in the terminal's own colours (SGR 0
        // above), not the page's black: a light theme shows the difference.
        out += "\x1b[K";
    }
    out += keypadTransmitOff(t);
    out += "\x1b[?2004l";
    return out;
}

}  // namespace

std::string endSequence(const Renderer& r, const TerminalTraits& t, std::string_view savedCursorShape) {
    // Frames go out whole, so no synchronized output is left open to end.
    return endBytes(r.state_, t, savedCursorShape, false);
}

std::string endSequenceAfterCutFrame(const Renderer& r, const TerminalTraits& t, std::string_view savedCursorShape) {
    return endBytes(r.state_, t, savedCursorShape, true);
}
