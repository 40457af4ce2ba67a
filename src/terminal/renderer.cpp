#include "terminal/renderer.h"

#include <algorithm>
#include <vector>

#include "console/cp437.h"
#include "terminal/kitty_image.h"
#include "terminal/page_cells.h"
#include "terminal/sixel_image.h"

namespace {

// Unchanged cells closer than this between two changed runs are rewritten
// rather than jumped over: a cursor move costs about as much.
constexpr int kMergeGap = 4;

// The ANSI colour number of each PC colour 0-7 (ANSI orders red before blue).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A cell the terminal cannot be showing: every cell differs from it.
constexpr TerminalCell kUnknownCell{static_cast<char32_t>(0xFFFFFFFF), 0, 0};

void forgetShownCells(Renderer& r) {
    for (auto& row : r.shown) row.fill(kUnknownCell);
}

std::string csi(int count, char final) {
    std::string out = "\x1b[";
    if (count != 1) out += std::to_string(count);
    out += final;
    return out;
}

std::string cursorPosition(int row, int column) {
    if (column == 1) return row == 1 ? std::string("\x1b[H") : "\x1b[" + std::to_string(row) + "H";
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

void keepShorter(std::string& best, std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
}

// The shortest way along the current row from column `from` to `to`.
std::string horizontalMove(int from, int to) {
    if (from == to) return {};
    std::string best = "\x1b[" + std::to_string(to) + "G";
    if (to == 1) keepShorter(best, "\r");
    if (to > from) {
        keepShorter(best, csi(to - from, 'C'));
    } else {
        keepShorter(best, csi(from - to, 'D'));
        if (from - to <= 3) keepShorter(best, std::string(static_cast<std::size_t>(from - to), '\b'));
    }
    return best;
}

// Moves the terminal's cursor to (row, column) by the shortest sequence.
void moveTo(Renderer& r, int row, int column, std::string& out) {
    if (r.cursorKnown && r.cursorRow == row && r.cursorColumn == column) return;
    std::string best = cursorPosition(row, column);
    if (r.cursorKnown) {
        std::string vertical;
        if (row != r.cursorRow) {
            vertical = "\x1b[" + std::to_string(row) + "d";
            keepShorter(vertical, row > r.cursorRow ? csi(row - r.cursorRow, 'B') : csi(r.cursorRow - row, 'A'));
        }
        keepShorter(best, vertical + horizontalMove(r.cursorColumn, column));
        if (row == r.cursorRow + 1) keepShorter(best, "\r\n" + horizontalMove(1, column));
    }
    out += best;
    r.cursorKnown = true;
    r.cursorRow = row;
    r.cursorColumn = column;
}

int foregroundCode(int colour) { return colour < 8 ? 30 + kAnsi[colour] : 90 + kAnsi[colour - 8]; }
int backgroundCode(int colour) { return 40 + kAnsi[colour & 7]; }

// The SGR that makes the pen show this cell. A blank needs only its
// background, a full block only its foreground. Before a dark foreground
// after a bright one, 22 clears the intensity that the Linux console keeps.
void setPen(Renderer& r, const TerminalCell& cell, std::string& out) {
    bool needFg = cell.ch != U' ';
    bool needBg = cell.ch != U'\u2588';
    std::string params;
    if (!r.penKnown) {
        params = "0;" + std::to_string(foregroundCode(cell.fg)) + ";" + std::to_string(backgroundCode(cell.bg));
        r.penKnown = true;
        r.penFg = cell.fg;
        r.penBg = cell.bg;
    } else {
        if (needFg && cell.fg != r.penFg) {
            if (cell.fg < 8 && r.penFg >= 8) params += "22;";
            params += std::to_string(foregroundCode(cell.fg)) + ";";
            r.penFg = cell.fg;
        }
        if (needBg && cell.bg != r.penBg) {
            params += std::to_string(backgroundCode(cell.bg)) + ";";
            r.penBg = cell.bg;
        }
        if (params.empty()) return;
        params.pop_back();
    }
    out += "\x1b[" + params + "m";
}

void writeCell(Renderer& r, const TerminalCell& cell, std::string& out) {
    setPen(r, cell, out);
    out += utf8(cell.ch);
    ++r.cursorColumn;
    // In the last column the terminal waits to wrap: where the next character
    // goes differs between terminals, so the next write places the cursor.
    if (r.cursorColumn > r.columns) r.cursorKnown = false;
}

// Every run of changed cells of the page rows that the terminal shows.
void writeChangedCells(Renderer& r, const PageGrid& target, int pageRows, std::string& out) {
    for (int row = 0; row < pageRows; ++row) {
        auto& shown = r.shown[static_cast<std::size_t>(row)];
        const auto& wanted = target[static_cast<std::size_t>(row)];
        std::vector<int> changed;
        for (int c = 0; c < kPageColumns; ++c)
            if (!looksSame(shown[static_cast<std::size_t>(c)], wanted[static_cast<std::size_t>(c)])) changed.push_back(c);
        for (std::size_t i = 0; i < changed.size();) {
            int first = changed[i];
            int last = first;
            std::size_t j = i + 1;
            while (j < changed.size() && changed[j] - last - 1 <= kMergeGap) last = changed[j++];
            moveTo(r, row + 1, first + 1, out);
            for (int c = first; c <= last; ++c) {
                writeCell(r, wanted[static_cast<std::size_t>(c)], out);
                shown[static_cast<std::size_t>(c)] = wanted[static_cast<std::size_t>(c)];
            }
            i = j;
        }
    }
}

// A blank terminal in its default colours with the cursor at home. The first
// time, the user's screen is scrolled up into the scrollback rather than erased.
void clearTerminal(Renderer& r, std::string& out) {
    out += "\x1b[0m";
    if (!r.drawn) {
        out += "\x1b[r" + cursorPosition(r.rows, 1);
        out.append(static_cast<std::size_t>(r.rows), '\n');
        out += "\x1b[H";
        r.drawn = true;
    } else {
        out += "\x1b[H\x1b[2J";
    }
    r.penKnown = false;
    r.cursorKnown = true;
    r.cursorRow = 1;
    r.cursorColumn = 1;
    forgetShownCells(r);
}

void removeImage(Renderer& r, std::string& out) {
    if (r.image == TitleImage::Kitty) out += kittyDelete();
    if (r.image == TitleImage::Sixel) forgetShownCells(r);  // the cells are written again over it
    r.image = TitleImage::None;
    r.imageFactor = 0;
}

TitleImage wantedImage(const Display& d, const TerminalTraits& t) {
    if (d.mode != DisplayMode::Graphics320x200 || t.linuxConsole || glyphsMissing(d)) return TitleImage::None;
    if (t.kitty) return TitleImage::Kitty;
    if (t.sixel) return TitleImage::Sixel;
    return TitleImage::None;
}

// The whole factor that fits the picture in the page's cells. A sixel image
// keeps clear of the terminal's last row: reaching it would scroll the screen.
int pictureFactor(const TerminalTraits& t, TitleImage image, int rows) {
    if (t.cellPixelWidth <= 0 || t.cellPixelHeight <= 0) return 1;
    int usableRows = std::min(kPageRows, image == TitleImage::Sixel ? rows - 1 : rows);
    int factor = std::min(kPageColumns * t.cellPixelWidth / kPixelWidth, usableRows * t.cellPixelHeight / kPixelHeight);
    return std::max(1, factor);
}

std::string userShapeParameter(std::string_view shape) {
    if (shape.substr(0, 2) == "\x1b[") shape.remove_prefix(2);
    std::string digits;
    for (char c : shape) {
        if (c < '0' || c > '9') break;
        digits += c;
    }
    return digits.empty() ? std::string("0") : digits;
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

std::string renderNotice(Renderer& r) {
    if (r.noticeShown) return {};
    std::string out = "\x1b[?2026h";
    removeImage(r, out);
    if (r.cursorShown) {
        out += "\x1b[?25l";
        r.cursorShown = false;
    }
    clearTerminal(r, out);
    std::vector<std::string> lines = wrapWords(smallTerminalNotice(r.columns, r.rows), r.columns);
    int top = std::max(1, (r.rows - static_cast<int>(lines.size())) / 2 + 1);
    for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) <= r.rows; ++i) {
        out += cursorPosition(top + static_cast<int>(i), (r.columns - static_cast<int>(lines[i].size())) / 2 + 1);
        out += lines[i];
    }
    out += "\x1b[?2026l";
    r.cursorKnown = false;
    r.noticeShown = true;
    r.valid = false;  // a terminal large enough again gets the whole page
    return out;
}

}  // namespace

