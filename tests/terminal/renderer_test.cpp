// The renderer checked through a real terminal emulator (libvterm): frames go
// in as bytes, the emulator's cells, colours and cursor are read back.

#include "terminal/renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/graphics.h"
#include "support/kitty_transmission.h"
#include "support/scripted_terminal.h"
#include "support/sixel_decoder.h"
#include "terminal/kitty_image.h"
#include "terminal/page_cells.h"
#include "terminal/pc_colours.h"
#include "terminal/picture_placement.h"
#include "terminal/sixel_image.h"

namespace {

// Turns an ANSI colour number into the PC one by swapping bit 0 and bit 2, since ANSI counts red
// as 1 and blue as 4 and the PC the other way round: ANSI 4 gives PC 1. The table is its own
// inverse, so it would serve in either direction.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Lies outside the PC range 0-15, so comparing it with a page colour fails instead of matching by
// chance.
constexpr std::uint8_t kDefaultColour = 255;

// A libvterm screen. libvterm 0.1 does not know APC strings, so kitty
// graphics commands are taken out before the bytes reach it.
class VirtualTerminal {
public:
    // libvterm takes rows before columns, the reverse of this constructor. The callbacks are
    // registered before the reset, so that the properties the reset reports already arrive in the
    // fields below; the reset itself is needed before the screen is used.
    VirtualTerminal(int columns, int rows) : vt_(vterm_new(rows, columns)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        callbacks_.settermprop = &VirtualTerminal::onProperty;
        callbacks_.bell = &VirtualTerminal::onBell;
        callbacks_.sb_pushline = &VirtualTerminal::onScrollback;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        // Sequences the emulator cannot interpret come here instead of being dropped, which is how
        // the Linux console's cursor shapes can be checked at all.
        fallbacks_.csi = &VirtualTerminal::onUnknownCsi;
        vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    // The screen and the state belong to the VTerm and go with it, so nothing else is released
    // here.
    ~VirtualTerminal() { vterm_free(vt_); }
    // A copy would free the same VTerm twice, and libvterm holds this object's address as the
    // callbacks' user pointer, so the object has to stay where it was built.
    VirtualTerminal(const VirtualTerminal&) = delete;
    VirtualTerminal& operator=(const VirtualTerminal&) = delete;

    void resize(int columns, int rows) { vterm_set_size(vt_, rows, columns); }

    // Copies the bytes without the APC strings, from ESC _ up to and including ESC \, then passes
    // the rest on in one write. No state is kept between calls for this, so an APC string has to
    // lie whole within one call; other sequences may be split, because libvterm's own parser
    // remembers where it was.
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

    // 1-based; colours as PC colours, kDefaultColour for the terminal's default.
    TerminalCell cell(int row, int column) const {
        // libvterm counts rows and columns from 0, the tests from 1 as the escape sequences do,
        // hence the subtractions.
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
        TerminalCell out;
        // A cell that was erased holds no character and reads as 0. Showing it as a space makes
        // erased and written blanks equal to the tests, which care about what is seen and not how
        // it got there.
        out.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
        out.fg = colour(c.fg, VTERM_COLOR_IS_DEFAULT_FG(&c.fg));
        out.bg = colour(c.bg, VTERM_COLOR_IS_DEFAULT_BG(&c.bg));
        return out;
    }

    // The colour as the emulator holds it: an index or an RGB value.
    VTermColor rawColour(int row, int column, bool foreground) const {
        // Needed beside cell() because colour() folds RGB values into kDefaultColour and reduces
        // indices to 16 colours; the tests of the 24-bit and 256-colour modes have to see the
        // value before that.
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
        return foreground ? c.fg : c.bg;
    }

    // Both ends are included, so columns 11 to 24 give 14 characters, with blanks as spaces. The
    // result is UTF-8, so its size in bytes can be larger than the number of cells.
    std::string text(int row, int from, int to) const {
        std::string out;
        for (int c = from; c <= to; ++c) out += utf8(cell(row, c).ch);
        return out;
    }

    int cursorRow() const { return cursor().row + 1; }
    int cursorColumn() const { return cursor().col + 1; }

    // The callbacks below write this and the following members while feed() runs, so they show the
    // terminal's state after the last bytes fed.
    bool cursorVisible = true;
    int cursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;
    bool cursorBlink = true;
    // Counts BEL characters that the emulator acted on. A page holding byte 0x07 has to leave it
    // at 0, because that byte is to be shown as a glyph.
    int bells = 0;
    // Counts lines, not scrolls: a whole 25-row screen moving up adds 25. Tests that care about
    // one step take the difference from an earlier value.
    int scrolledOff = 0;
    std::vector<std::string> privateCsi;  // CSI sequences libvterm does not know, as "?2c"

private:
    static std::uint8_t colour(const VTermColor& c, bool isDefault) {
        // An RGB colour is reported as the default too, so the PC-colour checks suit only frames
        // in the 16-colour mode.
        if (isDefault || !VTERM_COLOR_IS_INDEXED(&c)) return kDefaultColour;
        int index = c.indexed.idx;
        // The low three bits go through the table and bit 3, the bright half, is kept: ANSI 12 has
        // low bits 4, which become 1, plus 8 gives PC 9. Only indices 0-15 are meaningful here;
        // higher ones would fold onto these.
        return static_cast<std::uint8_t>(kAnsiToPc[index & 7] + (index & 8));
    }
    // Asks the state layer, which holds the position, counted from 0; cursorRow() and
    // cursorColumn() add the 1.
    VTermPos cursor() const {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }
    // A property is stored by libvterm only when the callback returns nonzero, so 1 is returned
    // for those not recorded here as well. The shape and the blinking come as two separate
    // properties although one DECSCUSR sequence sets both.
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
    // Called once for each line leaving the top of the screen. The contents are ignored, since the
    // tests need only the number.
    static int onScrollback(int, const VTermScreenCell*, void* user) {
        ++static_cast<VirtualTerminal*>(user)->scrolledOff;
        return 1;
    }
    // Rebuilds the sequence as text without its ESC [: for ESC [ ? 2 c the leader is "?", the one
    // argument 2 and the command 'c', giving "?2c". Intermediate bytes are not recorded.
    static int onUnknownCsi(const char* leader, const long args[], int argcount, const char*, char command, void* user) {
        std::string text = leader ? leader : "";
        for (int i = 0; i < argcount; ++i) {
            if (i) text += ';';
            // libvterm keeps a flag in the same number as the argument; CSI_ARG masks it out so
            // that the plain value is printed.
            text += std::to_string(CSI_ARG(args[i]));
        }
        text += command;
        static_cast<VirtualTerminal*>(user)->privateCsi.push_back(text);
        return 1;
    }

    // Owned: made in the constructor and freed in the destructor. The screen pointer after it only
    // borrows from it.
    VTerm* vt_;
    VTermScreen* screen_;
    // libvterm keeps pointers to these two tables instead of copying them, so they have to live as
    // long as the VTerm. The braces zero them, which leaves the callbacks not set in the
    // constructor null.
    VTermScreenCallbacks callbacks_{};
    VTermParserCallbacks fallbacks_{};
};

// A text-mode display in light grey on black, as a mode switch leaves it.
Display textDisplay() {
    Display d;
    // Fills in light grey on black, the same attribute the cursor tests give their letters, so
    // that those letters need no colour sequence and the expected frames hold the move alone.
    for (auto& row : d.cells) row.fill(ScreenCell{' ', makeAttribute(7, 0)});
    return d;
}

// Row and column count from 1. Nothing wraps or is clipped: the caller keeps the row within the
// page and the text within the row. The text is raw code page 437 bytes, one per cell, not UTF-8,
// and an empty text changes nothing.
void put(Display& d, int row, int column, std::string_view cp437, int fg, int bg) {
    for (char ch : cp437) {
        d.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
            ScreenCell{static_cast<std::uint8_t>(ch), makeAttribute(fg, bg)};
        ++column;
    }
}

// Every byte 0-255 in many colour pairs over rows 1-24.
Display everyGlyphDisplay() {
    Display d = textDisplay();
    // Only the viewport rows are filled, 24 of them, so row 25 keeps the plain blanks of
    // textDisplay(). The 1920 cells hold the 256 bytes seven and a half times over.
    for (int r = 0; r < kViewportRows; ++r) {
        for (int c = 0; c < 80; ++c) {
            // Numbers the cells along the rows. Row index 1, column index 0 gives byte 80 with
            // foreground (80+1)%16 = 1 and background (5+1)%8 = 6; adding the row makes a byte
            // that comes again meet other colours.
            int byte = (r * 80 + c) % 256;
            d.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                ScreenCell{static_cast<std::uint8_t>(byte), makeAttribute((byte + r) % 16, (byte / 16 + r) % 8)};
        }
    }
    return d;
}

// Checks every shown cell of the terminal against the display, cell for cell.
void expectPageShown(const VirtualTerminal& vt, const Display& d, int rows) {
    // The number of rows is a parameter because a 24-row terminal cannot show row 25. Cells are
    // matched one to one with terminal columns, so this suits 80-column pages and not the
    // 40-column ones.
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= 80; ++c) {
            const ScreenCell& cell = d.cells[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
            TerminalCell shown = vt.cell(r, c);
            // Names the cell and its byte in a failure message; with up to 2000 cells checked, the
            // expected and actual values alone would not tell which one differs.
            SCOPED_TRACE("cell " + std::to_string(r) + "," + std::to_string(c) + " byte " + std::to_string(cell.ch));
            EXPECT_EQ(shown.ch, cp437ToUnicode(cell.ch));
            // The foreground of a blank cannot be seen, and the renderer is free to leave whatever
            // colour the pen had, so it is compared only where a glyph is shown.
            if (shown.ch != U' ') {
                EXPECT_EQ(shown.fg, foregroundOf(cell.attr));
            }
            // The background is visible on blanks as well and is checked for them too; this is
            // what catches an erase made in the wrong colour.
            EXPECT_EQ(shown.bg, backgroundOf(cell.attr));
        }
    }
}

// The bytes left once the renderer's own sequences (CSI, DCS, APC) and cursor
// moves (CR, LF, BS) are taken out: the cell contents alone.
std::string contentBytes(std::string_view bytes) {
    // Works on the bytes without an emulator: "ESC [12;40H ESC [44m 9" leaves "9". An ESC that
    // starts none of the three known kinds stays in the result, where holdsControl() will find it.
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        char b = bytes[i];
        if (b == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            // Steps over both ESC and '[' first, because '[' itself falls in the range 0x40-0x7e
            // of final bytes and would end the search at once. Parameters and intermediates lie
            // below that range.
            i += 2;
            while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7e)) ++i;
            // The final byte belongs to the sequence, so it is skipped as well.
            ++i;
        } else if (b == '\x1b' && i + 1 < bytes.size() && (bytes[i + 1] == 'P' || bytes[i + 1] == '_')) {
            std::size_t end = bytes.find("\x1b\\", i);
            // DCS and APC strings run up to ESC \, and their payload is ordinary printable text
            // that would otherwise count as cell contents. One without an end takes the rest of
            // the bytes with it.
            i = end == std::string_view::npos ? bytes.size() : end + 2;
        } else if (b == '\r' || b == '\n' || b == '\b') {
            ++i;
        } else {
            out += b;
            ++i;
        }
    }
    return out;
}

