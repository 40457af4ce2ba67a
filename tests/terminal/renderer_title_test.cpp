// The renderer's title, checked through a real terminal emulator and by
// decoding its pictures back: the text title, sixel and kitty graphics.

#include "terminal/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/graphics.h"
#include "console/pc_palette.h"
#include "support/kitty_transmission.h"
#include "support/page_checks.h"
#include "support/pattern_font.h"
#include "support/scripted_platform.h"
#include "support/sixel_decoder.h"
#include "support/title_drawing.h"
#include "support/virtual_terminal.h"
#include "terminal/kitty_image.h"
#include "terminal/page_cells.h"
#include "terminal/picture_placement.h"
#include "terminal/sixel_image.h"
#include "terminal/title_picture.h"
#include "terminal/title_text.h"

namespace {

// --- The title picture ---------------------------------------------------------

// The title screen after `steps` rectangles of the animation, and once it is
// complete with its border, lines and texts.
void drawTitle(Console& console, int steps) {
    // The mode is set before the steps, so that the rectangles land on a 320x200 picture; with a
    // count of 0 this call is all that happens and the title stays empty.
    setDisplayMode(console, DisplayMode::Graphics320x200);
    // Steps are numbered from 0, so 161 covers 0 to 160, the full animation. A smaller count
    // leaves a title without border, lines and texts, and a test can carry on from there by
    // calling drawTitleStep with the next number.
    for (int i = 0; i < steps; ++i) drawTitleStep(console, i);
    if (steps >= 161) finishTitle(console);
}

// The pixels of RGB image (width x height) that are not the display's
// picture scaled by `factor`.
int wrongPixels(const std::string& rgb, int width, int height, const Display& display, int factor) {
    // A buffer of the wrong length counts as wrong in every pixel, and returning here keeps the
    // loop from reading past its end.
    if (rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) return width * height;
    int wrong = 0;
    std::size_t at = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, at += 3) {
            // The integer division maps each block of factor by factor pixels to one display
            // pixel: at factor 2, x = 4 and x = 5 both read display column 2. The mask keeps the
            // index within the 16 colours.
            const Rgb& want = kPcColours[static_cast<std::size_t>(shownColour(display, x / factor, y / factor) & 0x0f)];
            // The bytes are cast because char may be signed: a value of 0xaa would otherwise
            // compare as -86 and never equal the palette's 170.
            if (static_cast<std::uint8_t>(rgb[at]) != want.red ||
                static_cast<std::uint8_t>(rgb[at + 1]) != want.green ||
                static_cast<std::uint8_t>(rgb[at + 2]) != want.blue)
                ++wrong;
        }
    }
    return wrong;
}

// Text cell (row, column) of the 40-column grid shows at terminal columns 2c-1 and 2c.
std::string spaced(std::string_view text) {
    // The space after the last letter stays, so n letters give 2n characters, "ab" becoming "a b
    // ". Callers therefore read terminal ranges that end on the space after the last letter.
    std::string out;
    for (char ch : text) {
        out += ch;
        out += ' ';
    }
    return out;
}

TEST(RendererTitleText, TextsStandAtTheirColumnsWithTheLinesAndBorder) {
    ScriptedPlatform platform("");
    Console console(platform);  // no font: the renderer draws the texts itself
    drawTitle(console, 161);
    VirtualTerminal vt(80, 25);
    Renderer r;
    TerminalTraits sixel;
    sixel.sixel = true;
    sixel.cellPixelWidth = 8;
    sixel.cellPixelHeight = 16;
    std::string frame = renderFrame(r, console.display, sixel, 80, 25);  // no glyph pixels: no picture
    // ESC P opens the control string that carries a sixel image. The traits allow sixel here, so
    // its absence shows that the text title was chosen for want of glyph pixels.
    EXPECT_EQ(frame.find("\x1bP"), std::string::npos);
    vt.feed(frame);

    struct Line {
        const char* text;
        int row, column, colour;
    };
    // Rows and columns count from 1 in the 40-column grid, not in terminal columns; the loop below
    // converts them.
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
        // Column 14 becomes terminal column 27, and the 12 letters of the first line then take
        // columns 27 to 50, since the range handed to vt.text includes both ends.
        int first = 2 * line.column - 1;
        EXPECT_EQ(vt.text(line.row, first, first + 2 * length - 1), spaced(line.text));
        EXPECT_EQ(vt.cell(line.row, first).fg, line.colour);
        EXPECT_EQ(vt.cell(line.row, first).bg, 1);
    }

    // Border and the two white lines: white pixel rows at the top of text
    // rows 1, 4 and 23 and at the bottom of row 25, white columns at both sides.
    for (int row : {1, 4, 23}) {
        SCOPED_TRACE("white line on row " + std::to_string(row));
        // Columns 1 and 80 are left out because the side borders meet the lines there. In the
        // upper half block the foreground paints the top half of the cell and the background the
        // bottom half, hence white over blue.
        for (int c = 2; c <= 79; ++c) {
            TerminalCell cell = vt.cell(row, c);
            EXPECT_EQ(cell.ch, U'▀') << c;
            EXPECT_EQ(cell.fg, 15) << c;
            EXPECT_EQ(cell.bg, 1) << c;
        }
    }
    for (int c = 2; c <= 79; ++c) EXPECT_EQ(vt.cell(25, c).ch, U'▄') << c;
    // These rows hold neither a text nor a white line, so the side borders stand alone in columns
    // 1 and 80.
    for (int row : {6, 12, 20}) {
        EXPECT_EQ(vt.cell(row, 1).ch, U'▌');
        EXPECT_EQ(vt.cell(row, 1).fg, 15);
        EXPECT_EQ(vt.cell(row, 80).ch, U'▐');
        EXPECT_EQ(vt.cell(row, 80).fg, 15);
    }
    // Everywhere else in the middle band: plain blue.
    for (int c = 3; c <= 78; ++c) {
        TerminalCell cell = vt.cell(7, c);
        EXPECT_EQ(cell.ch, U' ') << c;
        EXPECT_EQ(cell.bg, 1) << c;
    }
}

