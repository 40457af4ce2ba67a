#pragma once
// The browser's platform: each display the console presents becomes the
// canvas image the page shows, key events from the page queue up as PC keys,
// and the waits hand control back to the browser (Asyncify) until a key
// arrives or the time has passed, so a waiting program costs no CPU.

#include <deque>
#include <memory>
#include <string>

#include "console/font8x16.h"
#include "console/platform.h"
#include "web/browser_keys.h"
#include "web/canvas_image.h"

class PagePlatform : public Platform {
public:
    explicit PagePlatform(const Font8x16& font);

    // The page sizes its canvas for the display, and the program takes keys
    // from now on; those typed while it loaded come first.
    void start();

    void present(const Display& display) override;
    std::optional<Key> readKey() override;
    void waitForInput(int timeoutMs) override;
    void ringBell() override;
    void pause(int milliseconds) override;
    void close() override;
    [[noreturn]] void endRun(int status) override;

    // The run is over with this exit status: the page says so under the canvas.
    void showEnd(int status);

    // A key event of the page, queued when the program takes it; whether it did.
    bool takeKeyEvent(const BrowserKeyEvent& event);

private:
    void showText(const Display& display);
    void announce();

    const Font8x16& font_;
    std::unique_ptr<CanvasImage> image_;
    std::unique_ptr<Display> shown_;      // the display the canvas shows; null before the first
    std::deque<Key> keys_;                // typed ahead, in order, never dropped
    std::string shownText_;               // the rows the page mirrors, one a line
    std::unique_ptr<Display> announced_;  // the display at the last wait announced
    int bells_ = 0, announcedBells_ = 0;
    bool closed_ = false;
};
