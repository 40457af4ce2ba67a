#pragma once
// The questions put to the terminal at start, what its answers say, and the
// traits that follow from them. Each round of queries goes out in one write
// with the primary device attributes (DA1) last: terminals answer in order,
// so once the DA1 reply of a round is in, every reply of that round has come.
// The first round asks what every terminal may be asked, XTVERSION first; a
// second round asks only what the first round's answers showed the terminal
// to understand (its sixel size limit, the kitty graphics query), so that no
// terminal or multiplexer is sent a string it might show or keep.
// The replies are read from the key decoder, which takes them out of the
// typed keys. Nothing here does I/O.

#include <string>
#include <string_view>
#include <vector>

#include "terminal/key_decoder.h"
#include "terminal/terminal_traits.h"

struct ProbeReplies {
    int deviceAttributesReplies = 0;    // DA1 replies seen: one ends each round
    std::vector<int> deviceAttributes;  // the DA1 parameter list, "?62;4;22c" gives 62, 4, 22
    std::string terminalVersion;        // the XTVERSION text ("XTerm(379)", "tmux 3.3a"); empty: none
    bool kittyGraphics = false;         // the kitty graphics query was answered OK
    std::string cursorShape;            // DECSCUSR parameter of the DECRQSS reply ("2"); empty: none
    int cellPixelWidth = 0;             // CSI 6;h;w t
    int cellPixelHeight = 0;
    int windowPixelWidth = 0;  // CSI 4;h;w t (the text area)
    int windowPixelHeight = 0;
    int synchronizedOutput = -1;  // DECRPM state of mode 2026; -1: no answer
    int sixelMaxWidth = 0;        // XTSMGRAPHICS: the largest sixel image; 0: no answer
    int sixelMaxHeight = 0;
    bool directColourCapability = false;  // XTGETTCAP answered RGB or Tc
    int colourCount = 0;                  // XTGETTCAP colors; 0: no answer
    bool directColourEcho = false;        // DECRQSS SGR gave back the 24-bit colour that was set
};

// The environment values that count as hints: TERM, COLORTERM, and whether
// TMUX or STY (GNU screen), VTE_VERSION or MLTERM are set.
struct ProbeEnvironment {
    std::string term;
    std::string colorTerm;
    bool tmux = false;
    bool screen = false;
    bool vte = false;
    bool mlterm = false;
};

struct ProbeState {
    ProbeReplies replies;
    int roundsAsked = 0;
    bool finished = false;  // the DA1 reply of the last round asked is in
};

// The first round's queries, to be written in one go: XTVERSION, cell size
// (16 t), text area size (14 t), cursor shape (DECRQSS DECSCUSR), mode 2026
// (DECRQM), the colour capabilities (XTGETTCAP RGB, Tc and colors; a 24-bit
// background set, read back with DECRQSS SGR and reset), DA1.
std::string beginProbe(ProbeState& probe);

// Notes what one reply says; replies to no query of ours are passed over.
// When the reply is the first round's DA1, the second round's queries are
// returned, to be written in one go: the sixel size limit where DA1 shows
// sixel, the kitty graphics query where the terminal is known to speak it,
// then DA1. With nothing to ask, or after the last round, the probe is
// finished and nothing is returned.
std::string takeProbeReply(ProbeState& probe, const TerminalReply& reply, const ProbeEnvironment& environment);

// Sixel graphics: parameter 4 in the DA1 list.
bool hasSixel(const ProbeReplies& replies);

// Sixel is the way to the title: claimed in DA1, and no multiplexer between.
bool drawsSixel(const ProbeReplies& replies, const ProbeEnvironment& environment);

// The terminal named by its XTVERSION answer speaks the kitty graphics
// protocol, and no multiplexer stands between (which would show the query).
bool speaksKittyGraphics(const ProbeReplies& replies, const ProbeEnvironment& environment);

// How to send colours: 24-bit only on a positive detection (COLORTERM, or the
// terminal's own answers where no GNU screen stands between to misread what
// the outer terminal takes), the 256-colour cube where TERM or an answer
// names 256 colours or in a tmux pane, else the 16 SGR colours. The Linux console keeps the 16:
// its own palette is the PC's.
ColourMode detectColourMode(const ProbeReplies& replies, const ProbeEnvironment& environment);

// The Linux console, by its TERM ("linux", "linux-16color", ...): its own
// cursor shapes and palette, and it is asked nothing at start.
bool isLinuxConsole(const ProbeEnvironment& environment);

// The traits the answers and the environment give: the Linux console, sixel
// and its size limit, kitty graphics, synchronized output (only where DECRQM
// claimed mode 2026), colours, whether erasing fills with the page's
// colour (not under GNU screen, whatever TERM it was given), and the cursor
// shape the terminal starts with (rxvt-unicode by its TERM).
void fillProbedTraits(TerminalTraits& traits, const ProbeReplies& replies, const ProbeEnvironment& environment);

struct WindowSize {
    int columns = 0;
    int rows = 0;
    int pixelWidth = 0;  // 0: not known
    int pixelHeight = 0;
};

// A size in pixels: of one cell, or of the text area.
struct PixelSize {
    int width = 0;  // 0: not known
    int height = 0;
};

// The pixel size of one cell: the window size from the kernel divided by the
// cells (rounded down), else the cell size reply, else the text area reply
// divided by the cells.
PixelSize cellPixelSize(const ProbeReplies& replies, const WindowSize& window);

// The text area in pixels: the kernel's window size, else the text area reply.
PixelSize windowPixelSize(const ProbeReplies& replies, const WindowSize& window);
