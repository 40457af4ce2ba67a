#pragma once
// The real terminal behind the console: raw mode and signals (tty_session),
// the start-up queries (terminal_probe), keys through the key decoder, and
// frames from the renderer, one write() each.
//
// The page and the keys follow the locale's charset (locale_charset.h).
//
// Input is read only where the program waits (waitForInput, pause): one
// poll of the terminal and the signal pipe, and one read of what is ready,
// decoded with the time it arrived, so that an Esc typed during the title
// stays apart from the key typed after it. readKey only hands out what has
// been decoded.
//
// present only notes the display: the call after it says what the frame is
// (pause: a frame of an animation; waitForInput, close: one the program
// waits on), and the frame pacing (frame_pacing.h) then says whether it goes
// now, later in the wait, or is replaced by a newer one, and, on a slow
// terminal, how much of the title's difference goes in each piece.
//
// While status replies are owed, a restoring signal waits until they have
// been read (at most kLateRepliesMs), so that none is left for the shell.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "console/platform.h"
#include "terminal/frame_pacing.h"
#include "terminal/key_decoder.h"
#include "terminal/locale_charset.h"
#include "terminal/renderer.h"
#include "terminal/terminal_probe.h"

class PosixTerminal : public Platform {
public:
    // palette Terminal keeps the theme's 16 colours whatever the terminal takes.
    PosixTerminal(int inputFd, int outputFd, Palette palette = Palette::Pc);
    ~PosixTerminal() override;
    PosixTerminal(const PosixTerminal&) = delete;
    PosixTerminal& operator=(const PosixTerminal&) = delete;

    // Signal handlers, raw mode, the queries (not on the Linux console) and
    // the start sequence. False when the input has no termios; the terminal
    // is then left as it was.
    bool start();
    // What the start-up probe found of the terminal.
    const TerminalTraits& traits() const { return traits_; }

    void present(const Display& display) override;
    std::optional<Key> readKey() override;
    void waitForInput(int timeoutMs) override;
    void ringBell() override;
    void pause(int milliseconds) override;
    void close() override;
    [[noreturn]] void endRun(int status) override;

private:
    void takeCookedKeys();
    void probe();
    // One poll of the terminal and the signal pipe for up to timeoutMs (-1:
    // no limit), then what it found ready is read.
    void waitOnce(int timeoutMs);
    bool readInput();
    void decodeKeys();
    void handleSignals();
    void refreshSize();
    // The display presented last, where it has not gone yet and may go now.
    void sendDueFrame(FrameRole role);
    // Always: the display goes whole whatever budget the pacing gives (the
    // last one, at the end of the run).
    enum class FrameWhole { AsPaced, Always };
    void writeFrame(const Display& display, FrameRole role, FrameWhole whole = FrameWhole::AsPaced);
    void keepRepliesFromTheShell();
    // A wait for input of up to timeoutMs that also ends when the pacing
    // may let a held frame go.
    int pacedWait(int timeoutMs) const;
    // At the end: the last display goes whatever the pacing says, and the
    // replies still owed are read, each with a bounded wait.
    void sendLastFrame();
    void takeOwedReplies(std::int64_t deadline);
    void updateRestoreBytes();
    [[noreturn]] void hangUp();

    int in_;
    int out_;
    Palette palette_;
    bool started_ = false;
    bool closed_ = false;
    KeyDecoder decoder_;
    std::deque<Key> keys_;         // decoded and not yet read, in the order typed
    std::int64_t lastByteMs_ = 0;  // when the last byte arrived, for the Esc timeout
    Renderer renderer_;
    TerminalTraits traits_;
    LocaleCharset charset_;  // the locale's, where the page is not written in UTF-8
    ProbeState probe_;
    ProbeEnvironment environment_;
    bool probing_ = false;      // replies go to probe_
    std::string probeQueries_;  // the next round of queries, to be written
    std::string bells_;         // rung since the last frame, sent with the next one
    WindowSize window_;
    std::string restoreBytes_;       // armed for the way out
    std::string cutRestoreBytes_;    // the same after a frame cut short
    const Display* last_ = nullptr;  // redrawn in full after a resize or a stop
    bool unsent_ = false;            // last_ has been presented and not yet sent
    FramePacing pacing_;
    bool holdingForReplies_ = false;  // restoring signals wait for the replies owed
};
