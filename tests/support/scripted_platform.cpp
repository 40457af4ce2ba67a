#include "support/scripted_platform.h"

#include <stdexcept>
#include <string>

#include "support/key_names.h"

std::vector<std::vector<Key>> parseBatches(std::string_view script) {
    std::vector<std::vector<Key>> batches;
    constexpr std::string_view separator = "{wait}";
    for (;;) {
        std::size_t at = script.find(separator);
        std::string_view part = script.substr(0, at);
        auto keys = parseKeyScript(part);
        if (!keys) throw std::invalid_argument("bad key script: " + std::string(part));
        batches.push_back(*keys);
        if (at == std::string_view::npos) break;
        script.remove_prefix(at + separator.size());
    }
    return batches;
}

ScriptedPlatform::ScriptedPlatform(std::vector<std::vector<Key>> batches) : batches_(std::move(batches)) {}

ScriptedPlatform::ScriptedPlatform(std::string_view script) : ScriptedPlatform(parseBatches(script)) {}

void ScriptedPlatform::present(const Display& display) {
    ++presents;
    lastPresented = &display;
}

std::optional<Key> ScriptedPlatform::readKey() {
    if (batch_ >= batches_.size() || next_ >= batches_[batch_].size()) return std::nullopt;
    return batches_[batch_][next_++];
}

void ScriptedPlatform::waitForInput(int) {
    if (lastPresented != nullptr) {
        const Display& d = *lastPresented;
        waits.push_back(CursorRecord{d.cursorRow, d.cursorColumn, d.cursorVisible, d.cursorShape});
        if (onWait) onWait(d);
    }
    if (batch_ < batches_.size() && next_ < batches_[batch_].size()) return;
    if (batch_ + 1 >= batches_.size()) throw RunEnded{-1, true};
    ++batch_;
    next_ = 0;
}

void ScriptedPlatform::ringBell() { ++bells; }

void ScriptedPlatform::pause(int milliseconds) {
    ++pauses;
    pausedMilliseconds += milliseconds;
}

void ScriptedPlatform::close() { closed = true; }

void ScriptedPlatform::endRun(int status) { throw RunEnded{status, false}; }

bool ScriptedPlatform::keysLeft() const {
    for (std::size_t b = batch_; b < batches_.size(); ++b) {
        if (batches_[b].size() > (b == batch_ ? next_ : 0)) return true;
    }
    return false;
}
