#pragma once
// What the renderer knows of the terminal it draws on: what the start-up
// probe and the environment found, and the user's choice of colours.

#include "console/palette.h"

// How colours reach the terminal: the PC's 16 colours as 24-bit SGR, as the
// nearest of the 256-colour cube, or as the 16 SGR colours of the terminal's
// own theme (also what --colors=terminal asks for).
enum class ColourMode { Sgr16, Cube256, Direct24 };

struct LocaleCharset;

struct TerminalTraits {
    bool linuxConsole = false;  // cursor shapes by CSI ?Nc, no pixels
    bool sixel = false;
    bool kitty = false;
    bool kittyFrames = false;  // kitty graphics whose shown image takes new pixels (animation frames)
    int cellPixelWidth = 0;    // 0: not known
    int cellPixelHeight = 0;
    int maxGraphicWidth = 0;  // the largest picture the terminal takes, in pixels; 0: no limit known
    int maxGraphicHeight = 0;
    int windowPixelWidth = 0;  // the text area in pixels, as the terminal reports it; 0: not known
    int windowPixelHeight = 0;
    bool synchronizedOutput = false;  // the terminal said it supports mode 2026
    bool cursorColour = false;        // the cursor takes the colour of its cell (OSC 12)
    ColourMode colours = ColourMode::Sgr16;
    // Erasing (ECH, EL) fills with the current background: true almost
    // everywhere; GNU screen does not unless told to.
    bool backgroundErase = true;
    // The DECSCUSR parameter of the cursor shape the terminal starts with,
    // given back where it did not report the user's own: 2 (steady block) for
    // rxvt-unicode, which does not answer the question; 0 (the terminal's
    // default, blinking in many) where nothing better is known.
    int defaultCursorShape = 0;
    // The locale's charset where it is not UTF-8 (locale_charset.h); null:
    // the page is written in UTF-8.
    const LocaleCharset* charset = nullptr;
};