// True when the text holds a C0 or C1 control or DEL as a character.
bool holdsControl(std::string_view text) {
    // Reads the text as UTF-8, where the C1 controls U+0080 to U+009F are the byte C2 followed by
    // 80 to 9F. The cent sign, C2 A2, lies just past them and passes.
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7f) return true;
        if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return true;
    }
    return false;
}

// Moves on by one character after a hit, so overlapping occurrences count separately. The part
// must not be empty, since an empty one is found at each position.
std::size_t countOf(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// --- Text pages -------------------------------------------------------------

TEST(RendererText, EveryGlyphAndColourRoundTripsAtEachTerminalSize) {
    struct Case {
        const char* name;
        // shownRows is how many page rows the terminal has room for, which is less than 25 only in
        // the 24-row case.
        int columns, rows, shownRows;
    };
    const Case cases[] = {
        {"exactly 80x24: rows 1-24", 80, 24, 24},
        {"80x25: all 25 rows", 80, 25, 25},
        {"larger terminal", 132, 43, 25},
    };
    Display d = everyGlyphDisplay();
    // everyGlyphDisplay() leaves row 25 blank; a text there lets the 25-row cases show that the
    // last row really arrives.
    put(d, 25, 1, "row 25", 7, 0);
    TerminalTraits synchronized;
    synchronized.synchronizedOutput = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualTerminal vt(c.columns, c.rows);
        // A new renderer for each size, so that each case starts from a terminal about which
        // nothing is known and writes the whole page.
        Renderer r;
        std::string frame = renderFrame(r, d, synchronized, c.columns, c.rows);
        vt.feed(frame);
        expectPageShown(vt, d, c.shownRows);
        // rfind with position 0 looks only at the start of the string, so 0 means the frame begins
        // with the opening of synchronized output.
        EXPECT_EQ(frame.rfind("\x1b[?2026h", 0), 0u);
        // The closing sequence is 8 bytes long, so this compares the very end: no byte of the
        // frame may follow it.
        EXPECT_EQ(frame.substr(frame.size() - 8), "\x1b[?2026l");
        // The page contains the bytes 0x00-0x1F, 0x7F and 0x80-0x9F; all of them have to leave as
        // the UTF-8 of their glyphs, or the terminal would act on them.
        EXPECT_FALSE(holdsControl(contentBytes(frame)));
        EXPECT_EQ(vt.bells, 0);
        EXPECT_EQ(vt.scrolledOff, c.rows) << "the user's screen went up into the scrollback, nothing of the page";
        // The renderer remembers what it has written and compares the next display with that, so a
        // second call without a change has nothing to send.
        EXPECT_EQ(renderFrame(r, d, synchronized, c.columns, c.rows), "") << "an unchanged display writes nothing";
    }
}

// Each of these bytes would make a terminal do something if it were sent as it stands: ring, move,
// start a sequence. The glyph column gives what the PC's character set draws instead.
TEST(RendererText, ControlBytesInCellsShowAsGlyphs) {
    struct Case {
        const char* name;
        std::uint8_t byte;
        char32_t glyph;
    };
    const Case cases[] = {
        {"ESC", 0x1B, U'←'}, {"BEL", 0x07, U'•'}, {"CR", 0x0D, U'♪'}, {"LF", 0x0A, U'◙'},
        {"BS", 0x08, U'◘'},  {"NUL", 0x00, U' '}, {"DEL", 0x7F, U'⌂'}, {"0x9B (CSI in Latin-1)", 0x9B, U'¢'},
    };
    Display d = textDisplay();
    // The eight cases stand on row 5 at columns 10, 12 and so on to 24, with a plain cell between
    // neighbours, so a control that moved the cursor would show up as a shifted glyph.
    for (std::size_t i = 0; i < std::size(cases); ++i) put(d, 5, static_cast<int>(10 + 2 * i), std::string(1, static_cast<char>(cases[i].byte)), 15, 1);
    VirtualTerminal vt(80, 25);
    Renderer r;
    std::string frame = renderFrame(r, d, TerminalTraits{}, 80, 25);
    vt.feed(frame);
    EXPECT_FALSE(holdsControl(contentBytes(frame)));
    EXPECT_EQ(vt.bells, 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(vt.cell(5, static_cast<int>(10 + 2 * i)).ch, cases[i].glyph);
    }
}

// Runs several frames through one renderer and one emulator. Each frame builds on the ones before,
// so every result has to be fed before the next comparison with the page.
TEST(RendererText, ChangesWriteOnlyTheChangedCells) {
    Display d = everyGlyphDisplay();
    VirtualTerminal vt(100, 30);
    Renderer r;
    std::string full = renderFrame(r, d, TerminalTraits{}, 100, 30);
    vt.feed(full);

    // One changed cell: the frame needs a cursor move, a colour and the letter. Less than 40 bytes
    // leaves room for those but not for any rewriting of the row.
    put(d, 7, 40, "X", 14, 1);
    std::string one = renderFrame(r, d, TerminalTraits{}, 100, 30);
    vt.feed(one);
    expectPageShown(vt, d, 25);
    EXPECT_LT(one.size(), 40u);
    EXPECT_EQ(contentBytes(one), "X");

    // Two changes four plain cells apart: writing the cells between again
    // is no longer than a cursor move, and keeps the frame one run.
    put(d, 9, 10, "a....b", 15, 1);
    // First puts the dots on the screen, so that in the next frame only the two ends of the run
    // differ from what is shown.
    vt.feed(renderFrame(r, d, TerminalTraits{}, 100, 30));
    put(d, 9, 10, "A", 15, 1);
    put(d, 9, 15, "B", 15, 1);
    std::string near = renderFrame(r, d, TerminalTraits{}, 100, 30);
    vt.feed(near);
    expectPageShown(vt, d, 25);
    // The four dots cost four bytes, as many as the move ESC [4C, and at equal length the renderer
    // writes the cells. That is why the unchanged dots appear among the contents.
    EXPECT_EQ(contentBytes(near), "A....B");

    // Two changes with dearer cells between (glyphs of three bytes in other
    // colours): a cursor move is shorter, nothing between is written.
    put(d, 10, 10, "C", 15, 1);
    put(d, 10, 13, "D", 15, 1);
    std::string dear = renderFrame(r, d, TerminalTraits{}, 100, 30);
    vt.feed(dear);
    expectPageShown(vt, d, 25);
    // The cells between, columns 11 and 12, hold bytes 218 and 219 (box corner and full block).
    // They take six bytes in UTF-8 even before their colours, against four for ESC [2C.
    EXPECT_EQ(contentBytes(dear), "CD");

    // Two changes far apart: two runs, nothing between them written.
    put(d, 11, 10, "C", 15, 1);
    put(d, 11, 60, "D", 15, 1);
    std::string far = renderFrame(r, d, TerminalTraits{}, 100, 30);
    vt.feed(far);
    expectPageShown(vt, d, 25);
    EXPECT_EQ(contentBytes(far), "CD");
}

