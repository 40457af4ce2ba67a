#include "screens/title_screen.h"

#include <iterator>
#include <string_view>

#include "console/graphics.h"
#include "screens/page_frame.h"

namespace {

constexpr int kTitleWidth = 40;  // columns of the graphics mode's text grid
constexpr int kAnimationSteps = 161;
constexpr int kIdleCount = 30;

constexpr std::string_view kAuthor = "Vessaranteco";
constexpr std::string_view kTitleLines[] = {
    "Tabelle per il calcolo delle",
    "REATTANZE LINEARI MONOFASI",
    "con i lamierini unificati",
};
constexpr std::string_view kTitlePrompt = "premere un tasto per iniziare";

struct BodyLine {
    int row;
    std::string_view text;
};

// Code page 437: \x85 a grave.
constexpr BodyLine kPresentationBody[] = {
    {7, "Il programma fornisce i dati di progetto per eseguire il calcolo"},
    {8, "delle reattanze lineari monofasi con i lamierini unificati."},
    {10, "I dati di progetto si riferiscono a rocchetti in materiale"},
    {11, "termoplastico reperibili in commercio."},
    {13, "Per ogni rocchetto di dimensioni standard il programma fornisce:"},
    {15, "- potenza massima ottenibile"},
    {16, "- densit\x85 di corrente"},
    {17, "- caduta di tensione percentuale"},
    {18, "- volt per spira"},
};
constexpr std::string_view kPresentationPrompt = "Premere un tasto per continuare";

int centredOnTitle(std::string_view text) { return centreColumn(kTitleWidth, static_cast<int>(text.size())); }

// The step's own idle count; the pause that follows sets the visible speed.
void idleCount() {
    volatile int n = 1;
    while (n <= kIdleCount) {
        n = n + 1;
    }
}

}  // namespace

void drawTitleScreen(Console& console) {
    // Outlines growing from the centre pixel until the last one reaches the
    // screen's edges; together they turn every pixel blue.
    for (int i = 0; i < kAnimationSteps; ++i) {
        double halfHeight = 0.625 * i;
        drawBox(console, 160 - i, 100 - halfHeight, 160 + i, 100 + halfHeight, 1);
        idleCount();
        pauseConsole(console, kTitleStepMilliseconds);
    }

    drawBox(console, 0, 0, 319, 199, 15);
    drawLine(console, 0, 24, 319, 24, 15);
    drawLine(console, 0, 176, 319, 176, 15);

    // From here index 0 shows blue, so the opaque text cells stand on blue.
    setColor(console, 14, 1);
    moveCursor(console, 2, centredOnTitle(kAuthor));
    writeLine(console, kAuthor);
    setColor(console, 15, 1);

    int row = 10;
    for (std::size_t k = 0; k < std::size(kTitleLines); ++k) {
        if (k == 1) setColor(console, 12, 1);
        moveCursor(console, row, centredOnTitle(kTitleLines[k]));
        writeLine(console, kTitleLines[k]);
        row += 3;
        setColor(console, 15, 1);
    }

    // Row 24: no line advance, which would scroll the grid.
    setColor(console, 9, 1);
    moveCursor(console, 24, centredOnTitle(kTitlePrompt));
    writeText(console, kTitlePrompt);
}

void drawPresentationPage(Console& console) {
    drawPageFrame(console, "PRESENTAZIONE");
    for (const BodyLine& line : kPresentationBody) {
        moveCursor(console, line.row, 8);
        writeLine(console, line.text);
    }
    setColor(console, 14, 1);
    moveCursor(console, 23, centreColumn(80, static_cast<int>(kPresentationPrompt.size())));
    writeLine(console, kPresentationPrompt);
    setColor(console, 15, 1);
}
