#pragma once
// The kinds of picture the title can be sent as, and which one a terminal
// gets.

#include "terminal/terminal_traits.h"

enum class TitleImage { None, Sixel, Kitty };

// The picture the title is sent as on this terminal: kitty graphics where it
// speaks them, else sixel; None on the Linux console and where it speaks
// neither.
inline TitleImage titleImageFor(const TerminalTraits& traits) {
    if (traits.linuxConsole) return TitleImage::None;
    return traits.kitty ? TitleImage::Kitty : traits.sixel ? TitleImage::Sixel : TitleImage::None;
}

// Whether the title may be shown as a picture.
inline bool takesPictures(const TerminalTraits& traits) { return titleImageFor(traits) != TitleImage::None; }