TEST(RendererTitleText, LaidOutForTheRowsThereAre) {
    ScriptedPlatform platform("");
    Console console(platform);
    drawTitle(console, 161);
    VirtualTerminal tall(80, 25);
    Renderer tallRenderer;
    // The 25-row page is kept as the reference that the shorter pages are compared with at the end
    // of each case.
    tall.feed(renderFrame(tallRenderer, console.display, TerminalTraits{}, 80, 25));
    struct Case {
        int rows;
        int line, prompt, border;  // the rows of the white line, the prompt and the bottom border
    };
    // On 24 rows the blank band above the line gives up a row, on 23 two.
    for (const Case& c : {Case{25, 23, 24, 25}, Case{24, 22, 23, 24}, Case{23, 21, 22, 23}}) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows");
        VirtualTerminal vt(80, c.rows);
        Renderer r;
        vt.feed(renderFrame(r, console.display, TerminalTraits{}, 80, c.rows));
        // The prompt starts at grid column 6, which is terminal column 11, and its 29 letters with
        // their spaces fill 58 columns, up to column 68.
        EXPECT_EQ(vt.text(c.prompt, 11, 68), spaced("premere un tasto per iniziare"));
        EXPECT_EQ(vt.cell(c.prompt, 11).fg, 9);
        for (int col : {2, 10, 40, 69, 79}) {
            SCOPED_TRACE(col);
            // Columns 10 and 69 are the cells right beside the prompt. Column 40 lies inside it,
            // so the background check looks at column 2 instead, while the line and the border are
            // still checked at 40.
            EXPECT_EQ(vt.cell(c.prompt, col == 40 ? 2 : col).bg, 1);
            EXPECT_EQ(vt.cell(c.line, col).ch, U'\u2580') << "the white line";
            EXPECT_EQ(vt.cell(c.border, col).ch, U'\u2584') << "the bottom border, on a row of its own";
            EXPECT_EQ(vt.cell(c.border, col).fg, 15);
        }
        EXPECT_EQ(vt.cell(c.prompt, 1).ch, U'\u258C') << "the left border beside the prompt";
        EXPECT_EQ(vt.cell(c.prompt, 80).ch, U'\u2590');
        // The rows above the band that gave up a row are those of 25 rows.
        for (int row = 1; row < c.line - 1; ++row)
            for (int col = 1; col <= 80; ++col)
                ASSERT_TRUE(looksSame(vt.cell(row, col), tall.cell(row, col))) << row << "," << col;
    }
}

