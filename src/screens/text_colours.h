#pragma once
// The colour of each kind of text on the screens, named once. Every colour
// change sets a foreground together with the blue background, so all text
// stands on blue; several roles share a colour.

#include "console/console.h"

inline constexpr int kBlue = 1;
inline constexpr int kWhite = 15;

struct TextColour {
    int foreground;
    int background = kBlue;
};

// Ordinary text, frames, prompts and answers; what every screen leaves behind.
inline constexpr TextColour kPageText{kWhite};
// Page titles, the middle line of the title screen, the column number.
inline constexpr TextColour kPageTitle{12};
// The author line, help panels, the result table's headings, the
// presentation page's prompt and the confirmation question.
inline constexpr TextColour kHelpText{14};
inline constexpr TextColour kAuthor = kHelpText;
inline constexpr TextColour kTableHeading = kHelpText;
inline constexpr TextColour kContinuePrompt = kHelpText;
inline constexpr TextColour kQuestion = kHelpText;
// The lines that repeat the design inputs, and the hint of the choice panels.
inline constexpr TextColour kHeader{11};
inline constexpr TextColour kHelpHint = kHeader;
// The title screen's "press a key" line.
inline constexpr TextColour kTitlePrompt{9};
// The result page's legend, and its key marks <A> <I> <F> over it.
inline constexpr TextColour kLegend{7};
inline constexpr TextColour kLegendKey = kPageTitle;

inline void setColor(Console& console, TextColour colour) { setColor(console, colour.foreground, colour.background); }
