#include "app/program_flow.h"

#include "common/exit_status.h"
#include "screens/data_entry_form.h"
#include "screens/page_frame.h"
#include "screens/result_page.h"
#include "screens/text_colours.h"
#include "screens/title_screen.h"

int runProgram(RunState& state) {
    Console& console = state.console;
    // The break keys end the run as an interrupt from the keyboard would.
    console.breakExitStatus = kExitBreak;

    clearScreen(console);
    setDisplayMode(console, DisplayMode::Graphics320x200);
    drawTitleScreen(console);
    // The tables are filled while the finished title is on display.
    loadDesignTables(state.tables);
    waitForAnyKey(console);

    // Through the 640x480 mode so that the text mode comes up 80 columns wide.
    setDisplayMode(console, DisplayMode::Graphics640x480);
    setDisplayMode(console, DisplayMode::Text);
    drawPresentationPage(console);
    waitForAnyKey(console);

    runDataEntryForm(state);

    drawResultGrid(console);
    state.shownColumn = state.inputs.column;
    for (;;) {
        drawResultPage(state);
        char key = readNavigationKey(console);
        applyNavigationKey(state, key);
        if (key == 'f') break;
    }

    setColor(console, kPageText);
    closeConsole(console);
    return kExitSuccess;
}
