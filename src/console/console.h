#pragma once
// The emulated text console: display modes, positioned coloured text, the
// cursor, the keyboard queue and the bell. It does no I/O of its own: what is
// to be seen and heard goes through its platform.

#include <optional>
#include <string>
#include <string_view>

#include "console/display.h"
#include "console/font8x8.h"
#include "console/platform.h"

struct Console {
    explicit Console(Platform& shownOn, const Font8x8* glyphs = nullptr);

    Platform* platform;
    Display display;
    int foreground = 7;
    int background = 0;
    DisplayMode startMode = DisplayMode::Text;
    const Font8x8* font;  // the 8x8 glyphs of the graphics mode; null: cells without glyph pixels
    // The exit status of a run that the break keys end: the program's
    // choice, handed on to the platform as it is.
    int breakExitStatus = 0;
};

void setDisplayMode(Console& console, DisplayMode mode);
void clearScreen(Console& console);
void setColor(Console& console, int foreground, int background);
void moveCursor(Console& console, int row, int column);
void writeText(Console& console, std::string_view text);
void writeLine(Console& console, std::string_view text);
void lineAdvance(Console& console);
int centreColumn(int width, int length);
// Nearest whole number, a half to the even neighbour: the rule for positions.
int roundHalfEven(double value);

// The next key typed, or nothing when no key is waiting; never waits.
std::optional<Key> pollKey(Console& console);
void waitForAnyKey(Console& console);
void beep(Console& console);
std::string toLowerAscii(std::string_view text);
void closeConsole(Console& console);

// Waiting without spinning: show the display, then block until input may be
// ready. Callers poll again afterwards, so a poll loop keeps its behaviour.
void awaitInput(Console& console);
// Show the display and let time pass (animation steps, the break pause).
void pauseConsole(Console& console, int milliseconds);
// Cursor visibility and shape, as the line input shows it while it waits.
void showCursor(Console& console, CursorShape shape);
void hideCursor(Console& console);
// Ends the run at once because the break keys were typed: the console is
// closed first, then the platform ends the run with breakExitStatus.
[[noreturn]] void endRunOnBreak(Console& console);
