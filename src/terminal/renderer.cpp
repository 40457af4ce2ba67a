#include "terminal/renderer.h"

#include <algorithm>
#include <vector>

#include "terminal/cell_changes.h"
#include "terminal/kitty_image.h"
#include "terminal/page_cells.h"
#include "terminal/picture_placement.h"
#include "terminal/sixel_image.h"
#include "terminal/title_text.h"

namespace {

// A cell the terminal cannot be showing: every cell differs from it.
constexpr TerminalCell kUnknownCell{static_cast<char32_t>(0xFFFFFFFF), 0, 0};

void forgetShownCells(Renderer& r) {
    for (auto& row : r.shown) row.fill(kUnknownCell);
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
    r.imagePlace = PicturePlacement{};
}

TitleImage wantedImage(const Display& d, const TerminalTraits& t) {
    if (d.mode != DisplayMode::Graphics320x200 || t.linuxConsole || glyphsMissing(d)) return TitleImage::None;
    if (t.kitty) return TitleImage::Kitty;
    if (t.sixel) return TitleImage::Sixel;
    return TitleImage::None;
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

std::string renderNotice(Renderer& r, const TerminalTraits& t) {
    if (r.noticeShown) return {};
    std::string out = t.synchronizedOutput ? "\x1b[?2026h" : "";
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
    if (t.synchronizedOutput) out += "\x1b[?2026l";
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
    if (t.colours != r.colours) forceFullRedraw(r);  // every cell shows its colour anew
    r.colours = t.colours;
    r.columns = columns;
    r.rows = rows;
    if (columns < kPageColumns || rows < kMinimumRows) return renderNotice(r, t);
    r.noticeShown = false;

    TitleImage image = wantedImage(d, t);
    PicturePlacement place;
    if (image != TitleImage::None) place = placePicture(t, image, rows);
    if (place.factor == 0) image = TitleImage::None;  // no picture the terminal takes fits: the text title
    std::string out;
    // Cells over a sixel picture are written, never erased: not every
    // terminal takes an erase as covering the picture.
    bool pictureChanged = r.image != TitleImage::None && (!r.valid || r.image != image || r.imagePlace != place);
    bool leavingSixel = pictureChanged && r.image == TitleImage::Sixel;
    bool whole = !r.valid;
    if (whole) {
        removeImage(r, out);
        clearTerminal(r, out);
        r.valid = true;
    }
    if (r.image != TitleImage::None && (r.image != image || r.imagePlace != place)) removeImage(r, out);

    PageGrid target;
    if (image == TitleImage::None) {
        pageCells(d, target);
        if (d.mode == DisplayMode::Graphics320x200 && rows < kPageRows) foldTitleBottomRow(d, target);
    } else {
        blankPage(target);
    }
    int pieces = writeChangedCells(r, target, std::min(kPageRows, rows), !leavingSixel && t.backgroundErase, out);

    if (image != TitleImage::None) {
        TitlePicture picture;
        shownPicture(d, picture);
        if (r.image != image || picture != r.imagePicture) {
            moveTo(r, place.row, place.column, out);
            if (image == TitleImage::Sixel) {
                out += encodeSixel(picture, place.factor, place.offsetX, place.offsetY);
                r.cursorKnown = false;  // the terminal moves the cursor past the image
            } else if (t.cellPixelWidth > 0 && t.cellPixelHeight > 0) {
                out += kittyImage(picture, place.factor, 0, 0, place.offsetX, place.offsetY);
            } else {
                out += kittyImage(picture, 1, kPageColumns, std::min(kPageRows, rows), 0, 0);
            }
            r.image = image;
            r.imagePlace = place;
            r.imagePicture = picture;
            pictureChanged = true;
        }
    }

    // A small frame goes out bare: the cells change in at most one place,
    // reached by at most one cursor move, and the cursor then takes at most
    // one more move to its place (a typed character, a deleted one, a moved
    // cursor). The terminal shows such a frame as one step however it reads
    // it, so synchronized output and hiding the cursor would only add bytes.
    // Every other frame (several places, a full redraw, a picture) is wrapped
    // in synchronized output (mode 2026, where the terminal said it supports
    // it) with the cursor hidden while cells change, so it never tears and
    // the cursor is never seen jumping.
    bool small = !whole && !pictureChanged && pieces <= 1;
    bool visible = d.cursorVisible && d.mode == DisplayMode::Text;
    std::string frame;
    if (r.cursorShown && !out.empty() && (!small || !visible)) {
        frame += "\x1b[?25l";
        r.cursorShown = false;
    }
    frame += out;
    if (d.cursorShape != r.shapeShown || (!r.cursorStateKnown && d.cursorShape != CursorShape::Start)) {
        frame += cursorShapeSequence(t, d.cursorShape, r.userCursorShape);
        r.shapeShown = d.cursorShape;
    }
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
    if (frame.empty() || small || !t.synchronizedOutput) return frame;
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
    // Frames go out whole, so no synchronized output is left open to end.
    std::string out;
    if (r.image == TitleImage::Kitty) out += kittyDelete();
    out += "\x1b[0m";
    // The user's cursor shape and a shown cursor, unless the last frame left them so.
    if (r.shapeShown != CursorShape::Start || !r.cursorStateKnown)
        out += cursorShapeSequence(t, CursorShape::Start, savedCursorShape);
    if (!r.cursorShown || !r.cursorStateKnown) out += "\x1b[?25h";
    if (r.columns > 0 && r.rows > 0) {
        int lastRow = r.noticeShown ? r.rows : std::min(kMinimumRows, r.rows);
        out += lastRow < r.rows ? cursorPosition(lastRow + 1, 1) : cursorPosition(r.rows, 1) + "\r\n";
        // The row of the shell's prompt in the terminal's own colours (SGR 0
        // above), not the page's black: a light theme shows the difference.
        out += "\x1b[K";
    }
    out += "\x1b[?2004l";
    return out;
}