TEST(RendererTitleText, WithNoRowToSpareTheLastRowsShareARow) {
    // Rows of alternate colours, then the prompt's and the border's rows in
    // blue: no row repeats the one above.
    ScriptedPlatform platform("");
    Console console(platform);
    setDisplayMode(console, DisplayMode::Graphics320x200);
    // Each text row is 8 pixels high, so odd grid rows come out in colour 2 and even ones in
    // colour 4. Row 23 (y 176 to 183) is the last of them, and rows 24 and 25 (from y 184) are
    // colour 1.
    for (int y = 0; y < 200; ++y) drawLine(console, 0, y, 319, y, y >= 184 ? 1 : y / 8 % 2 == 0 ? 2 : 4);
    drawLine(console, 0, 199, 319, 199, 15);
    setColor(console, 14, 1);
    moveCursor(console, 24, 6);
    writeText(console, "premere un tasto per iniziare");
    for (int rows : {24, 23}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        VirtualTerminal vt(80, rows);
        Renderer r;
        vt.feed(renderFrame(r, console.display, TerminalTraits{}, 80, rows));
        // Grid rows 24 and 25 share the terminal's last row. Where the prompt has text the
        // characters win, and the border appears only in the cells beside it.
        EXPECT_EQ(vt.text(rows, 11, 68), spaced("premere un tasto per iniziare")) << "the prompt stays whole";
        for (int c : {2, 10, 69, 79}) {
            SCOPED_TRACE(c);
            EXPECT_EQ(vt.cell(rows, c).ch, U'\u2584') << "the border of row 25 under the prompt's row";
            EXPECT_EQ(vt.cell(rows, c).fg, 15);
        }
        if (rows == 24) {
            // On 24 rows the one merge at the bottom saves enough, so everything above it keeps
            // its place; row 23 is odd and therefore colour 2.
            EXPECT_EQ(vt.cell(23, 40).bg, 2) << "row 23 as on 25 rows";
        } else {
            // Grid rows 22 (red) and 23 (green) share the terminal's row 22.
            const TerminalCell shared = vt.cell(22, 40);
            EXPECT_EQ(shared.ch, U'\u2580');
            EXPECT_EQ(shared.fg, 4);
            EXPECT_EQ(shared.bg, 2);
            EXPECT_EQ(vt.cell(21, 40).bg, 2) << "row 21 as on 25 rows";
        }
    }
}

TEST(RendererTitleText, AnimationStepsSendOnlyTheirChanges) {
    ScriptedPlatform platform("");
    Console console(platform);
    VirtualTerminal vt(80, 25);
    Renderer r;
    // With no steps drawn, the first frame is the empty title, and every rectangle after it
    // reaches the terminal as a change.
    drawTitle(console, 0);
    std::string first = renderFrame(r, console.display, TerminalTraits{}, 80, 25);
    vt.feed(first);
    // Each step against the same page drawn afresh: the step writes only
    // what changed, always less, and over the animation a small part.
    std::size_t steps = 0;
    std::size_t redraws = 0;
    for (int i = 0; i < 161; ++i) {
        // The outline grows around the centre by 1 pixel sideways and 0.625 (200/320) up and down:
        // step 0 is the point 160,100 and step 160 has its corners at 0,0 and 320,200. Together
        // the outlines turn the whole screen to colour 1.
        drawBox(console, 160 - i, 100 - 0.625 * i, 160 + i, 100 + 0.625 * i, 1);
        std::string step = renderFrame(r, console.display, TerminalTraits{}, 80, 25);
        // A new renderer knows of no earlier frame and has to write the full page, which gives the
        // size to measure against. The renderer r must live through the whole loop, since its
        // steps build on what it sent before.
        Renderer fresh;
        std::size_t redraw = renderFrame(fresh, console.display, TerminalTraits{}, 80, 25).size();
        EXPECT_LT(step.size(), redraw) << "step " << i;
        steps += step.size();
        redraws += redraw;
        vt.feed(step);
    }
    // The check in the loop would pass with a saving of one byte per step; this one demands that
    // the whole animation stays under a quarter of the redraws.
    EXPECT_LT(steps, redraws / 4);
    // The terminal has been fed changes only, so a cell missed in any step would still be wrong
    // here. The wanted cells are built straight from the display, without the renderer.
    PageGrid wanted;
    pageCells(console.display, wanted);
    for (int row = 1; row <= 25; ++row) {
        for (int c = 1; c <= 80; ++c) {
            const TerminalCell& want = wanted[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c - 1)];
            ASSERT_TRUE(looksSame(vt.cell(row, c), want)) << row << "," << c;
            EXPECT_EQ(want.bg, 1) << "all blue after the animation";
        }
    }
}

