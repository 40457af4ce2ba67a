#pragma once
// A real terminal emulator (libvterm) for the renderer's tests: frames go in
// as bytes, the emulator's cells, colours and cursor are read back.

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/display.h"
#include "terminal/terminal_cells.h"

inline constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
inline constexpr std::uint8_t kDefaultColour = 255;

// The table of handlers for what the screen does not know: libvterm 0.2
// gave it a type of its own, with the same CSI handler as the parser's.
#if VTERM_VERSION_MAJOR > 0 || VTERM_VERSION_MINOR >= 2
using VTermFallbacks = VTermStateFallbacks;
#else
using VTermFallbacks = VTermParserCallbacks;
#endif

// A libvterm screen. libvterm 0.1 does not know APC strings, so kitty
// graphics commands are taken out before the bytes reach it.
class VirtualTerminal {
public:
    VirtualTerminal(int columns, int rows) : vt_(vterm_new(rows, columns)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        callbacks_.settermprop = &VirtualTerminal::onProperty;
        callbacks_.bell = &VirtualTerminal::onBell;
        callbacks_.sb_pushline = &VirtualTerminal::onScrollback;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        fallbacks_.csi = &VirtualTerminal::onUnknownCsi;
        vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~VirtualTerminal() { vterm_free(vt_); }
    VirtualTerminal(const VirtualTerminal&) = delete;
    VirtualTerminal& operator=(const VirtualTerminal&) = delete;

    void resize(int columns, int rows) { vterm_set_size(vt_, rows, columns); }

    void feed(std::string_view bytes) {
        std::string kept;
        for (std::size_t at = 0; at < bytes.size();) {
            if (bytes.substr(at, 2) == "\x1b_") {
                std::size_t end = bytes.find("\x1b\\", at);
                at = end == std::string_view::npos ? bytes.size() : end + 2;
                continue;
            }
            kept += bytes[at++];
        }
        vterm_input_write(vt_, kept.data(), kept.size());
    }

    // What the emulator answers to what it was fed (status reports and the like).
    std::string takeAnswers() {
        std::string out(vterm_output_get_buffer_current(vt_), '\0');
        out.resize(vterm_output_read(vt_, out.data(), out.size()));
        return out;
    }

    // 1-based; colours as PC colours, kDefaultColour for the terminal's default.
    TerminalCell cell(int row, int column) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
        TerminalCell out;
        out.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
        out.fg = colour(c.fg, VTERM_COLOR_IS_DEFAULT_FG(&c.fg));
        out.bg = colour(c.bg, VTERM_COLOR_IS_DEFAULT_BG(&c.bg));
        return out;
    }

    // The colour as the emulator holds it: an index or an RGB value.
    VTermColor rawColour(int row, int column, bool foreground) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
        return foreground ? c.fg : c.bg;
    }

    std::string text(int row, int from, int to) const {
        std::string out;
        for (int c = from; c <= to; ++c) out += utf8(cell(row, c).ch);
        return out;
    }

    int cursorRow() const { return cursor().row + 1; }
    int cursorColumn() const { return cursor().col + 1; }

    bool cursorVisible = true;
    int cursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;
    bool cursorBlink = true;
    int bells = 0;
    int scrolledOff = 0;
    std::vector<std::string> privateCsi;  // CSI sequences libvterm does not know, as "?2c"

private:
    static std::uint8_t colour(const VTermColor& c, bool isDefault) {
        if (isDefault || !VTERM_COLOR_IS_INDEXED(&c)) return kDefaultColour;
        int index = c.indexed.idx;
        return static_cast<std::uint8_t>(kAnsiToPc[index & 7] + (index & 8));
    }
    VTermPos cursor() const {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }
    static int onProperty(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<VirtualTerminal*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = value->boolean != 0;
        if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape = value->number;
        if (prop == VTERM_PROP_CURSORBLINK) self->cursorBlink = value->boolean != 0;
        return 1;
    }
    static int onBell(void* user) {
        ++static_cast<VirtualTerminal*>(user)->bells;
        return 1;
    }
    static int onScrollback(int, const VTermScreenCell*, void* user) {
        ++static_cast<VirtualTerminal*>(user)->scrolledOff;
        return 1;
    }
    static int onUnknownCsi(const char* leader, const long args[], int argcount, const char*, char command,
                            void* user) {
        std::string text = leader ? leader : "";
        for (int i = 0; i < argcount; ++i) {
            if (i) text += ';';
            text += std::to_string(CSI_ARG(args[i]));
        }
        text += command;
        static_cast<VirtualTerminal*>(user)->privateCsi.push_back(text);
        return 1;
    }

    VTerm* vt_;
    VTermScreen* screen_;
    VTermScreenCallbacks callbacks_{};
    VTermFallbacks fallbacks_{};
};

// Checks every shown cell of the terminal against the display, cell for cell:
// the terminal's rows 1 to `rows` against the display's from firstRow on.
inline void expectPageShown(const VirtualTerminal& vt, const Display& d, int rows, int firstRow = 1) {
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= 80; ++c) {
            const ScreenCell& cell = d.cellAt(firstRow + r - 1, c);
            TerminalCell shown = vt.cell(r, c);
            SCOPED_TRACE("cell " + std::to_string(r) + "," + std::to_string(c) + " byte " + std::to_string(cell.ch));
            EXPECT_EQ(shown.ch, cp437ToUnicode(cell.ch));
            if (shown.ch != U' ') {
                EXPECT_EQ(shown.fg, foregroundOf(cell.attr));
            }
            EXPECT_EQ(shown.bg, backgroundOf(cell.attr));
        }
    }
}

// Checks that two terminals show the same 80x25 screen, cell by cell as the
// cells look: a blank's foreground and a full block's background show
// nowhere, and a frame may leave either as it was. The first few cells that
// differ are named.
inline void expectScreensLookAlike(const VirtualTerminal& shown, const VirtualTerminal& want) {
    int differ = 0;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (looksSame(shown.cell(row, column), want.cell(row, column))) continue;
            if (++differ <= 3) ADD_FAILURE() << "cell " << row << "," << column << " differs";
        }
    }
    EXPECT_EQ(differ, 0);
}
