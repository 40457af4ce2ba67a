#pragma once
// A platform for the benchmarks: keys come from a script one step per wait
// for input, as a user types them, and the display standing at each wait is
// kept as a frame.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "console/platform.h"

struct RecordedFrame {
    Display display;
    std::string cause;  // the key that led to this frame ("" for the first)
};

// Thrown out of the program when it ends early or waits past the script.
struct RecordingEnded {
    int status = 0;
};

class RecordingPlatform : public Platform {
public:
    // Each step is the keys that arrive at one wait for input.
    explicit RecordingPlatform(std::vector<std::vector<Key>> steps);

    void present(const Display& display) override;
    std::optional<Key> readKey() override;
    void waitForInput(int timeoutMs) override;
    void ringBell() override;
    void pause(int milliseconds) override;
    void close() override;
    [[noreturn]] void endRun(int status) override;

    bool recording = true;  // keep a copy of the display at each wait
    std::vector<RecordedFrame> frames;
    Display firstPresented;  // the display of the first present (the title's first step)
    int presents = 0;
    int bells = 0;
    bool closed = false;

private:
    std::vector<std::vector<Key>> steps_;
    std::size_t next_ = 0;
    std::deque<Key> pending_;
    std::string lastCause_;
    const Display* shown_ = nullptr;
};

// One step per key of a text: every byte is a character key.
std::vector<std::vector<Key>> keySteps(const std::vector<std::string>& texts);
