#include "terminal/session_modes.h"

#include <array>
#include <cassert>
#include <cstdio>
#include <string_view>

#include "console/pc_palette.h"
#include "terminal/terminal_probe.h"

namespace {

// XTVERSION names (and TERM values) of the terminals that take OSC 12.
constexpr std::array<std::string_view, 5> kCursorColourTerminals = {"XTerm", "kitty", "alacritty", "mlterm", "VTE"};
constexpr std::array<std::string_view, 5> kCursorColourTerms = {"xterm-kitty", "rxvt", "alacritty", "mlterm", "vte"};

bool startsWithAny(std::string_view text, const auto& prefixes) {
    for (std::string_view prefix : prefixes) {
        if (text.starts_with(prefix)) return true;
    }
    return false;
}

}  // namespace

std::string keypadTransmitOn(const TerminalTraits& traits) { return traits.linuxConsole ? "" : "\x1b[?1h\x1b="; }

std::string keypadTransmitOff(const TerminalTraits& traits) { return traits.linuxConsole ? "" : "\x1b[?1l\x1b>"; }

bool takesCursorColour(const ProbeReplies& replies, const ProbeEnvironment& environment) {
    if (isLinuxConsole(environment)) return false;
    const bool tmux = environment.tmux || environment.term.starts_with("tmux") ||
                      replies.terminalVersion.starts_with("tmux");
    if (tmux) return true;
    if (environment.screen || environment.term.starts_with("screen")) return false;
    return startsWithAny(replies.terminalVersion, kCursorColourTerminals) ||
           startsWithAny(environment.term, kCursorColourTerms) || environment.vte || environment.mlterm;
}

void setCursorColour(int& shown, int pcColour, std::string& out) {
    assert(pcColour >= 0 && pcColour <= 15);
    if (shown == pcColour) return;
    const Rgb& c = kPcColours[static_cast<std::size_t>(pcColour)];
    char sequence[32];
    std::snprintf(sequence, sizeof sequence, "\x1b]12;rgb:%02x/%02x/%02x\x1b\\", c.red, c.green, c.blue);
    out += sequence;
    shown = pcColour;
}

void giveBackCursorColour(int& shown, std::string& out) {
    if (shown == kTerminalCursorColour) return;
    out += "\x1b]112\x1b\\";
    shown = kTerminalCursorColour;
}
