#include "web/page_platform.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "web/screen_text.h"

// The page's side of each call lives in page.js, as window.reattanzePage.

// The bodies are JavaScript, which the C++ formatter would garble.
// clang-format off
// The canvas rows [top, bottom) are new: `bytes` bytes of their pixels at rgba.
// The cursor's box is drawn over them.
EM_JS(void, pageShowFrame,
      (const std::uint8_t* rgba, int bytes, int top, int bottom, int cursorShown, int x, int y, int width, int height, int red, int green, int blue),
      {
          const box = cursorShown ? {x : x, y : y, width : width, height : height, red : red, green : green, blue : blue}
                                  : null;
          reattanzePage.showFrame(HEAPU8.subarray(rgba, rgba + bytes), top, bottom, box);
      });

// The display's text rows, one a line, and the screen's name.
EM_JS(void, pageShowText, (const char* rows, const char* heading), {
    reattanzePage.showText(UTF8ToString(rows).split('\n'), UTF8ToString(heading));
});

EM_JS(void, pageAnnounce, (const char* text), { reattanzePage.announce(UTF8ToString(text)); });

EM_JS(void, pageRingBell, (), { reattanzePage.ringBell(); });

// The canvas's size in pixels, which the page takes from the program.
EM_JS(void, pageStarted, (int canvasWidth, int canvasHeight), { reattanzePage.started(canvasWidth, canvasHeight); });

EM_JS(void, pageEnded, (int status), { reattanzePage.ended(status); });

// Resolves when a key event has been queued, or after timeoutMs (-1: never).
EM_ASYNC_JS(void, pageWaitForKey, (int timeoutMs), { await reattanzePage.waitForKey(timeoutMs); });

EM_ASYNC_JS(void, pageSleep, (int milliseconds), { await reattanzePage.sleep(milliseconds); });

// The run is over: the program stays suspended, the last page on the canvas.
EM_ASYNC_JS(void, pageHalt, (), { await new Promise(() => {}); });
// clang-format on

PagePlatform::PagePlatform(const Font8x16& font) : font_(font), image_(std::make_unique<CanvasImage>()) {}

void PagePlatform::start() { pageStarted(kCanvasWidth, kCanvasHeight); }

void PagePlatform::present(const Display& display) {
    // The console presents before every wait; an unchanged display is not drawn again,
    // and of a changed one only the rows that changed.
    if (shown_ && *shown_ == display) return;
    const CanvasRows rows = shown_ ? changedCanvasRows(*shown_, display) : CanvasRows{};
    if (!shown_) shown_ = std::make_unique<Display>();
    *shown_ = display;
    drawCanvasImage(display, font_, *image_, rows);
    const CursorBox box = cursorBox(display);
    constexpr int kRowBytes = kCanvasWidth * 4;
    pageShowFrame(image_->data() + rows.top * kRowBytes, (rows.bottom - rows.top) * kRowBytes, rows.top, rows.bottom,
                  box.shown, box.x, box.y, box.width, box.height, box.colour.red, box.colour.green, box.colour.blue);
    showText(display);
}

// The rows mirrored into the page as text, when their words changed.
void PagePlatform::showText(const Display& display) {
    std::string text;
    for (const std::string& row : screenTextRows(display)) text += row + '\n';
    if (!text.empty()) text.pop_back();
    if (text == shownText_) return;
    shownText_ = text;
    pageShowText(text.c_str(), screenHeading(display).c_str());
}

// At a real wait (no key left) the page announces what is new since the last one.
void PagePlatform::announce() {
    if (!shown_) return;
    const std::string text = waitAnnouncement(announced_.get(), *shown_, bells_ != announcedBells_);
    if (!announced_) announced_ = std::make_unique<Display>();
    *announced_ = *shown_;
    announcedBells_ = bells_;
    if (!text.empty()) pageAnnounce(text.c_str());
}

std::optional<Key> PagePlatform::readKey() {
    if (keys_.empty()) return std::nullopt;
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
}

void PagePlatform::waitForInput(int timeoutMs) {
    if (!keys_.empty()) return;
    announce();
    pageWaitForKey(timeoutMs);
}

void PagePlatform::ringBell() {
    ++bells_;
    pageRingBell();
}

void PagePlatform::pause(int milliseconds) { pageSleep(milliseconds); }

// The console's end: no more keys are taken. The page learns the run's
// exit status from showEnd or endRun, which follow.
void PagePlatform::close() { closed_ = true; }

void PagePlatform::showEnd(int status) {
    closed_ = true;
    pageEnded(status);
}

void PagePlatform::endRun(int status) {
    showEnd(status);
    pageHalt();
    std::abort();  // pageHalt never resumes
}

bool PagePlatform::takeKeyEvent(const BrowserKeyEvent& event) {
    if (closed_) return false;
    const std::optional<Key> key = pcKeyOf(event);
    if (!key) return false;
    keys_.push_back(*key);
    return true;
}
