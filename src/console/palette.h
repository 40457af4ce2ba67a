#pragma once
// The palette the user chose (--colors): the PC's own colours (pc_palette.h)
// in the best mode the platform is known to take, or the 16 colours of the
// terminal's own theme. The command line reads it; the terminal shows it.

enum class Palette { Pc, Terminal };
