#include "terminal/picture_placement.h"

#include <algorithm>

#include "console/display.h"
#include "terminal/terminal_cells.h"

namespace {

// The largest whole factor within `limit` pixels across and down (0: no limit).
int factorWithin(int limitWidth, int limitHeight) {
    int factor = 1 << 20;
    if (limitWidth > 0) factor = std::min(factor, limitWidth / kPixelWidth);
    if (limitHeight > 0) factor = std::min(factor, limitHeight / kPixelHeight);
    return factor;
}

}  // namespace

PicturePlacement placePicture(const TerminalTraits& t, TitleImage image, int terminalRows) {
    const int cellWidth = t.cellPixelWidth;
    const int cellHeight = t.cellPixelHeight;
    const int limit = factorWithin(t.maxGraphicWidth, t.maxGraphicHeight);
    if (cellWidth <= 0 || cellHeight <= 0) return PicturePlacement{limit >= 1 ? 1 : 0};

    const int rows = std::min(kPageRows, image == TitleImage::Sixel ? terminalRows - 1 : terminalRows);
    const int areaWidth = kPageColumns * cellWidth;
    const int areaHeight = rows * cellHeight;
    PicturePlacement place;
    place.factor = std::max(0, std::min({areaWidth / kPixelWidth, areaHeight / kPixelHeight, limit}));
    if (place.factor == 0) return place;

    const int width = kPixelWidth * place.factor;
    const int height = kPixelHeight * place.factor;
    const int left = (areaWidth - width) / 2;
    const int top = (areaHeight - height) / 2;
    place.column = 1 + left / cellWidth;
    place.row = 1 + top / cellHeight;
    place.offsetX = left % cellWidth;
    place.offsetY = top % cellHeight;
    // A sixel image carries its offset as blank pixels, which count towards
    // the terminal's limit: the offset gives way first.
    if (image == TitleImage::Sixel) {
        if (t.maxGraphicWidth > 0) place.offsetX = std::min(place.offsetX, t.maxGraphicWidth - width);
        if (t.maxGraphicHeight > 0) place.offsetY = std::min(place.offsetY, t.maxGraphicHeight - height);
    }
    return place;
}
