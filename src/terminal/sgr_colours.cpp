#include "terminal/sgr_colours.h"

#include <array>
#include <cassert>

#include "console/pc_palette.h"

namespace {

// The ANSI colour number of each PC colour 0-7 (ANSI orders red before blue).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The levels of the 6x6x6 cube (indices 16-231) and of the grey ramp
// (232-255) as xterm defines them.
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

struct PaletteEntry {
    int red, green, blue;
};

constexpr PaletteEntry paletteEntry(int index) {
    if (index < 232) {
        const int i = index - 16;
        return {kCubeLevels[i / 36], kCubeLevels[i / 6 % 6], kCubeLevels[i % 6]};
    }
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
}

constexpr int squaredDistance(const Rgb& a, const PaletteEntry& b) {
    const int dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
    return dr * dr + dg * dg + db * db;
}

constexpr int nearestOf(const Rgb& colour) {
    int best = 16;
    for (int index = 17; index < 256; ++index)
        if (squaredDistance(colour, paletteEntry(index)) < squaredDistance(colour, paletteEntry(best))) best = index;
    return best;
}

constexpr std::array<int, 16> nearestTable() {
    std::array<int, 16> table{};
    for (int c = 0; c < 16; ++c)
        table[static_cast<std::size_t>(c)] = nearestOf(kPcColours[static_cast<std::size_t>(c)]);
    return table;
}

constexpr std::array<int, 16> kNearest = nearestTable();

// Used by the asserts only, so unused where they are compiled out.
[[maybe_unused]] bool isPcColour(int colour) { return colour >= 0 && colour <= 15; }
[[maybe_unused]] bool isDarkPcColour(int colour) { return colour >= 0 && colour <= 7; }

std::string rgbParameters(int pcColour) {
    const Rgb& c = kPcColours[static_cast<std::size_t>(pcColour)];
    return std::to_string(c.red) + ";" + std::to_string(c.green) + ";" + std::to_string(c.blue);
}

}  // namespace

int nearestPaletteColour(int pcColour) {
    assert(isPcColour(pcColour));
    return kNearest[static_cast<std::size_t>(pcColour)];
}

std::string foregroundParameters(ColourMode mode, int pcColour) {
    assert(isPcColour(pcColour));
    switch (mode) {
    case ColourMode::Direct24: return "38;2;" + rgbParameters(pcColour);
    case ColourMode::Cube256: return "38;5;" + std::to_string(nearestPaletteColour(pcColour));
    case ColourMode::Sgr16: break;
    }
    return std::to_string(pcColour < 8 ? 30 + kAnsi[pcColour] : 90 + kAnsi[pcColour - 8]);
}

std::string backgroundParameters(ColourMode mode, int pcColour) {
    assert(isDarkPcColour(pcColour));
    switch (mode) {
    case ColourMode::Direct24: return "48;2;" + rgbParameters(pcColour);
    case ColourMode::Cube256: return "48;5;" + std::to_string(nearestPaletteColour(pcColour));
    case ColourMode::Sgr16: break;
    }
    return std::to_string(40 + kAnsi[pcColour]);
}
