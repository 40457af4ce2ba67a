#pragma once
// The platform: the boundary between the emulated console and what shows it.
// The console calls these and nothing else; the real terminal, the browser
// page, and the scripted platforms of the tests and benchmarks implement them.

#include <optional>

#include "console/display.h"
#include "console/keys.h"

class Platform {
public:
    virtual ~Platform() = default;

    // Show the display as it is now.
    virtual void present(const Display& display) = 0;

    // The next key typed, without waiting; nothing when no key is waiting.
    virtual std::optional<Key> readKey() = 0;

    // Block until a key may be waiting, or until timeoutMs has passed (-1: no limit).
    virtual void waitForInput(int timeoutMs) = 0;

    // Sound the bell.
    virtual void ringBell() = 0;

    // Let time pass (animation steps, the pause after a break).
    virtual void pause(int milliseconds) = 0;

    // The console's end of the run: the last display has been presented.
    virtual void close() = 0;

    // End the whole run at once with this exit status (the break keys).
    [[noreturn]] virtual void endRun(int status) = 0;
};
