#include "commands/choke_drawing.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "commands/choke_writers.h"
#include "common/number_format.h"

namespace {

constexpr double kPageWidth = 210;   // A4, mm
constexpr double kPageHeight = 297;  // mm
constexpr double kMargin = 10;

// The front view, full size: its top left corner.
constexpr double kFrontTop = 30;

// The enlarged window and the figures share the page below the front view,
// from this far below its lowest dimension.
constexpr double kLowerGap = 24;
constexpr double kDetailWidth = 60;   // room for the window, mm on the page
constexpr double kDetailHeight = 85;  // mm on the page
constexpr std::array<double, 7> kDetailScales = {5, 4, 3, 2.5, 2, 1.5, 1};
constexpr double kFiguresLeft = 82;
constexpr double kFigureLine = 3.1;  // mm between the sheet's lines
constexpr double kFigureSize = 2.3;  // mm, the monospace font of the lines
// The characters of a line that fit between kFiguresLeft and the frame; a
// longer line (a warning) goes on under "warning: ".
constexpr std::size_t kFigureColumns = 84;
constexpr std::size_t kContinuationIndent = 9;

std::string mm(double value) { return shortestDecimal(value); }

std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

struct Page {
    std::string body;

    void rect(double x, double y, double width, double height, std::string_view cls) {
        body += "<rect class=\"" + std::string(cls) + "\" x=\"" + mm(x) + "\" y=\"" + mm(y) + "\" width=\"" +
                mm(width) + "\" height=\"" + mm(height) + "\"/>\n";
    }
    void line(double x1, double y1, double x2, double y2, std::string_view cls = "dim") {
        body += "<line class=\"" + std::string(cls) + "\" x1=\"" + mm(x1) + "\" y1=\"" + mm(y1) + "\" x2=\"" + mm(x2) +
                "\" y2=\"" + mm(y2) + "\"/>\n";
    }
    void text(double x, double y, std::string_view content, std::string_view cls = "label",
              std::string_view anchor = "start", bool vertical = false) {
        body += "<text class=\"" + std::string(cls) + "\" x=\"" + mm(x) + "\" y=\"" + mm(y) + "\" text-anchor=\"" +
                std::string(anchor) + "\"";
        if (vertical) body += " transform=\"rotate(-90 " + mm(x) + " " + mm(y) + ")\"";
        body += ">" + escaped(content) + "</text>\n";
    }
    // A dimension along x at height y, its witness lines from yFrom.
    void widthDimension(double x1, double x2, double y, double yFrom, const std::string& label) {
        line(x1, yFrom, x1, y + 1);
        line(x2, yFrom, x2, y + 1);
        line(x1, y, x2, y, "dim arrowed");
        text((x1 + x2) / 2, y - 1, label, "label", "middle");
    }
    // A dimension along y at x, its witness lines from xFrom.
    void heightDimension(double y1, double y2, double x, double xFrom, const std::string& label) {
        line(xFrom, y1, x + 1, y1);
        line(xFrom, y2, x + 1, y2);
        line(x, y1, x, y2, "dim arrowed");
        text(x - 1, (y1 + y2) / 2, label, "label", "middle", true);
    }
};

std::string millimetres(double value) { return sheetFigure(value) + " mm"; }

// The E-I lamination at full scale, the spacer in its joint and the winding
// in both windows.
void drawFront(Page& page, const BobbinDesign& d) {
    const double W = d.W;
    const double s = d.spacerStock;
    const double x0 = (kPageWidth - 3 * W) / 2;
    const double y0 = kFrontTop;
    const auto at = [&](double x, double y) { return mm(x0 + x) + "," + mm(y0 + y); };
    page.body += "<path class=\"lamination-e\" d=\"M" + at(0, 0) + " L" + at(3 * W, 0) + " L" + at(3 * W, 2 * W) +
                 " L" + at(2.5 * W, 2 * W) + " L" + at(2.5 * W, 0.5 * W) + " L" + at(2 * W, 0.5 * W) + " L" +
                 at(2 * W, 2 * W) + " L" + at(W, 2 * W) + " L" + at(W, 0.5 * W) + " L" + at(0.5 * W, 0.5 * W) + " L" +
                 at(0.5 * W, 2 * W) + " L" + at(0, 2 * W) + " Z\"/>\n";
    page.rect(x0, y0 + 2 * W + s, 3 * W, 0.5 * W, "lamination-i");
    page.rect(x0, y0 + 2 * W, 0.5 * W, s, "spacer");
    page.rect(x0 + W, y0 + 2 * W, W, s, "spacer");
    page.rect(x0 + 2.5 * W, y0 + 2 * W, 0.5 * W, s, "spacer");

    // The bobbin and its winding, either side of the centre leg.
    const BobbinWinding& w = d.winding;
    const double top = y0 + 0.5 * W;
    const double length = 1.5 * W;
    for (int side = 0; side < 2; ++side) {
        const double legFace = x0 + (side == 0 ? W : 2 * W);
        const double outward = side == 0 ? -1 : 1;
        const auto band = [&](double from, double width, double y, double height, std::string_view cls) {
            const double a = legFace + outward * from;
            const double b = legFace + outward * (from + width);
            page.rect(std::min(a, b), y, std::max(a, b) - std::min(a, b), height, cls);
        };
        band(0, w.wall, top, length, "bobbin");
        band(w.wall, w.spaceWidth, top, w.wall, "bobbin");
        band(w.wall, w.spaceWidth, top + length - w.wall, w.wall, "bobbin");
        band(w.wall, std::min(w.height, w.spaceWidth), top + w.wall, w.spaceHeight, "winding");
    }

    // Dimensions: overall, the centre leg, a window, the I.
    const double bottom = y0 + 2.5 * W + s;
    page.widthDimension(x0, x0 + 3 * W, bottom + 8, bottom + 1, "3W = " + millimetres(3 * W));
    page.widthDimension(x0 + W, x0 + 2 * W, y0 - 4, y0 - 1, "W = " + millimetres(W));
    page.widthDimension(x0 + 2 * W, x0 + 2.5 * W, y0 - 10, y0 + 0.5 * W, "0.5W = " + millimetres(0.5 * W));
    page.heightDimension(y0, bottom, x0 + 3 * W + 8, x0 + 3 * W + 1, millimetres(2.5 * W + s));
    page.heightDimension(y0 + 0.5 * W, y0 + 2 * W, x0 - 6, x0 - 1, "1.5W = " + millimetres(1.5 * W));
    page.heightDimension(y0 + 2 * W + s, bottom, x0 - 14, x0 - 1, millimetres(0.5 * W));
    page.text(x0 + 1.5 * W, bottom + 14,
              "E-I lamination, full size; stack " + millimetres(d.S) + "; spacer " + sheetFigure(s, 3) +
                  " mm in the joint (" + sheetFigure(d.spacer) + " calculated)",
              "label", "middle");
}

// One window at the largest scale that fits: the bobbin's walls, each layer
// of the winding as it is wound, and the spacer at the joint.
void drawWindow(Page& page, const BobbinDesign& d, double lowerTop) {
    const double W = d.W;
    const BobbinWinding& w = d.winding;
    double k = kDetailScales.back();
    for (double scale : kDetailScales) {
        if (scale * 0.5 * W <= kDetailWidth && scale * (1.5 * W + d.spacerStock) <= kDetailHeight) {
            k = scale;
            break;
        }
    }
    const double x0 = kMargin + 4;
    const double y0 = lowerTop + 6;
    const double legFace = x0 + k * 0.5 * W;  // the centre leg is on the right
    page.text(kMargin, lowerTop, "the left-hand window, scale " + shortestDecimal(k) + ":1", "heading");
    page.rect(x0, y0, k * 0.5 * W, k * 1.5 * W, "window");
    page.rect(legFace - k * w.wall, y0, k * w.wall, k * 1.5 * W, "bobbin");
    page.rect(x0, y0, k * (0.5 * W - w.wall), k * w.wall, "bobbin");
    page.rect(x0, y0 + k * (1.5 * W - w.wall), k * (0.5 * W - w.wall), k * w.wall, "bobbin");
    page.rect(x0, y0 + k * 1.5 * W, k * 0.5 * W, k * d.spacerStock, "spacer-detail");

    const double perLayer = w.turnsPerLayer * d.wire.strands * w.wireOverall;
    double turnsLeft = d.turns;
    for (int layer = 0; layer < static_cast<int>(w.layers); ++layer) {
        const double turns = std::min(turnsLeft, w.turnsPerLayer);
        turnsLeft -= turns;
        const double x = legFace - k * (w.wall + (layer + 1) * w.wireOverall);
        const double length = layer + 1 < w.layers ? perLayer : turns * d.wire.strands * w.wireOverall;
        page.rect(x, y0 + k * w.wall, k * w.wireOverall, k * length, "layer");
    }
    const double below = y0 + k * (1.5 * W + d.spacerStock) + 5;
    page.text(x0, below, wholeNumber(w.layers) + " layers of " + wholeNumber(w.turnsPerLayer) + " turns");
    page.text(x0, below + 4, sheetFigure(w.wireOverall) + " mm over the enamel");
    page.text(x0, below + 8, "winding " + millimetres(w.height) + " of " + millimetres(w.spaceWidth));
    page.text(x0, below + 12, "walls " + millimetres(w.wall) + ", spacer " + sheetFigure(d.spacerStock, 3) + " mm");
}

// The line cut at blanks into pieces of at most kFigureColumns, the
// pieces after the first indented.
std::vector<std::string> wrapped(std::string_view line) {
    std::vector<std::string> pieces;
    std::string current;
    while (line.size() + current.size() > kFigureColumns) {
        const std::size_t room = kFigureColumns - current.size();
        std::size_t cut = line.rfind(' ', room);
        if (cut == std::string_view::npos || cut == 0) cut = room;
        pieces.push_back(current + std::string(line.substr(0, cut)));
        line.remove_prefix(std::min(line.size(), cut + 1));
        current = std::string(kContinuationIndent, ' ');
    }
    pieces.push_back(current + std::string(line));
    return pieces;
}

void drawFigures(Page& page, const std::string& sheet, double lowerTop) {
    page.body += "<g class=\"figures\" xml:space=\"preserve\">\n";
    double y = lowerTop;
    std::size_t from = 0;
    while (from < sheet.size()) {
        const std::size_t end = sheet.find('\n', from);
        const std::string_view line(sheet.data() + from, end - from);
        if (line.empty()) y += kFigureLine / 2;
        if (!line.empty()) {
            for (const std::string& piece : wrapped(line)) {
                page.text(kFiguresLeft, y, piece, "figure");
                y += kFigureLine;
            }
        }
        from = end + 1;
    }
    page.body += "</g>\n";
}

}  // namespace

