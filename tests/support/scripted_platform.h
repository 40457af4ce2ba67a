#pragma once
// A platform for tests: keys come from a script, bells and waits are counted,
// and the run ends cleanly when the script is used up while the program waits.

#include <functional>
#include <string_view>
#include <vector>

#include "console/platform.h"

struct CursorRecord {
    int row = 0;
    int column = 0;
    bool visible = false;
    CursorShape shape = CursorShape::Start;
    friend bool operator==(const CursorRecord&, const CursorRecord&) = default;
};

// Thrown out of the program by the scripted platform only: the end of a run.
struct RunEnded {
    int status = 0;
    bool scriptExhausted = false;
};

class ScriptedPlatform : public Platform {
public:
    // Keys in batches: a batch is typed ahead; the next batch arrives only when
    // the program waits for input with the current one used up. In the text
    // form "{wait}" separates batches, "{Name}" is a named key.
    explicit ScriptedPlatform(std::vector<std::vector<Key>> batches);
    explicit ScriptedPlatform(std::string_view script);

    void present(const Display& display) override;
    std::optional<Key> readKey() override;
    void waitForInput(int timeoutMs) override;
    void ringBell() override;
    void pause(int milliseconds) override;
    void close() override;
    [[noreturn]] void endRun(int status) override;

    bool keysLeft() const;

    int bells = 0;
    int presents = 0;
    int pauses = 0;
    long pausedMilliseconds = 0;
    bool closed = false;
    std::vector<CursorRecord> waits;  // the cursor at each wait for input
    const Display* lastPresented = nullptr;
    // Called at each wait for input with the display as shown, before the
    // next batch of keys arrives: a test looks at every stop of a run.
    std::function<void(const Display&)> onWait;

private:
    std::vector<std::vector<Key>> batches_;
    std::size_t batch_ = 0;
    std::size_t next_ = 0;
};

// Keys of a script; a malformed script fails the test that wrote it.
std::vector<std::vector<Key>> parseBatches(std::string_view script);

struct ScriptedRun {
    int status = 0;
    bool scriptExhausted = false;
};

// Runs body (which returns an exit status) until it returns or the run ends.
template <typename Body>
ScriptedRun runScripted(Body&& body) {
    try {
        return ScriptedRun{body(), false};
    } catch (const RunEnded& ended) {
        return ScriptedRun{ended.status, ended.scriptExhausted};
    }
}
