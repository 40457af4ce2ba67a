#pragma once
// The questions put to the terminal at start and the parsing of its answers.
// All queries go out in one write with the primary device attributes (DA1)
// last: terminals answer in order, so once the DA1 reply is in, every reply
// that will come has come. Until then, replies are taken out of the input by
// their form and every other byte is kept, in order, as typed keys.
// Nothing here does I/O.

#include <string>
#include <string_view>
#include <vector>

struct ProbeReplies {
    bool deviceAttributesSeen = false;     // the DA1 reply arrived
    std::vector<int> deviceAttributes;     // its parameter list, "?62;4;22c" gives 62, 4, 22
    bool kittyGraphics = false;            // the graphics query was answered OK
    std::string cursorShape;               // DECSCUSR parameter of the DECRQSS reply ("2"); empty: none
    int cellPixelWidth = 0;                // CSI 6;h;w t
    int cellPixelHeight = 0;
    int windowPixelWidth = 0;              // CSI 4;h;w t (the text area)
    int windowPixelHeight = 0;
    int synchronizedOutput = -1;           // DECRPM answer for mode 2026; -1: none
};

struct ProbeScan {
    ProbeReplies replies;
    std::string keys;     // bytes that belong to no reply: typed keys, in order
    std::string pending;  // the start of a sequence that may still become a reply
};

// The query bytes, sent in one write: kitty graphics query, cell size (16 t),
// text area size (14 t), cursor shape (DECRQSS DECSCUSR), mode 2026, DA1.
std::string probeQueries();

// Takes the next bytes read from the terminal. Once the DA1 reply has been
// seen, the bytes after it are all keys.
void scanProbeBytes(ProbeScan& scan, std::string_view bytes);

// No more replies will be waited for: what is pending becomes keys.
void finishProbeScan(ProbeScan& scan);

// Sixel graphics: parameter 4 in the DA1 list.
bool hasSixel(const ProbeReplies& replies);

struct WindowSize {
    int columns = 0;
    int rows = 0;
    int pixelWidth = 0;   // 0: not known
    int pixelHeight = 0;
};

struct CellPixels {
    int width = 0;   // 0: not known
    int height = 0;
};

// The pixel size of one cell: the window size from the kernel divided by the
// cells (rounded down), else the cell size reply, else the text area reply
// divided by the cells.
CellPixels cellPixelSize(const ProbeReplies& replies, const WindowSize& window);