// Writes P, which leaves the cursor one column to its right, and then Q somewhere else, so the
// second frame starts with exactly the move under test. The moves are counted from that column: P
// at 50 leaves 51, and Q at 60 is 9 to the right.
TEST(RendererText, CursorMovesAreTheShortest) {
    struct Case {
        const char* name;
        int row1, column1, row2, column2;
        std::string_view move;  // from just after the first character to the second
    };
    // The expected move is the shortest in bytes. From column 51 to 60, ESC [9C has four bytes and
    // ESC [60G five; from row 20 to 5, ESC [5d beats ESC [15A by one. The line feed cases count on
    // LF keeping the column.
    const Case cases[] = {
        {"next cell", 3, 10, 3, 11, ""},
        {"right on the row", 3, 50, 3, 60, "\x1b[9C"},
        {"far right: absolute column", 3, 10, 3, 30, "\x1b[30G"},
        {"one back", 3, 10, 3, 10, "\b"},
        {"back to column 1", 3, 40, 3, 1, "\r"},
        {"next row, column 1", 3, 40, 4, 1, "\r\n"},
        {"next row, same column: a line feed", 3, 10, 4, 11, "\n"},
        {"two rows down, one back", 3, 10, 5, 10, "\n\n\b"},
        {"straight down", 10, 10, 15, 11, "\x1b[5B"},
        {"up to a short row number", 20, 10, 5, 11, "\x1b[5d"},
        {"anywhere", 3, 10, 20, 50, "\x1b[20;50H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Display d = textDisplay();
        Renderer r;
        VirtualTerminal vt(100, 30);
        // The full page goes out first, so that the two frames after it contain one letter each.
        vt.feed(renderFrame(r, d, TerminalTraits{}, 100, 30));
        put(d, c.row1, c.column1, "P", 7, 0);
        vt.feed(renderFrame(r, d, TerminalTraits{}, 100, 30));
        put(d, c.row2, c.column2, "Q", 7, 0);
        std::string frame = renderFrame(r, d, TerminalTraits{}, 100, 30);
        // Compares the whole frame: the letter has the colours the pen already holds, so any
        // colour sequence or wrapping would be a surplus.
        EXPECT_EQ(frame, std::string(c.move) + "Q") << "one character in one place: a bare frame";
        vt.feed(frame);
        EXPECT_EQ(vt.cell(c.row2, c.column2).ch, U'Q');
        EXPECT_EQ(vt.cursorRow(), c.row2);
        // Writing a character moves the cursor one further. The terminal is 100 columns wide, so
        // none of the cases reaches the edge, where it would stay on the last column.
        EXPECT_EQ(vt.cursorColumn(), c.column2 + 1);
    }
}

// Two neighbouring cells change together, so P and Q stand in one run and whatever lies between
// them is the colour change alone.
TEST(RendererText, ColourChangesSendOnlyWhatChanges) {
    struct Case {
        const char* name;
        int fg1, bg1, fg2, bg2;
        std::string_view sgr;  // between the two characters
    };
    // Numbers in the sequences are ANSI ones: PC 14 is yellow, 93, and PC 1 is blue, 34. Going
    // from a bright colour to a dark one puts 22 in front, because some terminals take 90-97 as
    // turning on intensity, which a plain 30-37 would leave on.
    const Case cases[] = {
        {"same colours", 15, 1, 15, 1, ""},
        {"bright to bright", 15, 1, 14, 1, "\x1b[93m"},
        {"bright to dark clears intensity", 15, 1, 7, 1, "\x1b[22;37m"},
        {"dark to dark", 7, 1, 1, 1, "\x1b[34m"},
        {"dark to bright", 7, 1, 9, 1, "\x1b[94m"},
        {"background only", 15, 1, 15, 4, "\x1b[41m"},
        {"both", 12, 1, 3, 0, "\x1b[22;36;40m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Display d = textDisplay();
        // Both cells first hold other letters in other colours, so both differ afterwards and are
        // written in each case, including the one where P and Q share their colours.
        put(d, 1, 1, "ab", 7, 0);
        Renderer r;
        // The bytes are not needed; the call is made so that the renderer counts the page as shown
        // and the next frame carries only P and Q.
        renderFrame(r, d, TerminalTraits{}, 80, 25);
        put(d, 1, 1, "P", c.fg1, c.bg1);
        put(d, 1, 2, "Q", c.fg2, c.bg2);
        std::string frame = renderFrame(r, d, TerminalTraits{}, 80, 25);
        std::size_t p = frame.find('P');
        std::size_t q = frame.find('Q');
        ASSERT_NE(q, std::string::npos);
        // Takes what lies strictly between the two letters: from the byte after P, with a length
        // of q - p - 1, which is 0 for equal colours.
        EXPECT_EQ(frame.substr(p + 1, q - p - 1), c.sgr);
        VirtualTerminal vt(80, 25);
        // A second renderer draws the page from nothing, which checks that the same colour pairs
        // also arrive rightly in the emulator and not just in the expected text.
        Renderer fresh;
        vt.feed(renderFrame(fresh, d, TerminalTraits{}, 80, 25));
        expectPageShown(vt, d, 25);
    }
}

// The index 16-255 of the 256-colour palette nearest to each PC colour.
constexpr int kNearestPalette[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

// Draws one page in three colour modes and compares the emulator's own colour values, because
// cell() would turn RGB into the default and could not tell the modes apart.
TEST(RendererText, EachColourModeShowsThePcColours) {
    struct Case {
        const char* name;
        TerminalTraits traits;
        std::vector<std::string_view> absent;  // SGR forms the frame must not hold
    };
    // nothingDetected keeps the defaults of TerminalTraits; the checks below expect those to mean
    // the 16 colours.
    TerminalTraits direct, cube, nothingDetected;
    direct.colours = ColourMode::Direct24;
    cube.colours = ColourMode::Cube256;
    const Case cases[] = {
        {"24-bit: the exact RGB", direct, {"38;5;", "48;5;"}},
        {"256 colours: the nearest of the cube and the grey ramp", cube, {"38;2;", "48;2;"}},
        {"nothing detected: the theme's 16", nothingDetected, {"38;2;", "48;2;", "38;5;", "48;5;"}},
    };
    const Display d = everyGlyphDisplay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Renderer r;
        const std::string frame = renderFrame(r, d, c.traits, 80, 25);
        // Looks in the whole frame for the sequences of the other modes: a correct colour on the
        // screen would not show that a terminal had been sent a form it may not know.
        for (std::string_view form : c.absent) EXPECT_EQ(frame.find(form), std::string::npos) << form;
        VirtualTerminal vt(80, 25);
        vt.feed(frame);
        for (int row = 1; row <= kViewportRows; ++row) {
            for (int column = 1; column <= 80; ++column) {
                const ScreenCell& cell = d.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
                SCOPED_TRACE("cell " + std::to_string(row) + "," + std::to_string(column));
                // Goes by the glyph, not by the byte, since more than one byte of code page 437
                // can show as a space.
                const bool blank = cp437ToUnicode(cell.ch) == U' ';
                for (bool foreground : {true, false}) {
                    if (foreground && blank) continue;  // a blank shows no foreground
                    const int pc = foreground ? foregroundOf(cell.attr) : backgroundOf(cell.attr);
                    VTermColor shown = vt.rawColour(row, column, foreground);
                    switch (c.traits.colours) {
                        case ColourMode::Direct24: {
                            // VTermColor is a union, so the kind has to be settled before the RGB
                            // or index member is read. ASSERT ends the test here where EXPECT
                            // would go on to read the wrong member.
                            ASSERT_TRUE(VTERM_COLOR_IS_RGB(&shown));
                            const Rgb& want = kPcColours[static_cast<std::size_t>(pc)];
                            EXPECT_EQ(shown.rgb.red, want.red);
                            EXPECT_EQ(shown.rgb.green, want.green);
                            EXPECT_EQ(shown.rgb.blue, want.blue);
                            break;
                        }
                        case ColourMode::Cube256:
                            ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&shown));
                            EXPECT_EQ(shown.indexed.idx, kNearestPalette[pc]);
                            break;
                        case ColourMode::Sgr16:
                            ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&shown));
                            // The same mapping back to PC numbers as in colour(), applied to the
                            // raw value: ANSI index 1 gives 4, red.
                            EXPECT_EQ(kAnsiToPc[shown.indexed.idx & 7] + (shown.indexed.idx & 8), pc);
                            break;
                    }
                }
            }
        }
    }
}