std::string smallTerminalNotice(int columns, int rows) {
    return "reattanze richiede un terminale di almeno 80x24 (ora " + std::to_string(columns) + "x" +
           std::to_string(rows) + ")";
}

std::string cursorShapeSequence(const TerminalTraits& traits, CursorShape shape, std::string_view userShape) {
    switch (shape) {
        case CursorShape::Underline: return traits.linuxConsole ? "\x1b[?2c" : "\x1b[4 q";
        case CursorShape::HalfBlock: return traits.linuxConsole ? "\x1b[?4c" : "\x1b[2 q";
        case CursorShape::Start: break;
    }
    return traits.linuxConsole ? std::string("\x1b[?0c") : "\x1b[" + userShapeParameter(userShape) + " q";
}

std::string renderFrame(Renderer& r, const Display& d, const TerminalTraits& t, int terminalColumns, int terminalRows) {
    int columns = terminalColumns > 0 ? terminalColumns : kPageColumns;
    int rows = terminalRows > 0 ? terminalRows : kPageRows;
    if (columns != r.columns || rows != r.rows) forceFullRedraw(r);
    r.columns = columns;
    r.rows = rows;
    if (columns < kPageColumns || rows < kMinimumRows) return renderNotice(r);
    r.noticeShown = false;

    TitleImage image = wantedImage(d, t);
    int factor = image == TitleImage::None ? 0 : pictureFactor(t, image, rows);
    std::string out;
    if (!r.valid) {
        removeImage(r, out);
        clearTerminal(r, out);
        r.valid = true;
    }
    if (r.image != TitleImage::None && (r.image != image || r.imageFactor != factor)) removeImage(r, out);

    PageGrid target;
    if (image == TitleImage::None) {
        pageCells(d, target);
    } else {
        blankPage(target);
    }
    writeChangedCells(r, target, std::min(kPageRows, rows), out);

    if (image != TitleImage::None) {
        TitlePicture picture;
        shownPicture(d, picture);
        if (r.image != image || picture != r.imagePicture) {
            moveTo(r, 1, 1, out);
            if (image == TitleImage::Sixel) {
                out += encodeSixel(picture, factor);
                r.cursorKnown = false;  // the terminal moves the cursor past the image
            } else if (t.cellPixelWidth > 0 && t.cellPixelHeight > 0) {
                out += kittyImage(picture, factor, 0, 0);
            } else {
                out += kittyImage(picture, 1, kPageColumns, std::min(kPageRows, rows));
            }
            r.image = image;
            r.imageFactor = factor;
            r.imagePicture = picture;
        }
    }

    // The cursor is hidden while cells change, so it is never seen jumping.
    std::string frame;
    if (r.cursorShown && !out.empty()) {
        frame += "\x1b[?25l";
        r.cursorShown = false;
    }
    frame += out;
    if (d.cursorShape != r.shapeShown || (!r.cursorStateKnown && d.cursorShape != CursorShape::Start)) {
        frame += cursorShapeSequence(t, d.cursorShape, r.userCursorShape);
        r.shapeShown = d.cursorShape;
    }
    bool visible = d.cursorVisible && d.mode == DisplayMode::Text;
    if (visible) {
        int row = std::clamp(d.cursorRow, 1, std::min({d.rows, kPageRows, rows}));
        int column = std::clamp(d.cursorColumn, 1, d.width);  // a pending cursor shows in the last column
        if (d.width <= kPageColumns / 2) column = 2 * column - 1;
        moveTo(r, row, column, frame);
        if (!r.cursorShown || !r.cursorStateKnown) frame += "\x1b[?25h";
    } else if (r.cursorShown || !r.cursorStateKnown) {
        frame += "\x1b[?25l";
    }
    r.cursorShown = visible;
    r.cursorStateKnown = true;
    if (frame.empty()) return frame;
    return "\x1b[?2026h" + frame + "\x1b[?2026l";
}

void forceFullRedraw(Renderer& renderer) {
    renderer.valid = false;
    renderer.noticeShown = false;
    // After a stop and continue the terminal has had the restore bytes and a
    // new start: its cursor is not what the last frame left.
    renderer.cursorStateKnown = false;
}

std::string startSequence(const TerminalTraits&) { return "\x1b[?2004h\x1b[?25l"; }

std::string endSequence(const Renderer& r, const TerminalTraits& t, std::string_view savedCursorShape) {
    std::string out = "\x1b[?2026l";  // should a frame have been cut off
    if (r.image == TitleImage::Kitty) out += kittyDelete();
    out += "\x1b[0m";
    out += cursorShapeSequence(t, CursorShape::Start, savedCursorShape);
    out += "\x1b[?25h";
    if (r.columns > 0 && r.rows > 0) {
        int lastRow = r.noticeShown ? r.rows : std::min(kMinimumRows, r.rows);
        out += lastRow < r.rows ? cursorPosition(lastRow + 1, 1) : cursorPosition(r.rows, 1) + "\r\n";
    }
    out += "\x1b[?2004l";
    return out;
}
