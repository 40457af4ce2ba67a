// The images the browser's canvas must show at each stop of a scripted run,
// made natively: the run goes through the headless console with the scripted
// terminal, and each display it waits on is drawn with the same fonts as the
// page's. The browser test compares the page's pixels with these files.
//
//   web_expected_frames SCRIPT OUTPUT_FOLDER NAME
//
// writes NAME-K.rgba for stop K, NAME-end.rgba for the display at the end,
// NAME-title.bin (the 320x200 colours shown at the first stop, when it is
// the title) and NAME.json (bells at each stop, exit status, the palette,
// the sizes of the canvas and of the picture).

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_flow.h"
#include "console/graphics.h"
#include "screens/run_state.h"
#include "support/scripted_platform.h"
#include "terminal/font_file.h"
#include "web/canvas_image.h"

namespace {

constexpr const char* kTextFont = "/usr/share/consolefonts/FullGreek-VGA16.psf.gz";
constexpr const char* kTextFallbackFont = "/usr/share/consolefonts/Uni2-VGA16.psf.gz";
constexpr const char* kGraphicsFont = "/usr/share/consolefonts/Uni2-VGA8.psf.gz";

// The image with the cursor lit, as the page shows it with the blink held.
std::unique_ptr<CanvasImage> imageOf(const Display& display, const Font8x16& font) {
    auto image = std::make_unique<CanvasImage>();
    drawCanvasImage(display, font, *image);
    const CursorBox box = cursorBox(display);
    if (box.shown) {
        for (int y = box.y; y < box.y + box.height; ++y) {
            for (int x = box.x; x < box.x + box.width; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * kCanvasWidth + static_cast<std::size_t>(x)) * 4;
                (*image)[at] = box.colour.red;
                (*image)[at + 1] = box.colour.green;
                (*image)[at + 2] = box.colour.blue;
            }
        }
    }
    return image;
}

bool writeFile(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: web_expected_frames SCRIPT OUTPUT_FOLDER NAME\n");
        return 2;
    }
    std::ifstream scriptFile(argv[1]);
    std::string script((std::istreambuf_iterator<char>(scriptFile)), std::istreambuf_iterator<char>());
    while (!script.empty() && (script.back() == '\n' || script.back() == '\r')) script.pop_back();
    const std::string base = std::string(argv[2]) + "/" + argv[3];

    std::optional<Font8x16> textFont = loadFont8x16(kTextFont);
    const std::optional<Font8x16> textFallbackFont = loadFont8x16(kTextFallbackFont);
    const std::optional<Font8x8> graphicsFont = loadFont8x8(kGraphicsFont);
    if (!scriptFile || !textFont || !textFallbackFont || !graphicsFont) {
        std::fprintf(stderr, "web_expected_frames: cannot read the script or the console fonts\n");
        return 1;
    }

    fillMissingGlyphs(*textFont, *textFallbackFont);

    ScriptedPlatform platform(script);
    auto console = std::make_unique<Console>(platform, &*graphicsFont);
    auto state = std::make_unique<RunState>(*console);
    std::vector<int> bellsAtStop;
    bool ok = true;
    platform.onWait = [&](const Display& shown) {
        const std::size_t stop = bellsAtStop.size();
        if (stop == 0 && shown.mode == DisplayMode::Graphics320x200) {
            std::vector<std::uint8_t> picture;
            for (int y = 0; y < kPixelHeight; ++y)
                for (int x = 0; x < kPixelWidth; ++x)
                    picture.push_back(static_cast<std::uint8_t>(shownColour(shown, x, y)));
            ok = writeFile(base + "-title.bin", picture.data(), picture.size()) && ok;
        }
        ok = writeFile(base + "-" + std::to_string(stop) + ".rgba", imageOf(shown, *textFont)->data(), kCanvasBytes) &&
             ok;
        bellsAtStop.push_back(platform.bells);
    };
    const ScriptedRun run = runScripted([&] { return runProgram(*state); });
    ok = writeFile(base + "-end.rgba", imageOf(console->display, *textFont)->data(), kCanvasBytes) && ok;

    std::ostringstream json;
    json << "{\"stops\":" << bellsAtStop.size() << ",\"bells\":[";
    for (std::size_t i = 0; i < bellsAtStop.size(); ++i) json << (i ? "," : "") << bellsAtStop[i];
    json << "],\"status\":" << run.status << ",\"scriptExhausted\":" << (run.scriptExhausted ? "true" : "false")
         << ",\"palette\":[";
    for (std::size_t i = 0; i < kPcColours.size(); ++i)
        json << (i ? "," : "") << "[" << int{kPcColours[i].red} << "," << int{kPcColours[i].green} << ","
             << int{kPcColours[i].blue} << "]";
    json << "],\"canvas\":{\"width\":" << kCanvasWidth << ",\"height\":" << kCanvasHeight
         << "},\"picture\":{\"width\":" << kPixelWidth << ",\"height\":" << kPixelHeight << "}}\n";
    const std::string text = json.str();
    ok = writeFile(base + ".json", text.data(), text.size()) && ok;
    if (!ok) {
        std::fprintf(stderr, "web_expected_frames: cannot write into %s\n", argv[2]);
        return 1;
    }
    return 0;
}
