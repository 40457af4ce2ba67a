#include "recording_terminal.h"

#include <utility>

RecordingTerminal::RecordingTerminal(std::vector<std::vector<Key>> steps) : steps_(std::move(steps)) {}

void RecordingTerminal::present(const Display& display) {
    ++presents;
    shown_ = &display;
}

std::optional<Key> RecordingTerminal::readKey() {
    if (pending_.empty()) return std::nullopt;
    Key key = pending_.front();
    pending_.pop_front();
    return key;
}

void RecordingTerminal::waitForInput(int) {
    if (!pending_.empty()) return;
    if (recording && shown_ != nullptr) frames.push_back(RecordedFrame{*shown_, lastCause_});
    if (next_ >= steps_.size()) throw RecordingEnded{-1};
    lastCause_.clear();
    for (const Key& key : steps_[next_]) {
        pending_.push_back(key);
        lastCause_ += keyName(key);
    }
    ++next_;
}

void RecordingTerminal::ringBell() { ++bells; }

void RecordingTerminal::pause(int) {}

void RecordingTerminal::close() { closed = true; }

void RecordingTerminal::endRun(int status) { throw RecordingEnded{status}; }

std::vector<std::vector<Key>> keySteps(const std::vector<std::string>& texts) {
    std::vector<std::vector<Key>> steps;
    for (const std::string& text : texts) {
        for (char c : text) steps.push_back({characterKey(static_cast<std::uint8_t>(c))});
    }
    return steps;
}
