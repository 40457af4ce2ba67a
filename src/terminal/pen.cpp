#include "terminal/pen.h"

#include "terminal/sgr_colours.h"

// With the 16 SGR colours, 22 goes before a dark foreground after a bright
// one: the Linux console keeps the intensity that 90-97 set.
std::string penChange(Pen& pen, const TerminalCell& cell) {
    const bool needFg = cell.ch != U' ';
    const bool needBg = cell.ch != U'\u2588';
    std::string params;
    if (!pen.known) {
        params = "0;" + foregroundParameters(pen.mode, cell.fg) + ";" + backgroundParameters(pen.mode, cell.bg);
        pen = Pen{true, cell.fg, cell.bg, pen.mode};
    } else {
        if (needFg && cell.fg != pen.fg) {
            if (pen.mode == ColourMode::Sgr16 && cell.fg < 8 && pen.fg >= 8) params += "22;";
            params += foregroundParameters(pen.mode, cell.fg) + ";";
            pen.fg = cell.fg;
        }
        if (needBg && cell.bg != pen.bg) {
            params += backgroundParameters(pen.mode, cell.bg) + ";";
            pen.bg = cell.bg;
        }
        if (params.empty()) return {};
        params.pop_back();
    }
    return "\x1b[" + params + "m";
}

void forgetPen(Pen& pen, ColourMode mode) { pen = Pen{false, 7, 0, mode}; }
