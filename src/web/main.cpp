// The program in the browser: the same run as in the terminal, on the page's
// canvas and keyboard.

#include <emscripten.h>

#include <optional>

#include "app/program_flow.h"
#include "console/console.h"
#include "console/font8x16.h"
#include "console/font8x8.h"
#include "screens/run_state.h"
#include "web/browser_keys.h"
#include "web/embedded_fonts.h"
#include "web/page_platform.h"

namespace {

PagePlatform* runningPlatform = nullptr;

// Where the page writes the key and code strings of a key event, each cut
// to fit with its closing zero.
constexpr int kKeyTextBytes = 64;
char keyEventText[2][kKeyTextBytes];

}  // namespace

extern "C" {

// The buffer for the page's key event strings: the key, then the code,
// reattanze_key_text_bytes() bytes each.
EMSCRIPTEN_KEEPALIVE char* reattanze_key_text() { return &keyEventText[0][0]; }
EMSCRIPTEN_KEEPALIVE int reattanze_key_text_bytes() { return kKeyTextBytes; }

// A key event from the page (modifier bits: 1 Shift, 2 Ctrl, 4 Alt, 8 Meta);
// 1 when the program takes the key, so the page keeps it from the browser.
EMSCRIPTEN_KEEPALIVE int reattanze_key(int modifiers) {
    if (runningPlatform == nullptr) return 0;
    keyEventText[0][kKeyTextBytes - 1] = keyEventText[1][kKeyTextBytes - 1] = '\0';
    const BrowserKeyEvent event{keyEventText[0],      keyEventText[1],      (modifiers & 1) != 0,
                                (modifiers & 2) != 0, (modifiers & 4) != 0, (modifiers & 8) != 0};
    return runningPlatform->takeKeyEvent(event) ? 1 : 0;
}
}

int main() {
    // Both fonts are built in; a damaged build shows blank glyphs rather than nothing.
    static Font8x16 textFont = parseFont8x16(textFontPsf()).value_or(Font8x16{});
    fillMissingGlyphs(textFont, parseFont8x16(textFallbackFontPsf()).value_or(Font8x16{}));
    static const std::optional<Font8x8> graphicsFont = parseFont8x8(graphicsFontPsf());
    static PagePlatform platform(textFont);
    runningPlatform = &platform;
    platform.start();
    static Console console(platform, graphicsFont ? &*graphicsFont : nullptr);
    static RunState state(console);
    const int status = runProgram(state);
    platform.showEnd(status);
    return status;
}
