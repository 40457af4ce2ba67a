#pragma once
// The geometry of the result table's grid, which the page frame draws and
// the result page writes into: a header band on row 5, the headings on rows
// 7 and 8, one row per bobbin on rows 10-20, and five cells divided by the
// separator columns.

#include "design/design_tables.h"
#include "screens/page_layout.h"

inline constexpr int kGridHeaderRow = 5;
inline constexpr int kGridHeadingRows[] = {7, 8};
inline constexpr int kGridSeparatorColumns[] = {16, 32, 48, 64};
inline constexpr int kGridTopRow = kUpperDividerRow;
inline constexpr int kGridLeftColumn = kFrameLeftColumn + 1;
inline constexpr int kGridRightColumn = kFrameRightColumn - 1;

// The row of bobbin 1-6: every second row from row 10; the divider lines
// lie on the rows between, from row 9.
constexpr int bobbinRow(int bobbin) { return 10 + 2 * (bobbin - 1); }
constexpr int bobbinDividerRow(int bobbin) { return bobbinRow(bobbin) - 1; }
inline constexpr int kGridLastRow = bobbinRow(kBobbinCount) + 1;  // the bottom line of the table

// The first and last column inside cell 0-4 of the grid.
constexpr int gridCellFirstColumn(int cell) {
    return cell == 0 ? kGridLeftColumn : kGridSeparatorColumns[cell - 1] + 1;
}
constexpr int gridCellLastColumn(int cell) { return cell == 4 ? kGridRightColumn : kGridSeparatorColumns[cell] - 1; }
// Whether a text of the given length from the given column stays inside the cell.
constexpr bool fitsInGridCell(int cell, int column, int length) {
    return column >= gridCellFirstColumn(cell) && column + length - 1 <= gridCellLastColumn(cell);
}