// The text title is rebuilt only where the display changed since the last
// frame: after every kind of change the kept cells are those of a rebuild
// from nothing, and the terminal shows them.
TEST(RendererTitleText, CellsKeptFromFrameToFrameMatchAFreshBuild) {
    ScriptedPlatform platform("");
    Font8x8 font = patternFont();
    Console console(platform, &font);
    drawTitle(console, 40);
    Display other = console.display;  // an unrelated display, seen in between
    // Every pixel is overwritten, so that a cache filled from this display has picture content
    // unlike that of the display under test.
    for (auto& row : other.pixels) row.fill(4);

    struct Step {
        const char* name;
        void (*change)(Display&);
    };
    // The changes add up, so their order matters: the character is written, recoloured and then
    // blanked in the same cell. Pixel 15 is the last of the 8-pixel cell 8 to 15 and pixel 16 the
    // first of the next, so a cell boundary off by one would leave a stale cell.
    const Step steps[] = {
        {"first frame", [](Display&) {}},
        {"nothing changed", [](Display&) {}},
        {"one pixel at a cell's last row and column", [](Display& d) { d.pixels[15][15] = 12; }},
        {"one pixel at a cell's first row and column", [](Display& d) { d.pixels[16][16] = 10; }},
        {"a character in a cell",
         [](Display& d) {
             d.cells[3][5] = ScreenCell{'A', makeAttribute(14, 1)};
         }},
        {"the character's colour", [](Display& d) { d.cells[3][5].attr = makeAttribute(0, 1); }},
        {"the character gone: its pixels show", [](Display& d) { d.cells[3][5].ch = ' '; }},
        {"the palette's background", [](Display& d) { d.paletteBackground = 2; }},
        {"the bottom right pixel", [](Display& d) { d.pixels[199][319] = 9; }},
    };
    Renderer r;
    VirtualTerminal vt(80, 25);
    // A reference, not a copy: the steps change the very display that the renderer draws from.
    Display& d = console.display;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(d);
        vt.feed(renderFrame(r, d, TerminalTraits{}, 80, 25));
        TitleTextCache cache;
        // The cache is filled from the other display first and then updated to this one, so it has
        // to notice differences between two unrelated pictures. The renderer's own sequence of
        // small changes is checked separately, through the terminal below.
        updateTitleTextCells(other, cache);
        updateTitleTextCells(d, cache);
        PageGrid wanted;
        titleTextCells(d, wanted);
        EXPECT_EQ(cache.grid, wanted) << "after a display of other pixels";
        for (int row = 1; row <= 25; ++row) {
            for (int c = 1; c <= 80; ++c) {
                const TerminalCell& want = wanted[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c - 1)];
                ASSERT_TRUE(looksSame(vt.cell(row, c), want)) << row << "," << c;
            }
        }
    }
}

// A sixel image decoded: the register of every pixel and the register colours.
// A picture with every colour in short and long runs.
TitlePicture testPicture() {
    TitlePicture picture;
    // The seed is fixed, so each run gets the same picture and a failure can be repeated.
    unsigned seed = 12345;
    for (int y = 0; y < kPixelHeight; ++y) {
        for (int x = 0; x < kPixelWidth; ++x) {
            // The multiplication is meant to overflow; for an unsigned value it wraps by
            // definition.
            seed = seed * 1103515245u + 12345u;
            // Blocks of 37 by 23 pixels give the long runs: x = 40, y = 30 gives 1 + 1 = colour 2.
            // Since 23 is not a multiple of 6, colours also change inside a sixel band, which is
            // six pixel rows high.
            int colour = (x / 37 + y / 23) % 16;
            // The first 5 of every 50 columns are noise, for runs of a pixel or two. The upper
            // bits of the generator are taken because its low bits repeat after a few values.
            if (x % 50 < 5) colour = static_cast<int>((seed >> 16) % 16);
            picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(colour);
        }
    }
    return picture;
}

