#include "recording_platform.h"

#include <utility>

#include "support/key_names.h"

RecordingPlatform::RecordingPlatform(std::vector<std::vector<Key>> steps) : steps_(std::move(steps)) {}

void RecordingPlatform::present(const Display& display) {
    if (++presents == 1) firstPresented = display;
    shown_ = &display;
}

std::optional<Key> RecordingPlatform::readKey() {
    if (pending_.empty()) return std::nullopt;
    Key key = pending_.front();
    pending_.pop_front();
    return key;
}

void RecordingPlatform::waitForInput(int) {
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

void RecordingPlatform::ringBell() { ++bells; }

void RecordingPlatform::pause(int) {}

void RecordingPlatform::close() { closed = true; }

void RecordingPlatform::endRun(int status) { throw RecordingEnded{status}; }

std::vector<std::vector<Key>> keySteps(const std::vector<std::string>& texts) {
    std::vector<std::vector<Key>> steps;
    for (const std::string& text : texts) {
        for (char c : text) steps.push_back({characterKey(static_cast<std::uint8_t>(c))});
    }
    return steps;
}
