#include "web/screen_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_flow.h"
#include "screens/run_state.h"
#include "support/scripted_platform.h"

namespace {

std::unique_ptr<Display> blankDisplay(int width = 80) {
    auto display = std::make_unique<Display>();
    display->width = width;
    return display;
}

// Writes code page 437 bytes from row, column (both 1-based).
void put(Display& display, int row, int column, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        display.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1) + i].ch =
            static_cast<std::uint8_t>(bytes[i]);
}

TEST(ScreenText, RowsAreTheCellsInUnicodeWithoutTrailingBlanks) {
    auto display = blankDisplay();
    put(*display, 1, 2, "\xDA\xC4\xBF");             // ┌─┐
    put(*display, 3, 1, "\xB3 densit\x85 \xFD   ");  // │ densità ²
    const std::vector<std::string> rows = screenTextRows(*display);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], " \u250C\u2500\u2510");
    EXPECT_EQ(rows[1], "");
    EXPECT_EQ(rows[2], "\u2502 densit\u00E0 \u00B2");
}

TEST(ScreenText, TheHeadingIsTheFirstCapitalWordsToTheEndOfTheirPart) {
    struct Case {
        const char* name;
        int width;
        std::vector<std::pair<int, const char*>> rows;
        const char* heading;
    };
    const Case cases[] = {
        {"a framed page",
         80,
         {{2, "\xDA\xC4\xC4\xBF"}, {3, "\xB3    INTRODUZIONE DATI      \xB3"}},
         "INTRODUZIONE DATI"},
        {"a page number before it", 80, {{3, "\xB3 2      COLONNA 28     \xB3"}}, "COLONNA 28"},
        {"the title's grid: a capital alone is no heading",
         40,
         {{2, "   Vessaranteco"}, {13, "  REATTANZE LINEARI MONOFASI"}},
         "REATTANZE LINEARI MONOFASI"},
        {"no capital words", 80, {{5, "Classe d'isolamento ... ? B"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto display = blankDisplay(c.width);
        for (const auto& [row, text] : c.rows) put(*display, row, 1, text);
        EXPECT_EQ(screenHeading(*display), c.heading);
    }
}

// What each stop of a whole run announces, from the title to the second result page.
TEST(ScreenText, EachWaitAnnouncesWhatIsNew) {
    ScriptedPlatform platform(
        "{wait}x{wait}x{wait}1a{Enter}{wait}3{Enter}{wait}12{wait}{Enter}{wait}2{Enter}0.93{Enter}"
        "1.1{Enter}1{Enter}1{Enter}{wait}s{Enter}{wait}a{wait}");
    auto console = std::make_unique<Console>(platform, nullptr);
    auto state = std::make_unique<RunState>(*console);
    std::unique_ptr<Display> before;
    int bells = 0;
    std::vector<std::string> said;
    platform.onWait = [&](const Display& shown) {
        said.push_back(waitAnnouncement(before.get(), shown, platform.bells != bells));
        before = std::make_unique<Display>(shown);
        bells = platform.bells;
    };
    runScripted([&] { return runProgram(*state); });
    ASSERT_EQ(said.size(), 11u);
    EXPECT_EQ(said[0],
              "Vessaranteco. Tabelle per il calcolo delle. REATTANZE LINEARI MONOFASI. con i lamierini unificati. "
              "premere un tasto per iniziare");
    EXPECT_EQ(said[1].substr(0, 63), "PRESENTAZIONE. Il programma fornisce i dati di progetto per ese");
    // A new page: all of it, the question it asks last.
    EXPECT_EQ(said[2],
              "INTRODUZIONE DATI. CLASSI DI ISOLAMENTO. (sovratemperature). 1 - Classe A (60\u00B0C). "
              "2 - Classe E (75\u00B0C). 3 - Classe B (80\u00B0C). 4 - Classe F (100\u00B0C). "
              "Scelta = numero. - Classe d'isolamento ?");
    EXPECT_EQ(said[3], "Rifiutato. - Classe d'isolamento ?") << "1a refused: the field is asked again";
    // The next field: the answer as the form shows it, the new help, the new question.
    EXPECT_EQ(said[4],
              "PERDITA LAMIERINI. - Classe d'isolamento ? B. 1 - Perdita 2.3 W/Kg. 2 - Perdita 1.7 W/Kg. "
              "3 - Perdita 1.3 W/Kg. - Cifra di perdita dei lamierini (W/Kg) ?");
    EXPECT_EQ(said[5], "") << "typing into the field: nothing new";
    EXPECT_EQ(said[6], "Rifiutato. - Cifra di perdita dei lamierini (W/Kg) ?");
    EXPECT_NE(said[7].find("Classe = B - ws = 1.7 W/Kg - Ks = .93 - B = 1.1 T. Confermi (s/n) ?"), std::string::npos)
        << said[7];
    EXPECT_EQ(said[8].substr(0, 25), "1 COLONNA 25. B = 1.10 T.");
    EXPECT_NE(said[8].find("25 x 25. 113. 5.32. 12.97. 0.1419. 25 x 30."), std::string::npos) << said[8];
    EXPECT_EQ(said[9].substr(0, 13), "2 COLONNA 28.");
    EXPECT_EQ(said[10], "") << "the same page waits again";
}

}  // namespace