TEST(RendererText, OnlyTheSixteenColoursClearIntensity) {
    // Bright white then light grey: 22 only where 90-97 set intensity.
    struct Case {
        const char* name;
        ColourMode mode;
        std::string_view sgr;  // between the two characters
    };
    // Both directions of proof in one table: the first mode must have the 22, the other two must
    // not, since there a colour is named by its own value and sets no intensity. 248 and
    // 170;170;170 are the light grey in each form.
    const Case cases[] = {
        {"16 colours", ColourMode::Sgr16, "\x1b[22;37m"},
        {"256 colours", ColourMode::Cube256, "\x1b[38;5;248m"},
        {"24-bit", ColourMode::Direct24, "\x1b[38;2;170;170;170m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalTraits traits;
        traits.colours = c.mode;
        Display d = textDisplay();
        // White and then light grey on the same blue, so nothing but the foreground changes
        // between the two letters.
        put(d, 1, 1, "P", 15, 1);
        put(d, 1, 2, "Q", 7, 1);
        Renderer r;
        const std::string frame = renderFrame(r, d, traits, 80, 25);
        const std::size_t p = frame.find('P');
        const std::size_t q = frame.find('Q');
        ASSERT_NE(q, std::string::npos);
        EXPECT_EQ(frame.substr(p + 1, q - p - 1), c.sgr);
    }
}

// Giving the blanks their own foreground would cost two colour changes, there and back, for a
// difference nobody can see. Exactly three spaces between A and B show that the yellow stayed on
// throughout.
TEST(RendererText, BlanksKeepThePenForeground) {
    Display d = textDisplay();
    put(d, 2, 1, "A", 14, 1);
    put(d, 2, 2, "   ", 7, 1);  // blanks of another foreground on the same blue
    put(d, 2, 5, "B", 14, 1);
    Renderer r;
    std::string frame = renderFrame(r, d, TerminalTraits{}, 80, 25);
    std::size_t a = frame.find('A');
    std::size_t b = frame.find('B');
    EXPECT_EQ(frame.substr(a + 1, b - a - 1), "   ");
}

// ECH, ESC [nX, erases n cells and leaves the cursor where it is; EL, ESC [K, erases up to the
// edge of the terminal. Either is worth sending only when shorter than the blanks, and EL only
// when the page reaches that edge.
TEST(RendererText, BlankRunsAreErasedAndShownExactly) {
    struct Case {
        const char* name;
        int columns;
        int row, column, length, bg;  // the run of blanks the change makes
        std::string_view erase;       // "" when the blanks are written
    };
    // The second and third cases make the same change, columns 30 to 80, and differ only in the
    // terminal's width. On 100 columns EL would also colour columns 81 to 100. In the last case
    // two spaces are shorter than the four bytes of ESC [2X.
    const Case cases[] = {
        {"inside a row, cells after it: ECH, then a move", 80, 5, 10, 30, 4, "\x1b[30X"},
        {"to the end of the row, page as wide as the terminal: EL", 80, 6, 30, 51, 2, "\x1b[K"},
        {"to the end of the row, wider terminal: ECH, nothing beyond the page", 100, 6, 30, 51, 2, "\x1b[51X"},
        {"two blanks: written", 80, 7, 10, 2, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Display d = everyGlyphDisplay();
        VirtualTerminal vt(c.columns, 25);
        Renderer r;
        vt.feed(renderFrame(r, d, TerminalTraits{}, c.columns, 25));
        put(d, c.row, c.column, std::string(static_cast<std::size_t>(c.length), ' '), 14, c.bg);
        std::string frame = renderFrame(r, d, TerminalTraits{}, c.columns, 25);
        vt.feed(frame);
        expectPageShown(vt, d, 25);
        if (c.erase.empty()) {
            EXPECT_EQ(contentBytes(frame), std::string(static_cast<std::size_t>(c.length), ' '));
        } else {
            EXPECT_NE(frame.find(c.erase), std::string::npos);
            // An erased run has no blanks among its contents at all, so the whole change went out
            // as the erase and the sequences around it.
            EXPECT_EQ(contentBytes(frame), "");
        }
        if (c.erase != "\x1b[K") {
            EXPECT_EQ(frame.find("\x1b[K"), std::string::npos);
        }
        // Runs only for the 100-column case; with 80 columns there is nothing beyond the page and
        // the loop is empty.
        for (int column = 81; column <= c.columns; ++column) {
            EXPECT_EQ(vt.cell(c.row, column).bg, kDefaultColour) << "column " << column;
        }
        // Erased cells written over in another foreground, and erased again
        // on another background: the renderer's picture of them holds.
        put(d, c.row, c.column + 1, "ab", 10, c.bg);
        vt.feed(renderFrame(r, d, TerminalTraits{}, c.columns, 25));
        expectPageShown(vt, d, 25);
        // Moves on to the next background, (bg + 1) % 8, so the run has to be sent again in full;
        // with the old colour only the cells of "ab" would differ.
        put(d, c.row, c.column, std::string(static_cast<std::size_t>(c.length), ' '), 7, (c.bg + 1) % 8);
        vt.feed(renderFrame(r, d, TerminalTraits{}, c.columns, 25));
        expectPageShown(vt, d, 25);
        // The last frame must leave the renderer's record equal to the display; a wrong entry for
        // an erased cell would be sent again here.
        EXPECT_EQ(renderFrame(r, d, TerminalTraits{}, c.columns, 25), "");
    }
}

// Some terminals erase to their default background instead of the pen's. There an erased run would
// come out in the wrong colour, so the blanks have to be written one by one.
TEST(RendererText, WithoutBackgroundEraseBlanksAreWritten) {
    TerminalTraits noErase;
    noErase.backgroundErase = false;
    Display d = everyGlyphDisplay();
    VirtualTerminal vt(80, 25);
    Renderer r;
    vt.feed(renderFrame(r, d, noErase, 80, 25));
    put(d, 5, 10, std::string(30, ' '), 14, 4);
    put(d, 6, 30, std::string(51, ' '), 14, 2);
    std::string frame = renderFrame(r, d, noErase, 80, 25);
    vt.feed(frame);
    expectPageShown(vt, d, 25);
    // Looking for the bare letter is enough, because the change consists of blanks and no cell
    // contributes an X of its own.
    EXPECT_EQ(frame.find("X"), std::string::npos) << "no ECH";
    EXPECT_EQ(frame.find("\x1b[K"), std::string::npos) << "no EL";
    // 81 spaces are the two runs of 30 and 51 and nothing more, so no neighbouring cells were
    // written along with them.
    EXPECT_EQ(contentBytes(frame), std::string(30 + 51, ' '));
}

// Cell c of a 40-column row shows at terminal columns 2c-1 and 2c, the glyph in the first and a
// blank in the second: cell 40 gives columns 79 and 80. The blank carries the cell's colours, or
// the background would come out striped.
TEST(RendererText, FortyColumnTextTakesTwoColumnsPerCell) {
    Display d = textDisplay();
    d.width = 40;
    put(d, 3, 1, "Ab", 15, 1);
    put(d, 3, 40, "z", 12, 1);
    VirtualTerminal vt(80, 25);
    Renderer r;
    vt.feed(renderFrame(r, d, TerminalTraits{}, 80, 25));
    EXPECT_EQ(vt.text(3, 1, 4), "A b ");
    EXPECT_EQ(vt.cell(3, 79).ch, U'z');
    EXPECT_EQ(vt.cell(3, 80).bg, 1);
    EXPECT_EQ(vt.cell(3, 2).fg, 15);
}

// --- Resizing and redraws ----------------------------------------------------

TEST(RendererSize, SmallTerminalShowsNoticeThenThePageAgain) {
    // 70x20 is below the 80x24 the page needs in both directions, so no part of the page may be
    // drawn.
    Display d = everyGlyphDisplay();
    VirtualTerminal vt(70, 20);
    Renderer r;
    std::string notice = renderFrame(r, d, TerminalTraits{}, 70, 20);
    vt.feed(notice);
    std::string wanted = smallTerminalNotice(70, 20);
    EXPECT_NE(wanted.find("80x24"), std::string::npos);
    EXPECT_NE(wanted.find("70x20"), std::string::npos);
    // The notice is wrapped and centred: every word is on the screen, and no
    // cell of the page is.
    std::string screen;
    // The line break after each row keeps the end of one row and the start of the next from
    // forming a word together, so a word cut by the wrapping would be missed below.
    for (int row = 1; row <= 20; ++row) screen += vt.text(row, 1, 70) + "\n";
    for (std::string_view word : {"reattanze", "80x24", "(ora", "70x20)"}) EXPECT_NE(screen.find(word), std::string::npos) << word;
    // The page holds byte 0x01 several times, while the notice has no use for its glyph, so
    // finding it would mean that page cells had been drawn.
    EXPECT_EQ(screen.find(utf8(cp437ToUnicode(0x01))), std::string::npos);
    EXPECT_EQ(renderFrame(r, d, TerminalTraits{}, 70, 20), "") << "the notice stands; nothing else is written";

    // The change is not shown now but must not be lost: the comparison after the enlargement is
    // made with a display that contains it.
    put(d, 12, 30, "changed while small", 14, 1);
    EXPECT_EQ(renderFrame(r, d, TerminalTraits{}, 70, 20), "");

    vt.resize(80, 24);
    // One column short of the page is still too small. Only the fact that something is written
    // matters, and this frame is not fed to the emulator.
    std::string narrow = renderFrame(r, d, TerminalTraits{}, 79, 24);
    EXPECT_NE(narrow, "") << "a new size shows a new notice";
    vt.resize(100, 30);
    // Now the notice has to give way to the whole page, including the cells that have not changed
    // since before; the renderer may not take anything under the notice as already shown.
    vt.feed(renderFrame(r, d, TerminalTraits{}, 100, 30));
    expectPageShown(vt, d, 25);
    for (int c = 81; c <= 100; ++c) EXPECT_EQ(vt.cell(5, c).ch, U' ') << "the notice is gone, column " << c;
}

// The renderer compares the display only with its own record and cannot see what others write. The
// display is unchanged here, so without forceFullRedraw() the next frame would be empty and the
// foreign text would stay.
TEST(RendererSize, ForcedRedrawRepairsACorruptedScreen) {
    Display d = everyGlyphDisplay();
    VirtualTerminal vt(80, 25);
    Renderer r;
    vt.feed(renderFrame(r, d, TerminalTraits{}, 80, 25));
    vt.feed("\x1b[0m\x1b[2J\x1b[5;5Hsomething else wrote here");
    forceFullRedraw(r);
    vt.feed(renderFrame(r, d, TerminalTraits{}, 80, 25));
    expectPageShown(vt, d, 25);
}

// The prompt takes only the first row, yet all 25 rows are pushed up: the first frame moves the
// whole screen into the scrollback instead of clearing it, so that nothing the user had there is
// lost.
TEST(RendererSize, FirstFrameKeepsTheUserScreenInTheScrollback) {
    VirtualTerminal vt(80, 25);
    vt.feed("$ reattanze\r\n");
    Renderer r;
    Display d = textDisplay();
    vt.feed(renderFrame(r, d, TerminalTraits{}, 80, 25));
    EXPECT_EQ(vt.scrolledOff, 25);
    // Eleven blanks cover the length of "$ reattanze", the text that stood in this row before.
    EXPECT_EQ(vt.text(1, 1, 11), "           ");
}

// A size of 0x0 means the terminal did not tell. Taking it as smaller than 80x24 would show the
// notice on a terminal that may well be large enough.
TEST(RendererSize, UnknownSizeIsTakenAsTheFullPage) {
    Display d = everyGlyphDisplay();
    VirtualTerminal vt(80, 25);
    Renderer r;
    vt.feed(renderFrame(r, d, TerminalTraits{}, 0, 0));
    expectPageShown(vt, d, 25);
}

// --- Cursor --------------------------------------------------------------------

TEST(RendererCursor, ShapesAndVisibility) {
    struct Case {
        const char* name;
        bool linux;
        CursorShape shape;
        std::string_view sequence;
    };
    // On ordinary terminals the shape goes out as DECSCUSR, where 4 is a steady underline and 2 a
    // steady block; the Linux console has its own private sequence ending in 'c'. The saved shape
    // "2" is passed each time but matters only where the user's own shape is wanted back.
    const Case cases[] = {
        {"overwrite: steady underline", false, CursorShape::Underline, "\x1b[4 q"},
        {"insert: steady block", false, CursorShape::HalfBlock, "\x1b[2 q"},
        {"Linux overwrite: underline", true, CursorShape::Underline, "\x1b[?2c"},
        {"Linux insert: lower half", true, CursorShape::HalfBlock, "\x1b[?4c"},
        {"Linux start: default", true, CursorShape::Start, "\x1b[?0c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalTraits traits;
        traits.linuxConsole = c.linux;
        EXPECT_EQ(cursorShapeSequence(traits, c.shape, "2"), c.sequence);
    }

    TerminalTraits traits;
    Display d = textDisplay();
    VirtualTerminal vt(80, 25);
    // "1" is the shape the user had, a blinking block. It differs in its blinking from the shapes
    // the page sets, so its return can be told apart further down.
    Renderer r("1");
    vt.feed(startSequence(traits));
    EXPECT_FALSE(vt.cursorVisible);
    // A display starts with its cursor off, so the frame must leave hidden what startSequence()
    // hid.
    vt.feed(renderFrame(r, d, traits, 80, 25));
    EXPECT_FALSE(vt.cursorVisible);

    // The cursor's place, shape and visibility are fields of the display, and a change in them
    // alone has to make a frame just as a change of cells does.
    d.cursorVisible = true;
    d.cursorShape = CursorShape::Underline;
    d.cursorRow = 12;
    d.cursorColumn = 33;
    vt.feed(renderFrame(r, d, traits, 80, 25));
    EXPECT_TRUE(vt.cursorVisible);
    EXPECT_EQ(vt.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_FALSE(vt.cursorBlink);
    EXPECT_EQ(vt.cursorRow(), 12);
    EXPECT_EQ(vt.cursorColumn(), 33);
    EXPECT_EQ(renderFrame(r, d, traits, 80, 25), "");

    // Typing at the cursor: the character and the new shape, nothing else.
    put(d, 12, 33, "7", 15, 1);
    d.cursorColumn = 34;
    d.cursorShape = CursorShape::HalfBlock;
    std::string typed = renderFrame(r, d, traits, 80, 25);
    // No cursor move is in it: the cursor already stands on row 12, column 33, where the digit
    // goes, and writing it carries the cursor to 34, where it is wanted. Only the colours, the
    // digit and the block shape remain.
    EXPECT_EQ(typed, "\x1b[97;44m7\x1b[2 q");
    vt.feed(typed);
    EXPECT_TRUE(vt.cursorVisible);
    EXPECT_EQ(vt.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
    EXPECT_EQ(vt.cursorColumn(), 34);

    // Pending (one past the last column) shows in the last column.
    d.cursorColumn = 81;
    // The display may hold column 81 after a character in column 80, before the next one wraps.
    // The terminal has no such column, so the renderer holds the cursor at 80.
    vt.feed(renderFrame(r, d, traits, 80, 25));
    EXPECT_EQ(vt.cursorColumn(), 80);

    // Hiding the cursor together with the Start shape is what a page without input leaves behind;
    // Start stands for the shape passed to the Renderer's constructor.
    d.cursorVisible = false;
    d.cursorShape = CursorShape::Start;
    std::string hidden = renderFrame(r, d, traits, 80, 25);
    EXPECT_NE(hidden.find("\x1b[1 q"), std::string::npos) << "the user's shape comes back";
    vt.feed(hidden);
    EXPECT_FALSE(vt.cursorVisible);
    EXPECT_TRUE(vt.cursorBlink);

    TerminalTraits linuxConsole;
    linuxConsole.linuxConsole = true;
    VirtualTerminal console(80, 25);
    Renderer lr;
    d.cursorVisible = true;
    d.cursorShape = CursorShape::Underline;
    console.feed(renderFrame(lr, d, linuxConsole, 80, 25));
    d.cursorShape = CursorShape::HalfBlock;
    console.feed(renderFrame(lr, d, linuxConsole, 80, 25));
    // The two sequences reach the recorder because libvterm does not know them. The block that it
    // reports afterwards is its own starting shape, untouched since no DECSCUSR came.
    EXPECT_EQ(console.privateCsi, (std::vector<std::string>{"?2c", "?4c"}));
    EXPECT_EQ(console.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK) << "no DECSCUSR on the Linux console";
}

// Every step compares the entire frame, so the steps build on one another: each starts from the
// cursor and pen the step before left, and their order cannot be changed.
TEST(RendererCursor, SmallFramesGoOutBareLargerOnesWrapped) {
    struct Step {
        const char* name;
        int row, column;          // a change: cells from here ("" for none)
        std::string_view cells;
        int cursorColumn;         // the cursor's column afterwards, on row 8
        std::string_view frame;   // the whole frame, or its start and end when wrapped
        bool wrapped;
    };
    // Before the first step the cursor is at column 41. Rubbing out starts from 42: back to 41, a
    // blank that carries the cursor to 42 again, and back once more to 41.
    const Step steps[] = {
        {"typed at the cursor: the character alone", 8, 41, "2", 42, "2", false},
        {"rubbed out: back, a blank, back", 8, 41, " ", 41, "\b \b", false},
        {"the cursor moved only", 8, 41, "", 40, "\b", false},
        {"two places: wrapped, the cursor hidden while they change", 3, 5, "A", 40, "", true},
    };
    // A field of white on blue at row 8, its first character typed: the pen
    // now holds the field's colours.
    TerminalTraits synchronized;
    synchronized.synchronizedOutput = true;
    Display d = textDisplay();
    // The field is blue over ten columns, 40 to 49, so the digits typed and rubbed out in it need
    // no change of background.
    put(d, 8, 40, std::string(10, ' '), 15, 1);
    d.cursorVisible = true;
    d.cursorShape = CursorShape::Underline;
    d.cursorRow = 8;
    d.cursorColumn = 40;
    VirtualTerminal vt(80, 25);
    Renderer r;
    vt.feed(startSequence(synchronized));
    vt.feed(renderFrame(r, d, synchronized, 80, 25));
    put(d, 8, 40, "3", 15, 1);
    d.cursorColumn = 41;
    vt.feed(renderFrame(r, d, synchronized, 80, 25));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        put(d, step.row, step.column, step.cells, 15, 1);
        // The second place that turns this step into a larger frame. It is yellow and lies lower
        // on the page, so the pen ends up yellow, which the last check of this test relies on.
        if (step.wrapped) put(d, 20, 60, "B", 14, 1);
        d.cursorColumn = step.cursorColumn;
        std::string frame = renderFrame(r, d, synchronized, 80, 25);
        if (step.wrapped) {
            // The order matters: synchronized output opens first and the cursor is hidden inside
            // it, so that it is not seen jumping between the two places.
            EXPECT_EQ(frame.rfind("\x1b[?2026h\x1b[?25l", 0), 0u);
            // 14 bytes are the 6 that show the cursor and the 8 that close synchronized output,
            // the reverse order of the opening.
            EXPECT_EQ(frame.substr(frame.size() - 14), "\x1b[?25h\x1b[?2026l");
        } else {
            EXPECT_EQ(frame, step.frame);
        }
        vt.feed(frame);
        expectPageShown(vt, d, 25);
        EXPECT_TRUE(vt.cursorVisible);
        EXPECT_EQ(vt.cursorRow(), 8);
        EXPECT_EQ(vt.cursorColumn(), step.cursorColumn);
    }

    // Leaving the field: the cursor goes first, then the one change (in
    // white again after the yellow B).
    put(d, 8, 40, "7", 15, 1);
    d.cursorVisible = false;
    std::string leaving = renderFrame(r, d, synchronized, 80, 25);
    // The cursor still stands at column 40, so no move is needed, and being hidden first it is not
    // seen stepping past the digit. The background is the blue the pen already has, so 97 goes out
    // alone.
    EXPECT_EQ(leaving, "\x1b[?25l\x1b[97m7");
    vt.feed(leaving);
    EXPECT_FALSE(vt.cursorVisible);
    expectPageShown(vt, d, 25);
}

// Follows a stop and continue: end, start, forced redraw, frame. After the end sequence the
// renderer's record of cells, pen and cursor no longer fits the terminal, so forceFullRedraw() has
// to come before the next frame.
TEST(RendererCursor, ContinueAfterAStopGivesTheCursorBack) {
    TerminalTraits traits;
    Display d = everyGlyphDisplay();
    d.cursorVisible = true;
    d.cursorShape = CursorShape::Underline;
    d.cursorRow = 8;
    d.cursorColumn = 20;
    VirtualTerminal vt(80, 25);
    Renderer r;
    vt.feed(startSequence(traits));
    std::string first = renderFrame(r, d, traits, 80, 25);
    // The one shape sequence in the first frame is the page's underline. A second would mean the
    // renderer had first sent the user's shape, which the terminal already shows.
    EXPECT_EQ(countOf(first, " q"), 1u) << "the user's own shape is not touched at the start";
    vt.feed(first);
    // The stop gives the terminal back as the user had it; the continue starts again.
    vt.feed(endSequence(r, traits, "2"));
    vt.feed(startSequence(traits));
    EXPECT_FALSE(vt.cursorVisible);
    // The emulator shows the block that endSequence() gave back; the start sequence hides the
    // cursor but leaves its shape alone.
    EXPECT_EQ(vt.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
    forceFullRedraw(r);
    vt.feed(renderFrame(r, d, traits, 80, 25));
    expectPageShown(vt, d, 25);
    EXPECT_TRUE(vt.cursorVisible);
    EXPECT_EQ(vt.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_EQ(vt.cursorRow(), 8);
    EXPECT_EQ(vt.cursorColumn(), 20);
}

// The page is to stay readable above the shell's prompt. With 25 or more rows the prompt takes
// page row 25; with 24 there is no such row, so the screen has to move up by one line to make it.
TEST(RendererCursor, EndLeavesThePageAndPutsTheCursorBelowIt) {
    struct Case {
        const char* name;
        int rows;
        std::string_view saved;
        std::string_view shape;
        int cursorRow;
        int scrolled;
    };
    // The saved shape may be given as "2" or as "2 q" and leads to the same sequence. When it is
    // empty, meaning not known, 0 asks the terminal for its default shape.
    const Case cases[] = {
        {"tall terminal: row 25", 40, "2", "\x1b[2 q", 25, 0},
        {"25 rows: row 25", 25, "2 q", "\x1b[2 q", 25, 0},
        {"24 rows: the page moves up one line", 24, "", "\x1b[0 q", 24, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Display d = everyGlyphDisplay();
        d.cursorVisible = true;
        d.cursorShape = CursorShape::Underline;
        d.cursorRow = 8;
        VirtualTerminal vt(80, c.rows);
        Renderer r;
        vt.feed(renderFrame(r, d, TerminalTraits{}, 80, c.rows));
        // The first frame has already pushed the user's screen up, so only the lines added from
        // here on belong to the end sequence.
        int before = vt.scrolledOff;
        std::string end = endSequence(r, TerminalTraits{}, c.saved);
        vt.feed(end);
        EXPECT_NE(end.find(c.shape), std::string::npos);
        EXPECT_NE(end.find("\x1b[0m"), std::string::npos);
        EXPECT_NE(end.find("\x1b[?2004l"), std::string::npos);
        EXPECT_TRUE(vt.cursorVisible);
        EXPECT_EQ(vt.cursorRow(), c.cursorRow);
        EXPECT_EQ(vt.cursorColumn(), 1);
        EXPECT_EQ(vt.scrolledOff - before, c.scrolled);
        // The last page row stays on the screen above the cursor; the
        // prompt's row shows the terminal's own colours, not the page's black.
        EXPECT_EQ(vt.cell(c.cursorRow - 1, 1).ch, cp437ToUnicode(d.cells[23][0].ch));
        // The row above the cursor is page row 24 in each case: terminal row 24 under a prompt on
        // 25, and row 23 once a 24-row screen has moved up. The prompt's own row must be cleared
        // after the colours are reset, or it would keep the page's background.
        for (int column = 1; column <= 80; ++column) {
            SCOPED_TRACE("column " + std::to_string(column));
            EXPECT_EQ(vt.cell(c.cursorRow, column).ch, U' ');
            EXPECT_EQ(vt.cell(c.cursorRow, column).bg, kDefaultColour);
        }
    }
    // Bracketed paste is turned on at the start, which is why the end has to turn it off. The
    // alternate screen, 1049, is not entered, because leaving it would take the last page away.
    EXPECT_NE(startSequence(TerminalTraits{}).find("\x1b[?2004h"), std::string::npos);
    EXPECT_EQ(startSequence(TerminalTraits{}).find("\x1b[?1049h"), std::string::npos);
}

// The end sequence sends a reset only where the terminal differs from what the user had, going by
// the renderer's record. When that record is void, both the shape and the show are sent to be
// sure.
TEST(RendererCursor, EndSendsEachResetOnce) {
    struct Case {
        const char* name;
        bool visible;
        CursorShape shape;
        bool redrawPending;  // a stop or resize: the terminal's cursor is not known
        std::size_t shapes, shows;  // in the end sequence
    };
    // An underline left on a visible cursor needs one shape and no show; the user's own shape left
    // hidden needs one show and no shape.
    const Case cases[] = {
        {"the page left an underline cursor", true, CursorShape::Underline, false, 1, 0},
        {"the page left the user's cursor", true, CursorShape::Start, false, 0, 0},
        {"the page left the cursor hidden", false, CursorShape::Start, false, 0, 1},
        {"the cursor not known", true, CursorShape::Start, true, 1, 1},
    };
    TerminalTraits traits;
    traits.synchronizedOutput = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Display d = textDisplay();
        put(d, 3, 3, "COLONNA", 12, 1);
        d.cursorVisible = true;
        d.cursorShape = CursorShape::Underline;
        VirtualTerminal vt(80, 25);
        // The emulator starts with a blinking block; setting a steady one first makes the last
        // check tell the user's shape from that default.
        vt.feed("\x1b[2 q");  // the user's steady block
        Renderer r("2");
        vt.feed(startSequence(traits));
        vt.feed(renderFrame(r, d, traits, 80, 25));
        d.cursorVisible = c.visible;
        d.cursorShape = c.shape;
        // Two changes in different places make this a wrapped frame, so the cursor is hidden and
        // shown again inside it and the record has to be right after that as well.
        put(d, 10, 3, "1", 15, 1);
        put(d, 20, 3, "2", 15, 1);
        vt.feed(renderFrame(r, d, traits, 80, 25));
        if (c.redrawPending) forceFullRedraw(r);
        const std::string end = endSequence(r, traits, "2");
        // Each of these counts the final part of a sequence, so a reset sent twice or joined to
        // another one is noticed as well.
        EXPECT_EQ(countOf(end, " q"), c.shapes);
        EXPECT_EQ(countOf(end, "\x1b[?25h"), c.shows);
        EXPECT_EQ(countOf(end, "2026"), 0u) << "no frame is left open";
        EXPECT_EQ(countOf(end, "\x1b[0m"), 1u);
        vt.feed(end);
        EXPECT_TRUE(vt.cursorVisible);
        EXPECT_EQ(vt.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
        EXPECT_FALSE(vt.cursorBlink) << "the user's steady block";
    }
}

// A terminal that does not claim synchronized output must not be sent its sequences anywhere, so
// the bytes of all four kinds are gathered and searched together.
TEST(RendererCursor, SynchronizedOutputOnlyWhereClaimed) {
    for (bool claimed : {false, true}) {
        SCOPED_TRACE(claimed ? "claimed" : "not claimed");
        Display d = everyGlyphDisplay();
        TerminalTraits traits;
        traits.synchronizedOutput = claimed;
        Renderer r;
        std::string bytes = renderFrame(r, d, traits, 80, 25);
        // Two places on the page, so this frame is wrapped too; a single change would go out bare
        // and the count below would be 2.
        put(d, 2, 2, "A", 14, 1);
        put(d, 12, 40, "B", 14, 1);
        bytes += renderFrame(r, d, traits, 80, 25);
        bytes += renderFrame(r, d, traits, 60, 20);  // the notice of a small terminal
        bytes += endSequence(r, traits, "");
        // Three frames are wrapped: the full page, the two changes and the notice. The end
        // sequence adds none, and equal counts mean that each opening has its closing.
        EXPECT_EQ(countOf(bytes, "\x1b[?2026h"), claimed ? 3u : 0u);
        EXPECT_EQ(countOf(bytes, "\x1b[?2026l"), claimed ? 3u : 0u);
    }
}

// --- The title picture ---------------------------------------------------------

// A font whose every glyph lights some pixels, so painted cells differ from blanks.
Font8x8 patternFont() {
    Font8x8 font;
    for (int ch = 0; ch < 256; ++ch) {
        font.present[static_cast<std::size_t>(ch)] = true;
        // The cast keeps the low eight bits, so glyphs and rows differ among themselves, and 0x10
        // sets one pixel in each row whatever the sum gives.
        for (int y = 0; y < 8; ++y) font.glyph[static_cast<std::size_t>(ch)][static_cast<std::size_t>(y)] = static_cast<std::uint8_t>((ch * 37 + y * 11) | 0x10);
    }
    return font;
}

// The title screen as the console draws it: `steps` rectangles of the
// animation, and once it is complete the border, lines and texts.
void drawTitle(Console& console, int steps) {
    // The mode switch starts from an empty screen, so the function can be called again for another
    // number of steps without traces of the last.
    setDisplayMode(console, DisplayMode::Graphics320x200);
    // 0.625 is 200/320, which keeps the rectangles in the proportions of the screen. The first is
    // the single point 160,100 and the one for i = 160 spans 0,0 to 320,200.
    for (int i = 0; i < steps; ++i) drawBox(console, 160 - i, 100 - 0.625 * i, 160 + i, 100 + 0.625 * i, 1);
    // The 161 steps are i = 0 to 160; with fewer the animation is still running and has neither
    // border nor texts.
    if (steps < 161) return;
    // Comes after the animation, whose last rectangles would otherwise draw blue over the white
    // edge.
    drawBox(console, 0, 0, 319, 199, 15);
    drawLine(console, 0, 24, 319, 24, 15);
    drawLine(console, 0, 176, 319, 176, 15);
    // The 1 is the background, which in this mode is the colour that pixels of index 0 show; it
    // stays blue through all the texts while only the text colour changes.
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

// Text cell (row, column) of the 40-column grid shows at terminal columns 2c-1 and 2c.
std::string spaced(std::string_view text) {
    // A trailing blank follows the last character as well, so n characters give 2n columns: "Ab"
    // becomes "A b ".
    std::string out;
    for (char ch : text) {
        out += ch;
        out += ' ';
    }
    return out;
}

// Even a terminal with sixel and known cell sizes gets the text title when the console has no
// font, because the glyphs' pixels needed for the picture are missing.
TEST(RendererTitleText, TextsStandAtTheirColumnsWithTheLinesAndBorder) {
    ScriptedTerminal platform("");
    Console console(platform);  // no font: the renderer draws the texts itself
    drawTitle(console, 161);
    VirtualTerminal vt(80, 25);
    Renderer r;
    TerminalTraits sixel;
    sixel.sixel = true;
    sixel.cellPixelWidth = 8;
    sixel.cellPixelHeight = 16;
    std::string frame = renderFrame(r, console.display, sixel, 80, 25);  // no glyph pixels: no picture
    EXPECT_EQ(frame.find("\x1bP"), std::string::npos);
    vt.feed(frame);

    struct Line {
        const char* text;
        int row, column, colour;
    };
    const Line lines[] = {
        {"Vessaranteco", 2, 14, 14},
        {"Tabelle per il calcolo delle", 10, 6, 15},
        {"REATTANZE LINEARI MONOFASI", 13, 7, 12},
        {"con i lamierini unificati", 16, 8, 15},
        {"premere un tasto per iniziare", 24, 6, 9},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.text);
        int length = static_cast<int>(std::string_view(line.text).size());
        // Column 14 of the 40-column grid starts at terminal column 27. "Vessaranteco" has 12
        // characters and so takes columns 27 to 50.
        int first = 2 * line.column - 1;
        EXPECT_EQ(vt.text(line.row, first, first + 2 * length - 1), spaced(line.text));
        EXPECT_EQ(vt.cell(line.row, first).fg, line.colour);
        EXPECT_EQ(vt.cell(line.row, first).bg, 1);
    }

    // Border and the two white lines: white pixel rows at the top of text
    // rows 1, 4 and 23 and at the bottom of row 25, white columns at both sides.
    for (int row : {1, 4, 23}) {
        // A text row is 8 pixels high, so the lines at pixel rows 0, 24 and 176 fall at the top of
        // rows 1, 4 and 23. One cell shows two halves: the upper block in white over a blue
        // background.
        SCOPED_TRACE("white line on row " + std::to_string(row));
        for (int c = 2; c <= 79; ++c) {
            TerminalCell cell = vt.cell(row, c);
            EXPECT_EQ(cell.ch, U'▀') << c;
            EXPECT_EQ(cell.fg, 15) << c;
            EXPECT_EQ(cell.bg, 1) << c;
        }
    }
    // Pixel row 199 is the last of row 25, so there the white is in the lower half. Columns 1 and
    // 80 are left out, since the side border shares those cells.
    for (int c = 2; c <= 79; ++c) EXPECT_EQ(vt.cell(25, c).ch, U'▄') << c;
    // Rows without a line or an edge, where the side cells hold the vertical border alone: a
    // terminal column is 4 pixels wide, and the lit pixel column lies in its outer half.
    for (int row : {6, 12, 20}) {
        EXPECT_EQ(vt.cell(row, 1).ch, U'▌');
        EXPECT_EQ(vt.cell(row, 1).fg, 15);
        EXPECT_EQ(vt.cell(row, 80).ch, U'▐');
        EXPECT_EQ(vt.cell(row, 80).fg, 15);
    }
    // Everywhere else in the middle band: plain blue.
    for (int c = 3; c <= 78; ++c) {
        // Row 7 has no text and no line, so any glyph between the side borders would be a stray.
        TerminalCell cell = vt.cell(7, c);
        EXPECT_EQ(cell.ch, U' ') << c;
        EXPECT_EQ(cell.bg, 1) << c;
    }
}

// With 24 rows the bottom border at pixel row 199, which belongs to row 25, would be cut off. The
// renderer shows it in the lower half of row 24 wherever the prompt leaves a cell free.
TEST(RendererTitleText, OnTwentyFourRowsTheBottomBorderSharesTheLastRow) {
    ScriptedTerminal platform("");
    Console console(platform);
    drawTitle(console, 161);
    VirtualTerminal vt(80, 24);
    Renderer r;
    vt.feed(renderFrame(r, console.display, TerminalTraits{}, 80, 24));
    // The prompt starts at column 6 of the grid and has 29 characters, hence columns 11 to 68.
    EXPECT_EQ(vt.text(24, 11, 68), spaced("premere un tasto per iniziare")) << "the prompt stays whole";
    // Columns 10 and 69 are the direct neighbours of the prompt, 2 and 79 those of the side
    // borders: the line has to run right up to both.
    for (int c : {2, 10, 69, 79}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(vt.cell(24, c).ch, U'▄') << "the border of row 25 under the blue of row 24";
        EXPECT_EQ(vt.cell(24, c).fg, 15);
        EXPECT_EQ(vt.cell(24, c).bg, 1);
    }
    EXPECT_EQ(vt.cell(23, 40).ch, U'▀') << "the white line of row 23 as before";
}

TEST(RendererTitleText, AnimationStepsSendOnlyTheirChanges) {
    ScriptedTerminal platform("");
    Console console(platform);
    VirtualTerminal vt(80, 25);
    Renderer r;
    // Zero steps: only the mode switch, so the first frame shows the empty graphics page on which
    // the steps are then measured.
    drawTitle(console, 0);
    std::string first = renderFrame(r, console.display, TerminalTraits{}, 80, 25);
    vt.feed(first);
    // Each step against the same page drawn afresh: the step writes only
    // what changed, always less, and over the animation a small part.
    std::size_t steps = 0;
    std::size_t redraws = 0;
    for (int i = 0; i < 161; ++i) {
        drawBox(console, 160 - i, 100 - 0.625 * i, 160 + i, 100 + 0.625 * i, 1);
        std::string step = renderFrame(r, console.display, TerminalTraits{}, 80, 25);
        // Made anew in each step, as it must know nothing of the terminal and so write the full
        // page for comparison.
        Renderer fresh;
        std::size_t redraw = renderFrame(fresh, console.display, TerminalTraits{}, 80, 25).size();
        // Holds for every single step; the sum below could hide one step that redraws everything.
        EXPECT_LT(step.size(), redraw) << "step " << i;
        steps += step.size();
        redraws += redraw;
        vt.feed(step);
    }
    EXPECT_LT(steps, redraws / 4);
    PageGrid wanted;
    // Computes the cells the page should show straight from the display. Comparing them at the end
    // shows that 161 partial frames add up to the same screen as one full one.
    pageCells(console.display, wanted);
    for (int row = 1; row <= 25; ++row) {
        for (int c = 1; c <= 80; ++c) {
            const TerminalCell& want = wanted[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c - 1)];
            // looksSame() decides instead of a plain comparison, and ASSERT stops at the first
            // wrong cell so that a broken page does not give 2000 messages.
            ASSERT_TRUE(looksSame(vt.cell(row, c), want)) << row << "," << c;
            EXPECT_EQ(want.bg, 1) << "all blue after the animation";
        }
    }
}

// A sixel image decoded: the register of every pixel and the register colours.
// A picture with every colour in short and long runs.
TitlePicture testPicture() {
    TitlePicture picture;
    // A fixed seed and unsigned arithmetic, which wraps by definition, make the same picture on
    // each run and platform.
    unsigned seed = 12345;
    for (int y = 0; y < kPixelHeight; ++y) {
        for (int x = 0; x < kPixelWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Blocks of 37 by 23 pixels give long runs of one colour: x = 37, y = 0 is colour 1.
            // Neither size divides evenly by the 6 rows of a sixel band, so the edges fall inside
            // bands.
            int colour = (x / 37 + y / 23) % 16;
            // The first five of every 50 pixels take a pseudo-random colour instead, which gives
            // runs of one or two pixels. The upper bits are used because the low ones of such a
            // generator repeat quickly.
            if (x % 50 < 5) colour = static_cast<int>((seed >> 16) % 16);
            picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(colour);
        }
    }
    return picture;
}

// Encodes and decodes without the renderer or the emulator, so a difference can come only from the
// encoder or the test's decoder.
TEST(RendererSixel, DecodesToTheExactPixelsAtEachFactor) {
    struct Case {
        int factor, offsetX, offsetY;
    };
    TitlePicture picture = testPicture();
    for (const Case& c : {Case{1, 0, 0}, Case{2, 0, 0}, Case{3, 0, 0}, Case{2, 7, 9}}) {
        SCOPED_TRACE("factor " + std::to_string(c.factor) + " offset " + std::to_string(c.offsetX) + "," +
                     std::to_string(c.offsetY));
        std::string sixel = encodeSixel(picture, c.factor, c.offsetX, c.offsetY);
        EXPECT_EQ(sixel.substr(sixel.size() - 2), "\x1b\\");
        // Leaves out the two bytes of ESC P and the two of ESC \, the only places where a control
        // belongs.
        EXPECT_FALSE(holdsControl(sixel.substr(2, sixel.size() - 4)));
        SixelPicture decoded = decodeSixel(sixel);
        // The offset is part of the image: a picture moved by 7 and 9 pixels at factor 2 is 647 by
        // 409.
        ASSERT_EQ(decoded.width, c.offsetX + 320 * c.factor);
        ASSERT_EQ(decoded.height, c.offsetY + 200 * c.factor);
        ASSERT_EQ(decoded.palette.size(), 16u);
        EXPECT_TRUE(decoded.rgbRegisters);
        for (int colour = 0; colour < 16; ++colour) {
            const Rgb& rgb = kPcColours[static_cast<std::size_t>(colour)];
            // Sixel registers count in percent, so a PC value is rounded from 0-255 to 0-100: 170
            // gives (17000 + 127) / 255 = 67.
            std::array<int, 3> expected{(rgb.red * 100 + 127) / 255, (rgb.green * 100 + 127) / 255, (rgb.blue * 100 + 127) / 255};
            EXPECT_EQ(decoded.palette[colour], expected) << "register " << colour;
        }
        // Counted and checked once, because an EXPECT for each pixel could print hundreds of
        // thousands of messages.
        int wrong = 0;
        for (int y = 0; y < decoded.height; ++y) {
            for (int x = 0; x < decoded.width; ++x) {
                // The pixels above and to the left of the picture carry no colour, which the
                // decoder reports as -1. What the terminal shows there is not painted over.
                const bool offset = x < c.offsetX || y < c.offsetY;  // left unset
                const int want = offset ? -1
                                        : picture[static_cast<std::size_t>((y - c.offsetY) / c.factor)]
                                                 [static_cast<std::size_t>((x - c.offsetX) / c.factor)];
                // Each picture pixel covers factor by factor image pixels, so the division leads
                // all of them back to the same source pixel.
                if (decoded.pixels[static_cast<std::size_t>(y * decoded.width + x)] != want) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Checks the placement, the encoding and the choice between picture and text together: the bytes
// before the image go to the emulator to find the cursor, and the image itself goes to the
// decoder.
TEST(RendererSixel, TitleFramesCarryThePictureCentredInThePage) {
    struct Case {
        const char* name;
        int cellWidth, cellHeight, rows;
        int maxWidth, maxHeight;
        bool picture;  // false: the text title
    };
    // With 8x16 cells the page is 640x400 pixels, just factor 2, but that fills all 25 rows and is
    // used only when there are rows below it. Cells of 4x6 give 320x150, too low for the 200 pixel
    // rows; a width limit of 319 is one short of 320.
    const Case cases[] = {
        {"8x16 cells, room below: factor 2 at the top left", 8, 16, 30, 0, 0, true},
        {"8x16 cells, 25 rows: factor 1, centred", 8, 16, 25, 0, 0, true},
        {"18x37 cells within xterm's 1000x1000", 18, 37, 25, 1000, 1000, true},
        {"cells too small for any factor: text", 4, 6, 30, 0, 0, false},
        {"a limit below factor 1: text", 10, 20, 25, 319, 1000, false},
    };
    Font8x8 font = patternFont();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTerminal platform("");
        Console console(platform, &font);
        drawTitle(console, 161);
        TerminalTraits traits;
        traits.sixel = true;
        traits.cellPixelWidth = c.cellWidth;
        traits.cellPixelHeight = c.cellHeight;
        traits.maxGraphicWidth = c.maxWidth;
        traits.maxGraphicHeight = c.maxHeight;
        Renderer r;
        std::string frame = renderFrame(r, console.display, traits, 80, c.rows);
        std::size_t start = frame.find("\x1bP");
        if (!c.picture) {
            EXPECT_EQ(start, std::string::npos);
            VirtualTerminal vt(80, c.rows);
            vt.feed(frame);
            // The text stands at grid column 6, so its seven letters take terminal columns 11 to
            // 24. Finding it shows that the fallback draws the title and does not just leave the
            // picture out.
            EXPECT_EQ(vt.text(10, 11, 24), spaced("Tabelle")) << "the title as text";
            continue;
        }
        ASSERT_NE(start, std::string::npos);
        const PicturePlacement place = placePicture(traits, TitleImage::Sixel, c.rows);
        VirtualTerminal vt(80, c.rows);
        // Feeding only what comes before the image leaves the cursor at the cell where the
        // terminal would begin to draw it.
        vt.feed(frame.substr(0, start));
        EXPECT_EQ(vt.cursorRow(), place.row);
        EXPECT_EQ(vt.cursorColumn(), place.column);
        SixelPicture decoded = decodeSixel(frame.substr(start));
        const int factor = place.factor;
        ASSERT_EQ(decoded.width, place.offsetX + 320 * factor);
        ASSERT_EQ(decoded.height, place.offsetY + 200 * factor);
        // The limit applies to the whole image with its offsets, not just to the scaled 320x200.
        if (c.maxWidth > 0) { EXPECT_LE(decoded.width, c.maxWidth); }
        if (c.maxHeight > 0) { EXPECT_LE(decoded.height, c.maxHeight); }
        // Centred: the picture's margins in the page's area differ by less than a pixel of the factor.
        const int left = (place.column - 1) * c.cellWidth + place.offsetX;
        // The left margin is made up of whole cells and the offset within the first one; the right
        // margin is what the page's 80 columns have left over.
        const int right = 80 * c.cellWidth - left - 320 * factor;
        // The margins are whole pixels, so an odd remainder cannot be halved evenly and one side
        // may have one more.
        EXPECT_LE(std::abs(right - left), 1);
        int wrong = 0;
        for (int y = place.offsetY; y < decoded.height; ++y)
            for (int x = place.offsetX; x < decoded.width; ++x)
                if (decoded.pixels[static_cast<std::size_t>(y * decoded.width + x)] !=
                    shownColour(console.display, (x - place.offsetX) / factor, (y - place.offsetY) / factor))
                    ++wrong;
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(renderFrame(r, console.display, traits, 80, c.rows), "") << "an unchanged picture is not sent again";
    }
}

// Covers two changes that a comparison of pixels or cells could miss: a new background colour that
// alters no stored pixel, and an image that covers cells whose contents count as unchanged.
TEST(RendererSixel, PaletteChangeResendsAndLeavingTheTitleRedrawsTheCells) {
    Font8x8 font = patternFont();
    ScriptedTerminal platform("");
    Console console(platform, &font);
    drawTitle(console, 20);
    TerminalTraits traits;
    traits.sixel = true;
    traits.cellPixelWidth = 8;
    traits.cellPixelHeight = 16;
    Renderer r;
    VirtualTerminal vt(80, 30);
    vt.feed(renderFrame(r, console.display, traits, 80, 30));
    setColor(console, 14, 1);  // index 0 now shows blue: every pixel changes
    std::string resent = renderFrame(r, console.display, traits, 80, 30);
    SixelPicture decoded = decodeSixel(resent.substr(resent.find("\x1bP")));
    // The corner pixel was not touched by the 20 small rectangles, so it still has index 0 and
    // shows the new background. At this cell size the image has no offset, so pixel 0 belongs to
    // the picture.
    EXPECT_EQ(decoded.pixels[0], 1);

    setDisplayMode(console, DisplayMode::Graphics640x480);
    std::string cleared = renderFrame(r, console.display, traits, 80, 30);
    EXPECT_EQ(cleared.find("\x1bP"), std::string::npos);
    // The spaces really are written, 2000 of them, not skipped as already blank and not erased, so
    // that each cell the image covered is replaced.
    EXPECT_EQ(countOf(contentBytes(cleared), " "), 80u * 25u) << "every cell over the image is written again";
    vt.feed(cleared);
    expectPageShown(vt, console.display, 25);
}

// --- Kitty graphics ------------------------------------------------------------

TEST(RendererKitty, Base64MatchesTheStandardVectors) {
    struct Case {
        const char* name;
        std::string_view in, out;
    };
    // The lengths cover the three endings: two padding signs, one and none. The last case needs
    // its explicit length, because the zero byte would end the text early, and its bytes above
    // 0x7F show that they are not taken as negative.
    const Case cases[] = {{"empty", "", ""},           {"one byte", "f", "Zg=="},     {"two bytes", "fo", "Zm8="},
                          {"three bytes", "foo", "Zm9v"}, {"six bytes", "foobar", "Zm9vYmFy"}, {"high bytes", std::string_view("\xff\xfe\x00", 3), "//4A"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base64(c.in), c.out);
    }
}

// Parses the image back into commands, joins and inflates the payload and compares every pixel.
// The picture is the same as in the sixel test, with long and short runs.
TEST(RendererKitty, ChunksInflateToThePicture) {
    TitlePicture picture = testPicture();
    struct Case {
        const char* name;
        int factor, columns, rows, offsetX, offsetY;
    };
    const Case cases[] = {{"own pixels, factor 2", 2, 0, 0, 0, 0},
                          {"fitted to 80x25 cells", 1, 80, 25, 0, 0},
                          {"into its first cell", 3, 0, 0, 6, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KittyCommand> commands = kittyCommands(kittyImage(picture, c.factor, c.columns, c.rows, c.offsetX, c.offsetY));
        ASSERT_FALSE(commands.empty());
        // The keys that describe the image stand in the first command; the later ones only
        // continue its payload.
        const auto& first = commands.front().keys;
        EXPECT_EQ(first.at("a"), "T");
        EXPECT_EQ(first.at("f"), "24");
        EXPECT_EQ(first.at("o"), "z");
        // Together with q=2 this keeps the image from disturbing the rest: C=1 leaves the cursor
        // where it was, as the renderer's record assumes, and q=2 keeps the terminal from
        // answering, since an answer would arrive as typed input.
        EXPECT_EQ(first.at("C"), "1");
        EXPECT_EQ(first.at("q"), "2");
        EXPECT_EQ(first.at("i"), std::to_string(kTitleImageId));
        int width = 320 * c.factor, height = 200 * c.factor;
        EXPECT_EQ(first.at("s"), std::to_string(width));
        EXPECT_EQ(first.at("v"), std::to_string(height));
        // An offset of 0 may be left out, as it is the protocol's default, so a missing key counts
        // as "0".
        EXPECT_EQ(first.count("X") ? first.at("X") : "0", std::to_string(c.offsetX));
        EXPECT_EQ(first.count("Y") ? first.at("Y") : "0", std::to_string(c.offsetY));
        if (c.columns > 0) {
            EXPECT_EQ(first.at("c"), "80");
            EXPECT_EQ(first.at("r"), "25");
        } else {
            // Without c and r the terminal shows the image in its own pixels; sending them would
            // make it scale a picture that already has the right size.
            EXPECT_EQ(first.count("c"), 0u);
        }
        // Three bytes per pixel: factor 2 gives 640 x 400 x 3 = 768000 bytes, the size the
        // inflated data must have.
        const KittyTransmission sent = kittyPixels(commands, static_cast<std::size_t>(width * height * 3));
        ASSERT_EQ(sent.fault, "");
        const std::string& pixels = sent.pixels;
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Rgb& rgb = kPcColours[picture[static_cast<std::size_t>(y / c.factor)][static_cast<std::size_t>(x / c.factor)]];
                // The pixels run row by row without padding, red, green and blue in turn.
                std::size_t at = static_cast<std::size_t>((y * width + x) * 3);
                if (static_cast<std::uint8_t>(pixels[at]) != rgb.red || static_cast<std::uint8_t>(pixels[at + 1]) != rgb.green ||
                    static_cast<std::uint8_t>(pixels[at + 2]) != rgb.blue)
                    ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Follows one image through its life: sent, replaced under the same id, deleted on leaving the
// title, and deleted by the end sequence if the title is still shown.
TEST(RendererKitty, TitleReplacesItsImageAndDeletesItAtTheEnd) {
    Font8x8 font = patternFont();
    ScriptedTerminal platform("");
    Console console(platform, &font);
    drawTitle(console, 10);
    TerminalTraits traits;
    traits.kitty = true;
    traits.cellPixelWidth = 9;
    traits.cellPixelHeight = 20;
    Renderer r;
    std::string first = renderFrame(r, console.display, traits, 100, 40);
    std::vector<KittyCommand> commands = kittyCommands(first);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front().keys.at("s"), "640");  // min(80*9/320, 25*20/200) = 2
    // Centred in the page's 720x500 pixels: 40 px to the left (4 cells and 4 px), 50 above (2 cells and 10 px).
    std::size_t image = first.find("\x1b_G");
    // Makes sure that six bytes stand before the image, the length of the cursor move read next;
    // otherwise the subtraction would run below zero.
    ASSERT_GE(image, 6u);
    EXPECT_EQ(first.substr(image - 6, 6), "\x1b[3;5H");
    EXPECT_EQ(commands.front().keys.at("X"), "4");
    EXPECT_EQ(commands.front().keys.at("Y"), "10");

    // One step beyond the ten already drawn, whose outermost edge is at x = 151, so the corner
    // 150,90 is a pixel that has just turned blue.
    drawBox(console, 150, 90, 170, 110, 1);
    std::string next = renderFrame(r, console.display, traits, 100, 40);
    commands = kittyCommands(next);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front().keys.at("i"), std::to_string(kTitleImageId)) << "the same id: the new image replaces the old";
    // A delete before the new image would leave the title empty for a moment; sending the same id
    // again is enough.
    EXPECT_EQ(next.find("a=d"), std::string::npos);
    const KittyTransmission sent = kittyPixels(commands, 640u * 400u * 3u);
    ASSERT_EQ(sent.fault, "");
    const std::string& pixels = sent.pixels;
    // Picture pixel (150, 90) at factor 2 is image pixel (300, 180), so the index is (180 * 640 +
    // 300) * 3; 2 more leads to its blue part.
    std::size_t at = (static_cast<std::size_t>(2 * 90) * 640 + 2 * 150) * 3;
    EXPECT_EQ(static_cast<std::uint8_t>(pixels[at + 2]), 0xAA) << "the new blue outline is in the image";

    setDisplayMode(console, DisplayMode::Graphics640x480);
    std::string leaving = renderFrame(r, console.display, traits, 100, 40);
    EXPECT_NE(leaving.find(kittyDelete()), std::string::npos);
    // The image went with the mode change, and the renderer has noted it: a second delete at the
    // end would be superfluous.
    EXPECT_EQ(endSequence(r, traits, "").find("\x1b_G"), std::string::npos) << "nothing left to delete";

    // A second renderer that is stopped while its image is on the screen. Without the delete the
    // picture would stay over the shell's prompt.
    Renderer cut;
    setDisplayMode(console, DisplayMode::Graphics320x200);
    renderFrame(cut, console.display, traits, 100, 40);
    EXPECT_NE(endSequence(cut, traits, "").find(kittyDelete()), std::string::npos) << "a run ended on the title";
}

// When the size of a cell in pixels is not known, no factor can be worked out. The picture goes
// out in its own 320 pixels and c and r tell the terminal to stretch it over 80 columns and the
// rows there are, 24 here.
TEST(RendererKitty, UnknownCellSizeLetsTheTerminalFitThePage) {
    Font8x8 font = patternFont();
    ScriptedTerminal platform("");
    Console console(platform, &font);
    drawTitle(console, 161);
    TerminalTraits traits;
    traits.kitty = true;
    Renderer r;
    std::vector<KittyCommand> commands = kittyCommands(renderFrame(r, console.display, traits, 80, 24));
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front().keys.at("s"), "320");
    EXPECT_EQ(commands.front().keys.at("c"), "80");
    EXPECT_EQ(commands.front().keys.at("r"), "24");
}

// --- Sizes of typical frames ---------------------------------------------------

// A result page like the program's: the frame with its grid, the header and
// six bobbin rows.
void drawResultPageLike(Display& d, int column, const std::array<std::array<const char*, 5>, 6>& rows,
                        const char* kr, const char* width) {
    // Clears rows 2 to 24 to blue first; everything after is written over it, and a shorter text
    // leaves nothing of the page before. Rows 1 and 25 stay as they were.
    for (int r = 2; r <= 24; ++r) put(d, r, 1, std::string(80, ' '), 15, 1);
    // A corner, 76 lines and a corner make 78 cells, columns 2 to 79, in line with the side bars
    // drawn below.
    std::string top = "\xda" + std::string(76, '\xc4') + "\xbf";
    std::string divider = "\xc3" + std::string(76, '\xc4') + "\xb4";
    put(d, 2, 2, top, 15, 1);
    for (int r = 3; r <= 23; ++r) {
        put(d, r, 2, "\xb3", 15, 1);
        put(d, r, 79, "\xb3", 15, 1);
    }
    // The dividers come after the side bars, whose cells at these rows they replace with the
    // T-shaped pieces.
    put(d, 4, 2, divider, 15, 1);
    put(d, 22, 2, divider, 15, 1);
    for (int r = 9; r <= 21; r += 2) put(d, r, 2, divider, 15, 1);
    // Only the even rows get column bars; the odd rows between are dividers and run through
    // without crossings.
    for (int r = 10; r <= 20; r += 2)
        for (int c : {16, 32, 48, 64}) put(d, r, c, "\xb3", 15, 1);
    put(d, 24, 2, "\xc0" + std::string(76, '\xc4') + "\xd9", 15, 1);
    put(d, 3, 3, " " + std::to_string(column) + " ", 12, 1);
    put(d, 3, 35, std::string("COLONNA ") + width, 12, 1);
    put(d, 5, 4, "B =", 11, 1);
    put(d, 5, 8, "1.10", 11, 1);
    put(d, 5, 52, "Kr =", 11, 1);
    put(d, 5, 57, kr, 11, 1);
    put(d, 5, 67, "Classe = B", 11, 1);
    put(d, 7, 5, "Rocchetto", 14, 1);
    put(d, 7, 21, "Potenza", 14, 1);
    put(d, 23, 24, "<A>vanti    <I>ndietro    <F>ine", 7, 1);
    for (int j = 0; j < 6; ++j) {
        // The six rows fall on 10, 12 and so on to 20, between the dividers.
        int row = 10 + 2 * j;
        put(d, row, 4, std::string(10, ' '), 15, 1);
        const int columns[5] = {5, 22, 39, 54, 69};
        for (int k = 0; k < 5; ++k) put(d, row, columns[k], rows[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)], 15, 1);
    }
}

// Draws two pages as the program would show them and measures three frames: a full page, one
// character, and the change to the next column of results.
TEST(RendererBytes, TypicalFramesStaySmall) {
    const std::array<std::array<const char*, 5>, 6> column1{{{" 25 x 25", " 113", "5.32", "12.97", "0.1419"},
                                                              {" 25 x 30", " 135", "5.27", "11.43", "0.1703"},
                                                              {" 25 x 35", " 156", "5.23", "10.33", "0.1987"},
                                                              {" 25 x 40", " 177", "5.19", " 9.51", "0.2271"},
                                                              {" 25 x 45", " 198", "5.16", " 8.86", "0.2555"},
                                                              {" 25 x 50", " 219", "5.13", " 8.35", "0.2839"}}};
    const std::array<std::array<const char*, 5>, 6> column2{{{" 28 x 28", " 160", "5.05", "11.61", "0.1779"},
                                                              {" 28 x 34", " 194", "5.00", "10.06", "0.2160"},
                                                              {" 28 x 40", " 228", "4.96", " 8.96", "0.2541"},
                                                              {" 28 x 45", " 257", "4.93", " 8.25", "0.2859"},
                                                              {" 28 x 50", " 285", "4.91", " 7.68", "0.3176"},
                                                              {" 28 x 56", " 319", "4.88", " 7.12", "0.3557"}}};
    Display d = textDisplay();
    drawResultPageLike(d, 1, column1, "0.32", "25");
    VirtualTerminal vt(80, 25);
    Renderer r;
    std::string full = renderFrame(r, d, TerminalTraits{}, 80, 25);
    vt.feed(full);
    expectPageShown(vt, d, 25);

    // Column 40 is the point in "5.27", which starts at 39. The next page writes its own text
    // there, so the change leaves no trace in it.
    put(d, 12, 40, "9", 15, 1);
    std::string one = renderFrame(r, d, TerminalTraits{}, 80, 25);
    vt.feed(one);

    drawResultPageLike(d, 2, column2, "0.33", "28");
    // The display was cleared and drawn again in full, but the renderer compares end results, so
    // frame, labels and equal digits cost nothing.
    std::string page = renderFrame(r, d, TerminalTraits{}, 80, 25);
    vt.feed(page);
    expectPageShown(vt, d, 25);

    // The sizes go into the test report as well as to the output, so that growth can be followed
    // even while the limits below still hold.
    RecordProperty("full_page_bytes", static_cast<int>(full.size()));
    RecordProperty("one_character_bytes", static_cast<int>(one.size()));
    RecordProperty("column_change_bytes", static_cast<int>(page.size()));
    std::printf("full page %zu B, one character %zu B, column 1 -> 2 %zu B\n", full.size(), one.size(), page.size());
    // Row 25 (black) was written last: only the background changes. One
    // character in one place goes out bare.
    EXPECT_EQ(one, "\x1b[12;40H\x1b[44m9");
    // Compares with the same page sent in full, so the limit moves with the encoding instead of
    // being a fixed number of bytes.
    EXPECT_LT(page.size(), full.size() / 4);
}

}  // namespace