std::string chokeSheetSvg(const ChokeInputs& inputs, const DesignTables& tables, const ChokeChoice& choice) {
    const BobbinDesign& d = choice.chosen;
    Page page;
    page.text(kMargin, 16,
              "Choke on bobbin " + shortestDecimal(d.W) + " x " + shortestDecimal(d.S) + ": " + wholeNumber(d.turns) +
                  " turns of " + wholeNumber(d.wire.strands) + " x " + sheetFigure(d.wire.diameter, 3) +
                  " mm, spacer " + sheetFigure(d.spacerStock, 3) + " mm",
              "title");
    drawFront(page, d);
    const double lowerTop = kFrontTop + 2.5 * d.W + d.spacerStock + kLowerGap;
    drawWindow(page, d, lowerTop);
    drawFigures(page, chokeSheetText(inputs, tables, choice), lowerTop);

    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" viewBox=\"0 0 " +
           mm(kPageWidth) + " " + mm(kPageHeight) +
           "\">\n"
           "<defs><marker id=\"arrow\" viewBox=\"0 0 6 6\" refX=\"6\" refY=\"3\" markerWidth=\"2\" "
           "markerHeight=\"2\" markerUnits=\"userSpaceOnUse\" orient=\"auto-start-reverse\">"
           "<path d=\"M0,1 L6,3 L0,5 Z\" fill=\"#000\"/></marker></defs>\n"
           "<style>\n"
           "text { font-family: sans-serif; font-size: 3px; fill: #000; }\n"
           ".title { font-size: 4.2px; font-weight: bold; }\n"
           ".heading { font-size: 3.5px; font-weight: bold; }\n"
           ".figure { font-family: monospace; font-size: " +
           mm(kFigureSize) +
           "px; white-space: pre; }\n"
           ".lamination-e, .lamination-i { fill: #b8c4cc; stroke: #000; stroke-width: 0.25; }\n"
           ".spacer, .spacer-detail { fill: #e8a33c; stroke: none; }\n"
           ".bobbin { fill: #6b6b6b; stroke: none; }\n"
           ".winding { fill: #c87533; stroke: none; }\n"
           ".layer { fill: #c87533; stroke: #5a2d0c; stroke-width: 0.1; }\n"
           ".window { fill: #fff; stroke: #000; stroke-width: 0.25; }\n"
           ".dim { stroke: #000; stroke-width: 0.15; }\n"
           ".arrowed { marker-start: url(#arrow); marker-end: url(#arrow); }\n"
           "</style>\n"
           "<rect x=\"0\" y=\"0\" width=\"210\" height=\"297\" fill=\"#fff\"/>\n"
           "<rect x=\"5\" y=\"5\" width=\"200\" height=\"287\" fill=\"none\" stroke=\"#000\" stroke-width=\"0.3\"/>\n" +
           page.body + "</svg>\n";
}
