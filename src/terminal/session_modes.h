#pragma once
// Two modes the run sets on the terminal beside the page, and gives back at
// every way out with the rest of the end sequence:
// - keypad transmit (terminfo smkx/rmkx): DECCKM and DECKPAM (ESC =). With it
//   on, st sends its editing keys as CSI 2~ and CSI 3~ rather than as the
//   ANSI editing functions, and every keypad sends the application forms
//   that the key decoder reads as the keys the keypad is labelled with. The
//   Linux console is left alone: its terminfo has no smkx, and its
//   application keypad sends SS3 Q, R and S for / * -, which other terminals
//   send for F2-F4.
// - the cursor's colour (OSC 12): the foreground of the cell under the
//   cursor, as a PC's cursor has the text colour of its cell, sent only when
//   that colour changes; OSC 112 gives the terminal its own colour back.

#include <string>

#include "terminal/terminal_traits.h"

struct ProbeReplies;
struct ProbeEnvironment;

// Sent with the start sequence, and again after a stop.
std::string keypadTransmitOn(const TerminalTraits& traits);
// Sent with the end sequence.
std::string keypadTransmitOff(const TerminalTraits& traits);

// The cursor colour the terminal shows.
inline constexpr int kTerminalCursorColour = -1;  // the terminal's own
inline constexpr int kUnknownCursorColour = -2;   // perhaps ours: given back at the end

// The terminal takes OSC 12 and OSC 112: xterm, VTE, kitty, rxvt-unicode,
// alacritty and mlterm, by their answer to XTVERSION, by TERM or by the
// variables they set; and tmux, which keeps the colour per pane and hands it
// on to the terminal around it (tmux 3.3a, measured). Not GNU screen, which
// does not take it and would pass it to the terminal of every window; not
// the Linux console.
bool takesCursorColour(const ProbeReplies& replies, const ProbeEnvironment& environment);

// OSC 12 with PC colour 0-15 where `shown` is not that colour already; the
// terminal then shows it.
void setCursorColour(int& shown, int pcColour, std::string& out);

// OSC 112 where the terminal may show a colour of ours; it then shows its own.
void giveBackCursorColour(int& shown, std::string& out);