TEST(RendererSixel, DecodesToTheExactPixelsAtEachFactor) {
    struct Case {
        int factor, offsetX, offsetY;
    };
    TitlePicture picture = testPicture();
    // The offset of 9 rows is one full sixel band and 3 rows of the next, so in the last case the
    // picture starts in the middle of a band.
    for (const Case& c : {Case{1, 0, 0}, Case{2, 0, 0}, Case{3, 0, 0}, Case{2, 7, 9}}) {
        SCOPED_TRACE("factor " + std::to_string(c.factor) + " offset " + std::to_string(c.offsetX) + "," +
                     std::to_string(c.offsetY));
        std::string sixel = encodeSixel(picture, c.factor, c.offsetX, c.offsetY);
        EXPECT_EQ(sixel.substr(sixel.size() - 2), "\x1b\\");
        // The two bytes that open the string and the two that end it are cut off before the check;
        // a control character such as ESC between them could end the image early.
        EXPECT_FALSE(holdsControl(sixel.substr(2, sixel.size() - 4)));
        SixelPicture decoded = decodeSixel(sixel);
        ASSERT_EQ(decoded.width, c.offsetX + 320 * c.factor);
        ASSERT_EQ(decoded.height, c.offsetY + 200 * c.factor);
        ASSERT_EQ(decoded.palette.size(), 16u);
        EXPECT_TRUE(decoded.rgbRegisters);
        for (int colour = 0; colour < 16; ++colour) {
            const Rgb& rgb = kPcColours[static_cast<std::size_t>(colour)];
            // Sixel registers hold percentages from 0 to 100, and adding 127 before the division
            // rounds to the nearest: 170 gives 17127 / 255 = 67, where plain division would give
            // 66.
            std::array<int, 3> expected{(rgb.red * 100 + 127) / 255, (rgb.green * 100 + 127) / 255,
                                        (rgb.blue * 100 + 127) / 255};
            EXPECT_EQ(decoded.palette[colour], expected) << "register " << colour;
        }
        int wrong = 0;
        for (int y = 0; y < decoded.height; ++y) {
            for (int x = 0; x < decoded.width; ++x) {
                const bool offset = x < c.offsetX || y < c.offsetY;  // left unset
                // Pixels in the offset margin must never be painted, which the decoder reports as
                // -1. Beyond it the offset comes off before the division: with factor 2 and offset
                // 7, x = 11 is picture column 2.
                const int want = offset ? -1
                                        : picture[static_cast<std::size_t>((y - c.offsetY) / c.factor)]
                                                 [static_cast<std::size_t>((x - c.offsetX) / c.factor)];
                if (decoded.pixels[static_cast<std::size_t>(y * decoded.width + x)] != want) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(RendererSixel, TitleFramesCarryThePictureCentredInThePage) {
    struct Case {
        const char* name;
        int cellWidth, cellHeight, rows;
        int maxWidth, maxHeight;
        bool picture;  // false: the text title
    };
    // At 8x16 cells the page is 640x400 pixels, which is factor 2 if there are rows below it; on
    // 25 rows the last is kept free, and 24 * 16 = 384 is too low for 400. Cells of 4x6 give the
    // 25-row page only 150 pixels of height, less than the 200 of factor 1, and a limit of 319 is
    // one short of its width.
    const Case cases[] = {
        {"8x16 cells, room below: factor 2 at the top left", 8, 16, 30, 0, 0, true},
        {"8x16 cells, 25 rows: factor 1, centred", 8, 16, 25, 0, 0, true},
        {"8x16 cells, 23 rows: factor 1, above the last row", 8, 16, 23, 0, 0, true},
        {"18x37 cells within xterm's 1000x1000", 18, 37, 25, 1000, 1000, true},
        {"cells too small for any factor: text", 4, 6, 30, 0, 0, false},
        {"a limit below factor 1: text", 10, 20, 25, 319, 1000, false},
    };
    Font8x8 font = patternFont();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlatform platform("");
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
            // The word starts at grid column 6, terminal column 11, and its 7 letters with their
            // spaces end at column 24.
            EXPECT_EQ(vt.text(10, 11, 24), spaced("Tabelle")) << "the title as text";
            continue;
        }
        ASSERT_NE(start, std::string::npos);
        const PicturePlacement place = placePicture(traits, TitleImage::Sixel, c.rows);
        VirtualTerminal vt(80, c.rows);
        // A sixel image is drawn from the cursor, so only the bytes before it are fed: where the
        // cursor then stands is the cell the picture starts in.
        vt.feed(frame.substr(0, start));
        EXPECT_EQ(vt.cursorRow(), place.row);
        EXPECT_EQ(vt.cursorColumn(), place.column);
        SixelPicture decoded = decodeSixel(frame.substr(start));
        const int factor = place.factor;
        ASSERT_EQ(decoded.width, place.offsetX + 320 * factor);
        ASSERT_EQ(decoded.height, place.offsetY + 200 * factor);
        // A maximum of 0 in the table means that the case has no limit, so there is nothing to
        // compare.
        if (c.maxWidth > 0) {
            EXPECT_LE(decoded.width, c.maxWidth);
        }
        if (c.maxHeight > 0) {
            EXPECT_LE(decoded.height, c.maxHeight);
        }
        // Centred: the picture's margins in the page's area differ by less than a pixel of the factor.
        const int left = (place.column - 1) * c.cellWidth + place.offsetX;
        const int right = 80 * c.cellWidth - left - 320 * factor;
        EXPECT_LE(std::abs(right - left), 1);
        // The decoded height already contains offsetY, so it is not added again. A sixel image
        // that reaches the last row can make a terminal scroll, which would shift the page.
        const int bottom = (place.row - 1) * c.cellHeight + decoded.height;
        EXPECT_LE(bottom, (c.rows - 1) * c.cellHeight) << "the picture keeps clear of the last row";
        int wrong = 0;
        for (int y = place.offsetY; y < decoded.height; ++y)
            for (int x = place.offsetX; x < decoded.width; ++x)
                if (decoded.pixels[static_cast<std::size_t>(y * decoded.width + x)] !=
                    shownColour(console.display, (x - place.offsetX) / factor, (y - place.offsetY) / factor))
                    ++wrong;
        EXPECT_EQ(wrong, 0);
        // The same renderer is asked again with the display untouched, so it must compare with
        // what it sent last and write nothing at all.
        EXPECT_EQ(renderFrame(r, console.display, traits, 80, c.rows), "") << "an unchanged picture is not sent again";
    }
}

TEST(RendererSixel, PaletteChangeResendsAndLeavingTheTitleRedrawsTheCells) {
    Font8x8 font = patternFont();
    ScriptedPlatform platform("");
    Console console(platform, &font);
    // After 20 steps the rectangles reach only from x 141 to 179, so the corner pixel still has
    // index 0 and shows whatever the background is set to.
    drawTitle(console, 20);
    TerminalTraits traits;
    traits.sixel = true;
    traits.cellPixelWidth = 8;
    traits.cellPixelHeight = 16;
    Renderer r;
    VirtualTerminal vt(80, 30);
    vt.feed(renderFrame(r, console.display, traits, 80, 30));
    // No pixel is written here, only the meaning of index 0 changes, so a comparison of the stored
    // pixels alone would miss it.
    setColor(console, 14, 1);  // index 0 now shows blue: every pixel changes
    std::string resent = renderFrame(r, console.display, traits, 80, 30);
    SixelPicture decoded = decodeSixel(resent.substr(resent.find("\x1bP")));
    EXPECT_EQ(decoded.pixels[0], 1);

    setDisplayMode(console, DisplayMode::Graphics640x480);
    std::string cleared = renderFrame(r, console.display, traits, 80, 30);
    EXPECT_EQ(cleared.find("\x1bP"), std::string::npos);
    // The image is erased by writing over it, so even cells that were blank before must be sent:
    // 80 * 25 = 2000 spaces.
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
    // Lengths of 1, 2 and 3 bytes cover both paddings and none. The last case needs its explicit
    // length because it ends in a zero byte, at which a plain literal would stop; its bits also
    // reach the digit "/".
    const Case cases[] = {{"empty", "", ""},
                          {"one byte", "f", "Zg=="},
                          {"two bytes", "fo", "Zm8="},
                          {"three bytes", "foo", "Zm9v"},
                          {"six bytes", "foobar", "Zm9vYmFy"},
                          {"high bytes", std::string_view("\xff\xfe\x00", 3), "//4A"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base64(c.in), c.out);
    }
}

TEST(RendererKitty, WholePictureDecodesToItsPixels) {
    ScriptedPlatform platform("");
    Console console(platform);
    setDisplayMode(console, DisplayMode::Graphics320x200);
    console.display.pixels = testPicture();
    TitlePicture picture;
    // The picture is taken as shown, through the palette, which is also how wrongPixels reads the
    // display later.
    shownPicture(console.display, picture);
    struct Case {
        const char* name;
        int factor, columns, rows, offsetX, offsetY;
    };
    const Case cases[] = {{"own pixels, factor 2", 2, 0, 0, 0, 0},
                          {"fitted to 80x25 cells", 1, 80, 25, 0, 0},
                          {"into its first cell", 3, 0, 0, 6, 14},
                          {"factor 12", 12, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KittyCommand> commands =
            kittyCommands(kittyImage(picture, c.factor, c.columns, c.rows, c.offsetX, c.offsetY));
        ASSERT_FALSE(commands.empty());
        const auto& first = commands.front().keys;
        // In the kitty protocol a=T sends and shows the image at once, f=100 says the data is PNG,
        // C=1 leaves the cursor where it is, and q=2 silences the replies, which would otherwise
        // arrive as if typed.
        EXPECT_EQ(first.at("a"), "T");
        EXPECT_EQ(first.at("f"), "100");
        EXPECT_EQ(first.at("C"), "1");
        EXPECT_EQ(first.at("q"), "2");
        EXPECT_EQ(first.at("i"), std::to_string(kTitleImageId));
        // X and Y may be left out when they are zero, so a missing key is read as "0".
        EXPECT_EQ(first.count("X") ? first.at("X") : "0", std::to_string(c.offsetX));
        EXPECT_EQ(first.count("Y") ? first.at("Y") : "0", std::to_string(c.offsetY));
        // The keys c and r make the terminal scale the image to that many cells; with 0 columns
        // they must be absent, so that the image keeps its own pixel size.
        if (c.columns > 0) {
            EXPECT_EQ(first.at("c"), "80");
            EXPECT_EQ(first.at("r"), "25");
        } else {
            EXPECT_EQ(first.count("c"), 0u);
        }
        const KittyTransmission sent = kittyPixels(commands);
        // The fault is asserted before the size and the pixels, so a transmission that failed to
        // decode is reported as such and not as a wrong picture.
        ASSERT_EQ(sent.fault, "");
        ASSERT_EQ(sent.width, 320 * c.factor);
        ASSERT_EQ(sent.height, 200 * c.factor);
        EXPECT_EQ(wrongPixels(sent.pixels, sent.width, sent.height, console.display, c.factor), 0);
    }
}

TEST(RendererKitty, KittyTakesOnlyTheChangesIntoItsImage) {
    Font8x8 font = patternFont();
    ScriptedPlatform platform("");
    Console console(platform, &font);
    drawTitle(console, 10);
    TerminalTraits traits;
    traits.kitty = true;
    traits.kittyFrames = true;
    traits.cellPixelWidth = 9;
    traits.cellPixelHeight = 20;
    Renderer r;
    std::string first = renderFrame(r, console.display, traits, 100, 40);
    KittyCanvas canvas;
    applyKittyCommands(canvas, first, kTitleImageId);
    ASSERT_EQ(canvas.fault, "");
    EXPECT_EQ(canvas.transmissions, 1);
    EXPECT_EQ(canvas.width, 640);  // min(80*9/320, 25*20/200) = 2
    // Centred in the page's 720x500 pixels: 40 px to the left (4 cells and 4 px), 50 above (2 cells and 10 px).
    std::size_t image = first.find("\x1b_G");
    // The cursor move is exactly six bytes long. Without at least that much before the image, the
    // unsigned subtraction below would wrap around.
    ASSERT_GE(image, 6u);
    EXPECT_EQ(first.substr(image - 6, 6), "\x1b[3;5H");
    const std::vector<KittyCommand> placed = kittyCommands(first);
    EXPECT_EQ(placed.front().keys.at("X"), "4");
    EXPECT_EQ(placed.front().keys.at("Y"), "10");

    drawBox(console, 150, 90, 170, 110, 1);
    std::string next = renderFrame(r, console.display, traits, 100, 40);
    // The same canvas goes on receiving, since an edit carries only part of the picture and makes
    // sense only on top of the image already there.
    applyKittyCommands(canvas, next, kTitleImageId);
    ASSERT_EQ(canvas.fault, "");
    EXPECT_EQ(canvas.transmissions, 1) << "the image is not sent again";
    EXPECT_GE(canvas.edits, 1);
    EXPECT_LE(canvas.edits, 4) << "an outline: its four sides at most";
    EXPECT_EQ(wrongPixels(canvas.pixels, canvas.width, canvas.height, console.display, 2), 0);

    // A terminal of the same graphics that does not edit frames gets the picture whole.
    TerminalTraits whole = traits;
    whole.kittyFrames = false;
    Renderer other;
    KittyCanvas replaced;
    // Each display state is rendered before the next box is drawn, so the renderer has two
    // different pictures to send and the count of transmissions comes to 2.
    applyKittyCommands(replaced, renderFrame(other, console.display, whole, 100, 40), kTitleImageId);
    drawBox(console, 140, 80, 180, 120, 1);
    applyKittyCommands(replaced, renderFrame(other, console.display, whole, 100, 40), kTitleImageId);
    ASSERT_EQ(replaced.fault, "");
    EXPECT_EQ(replaced.transmissions, 2);
    EXPECT_EQ(replaced.edits, 0);
    EXPECT_EQ(wrongPixels(replaced.pixels, replaced.width, replaced.height, console.display, 2), 0);

    setDisplayMode(console, DisplayMode::Graphics640x480);
    std::string leaving = renderFrame(r, console.display, traits, 100, 40);
    // Kitty keeps images apart from the text cells, so writing text over one does not remove it
    // and leaving the title needs an explicit delete.
    EXPECT_NE(leaving.find(kittyDelete()), std::string::npos);
    // Whether an image is still up is remembered in the renderer: r has just deleted its own, so
    // its end sequence must carry no graphics command.
    EXPECT_EQ(endSequence(r, traits, "").find("\x1b_G"), std::string::npos) << "nothing left to delete";

    Renderer cut;
    setDisplayMode(console, DisplayMode::Graphics320x200);
    // This renderer still has its image up when the run ends, so here the end sequence has to
    // delete it. The frame itself is not needed.
    renderFrame(cut, console.display, traits, 100, 40);
    EXPECT_NE(endSequence(cut, traits, "").find(kittyDelete()), std::string::npos) << "a run ended on the title";
}

// The whole title animated on a kitty terminal with cells of this size: the
// bytes written and the image as the terminal keeps it.
struct KittyTitleRun {
    std::size_t bytes = 0;
    KittyCanvas canvas;
    int factor = 0;
    // A copy, because the console it comes from is gone once runKittyTitle returns.
    Display last;
};

KittyTitleRun runKittyTitle(int cellWidth, int cellHeight) {
    Font8x8 font = patternFont();
    ScriptedPlatform platform("");
    Console console(platform, &font);
    TerminalTraits traits;
    traits.kitty = true;
    traits.kittyFrames = true;
    traits.cellPixelWidth = cellWidth;
    traits.cellPixelHeight = cellHeight;
    Renderer r;
    KittyTitleRun run;
    // Every frame has to pass through here once and in order: the byte total counts them all, and
    // each edit applies to the image as the frames before it left it.
    auto present = [&] {
        const std::string frame = renderFrame(r, console.display, traits, 80, 25);
        run.bytes += frame.size();
        applyKittyCommands(run.canvas, frame, kTitleImageId);
    };
    setDisplayMode(console, DisplayMode::Graphics320x200);
    // Step 0 is drawn before the first frame, so it travels with the whole picture. The other 160
    // steps and the finish make 161 further frames.
    for (int i = 0; i < 161; ++i) {
        drawTitleStep(console, i);
        present();
    }
    finishTitle(console);
    present();
    run.factor = placePicture(traits, TitleImage::Kitty, 25).factor;
    run.last = console.display;
    return run;
}

TEST(RendererKitty, TheWholeTitleCostsAboutTheSameAtAnyCellSize) {
    const KittyTitleRun reference = runKittyTitle(8, 16);
    ASSERT_EQ(reference.canvas.fault, "");
    struct Case {
        int cellWidth, cellHeight;
        int factor;
    };
    // The factor is the smaller of 80 * width / 320 and 25 * height / 200: 86x48 gives min(21, 6)
    // = 6 and 16x8 gives min(4, 1) = 1. For 1000x1000 it would be 125, but 12 is the most
    // expected.
    for (const Case& c : {Case{8, 16, 2}, Case{16, 8, 1}, Case{86, 48, 6}, Case{1000, 1000, 12}}) {
        SCOPED_TRACE(std::to_string(c.cellWidth) + "x" + std::to_string(c.cellHeight) + " cells");
        const KittyTitleRun run =
            c.cellWidth == 8 && c.cellHeight == 16 ? reference : runKittyTitle(c.cellWidth, c.cellHeight);
        ASSERT_EQ(run.canvas.fault, "");
        EXPECT_EQ(run.factor, c.factor);
        EXPECT_EQ(run.canvas.transmissions, 1) << "the picture is sent whole once";
        EXPECT_GT(run.canvas.edits, 161) << "then every step's changes";
        ASSERT_EQ(run.canvas.width, 320 * c.factor);
        ASSERT_EQ(run.canvas.height, 200 * c.factor);
        EXPECT_EQ(wrongPixels(run.canvas.pixels, run.canvas.width, run.canvas.height, run.last, c.factor), 0)
            << "the image the terminal ends with is the finished title";
        // At factor 12 the image has 36 times the pixels of the reference at factor 2, so staying
        // within twice the bytes shows that the cost does not follow the pixel count.
        EXPECT_LE(run.bytes, 2 * reference.bytes) << "8x16 cells: " << reference.bytes << " bytes";
    }
}

TEST(RendererKitty, UnknownCellSizeLetsTheTerminalFitThePage) {
    Font8x8 font = patternFont();
    for (int rows : {24, 23}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        ScriptedPlatform platform("");
        Console console(platform, &font);
        drawTitle(console, 100);
        // The cell size in pixels is left unset, so no factor can be worked out from it, and the
        // terminal is told the cells to fill instead.
        TerminalTraits traits;
        traits.kitty = true;
        traits.kittyFrames = true;
        Renderer r;
        const std::string first = renderFrame(r, console.display, traits, 80, rows);
        std::vector<KittyCommand> commands = kittyCommands(first);
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(kittyPixels(commands).width, 320);
        EXPECT_EQ(commands.front().keys.at("c"), "80");
        // The image has to fit the rows there are, 24 or 23, not the 25 of the page.
        EXPECT_EQ(commands.front().keys.at("r"), std::to_string(rows));
        // The changes go at the image's own pixels, factor 1.
        KittyCanvas canvas;
        applyKittyCommands(canvas, first, kTitleImageId);
        // drawTitle ended with step 99, so this goes on at 100. Nothing is rendered in between:
        // one frame must carry 61 steps and the finish as edits of the image already sent.
        for (int i = 100; i < 161; ++i) drawTitleStep(console, i);
        finishTitle(console);
        applyKittyCommands(canvas, renderFrame(r, console.display, traits, 80, rows), kTitleImageId);
        ASSERT_EQ(canvas.fault, "");
        EXPECT_EQ(canvas.transmissions, 1);
        EXPECT_GE(canvas.edits, 1);
        EXPECT_EQ(wrongPixels(canvas.pixels, canvas.width, canvas.height, console.display, 1), 0);
    }
}

}  // namespace
