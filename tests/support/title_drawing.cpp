#include "support/title_drawing.h"

#include "console/graphics.h"

void drawTitleStep(Console& console, int i) { drawBox(console, 160 - i, 100 - 0.625 * i, 160 + i, 100 + 0.625 * i, 1); }

void finishTitle(Console& console) {
    drawBox(console, 0, 0, 319, 199, 15);
    drawLine(console, 0, 24, 319, 24, 15);
    drawLine(console, 0, 176, 319, 176, 15);
    setColor(console, 14, 1);
    moveCursor(console, 2, 14);
    writeLine(console, "Vessaranteco");
    setColor(console, 15, 1);
    moveCursor(console, 10, 6);
    writeLine(console, "Tabelle per il calcolo delle");
    setColor(console, 12, 1);
    moveCursor(console, 13, 7);
    writeLine(console, "REATTANZE LINEARI MONOFASI");
    setColor(console, 15, 1);
    moveCursor(console, 16, 8);
    writeLine(console, "con i lamierini unificati");
    setColor(console, 9, 1);
    moveCursor(console, 24, 6);
    writeText(console, "premere un tasto per iniziare");
}
